/*
 * Tests the channel-list window: loading the catalogue into two parallel list boxes, one of shown
 * names and one of addresses, kept row for row; selection moving both lists together; OK and
 * double-click playing station rows but refusing category rows; the close buttons; and file drops
 * onto the list or onto the main video area. Each test works the forms through the AppTest
 * fixture's accessors and then checks the fake player's counters, the dialog log and the rows. The
 * helpers build file-URL mime data and send a drag-enter and then a drop to a widget, as Qt would.
 */
#include "app_fixture.h"
#include "mouse.h"
#include "move_recorder.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace {

using ChannelListTest = AppTest;

// Six blanks start every station row's name, where category rows start with ">>" instead; the
// indent test checks that the seventh character is never a blank.
const QString Indent = QStringLiteral("      ");

// Makes one URL per path, in order. An empty path becomes a bare "file:" URL rather than being
// left out, so the code under test receives a URL with no local path and must skip it. The
// returned data is owned by the caller and is deleted by dragAndDrop.
QMimeData* fileDrop(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(path.isEmpty() ? QUrl(QStringLiteral("file:")) : QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// Delivers a drag over and a drop onto a widget the way Qt delivers a real one, and returns
// whether the drag was accepted (the copy effect).
bool dragAndDrop(QWidget* target, QMimeData* data) {
    // Both events use the same point, the centre of the target, so the drop lands where the enter
    // was accepted.
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // Acceptance is read from the enter event, but the drop is sent anyway, so a refused drag also
    // shows that the drop handler adds nothing.
    const bool accepted = enter.isAccepted();
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // The events only point at the data, so it is deleted once both events have been sent.
    delete data;
    return accepted;
}

// Drops go to the list box's viewport, the widget actually under the cursor in a scroll area,
// rather than to the list box itself.
QWidget* dropTarget(platform::ListBox* list) {
    return list->viewport();
}

TEST_F(ChannelListTest, LoadFillsTheCatalogueAndSelectsItsFirstRow) {
    frmMain();
    FrmList& list = frmList();
    EXPECT_FALSE(list.isVisible());
    // The catalogue holds 92 rows in each list, and the first row is selected in both.
    ASSERT_EQ(list.lstName->ListCount(), 92);
    ASSERT_EQ(list.lstURL->ListCount(), 92);
    EXPECT_EQ(list.lstName->ListIndex(), 0);
    EXPECT_EQ(list.lstURL->ListIndex(), 0);
    EXPECT_EQ(player->urlSets, 0); // the load hands the player no category marker
    // A sample of rows: the five category headers plus a few stations, including rows 37 and 39,
    // which show the same name.
    const std::pair<int, QString> rows[] = {
        {0, QStringLiteral(">>中国中央电视台")},
        {1, Indent + QStringLiteral("中国中央电视台一套 - CCTV1(地址1)")},
        {20, QStringLiteral(">>港、奥、台地区")},
        {33, QStringLiteral(">>卫星电视台")},
        {37, Indent + QStringLiteral("广东卫视")},
        {39, Indent + QStringLiteral("广东卫视")},
        {44, QStringLiteral(">>地方电视台")},
        {74, QStringLiteral(">>海外电台")},
        {91, Indent + QStringLiteral("法国时尚")},
    };
    for (const auto& [row, text] : rows)
        EXPECT_EQ(list.lstName->List(row), text) << row;
    // Rows 37 and 39 have the same name, so different addresses show that an address is matched to
    // its name by index and never looked up by text.
    EXPECT_NE(list.lstURL->List(37), list.lstURL->List(39)); // rows are found by position
}

// Every row's shown text, character for character, against a list written out by hand: a station
// renamed by a slip of the keyboard fails here even where no other test reads its row.
TEST_F(ChannelListTest, EveryRowReadsAsTheCatalogueWritesIt) {
    QFile fixture(QStringLiteral(VEVEDOVODO_FIXTURES_DIR "/catalogue/rows.txt"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece left after the final newline, so the file must still
    // yield exactly 92 rows.
    const QStringList expected =
        QString::fromUtf8(fixture.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), 92);
    FrmList& list = frmList();
    ASSERT_EQ(list.lstName->ListCount(), expected.size());
    ASSERT_EQ(list.lstURL->ListCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        EXPECT_EQ(list.lstName->List(row), expected[row]) << row;
        const bool category = expected[row].startsWith(QStringLiteral(">>"));
        // The check runs both ways: the address is exactly ">>" on every category row and on no
        // other row.
        EXPECT_EQ(list.lstURL->List(row) == QStringLiteral(">>"), category) << row;
    }
}

TEST_F(ChannelListTest, OnlyTheFiveCategoryRowsCarryTheMarkAndStationsTheirIndent) {
    FrmList& list = frmList();
    // The five category rows; every other row must be an indented station with no mark in its name
    // or address.
    const QList<int> categories = {0, 20, 33, 44, 74};
    for (int row = 0; row < list.lstName->ListCount(); ++row) {
        const QString name = list.lstName->List(row);
        const QString address = list.lstURL->List(row);
        EXPECT_FALSE(name.endsWith(u' ')) << row;
        if (categories.contains(row)) {
            EXPECT_TRUE(name.startsWith(QStringLiteral(">>"))) << row;
            EXPECT_EQ(address, QStringLiteral(">>")) << row;
        } else {
            EXPECT_FALSE(name.contains(QStringLiteral(">>"))) << row;
            EXPECT_FALSE(address.contains(QStringLiteral(">>"))) << row;
            // A blank at index 6 would mean more than six leading blanks, so this pins the indent
            // at exactly six.
            EXPECT_TRUE(name.startsWith(Indent) && name.at(6) != u' ') << row;
        }
    }
}

TEST_F(ChannelListTest, ChoosingARowMovesBothListsAndOKPlaysStationsOnly) {
    FrmList& list = frmList();
    list.Show();
    // Setting the name list's index is enough, since the address list follows to the same row.
    list.lstName->setListIndex(34);
    EXPECT_EQ(list.lstURL->ListIndex(), 34);
    list.imgOK_Click();
    EXPECT_EQ(player->plays, 1);
    // The player gets the address on row 34, the caption is the prefix plus that row's name, and
    // the window hides after playing.
    EXPECT_EQ(player->URL(), list.lstURL->List(34));
    EXPECT_EQ(frmMain().lblTV->Caption(), QStringLiteral("频道：湖南卫视"));
    EXPECT_FALSE(list.isVisible());
    // Shown again: the same rows, the same selection, no new fill.
    list.Show();
    EXPECT_EQ(list.lstName->ListCount(), 92);
    EXPECT_EQ(list.lstName->ListIndex(), 34);

    // Each category row is refused: the window stays open, the selection stays, and one message is
    // logged. That makes five messages, while plays stays at 1.
    for (int category : {0, 20, 33, 44, 74}) {
        list.lstName->setListIndex(category);
        list.imgOK_Click();
        EXPECT_TRUE(list.isVisible());
        EXPECT_EQ(list.lstName->ListIndex(), category);
    }
    EXPECT_EQ(player->plays, 1);
    ASSERT_EQ(dialogs->messages.size(), 5u);
    EXPECT_EQ(dialogs->messages[0].prompt, QStringLiteral("请选择电视频道!"));
    EXPECT_EQ(dialogs->messages[0].title, QStringLiteral("Tavro网络电视"));
    EXPECT_EQ(dialogs->messages[0].style, 64);
}

// A real double-click on a row, as Qt delivers it to the list's viewport.
void doubleClickRow(platform::ListBox* list, int row) {
    // The row is scrolled into view first, so that its visual rectangle lies inside the viewport
    // and the clicks land on it.
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    QWidget* viewport = list->viewport();
    // Press, release, double-click, release follows Qt's real order, in which the double-click
    // event takes the place of the second press.
    press(viewport, Qt::LeftButton, at);
    release(viewport, Qt::LeftButton, at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &twice);
    release(viewport, Qt::LeftButton, at);
}

TEST_F(ChannelListTest, ADoubleClickSelectsItsRowThenPlaysStationsAndRefusesCategories) {
    frmMain();
    FrmList& list = frmList();
    list.Show();
    // Row 33 is a category: the double-click still selects it in both lists, but only the refusal
    // message follows.
    doubleClickRow(list.lstName, 33);
    EXPECT_EQ(list.lstName->ListIndex(), 33);
    EXPECT_EQ(list.lstURL->ListIndex(), 33);
    EXPECT_EQ(player->plays, 0);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].prompt, QStringLiteral("请选择电视频道!"));
    EXPECT_TRUE(list.isVisible());

    doubleClickRow(list.lstName, 34);
    EXPECT_EQ(list.lstURL->ListIndex(), 34);
    EXPECT_EQ(player->plays, 1);
    EXPECT_EQ(player->URL(), list.lstURL->List(34));
    EXPECT_EQ(frmMain().lblTV->Caption(), QStringLiteral("频道：湖南卫视"));
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

TEST_F(ChannelListTest, OKOnAnEmptyListStillRunsPlay) {
    FrmList& list = frmList();
    // With both lists cleared there is no selection. OK still plays, with an empty address and a
    // caption that is only the prefix.
    list.lstName->Clear();
    list.lstURL->Clear();
    list.imgOK_Click();
    EXPECT_EQ(player->plays, 1);
    EXPECT_EQ(player->URL(), QString());
    EXPECT_EQ(frmMain().lblTV->Caption(), QStringLiteral("频道："));
}

TEST_F(ChannelListTest, BothCloseButtonsHideWithoutUnloading) {
    FrmList& list = frmList();
    // Both buttons are run through the same steps: each hides the window, leaves the form loaded
    // and keeps row 5 selected.
    for (platform::ImageControl* button : {list.imgClose, list.imgFun[0]}) {
        list.Show();
        list.lstName->setListIndex(5);
        click(button);
        EXPECT_FALSE(list.isVisible());
        EXPECT_TRUE(frmListSlot().IsLoaded());
        EXPECT_EQ(list.lstName->ListIndex(), 5);
    }
    EXPECT_EQ(list.imgOK->toolTip(), QStringLiteral("确定"));
    // imgClose carries the same tooltip text as imgOK, not the one on imgFun[0].
    EXPECT_EQ(list.imgClose->toolTip(), QStringLiteral("确定"));
    EXPECT_EQ(list.imgFun[0]->toolTip(), QStringLiteral("关闭"));
    EXPECT_EQ(list.lstName->toolTip(), QStringLiteral("双击播放"));
}

TEST_F(ChannelListTest, FilesDroppedOnTheListAreAppendedInOrderSkippingEmptyPaths) {
    frmMain();
    FrmList& list = frmList();
    list.Show();
    list.lstName->setListIndex(3);
    // Paths with a blank, quotes, a newline and non-ASCII text are kept exactly as they are; only
    // the empty path is skipped.
    const QStringList paths = {QStringLiteral("/v/a b.ts"), QString(),
                               QStringLiteral("/v/\"q\"\n.ts"), QStringLiteral("/v/频道.asx")};
    EXPECT_TRUE(dragAndDrop(dropTarget(list.lstName), fileDrop(paths)));
    ASSERT_EQ(list.lstName->ListCount(), 95);
    ASSERT_EQ(list.lstURL->ListCount(), 95);
    // The three kept paths are appended after the 92 catalogue rows, at rows 92 to 94. Each one is
    // both the shown name and the address, the selection stays on row 3, and the player is not
    // touched.
    const QStringList expected = {paths[0], paths[2], paths[3]};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.lstName->List(92 + i), expected[i]);
        EXPECT_EQ(list.lstURL->List(92 + i), expected[i]);
    }
    EXPECT_EQ(list.lstName->ListIndex(), 3);
    EXPECT_EQ(player->urlSets, 0);

    // Row 93 holds paths[2], because the empty path took no row.
    list.lstName->setListIndex(93);
    list.imgOK_Click();
    EXPECT_EQ(player->URL(), expected[1]);
}

