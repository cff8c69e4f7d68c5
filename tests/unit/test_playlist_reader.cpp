/*
 * Tests the playlist reader, the turning of channels into list rows and the lookup of the channel
 * folder. ReadPlaylist checks and reads a file and ParsePlaylist parses bytes against a base
 * folder. Both return a Playlist holding a problem, an isStream flag, the channels and the skipped
 * entries with their line numbers. MakeRows turns channels into parallel name and address columns,
 * grouping them under mark rows and indenting the stations. ExpandPaths applies reading and row
 * making to a list of paths, and FolderPlaylists and ChannelFolder find which playlists the
 * channel folder holds.
 */
#include "channels/channel_rows.h"
#include "channels/expansion.h"
#include "channels/playlist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using channels::Problem;

// Folder of the sample playlists, given at build time.
const QString Fixtures = QStringLiteral(VEVEDOVODO_PLAYLIST_FIXTURES);

// One channel as a fixture should give it; an empty group means the channel is ungrouped.
struct Expected {
    QString title;
    QString address;
    QString group;
};

struct ReaderCase {
    const char* file;
    std::vector<Expected> channels;
};

QString fixture(const QString& name) {
    return Fixtures + u'/' + name;
}

TEST(PlaylistReader, ReadsEveryFixtureOfTheTable) {
    // The path relative.m3u's "Up" entry should resolve to: the file one folder above the
    // fixtures, cleaned of "..".
    const QString up = QDir::cleanPath(Fixtures + QStringLiteral("/../up.ts"));
    const ReaderCase cases[] = {
        {"bom.m3u", {{QStringLiteral("新闻"), QStringLiteral("http://127.0.0.1/news.ts"), {}}}},
        {"crlf.m3u",
         {{QStringLiteral("One"), QStringLiteral("http://127.0.0.1/1.ts"), {}},
          {QStringLiteral("Two"), QStringLiteral("http://127.0.0.1/2.ts"), {}}}},
        {"cr-only.m3u",
         {{QStringLiteral("One"), QStringLiteral("http://127.0.0.1/1.ts"), {}},
          {QStringLiteral("Two"), QStringLiteral("http://127.0.0.1/2.ts"), {}}}},
        {"gb18030.m3u",
         {{QStringLiteral("湖南卫视"), QStringLiteral("http://127.0.0.1/hn.ts"),
           QStringLiteral("卫视")}}},
        {"quoted-commas.m3u",
         {{QStringLiteral("Evening"), QStringLiteral("http://127.0.0.1/e.ts"),
           QStringLiteral("News, World")}}},
        {"title-commas.m3u",
         {{QStringLiteral("Sports, Live, HD"), QStringLiteral("http://127.0.0.1/s.ts"), {}}}},
        // #EXTGRP before or after #EXTINF names the group of the next entry only, and a
        // group-title of the entry itself wins over it.
        {"extgrp.m3u",
         {{QStringLiteral("First"), QStringLiteral("http://127.0.0.1/1.ts"),
           QStringLiteral("Music")},
          {QStringLiteral("Second"), QStringLiteral("http://127.0.0.1/2.ts"),
           QStringLiteral("Film")},
          {QStringLiteral("Third"), QStringLiteral("http://127.0.0.1/3.ts"),
           QStringLiteral("Kids")},
          {QStringLiteral("Fourth"), QStringLiteral("http://127.0.0.1/4.ts"), {}}}},
        {"relative.m3u",
         {{QStringLiteral("Here"), fixture(QStringLiteral("clips/here.ts")), {}},
          {QStringLiteral("Up"), up, {}},
          {QStringLiteral("Absolute"), QStringLiteral("/srv/abs.ts"), {}}}},
        {"no-header.m3u",
         {{QStringLiteral("http://127.0.0.1/bare.ts"),
           QStringLiteral("http://127.0.0.1/bare.ts"),
           {}},
          {QStringLiteral("Titled"), QStringLiteral("rtsp://127.0.0.1:8554/t"), {}}}},
    };
    // Every fixture must read with no problem, no stream flag and nothing skipped, giving its
    // channels in file order; the channel count is asserted before the channels are compared one
    // by one.
    for (const ReaderCase& c : cases) {
        const channels::Playlist playlist =
            channels::ReadPlaylist(fixture(QString::fromUtf8(c.file)));
        SCOPED_TRACE(c.file);
        EXPECT_EQ(playlist.problem, Problem::None);
        EXPECT_FALSE(playlist.isStream);
        EXPECT_TRUE(playlist.skipped.isEmpty());
        ASSERT_EQ(playlist.channels.size(), qsizetype(c.channels.size()));
        for (std::size_t i = 0; i < c.channels.size(); ++i) {
            EXPECT_EQ(playlist.channels[i].title, c.channels[i].title) << i;
            EXPECT_EQ(playlist.channels[i].address, c.channels[i].address) << i;
            EXPECT_EQ(playlist.channels[i].group, c.channels[i].group) << i;
        }
    }
}

