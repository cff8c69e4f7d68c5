#include "desktop/window_region.h"

#include "desktop/region_data.h"

namespace desktop {

platform::HRGN LoadRgnData(const QString& path) {
    const std::optional<QRegion> region = ReadRgnData(path);
    return region ? platform::CreateRegionHandle(*region) : 0;
}

} // namespace desktop
