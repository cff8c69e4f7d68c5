/*
 * Checks the built-in station catalogue against the list it fills. ListRows lays out each category
 * row followed by its station rows, numbered from 0. The tests compare category positions, a
 * handful of station names, name hygiene and every station address against fixed expectations. The
 * address test tallies schemes, host kinds, ports, path shapes and queries into one map and
 * compares it whole, so any new kind of address changes the map and fails.
 */
#include "ui/list/catalogue.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// One row of the channel list as the fill lays it out: the category row, then its stations.
struct ListRow {
    // The position in the whole list, counting category rows as well as stations.
    int index;
    const catalogue::Category* category;
    const catalogue::Station* station; // null on a category row
};

// Rows are numbered by push order, so a category with n stations takes n + 1 rows. For example, a
// category at row 0 with 19 stations puts the next category at row 20.
std::vector<ListRow> ListRows() {
    std::vector<ListRow> rows;
    for (const auto& category : catalogue::Categories()) {
        rows.push_back({static_cast<int>(rows.size()), &category, nullptr});
        for (const auto& station : category.stations)
            rows.push_back({static_cast<int>(rows.size()), &category, &station});
    }
    return rows;
}

std::vector<ListRow> StationRows() {
    std::vector<ListRow> stations;
    for (const auto& row : ListRows())
        if (row.station != nullptr)
            stations.push_back(row);
    return stations;
}

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Accepts only four parts of 0 to 255 written in plain decimal. The round trip through
// QString::number rejects forms such as "01" or "+1".
bool IsDottedQuad(const QString& host) {
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || part.isEmpty() || value < 0 || value > 255 || part != QString::number(value))
            return false;
    }
    return true;
}

// Users' players must never be sent to somebody else's server: only documentation address
// space and reserved top-level names are allowed.
bool IsHarmlessHost(const QString& host) {
    if (IsDottedQuad(host))
        return host.startsWith(u"192.0.2.") || host.startsWith(u"198.51.100.") ||
               host.startsWith(u"203.0.113.");
    // Any host that is not a dotted quad, an IPv6 literal or an empty host included, must end in
    // one of the three reserved suffixes.
    return host.endsWith(u".example") || host.endsWith(u".invalid") || host.endsWith(u".test");
}

TEST(Catalogue, CategoriesSitAtTheirRowsWithTheirStationCounts) {
    struct Expected {
        const char* name;
        int row;
        int stations;
    };
    const std::vector<Expected> expected = {
        {"中国中央电视台", 0, 19}, {"港、奥、台地区", 20, 12}, {"卫星电视台", 33, 10},
        {"地方电视台", 44, 29},    {"海外电台", 74, 17},
    };
    const auto categories = catalogue::Categories();
    ASSERT_EQ(categories.size(), expected.size());

    // listRow follows the layout the fill uses: each category advances it by its own row plus its
    // stations, for example 0 + 1 + 19 = 20 for the second category.
    int listRow = 0;
    int stationCount = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(Text(categories[i].name), Text(expected[i].name));
        EXPECT_EQ(categories[i].row, expected[i].row);
        // The stored row must agree with where the fill actually puts the category.
        EXPECT_EQ(categories[i].row, listRow);
        EXPECT_EQ(static_cast<int>(categories[i].stations.size()), expected[i].stations);
        listRow += 1 + static_cast<int>(categories[i].stations.size());
        stationCount += static_cast<int>(categories[i].stations.size());
    }
    // The 87 stations plus the 5 category rows make the 92 rows that ListRows yields.
    EXPECT_EQ(stationCount, 87);
    EXPECT_EQ(listRow, 92);
}

TEST(Catalogue, StationNamesAtKnownRows) {
    const auto rows = ListRows();
    // Row 0 is a category, so each index checked below must land on a station row, or the
    // assertion on a non-null station stops that case.
    ASSERT_EQ(rows.size(), 92u);
    const std::vector<std::pair<int, const char*>> expected = {
        {1, "中国中央电视台一套 - CCTV1(地址1)"},
        {19, "中国中央电视台新闻频道 - CCTV新闻"},
        {32, "澳门新闻"},
        {37, "广东卫视"},
        {39, "广东卫视"},
        {45, "北京电视台-1"},
        {90, "BBC World-英国"},
        {91, "法国时尚"},
    };
    for (const auto& [index, name] : expected) {
        SCOPED_TRACE(index);
        ASSERT_NE(rows[index].station, nullptr);
        EXPECT_EQ(Text(rows[index].station->name), Text(name));
    }
}