// An HLS media playlist is flagged as a stream and gives no channels, whereas a file with only a
// header, or a tag whose address line is blank, is reported as having no channels.
TEST(PlaylistReader, AnHlsMediaPlaylistIsAStreamAndAnEmptyFileNamesNoChannel) {
    const channels::Playlist hls =
        channels::ReadPlaylist(fixture(QStringLiteral("hls-media.m3u8")));
    EXPECT_TRUE(hls.isStream);
    EXPECT_TRUE(hls.channels.isEmpty());
    const channels::Playlist empty = channels::ReadPlaylist(fixture(QStringLiteral("empty.m3u")));
    EXPECT_EQ(empty.problem, Problem::NoChannels);
    EXPECT_EQ(channels::ParsePlaylist("#EXTM3U\n\n#EXTINF:-1,x\n", QString()).problem,
              Problem::NoChannels);
}

// Each left-out entry is told with its line, and the rest of the file still comes through.
TEST(PlaylistReader, SkipsWhatIsNoAddressAndSaysWhere) {
    const channels::Playlist playlist =
        channels::ReadPlaylist(fixture(QStringLiteral("bad-addresses.m3u")));
    EXPECT_EQ(playlist.problem, Problem::None);
    ASSERT_EQ(playlist.channels.size(), 1);
    EXPECT_EQ(playlist.channels[0].title, QStringLiteral("Ok"));
    ASSERT_EQ(playlist.skipped.size(), 4);
    const qsizetype lines[] = {5, 7, 9, 11};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(playlist.skipped[i].line, lines[i]);
        EXPECT_EQ(playlist.skipped[i].problem, Problem::NotAnAddress);
    }
}

