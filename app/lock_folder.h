#pragma once

#include <QString>

// The folder for the instance lock when the session gives no runtime folder. A lock in a folder
// that someone else made, or may write to, is theirs to block or to remove: every start would
// then show the "already running" notice, or several copies would start. Only a real folder
// (no symbolic link) that belongs to this user, that no group or other user may write and that
// this user can write, is taken.
namespace lockFolder {

// Makes `path` with mode 0700 when it does not exist; true when it is such a private folder.
bool MakePrivate(const QString& path);

// "<tempRoot>/vevedovodo-<uid>" when that is private, otherwise "<cacheRoot>/vevedovodo", made
// private; the second is returned even when that fails, and the lock file then cannot be made.
QString Choose(const QString& tempRoot, const QString& cacheRoot);

// The user's cache folder: $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
QString CacheRoot();

} // namespace lockFolder
