/*
 * Tests how the channel list takes in M3U playlists, using the app fixture's player, dialogs and
 * forms. Playlists can come from the channel folder under XDG_CONFIG_HOME, from files dropped on
 * the list or on the video area, or from the command line. Each test points XDG_CONFIG_HOME at a
 * fresh temporary folder before the main form exists, writes playlist files, then opens the list.
 * It waits with settle for background reading to end and checks the name and address columns row
 * for row. The catalogue fills rows 0 to 91, so rows from a playlist start at 92.
 */
#include "app/mod_fun.h"
#include "app_fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

namespace {

// Prefix of every station row, which sets stations apart from category rows that start with the
// mark.
const QString Indent = QStringLiteral("      ");

// A channel folder of its own for each test, restored afterwards.
class PlaylistListTest : public AppTest {
protected:
    // The environment is changed before frmMain() so that the channel folder the app reads at load
    // time is the empty temporary one, and folder_ is built the same way so the tests can fill it.
    void SetUp() override {
        AppTest::SetUp();
        saved_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        folder_ = config_.filePath(QStringLiteral("vevedovodo/channels"));
        frmMain(); // the player that every test looks at
    }
    // The fixture is torn down first so that nothing still running sees the environment change
    // back.
    void TearDown() override {
        AppTest::TearDown();
        qputenv("XDG_CONFIG_HOME", saved_);
    }

    // Parent folders are created first so that nested names work, and the path is returned so a
    // test can both write and name a file in one step; a failed open is recorded but the test goes
    // on.
    QString write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    // Files put here are read when the list loads.
    QString inFolder(const char* name, const QByteArray& bytes) {
        return write(folder_ + u'/' + QString::fromUtf8(name), bytes);
    }
    // Files put here live outside the channel folder and only reach the list by a drop or the
    // command line.
    QString elsewhere(const char* name, const QByteArray& bytes) {
        return write(files_.filePath(QString::fromUtf8(name)), bytes);
    }

    // Until every playlist asked for is read and its notice, if any, is shown.
    static void settle(FrmList& list) {
        // Polls for at most 20 seconds, sleeping briefly between event passes so the reading
        // thread can run; the last processEvents delivers whatever was queued when reading ended,
        // and the assertion fails the test if reading never finished.
        QElapsedTimer waited;
        waited.start();
        while (list.ReadingPlaylists() && waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        QCoreApplication::processEvents();
        ASSERT_FALSE(list.ReadingPlaylists());
    }

    // Sends a drag-enter and then a drop carrying file URLs at the widget's centre, as a real drag
    // would; the drop is sent even if the enter was refused, and the result reports only whether
    // the enter was accepted.
    static bool drop(QWidget* target, const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return enter.isAccepted();
    }

    // Sends a press and its release; tests pass key code 0 with text to type characters into the
    // list's search.
    static void key(QWidget* target, int code, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }

    // Collects the texts of rows from the given index to the end, so a test can compare only the
    // rows a playlist added.
    static QStringList rows(platform::ListBox* list, int from) {
        QStringList texts;
        for (int row = from; row < list->ListCount(); ++row)
            texts.append(list->List(row));
        return texts;
    }

    // Holds the temporary XDG_CONFIG_HOME, which in turn holds the channel folder.
    QTemporaryDir config_;
    QTemporaryDir files_;
    QString folder_;
    // Value of XDG_CONFIG_HOME before the test, put back in TearDown.
    QByteArray saved_;
};

// One ungrouped station placed between two of a group; as rows it becomes Loose, then the group's
// mark row, then Morning and Evening in file order.
const QByteArray News = "#EXTM3U\n"
                        "#EXTINF:-1 group-title=\"新闻\",Morning\nhttp://127.0.0.1/m.ts\n"
                        "#EXTINF:-1,Loose\nhttp://127.0.0.1/l.ts\n"
                        "#EXTINF:-1 group-title=\"新闻\",Evening\nhttp://127.0.0.1/e.ts\n";

TEST_F(PlaylistListTest, FolderPlaylistsFollowTheCatalogueAndAnUnreadableOneIsToldOnce) {
    inFolder("1-news.m3u", News);
    QDir().mkpath(folder_ + QStringLiteral("/2-broken.m3u"));
    inFolder("3-more.M3U8", "http://127.0.0.1/more.ts\n");
    inFolder("4-notes.txt", "http://127.0.0.1/never.ts\n");

    FrmList& list = frmList();
    // The two columns have the same row count even before reading ends.
    EXPECT_EQ(list.lstName->ListCount(), list.lstURL->ListCount());
    settle(list);
    // A file with no #EXTINF line gives a station whose name is its own address.
    const QStringList names = {Indent + QStringLiteral("Loose"), QStringLiteral(">>新闻"),
                               Indent + QStringLiteral("Morning"),
                               Indent + QStringLiteral("Evening"),
                               QStringLiteral("http://127.0.0.1/more.ts").prepend(Indent)};
    EXPECT_EQ(rows(list.lstName, 92), names);
    const QStringList addresses = {QStringLiteral("http://127.0.0.1/l.ts"), QStringLiteral(">>"),
                                   QStringLiteral("http://127.0.0.1/m.ts"),
                                   QStringLiteral("http://127.0.0.1/e.ts"),
                                   QStringLiteral("http://127.0.0.1/more.ts")};
    EXPECT_EQ(rows(list.lstURL, 92), addresses);
    EXPECT_EQ(list.lstName->List(91), Indent + QStringLiteral("法国时尚")); // the catalogue stays
    // Adding rows moves neither the selection nor the player.
    EXPECT_EQ(list.lstName->ListIndex(), 0);
    EXPECT_EQ(player->urlSets, 0);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].prompt.contains(QStringLiteral("2-broken.m3u：不是普通文件")))
        << dialogs->messages[0].prompt.toStdString();
    EXPECT_EQ(dialogs->messages[0].title, QStringLiteral("Tavro网络电视"));
}

