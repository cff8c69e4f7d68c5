/*
 * Runs the program's startup entry point against the shared app fixture's fakes. It checks what a
 * second instance, a bare start and a start with a command line each leave behind. It then covers
 * argument joining, the launch notifier and the single-instance lock. The lock tests fork real
 * processes and take the kernel's flock lock directly, so they depend on POSIX file-lock behaviour
 * rather than on the fixture.
 */
#include "app/instance_guard.h"
#include "app/mod_fun.h"
#include "app_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using StartupTest = AppTest;

const QString NoticePage1 = QStringLiteral("http://www.tavro.net/notify/trnotify1.htm");

TEST_F(StartupTest, ASecondInstanceShowsOnlyTheNoticeAndCreatesNothing) {
    // The command must not matter for a second instance. An empty one and an address must give the
    // same single notice and create nothing else.
    for (const QString& command : {QString(), QStringLiteral("http://127.0.0.1/a")}) {
        modFun::Main(true, command);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].prompt,
                  QStringLiteral("该软件已经运行。请注意屏幕右下角的图标。"));
        EXPECT_EQ(dialogs->messages[0].title, QStringLiteral("Tavro网络电视"));
        EXPECT_EQ(dialogs->messages[0].style, 64);
        EXPECT_EQ(platform::LoadedFormCount(), 0);
        EXPECT_TRUE(shell->opened.empty());
        // A count of zero shows the second instance never reaches the launch notifier.
        EXPECT_EQ(notifier.created, 0);
        // Cleared so that the size check on the next pass counts only that pass's notice.
        dialogs->messages.clear();
    }
}

TEST_F(StartupTest, WithoutAnArgumentShowsTheMainWindowAndLeavesTheListUnloaded) {
    modFun::Main(false, QString());
    EXPECT_TRUE(frmMainSlot().IsLoaded());
    EXPECT_TRUE(frmMain().isVisible());
    // The list form is loaded only when there is an argument to put in it, so a bare start must
    // not create it at all.
    EXPECT_FALSE(frmListSlot().IsLoaded());
    // No address was given, so the player's URL setter must never have run.
    EXPECT_EQ(player->urlSets, 0);
    ASSERT_EQ(shell->opened.size(), 1u);
    EXPECT_EQ(shell->opened[0].file, NoticePage1);
    EXPECT_EQ(shell->opened[0].verb, QStringLiteral("open"));
    EXPECT_EQ(shell->opened[0].showMode, 5);
}

TEST_F(StartupTest, TheArgumentBecomesTheOnlyRowAndPlaysUnchanged) {
    // Leading, doubled and trailing blanks, quotes and a space inside the address must all
    // survive. That is why one string is checked as both row texts and as the player's address.
    const QString command = QStringLiteral(" -x \"my clip\".ts  rtsp://h/a b ");
    modFun::Main(false, command);
    FrmList& list = frmList();
    EXPECT_FALSE(list.isVisible());
    ASSERT_EQ(list.lstName->ListCount(), 1);
    ASSERT_EQ(list.lstURL->ListCount(), 1);
    EXPECT_EQ(list.lstName->List(0), command);
    EXPECT_EQ(list.lstURL->List(0), command);
    EXPECT_EQ(list.lstName->ListIndex(), 0);
    EXPECT_EQ(list.lstURL->ListIndex(), 0);
    EXPECT_EQ(player->URL(), command);
    EXPECT_EQ(player->plays, 1);
    EXPECT_TRUE(player->isVisibleTo(&frmMain()));
    // The caption trims blanks, the address does not.
    EXPECT_EQ(frmMain().lblTV->Caption(), QStringLiteral("频道：-x \"my clip\".ts  rtsp://h/a b"));
}

TEST_F(StartupTest, AFailingPlayerStillLeavesTheWindowShown) {
    // Replaces the fixture's factory so the next player made is a fake set to fail on URL. The
    // fixture's player pointer is updated so the checks below see this instance.
    player::SetPlayerFactory([this](QWidget* parent) {
        player = new FakePlayer(parent);
        player->failing = QStringLiteral("URL");
        return player;
    });
    modFun::Main(false, QStringLiteral("http://127.0.0.1:1/dead"));
    EXPECT_TRUE(frmMain().isVisible());
    // One play attempt is still recorded, and startup carries on to show the window.
    EXPECT_EQ(player->plays, 1);
}

