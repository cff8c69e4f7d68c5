/*
 * Checks platform::ListBox's selection, row reads and appends. Each test starts with rows a, b and
 * c and a Click handler that counts calls. The selection starts at -1, and reads outside the rows
 * return an empty string. Setting an index from -1 to the last row fires Click, while an index
 * outside that range throws platform::Error and keeps the selection. Clear empties rows and
 * selection without a Click.
 */
#include "platform/error.h"
#include "platform/list_box.h"

#include <gtest/gtest.h>

namespace {

struct ListBoxTest : ::testing::Test {
    platform::ListBox list;
    int clicks = 0;
    void SetUp() override {
        list.Click = [this] { ++clicks; };
        for (const char* row : {"a", "b", "c"})
            list.AddItem(QString::fromLatin1(row));
    }
};

TEST_F(ListBoxTest, StartsWithNoSelectionAndReadsMissingRowsAsEmpty) {
    EXPECT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.Text(), QString());
    EXPECT_EQ(list.List(1), QStringLiteral("b"));
    for (int missing : {-1, 3, 1000, -1000})
        EXPECT_EQ(list.List(missing), QString()) << missing;
}

TEST_F(ListBoxTest, AcceptsEveryIndexFromMinusOneToLastRowAndFiresClickOnEachChange) {
    list.setListIndex(2);
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(list.Text(), QStringLiteral("c"));
    list.setListIndex(0);
    list.setListIndex(-1);
    EXPECT_EQ(list.ListIndex(), -1);
    // Three settings, each a change of selection, give three clicks.
    EXPECT_EQ(clicks, 3);
}

TEST_F(ListBoxTest, RefusesIndexesOutsideTheRowsAndKeepsTheSelection) {
    list.setListIndex(1);
    clicks = 0;
    for (int bad : {-2, 3, 99, -100}) {
        EXPECT_THROW(list.setListIndex(bad), platform::Error) << bad;
        EXPECT_EQ(list.ListIndex(), 1) << bad;
    }
    EXPECT_EQ(clicks, 0);
}

TEST_F(ListBoxTest, ClearEmptiesWithoutClickAndKeepsAppendOrder) {
    list.setListIndex(1);
    clicks = 0;
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(clicks, 0);
    list.AddItem(QStringLiteral("z"));
    list.AddItem(QStringLiteral("a"));
    EXPECT_EQ(list.List(0), QStringLiteral("z")); // never sorted
    // After Clear only two rows exist, so index 2 is already outside them.
    EXPECT_THROW(list.setListIndex(2), platform::Error);
}

TEST_F(ListBoxTest, ManyRowsAtOnceJoinTheEndAsOneByOneWouldAndKeepTheSelection) {
    list.setListIndex(2);
    clicks = 0;
    // AddItems appends in order and keeps an empty string as a row. An empty list adds nothing,
    // and neither call fires Click.
    list.AddItems({QStringLiteral(""), QStringLiteral("频道 e"), QStringLiteral("f")});
    list.AddItems({});
    EXPECT_EQ(list.ListCount(), 6);
    const QStringList rows = {QStringLiteral("a"), QStringLiteral("b"),      QStringLiteral("c"),
                              QString(),           QStringLiteral("频道 e"), QStringLiteral("f")};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(list.List(i), rows[i]) << i;
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(clicks, 0);
    list.setListIndex(5);
    EXPECT_EQ(list.Text(), QStringLiteral("f"));
    list.Clear();
    list.AddItem(QStringLiteral("g"));
    EXPECT_EQ(list.List(0), QStringLiteral("g"));
    // Clear also removes rows added as a batch, so row 1 no longer exists.
    EXPECT_EQ(list.List(1), QString());
}

} // namespace