// Row 92 is Loose and row 93 is the mark row of the group.
TEST_F(PlaylistListTest, PlayNextPreviousAndOKWorkOnPlaylistRowsAsOnTheCatalogue) {
    inFolder("news.m3u", News);
    FrmList& list = frmList();
    settle(list);
    list.lstName->setListIndex(92);
    frmMenu().mnuNext_Click(); // onto the category row: next and previous never skip
    EXPECT_EQ(list.lstURL->ListIndex(), 93);
    EXPECT_EQ(player->URL(), QStringLiteral(">>"));
    EXPECT_EQ(frmMain().lblTV->Caption(), QStringLiteral("频道：>>新闻"));
    list.Show();
    list.imgOK_Click();
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(dialogs->messages.back().prompt, QStringLiteral("请选择电视频道!"));
    frmMenu().mnuNext_Click();
    list.imgOK_Click();
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(player->URL(), QStringLiteral("http://127.0.0.1/m.ts"));
    EXPECT_EQ(frmMain().lblTV->Caption(), QStringLiteral("频道：Morning"));
    // Going past the last added row wraps to row 0, and going back from row 0 wraps to the last
    // row, Evening.
    list.lstName->setListIndex(list.lstName->ListCount() - 1);
    frmMenu().mnuNext_Click(); // wraps to the catalogue's first row
    EXPECT_EQ(list.lstName->ListIndex(), 0);
    frmMenu().mnuPrev_Click();
    EXPECT_EQ(player->URL(), QStringLiteral("http://127.0.0.1/e.ts"));
}

// Row 5 is selected before the drop; the three dropped paths add rows 92 to 97 at the end in drop
// order, with the playlist opened out between the two media files.
TEST_F(PlaylistListTest, DroppedPlaylistsExpandInPlaceAmongMediaFilesOnTheList) {
    const QString playlist = elsewhere("news.m3u", News);
    FrmList& list = frmList();
    list.Show();
    list.lstName->setListIndex(5);
    EXPECT_TRUE(drop(list.lstName->viewport(),
                     {QStringLiteral("/v/a.ts"), playlist, QStringLiteral("/v/b.ts")}));
    settle(list);
    const QStringList names = {
        QStringLiteral("/v/a.ts"),          Indent + QStringLiteral("Loose"),
        QStringLiteral(">>新闻"),           Indent + QStringLiteral("Morning"),
        Indent + QStringLiteral("Evening"), QStringLiteral("/v/b.ts")};
    EXPECT_EQ(rows(list.lstName, 92), names);
    // 92 catalogue rows plus 6 added rows.
    EXPECT_EQ(list.lstURL->ListCount(), 98);
    EXPECT_EQ(list.lstURL->List(97), QStringLiteral("/v/b.ts"));
    EXPECT_EQ(list.lstName->ListIndex(), 5);
    EXPECT_EQ(list.lstURL->ListIndex(), 5);
    EXPECT_EQ(player->urlSets, 0);
    EXPECT_TRUE(dialogs->messages.empty());
}

