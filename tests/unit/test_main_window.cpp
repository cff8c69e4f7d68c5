/*
 * Checks the main form as built by the AppTest fixture, whose fakes record their calls in a
 * journal: the shell that opens pages, the notifier, the player, the dialogs and the screen size.
 * frmMain() loads the form on first use. Loading opens the first notice page, centres the form and
 * announces the launch, but leaves the form hidden. The tests then check layout in pixels and
 * twips, tooltips, what clicks and presses on controls and on the bare face run, and the page
 * opened on unload. Positions are in twips at 15 per pixel, so the 638-pixel-wide form is 9570
 * twips.
 */
#include "app_fixture.h"
#include "mouse.h"
#include "move_recorder.h"
#include "platform/twips.h"

namespace {

using MainWindowTest = AppTest;

const QString NoticePage1 = QStringLiteral("http://www.tavro.net/notify/trnotify1.htm");
const QString NoticePage2 = QStringLiteral("http://www.tavro.net/notify/trnotify2.htm");

TEST_F(MainWindowTest, LoadOpensTheNoticePageFirstAndAnnouncesTheLaunchLast) {
    frmMain();
    const QStringList calls = journal();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.first(), QStringLiteral("shell.open ") + NoticePage1);
    EXPECT_EQ(calls.last(), QStringLiteral("notifier.Notify"));
    // Only one shell call happens during load, so the second page is not opened before unload.
    EXPECT_EQ(journalMatching(QStringLiteral("shell.")).size(), 1);
    EXPECT_FALSE(frmMain().isVisible()); // shown by whoever asked for it, after the load
}

