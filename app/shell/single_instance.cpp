/*
 * Takes an exclusive, non-blocking flock on a file and keeps the descriptor open for as long as
 * the lock is to last. acquire tells a lock held elsewhere from a file that cannot be used and
 * stores errno only for the latter; release closes the descriptor, which drops the lock, and
 * leaves the file in place.
 */
#include "shell/single_instance.h"

#include "platform/log.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstanceLock::SingleInstanceLock(QString path) : path_(std::move(path)) {}

SingleInstanceLock::~SingleInstanceLock() { release(); }

SingleInstanceLock::Result SingleInstanceLock::acquire()
{
    if (fd_ >= 0)
        return Acquired;
    const QByteArray native = QFile::encodeName(path_);
    // O_CLOEXEC keeps the descriptor out of programs started by exec; an inherited copy would hold
    // the lock after this process ends.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error_ = errno;
        platform::logLine(QStringLiteral("Start: the lock file %1 cannot be made (%2)")
                              .arg(path_, QString::fromLocal8Bit(std::strerror(error_))));
        return Unavailable;
    }
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return HeldByAnother;
        error_ = err;
        platform::logLine(QStringLiteral("Start: the lock file %1 cannot be locked (%2)")
                              .arg(path_, QString::fromLocal8Bit(std::strerror(err))));
        return Unavailable;
    }
    // The process id, for whoever wonders which process holds the lock.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Done only under the lock, so a refused second copy leaves the holder's id intact. A failed
    // write is ignored: the lock does not depend on the content.
    if (::ftruncate(fd, 0) == 0)
        (void)!::write(fd, pid.constData(), size_t(pid.size()));
    fd_ = fd;
    return Acquired;
}

void SingleInstanceLock::release()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
}
