/*
 * Turns a region file into a platform region handle; it logs a warning and returns 0 when
 * ReadRgnData yields nothing.
 */
#include "desktop/window_region.h"

#include "desktop/log.h"
#include "desktop/region_data.h"

namespace desktop {

platform::HRGN LoadRgnData(const QString& path) {
    const std::optional<QRegion> region = ReadRgnData(path);
    if (!region) {
        qCWarning(desktopLog) << "no outline read from" << path;
        return 0;
    }
    return platform::CreateRegionHandle(*region);
}

} // namespace desktop
