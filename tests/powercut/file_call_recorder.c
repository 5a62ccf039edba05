/* The file calls of a process, written to a log for the power-cut tests.
 *
 * Linked into a program (which exports these symbols, see CMakeLists.txt), the functions
 * below take the place of the C library's for the program and every library it loads,
 * SQLite included; each calls the C library's own function (or the sanitizer's in front
 * of it) and, when the environment names a log (OXA_FILE_CALL_LOG) and a folder
 * (OXA_FILE_CALL_FOLDER, absolute, no final slash), logs the calls on that folder and on
 * the files in it: opens, writes with their offset and bytes, truncations, fsync and
 * fdatasync, closes, renames, links, unlinks, mkdir and rmdir. Marks of the program's own
 * (file_call_recorder.h) go in between.
 *
 * Each entry is a line "<kind> <fd> <a> <n1> <n2>\n" followed by n1 bytes (a path or a
 * mark) and n2 bytes (a second path, or the bytes written):
 *   O fd flags   path        an open that gave fd
 *   W fd offset  - bytes     bytes written at offset
 *   T fd length              the file cut (or grown) to length
 *   S fd                     fsync or fdatasync
 *   C fd                     close
 *   R 0 0        from to     rename
 *   L 0 0        from to     hard link
 *   U 0 0        path        unlink
 *   D 0 0 path / K 0 0 path  mkdir / rmdir
 *   M 0 0        text        a mark of the program
 * Only calls that succeeded are logged. */
#define _GNU_SOURCE
#include "file_call_recorder.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

/* Descriptors at or above this number have no slot in the tables; calls on them go through to the
   real functions without an entry. */
#define MAX_FDS 4096
/* Counts the final NUL, so the longest path handled has 4095 characters. A longer one is treated
   as lying outside the folder. */
#define PATH_BYTES 4096

/* Guards all the state below and keeps the pieces of one entry together in the log. It is not
   recursive: code that runs with it held must use the real_ functions, since calling plain write
   or open here would come back into this file and wait for itself. The static initialiser makes it
   usable before main, when libraries may already open files. */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int initialised;
/* Stays -1 when logging is off or the log could not be opened; the wrappers then only pass calls
   on. */
static int logFd = -1;
static char folder[PATH_BYTES];
static size_t folderLen;
/* Absolute path of each recorded descriptor, allocated by strdup in opened and freed in close.
   NULL means the descriptor is not recorded, and this is the test the write wrappers go by. */
static char* fdPath[MAX_FDS];
/* Whether the descriptor was opened with O_APPEND. Has meaning only where fdPath has an entry. */
static int fdAppend[MAX_FDS];

/* The next definition of name after this program's: the C library's, or a sanitizer's
 * wrapper of it. */