TEST_F(ChannelListTest, ADroppedPathWithTheCategoryMarkInsideIsRefusedLikeACategory) {
    frmMain();
    FrmList& list = frmList();
    list.Show();
    // The category mark sits in the middle of the path, yet OK refuses the row, so the mark is
    // detected anywhere in it and not only at its start.
    const QString path = QStringLiteral("/v/news>>late.ts");
    EXPECT_TRUE(dragAndDrop(dropTarget(list.lstName), fileDrop({path})));
    ASSERT_EQ(list.lstName->List(92), path);
    list.lstName->setListIndex(92);
    list.imgOK_Click();
    EXPECT_EQ(player->plays, 0);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].prompt, QStringLiteral("请选择电视频道!"));
    EXPECT_TRUE(list.isVisible());
}

TEST_F(ChannelListTest, WhatIsNotAFileListIsRefusedEverywhere) {
    FrmList& list = frmList();
    list.Show();
    // Plain text and a non-file URL are both refused on the list, and text is refused on the main
    // video area too; none of them changes a row or the player.
    auto* text = new QMimeData;
    text->setText(QStringLiteral("/v/a.ts"));
    EXPECT_FALSE(dragAndDrop(dropTarget(list.lstName), text));
    auto* web = new QMimeData;
    web->setUrls({QUrl(QStringLiteral("http://127.0.0.1/a.ts"))});
    EXPECT_FALSE(dragAndDrop(dropTarget(list.lstName), web));
    EXPECT_EQ(list.lstName->ListCount(), 92);

    frmMain().Show();
    auto* moreText = new QMimeData;
    moreText->setText(QStringLiteral("/v/a.ts"));
    EXPECT_FALSE(dragAndDrop(frmMain().imgMain, moreText));
    EXPECT_EQ(list.lstName->ListCount(), 92);
    EXPECT_EQ(player->urlSets, 0);
}

