/*
 * Tests the commands that hand addresses to the shell. Each link menu item opens its fixed address
 * with the "open" verb every time it is triggered; About starts the editor on the readme and then
 * opens the product page; shell failures raise no message. A second fixture replaces the fake
 * shell with the desktop's real one and checks the exact bytes of each argument that reach a
 * handler script placed on PATH.
 */
#include "app_fixture.h"
#include "mouse.h"
#include "platform/shell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

namespace {

const QString ProductPage = QStringLiteral("http://www.tavro.example/softinfo/vevedovodo.htm");
const QString FeedbackMail =
    QStringLiteral("mailto:feedback@tavro.example?subject=Tavro网络电视意见反馈");
// An install folder with blanks and non-ASCII text, used to show that a path is passed on as a
// single argument.
const QString BlankFolder = QStringLiteral("/opt/Tavro 网络 电视/程序");

using LinksTest = AppTest;

TEST_F(LinksTest, EachLinkCommandAsksTheShellForItsExactAddressEveryTime) {
    const struct Case {
        // A pointer to member, so that one table can trigger each menu item on the same menu.
        QAction* FrmMenu::*item;
        QString address;
    } cases[] = {
        {&FrmMenu::mnuHome, ProductPage},
        {&FrmMenu::mnuMail, FeedbackMail},
        {&FrmMenu::mnuNetZandel,
         QStringLiteral("http://www.tavro.example/softinfo/vivaduvurer.htm")},
        {&FrmMenu::mnuNetTV, QStringLiteral("http://www.tavro.example/tv")},
    };
    FrmMenu& menu = frmMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // Clearing the log and triggering twice shows that every trigger reaches the shell, with
        // nothing remembered between calls.
        shell->opened.clear();
        (menu.*c.item)->trigger();
        (menu.*c.item)->trigger();
        ASSERT_EQ(shell->opened.size(), 2u);
        for (const FakeShell::Call& call : shell->opened) {
            EXPECT_EQ(call.verb, QStringLiteral("open"));
            EXPECT_EQ(call.file, c.address);
            EXPECT_TRUE(call.parameters.isEmpty());
            EXPECT_TRUE(call.directory.isEmpty());
            EXPECT_EQ(call.showMode, 5);
        }
        EXPECT_TRUE(shell->started.empty());
    }
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(LinksTest, AFailingShellIsPassedOverSilently) {
    shell->failOpen = true;
    // With the shell failing, both calls are still journaled and no message appears.
    frmMenu().mnuNetTV_Click();
    frmMenu().mnuMail->trigger();
    EXPECT_EQ(journalMatching(QStringLiteral("shell.open")).size(), 2);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(LinksTest, AboutShowsTheReadmeInTheEditorThenOpensTheProductPage) {
    platform::SetAppPath(BlankFolder);
    frmMenu().mnuAbout_Click();
    // The folder's blanks stay inside the one argument: the path is never split.
    EXPECT_EQ(journalMatching(QStringLiteral("shell.")),
              (QStringList{QStringLiteral("shell.start xdg-open ") + BlankFolder +
                               QStringLiteral("/readme.txt"),
                           QStringLiteral("shell.open ") + ProductPage}));
    ASSERT_EQ(shell->started.size(), 1u);
    EXPECT_EQ(shell->started[0].arguments,
              QStringList{BlankFolder + QStringLiteral("/readme.txt")});
    EXPECT_EQ(shell->started[0].showMode, 1);
    ASSERT_EQ(shell->opened.size(), 1u);
    EXPECT_EQ(shell->opened[0].verb, QStringLiteral("open"));
    EXPECT_EQ(shell->opened[0].showMode, 5);
}

TEST_F(LinksTest, AboutStopsWhenTheEditorCannotStart) {
    shell->failStart = true;
    frmMenu().mnuAbout->trigger();
    // The About menu item and the main window's about image both try to start the editor, and
    // since it fails to start, the product page is never opened.
    click(frmMain().imgAbout);
    EXPECT_EQ(journalMatching(QStringLiteral("shell.start")).size(), 2);
    EXPECT_TRUE(journalMatching(QStringLiteral("shell.open ") + ProductPage).isEmpty());
    EXPECT_TRUE(dialogs->messages.empty());
}

// The desktop's real shell, with a stand-in handler on PATH that writes down the arguments it
// was given, one file per call.
class DesktopShellTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Removes the fake shell that AppTest installs.
        platform::InstallShell(nullptr);
        ASSERT_TRUE(bin.isValid() && calls.isValid());
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        // The script writes each argument on its own line into a temporary file, then renames it
        // to end in .done, so the reader never sees a file that is only partly written.
        opener.write("#!/bin/sh\n"
                     "out=$(mktemp \"" +
                     QFile::encodeName(calls.path()) +
                     "/.call.XXXXXX\")\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out\"\n"
                     "mv \"$out\" \"$out.done\"\n");
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        oldPath = qgetenv("PATH");
        // The script's folder is put first on PATH, so it is found before any other xdg-open.
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);
    }
    void TearDown() override {
        // PATH is restored before AppTest's teardown.
        qputenv("PATH", oldPath);
        AppTest::TearDown();
    }

    // Each call's arguments as the handler received them, as raw bytes.
    std::vector<QByteArrayList> waitForCalls(std::size_t count) {
        QStringList done;
        // Polls every 25 ms for up to 400 tries, about 10 seconds, until enough calls have
        // finished. QDir::Hidden is needed because the files' names start with a dot.
        for (int i = 0; i < 400 && std::size_t(done.size()) < count; ++i) {
            QThread::msleep(25);
            done = QDir(calls.path())
                       .entryList({QStringLiteral("*.done")}, QDir::Hidden | QDir::Files);
        }
        std::vector<QByteArrayList> result;
        for (const QString& name : done) {
            QFile file(calls.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            QByteArray text = file.readAll();
            // Drops the final newline, so that splitting yields no empty last argument.
            text.chop(1);
            result.push_back(text.split('\n'));
        }
        // The handler calls may finish in any order, so the results are sorted, and the test sorts
        // its expected list the same way.
        std::sort(result.begin(), result.end());
        return result;
    }

    QTemporaryDir bin;
    QTemporaryDir calls;
    QByteArray oldPath;
};

TEST_F(DesktopShellTest, TheHandlerGetsTheMailSubjectInUtf8AndTheReadmeAsOneArgument) {
    platform::SetAppPath(BlankFolder);
    frmMenu().mnuMail->trigger();
    frmMenu().mnuAbout->trigger();
    // Three calls in all: the mail address, the readme path as one argument, and the product page
    // that About opens after it.
    std::vector<QByteArrayList> expected{
        {FeedbackMail.toUtf8()}, // no percent-encoding on the way
        {(BlankFolder + QStringLiteral("/readme.txt")).toUtf8()},
        {ProductPage.toUtf8()},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(waitForCalls(3), expected);
}

} // namespace