#define REAL(type, name)                                                                                     \
    static type real_##name;                                                                                 \
    if (!real_##name) {                                                                                      \
        *(void**)(&real_##name) = dlsym(RTLD_NEXT, #name);                                                   \
        if (!real_##name)                                                                                    \
            abort();                                                                                         \
    }

/* Types for the pointers that REAL fills from dlsym. open and openat are declared variadic here as
   in the C library, because a variadic function has to be called through a matching type. */
typedef int (*open_fn)(const char*, int, ...);
typedef int (*openat_fn)(int, const char*, int, ...);
typedef int (*open2_fn)(const char*, int);
typedef int (*openat2_fn)(int, const char*, int);
typedef int (*creat_fn)(const char*, mode_t);
typedef ssize_t (*write_fn)(int, const void*, size_t);
typedef ssize_t (*pwrite_fn)(int, const void*, size_t, off_t);
typedef ssize_t (*writev_fn)(int, const struct iovec*, int);
typedef ssize_t (*pwritev_fn)(int, const struct iovec*, int, off_t);
typedef int (*ftruncate_fn)(int, off_t);
typedef int (*fd_fn)(int);
typedef int (*path_fn)(const char*);
typedef int (*path2_fn)(const char*, const char*);
typedef int (*renameat_fn)(int, const char*, int, const char*);
typedef int (*renameat2_fn)(int, const char*, int, const char*, unsigned);
typedef int (*unlinkat_fn)(int, const char*, int);
typedef int (*linkat_fn)(int, const char*, int, const char*, int);
typedef int (*mkdir_fn)(const char*, mode_t);
typedef off_t (*lseek_fn)(int, off_t, int);

/* Goes to the log through real_write, because the write defined below would try to take the lock
   that the caller already holds. */
static void writeAll(const void* p, size_t n)
{
    REAL(write_fn, write);
    const char* c = (const char*)p;
    while (n > 0) {
        ssize_t w = real_write(logFd, c, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            abort(); /* a log with a gap would be read as another history */
        }
        /* A short write is no error: step past what was taken and send the rest. */
        c += w;
        n -= (size_t)w;
    }
}

/* Reads the environment once, at the first open, name call or mark. Called with the lock held. The
   write wrappers need no call of their own, as a descriptor only becomes tracked through opened,
   which has called this first. */
static void initialise(void)
{
    if (initialised)
        return;
    /* Set before the checks, so a process without the two variables does not look them up again at
       each call. */
    initialised = 1;
    const char* log = getenv("OXA_FILE_CALL_LOG");
    const char* dir = getenv("OXA_FILE_CALL_FOLDER");
    /* The length check leaves room for the NUL that strcpy adds to folder. */
    if (!log || !dir || strlen(dir) >= sizeof folder)
        return;
    /* The plain open would take the lock again through opened. With real_open the log's own
       descriptor also never enters fdPath, so writes to the log are not logged. */
    REAL(open_fn, open);
    /* O_CLOEXEC keeps the log descriptor out of programs that this process executes. */
    logFd = real_open(log, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    strcpy(folder, dir);
    folderLen = strlen(folder);
    /* watched expects the separator right at folderLen, so "/t/db//" has to become "/t/db". A lone
       "/" is kept. */
    while (folderLen > 1 && folder[folderLen - 1] == '/')
        folder[--folderLen] = '\0';
}

/* One entry; called with the lock held. */
static void logEntry(char kind, int fd, long long a, const void* p1, size_t n1, const void* p2, size_t n2)
{
    /* Large enough for the longest line: an int takes at most 11 characters and each 64-bit number
       at most 20, which with the kind, spaces, newline and NUL comes to 78. */
    char head[128];
    /* The mark "saved" becomes "M 0 0 5 0" and a newline, then the five bytes. Nothing follows the
       bytes, so the next entry starts directly after them and a reader has to go by the lengths,
       not by line ends. */
    int h = snprintf(head, sizeof head, "%c %d %lld %zu %zu\n", kind, fd, a, n1, n2);
    writeAll(head, (size_t)h);
    if (n1)
        writeAll(p1, n1);
    if (n2)
        writeAll(p2, n2);
}

/* The character after the prefix decides: with the folder "/t/db", the paths "/t/db" and "/t/db/x"
   match, but "/t/db2" does not. The folder itself has to match so that an fsync of it, which makes
   renames and new names durable, is logged too. */
static int watched(const char* path)
{
    return strncmp(path, folder, folderLen) == 0 && (path[folderLen] == '\0' || path[folderLen] == '/');
}

/* The absolute form of path (relative to dirfd) in out; 0 when it is not under the folder. */
static int resolve(int dirfd, const char* path, char* out)
{
    /* No path counts as not under the folder, so the callers need no check of their own. */
    if (!path)
        return 0;
    if (path[0] == '/') {
        if (strlen(path) >= PATH_BYTES)
            return 0;
        strcpy(out, path);
    } else {
        /* A relative path is joined to the current folder or to the recorded path of dirfd. The
           latter is known only if that folder was itself opened under the watched one; for any
           other descriptor the result is 0 and the call is not logged. */
        char base[PATH_BYTES];
        if (dirfd == AT_FDCWD) {
            if (!getcwd(base, sizeof base))
                return 0;
        } else if (dirfd >= 0 && dirfd < MAX_FDS && fdPath[dirfd]) {
            /* Fits, because the recorded path came from a buffer of the same size. */
            strcpy(base, fdPath[dirfd]);
        } else {
            return 0;
        }
        /* snprintf returns the length it would have needed, so a result of PATH_BYTES or more
           means the path was cut and must not be compared or logged. */
        if (snprintf(out, PATH_BYTES, "%s/%s", base, path) >= PATH_BYTES)
            return 0;
    }
    return watched(out);
}

/* Call with the lock held, since another thread may change fdPath. The range is checked before the
   table is indexed. */
static int tracked(int fd) { return logFd >= 0 && fd >= 0 && fd < MAX_FDS && fdPath[fd]; }

/* Starts the recording of a descriptor: remembers its path and append mode and writes the O entry.
   Takes the lock itself, so it must be called without it. */
static void opened(int dirfd, const char* path, int flags, int fd)
{
    if (fd < 0)
        return;
    pthread_mutex_lock(&lock);
    initialise();
    char abs[PATH_BYTES];
    if (logFd >= 0 && fd < MAX_FDS && resolve(dirfd, path, abs)) {
        /* Releases a path still held for this number before it is replaced; free accepts NULL for
           an unused slot. */
        free(fdPath[fd]);
        fdPath[fd] = strdup(abs);
        /* Kept because the offset of a later plain write depends on it, see writeOffset. */
        fdAppend[fd] = (flags & O_APPEND) != 0;
        logEntry('O', fd, flags, abs, strlen(abs), NULL, 0);
    }
    pthread_mutex_unlock(&lock);
}

/* Logs what a write call really stored. done is the result of the real call, and a failed or empty
   write leaves no entry. Does not use logEntry, because the bytes may lie in several buffers while
   the header must give their total first. */
static void wrote(int fd, long long offset, const struct iovec* v, int count, ssize_t done)
{
    if (done <= 0)
        return;
    char head[128];
    int h = snprintf(head, sizeof head, "W %d %lld 0 %zd\n", fd, offset, done);
    writeAll(head, (size_t)h);
    size_t left = (size_t)done;
    for (int i = 0; i < count && left > 0; ++i) {
        /* Stops at the bytes that reached the file: with buffers of 10 and 6 bytes and a result of
           12, the log gets 10 bytes and then 2. */
        size_t n = v[i].iov_len < left ? v[i].iov_len : left;
        writeAll(v[i].iov_base, n);
        left -= n;
    }
}

/* Where the next write(2) on fd goes. */
static long long writeOffset(int fd)
{
    /* With O_APPEND the kernel writes at the end of the file whatever the current position is, so
       the size is the offset. fd must be tracked, as the tables are indexed here without a check. */
    if (fdAppend[fd]) {
        struct stat st;
        return fstat(fd, &st) == 0 ? (long long)st.st_size : -1;
    }
    REAL(lseek_fn, lseek);
    /* Moving by 0 from the current position reports it and changes nothing. */
    return (long long)real_lseek(fd, 0, SEEK_CUR);
}

/* Logs a call on one or two names, with p2 NULL for the calls that have just one. Runs after the
   real call has succeeded and takes the lock itself. */
static void pathCall(char kind, int dirfd1, const char* p1, int dirfd2, const char* p2)
{
    pthread_mutex_lock(&lock);
    initialise();
    char a[PATH_BYTES], b[PATH_BYTES];
    int in1 = logFd >= 0 && resolve(dirfd1, p1, a);
    int in2 = logFd >= 0 && p2 && resolve(dirfd2, p2, b);
    /* One end under the folder is enough, so that files moved in or out are seen. The other end is
       written as "-": with the folder "/t/db", renaming "/t/db/a" to "/other/a" gives "R 0 0 7 1"
       and then "/t/db/a-". */
    if (in1 || in2) {
        /* resolve may have filled the buffer with a path outside the folder, or not at all, so it
           is overwritten. */
        if (!in1)
            strcpy(a, "-");
        if (!p2)
            logEntry(kind, 0, 0, a, strlen(a), NULL, 0);
        else
            logEntry(kind, 0, 0, a, strlen(a), in2 ? b : "-", in2 ? strlen(b) : 1);
    }
    pthread_mutex_unlock(&lock);
}

/* Places text between the recorded calls. Under the same lock as the entries, a mark cannot land
   inside one. Without a log it does nothing. */
void oxaFileCallMark(const char* text)
{
    pthread_mutex_lock(&lock);
    initialise();
    if (logFd >= 0)
        logEntry('M', 0, 0, text, strlen(text), NULL, 0);
    pthread_mutex_unlock(&lock);
}

/* ------------------------------------------------------------------ opens */

static mode_t modeArg(int flags, va_list ap)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
}

/* The real call runs before the lock is taken, so an open that blocks does not hold up other
   threads. The caller has no descriptor until this returns, so the O entry still comes before the
   entries of its writes. errno is put back because the logging may change it. */
#define OPEN_LIKE(name)                                                                                      \
    int name(const char* path, int flags, ...)                                                               \
    {                                                                                                        \
        va_list ap;                                                                                          \
        va_start(ap, flags);                                                                                 \
        mode_t mode = modeArg(flags, ap);                                                                    \
        va_end(ap);                                                                                          \
        REAL(open_fn, name);                                                                                 \
        int fd = real_##name(path, flags, mode);                                                             \
        int err = errno;                                                                                     \
        opened(AT_FDCWD, path, flags, fd);                                                                   \
        errno = err;                                                                                         \
        return fd;                                                                                           \
    }
/* Code built for large files refers to open64 by name, so both symbols have to be defined for no
   open to slip past. */
OPEN_LIKE(open)
OPEN_LIKE(open64)

#define OPENAT_LIKE(name)                                                                                    \
    int name(int dirfd, const char* path, int flags, ...)                                                    \
    {                                                                                                        \
        va_list ap;                                                                                          \
        va_start(ap, flags);                                                                                 \
        mode_t mode = modeArg(flags, ap);                                                                    \
        va_end(ap);                                                                                          \
        REAL(openat_fn, name);                                                                               \
        int fd = real_##name(dirfd, path, flags, mode);                                                      \
        int err = errno;                                                                                     \
        opened(dirfd, path, flags, fd);                                                                      \
        errno = err;                                                                                         \
        return fd;                                                                                           \
    }
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)

/* The fortified forms the compiler calls when the flags are not known at compile time. */
#define OPEN2_LIKE(name)                                                                                     \
    int name(const char* path, int flags)                                                                    \
    {                                                                                                        \
        REAL(open2_fn, name);                                                                                \
        int fd = real_##name(path, flags);                                                                   \
        int err = errno;                                                                                     \
        opened(AT_FDCWD, path, flags, fd);                                                                   \
        errno = err;                                                                                         \
        return fd;                                                                                           \
    }
OPEN2_LIKE(__open_2)
OPEN2_LIKE(__open64_2)

#define OPENAT2_LIKE(name)                                                                                   \
    int name(int dirfd, const char* path, int flags)                                                         \
    {                                                                                                        \
        REAL(openat2_fn, name);                                                                              \
        int fd = real_##name(dirfd, path, flags);                                                            \
        int err = errno;                                                                                     \
        opened(dirfd, path, flags, fd);                                                                      \
        errno = err;                                                                                         \
        return fd;                                                                                           \
    }
OPENAT2_LIKE(__openat_2)
OPENAT2_LIKE(__openat64_2)

#define CREAT_LIKE(name)                                                                                     \
    int name(const char* path, mode_t mode)                                                                  \
    {                                                                                                        \
        REAL(creat_fn, name);                                                                                \
        int fd = real_##name(path, mode);                                                                    \
        int err = errno;                                                                                     \
        opened(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, fd);                                            \
        errno = err;                                                                                         \
        return fd;                                                                                           \
    }
CREAT_LIKE(creat)
CREAT_LIKE(creat64)

/* ------------------------------------------------------------------ writes */

ssize_t write(int fd, const void* buf, size_t n)
{
    REAL(write_fn, write);
    pthread_mutex_lock(&lock);
    /* Other descriptors, such as pipes and terminals, are written after the lock is released,
       because such a write may block for long. */
    if (!tracked(fd)) {
        pthread_mutex_unlock(&lock);
        return real_write(fd, buf, n);
    }
    /* Has to come before the write, which moves the position and, when appending, the size. */
    long long at = writeOffset(fd);
    /* Offset, write and entry share one hold of the lock. Otherwise another thread could write in
       between, and the offset or the order of the entries would no longer match the file. */
    ssize_t done = real_write(fd, buf, n);
    int err = errno;
    /* Wraps the buffer as a list of one, so that wrote serves both the plain and the vector calls.
       The cast only drops const for the field's type; wrote just reads the bytes. */
    struct iovec v = {(void*)buf, n};
    wrote(fd, at, &v, 1, done);
    pthread_mutex_unlock(&lock);
    errno = err;
    return done;
}

/* The offset comes from the caller, so writeOffset is not needed, and the file position is left as
   it was. The macro also makes the 64 form with off_t, which relies on off_t being 64 bits wide. */
#define PWRITE_LIKE(name)                                                                                    \
    ssize_t name(int fd, const void* buf, size_t n, off_t offset)                                            \
    {                                                                                                        \
        REAL(pwrite_fn, name);                                                                               \
        pthread_mutex_lock(&lock);                                                                           \
        ssize_t done = real_##name(fd, buf, n, offset);                                                      \
        int err = errno;                                                                                     \
        if (tracked(fd)) {                                                                                   \
            struct iovec v = {(void*)buf, n};                                                                \
            wrote(fd, (long long)offset, &v, 1, done);                                                       \
        }                                                                                                    \
        pthread_mutex_unlock(&lock);                                                                         \
        errno = err;                                                                                         \
        return done;                                                                                         \
    }
PWRITE_LIKE(pwrite)
PWRITE_LIKE(pwrite64)

ssize_t writev(int fd, const struct iovec* v, int count)
{
    REAL(writev_fn, writev);
    pthread_mutex_lock(&lock);
    /* As in write, an untracked descriptor is not written under the lock. */
    if (!tracked(fd)) {
        pthread_mutex_unlock(&lock);
        return real_writev(fd, v, count);
    }
    /* One offset is enough for all the buffers, since writev stores them one after another from
       there. */
    long long at = writeOffset(fd);
    ssize_t done = real_writev(fd, v, count);
    int err = errno;
    wrote(fd, at, v, count, done);
    pthread_mutex_unlock(&lock);
    errno = err;
    return done;
}

/* Like PWRITE_LIKE, but the caller's buffer list goes to wrote as it is, and wrote shares a short
   result out over it. */
#define PWRITEV_LIKE(name)                                                                                   \
    ssize_t name(int fd, const struct iovec* v, int count, off_t offset)                                     \
    {                                                                                                        \
        REAL(pwritev_fn, name);                                                                              \
        pthread_mutex_lock(&lock);                                                                           \
        ssize_t done = real_##name(fd, v, count, offset);                                                    \
        int err = errno;                                                                                     \
        if (tracked(fd))                                                                                     \
            wrote(fd, (long long)offset, v, count, done);                                                    \
        pthread_mutex_unlock(&lock);                                                                         \
        errno = err;                                                                                         \
        return done;                                                                                         \
    }
PWRITEV_LIKE(pwritev)
PWRITEV_LIKE(pwritev64)

#define FTRUNCATE_LIKE(name)                                                                                 \
    int name(int fd, off_t length)                                                                           \
    {                                                                                                        \
        REAL(ftruncate_fn, name);                                                                            \
        pthread_mutex_lock(&lock);                                                                           \
        int rc = real_##name(fd, length);                                                                    \
        int err = errno;                                                                                     \
        if (rc == 0 && tracked(fd))                                                                          \
            logEntry('T', fd, (long long)length, NULL, 0, NULL, 0);                                          \
        pthread_mutex_unlock(&lock);                                                                         \
        errno = err;                                                                                         \
        return rc;                                                                                           \
    }
FTRUNCATE_LIKE(ftruncate)
FTRUNCATE_LIKE(ftruncate64)

/* ------------------------------------------------------------------ fsync, close */

#define FD_CALL(name, kind)                                                                                  \
    int name(int fd)                                                                                         \
    {                                                                                                        \
        REAL(fd_fn, name);                                                                                   \
        int rc = real_##name(fd);                                                                            \
        int err = errno;                                                                                     \
        pthread_mutex_lock(&lock);                                                                           \
        if (rc == 0 && tracked(fd))                                                                          \
            logEntry(kind, fd, 0, NULL, 0, NULL, 0);                                                         \
        pthread_mutex_unlock(&lock);                                                                         \
        errno = err;                                                                                         \
        return rc;                                                                                           \
    }
FD_CALL(fsync, 'S')
FD_CALL(fdatasync, 'S')

int close(int fd)
{
    REAL(fd_fn, close);
    /* Held until after the real close. The kernel may give the number to another thread's open as
       soon as it is free, but opened then waits for the lock, so the new O entry follows this C
       and its path is not the one freed here. */
    pthread_mutex_lock(&lock);
    if (tracked(fd)) {
        logEntry('C', fd, 0, NULL, 0, NULL, 0);
        free(fdPath[fd]);
        /* Makes tracked false, so that a later file outside the folder with the same number is not
           logged under the old path. */
        fdPath[fd] = NULL;
    }
    int rc = real_close(fd);
    int err = errno;
    pthread_mutex_unlock(&lock);
    errno = err;
    return rc;
}

/* ------------------------------------------------------------------ names */

int rename(const char* from, const char* to)
{
    REAL(path2_fn, rename);
    int rc = real_rename(from, to);
    int err = errno;
    /* Only after success: a failed rename changed nothing, so replaying it would give a wrong
       folder state. */
    if (rc == 0)
        pathCall('R', AT_FDCWD, from, AT_FDCWD, to);
    errno = err;
    return rc;
}

/* Each name goes with its own folder descriptor, and resolve turns both into absolute paths. The
   log therefore shows the same R entry as for rename. */
int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    REAL(renameat_fn, renameat);
    int rc = real_renameat(fromDir, from, toDir, to);
    int err = errno;
    if (rc == 0)
        pathCall('R', fromDir, from, toDir, to);
    errno = err;
    return rc;
}