TEST_F(MainWindowTest, AFailingLoadStepIsPassedOverSilently) {
    // Both fakes are set to fail; load still goes on to its later steps and shows no message.
    shell->failOpen = true;
    notifier.fail = true;
    FrmMain& main = frmMain();
    // 19200 is a 1280-pixel screen in twips and 9570 is the form's 638 pixels, so the left edge is
    // (19200 - 9570) / 2 = 4815.
    EXPECT_EQ(main.Left(), (19200 - 9570) / 2); // centring still ran after the failed page
    EXPECT_EQ(journal().last(), QStringLiteral("notifier.Notify"));
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(MainWindowTest, CentresInTwipsWithoutClampingOnASmallScreen) {
    // Left is (screen width - 638) * 15 / 2 and Top is (screen height - 564) * 15 / 2. For
    // 1280x1024 that gives (19200 - 9570) / 2 = 4815 and (15360 - 8460) / 2 = 3450. A 400x300
    // screen gives negative values, which are kept as they are, and a screen the size of the form
    // gives 0.
    struct Case {
        QRect screen;
        int left, top; // twips
    } cases[] = {
        {{0, 0, 1280, 1024}, 4815, 3450},
        {{0, 0, 400, 300}, -1785, -1980},
        {{0, 0, 638, 564}, 0, 0},
    };
    for (const Case& c : cases) {
        screen = c.screen;
        FrmMain& main = frmMain();
        EXPECT_EQ(main.Left(), c.left) << c.screen.width();
        EXPECT_EQ(main.Top(), c.top) << c.screen.width();
        // Unloading and then delivering deferred deletes destroys the form, so the next frmMain()
        // loads a fresh one that centres on the new screen.
        main.Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MainWindowTest, ControlsSitWhereTheFaceHasThemWithTheirTips) {
    FrmMain& main = frmMain();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("TR MediaPlayer"));
    EXPECT_EQ(main.size(), QSize(638, 564));
    EXPECT_TRUE(main.windowFlags() & Qt::FramelessWindowHint);
    struct Case {
        QWidget* control;
        QRect pixels;
        QString tip;
    } cases[] = {
        {main.lblZDBrowser,
         {111, 45, 273, 15},
         QStringLiteral("单击访问Zandel浏览器-可定制的个性化浏览器，永久免费!")},
        {main.lblZDTV,
         {433, 44, 96, 15},
         QStringLiteral("单击访问Zandel电视网站：www.tavro.example")},
        {main.lblTV, {130, 364, 263, 15}, QStringLiteral("单击选择频道...")},
        {main.imgAbout, {488, 360, 13, 19}, QStringLiteral("关于")},
        {main.imgFullScreen, {458, 360, 27, 17}, QStringLiteral("全屏")},
        {main.imgList, {430, 360, 27, 17}, QStringLiteral("打开频道列表")},
        {main.imgPlay, {398, 360, 27, 17}, QStringLiteral("播放")},
        {main.imgMain, {110, 44, 411, 309}, QString()},
        {main.imgMenu, {108, 360, 17, 18}, QStringLiteral("主菜单")},
        {main.imgExit, {506, 360, 17, 18}, QStringLiteral("关闭")},
        {main.mdpMain, {108, 42, 415, 313}, QString()},
    };
    // Geometry is compared in pixels; the tip is streamed on failure so the rows can be told
    // apart.
    for (const Case& c : cases) {
        EXPECT_EQ(c.control->geometry(), c.pixels) << c.tip.toStdString();
        EXPECT_EQ(c.control->toolTip(), c.tip);
    }
    EXPECT_EQ(main.lblTV->Caption(), QStringLiteral("<<菜单  Tavro网络电视 V2.1 [CH]点击选择频道"));
    EXPECT_EQ(main.lblZDTV->Caption(), QStringLiteral("Zandel网络电视"));
    EXPECT_FALSE(main.mdpMain->isVisibleTo(&main));
    // The media control's twips are its pixel rectangle times 15: 108, 42, 415 and 313 pixels give
    // 1620, 630, 6225 and 4695.
    EXPECT_EQ(main.mdpMain->Left(), 1620);
    EXPECT_EQ(main.mdpMain->Top(), 630);
    EXPECT_EQ(main.mdpMain->Width(), 6225);
    EXPECT_EQ(main.mdpMain->Height(), 4695);
    EXPECT_EQ(main.imgPlay->cursor().hotSpot(), QPoint(12, 1));
    EXPECT_EQ(main.imgMain->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MainWindowTest, UnloadOpensTheSecondNoticePage) {
    frmMain().Unload();
    // The first entry is the page opened at load; unload adds the second.
    ASSERT_EQ(shell->opened.size(), 2u);
    EXPECT_EQ(shell->opened[1].file, NoticePage2);
}

TEST_F(MainWindowTest, ButtonsAndLabelsRunTheirCommands) {
    FrmMain& main = frmMain();
    main.Show();
    click(main.imgPlay);
    EXPECT_EQ(player->plays, 1);
    click(main.lblTV);
    EXPECT_TRUE(frmList().isVisible());
    frmList().Hide();
    click(main.imgList);
    EXPECT_TRUE(frmList().isVisible());
    click(main.imgFullScreen);
    EXPECT_TRUE(player->fullScreen());
    click(main.lblZDTV);
    click(main.lblZDBrowser);
    // The two label clicks are the last shell calls, so their pages are the final two entries, in
    // click order.
    ASSERT_GE(shell->opened.size(), 3u);
    EXPECT_EQ(shell->opened[shell->opened.size() - 2].file,
              QStringLiteral("http://www.tavro.example/tv"));
    EXPECT_EQ(shell->opened.back().file,
              QStringLiteral("http://www.tavro.example/softinfo/vivaduvurer.htm"));
    click(main.imgMenu);
    EXPECT_EQ(journal().last(), QStringLiteral("popup mnuMain"));
}

TEST_F(MainWindowTest, EveryPressOnTheFaceStartsAMoveAndARightOneThenOpensTheMenu) {
    FrmMain& main = frmMain();
    main.Show();
    // Makes the window's move step show up as a move entry in the journal, so it can be compared
    // alongside the popup.
    RecordMoveSteps(main);
    const std::pair<Qt::MouseButton, QStringList> cases[] = {
        {Qt::LeftButton, {"move"}},
        {Qt::MiddleButton, {"move"}},
        {Qt::RightButton, {"move", "popup mnuMain"}},
    };
    for (const auto& [button, expected] : cases) {
        // The journal is cleared for each button, so each expectation covers only that press's
        // entries.
        Journal::get().entries.clear();
        // (20, 500) lies outside every control rectangle listed in the layout test, so the press
        // lands on the face itself.
        press(&main, button, {20, 500});
        EXPECT_EQ(journal(), expected) << button;
    }
}

TEST_F(MainWindowTest, ARightPressOnTheFaceOpensTheMenuButAPressOnAControlDoesNot) {
    FrmMain& main = frmMain();
    main.Show();
    press(&main, Qt::LeftButton, {20, 500});
    press(&main, Qt::MiddleButton, {20, 500});
    EXPECT_EQ(popups, 0);
    press(&main, Qt::RightButton, {20, 500});
    EXPECT_EQ(popups, 1);
    // Presses on controls do not reach the face's handler, so the popup count stays at 1.
    press(main.imgPlay, Qt::RightButton);
    press(main.lblTV, Qt::RightButton);
    EXPECT_EQ(popups, 1);
}

} // namespace

namespace {

// The player lists its sound by the channel that the caption names, once a channel is asked to
// play; before that, and for a caption that names no channel, by the media's own name.
TEST_F(MainWindowTest, ThePlayerLearnsTheChannelThatTheCaptionNames) {
    FrmMain& main = frmMain();
    EXPECT_EQ(main.mdpMain->channelName(), QString());
    frmList().lstName->setListIndex(34);
    frmMenu().mnuPlay_Click();
    EXPECT_EQ(main.mdpMain->channelName(), QStringLiteral("湖南卫视"));
    // The queued answer is the reply to the address box that mnuOpen_Click asks, so the opened
    // address gives the temporary station caption.
    dialogs->answers = {QStringLiteral("http://127.0.0.1/x")};
    frmMenu().mnuOpen_Click();
    EXPECT_EQ(main.mdpMain->channelName(), QStringLiteral("临时电台"));
}

} // namespace