// The missing file is dropped on the list, then the missing and the empty file together on the
// video area; each drop here gives one notice and leaves the rows, the selection and the player as
// they were.
TEST_F(PlaylistListTest, AnUnreadableDroppedPlaylistIsToldAndChangesNothing) {
    const QString missing = files_.filePath(QStringLiteral("gone.m3u"));
    const QString empty = elsewhere("empty.m3u8", "#EXTM3U\n");
    FrmMain& main = frmMain();
    main.Show();
    FrmList& list = frmList();
    EXPECT_TRUE(drop(list.lstName->viewport(), {missing}));
    settle(list);
    EXPECT_TRUE(drop(main.imgMain, {missing, empty}));
    settle(list);
    EXPECT_EQ(list.lstName->ListCount(), 92);
    EXPECT_EQ(list.lstURL->ListCount(), 92);
    EXPECT_EQ(list.lstName->ListIndex(), 0);
    EXPECT_EQ(player->urlSets, 0);
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_TRUE(dialogs->messages[0].prompt.contains(QStringLiteral("gone.m3u：文件不存在")));
    EXPECT_TRUE(dialogs->messages[1].prompt.contains(QStringLiteral("empty.m3u8：其中没有频道")));
}

// The playlist's second entry has an address that cannot be played, so group G keeps only One, and
// the media file dropped with it follows.
TEST_F(PlaylistListTest, APlaylistDroppedOnTheVideoAreaReplacesTheListAndHandsOverItsFirstStation) {
    const QString grouped =
        elsewhere("grouped.m3u", "#EXTINF:-1 group-title=\"G\",One\nhttp://127.0.0.1/1.ts\n"
                                 "#EXTINF:-1 group-title=\"G\",Two\nbad://x\n");
    FrmMain& main = frmMain();
    main.Show();
    EXPECT_TRUE(drop(main.imgMain, {grouped, QStringLiteral("/v/clip.ts")}));
    FrmList& list = frmList();
    settle(list);
    EXPECT_EQ(rows(list.lstName, 0),
              (QStringList{QStringLiteral(">>G"), Indent + QStringLiteral("One"),
                           QStringLiteral("/v/clip.ts")}));
    // Row 0 is the mark row and stays selected, while the player is handed One's address without
    // starting to play or being shown.
    EXPECT_EQ(list.lstURL->ListCount(), 3);
    EXPECT_EQ(list.lstName->ListIndex(), 0);
    EXPECT_EQ(list.lstURL->ListIndex(), 0);
    EXPECT_EQ(player->URL(), QStringLiteral("http://127.0.0.1/1.ts")); // never the mark
    EXPECT_EQ(player->plays, 0);
    EXPECT_FALSE(player->isVisibleTo(&main));
    EXPECT_FALSE(list.isVisible());
    // The entry left out is told, with its line.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].prompt.contains(
        QStringLiteral("跳过 1 条（第 4 行：不是可播放的网址或文件路径）")))
        << dialogs->messages[0].prompt.toStdString();
}

// The list becomes the playlist's 4 rows only, Loose, the mark, Morning and Evening, without the
// catalogue.
TEST_F(PlaylistListTest, APlaylistOnTheCommandLineBecomesTheListAndItsFirstStationPlays) {
    const QString playlist = elsewhere("news.m3u", News);
    modFun::Main(false, playlist);
    FrmList& list = frmList();
    settle(list);
    EXPECT_EQ(list.lstName->ListCount(), 4);
    EXPECT_EQ(list.lstURL->ListCount(), 4);
    EXPECT_EQ(list.lstName->ListIndex(), 0); // no group: row 0 is the first station
    EXPECT_EQ(player->URL(), QStringLiteral("http://127.0.0.1/l.ts"));
    EXPECT_EQ(player->plays, 1);
    EXPECT_EQ(frmMain().lblTV->Caption(), QStringLiteral("频道：Loose"));
    EXPECT_FALSE(list.isVisible());
}

