/*
 * Writes files so that a failure leaves the previous content in place, and makes renames and
 * removals last by syncing the folder as well. Whole-file replacement goes to a temporary name
 * beside the target, is synced, and is then renamed over it. SafeFileWriter does the same for data
 * arriving in pieces, or appends in place and cuts the file back on failure. Its calls run open,
 * write, commit; any error on the way abandons the work, and so does destroying the writer while
 * its file is still open.
 */
#include "file_util.h"

#include "typed_file.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {
namespace {

AtomicWriteFault atomicWriteFault;
SafeFileWriter::WriteFault safeWriteFault;
constexpr qsizetype kBlockSize = 64 * 1024;

int writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // One call may write fewer bytes than asked, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= n;
    }
    return 0;
}

void syncNativeFolderOf(const QByteArray& nativePath)
{
    const qsizetype slash = nativePath.lastIndexOf('/');
    // "a.db" gives ".", "/a.db" gives "/" and "/x/a.db" gives "/x". A folder that cannot be opened
    // or synced is passed over silently, so callers report success all the same.
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : nativePath.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void setAtomicWriteFault(AtomicWriteFault fault) { atomicWriteFault = std::move(fault); }

int writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    if (atomicWriteFault)
        if (const int r = atomicWriteFault(path))
            return r;
    const QByteArray target = QFile::encodeName(path);
    // The temporary file lies in the target's folder because rename replaces atomically only
    // within one file system.
    const QByteArray temp = target + ".~new";
    mode_t mode = 0666;
    struct stat st {};
    const bool existed = ::stat(target.constData(), &st) == 0;
    if (existed)
        mode = st.st_mode & 07777;

    // A link planted under the temporary name is not written through.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return ioResultFromErrno(errno);
    int err = writeAll(fd, bytes);
    // The mode given to open is reduced by the umask and ignored for a leftover temporary file, so
    // the old file's permissions are set again explicitly.
    if (!err && existed)
        ::fchmod(fd, mode);
    // The content must reach the disk before the rename; otherwise a crash could leave the
    // target's name on an incomplete file.
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err && ::rename(temp.constData(), target.constData()) != 0)
        err = errno;
    if (err) {
        ::unlink(temp.constData());
        return ioResultFromErrno(err);
    }
    syncNativeFolderOf(target);
    return ioOk;
}

int syncFile(const QString& path)
{
    // fsync acts on the file and not just on this descriptor's writes, so opening it for reading
    // is enough.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ioResultFromErrno(errno);
    int err = ::fsync(fd) != 0 ? errno : 0;
    if (::close(fd) != 0 && !err)
        err = errno;
    return err ? ioResultFromErrno(err) : ioOk;
}

int renameDurably(const QString& from, const QString& to)
{
    const QByteArray target = QFile::encodeName(to);
    if (::rename(QFile::encodeName(from).constData(), target.constData()) != 0)
        return ioResultFromErrno(errno);
    syncNativeFolderOf(target);
    return ioOk;
}

int removeDurably(const QString& path)
{
    const QByteArray target = QFile::encodeName(path);
    // A file that is already gone counts as removed.
    if (::unlink(target.constData()) != 0)
        return errno == ENOENT ? ioOk : ioResultFromErrno(errno);
    syncNativeFolderOf(target);
    return ioOk;
}

void syncFolderOf(const QString& path) { syncNativeFolderOf(QFile::encodeName(path)); }

std::optional<std::int64_t> freeBytesOf(const QString& folder)
{
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return std::nullopt;
    // f_bavail counts the blocks open to unprivileged users in units of f_frsize: 1000 blocks of
    // 4096 bytes give 4096000.
    return std::int64_t(st.f_bavail) * std::int64_t(st.f_frsize);
}

bool canHardLink(const QString& existingFile, const QString& probePath)
{
    // Tries a real link, which needs both names on one file system. Whatever file stands at
    // probePath is deleted first, so the name must be one nobody else uses.
    const QByteArray from = QFile::encodeName(existingFile);
    const QByteArray probe = QFile::encodeName(probePath);
    ::unlink(probe.constData());
    if (::link(from.constData(), probe.constData()) != 0)
        return false;
    ::unlink(probe.constData());
    return true;
}

// ---------------------------------------------------------------- SafeFileWriter

void SafeFileWriter::setWriteFault(WriteFault fault) { safeWriteFault = std::move(fault); }

SafeFileWriter::~SafeFileWriter()
{
    if (fd_ >= 0)
        abandon();
}

