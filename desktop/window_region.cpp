#include "desktop/window_region.h"

namespace desktop {

platform::HRGN LoadRgnData(const QString&) {
    return 0;
}

} // namespace desktop