/* The flags go to the kernel but not into the entry. The real function is looked up at the first
   call, so a C library without it stops only programs that use it. */
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    REAL(renameat2_fn, renameat2);
    int rc = real_renameat2(fromDir, from, toDir, to, flags);
    int err = errno;
    if (rc == 0)
        pathCall('R', fromDir, from, toDir, to);
    errno = err;
    return rc;
}

/* The existing name comes first and the new one second, the same order as for a rename. */
int link(const char* from, const char* to)
{
    REAL(path2_fn, link);
    int rc = real_link(from, to);
    int err = errno;
    if (rc == 0)
        pathCall('L', AT_FDCWD, from, AT_FDCWD, to);
    errno = err;
    return rc;
}

/* Shares the L entry with link; the flags are passed on but not logged. */
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    REAL(linkat_fn, linkat);
    int rc = real_linkat(fromDir, from, toDir, to, flags);
    int err = errno;
    if (rc == 0)
        pathCall('L', fromDir, from, toDir, to);
    errno = err;
    return rc;
}

/* One name only, so the second path is NULL and the entry's second length is 0. */
int unlink(const char* path)
{
    REAL(path_fn, unlink);
    int rc = real_unlink(path);
    int err = errno;
    if (rc == 0)
        pathCall('U', AT_FDCWD, path, AT_FDCWD, NULL);
    errno = err;
    return rc;
}

