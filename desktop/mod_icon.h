#pragma once

#include "platform/window_proc.h"

#include <QString>

class QMenu;

// The tray icon and its hook on the main window's messages.
namespace modIcon {

void AddTrayIcon(platform::Form& form, QMenu& menu);
void SetTrayTip(const QString& tip);
void RemoveTrayIcon();
platform::LRESULT TrayWindowProc(platform::HWND hWnd, platform::UINT msg, platform::WPARAM wParam,
                                 platform::LPARAM lParam);

} // namespace modIcon
