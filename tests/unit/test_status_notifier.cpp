/*
 * Runs the tray item and its link to a panel's watcher over a private D-Bus. The program, a host
 * that calls and reads the item, and the panel's watcher each get a connection of their own. The
 * watcher tests register, drop and restart the fake watcher to see when the link registers the
 * item again and when the item counts as shown. The item test reads the item's exported properties
 * and calls its methods to check the icon and tip encoding and which callback each press runs.
 * Checks that follow bus traffic wait through settleUntil instead of reading state at once.
 */
#include "fake_status_notifier_watcher.h"
#include "platform/status_notifier_item.h"
#include "platform/status_notifier_watcher.h"
#include "private_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

using platform::StatusNotifierItem;
using platform::StatusNotifierWatcherLink;

// The bus name the item claims and that callItem and itemProperty address.
const QString ItemName = QStringLiteral("org.kde.StatusNotifierItem-4242-tray1");

// Unmarshals a structured property value into T, starting from a value-initialised T.
template <class T> T fromBus(const QVariant& value) {
    T result{};
    value.value<QDBusArgument>() >> result;
    return result;
}

class StatusNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a daemon's address no connection can be made, so the test is skipped rather than
        // failed.
        if (bus_.address().isEmpty())
            GTEST_SKIP() << "no dbus-daemon to make a private bus with";
        program_ = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("program"));
        host_ = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("host"));
    }
    void TearDown() override {
        // stopWatcher copes with no watcher having been started, so teardown can always call it.
        stopWatcher();
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        QDBusConnection::disconnectFromBus(QStringLiteral("host"));
    }

    // The panel's watcher on a connection of its own, so that it can go as a crashed panel goes.
    void startWatcher(bool host) {
        // Sets whether the fake reports a host. With false, items are still kept, but the link
        // must not count as shown.
        watcher_.host = host;
        panel_ = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("panel"));
        // Exporting slots and properties lets the fake answer registration calls and property
        // reads as a watcher does.
        ASSERT_TRUE(panel_.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher_,
                                          QDBusConnection::ExportAllSlots |
                                              QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(panel_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    }
    void stopWatcher() {
        if (panel_.isConnected())
            QDBusConnection::disconnectFromBus(QStringLiteral("panel"));
        // An unconnected handle makes a later stopWatcher, such as teardown after an explicit
        // stop, skip the disconnect.
        panel_ = QDBusConnection(QString());
    }

    QDBusMessage callItem(const QString& method, const QVariantList& arguments) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(ItemName, StatusNotifierItem::ObjectPath,
                                           QStringLiteral("org.kde.StatusNotifierItem"), method);
        call.setArguments(arguments);
        // BlockWithGui keeps this thread's events running during the wait. The item needs that to
        // answer, since it sits on another connection in this same process. The 5000 ms limit
        // bounds a call that nobody answers.
        return host_.call(call, QDBus::BlockWithGui, 5000);
    }
    QVariant itemProperty(const QString& name) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            ItemName, StatusNotifierItem::ObjectPath,
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get.setArguments({QStringLiteral("org.kde.StatusNotifierItem"), name});
        const QDBusMessage reply = host_.call(get, QDBus::BlockWithGui, 5000);
        // An invalid QVariant stands for any error reply, including the item being off the bus.
        // The tests use this to tell whether the item is present.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    PrivateBus bus_;
    QDBusConnection program_{QString()};
    QDBusConnection host_{QString()};
    QDBusConnection panel_{QString()};
    FakeStatusNotifierWatcher watcher_;
};

TEST_F(StatusNotifierTest, AWatcherThatComesLaterOrAgainIsToldOfTheItemAndOnlyAHostShowsIt) {
    StatusNotifierWatcherLink link(program_);
    link.registerItem(ItemName);
    // The condition never holds, so this only lets traffic run for the given time before the
    // checks that nothing happened.
    settleUntil([] { return false; }, 200);
    EXPECT_FALSE(link.watcherPresent());
    EXPECT_FALSE(link.itemShown());

    // The panel's watcher starts before its host: the item is kept, but nothing shows it yet.
    startWatcher(false);
    ASSERT_TRUE(settleUntil([&] { return watcher_.items.size() == 1; }));
    EXPECT_EQ(watcher_.items.first(), ItemName);
    EXPECT_TRUE(link.watcherPresent());
    // Only the watcher speaks for its hosts: the same signal from another program is ignored.
    FakeStatusNotifierWatcher stranger;
    // Sent from the host connection, which does not own the watcher's name, so the link must
    // ignore it.
    stranger.hostStarts(host_);
    settleUntil([] { return false; }, 200);
    EXPECT_FALSE(link.itemShown());
    watcher_.hostStarts(panel_);
    ASSERT_TRUE(settleUntil([&] { return link.itemShown(); }));

    // The panel crashes: nothing shows the item; it starts again: told once more, shown.
    stopWatcher();
    // The link notices the watcher's connection going away without any call of its own.
    ASSERT_TRUE(settleUntil([&] { return !link.watcherPresent(); }));
    EXPECT_FALSE(link.itemShown());
    startWatcher(true);
    ASSERT_TRUE(settleUntil([&] { return link.itemShown(); }));
    // The same fake kept its earlier list, so the registration after the restart appears as a
    // second entry.
    EXPECT_EQ(watcher_.items, QStringList({ItemName, ItemName}));

    // An item that is forgotten is not told to the next watcher.
    link.forgetItem();
    EXPECT_FALSE(link.itemShown());
    stopWatcher();
    startWatcher(true);
    ASSERT_TRUE(settleUntil([&] { return link.watcherPresent(); }));
    settleUntil([] { return false; }, 200);
    // Still two: the forgotten item was not registered with the new watcher.
    EXPECT_EQ(watcher_.items.size(), 2);
}

