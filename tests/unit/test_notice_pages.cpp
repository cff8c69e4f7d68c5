/*
 * Checks which notice hosts count as reserved and what that changes. With a reserved host neither
 * notice page opens at start or at exit, while the program's own links still open. With a real
 * host the first page opens at start and the second at exit, both with the open verb and the same
 * show mode. noticePages::SetHost sets the host before modFun::Main starts the program.
 */
#include "app/mod_fun.h"
#include "app_fixture.h"
#include "ui/main/notice_pages.h"

namespace {

using NoticePageTest = AppTest;

TEST(NoticeHost, ReservedNamesAndRealHosts) {
    struct Case {
        const char* host;
        bool reserved;
    } cases[] = {
        {"", true},
        {"   ", true},
        {"www.tavro.example", true},
        {"WWW.Tavro.EXAMPLE", true},
        {"www.tavro.example.", true},
        {"example", true},
        {"news.invalid", true},
        {"tavro.test", true},
        {"localhost", true},
        {"tv.localhost", true},
        {"www.tavro.net", false},
        {"www.tavro.cn", false},
        // Reserved only as the last label, not wherever the word appears.
        {"example.tavro.cn", false},
        {"www.testing.net", false},
        {"www.tavro.examples", false},
        {"mylocalhost", false},
    };
    // Reserved means empty or blank, or a last label of example, invalid, test or localhost,
    // compared without regard to case and with a trailing dot ignored.
    for (const Case& c : cases)
        EXPECT_EQ(noticePages::IsReservedHost(QString::fromUtf8(c.host)), c.reserved) << c.host;
}

TEST_F(NoticePageTest, AReservedHostOpensNeitherPageButTheLinksStillOpen) {
    for (const char* host : {"www.tavro.example", "tv.invalid", "tavro.test", "localhost"}) {
        noticePages::SetHost(QString::fromUtf8(host));
        modFun::Main(false, QString());
        EXPECT_TRUE(frmMain().isVisible());
        EXPECT_EQ(journal().last(), QStringLiteral("notifier.Notify")) << host;
        // Opens the program's TV link and then exits, which is when the second notice would open.
        frmMenu().mnuNetTV_Click();
        frmMenu().mnuExit_Click();
        EXPECT_EQ(platform::LoadedFormCount(), 0);
        // The viewer asked for the link; nobody asked for a notice.
        ASSERT_EQ(shell->opened.size(), 1u) << host;
        EXPECT_TRUE(shell->opened[0].file.endsWith(QStringLiteral("/tv"))) << host;
        // Cleared for each host, so the counts for the next host start from zero.
        shell->opened.clear();
        Journal::get().entries.clear();
    }
}

TEST_F(NoticePageTest, ARealHostOpensTheFirstPageAtStartAndTheSecondAtExit) {
    noticePages::SetHost(QStringLiteral("www.tavro.cn"));
    modFun::Main(false, QString());
    frmMenu().mnuExit_Click();
    ASSERT_EQ(shell->opened.size(), 2u);
    EXPECT_EQ(shell->opened[0].file, QStringLiteral("http://www.tavro.cn/notify/trnotify1.htm"));
    EXPECT_EQ(shell->opened[1].file, QStringLiteral("http://www.tavro.cn/notify/trnotify2.htm"));
    for (const FakeShell::Call& call : shell->opened) {
        EXPECT_EQ(call.verb, QStringLiteral("open"));
        EXPECT_EQ(call.showMode, 5);
    }
}

} // namespace