// Titles, addresses and groups are decoded straight into the list's text: each must come out as
// the text decoded and trimmed on its own would, whatever was left out before it.
TEST(PlaylistReader, TextsComeOutAsIfEachWereDecodedAndTrimmedAlone) {
    // Whitespace given as raw bytes, to check that trimming works on the decoded text as well as
    // on ASCII spaces.
    const QByteArray ideographicSpace = "\xE3\x80\x80";
    const QByteArray bomInside = "\xEF\xBB\xBF"
                                 "Bom";
    const QByteArray text = "#EXTM3U\n"
                            "#EXTINF:-1 group-title=\"A" +
                            ideographicSpace + "\", " + ideographicSpace + "Wide " +
                            ideographicSpace +
                            "\n"
                            "http://127.0.0.1/1\n"
                            "#EXTINF:-1,Refused\nfd://0\n"
                            "#EXTINF:-1 group-title=\"A\"," +
                            bomInside +
                            "\n"
                            "  http://127.0.0.1/2  \n"
                            "#EXTINF:-1 tvg-name=\" Named \" group-title=\"" +
                            ideographicSpace +
                            "\",\xC2\xA0\n"
                            "sub/../x.ts\n"
                            "#EXTINF:-1,\xC2\xA0\n"
                            "http://127.0.0.1/4\n";
    const channels::Playlist playlist = channels::ParsePlaylist(text, QStringLiteral("/f"));
    ASSERT_EQ(playlist.skipped.size(), 1);
    ASSERT_EQ(playlist.channels.size(), 4);
    const channels::Channel expected[] = {
        {QStringLiteral("Wide"), QStringLiteral("http://127.0.0.1/1"), QStringLiteral("A")},
        {QString::fromUtf8(bomInside), QStringLiteral("http://127.0.0.1/2"), QStringLiteral("A")},
        // An empty title after trimming falls back to the tvg-name only when the title is
        // missing, and to the address when nothing is left.
        {QStringLiteral("/f/x.ts"), QStringLiteral("/f/x.ts"), QString()},
        {QStringLiteral("http://127.0.0.1/4"), QStringLiteral("http://127.0.0.1/4"), QString()},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(playlist.channels[i].title, expected[i].title) << i;
        EXPECT_EQ(playlist.channels[i].address, expected[i].address) << i;
        EXPECT_EQ(playlist.channels[i].group, expected[i].group) << i;
    }
    // A group that trims to nothing is no group, so only A is named.
    EXPECT_EQ(playlist.channels.groupNames(), QStringList{QStringLiteral("A")});
}

TEST(PlaylistReader, AnOversizedLineCostsOnlyItsOwnEntry) {
    // One byte over the limit.
    const QByteArray huge(channels::MaxLineBytes + 1, 'x');
    const QByteArray longTag = "#EXTINF:-1," + huge + "\nhttp://127.0.0.1/lost.ts\n";
    const QByteArray longAddress = "#EXTINF:-1,Lost too\nhttp://127.0.0.1/" + huge + "\n";
    const QByteArray fine = "#EXTINF:-1,Kept\nhttp://127.0.0.1/kept.ts\n";
    const channels::Playlist playlist =
        channels::ParsePlaylist("#EXTM3U\n" + longTag + longAddress + fine, QString());
    ASSERT_EQ(playlist.channels.size(), 1);
    EXPECT_EQ(playlist.channels[0].title, QStringLiteral("Kept"));
    ASSERT_EQ(playlist.skipped.size(), 2);
    EXPECT_EQ(playlist.skipped[0].line, 2);
    EXPECT_EQ(playlist.skipped[1].line, 5);
    EXPECT_EQ(playlist.skipped[1].problem, Problem::LineTooLong);
    // A line of exactly the limit is still read.
    const QByteArray limit = "http://127.0.0.1/" + QByteArray(channels::MaxLineBytes - 17, 'y');
    EXPECT_EQ(channels::ParsePlaylist(limit, QString()).channels.size(), 1);
}