TEST_F(StatusNotifierTest, AWatcherPresentAtTheStartIsFoundWithoutWaitingForIt) {
    startWatcher(true);
    StatusNotifierWatcherLink link(program_);
    // The link asks asynchronously, so it reports no watcher until the reply arrives, even when
    // one is already on the bus.
    EXPECT_FALSE(link.watcherPresent()); // the answer comes later: nothing was awaited
    link.registerItem(ItemName);
    ASSERT_TRUE(settleUntil([&] { return link.itemShown(); }));
    // One entry only: finding the watcher and registering must not add the item twice.
    EXPECT_EQ(watcher_.items, QStringList{ItemName});
}

TEST_F(StatusNotifierTest, TheItemShowsTheIconAndTipAndItsPressesTakeTheTrayPaths) {
    QStringList presses;
    // The three callbacks are left, middle and right. The press checks below expect Activate,
    // SecondaryActivate and ContextMenu to reach them in that order.
    StatusNotifierItem item(program_, ItemName,
                            {[&] { presses << QStringLiteral("left"); },
                             [&] { presses << QStringLiteral("middle"); },
                             [&] { presses << QStringLiteral("right"); }});
    ASSERT_TRUE(item.isExported());
    QPixmap picture(16, 16);
    picture.fill(QColor(0x11, 0x22, 0x33));
    item.setIcon(QIcon(picture));
    item.setToolTip(QStringLiteral("频道：中央一台"));
    item.claimName();

    // Properties can be read only once the claimed name reaches the bus, so the test waits for Id
    // to answer.
    ASSERT_TRUE(settleUntil([&] { return itemProperty(QStringLiteral("Id")).isValid(); }));
    EXPECT_EQ(itemProperty(QStringLiteral("Category")).toString(), "ApplicationStatus");
    EXPECT_EQ(itemProperty(QStringLiteral("Status")).toString(), "Active");

    auto tip = fromBus<platform::StatusNotifierToolTip>(itemProperty(QStringLiteral("ToolTip")));
    EXPECT_EQ(tip.title, QStringLiteral("频道：中央一台"));

    // A new tip is announced, once; the same tip again is not.
    SignalCounter newTips;
    ASSERT_TRUE(host_.connect(QString(), StatusNotifierItem::ObjectPath,
                              QStringLiteral("org.kde.StatusNotifierItem"),
                              QStringLiteral("NewToolTip"), &newTips, SLOT(count())));
    item.setToolTip(QStringLiteral("频道：中央二台"));
    // The same text set twice must raise NewToolTip only once.
    item.setToolTip(QStringLiteral("频道：中央二台"));
    ASSERT_TRUE(settleUntil([&] { return newTips.seen == 1; }));
    tip = fromBus<platform::StatusNotifierToolTip>(itemProperty(QStringLiteral("ToolTip")));
    EXPECT_EQ(tip.title, QStringLiteral("频道：中央二台"));
    EXPECT_EQ(newTips.seen, 1);

    const auto pixmaps =
        fromBus<platform::StatusNotifierPixmaps>(itemProperty(QStringLiteral("IconPixmap")));
    ASSERT_FALSE(pixmaps.isEmpty());
    EXPECT_EQ(pixmaps.first().width, 16);
    EXPECT_EQ(pixmaps.first().height, 16);
    // 16 × 16 pixels × 4 bytes gives 1024 bytes.
    ASSERT_EQ(pixmaps.first().argb.size(), 16 * 16 * 4);
    // ARGB in network byte order: alpha first.
    EXPECT_EQ(pixmaps.first().argb.left(4), QByteArray("\xff\x11\x22\x33", 4));

    EXPECT_EQ(callItem(QStringLiteral("Activate"), {0, 0}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(callItem(QStringLiteral("SecondaryActivate"), {5, 5}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(callItem(QStringLiteral("ContextMenu"), {-1, 99999}).type(),
              QDBusMessage::ReplyMessage);
    // Scroll must get a reply, yet it runs none of the press callbacks, as the final list shows.
    EXPECT_EQ(callItem(QStringLiteral("Scroll"), {3, QStringLiteral("vertical")}).type(),
              QDBusMessage::ReplyMessage);
    // Calls of the wrong form do nothing.
    EXPECT_EQ(callItem(QStringLiteral("Activate"), {QStringLiteral("x")}).type(),
              QDBusMessage::ErrorMessage);
    // deleteLater is a QObject slot; the error reply shows it cannot be reached through the item's
    // interface.
    EXPECT_EQ(callItem(QStringLiteral("deleteLater"), {}).type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(presses, QStringList({"left", "middle", "right"}));

    // Releasing the name takes the item off the bus: a host forgets it.
    item.releaseName();
    // Polled because the release reaches the host asynchronously.
    ASSERT_TRUE(settleUntil([&] { return !itemProperty(QStringLiteral("Id")).isValid(); }));
}

} // namespace