// A missing file still gives one notice, and the path becomes a single row that is both name and
// address and is played once.
TEST_F(PlaylistListTest, ACommandLinePlaylistThatGivesNoRowsIsPlayedAsTheAddressItIs) {
    const QString missing = files_.filePath(QStringLiteral("gone.m3u"));
    modFun::Main(false, missing);
    FrmList& list = frmList();
    settle(list);
    EXPECT_EQ(rows(list.lstName, 0), QStringList{missing});
    EXPECT_EQ(rows(list.lstURL, 0), QStringList{missing});
    EXPECT_EQ(player->URL(), missing);
    EXPECT_EQ(player->plays, 1);
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

// The folder is still being read when the command line replaces the list, and the folder rows that
// arrive later are not added to the new list.
TEST_F(PlaylistListTest, AListReplacedWhileTheFolderIsReadNeverGetsTheFolderRows) {
    inFolder("news.m3u", News);
    frmList(); // loads, and starts reading the folder
    modFun::Main(false, QStringLiteral("http://127.0.0.1/only.ts"));
    FrmList& list = frmList();
    settle(list);
    EXPECT_EQ(rows(list.lstName, 0), QStringList{QStringLiteral("http://127.0.0.1/only.ts")});
    EXPECT_EQ(list.lstURL->ListCount(), 1);
}

// The playlist adds 4 rows and the media file dropped after it comes after them at row 96,
// although the playlist is still being read when the second drop arrives.
TEST_F(PlaylistListTest, FilesDroppedWhileAPlaylistIsReadKeepTheOrderOfTheDrops) {
    const QString playlist = elsewhere("news.m3u", News);
    FrmList& list = frmList();
    drop(list.lstName->viewport(), {playlist});
    drop(list.lstName->viewport(), {QStringLiteral("/v/after.ts")});
    settle(list);
    EXPECT_EQ(list.lstName->ListCount(), 97);
    EXPECT_EQ(list.lstName->List(96), QStringLiteral("/v/after.ts"));
    EXPECT_EQ(list.lstURL->List(96), QStringLiteral("/v/after.ts"));
}

// Row 20 of the catalogue is a category and row 34 a station.
TEST_F(PlaylistListTest, EnterDoesWhatOKDoesAndEscapeWhatTheCrossDoes) {
    FrmList& list = frmList();
    list.Show();
    list.lstName->setListIndex(20);
    key(list.lstName, Qt::Key_Return);
    EXPECT_TRUE(list.isVisible()); // a category: the notice, and the window stays
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(player->plays, 0);
    list.lstName->setListIndex(34);
    key(list.lstName, Qt::Key_Enter); // the keypad's Enter too
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(player->plays, 1);
    EXPECT_EQ(frmMain().lblTV->Caption(), QStringLiteral("频道：湖南卫视"));
    list.Show();
    key(list.lstName, Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
    // Escape hides the list but keeps it loaded, along with its selection.
    EXPECT_TRUE(frmListSlot().IsLoaded());
    EXPECT_EQ(list.lstName->ListIndex(), 34);
    EXPECT_EQ(player->plays, 1);
}

// The address column follows every jump that typing makes in the name column.
TEST_F(PlaylistListTest, TypingJumpsToTheNextRowWhoseNameStartsWithTheWord) {
    FrmList& list = frmList();
    list.Show();
    platform::ListBox* names = list.lstName;
    key(names, 0, QStringLiteral("湖")); // 湖南卫视, past the indent
    EXPECT_EQ(names->ListIndex(), 34);
    EXPECT_EQ(list.lstURL->ListIndex(), 34);
    key(names, 0, QStringLiteral("湖")); // the same key again: the next such row, 湖北体育台
    EXPECT_EQ(names->ListIndex(), 68);
    key(names, 0, QStringLiteral("北")); // "湖湖北" matches nothing: stays
    EXPECT_EQ(names->ListIndex(), 68);
    QThread::msleep(1100); // a pause starts a new word
    key(names, 0, QStringLiteral("b"));
    key(names, 0, QStringLiteral("B"));
    key(names, 0, QStringLiteral("c")); // "bBc", case-insensitive: BBC World-英国
    EXPECT_EQ(names->ListIndex(), 90);
    QThread::msleep(1100);
    key(names, 0, QStringLiteral("海外")); // a category, past its mark
    EXPECT_EQ(names->ListIndex(), 74);
}

// Rows added by a drop must have the same height as the catalogue's rows; row 93 is the second
// dropped path.
TEST_F(PlaylistListTest, ADropLeavesTheHeightOfEveryRowAsItWas) {
    FrmList& list = frmList();
    list.Show();
    platform::ListBox* names = list.lstName;
    auto height = [names](int row) {
        return names->visualRect(names->model()->index(row, 0)).height();
    };
    QCoreApplication::processEvents();
    const int before = height(0);
    ASSERT_GT(before, 0);
    EXPECT_EQ(height(1), before);
    drop(names->viewport(), {QStringLiteral("/v/latin.ts"), QStringLiteral("/v/x.ts")});
    // Forces a fresh layout so that the heights read after the drop are measured again.
    names->doItemsLayout();
    QCoreApplication::processEvents();
    EXPECT_EQ(height(0), before);
    EXPECT_EQ(height(93), before);
}

} // namespace
