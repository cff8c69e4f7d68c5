/*
 * Tests the menu window's commands: play, next, previous, pause, open address, show list, hide,
 * full screen, exit, and the menu tree itself. Each command acts on the shared selection in the
 * list window and on the fake player, and the checks read the list indices, the main caption, the
 * player's counters and the journal. The table-driven tests unload every form and flush deferred
 * deletes between cases, so that each case starts from a freshly loaded catalogue.
 */
#include "app_fixture.h"

namespace {

using CommandTest = AppTest;

// The main caption before any channel has played; a case whose expected caption is empty compares
// against this.
const QString Initial = QStringLiteral("<<菜单  Tavro网络电视 V2.1 [CH]点击选择频道");

enum class Command { Play, Next, Prev, Pause };

// Maps the table's command to its menu handler, so that cases can name a command as data.
void run(Command command) {
    FrmMenu& menu = frmMenu();
    switch (command) {
    case Command::Play:
        menu.mnuPlay_Click();
        break;
    case Command::Next:
        menu.mnuNext_Click();
        break;
    case Command::Prev:
        menu.mnuPrev_Click();
        break;
    case Command::Pause:
        menu.mnuPause_Click();
        break;
    }
}

// Each case starts from the loaded catalogue with `selected` chosen (-1: none), or, with
// `emptyList`, from an empty pair.
struct PlaybackCase {
    const char* name;
    Command command;
    int selected;
    bool emptyList;
    // The row expected afterwards in both lists; -1 means no selection.
    int expectedIndex;
    QString expectedCaption; // empty: unchanged
    // When this is 0 the case also requires that no address was ever set and that the player
    // stayed hidden.
    int expectedPlays;
};

TEST_F(CommandTest, PlaybackCommandsSelectWrapAndPlay) {
    const QString ch = QStringLiteral("频道：");
    // Next steps on by one and wraps from 91 to 0, and with no selection it starts at 0. Previous
    // wraps from 0 to 91, but with no selection it stays at -1 and still plays, with an empty
    // name. Unlike OK, these commands play category rows too.
    const PlaybackCase cases[] = {
        {"next from a station", Command::Next, 1, false, 2,
         ch + QStringLiteral("中国中央电视台一套 - CCTV1(地址2)"), 1},
        {"next onto a category row", Command::Next, 32, false, 33,
         ch + QStringLiteral(">>卫星电视台"), 1},
        {"next wraps to the first row", Command::Next, 91, false, 0,
         ch + QStringLiteral(">>中国中央电视台"), 1},
        {"next with nothing selected", Command::Next, -1, false, 0,
         ch + QStringLiteral(">>中国中央电视台"), 1},
        {"next on an empty list", Command::Next, -1, true, -1, QString(), 0},
        {"previous wraps to the last row", Command::Prev, 0, false, 91,
         ch + QStringLiteral("法国时尚"), 1},
        {"previous from a station", Command::Prev, 35, false, 34, ch + QStringLiteral("湖南卫视"),
         1},
        {"previous with nothing selected", Command::Prev, -1, false, -1, ch, 1},
        {"play a station", Command::Play, 34, false, 34, ch + QStringLiteral("湖南卫视"), 1},
        {"play a category row", Command::Play, 74, false, 74, ch + QStringLiteral(">>海外电台"), 1},
        {"pause", Command::Pause, 34, false, 34, QString(), 0},
    };
    for (const PlaybackCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrmMain& main = frmMain();
        FrmList& list = frmList();
        if (c.emptyList) {
            list.lstName->Clear();
            list.lstURL->Clear();
        } else {
            // An index of -1 clears the selection.
            list.lstName->setListIndex(c.selected);
        }
        run(c.command);
        EXPECT_EQ(list.lstName->ListIndex(), c.expectedIndex);
        EXPECT_EQ(list.lstURL->ListIndex(), c.expectedIndex);
        EXPECT_EQ(main.lblTV->Caption(), c.expectedCaption.isEmpty() ? Initial : c.expectedCaption);
        EXPECT_EQ(player->plays, c.expectedPlays);
        if (c.expectedPlays) {
            EXPECT_EQ(player->URL(), list.lstURL->List(c.expectedIndex));
            EXPECT_TRUE(player->isVisibleTo(&main));
        } else {
            EXPECT_EQ(player->urlSets, 0);
            EXPECT_FALSE(player->isVisibleTo(&main));
        }
        EXPECT_EQ(player->pauses, c.command == Command::Pause ? 1 : 0);
        // Unloading every form and then delivering DeferredDelete destroys the forms scheduled for
        // deletion, so the next frmMain() or frmList() loads anew.
        platform::UnloadAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CommandTest, PlayBeforeTheListWasEverLoadedLoadsItAndPlaysTheFirstRow) {
    frmMain();
    // Play is run before the list form has ever been loaded: it loads the list hidden and plays
    // row 0, a category row whose address is ">>".
    EXPECT_FALSE(frmListSlot().IsLoaded());
    frmMenu().mnuPlay_Click();
    EXPECT_TRUE(frmListSlot().IsLoaded());
    EXPECT_FALSE(frmList().isVisible());
    EXPECT_EQ(player->URL(), QStringLiteral(">>"));
    EXPECT_EQ(frmMain().lblTV->Caption(), QStringLiteral("频道：>>中国中央电视台"));
}

TEST_F(CommandTest, APlayStepThatFailsIsPassedOverAndTheRestStillRuns) {
    frmMain();
    // Setting the player's address fails. Play passes over that step, so the caption is still
    // written and the play is still counted.
    player->failing = QStringLiteral("URL");
    frmList().lstName->setListIndex(34);
    frmMenu().mnuPlay_Click();
    EXPECT_EQ(player->urlSets, 0);
    EXPECT_EQ(frmMain().lblTV->Caption(), QStringLiteral("频道：湖南卫视"));
    EXPECT_EQ(player->plays, 1);
}

struct OpenCase {
    const char* name;
    QString answer;
    QString expectedURL; // empty: nothing changes
};

// Only blanks at both ends are trimmed: a tab, a control character and a newline stay as they are,
// and no scheme is added. Cancelling, or answering only blanks, changes nothing.
TEST_F(CommandTest, OpenAddressTrimsBlanksAndIgnoresCancelOrBlanks) {
    const OpenCase cases[] = {
        {"trimmed", QStringLiteral("  rtsp://127.0.0.1/live  "),
         QStringLiteral("rtsp://127.0.0.1/live")},
        {"control characters stay text", QStringLiteral("\thttp://x/\x01\n"),
         QStringLiteral("\thttp://x/\x01\n")},
        {"no scheme added", QStringLiteral("my clip.ts"), QStringLiteral("my clip.ts")},
        {"cancelled", QString(), QString()},
        {"blanks only", QStringLiteral("     "), QString()},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrmMain& main = frmMain();
        frmList().lstName->setListIndex(5);
        // The fake input dialog returns the queued answers, one per call.
        dialogs->answers = {c.answer};
        frmMenu().mnuOpen_Click();
        ASSERT_FALSE(dialogs->inputs.empty());
        EXPECT_EQ(dialogs->inputs.back().prompt, QStringLiteral("请输入媒体链接地址："));
        EXPECT_EQ(dialogs->inputs.back().title, QStringLiteral("Tavro网络电视|"));
        // Opening an address leaves the list's rows and selection alone and shows a fixed caption
        // instead of a row's name.
        EXPECT_EQ(frmList().lstName->ListIndex(), 5);
        EXPECT_EQ(frmList().lstName->ListCount(), 92);
        if (c.expectedURL.isEmpty()) {
            EXPECT_EQ(player->urlSets, 0);
            EXPECT_EQ(player->plays, 0);
            EXPECT_EQ(main.lblTV->Caption(), Initial);
        } else {
            EXPECT_EQ(player->URL(), c.expectedURL);
            EXPECT_EQ(player->plays, 1);
            EXPECT_EQ(main.lblTV->Caption(), QStringLiteral("频道：临时电台"));
            EXPECT_TRUE(player->isVisibleTo(&main));
        }
        platform::UnloadAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The tip names the channel: only a command that changes the channel may write it.
TEST_F(CommandTest, TheTrayTipIsLeftAloneByPauseAndByACancelledOrBlankAddress) {
    frmMain();
    frmList().lstName->setListIndex(34);
    frmMenu().mnuPlay_Click();
    // After Play, the last tray entry in the journal is a modify.
    const QStringList afterPlay = journalMatching(QStringLiteral("tray."));
    ASSERT_FALSE(afterPlay.isEmpty());
    EXPECT_EQ(afterPlay.last(), QStringLiteral("tray.modify"));

    frmMenu().mnuPause_Click();
    for (const QString& answer : {QString(), QStringLiteral("   ")}) {
        dialogs->answers = {answer};
        frmMenu().mnuOpen_Click();
    }
    // Pause and the cancelled or blank opens add no tray entries at all.
    EXPECT_EQ(journalMatching(QStringLiteral("tray.")), afterPlay);
    EXPECT_EQ(player->pauses, 1);
    EXPECT_EQ(dialogs->inputs.size(), 2u);

    dialogs->answers = {QStringLiteral("http://127.0.0.1/x")};
    frmMenu().mnuOpen_Click();
    // A real address adds exactly one tray entry.
    EXPECT_EQ(journalMatching(QStringLiteral("tray.")).size(), afterPlay.size() + 1);
}

TEST_F(CommandTest, NextStepsOnFromWhereOpenAddressLeftTheSelection) {
    frmMain();
    frmList().lstName->setListIndex(34);
    dialogs->answers = {QStringLiteral("http://127.0.0.1/x")};
    frmMenu().mnuOpen_Click();
    frmMenu().mnuNext_Click();
    // Open did not move the selection, so Next steps from 34 on to 35.
    EXPECT_EQ(frmList().lstName->ListIndex(), 35);
    EXPECT_EQ(frmMain().lblTV->Caption(), QStringLiteral("频道：东方卫视-上海"));
}

TEST_F(CommandTest, OpenAddressStopsAtItsFirstFailure) {
    frmMain();
    player->failing = QStringLiteral("URL");
    dialogs->answers = {QStringLiteral("http://127.0.0.1/x")};
    // Unlike Play, Open stops once setting the address fails: the caption stays at its initial
    // text and nothing is played.
    frmMenu().mnuOpen_Click();
    EXPECT_EQ(frmMain().lblTV->Caption(), Initial);
    EXPECT_EQ(player->plays, 0);
}

TEST_F(CommandTest, ShowListLaysTheListOverThePlayerWhereverTheMainWindowIs) {
    FrmMain& main = frmMain();
    main.Show();
    // Two window positions show that the list's position follows the main window: it sits at
    // offsets of 1620 and 630 from the main window's corner, at a fixed size of 6225 by 4695.
    for (QPoint corner : {QPoint(100, 50), QPoint(300, 200)}) {
        main.move(corner);
        frmMenu().mnuList_Click();
        frmMenu().mnuList_Click(); // twice changes nothing
        FrmList& list = frmList();
        EXPECT_TRUE(list.isVisible());
        EXPECT_EQ(list.Left(), main.Left() + 1620);
        EXPECT_EQ(list.Top(), main.Top() + 630);
        EXPECT_EQ(list.Width(), 6225);
        EXPECT_EQ(list.Height(), 4695);
    }
}

TEST_F(CommandTest, HideKeepsRowsAndSelectionAndFullScreenOnlySwitchesOn) {
    FrmMain& main = frmMain();
    main.Show();
    frmMenu().mnuList_Click();
    frmList().lstName->setListIndex(40);
    frmMenu().mnuHide_Click();
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(frmList().isVisible());
    EXPECT_EQ(frmList().lstName->ListIndex(), 40);
    // Hide hides both windows but unloads nothing: three forms are still loaded.
    EXPECT_EQ(platform::LoadedFormCount(), 3);
    EXPECT_EQ(lastFormUnloaded, 0);

    frmMenu().mnuFull_Click();
    // Full screen is run twice and the journal shows it set to 1 both times, so it switches on
    // rather than toggling.
    frmMenu().mnuFull_Click();
    EXPECT_TRUE(player->fullScreen());
    EXPECT_EQ(journalMatching(QStringLiteral("player.fullScreen=")),
              (QStringList{"player.fullScreen=1", "player.fullScreen=1"}));
}

TEST_F(CommandTest, ExitUnloadsEveryWindowAndOnlyThenTheProcessEnds) {
    frmMain().Show();
    frmMenu().mnuExit_Click();
    // Exit unloads every form and only then does the last-form flag rise, after which the
    // journal's final entry is the shell opening a page.
    EXPECT_EQ(platform::LoadedFormCount(), 0);
    EXPECT_EQ(lastFormUnloaded, 1);
    EXPECT_FALSE(frmListSlot().IsLoaded()); // never loaded only to be unloaded
    EXPECT_EQ(journal().last(),
              QStringLiteral("shell.open http://www.tavro.net/notify/trnotify2.htm"));
}

TEST_F(CommandTest, TheMenuTreeHasEveryItemWithItsCaptionInOrder) {
    FrmMenu& menu = frmMenu();
    QStringList top;
    // Separators are written as "-" so that the whole order, separators included, is compared in
    // one list.
    for (QAction* action : menu.mnuMain->actions())
        top.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(top,
              (QStringList{"打开媒体URL(&O)", "打开频道列表(&L)", "-", "播放(&P)", "暂停(&U)", "-",
                           "前一频道(&B)", "后一频道(&N)", "-", "全屏(&S)", "-", "帮助(&H)", "-",
                           "Zandel网络电视", "Zandel浏览器", "-", "隐藏(&H)", "退出(&E)"}));
    QStringList help;
    for (QAction* action : menu.mnuHelp->actions())
        help.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(help, (QStringList{"软件主页(&P)", "意见反馈(&M)", "-", "关于(&A)"}));
    // Every top-level item is enabled, unchecked and has no shortcut.
    for (QAction* action : menu.mnuMain->actions()) {
        EXPECT_TRUE(action->isEnabled());
        EXPECT_FALSE(action->isChecked());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(CommandTest, MenuItemsRunTheirCommands) {
    frmMain().Show();
    FrmMenu& menu = frmMenu();
    frmList().lstName->setListIndex(34);
    // Next goes from 34 to 35, Previous returns to 34, then Pause and Play. That counts three
    // plays (Next, Previous, Play) and one pause.
    menu.mnuNext->trigger();
    EXPECT_EQ(frmList().lstName->ListIndex(), 35);
    menu.mnuPrev->trigger();
    menu.mnuPause->trigger();
    menu.mnuPlay->trigger();
    EXPECT_EQ(frmList().lstName->ListIndex(), 34);
    EXPECT_EQ(player->plays, 3);
    EXPECT_EQ(player->pauses, 1);
    menu.mnuList->trigger();
    EXPECT_TRUE(frmList().isVisible());
    menu.mnuHide->trigger();
    EXPECT_FALSE(frmMain().isVisible());
}

} // namespace
