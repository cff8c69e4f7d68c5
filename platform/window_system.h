#pragma once

#include <QByteArray>

#include <functional>

namespace platform {

// The Qt platform to ask for before the application object exists, or empty to leave Qt's own
// choice. Where an X display is there (Xwayland on a Wayland session) and the user has chosen
// nothing, the X platform: natively on Wayland the compositor places every window, so the list
// window could not lie over the video, the outline would only limit input and the X tray would
// be missing.
QByteArray ChooseWindowSystem(const std::function<QByteArray(const char* name)>& environment);

// Applies the choice to this process's environment.
void SelectWindowSystem();

} // namespace platform