TEST_F(ChannelListTest, FilesDroppedOnTheVideoAreaReplaceTheListAndPlayTheFirst) {
    FrmMain& main = frmMain();
    main.Show();
    // Dropped on the video area, the three kept paths replace all 92 rows, and row 0 is selected.
    const QStringList paths = {QStringLiteral("/v/one.ts"), QString(), QStringLiteral("/v/two.ts"),
                               QStringLiteral("/v/three.ts")};
    EXPECT_TRUE(dragAndDrop(main.imgMain, fileDrop(paths)));
    FrmList& list = frmList();
    EXPECT_FALSE(list.isVisible());
    ASSERT_EQ(list.lstName->ListCount(), 3);
    ASSERT_EQ(list.lstURL->ListCount(), 3);
    EXPECT_EQ(list.lstName->List(2), paths[3]);
    EXPECT_EQ(list.lstURL->List(1), paths[2]);
    EXPECT_EQ(list.lstName->ListIndex(), 0);
    EXPECT_EQ(list.lstURL->ListIndex(), 0);
    // The player's address becomes the first path, but no play is counted and the player stays
    // hidden, so the caption keeps its initial text.
    EXPECT_EQ(player->URL(), paths[0]);
    EXPECT_EQ(player->plays, 0);
    EXPECT_FALSE(player->isVisibleTo(&main));
    EXPECT_EQ(main.lblTV->Caption(), QStringLiteral("<<菜单  Tavro网络电视 V2.1 [CH]点击选择频道"));
}

