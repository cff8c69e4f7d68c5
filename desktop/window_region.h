#pragma once

#include "platform/region.h"

#include <QString>

namespace desktop {

// Reads a region file (classic region data: a 32-byte header, then rectangles) into a region
// handle; 0 for a missing, unreadable or malformed file.
platform::HRGN LoadRgnData(const QString& path);

} // namespace desktop
