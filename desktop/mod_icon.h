#pragma once

#include "platform/notify_icon.h"
#include "platform/window_proc.h"

#include <QPointer>
#include <QString>

class QMenu;

// The tray icon and its hook on the main window's messages.
namespace modIcon {

// Tray clicks arrive at the main window as this message, the button in lParam.
inline constexpr platform::UINT TrayCallbackMessage = platform::WM_USER + 1001;

// The module's values: written by AddTrayIcon, kept until the process ends.
extern QPointer<platform::Form> TrayForm;
extern QPointer<QMenu> TrayMenu;
extern platform::WNDPROC PrevWndProc;
extern platform::NOTIFYICONDATA TrayData;

void AddTrayIcon(platform::Form& form, QMenu& menu);
void SetTrayTip(const QString& tip);
void RemoveTrayIcon();
platform::LRESULT TrayWindowProc(platform::HWND hWnd, platform::UINT msg, platform::WPARAM wParam,
                                 platform::LPARAM lParam);

} // namespace modIcon