TEST(JoinArgumentsTest, JoinsWithOneBlankAndKeepsEverythingElse) {
    struct Case {
        std::vector<const char*> argv;
        QString expected;
    } cases[] = {
        {{"prog"}, QString()},
        {{"prog", ""}, QString()},
        {{"prog", "a", "b"}, QStringLiteral("a b")},
        {{"prog", " a ", "\"q\""}, QStringLiteral(" a  \"q\"")},
        {{"prog", "--", "-platform", "x"}, QStringLiteral("-- -platform x")},
        {{"prog", "\t\x01\n"}, QStringLiteral("\t\x01\n")},
        {{"prog", "频道"}, QStringLiteral("频道")},
    };
    // argv[0] is dropped, and a lone empty argument joins to an empty string. Arguments are glued
    // with exactly one blank and no quoting, so " a " followed by "\"q\"" gives two blanks in the
    // middle.
    for (const Case& c : cases)
        EXPECT_EQ(modFun::JoinArguments(int(c.argv.size()), c.argv.data()), c.expected);
    // Invalid UTF-8 still arrives as text, never as a crash.
    const char* broken[] = {"prog", "\xff\xfe\x80"};
    EXPECT_FALSE(modFun::JoinArguments(2, broken).isEmpty());
    // 1 << 20 is 1,048,576 ASCII bytes, each one UTF-16 unit, so the joined text must be exactly
    // that long with nothing cut.
    const std::string huge(1 << 20, 'a');
    const char* big[] = {"prog", huge.c_str()};
    EXPECT_EQ(modFun::JoinArguments(2, big).size(), 1 << 20);
}

TEST_F(StartupTest, TheNotifierIsCalledOnceWithItsTwoTexts) {
    modFun::NotifyLaunch();
    EXPECT_EQ(notifier.created, 1);
    EXPECT_EQ(notifier.calls,
              QStringList{QStringLiteral("Notify(vevedovodo,Other information,Not used.)")});
}

TEST_F(StartupTest, AMissingOrFailingNotifierIsSilent) {
    notifier.fail = true;
    modFun::NotifyLaunch();
    // An empty factory and one returning null stand for a component that is absent or cannot be
    // made; neither may raise a box.
    platform::RegisterComponent(QStringLiteral("DUVEZadidu.CNotify"), {});
    modFun::NotifyLaunch();
    platform::RegisterComponent(QStringLiteral("DUVEZadidu.CNotify"), [] { return nullptr; });
    modFun::NotifyLaunch();
    EXPECT_TRUE(dialogs->messages.empty());
    // Only the first call goes through the fixture's counting factory; the later registrations
    // replace it, so the count stays at one.
    EXPECT_EQ(notifier.created, 1);
}

TEST(InstanceGuardTest, OneHolderAtATimeAndTheLockDiesWithItsHolder) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lock"));
    {
        InstanceGuard first(path);
        // Two guards in one process open the file separately, so the second sees the first's lock
        // as held.
        EXPECT_FALSE(first.AnotherInstanceRunning());
        InstanceGuard second(path);
        EXPECT_TRUE(second.AnotherInstanceRunning());
    }
    // A holder killed outright leaves no stale lock behind. The holder here is another
    // process taking the same kernel lock itself and waiting to be killed: no program of its own
    // in between, which could hand the lock on to a child that outlives the kill. Only
    // async-signal-safe calls after the fork.
    const QByteArray file = QFile::encodeName(path);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(file.constData(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
            _exit(127);
        for (;;)
            pause();
    }
    bool held = false;
    // Polls up to 100 times, 20 ms apart, about two seconds in all, because the child may not have
    // taken the lock when the parent first looks.
    for (int tries = 0; tries < 100 && !held; ++tries) {
        held = InstanceGuard(path).AnotherInstanceRunning();
        if (!held)
            usleep(20 * 1000);
    }
    EXPECT_TRUE(held);
    kill(child, SIGKILL);
    // Reaping the child makes sure its descriptor, and with it the lock, is gone before the path
    // is checked again.
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(InstanceGuard(path).AnotherInstanceRunning());
}

TEST(InstanceGuardTest, ProgramsStartedByTheHolderDoNotInheritTheLock) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lock"));
    pid_t child = -1;
    {
        InstanceGuard holder(path);
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // sleep outlives the guard's scope; if it kept the guard's open file across exec, the
            // lock would stay held after the guard is destroyed.
            execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Before its exec the forked child still shares the guard's open file, so an earlier check
        // would see the lock held for that reason alone.
        usleep(100 * 1000); // let the exec happen
    }
    EXPECT_FALSE(InstanceGuard(path).AnotherInstanceRunning());
    // Killed only after the check so the exec'd program is alive while the lock is tested.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

} // namespace
