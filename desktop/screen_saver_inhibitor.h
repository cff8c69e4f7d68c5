#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>
#include <QString>

#include <optional>

namespace desktop {

// What the playing picture asks of the screen saver: hold it off, let it go, or keep whatever
// was decided before.
enum class Inhibition { Hold, Release, Keep };

// Keeps the screen saver and the display's power saving away while asked to: through the
// session bus's org.freedesktop.ScreenSaver (GNOME, KDE and Xfce answer it) or, where that
// service is missing or does not answer, the X screen saver extension. Holds one inhibition at
// most. Every bus call is asynchronous: a service that never answers costs the window nothing.
class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
public:
    explicit ScreenSaverInhibitor(QDBusConnection bus, QObject* parent = nullptr);

    void apply(Inhibition decision);
    // At the end of the process, when no window is left: releases what is held and waits, a
    // bounded time, until the release has left, so that it is not lost with the connection.
    void releaseAtExit();

private:
    void sync();
    void inhibitReplied(const QDBusPendingCall& call);

    QDBusConnection bus_;
    bool wanted_ = false;
    bool requesting_ = false;
    std::optional<QDBusPendingCall> pending_;
    bool busUnusable_ = false;
    std::optional<quint32> cookie_;
    bool xSuspended_ = false;
};

} // namespace desktop
