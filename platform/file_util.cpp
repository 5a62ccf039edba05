#include "file_util.h"

#include "typed_file.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

AtomicWriteFault atomicWriteFault;

int writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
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

void syncFolderOf(const QByteArray& nativePath)
{
    const qsizetype slash = nativePath.lastIndexOf('/');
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
    const QByteArray temp = target + ".~new";
    mode_t mode = 0666;
    struct stat st {};
    const bool existed = ::stat(target.constData(), &st) == 0;
    if (existed)
        mode = st.st_mode & 07777;

    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return ioResultFromErrno(errno);
    int err = writeAll(fd, bytes);
    if (!err && existed)
        ::fchmod(fd, mode);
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
    syncFolderOf(target);
    return ioOk;
}

int syncFile(const QString& path)
{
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
    syncFolderOf(target);
    return ioOk;
}

int removeDurably(const QString& path)
{
    const QByteArray target = QFile::encodeName(path);
    if (::unlink(target.constData()) != 0)
        return errno == ENOENT ? ioOk : ioResultFromErrno(errno);
    syncFolderOf(target);
    return ioOk;
}

} // namespace platform
