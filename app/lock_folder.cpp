/*
 * Picks and vets the folder for the instance lock. Choose tries a per-user folder under the temp
 * root, then one under the cache root, and each goes through MakePrivate, which creates the folder
 * or checks an existing one.
 */
#include "app/lock_folder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace lockFolder {

bool MakePrivate(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) == 0) {
        // The umask may have taken bits away that the owner needs.
        if (::chmod(name.constData(), 0700) != 0)
            return false;
    } else if (errno != EEXIST) {
        return false;
    }
    struct stat status {};
    // lstat rather than stat: a symbolic link to a folder fails the directory test instead of
    // having its target's owner and mode checked.
    if (::lstat(name.constData(), &status) != 0)
        return false;
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid())
        return false;
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return false;
    return ::access(name.constData(), W_OK | X_OK) == 0;
}

QString Choose(const QString& tempRoot, const QString& cacheRoot) {
    const QString shared = tempRoot + QStringLiteral("/vevedovodo-%1").arg(::getuid());
    if (MakePrivate(shared))
        return shared;
    QDir().mkpath(cacheRoot);
    const QString own = cacheRoot + QStringLiteral("/vevedovodo");
    MakePrivate(own);
    return own;
}

QString CacheRoot() {
    const QString configured = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.cache");
}

} // namespace lockFolder
