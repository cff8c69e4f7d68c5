#include "app/instance_guard.h"

#include "app/lock_folder.h"
#include "app/log.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

InstanceGuard::InstanceGuard(const QString& lockPath) {
    // Close-on-exec: a browser started from the program must not inherit the lock and keep it
    // after the program has ended.
    fd_ = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        qCWarning(appLog) << "no instance lock at" << lockPath << ':' << qt_error_string(errno);
    // Without a lock file (an unwritable folder) nobody can hold one: start rather than refuse.
    held_ = fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

InstanceGuard::~InstanceGuard() {
    if (fd_ >= 0)
        ::close(fd_);
}

QString InstanceGuard::DefaultLockPath() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = lockFolder::Choose(QDir::tempPath(), lockFolder::CacheRoot());
    return folder + QStringLiteral("/vevedovodo.lock");
}
