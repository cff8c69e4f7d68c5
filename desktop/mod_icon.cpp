#include "desktop/mod_icon.h"

namespace modIcon {

void AddTrayIcon(platform::Form&, QMenu&) {}
void SetTrayTip(const QString&) {}
void RemoveTrayIcon() {}
platform::LRESULT TrayWindowProc(platform::HWND hWnd, platform::UINT msg, platform::WPARAM wParam,
                                 platform::LPARAM lParam) {
    return platform::DefWindowProc(hWnd, msg, wParam, lParam);
}

} // namespace modIcon