int SafeFileWriter::open(const QString& path, Mode mode, std::int64_t appendUnit)
{
    // An unfinished earlier write is undone first, while the members still name its files.
    if (fd_ >= 0)
        abandon();
    path_ = path;
    mode_ = mode;
    target_ = QFile::encodeName(path);
    temp_ = target_ + ".~new";
    written_ = 0;
    oldSize_ = 0;
    failed_ = false;
    committed_ = false;
    buffer_.clear();
    buffer_.reserve(kBlockSize);
    if (mode == Append) {
        fd_ = ::open(target_.constData(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) {
            target_.clear(); // nothing to undo
            return ioResultFromErrno(errno);
        }
        off_t end = ::lseek(fd_, 0, SEEK_END);
        // An incomplete record at the end is overwritten: with 105 bytes and a unit of 10, writing
        // starts at 100. That rounded position becomes oldSize_, so abandoning also cuts off the 5
        // stray bytes.
        if (end >= 0 && appendUnit > 1 && end % appendUnit != 0)
            end = ::lseek(fd_, end - end % appendUnit, SEEK_SET);
        if (end < 0) {
            const int err = errno;
            ::close(fd_);
            fd_ = -1;
            target_.clear();
            return ioResultFromErrno(err);
        }
        oldSize_ = end;
        return ioOk;
    }
    mode_t perms = 0666;
    struct stat st {};
    const bool existed = ::stat(target_.constData(), &st) == 0;
    if (existed)
        perms = st.st_mode & 07777;
    fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, perms);
    if (fd_ < 0) {
        target_.clear();
        return ioResultFromErrno(errno);
    }
    if (existed)
        ::fchmod(fd_, perms);
    return ioOk;
}

int SafeFileWriter::fail(int ioResult)
{
    failed_ = true;
    abandon();
    return ioResult;
}

int SafeFileWriter::flushBuffer()
{
    if (buffer_.isEmpty())
        return ioOk;
    // The hook gets the file offset at which this block starts. written_ already includes the
    // buffered bytes, hence the subtraction: 100 old bytes, 70000 written and 4464 still buffered
    // give 65636.
    if (safeWriteFault)
        if (const int r = safeWriteFault(path_, oldSize_ + written_ - buffer_.size()))
            return fail(r);
    if (const int err = writeAll(fd_, buffer_))
        return fail(ioResultFromErrno(err));
    buffer_.clear();
    return ioOk;
}

int SafeFileWriter::write(const void* data, std::size_t size)
{
    // After a failure, further calls keep returning a write error until the next open, so a caller
    // may check only the commit.
    if (fd_ < 0)
        return failed_ ? ioDiskWriteError : ioFileNotOpen;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // The buffer never exceeds kBlockSize: 70000 bytes into an empty buffer flush one block of
        // 65536 and leave 4464 waiting.
        const std::size_t room = std::size_t(kBlockSize - buffer_.size());
        const std::size_t n = std::min(room, size);
        buffer_.append(p, qsizetype(n));
        written_ += std::int64_t(n);
        p += n;
        size -= n;
        if (buffer_.size() >= kBlockSize)
            if (const int r = flushBuffer())
                return r;
    }
    return ioOk;
}

int SafeFileWriter::commit()
{
    if (fd_ < 0)
        return failed_ ? ioDiskWriteError : ioFileNotOpen;
    if (const int r = flushBuffer())
        return r;
    if (::fsync(fd_) != 0)
        return fail(ioResultFromErrno(errno));
    // fd_ is cleared before closing, so that abandon does not close the same descriptor again if
    // close reports an error.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return fail(ioResultFromErrno(errno));
    if (mode_ == Replace) {
        if (::rename(temp_.constData(), target_.constData()) != 0) {
            return fail(ioResultFromErrno(errno));
        }
        syncNativeFolderOf(target_);
    }
    committed_ = true;
    return ioOk;
}

void SafeFileWriter::abandon()
{
    buffer_.clear();
    // Committed data must not be undone, and an empty target_ means that open never got hold of a
    // file.
    if (committed_ || target_.isEmpty())
        return;
    // An append is undone by cutting the file back to oldSize_, through the descriptor while it is
    // open and by name once commit has closed it. A replacement only loses its temporary file, as
    // the target was not touched.
    if (mode_ == Append) {
        if (fd_ >= 0) {
            if (::ftruncate(fd_, off_t(oldSize_)) == 0)
                ::fsync(fd_);
            ::close(fd_);
        } else if (::truncate(target_.constData(), off_t(oldSize_)) != 0) {
            // Nothing more can be done here; the caller reports the failure.
        }
    } else {
        if (fd_ >= 0)
            ::close(fd_);
        ::unlink(temp_.constData());
    }
    fd_ = -1;
    written_ = 0;
}

} // namespace platform
