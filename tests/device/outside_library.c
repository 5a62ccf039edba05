/* Stand-ins for the outside identification library, for the tests. The setting text
 * chooses what NACTISPEC does:
 *   "echo"     0, the identification "<setting>|<serial>|<capacity>"
 *   "blanks"   0, "AB C D"
 *   "fail"     7, with text in the buffer that must not be used
 *   "empty"    0, an empty text
 *   "full"     0, the length byte 255 and 255 characters "X"
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static void put(unsigned char* result, const char* text, size_t n)
{
    result[0] = (unsigned char)n;
    memcpy(result + 1, text, n);
}

__attribute__((visibility("default"))) int16_t NACTISPEC(const unsigned char* setting, const unsigned char* serial,
                                                         unsigned char* result, int16_t capacity)
{
    char s[256] = {0};
    memcpy(s, setting + 1, setting[0]);
    if (strcmp(s, "echo") == 0) {
        char text[256];
        size_t n = 0;
        memcpy(text + n, setting + 1, setting[0]);
        n += setting[0];
        text[n++] = '|';
        memcpy(text + n, serial + 1, serial[0]);
        n += serial[0];
        text[n++] = '|';
        n += (size_t)snprintf(text + n, sizeof text - n, "%d", (int)capacity);
        put(result, text, n);
        return 0;
    }
    if (strcmp(s, "blanks") == 0) {
        put(result, "AB C D", 6);
        return 0;
    }
    if (strcmp(s, "fail") == 0) {
        put(result, "GARBAGE", 7);
        return 7;
    }
    if (strcmp(s, "empty") == 0) {
        result[0] = 0;
        return 0;
    }
    if (strcmp(s, "full") == 0) {
        result[0] = 255;
        memset(result + 1, 'X', 255);
        return 0;
    }
    return -5;
}
