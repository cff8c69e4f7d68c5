/*
 * Adaptor methods answer property reads from the service's state and turn each command call into a
 * service request. The service queues it, so the D-Bus call returns before the command runs.
 */
#include "desktop/mpris_adaptors.h"

#include "build_config.h"
#include "desktop/mpris_service.h"

#include <QGuiApplication>

namespace desktop {

// The service is the parent, so the adaptor is deleted with it and is exported when the service is
// registered with ExportAdaptors.
MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRootAdaptor::identity() const {
    // Taken from the build's display name, decoded as UTF-8.
    return QString::fromUtf8(build::DisplayName);
}

QString MprisRootAdaptor::desktopEntry() const {
    return QGuiApplication::desktopFileName();
}

// What the player opens; a control that offers "open with" uses this list.
QStringList MprisRootAdaptor::supportedUriSchemes() const {
    return {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"),
            QStringLiteral("mms"),  QStringLiteral("mmst"),  QStringLiteral("file")};
}

void MprisRootAdaptor::Raise() {
    service_->request(&MediaCommands::raise);
}

void MprisRootAdaptor::Quit() {
    service_->request(&MediaCommands::quit);
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisPlayerAdaptor::playbackStatus() const {
    return service_->playbackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const {
    return service_->metadata();
}

double MprisPlayerAdaptor::volume() const {
    return service_->volume();
}

// The bus sends a value from 0 to 1; the service rounds it to a level from 0 to 100 and ignores
// non-finite values.
void MprisPlayerAdaptor::setVolume(double volume) {
    service_->requestVolume(volume);
}

void MprisPlayerAdaptor::Next() {
    service_->request(&MediaCommands::next);
}

void MprisPlayerAdaptor::Previous() {
    service_->request(&MediaCommands::previous);
}

void MprisPlayerAdaptor::Pause() {
    service_->request(&MediaCommands::pause);
}

// Decided by the status the caller saw, not by the time the command runs.
void MprisPlayerAdaptor::PlayPause() {
    service_->request(service_->playbackStatus() == QLatin1String("Playing")
                          ? &MediaCommands::pause
                          : &MediaCommands::play);
}

void MprisPlayerAdaptor::Stop() {
    service_->request(&MediaCommands::stop);
}

void MprisPlayerAdaptor::Play() {
    service_->request(&MediaCommands::play);
}

// Accepted and ignored, as CanSeek is false.
void MprisPlayerAdaptor::Seek(qlonglong) {}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath&, qlonglong) {}

// The address is passed on as given; with no openUri command set, it is dropped.
void MprisPlayerAdaptor::OpenUri(const QString& uri) {
    service_->requestOpenUri(uri);
}

} // namespace desktop
