#pragma once

#include <QRect>

#include <functional>

namespace platform {

// The primary screen in logical pixels, as the window system reports it.
QRect ScreenRect();
// Tests stand in their own screen; an empty function restores the real one.
void SetScreenRectSource(std::function<QRect()> source);

} // namespace platform
