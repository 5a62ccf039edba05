/* A stand-in for the outside installer: writes what it was given into the file named by
   OXA_STANDIN_OUT, then renames it into place so a reader never sees half of it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    const char* out = getenv("OXA_STANDIN_OUT");
    if (!out)
        return 3;
    char tmp[4096];
    snprintf(tmp, sizeof tmp, "%s.part", out);
    FILE* f = fopen(tmp, "wb");
    if (!f)
        return 4;
    fprintf(f, "argc=%d\n", argc);
    for (int i = 0; i < argc; ++i)
        fprintf(f, "arg%d=%s\n", i, argv[i]);
    char folder[4096];
    snprintf(folder, sizeof folder, "%s", argv[0]);
    char* slash = strrchr(folder, '/');
    if (slash)
        *slash = 0;
    struct stat st;
    if (stat(folder, &st) == 0)
        fprintf(f, "mode=%o\n", (unsigned)(st.st_mode & 07777));
    char ini[4200];
    snprintf(ini, sizeof ini, "%s/OXA1WIN.ini", folder);
    FILE* in = fopen(ini, "rb");
    fprintf(f, "ini=");
    if (in) {
        int c;
        while ((c = fgetc(in)) != EOF)
            fputc(c, f);
        fclose(in);
    }
    fclose(f);
    return rename(tmp, out) == 0 ? 0 : 5;
}
