/*
 * Keeps one item registered with whichever process owns the StatusNotifierWatcher name, and tracks
 * whether that watcher reports a host. Work comes in from four places: owner changes, the first
 * GetNameOwner answer, registerItem and forgetItem, and the two host signals. Each of them ends in
 * update, the only place that writes present_, registered_ and hostRegistered_ and emits changed.
 * Replies arrive asynchronously, so each one captures generation_ and is dropped if ownerChanged
 * has run since the request was sent.
 */
#include "platform/status_notifier_watcher.h"

#include "platform/log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <utility>

namespace platform {
namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString WatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

StatusNotifierWatcherLink::StatusNotifierWatcherLink(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    // On a disconnected bus nothing is watched or asked, so present_ stays false and
    // sendRegistration never sends anything.
    if (!bus_.isConnected())
        return;
    services_.setConnection(bus_);
    // One owner change covers both cases: a non-empty new owner is a watcher appearing, and an
    // empty one is the watcher leaving, which ownerChanged turns into present_ being false.
    services_.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    services_.addWatchedService(WatcherService);
    connect(&services_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                ownerChanged(newOwner);
            });
    // From any sender, sorted out on arrival: naming the watcher's service here would make Qt
    // look up its owner with a call that waits.
    bus_.connect(QString(), WatcherPath, WatcherInterface,
                 QStringLiteral("StatusNotifierHostRegistered"), this,
                 SLOT(hostRegistered(QDBusMessage)));
    bus_.connect(QString(), WatcherPath, WatcherInterface,
                 QStringLiteral("StatusNotifierHostUnregistered"), this,
                 SLOT(hostUnregistered(QDBusMessage)));

    // Is there a watcher already? A change of owner seen before the answer is newer than it.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ask.setArguments({WatcherService});
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, generation = generation_](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QString> reply = *call;
                // An error or an empty name means no watcher yet, so present_ stays false rather
                // than ownerChanged being called with nothing.
                if (generation == generation_ && !reply.isError() && !reply.value().isEmpty())
                    ownerChanged(reply.value());
            });
}

void StatusNotifierWatcherLink::registerItem(const QString& serviceName) {
    // Asking again with the same name sends nothing; a new name clears registered_ until the
    // watcher accepts it, which emits changed if the item was shown.
    if (serviceName == item_)
        return;
    item_ = serviceName;
    update(present_, false, hostRegistered_);
    sendRegistration();
}

void StatusNotifierWatcherLink::forgetItem() {
    if (item_.isEmpty())
        return;
    item_.clear();
    // Only registered_ drops here; the watcher is sent nothing.
    update(present_, false, hostRegistered_);
}

// A new owner is a new watcher (a panel that started, or started again): it knows nothing of
// the item nor we of its host.
void StatusNotifierWatcherLink::ownerChanged(const QString& newOwner) {
    // Bumped first, so every reply still pending from the previous owner fails its generation
    // check.
    ++generation_;
    owner_ = newOwner;
    // Both flags drop. For example, if the item was shown and the panel restarts, changed fires
    // now and again once the new watcher answers both requests.
    update(!newOwner.isEmpty(), false, false);
    if (!present_)
        return;
    readHost();
    sendRegistration();
}

void StatusNotifierWatcherLink::sendRegistration() {
    if (!present_ || item_.isEmpty())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(WatcherService, WatcherPath, WatcherInterface,
                                       QStringLiteral("RegisterStatusNotifierItem"));
    call.setArguments({item_});
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, generation = generation_, item = item_](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                // When registerItem or forgetItem has changed the name meanwhile, a late success
                // for the old name does not mark the item registered.
                if (generation != generation_ || item != item_)
                    return;
                if (answer->isError()) {
                    qCDebug(platformLog) << "the StatusNotifierWatcher refused the icon:"
                                         << answer->error().message();
                    return;
                }
                // Success sets only registered_; hostRegistered_ keeps whatever readHost or the
                // host signals gave it.
                update(present_, true, hostRegistered_);
            });
}

void StatusNotifierWatcherLink::readHost() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get.setArguments({WatcherInterface, QStringLiteral("IsStatusNotifierHostRegistered")});
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, generation = generation_](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *answer;
                // On an error, hostRegistered_ keeps its value, which is false right after an
                // owner change.
                if (generation != generation_ || reply.isError())
                    return;
                const QVariant value = reply.value().variant();
                // Anything but a boolean is a watcher we cannot read: no host, to be safe.
                update(present_, registered_,
                       value.metaType() == QMetaType::fromType<bool>() && value.toBool());
            });
}

void StatusNotifierWatcherLink::hostRegistered(const QDBusMessage& message) {
    // owner_ is the unique name from the service watcher, so signals from any other sender are
    // ignored, including a watcher that has since gone.
    if (present_ && message.service() == owner_)
        update(present_, registered_, true);
}

// Another host may still be there: the watcher knows.
void StatusNotifierWatcherLink::hostUnregistered(const QDBusMessage& message) {
    if (present_ && message.service() == owner_)
        readHost();
}

void StatusNotifierWatcherLink::update(bool present, bool registered, bool hostRegistered) {
    const bool wasShown = itemShown();
    const bool wasPresent = present_;
    present_ = present;
    registered_ = registered;
    hostRegistered_ = hostRegistered;
    // changed fires only when itemShown or watcherPresent flips. For example, registered_ turning
    // true while no host is registered changes neither, so nothing is emitted.
    if (wasShown != itemShown() || wasPresent != present_)
        emit changed();
}

} // namespace platform
