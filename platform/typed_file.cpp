/*
 * Transfers fixed-size records through a POSIX descriptor and turns errno values into I/O result
 * numbers. The four ways to open a file all pass through open(), which first closes the previous
 * one and starts at record 0. The position is counted in records and kept in pos_, not in the
 * descriptor; pread and pwrite get byte offsets worked out from it, so seek() makes no system
 * call. Single reads and writes are blocks of one record, and the position advances by whole
 * records only.
 */
#include "typed_file.h"

#include "file_util.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
// One hook for the whole process, asked by every TypedFile; while it is empty, writes skip the
// check.
TypedFile::WriteFault writeFault;
}

int ioResultFromErrno(int err)
{
    switch (err) {
    case 0: return ioOk;
    case ENOENT: return ioFileNotFound;
    case ENOTDIR: return ioPathNotFound;
    case EMFILE:
    case ENFILE: return ioTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return ioAccessDenied;
    case EBADF: return ioInvalidHandle;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return ioDiskWriteError;
    case ELOOP: return ioLinkRefused;
    // Errors without a case, such as EIO and EEXIST, end here as 100; create() therefore
    // recognises EEXIST by lastErrno_.
    default: return ioReadBeyondEnd;
    }
}

bool hasControlCharacter(const QString& path)
{
    for (QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

TypedFile::TypedFile(std::size_t recordSize) : recordSize_(recordSize) {}

TypedFile::~TypedFile() { close(); }

void TypedFile::assign(const QString& path)
{
    // An open descriptor still belongs to the old path.
    close();
    path_ = path;
}

int TypedFile::fail(int err)
{
    lastErrno_ = err;
    return ioResultFromErrno(err);
}

int TypedFile::open(int flags)
{
    if (path_.isEmpty())
        return ioFileNotAssigned;
    close();
    if (hasControlCharacter(path_))
        return ioInvalidName;
    QByteArray native = path_.toLocal8Bit();
    // O_NOFOLLOW refuses a link only as the last part of the path; links among the folders are
    // still followed.
    int fd = ::open(native.constData(), flags | O_CLOEXEC | (followLinks_ ? 0 : O_NOFOLLOW), 0666);
    if (fd < 0) {
        // Saved at once, because the calls below can overwrite errno.
        int err = errno;
        // A missing folder is "path not found", a missing file in an existing one
        // "file not found".
        if (err == ENOENT) {
            // With /data/a missing, /data/a/x.dat gives 3; with the folder there it gives 2. A
            // bare name or a file directly under the root has no folder to test.
            int slash = path_.lastIndexOf('/');
            if (slash > 0 && !fileExists(path_.left(slash)))
                return lastErrno_ = err, ioPathNotFound;
        }
        return fail(err);
    }
    struct stat st{};
    // A folder can be opened for reading only, so that case shows up only here; both ways end as
    // ioAccessDenied.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(EISDIR);
    }
    fd_ = fd;
    pos_ = 0;
    lastErrno_ = 0;
    return ioOk;
}

int TypedFile::reset() { return open(O_RDWR); }

int TypedFile::resetReadOnly() { return open(O_RDONLY); }

int TypedFile::rewrite()
{
    // Must be asked before open(), which creates the file.
    const bool existed = fileExists(path_);
    const int r = open(O_RDWR | O_CREAT | O_TRUNC);
    // A file made here keeps its name through a power cut.
    if (r == ioOk && !existed)
        syncFolderOf(path_);
    return r;
}

int TypedFile::create()
{
    // open() can return early without touching lastErrno_, and an EEXIST left from before would
    // then be misread below.
    lastErrno_ = 0;
    const int r = open(O_RDWR | O_CREAT | O_EXCL);
    // With O_EXCL a link also fails with EEXIST, not ELOOP, so the two cases are told apart here.
    if (r != ioOk && lastErrno_ == EEXIST)
        return isSymbolicLink(path_) ? ioLinkRefused : ioAccessDenied;
    if (r == ioOk)
        syncFolderOf(path_); // its name survives a power cut
    return r;
}

int TypedFile::close()
{
    if (fd_ < 0)
        return ioFileNotOpen;
    int rc = ::close(fd_);
    // Given up even when close fails: Linux has released the number by then, and another file may
    // get it.
    fd_ = -1;
    pos_ = 0;
    return rc == 0 ? ioOk : fail(errno);
}

int TypedFile::seek(std::int64_t record)
{
    if (fd_ < 0)
        return ioFileNotOpen;
    if (record < 0)
        return ioReadBeyondEnd;
    // There is no upper limit: past the end a read gets nothing, and a write leaves a gap that
    // reads as zeros.
    pos_ = record;
    return ioOk;
}

int TypedFile::read(void* record)
{
    std::int64_t got = 0;
    return readBlock(record, 1, got);
}

int TypedFile::write(const void* record)
{
    std::int64_t written = 0;
    return writeBlock(record, 1, written);
}

int TypedFile::readBlock(void* records, std::int64_t count, std::int64_t& got)
{
    got = 0;
    if (fd_ < 0)
        return ioFileNotOpen;
    // With 128-byte records, position 3 and count 2, this asks for 256 bytes at 384. A file of 600
    // bytes yields 216: got is 1, the position becomes 4 and the result is ioReadBeyondEnd.
    const off_t at = static_cast<off_t>(pos_) * static_cast<off_t>(recordSize_);
    const std::size_t want = static_cast<std::size_t>(count) * recordSize_;
    std::size_t done = 0;
    auto* p = static_cast<char*>(records);
    int result = ioOk;
    while (done < want) {
        ssize_t n = ::pread(fd_, p + done, want - done, at + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            lastErrno_ = errno;
            result = ioReadBeyondEnd;
            break;
        }
        if (n == 0) {
            result = ioReadBeyondEnd; // past the last whole record
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    got = static_cast<std::int64_t>(done / recordSize_);
    pos_ += got;
    return result;
}

int TypedFile::writeBlock(const void* records, std::int64_t count, std::int64_t& written)
{
    written = 0;
    if (fd_ < 0)
        return ioFileNotOpen;
    std::int64_t allowed = count;
    int fault = ioOk;
    if (writeFault) {
        // The hook is asked before anything is written. If it refuses the third of five records,
        // the first two are still written and its number is returned, unless a real write error
        // replaces it.
        for (std::int64_t i = 0; i < count; ++i) {
            if (int r = writeFault(path_, pos_ + i); r != ioOk) {
                allowed = i;
                fault = r;
                break;
            }
        }
    }
    const off_t at = static_cast<off_t>(pos_) * static_cast<off_t>(recordSize_);
    const std::size_t want = static_cast<std::size_t>(allowed) * recordSize_;
    std::size_t done = 0;
    auto* p = static_cast<const char*>(records);
    int result = fault;
    while (done < want) {
        ssize_t n = ::pwrite(fd_, p + done, want - done, at + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            lastErrno_ = err;
            // EBADF on an open descriptor means it was opened for reading only.
            result = err == EBADF ? ioAccessDenied : ioDiskWriteError;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    written = static_cast<std::int64_t>(done / recordSize_);
    // A record written in part is not counted, so a repeated write starts again at its first byte.
    pos_ += written;
    return result;
}

int TypedFile::fileSize(std::int64_t& records) const
{
    records = 0;
    if (fd_ < 0)
        return ioFileNotOpen;
    struct stat st{};
    // Being const, this leaves lastErrno_ unchanged, unlike fail().
    if (::fstat(fd_, &st) != 0)
        return ioResultFromErrno(errno);
    records = static_cast<std::int64_t>(st.st_size) / static_cast<std::int64_t>(recordSize_);
    return ioOk;
}

int TypedFile::truncate()
{
    if (fd_ < 0)
        return ioFileNotOpen;
    // With the position past the end, this lengthens the file with zeros instead.
    if (::ftruncate(fd_, static_cast<off_t>(pos_) * static_cast<off_t>(recordSize_)) != 0)
        return fail(errno);
    return ioOk;
}

int TypedFile::flush()
{
    if (fd_ < 0)
        return ioFileNotOpen;
    // EINVAL and EROFS mean that the descriptor does not support syncing, which counts as success.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        lastErrno_ = errno;
        return ioDiskWriteError;
    }
    return ioOk;
}

void TypedFile::setWriteFault(WriteFault fault) { writeFault = std::move(fault); }

bool fileExists(const QString& path)
{
    if (hasControlCharacter(path))
        return false;
    struct stat st{};
    // stat follows links, so a link to nothing counts as missing; a folder counts as existing,
    // which open() relies on.
    return ::stat(path.toLocal8Bit().constData(), &st) == 0;
}

bool isSymbolicLink(const QString& path)
{
    if (hasControlCharacter(path))
        return false;
    struct stat st{};
    return ::lstat(path.toLocal8Bit().constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace platform
