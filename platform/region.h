#pragma once

#include "platform/form.h"

#include <QRegion>

namespace platform {

using HRGN = qintptr;

// Hands a region to the platform and returns its handle; the handle belongs to whoever it is
// given to next.
HRGN CreateRegionHandle(const QRegion& region);
// Gives the window its outline; handle 0 gives it its full rectangle. The region then belongs to
// the window.
void SetWindowRgn(HWND window, HRGN region, bool redraw);

} // namespace platform