TEST(Catalogue, StationNamesAreCleanAndOnlyGuangdongRepeats) {
    std::map<std::string, std::vector<int>> rowsByName;
    for (const auto& row : StationRows()) {
        SCOPED_TRACE(row.index);
        const QString name = Text(row.station->name);
        EXPECT_FALSE(name.isEmpty());
        // The OK action takes any shown text containing ">>" for a category row.
        EXPECT_FALSE(name.contains(u">>")) << name.toStdString();
        // The list indents with exactly six blanks and the texts must not carry their own.
        EXPECT_EQ(name, name.trimmed()) << name.toStdString();
        // A broken byte in the table would show up as a replacement character.
        EXPECT_FALSE(name.contains(QChar::ReplacementCharacter)) << name.toStdString();
        // Each name collects its row indexes, so repeats can be compared as one map below.
        rowsByName[name.toStdString()].push_back(row.index);
    }
    for (const auto& category : catalogue::Categories()) {
        const QString name = Text(category.name);
        EXPECT_FALSE(name.contains(u">>")) << name.toStdString();
        EXPECT_EQ(name, name.trimmed()) << name.toStdString();
    }

    std::map<std::string, std::vector<int>> repeated;
    for (const auto& [name, indexes] : rowsByName)
        if (indexes.size() > 1)
            repeated[name] = indexes;
    // Exactly one name may repeat, at the two rows listed; any other duplicate adds a key and
    // fails the comparison.
    const std::map<std::string, std::vector<int>> expected = {{"广东卫视", {37, 39}}};
    EXPECT_EQ(repeated, expected);
}

TEST(Catalogue, StreamAddressStatistics) {
    std::map<std::string, int> counts;
    std::map<std::string, std::vector<int>> rowsByAddress;
    int asf = 0;
    int asx = 0;
    for (const auto& row : StationRows()) {
        const std::string address = row.station->address;
        SCOPED_TRACE(std::to_string(row.index) + " " + address);
        rowsByAddress[address].push_back(row.index);

        // Strict mode makes the address invalid when it holds characters that tolerant parsing
        // would correct.
        const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
        ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
        ASSERT_FALSE(url.isRelative());
        EXPECT_TRUE(url.userInfo().isEmpty());
        EXPECT_TRUE(url.fragment().isEmpty());

        const std::string scheme = url.scheme().toStdString();
        ++counts["scheme " + scheme];

        const QString host = url.host();
        EXPECT_TRUE(IsHarmlessHost(host)) << host.toStdString();
        ++counts[IsDottedQuad(host) ? "host IPv4" : "host name"];

        // Only explicit ports count, because port() is -1 when the address names none. The key
        // includes the scheme, so the same number under two schemes is counted apart.
        if (url.port() != -1)
            ++counts["port " + scheme + " " + std::to_string(url.port())];

        const QString path = url.path();
        // Paths fall into three kinds: empty, exactly "/", or anything longer.
        ++counts[path.isEmpty() ? "path none" : path == u"/" ? "path / alone" : "path"];
        if (url.hasQuery()) {
            EXPECT_FALSE(url.query().isEmpty());
            ++counts["query"];
        }
        asf += path.endsWith(u".asf") ? 1 : 0;
        asx += path.endsWith(u".asx") ? 1 : 0;
    }

    // Any scheme or explicit port not listed here shows up as an extra key and fails the test.
    const std::map<std::string, int> expected = {
        {"scheme mms", 44},    {"scheme rtsp", 29},   {"scheme mmst", 9},    {"scheme http", 5},
        {"host IPv4", 54},     {"host name", 33},     {"path", 81},          {"path / alone", 2},
        {"path none", 4},      {"port rtsp 554", 17}, {"port mms 554", 3},   {"port http 7007", 3},
        {"port mmst 1755", 2}, {"port rtsp 8080", 1}, {"port rtsp 1140", 1}, {"query", 23},
    };
    EXPECT_EQ(counts, expected);
    // Both playlist-style endings must occur at least once among the paths.
    EXPECT_GT(asf, 0);
    EXPECT_GT(asx, 0);

    // Addresses used by more than one row are collected as index lists and sorted as a whole, so
    // the comparison does not depend on the order of the address keys.
    std::vector<std::vector<int>> shared;
    for (const auto& [address, indexes] : rowsByAddress)
        if (indexes.size() > 1)
            shared.push_back(indexes);
    std::sort(shared.begin(), shared.end());
    const std::vector<std::vector<int>> expectedShared = {{28, 31}, {39, 43}, {77, 91}};
    EXPECT_EQ(shared, expectedShared);
}

} // namespace