/* With AT_REMOVEDIR this call removes a folder and is logged as K, just like rmdir; without it, as
   U like unlink. A reader of the log needs no further case for it. */
int unlinkat(int dirfd, const char* path, int flags)
{
    REAL(unlinkat_fn, unlinkat);
    int rc = real_unlinkat(dirfd, path, flags);
    int err = errno;
    if (rc == 0)
        pathCall((flags & AT_REMOVEDIR) ? 'K' : 'U', dirfd, path, AT_FDCWD, NULL);
    errno = err;
    return rc;
}

/* The entry holds the path alone; the mode is not recorded. */
int mkdir(const char* path, mode_t mode)
{
    REAL(mkdir_fn, mkdir);
    int rc = real_mkdir(path, mode);
    int err = errno;
    if (rc == 0)
        pathCall('D', AT_FDCWD, path, AT_FDCWD, NULL);
    errno = err;
    return rc;
}

/* The path is resolved from its text, not looked up on disk, so it can still be logged once the
   folder is gone. */
int rmdir(const char* path)
{
    REAL(path_fn, rmdir);
    int rc = real_rmdir(path);
    int err = errno;
    if (rc == 0)
        pathCall('K', AT_FDCWD, path, AT_FDCWD, NULL);
    errno = err;
    return rc;
}
