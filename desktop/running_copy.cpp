/*
 * Lets a second start reach the copy that is already running, over the session bus. The running
 * copy publishes RunningCopyService, whose Present slot reports whether it brought its own window
 * forward. The second start calls AskRunningCopyToPresent, which sends Present to the MPRIS bus
 * name and waits for the answer in a local event loop.
 */
#include "desktop/running_copy.h"

#include "desktop/mpris_service.h"
#include "platform/error.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

namespace desktop {

RunningCopyService::RunningCopyService(std::function<bool()> hasTrayIcon,
                                       std::function<void()> bringToFront, QObject* parent)
    : QObject(parent), hasTrayIcon_(std::move(hasTrayIcon)),
      bringToFront_(std::move(bringToFront)) {}

bool RunningCopyService::publish(QDBusConnection bus) {
    if (!bus.isConnected() ||
        !bus.registerObject(ObjectPath, this, QDBusConnection::ExportScriptableSlots))
        return false;
    bus_ = bus;
    published_ = true;
    return true;
}

void RunningCopyService::withdraw() {
    if (published_)
        bus_.unregisterObject(ObjectPath);
    published_ = false;
}

bool RunningCopyService::Present() {
    bool hasIcon = true;
    platform::Dispatch([&] { hasIcon = hasTrayIcon_(); });
    if (hasIcon)
        return false;
    // After the answer has gone: the caller is not kept waiting on our window.
    QMetaObject::invokeMethod(
        this, [this] { platform::Dispatch(bringToFront_); }, Qt::QueuedConnection);
    return true;
}

bool AskRunningCopyToPresent(QDBusConnection bus, int timeoutMs) {
    if (!bus.isConnected())
        return false;
    QDBusMessage message = QDBusMessage::createMethodCall(
        MprisService::BusName, RunningCopyService::ObjectPath,
        QStringLiteral("vevedovodo.RunningCopy"), QStringLiteral("Present"));
    // With auto-start off, the bus does not launch a program to answer, so when no copy runs the
    // call fails instead.
    message.setAutoStartService(false);
    QDBusPendingCallWatcher watcher(bus.asyncCall(message, timeoutMs));
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // The extra 500 ms lets the bus's own timeout end the call first; this timer covers only a
        // finished signal that never arrives.
        QTimer::singleShot(timeoutMs + 500, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A call still pending after the loop counts as no answer.
    if (!watcher.isFinished())
        return false;
    const QDBusPendingReply<bool> reply(watcher);
    return !reply.isError() && reply.value();
}

} // namespace desktop