// A long file is read in two halves at once: the result must be the one-pass result, in order,
// with the line numbers of the whole file, whatever the line ends.
TEST(PlaylistReader, ALongFileReadsAsIfInOnePass) {
    // The same content is built with each kind of line end.
    for (const QByteArray& end : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
        QByteArray text = "#EXTM3U" + end;
        const int count = 50000;
        for (int i = 0; i < count; ++i) {
            text += "#EXTINF:-1 tvg-logo=\"http://127.0.0.1/logo.png\" group-title=\"G" +
                    QByteArray::number(i % 3) + "\",T" + QByteArray::number(i) + end;
            // An #EXTGRP line after every thousandth tag shifts the line numbers of the later
            // entries, and the entry's own group-title must still win over it.
            if (i % 1000 == 999)
                text += "#EXTGRP:ignored" + end;
            text +=
                (i == 40000 ? QByteArray("fd://0") : "http://127.0.0.1/" + QByteArray::number(i)) +
                end;
        }
        // Over 4 MiB, which the test's comment takes to be read in two halves.
        ASSERT_GT(text.size(), 4 << 20);
        const channels::Playlist playlist = channels::ParsePlaylist(text, QString());
        ASSERT_EQ(playlist.problem, Problem::None);
        ASSERT_EQ(playlist.channels.size(), count - 1);
        ASSERT_EQ(playlist.skipped.size(), 1);
        EXPECT_EQ(playlist.skipped[0].line, 2 + 2 * 40000 + 40 + 1);
        // Indices on both sides of the middle and of the skipped entry; entries after 40000 sit
        // one place earlier because that entry was dropped.
        for (int i : {0, 1, 24999, 25000, 25001, 39999, 40001, count - 1}) {
            const channels::Channel& channel = playlist.channels[i > 40000 ? i - 1 : i];
            EXPECT_EQ(channel.title, QStringLiteral("T%1").arg(i)) << i;
            EXPECT_EQ(channel.address, QStringLiteral("http://127.0.0.1/%1").arg(i)) << i;
            EXPECT_EQ(channel.group, QStringLiteral("G%1").arg(i % 3)) << i;
        }
    }
}

