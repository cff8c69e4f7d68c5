/*
 * Holds regions in a table by handle until SetWindowRgn gives one to a window as its mask, which
 * takes it out of the table.
 */
#include "platform/region.h"

#include "platform/error.h"

#include <unordered_map>

namespace platform {
namespace {

std::unordered_map<HRGN, QRegion>& regions() {
    static std::unordered_map<HRGN, QRegion> table;
    return table;
}

} // namespace

HRGN CreateRegionHandle(const QRegion& region) {
    static HRGN next = 0x2000;
    // Handles step by 4 from 0x2000, so the first is 0x2004.
    next += 4;
    regions().emplace(next, region);
    return next;
}

void SetWindowRgn(HWND window, HRGN region, bool redraw) {
    Form* form = FormFromHandle(window);
    if (!form)
        throw Error(QStringLiteral("无效的窗口句柄"));
    const auto found = regions().find(region);
    // A handle missing from the table, for instance one already given to a window, clears the mask
    // just as 0 does.
    if (region == 0 || found == regions().end()) {
        form->clearMask();
    } else {
        form->setMask(found->second);
        regions().erase(found);
    }
    if (redraw)
        form->update();
}

} // namespace platform
