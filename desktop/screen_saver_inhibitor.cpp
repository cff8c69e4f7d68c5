#include "desktop/screen_saver_inhibitor.h"

#include "build_config.h"
#include "desktop/desktop_texts.h"
#include "desktop/screen_saver_x11.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

namespace desktop {
namespace {

const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");
// The service may be slow, never stuck on our side: its answer is awaited only by the loop.
constexpr int InhibitTimeoutMs = 5000;
constexpr int ReleaseAtExitTimeoutMs = 1000;

QDBusMessage call(const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(Service, Path, Service, method);
    message.setArguments(arguments);
    // Never start a service for this: a desktop without one uses the X server's saver.
    message.setAutoStartService(false);
    return message;
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    busUnusable_ = !bus_.isConnected();
}

void ScreenSaverInhibitor::apply(Inhibition decision) {
    if (decision == Inhibition::Keep)
        return;
    wanted_ = decision == Inhibition::Hold;
    sync();
}

void ScreenSaverInhibitor::sync() {
    if (busUnusable_) {
        if (wanted_ != xSuspended_ && SuspendXScreenSaver(wanted_))
            xSuspended_ = wanted_;
        else if (!wanted_)
            xSuspended_ = false;
        return;
    }
    // The reply decides what comes next; one request at a time keeps it to one inhibition.
    if (requesting_)
        return;
    if (wanted_ && !cookie_) {
        requesting_ = true;
        pending_ =
            bus_.asyncCall(call(QStringLiteral("Inhibit"), {QString::fromUtf8(build::DisplayName),
                                                            texts::desktop::InhibitReason}),
                           InhibitTimeoutMs);
        auto* watcher = new QDBusPendingCallWatcher(*pending_, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* finished) {
                    finished->deleteLater();
                    inhibitReplied(*finished);
                });
    } else if (!wanted_ && cookie_) {
        bus_.asyncCall(call(QStringLiteral("UnInhibit"), {*cookie_}));
        cookie_.reset();
    }
}

void ScreenSaverInhibitor::inhibitReplied(const QDBusPendingCall& call) {
    if (!requesting_)
        return; // settled at exit already
    requesting_ = false;
    pending_.reset();
    const QDBusPendingReply<quint32> reply(call);
    if (reply.isError()) {
        // No such service, or one that does not answer in time: the X server's saver it is.
        busUnusable_ = true;
    } else {
        cookie_ = reply.value();
    }
    sync();
}

void ScreenSaverInhibitor::releaseAtExit() {
    wanted_ = false;
    if (pending_) {
        // The answer to an inhibit still on its way carries a cookie to give back.
        pending_->waitForFinished();
        const QDBusPendingReply<quint32> reply(*pending_);
        if (!reply.isError())
            cookie_ = reply.value();
        pending_.reset();
        requesting_ = false;
    }
    if (cookie_) {
        QDBusPendingCall release =
            bus_.asyncCall(call(QStringLiteral("UnInhibit"), {*cookie_}), ReleaseAtExitTimeoutMs);
        cookie_.reset();
        release.waitForFinished();
    }
    if (xSuspended_) {
        SuspendXScreenSaver(false);
        xSuspended_ = false;
    }
}

} // namespace desktop
