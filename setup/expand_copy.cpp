/*
 * Copies one file to a newly created target, unpacking it with libmspack when it begins with the
 * SZDD signature. ExpandCopyFile() opens both descriptors, looks at the first bytes and hands over
 * to expandSzdd() or copyPlain(). The library does its input and output through the fd...
 * callbacks, which work on those same descriptors and never open or close one. Failures after the
 * target was created collect in ok, so that closing and removing it happen in one place.
 */
#include "expand_copy.h"

#include "setup_rules.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mspack.h>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {

namespace {

// The files libmspack reads and writes: descriptors this program opened itself, so that
// the target is created exclusively and no name is opened twice.
struct FdFile {
    int fd;
    bool counts;
    // Running total of bytes written; used only when counts is true, and may be null otherwise.
    long long* written;
};
// To libmspack an mspack_file is an opaque handle it only passes back, so a pointer to an FdFile
// can stand in for it.
FdFile* fdFile(mspack_file* f) { return reinterpret_cast<FdFile*>(f); }
mspack_file* asMspack(FdFile* f) { return reinterpret_cast<mspack_file*>(f); }

struct FdSystem {
    // Must stay the first member: fdOpen() gets a pointer to base and casts it back to the whole
    // FdSystem.
    mspack_system base;
    FdFile source;
    FdFile target;
};

// The name is ignored and the mode alone picks the file. The source is rewound, since an open file
// is expected to start at byte 0.
mspack_file* fdOpen(mspack_system* self, const char*, int mode)
{
    auto* sys = reinterpret_cast<FdSystem*>(self);
    if (mode == MSPACK_SYS_OPEN_READ) {
        if (::lseek(sys->source.fd, 0, SEEK_SET) < 0)
            return nullptr;
        return asMspack(&sys->source);
    }
    if (mode == MSPACK_SYS_OPEN_WRITE)
        return asMspack(&sys->target);
    return nullptr;
}

// Empty because the descriptors belong to ExpandCopyFile(), which still has to sync and close the
// target after the library is done.
void fdClose(mspack_file*) {}

// Reads on until the buffer is full or the file ends, so a count below bytes means end of file and
// not just a short read.
int fdRead(mspack_file* file, void* buffer, int bytes)
{
    FdFile* f = fdFile(file);
    int done = 0;
    while (done < bytes) {
        const ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + done, std::size_t(bytes - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += int(n);
    }
    return done;
}

int fdWrite(mspack_file* file, void* buffer, int bytes)
{
    FdFile* f = fdFile(file);
    int done = 0;
    while (done < bytes) {
        const ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, std::size_t(bytes - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that makes no progress is treated as a failure, which keeps the loop from
        // running forever.
        if (n <= 0)
            return -1;
        done += int(n);
    }
    if (f->counts)
        *f->written += done;
    return done;
}

int fdSeek(mspack_file* f, off_t offset, int mode)
{
    const int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR : SEEK_END;
    return ::lseek(fdFile(f)->fd, offset, whence) < 0 ? -1 : 0;
}

off_t fdTell(mspack_file* f) { return ::lseek(fdFile(f)->fd, 0, SEEK_CUR); }
void fdMessage(mspack_file*, const char*, ...) {}
void* fdAlloc(mspack_system*, std::size_t bytes) { return std::malloc(bytes); }
void fdFree(void* p) { std::free(p); }
// The library passes the source first, memmove() takes the destination first.
void fdCopy(void* src, void* dest, std::size_t bytes) { std::memmove(dest, src, bytes); }

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// Closes a descriptor when it goes.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Hands the descriptor to the caller, and the destructor then leaves it alone.
    int release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

bool copyPlain(int from, int to)
{
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        // Borrows fdWrite() for its handling of short and interrupted writes; counting is off, so
        // the null pointer is not touched.
        FdFile out{to, false, nullptr};
        if (fdWrite(asMspack(&out), buf, int(n)) != int(n))
            return false;
    }
}

bool expandSzdd(int from, int to)
{
    long long written = 0;
    FdSystem sys{};
    // The callbacks are matched by position and must keep the order of the fields in
    // mspack_system.
    sys.base = mspack_system{fdOpen, fdClose, fdRead, fdWrite, fdSeek, fdTell, fdMessage, fdAlloc, fdFree, fdCopy, nullptr};
    sys.source = FdFile{from, false, nullptr};
    sys.target = FdFile{to, true, &written};
    msszdd_decompressor* d = mspack_create_szdd_decompressor(&sys.base);
    if (!d)
        return false;
    bool ok = false;
    // The names are mere labels, as fdOpen() ignores them. If the header promises 5000 bytes and
    // only 4200 come out, written is 4200 and the result is false.
    if (msszddd_header* h = d->open(d, "source")) {
        // The library does not check the length the header promises: a cut file would
        // expand short without an error.
        ok = d->extract(d, h, "target") == MSPACK_ERR_OK && d->last_error(d) == MSPACK_ERR_OK
             && written == static_cast<long long>(h->length);
        d->close(d, h);
    }
    // Needed also when the header could not be opened; sys has to outlive this call, because the
    // library frees its memory through it.
    mspack_destroy_szdd_decompressor(d);
    return ok;
}

} // namespace

void ExpandCopyFile(const std::string& source, const std::string& targetName, mode_t mode)
{
    // The repaired name is used from here on, for creating, for the message and for removing.
    const std::string target = RepairTildeName(targetName);
    Fd in;
    // Opened before the target, so a missing source leaves no empty target behind.
    in.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0)
        throw SetupIoError("Chyba otevření zdrojového souboru " + quoted(source));
    Fd out;
    out.fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // Thrown without removing anything: when O_EXCL fails because the name exists, that file is
    // not ours to delete.
    if (out.fd < 0)
        throw SetupIoError("Chyba otevření cílového souboru " + quoted(target));
    // The mode asked for, whatever the umask took away.
    bool ok = ::fchmod(out.fd, mode) == 0;

    unsigned char head[sizeof kSzddSignature];
    FdFile probe{in.fd, false, nullptr};
    // A source shorter than the signature is no error; got is then smaller, down to 0 for an empty
    // file.
    const int got = fdRead(asMspack(&probe), head, int(sizeof head));
    // The probe moved the offset that copyPlain() shares; without going back, the copy would lack
    // its first bytes.
    ok = ok && got >= 0 && ::lseek(in.fd, 0, SEEK_SET) == 0;
    if (ok)
        ok = HasSzddSignature(head, std::size_t(got)) ? expandSzdd(in.fd, out.fd) : copyPlain(in.fd, out.fd);
    // Done before closing, since a delayed write error may only show up here.
    ok = ok && ::fsync(out.fd) == 0;
    // close() stands on the left so that it runs even when ok is already false, and its own
    // failure counts too. release() keeps the destructor from closing the same number again.
    ok = ::close(out.release()) == 0 && ok;
    if (!ok) {
        ::unlink(target.c_str());
        throw SetupIoError("Chyba při kopírování souboru " + quoted(source));
    }
}

} // namespace setup