// Gives each test a temporary folder to make awkward files in.
struct BadFileTest : ::testing::Test {
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    void write(const QString& file, const QByteArray& bytes) const {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
};

// Reading a FIFO would block waiting for a writer, so it must be turned away before it is opened.
TEST_F(BadFileTest, RefusesWhatIsNoRegularReadableFileWithoutBlocking) {
    ASSERT_TRUE(dir.isValid());
    const QString fifo = path("fifo.m3u");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = path("folder.m3u");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString large = path("large.m3u");
    write(large, "#EXTM3U\n");
    // One byte over MaxFileBytes is enough for the size check to refuse the file.
    ASSERT_TRUE(QFile::resize(large, channels::MaxFileBytes + 1)); // sparse: costs no disk
    const QString locked = path("locked.m3u");
    write(locked, "http://127.0.0.1/a.ts\n");
    // No permissions at all, so a non-root user cannot open the file.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));

    // A FIFO and a folder are both not a regular file, and a missing parent folder counts as a
    // missing file.
    const std::pair<QString, Problem> cases[] = {
        {fifo, Problem::NotAFile},
        {folder, Problem::NotAFile},
        {large, Problem::TooLarge},
        {path("vanished.m3u"), Problem::Missing},
        {path("no/such/folder.m3u"), Problem::Missing},
    };
    for (const auto& [file, problem] : cases) {
        const channels::Playlist playlist = channels::ReadPlaylist(file);
        EXPECT_EQ(playlist.problem, problem) << file.toStdString();
        EXPECT_TRUE(playlist.channels.isEmpty());
    }
    // Root reads any file whatever its permissions; anyone else is refused.
    if (geteuid() != 0) {
        EXPECT_EQ(channels::ReadPlaylist(locked).problem, Problem::CannotOpen);
    }
}

// The first entry's relative address resolves to the playlist itself; the second has a
// 10000-character group name.
TEST_F(BadFileTest, APlaylistThatNamesItselfIsOneRowAndNeverReadAgain) {
    const QString self = path("self.m3u");
    write(self, "#EXTINF:-1,Me\nself.m3u\n#EXTINF:-1 group-title=\"" + QByteArray(10000, 'G') +
                    "\",Long group\nhttp://127.0.0.1/g.ts\n");
    const channels::Expansion expansion =
        channels::ExpandPaths({self}, QStringLiteral(">>"), QStringLiteral("      "));
    // The self entry stays one station row and is not opened out again, and the long group name
    // reaches its mark row whole.
    const QStringList names = {QStringLiteral("      Me"),
                               QStringLiteral(">>") + QString(10000, u'G'),
                               QStringLiteral("      Long group")};
    EXPECT_EQ(expansion.rows.names.toList(), names);
    EXPECT_EQ(expansion.rows.addresses.at(0).toString(), self);
    EXPECT_TRUE(expansion.reports.isEmpty());
}

// In the fixture, ungrouped and grouped channels are mixed; the rows put the loose ones first,
// then A's members, then B's.
TEST(PlaylistRows, UngroupedChannelsComeFirstThenEachGroupInTheOrderItFirstAppears) {
    const channels::Playlist playlist =
        channels::ReadPlaylist(fixture(QStringLiteral("interleaved.m3u")));
    const channels::Rows rows = channels::MakeRows(channels::Channels(playlist.channels),
                                                   QStringLiteral(">>"), QStringLiteral("      "));
    const QStringList names = {QStringLiteral("      loose"), QStringLiteral(">>A"),
                               QStringLiteral("      a1"),    QStringLiteral("      a2"),
                               QStringLiteral(">>B"),         QStringLiteral("      b1")};
    // Mark rows carry the bare mark as their address, so the list can tell them from stations.
    const QStringList addresses = {QStringLiteral("http://127.0.0.1/loose"),
                                   QStringLiteral(">>"),
                                   QStringLiteral("http://127.0.0.1/a1"),
                                   QStringLiteral("http://127.0.0.1/a2"),
                                   QStringLiteral(">>"),
                                   QStringLiteral("http://127.0.0.1/b1")};
    EXPECT_EQ(rows.names.toList(), names);
    EXPECT_EQ(rows.addresses.toList(), addresses);

    // Without groups: station rows only. A title that carries the mark would be refused by the
    // list as a category: the mark is broken up.
    const channels::Playlist plain =
        channels::ParsePlaylist("#EXTINF:-1,News >> World >>> more\nhttp://127.0.0.1/n\n", {});
    const channels::Rows plainRows = channels::MakeRows(
        channels::Channels(plain.channels), QStringLiteral(">>"), QStringLiteral("      "));
    EXPECT_EQ(plainRows.names.toList(),
              QStringList{QStringLiteral("      News > > World > > > more")});
    EXPECT_EQ(plainRows.addresses.toList(), QStringList{QStringLiteral("http://127.0.0.1/n")});
}

// One group gives exactly one mark row followed by all 200000 stations, in order.
TEST(PlaylistRows, TwoHundredThousandChannelsOfOneGroupStayRowForRow) {
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < 200000; ++i)
        text += "#EXTINF:-1 group-title=\"All\",C" + QByteArray::number(i) + "\nhttp://127.0.0.1/" +
                QByteArray::number(i) + "\n";
    channels::Playlist playlist = channels::ParsePlaylist(text, QString());
    ASSERT_EQ(playlist.channels.size(), 200000);
    const channels::Rows rows = channels::MakeRows(std::move(playlist.channels),
                                                   QStringLiteral(">>"), QStringLiteral("  "));
    ASSERT_EQ(rows.names.count(), 200001);
    ASSERT_EQ(rows.addresses.count(), 200001);
    EXPECT_EQ(rows.names.at(0).toString(), QStringLiteral(">>All"));
    EXPECT_EQ(rows.addresses.at(0).toString(), QStringLiteral(">>"));
    EXPECT_EQ(rows.names.at(200000).toString(), QStringLiteral("  C199999"));
    EXPECT_EQ(rows.addresses.at(200000).toString(), QStringLiteral("http://127.0.0.1/199999"));
}

