/*
 * Exercises lockFolder::Choose, which picks the folder for the single-instance lock file. It takes
 * a per-user folder under a shared temporary root when that folder is private to the current user.
 * Otherwise it makes a folder under the user's cache root and takes that. Each test gets two fresh
 * QTemporaryDir roots, one used as the shared root and one as the cache, so neither the shared
 * candidate nor the fallback touches real folders. The tests plant entries at the shared path,
 * then check the chosen path, its permission bits and that InstanceGuard can take its lock there;
 * CacheRoot's reading of XDG_CACHE_HOME is checked last.
 */
#include "app/instance_guard.h"
#include "app/lock_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the mode with lstat, so a symbolic link reports its own bits rather than its target's.
// Masking with 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the file
// type. A failed lstat is recorded as a test failure naming the path, and the zeroed struct then
// yields 0.
mode_t ModeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

class LockFolder : public ::testing::Test {
protected:
    // The shared candidate carries the real uid as a suffix, so with uid 1000 it is
    // <temp>/vevedovodo-1000; Choose must produce exactly this name.
    QString shared() const {
        return temp.path() + QStringLiteral("/vevedovodo-%1").arg(::getuid());
    }
    QString own() const { return cache.path() + QStringLiteral("/deep/vevedovodo"); }
    // The cache argument points at a deep subfolder that does not exist yet, so every fallback
    // check also shows that Choose creates missing parents.
    QString choose() const {
        return lockFolder::Choose(temp.path(), cache.path() + QStringLiteral("/deep"));
    }

    QTemporaryDir temp;
    QTemporaryDir cache;
};

TEST_F(LockFolder, AMissingFolderIsMadeForTheOwnerAloneAndAnExistingPrivateOneIsKept) {
    // With umask 0 nothing is masked off, so a 0700 result shows the mode comes from Choose itself
    // rather than from the process mask; the old mask is put back straight after.
    const mode_t before = ::umask(0);
    const QString chosen = choose();
    ::umask(before);
    EXPECT_EQ(chosen, shared());
    EXPECT_EQ(ModeOf(chosen), mode_t(0700)) << "made 0700 whatever the umask";
    EXPECT_EQ(choose(), shared()) << "the folder it made is taken again";
    // Only write bits for others make a folder unsafe; read and execute for group and world, as in
    // 0755, still leave it acceptable.
    ASSERT_EQ(::chmod(QFile::encodeName(shared()).constData(), 0755), 0);
    EXPECT_EQ(choose(), shared()) << "readable by others is no danger";

    // Two programs on it: one holds the lock, the other is told.
    const InstanceGuard first(chosen + QStringLiteral("/vevedovodo.lock"));
    // The guard that took the lock reports no other instance; a second guard on the same file,
    // built while the first still lives, does.
    EXPECT_FALSE(first.AnotherInstanceRunning());
    EXPECT_TRUE(
        InstanceGuard(chosen + QStringLiteral("/vevedovodo.lock")).AnotherInstanceRunning());
}

TEST_F(LockFolder, AFolderThatIsNotPrivateIsRefusedForOneInTheUsersCache) {
    struct Case {
        const char* what;
        std::function<bool(const QString& path)> plant; // false: cannot be made here
        bool needsRoot = false;
    };
    // Makes the folder 0700 and then chmods it, because mkdir's mode is reduced by the umask and
    // could not reliably give bits such as 0777 or the sticky 01777.
    const auto folderWithMode = [](mode_t mode) {
        return [mode](const QString& path) {
            const QByteArray name = QFile::encodeName(path);
            return ::mkdir(name.constData(), 0700) == 0 && ::chmod(name.constData(), mode) == 0;
        };
    };
    QTemporaryDir elsewhere;
    for (const Case& c : {
             Case{"group-writable", folderWithMode(0770)},
             Case{"world-writable", folderWithMode(0777)},
             Case{"world-writable with the sticky bit", folderWithMode(01777)},
             Case{"a symbolic link to a private folder",
                  [&](const QString& path) { return QFile::link(elsewhere.path(), path); }},
             Case{"a file",
                  [](const QString& path) {
                      QFile file(path);
                      return file.open(QIODevice::WriteOnly);
                  }},
             Case{"another user's folder",
                  [](const QString& path) {
                      const QByteArray name = QFile::encodeName(path);
                      return ::mkdir(name.constData(), 0700) == 0 &&
                             ::chown(name.constData(), 65534, 65534) == 0;
                  },
                  true},
         }) {
        SCOPED_TRACE(c.what);
        // Only root can give a folder away.
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        // Each case starts with an empty cache root, so the fallback must be made again and its
        // mode reflects this run. It also starts with nothing at the shared path: QFile::remove
        // clears a file or link left by an earlier case, and removeRecursively clears a folder.
        QDir(cache.path()).removeRecursively();
        QDir().mkpath(cache.path());
        QFile::remove(shared());
        QDir(shared()).removeRecursively();
        if (!c.plant(shared())) {
            ADD_FAILURE() << "could not set the case up";
            continue;
        }
        // Whatever was planted, the shared path is refused, the fallback under the cache is chosen
        // and made 0700, and a lock can be taken in it.
        EXPECT_EQ(choose(), own());
        EXPECT_EQ(ModeOf(own()), mode_t(0700));
        EXPECT_FALSE(
            InstanceGuard(own() + QStringLiteral("/vevedovodo.lock")).AnotherInstanceRunning());
        EXPECT_FALSE(QFile::exists(elsewhere.path() + QStringLiteral("/vevedovodo.lock")))
            << "nothing is made where a link points";
    }
}

TEST_F(LockFolder, AnUnwritableFolderOfOursIsRefusedToo) {
    // Root passes permission checks, so a 0500 folder would still be writable and the refusal
    // could not be seen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    // A 0500 folder is ours and not writable by others, so only the missing owner write bit can
    // make Choose refuse it.
    ASSERT_EQ(::mkdir(QFile::encodeName(shared()).constData(), 0500), 0);
    EXPECT_EQ(choose(), own());
}

TEST_F(LockFolder, TheCacheFolderFollowsXdgCacheHomeWhenItIsAbsolute) {
    // The old value is saved so the environment is restored afterwards; isNull tells an unset
    // variable from one set to an empty string.
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/var/cache-of-tests");
    EXPECT_EQ(lockFolder::CacheRoot(), QStringLiteral("/var/cache-of-tests"));
    // A relative value is ignored, and the default under the home folder is used instead.
    qputenv("XDG_CACHE_HOME", "relative/cache");
    EXPECT_EQ(lockFolder::CacheRoot(), QDir::homePath() + QStringLiteral("/.cache"));
    if (saved.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", saved);
}

} // namespace
