#pragma once
// Refusing a second running copy of the program. The lock is an advisory lock on a file
// in the program folder, held as long as the process lives: the system drops it when
// the process ends in any way, so a copy that crashed never blocks the next start.
#include <QString>

class SingleInstanceLock {
public:
    enum Result {
        Acquired,       // this is the only copy
        HeldByAnother,  // another copy runs with the same program folder
        Unavailable,    // the lock file cannot be made or locked (error() tells why)
    };

    explicit SingleInstanceLock(QString path);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    Result acquire();
    void release();
    // The system's errno of the last Unavailable.
    int error() const { return error_; }
    const QString& path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
    int error_ = 0;
};

// The lock file of a program folder.
inline QString InstanceLockPath(const QString& programFolder) { return programFolder + QStringLiteral("OXAWIN1.lck"); }
