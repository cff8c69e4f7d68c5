/*
 * Publishes the player on a D-Bus connection and keeps what it reports. publish registers the
 * object with its two adaptors and asks for the bus name, and withdraw undoes that. The setters
 * store new values and announce only real changes. Commands from the bus never run inside the
 * D-Bus call; each is queued to this object's thread and run through platform::Dispatch.
 */
#include "desktop/mpris_service.h"

#include "desktop/mpris_adaptors.h"
#include "platform/error.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString NoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

} // namespace

MprisService::MprisService(MediaCommands commands, QObject* parent)
    : QObject(parent), commands_(std::move(commands)) {
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
}

MprisService::~MprisService() {
    // So the bus keeps no path or name for an object that no longer exists.
    withdraw();
}

bool MprisService::publish(QDBusConnection bus) {
    if (!bus.isConnected())
        return false;
    // On failure nothing is kept and published_ stays false, so announce sends nothing.
    if (!bus.registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors))
        return false;
    bus_ = bus;
    published_ = true;
    // RequestName is a call to the bus like any other: its answer is not awaited. A name that
    // another program holds leaves the interface reachable at our unique name only.
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    request.setArguments({BusName, 4u /* DBUS_NAME_FLAG_DO_NOT_QUEUE */});
    bus_.send(request);
    return true;
}

void MprisService::withdraw() {
    if (!published_)
        return;
    // Cleared first, so a second withdraw, such as the destructor's after an explicit one, does
    // nothing.
    published_ = false;
    bus_.unregisterObject(ObjectPath);
    QDBusMessage release = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
    release.setArguments({BusName});
    bus_.send(release);
}

void MprisService::setPlaybackStatus(const QString& status) {
    if (status == status_)
        return;
    status_ = status;
    announce(PlayerInterface, {{QStringLiteral("PlaybackStatus"), status_}});
}

void MprisService::setTrack(const QString& title, const QString& url) {
    if (title == title_ && url == url_)
        return;
    title_ = title;
    url_ = url;
    // A new counter value gives the changed track an id it has not had before, say track/7 after
    // track/6.
    ++track_;
    announce(PlayerInterface, {{QStringLiteral("Metadata"), metadata()}});
}

void MprisService::setVolume(int volume) {
    // Out-of-range levels are pinned: 130 is stored as 100, and -5 as 0.
    volume = std::clamp(volume, 0, 100);
    if (volume == volume_)
        return;
    volume_ = volume;
    announce(PlayerInterface, {{QStringLiteral("Volume"), this->volume()}});
}

QVariantMap MprisService::metadata() const {
    if (title_.isEmpty() && url_.isEmpty())
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(NoTrack))}};
    const QString trackId =
        QStringLiteral("/org/mpris/MediaPlayer2/vevedovodo/track/%1").arg(track_);
    return {
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId))},
        {QStringLiteral("xesam:title"), title_},
        {QStringLiteral("xesam:url"), url_},
    };
}

void MprisService::request(std::function<void()> MediaCommands::*command) {
    // The member pointer picks one command out of commands_; an unset one queues nothing.
    const std::function<void()> run = commands_.*command;
    if (!run)
        return;
    QMetaObject::invokeMethod(
        this, [run] { platform::Dispatch(run); }, Qt::QueuedConnection);
}

void MprisService::requestOpenUri(const QString& address) {
    const auto run = commands_.openUri;
    if (!run)
        return;
    // The inner lambda uses the outer one's copies of run and address, which stay alive until
    // Dispatch returns.
    QMetaObject::invokeMethod(
        this, [run, address] { platform::Dispatch([&] { run(address); }); }, Qt::QueuedConnection);
}

void MprisService::requestVolume(double volume) {
    const auto run = commands_.setVolume;
    if (!run || !std::isfinite(volume))
        return;
    // Example: 0.456 becomes 45.6 and rounds to 46; 1.7 is clamped to 1.0 and gives 100.
    const int level = static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100));
    QMetaObject::invokeMethod(
        this, [run, level] { platform::Dispatch([&] { run(level); }); }, Qt::QueuedConnection);
}

void MprisService::announce(const QString& interface, const QVariantMap& changed) {
    // Before publish or after withdraw no signal is sent, though the setters still store their
    // values.
    if (!published_)
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal.setArguments({interface, changed, QStringList()});
    bus_.send(signal);
}

} // namespace desktop