// The two halves of a long file number their groups each on their own: a group first seen in the
// second half still comes after those of the first, and a group seen in both is one group.
TEST(PlaylistRows, GroupsOfBothHalvesOfALongFileJoinInTheOrderTheyFirstAppear) {
    // In the first half even entries are ungrouped and odd ones are in A; in the second half even
    // ones are in A and odd ones in B, so A spans both halves and B is first seen in the second.
    QByteArray text;
    const int count = 120000;
    for (int i = 0; i < count; ++i) {
        const char* group = i < count / 2 ? (i % 2 ? "A" : "") : (i % 2 ? "B" : "A");
        text += "#EXTINF:-1 group-title=\"" + QByteArray(group) + "\",C" + QByteArray::number(i) +
                "\nhttp://127.0.0.1/" + QByteArray::number(i) + "\n";
    }
    ASSERT_GT(text.size(), 4 << 20);
    channels::Playlist playlist = channels::ParsePlaylist(text, QString());
    ASSERT_EQ(playlist.channels.size(), count);
    const channels::Rows rows =
        channels::MakeRows(std::move(playlist.channels), QStringLiteral(">>"), QStringLiteral(" "));
    // 30000 even entries in the first half are ungrouped; A has 30000 odd ones from the first half
    // and 30000 even ones from the second, 60000 in all.
    const qsizetype loose = count / 4;
    const qsizetype inA = count / 4 + count / 4;
    // 120000 stations plus the mark rows of A and B.
    ASSERT_EQ(rows.names.count(), count + 2);
    EXPECT_EQ(rows.names.at(0).toString(), QStringLiteral(" C0"));
    // Row 29999 is the last loose entry, C59998.
    EXPECT_EQ(rows.names.at(loose - 1).toString(), QStringLiteral(" C%1").arg(count / 2 - 2));
    EXPECT_EQ(rows.names.at(loose).toString(), QStringLiteral(">>A"));
    EXPECT_EQ(rows.names.at(loose + 1).toString(), QStringLiteral(" C1"));
    // Row 90000 is the last member of A, C119998, so A's rows from both halves stay together.
    EXPECT_EQ(rows.names.at(loose + inA).toString(), QStringLiteral(" C%1").arg(count - 2));
    EXPECT_EQ(rows.names.at(loose + inA + 1).toString(), QStringLiteral(">>B"));
    EXPECT_EQ(rows.addresses.at(loose + inA + 1).toString(), QStringLiteral(">>"));
    // B starts with C60001, its first entry in the file.
    EXPECT_EQ(rows.names.at(loose + inA + 2).toString(), QStringLiteral(" C%1").arg(count / 2 + 1));
    // The last row, 120001, is C119999, the last entry of B.
    EXPECT_EQ(rows.addresses.at(count + 1).toString(),
              QStringLiteral("http://127.0.0.1/%1").arg(count - 1));
}

// Entries are kept by .m3u or .m3u8 extension in any letter case, and sorted so that A.M3U comes
// before a.m3u; a folder with such a name is still listed, and a missing folder gives an empty
// list.
TEST(PlaylistFolder, ListsPlaylistsByNameAndFollowsXdgConfigHome) {
    QTemporaryDir dir;
    for (const char* name : {"b.m3u8", "A.M3U", "a.m3u", "notes.txt", "c.m3u.bak"})
        QFile(dir.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir(QStringLiteral("d.m3u"));
    const QStringList expected = {
        dir.filePath(QStringLiteral("A.M3U")), dir.filePath(QStringLiteral("a.m3u")),
        dir.filePath(QStringLiteral("b.m3u8")), dir.filePath(QStringLiteral("d.m3u"))};
    EXPECT_EQ(channels::FolderPlaylists(dir.path()), expected);
    EXPECT_TRUE(channels::FolderPlaylists(dir.filePath(QStringLiteral("none"))).isEmpty());

    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/cfg");
    // An absolute XDG_CONFIG_HOME is used as given.
    EXPECT_EQ(channels::ChannelFolder(), QStringLiteral("/cfg/vevedovodo/channels"));
    qputenv("XDG_CONFIG_HOME", "relative/cfg"); // ignored, as the base directory rules say
    EXPECT_EQ(channels::ChannelFolder(),
              QDir::homePath() + QStringLiteral("/.config/vevedovodo/channels"));
    // Puts back the value read before the test.
    qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