TEST_F(ChannelListTest, ADropWithoutAnyPathKeepsTheList) {
    frmMain().Show();
    // A drop holding only an empty path is still accepted, but since no path is kept the catalogue
    // stays as it was.
    EXPECT_TRUE(dragAndDrop(frmMain().imgMain, fileDrop({QString()})));
    EXPECT_EQ(frmList().lstName->ListCount(), 92);
    EXPECT_EQ(player->urlSets, 0);
}

TEST_F(ChannelListTest, TenThousandDroppedFilesKeepTheListsRowForRow) {
    QStringList paths;
    for (int i = 0; i < 10000; ++i)
        paths.append(QStringLiteral("/media/clip %1 %2.ts").arg(i).arg(QString(i % 7 * 500, u'x')));
    FrmList& list = frmList();
    EXPECT_TRUE(dragAndDrop(dropTarget(list.lstName), fileDrop(paths)));
    // Appended: 92 + 10000 = 10092 rows. The later drop on the video area replaces them with
    // exactly 10000.
    ASSERT_EQ(list.lstName->ListCount(), 10092);
    ASSERT_EQ(list.lstURL->ListCount(), 10092);
    EXPECT_EQ(list.lstURL->List(10091), paths.last());
    frmMain().Show();
    EXPECT_TRUE(dragAndDrop(frmMain().imgMain, fileDrop(paths)));
    EXPECT_EQ(list.lstName->ListCount(), 10000);
    EXPECT_EQ(list.lstURL->ListCount(), 10000);
    EXPECT_EQ(player->URL(), paths.first());
}

TEST_F(ChannelListTest, AnyButtonOnTheFrameRunsTheMoveStepButNeverAMenu) {
    FrmList& list = frmList();
    list.Show();
    RecordMoveSteps(list);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        // The journal is cleared for each button, so each check sees only that one press.
        Journal::get().entries.clear();
        press(list.imgList, button, {200, 300});
        // Left, right and middle presses on the frame each log exactly one move step, and no popup
        // is ever opened.
        EXPECT_EQ(journal(), QStringList{"move"}) << button;
    }
    EXPECT_EQ(popups, 0);
    EXPECT_TRUE(list.isVisible());
}

} // namespace
