#pragma once

#include <QDBusConnection>

// The running program as a member of the desktop session: the media controls (MPRIS), no screen
// blanking while a picture plays, and the running copy that a second start can reach.
namespace desktopSession {

// The session's bus, where the session has one; a bus that is not connected otherwise (no bus
// is ever started for the program).
QDBusConnection SessionBus();

// Once the main window is up. Without a session bus the program runs on without these.
void Start(QDBusConnection bus);
// Once the last window is gone: gives back the inhibition and leaves the bus.
void End();
// Whether the session has been started and not ended (for tests).
bool Running();

// A second start's question to the running copy: true when that copy, having no tray icon to
// point at, brought its main window to the front.
bool PresentRunningCopy(QDBusConnection bus);

// The media controls' title for a caption: the channel's name as the caption shows it, without
// the caption's prefix.
QString TitleFromCaption(const QString& caption);

} // namespace desktopSession
