#include "desktop/mod_icon.h"

#include "desktop/desktop_texts.h"
#include "desktop/log.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/popup.h"

#include <QMenu>

#include <cstring>

namespace modIcon {

QPointer<platform::Form> TrayForm;
QPointer<QMenu> TrayMenu;
platform::WNDPROC PrevWndProc;
platform::NOTIFYICONDATA TrayData;

namespace {

// The hook's one "address", so that what SetWindowLong hands back later can be told apart.
const platform::WNDPROC& trayWindowProcAddress() {
    static const platform::WNDPROC address = platform::MakeWndProc(&TrayWindowProc);
    return address;
}

// A reference that was never set, or whose window is gone, fails like an unset object variable.
platform::Form& trayForm() {
    if (!TrayForm)
        throw platform::Error(QStringLiteral("对象变量未设置"));
    return *TrayForm;
}

QMenu& trayMenu() {
    if (!TrayMenu)
        throw platform::Error(QStringLiteral("对象变量未设置"));
    return *TrayMenu;
}

} // namespace

void AddTrayIcon(platform::Form& form, QMenu& menu) {
    TrayForm = &form;
    TrayMenu = &menu;
    PrevWndProc =
        platform::SetWindowLong(trayForm().hWnd(), platform::GWL_WNDPROC, trayWindowProcAddress());
    TrayData.uID = 0;
    TrayData.cbSize = sizeof TrayData;
    // The record keeps the handle in 32 bits; our handles are small numbers and fit.
    TrayData.hWnd = static_cast<std::uint32_t>(trayForm().hWnd());
    TrayData.hIcon = platform::IconHandle(trayForm().windowIcon());
    TrayData.uCallbackMessage = TrayCallbackMessage;
    TrayData.uFlags = platform::NIF_MESSAGE | platform::NIF_ICON;
    TrayData.cbSize = sizeof TrayData;
    platform::Shell_NotifyIcon(platform::NIM_ADD, TrayData);
}

// The tip field holds 64 bytes in code page 936. A text that would not fit is cut after its last
// whole character within 63 bytes, so the NUL always fits and no half character reaches the
// tray; the rest of the field is filled with blanks.
void SetTrayTip(const QString& tip) {
    const QByteArray encoded = platform::ToAnsiCodePage(tip, sizeof TrayData.szTip - 1);
    std::memset(TrayData.szTip, ' ', sizeof TrayData.szTip);
    std::memcpy(TrayData.szTip, encoded.constData(), static_cast<std::size_t>(encoded.size()));
    TrayData.szTip[encoded.size()] = '\0';
    TrayData.uFlags = platform::NIF_TIP;
    platform::Shell_NotifyIcon(platform::NIM_MODIFY, TrayData);
}

void RemoveTrayIcon() {
    TrayData.uFlags = 0;
    platform::Shell_NotifyIcon(platform::NIM_DELETE, TrayData);
    platform::SetWindowLong(trayForm().hWnd(), platform::GWL_WNDPROC, PrevWndProc);
}

// Looks at the tray callback only; every other message, and every other tray notification,
// goes on to the procedure the window had before.
platform::LRESULT TrayWindowProc(platform::HWND hWnd, platform::UINT msg, platform::WPARAM wParam,
                                 platform::LPARAM lParam) {
    try {
        if (msg == TrayCallbackMessage && lParam == platform::WM_LBUTTONUP) {
            trayForm().Show();
            return 0;
        }
        if (msg == TrayCallbackMessage && lParam == platform::WM_RBUTTONUP) {
            platform::PopupMenu(trayMenu());
            return 0;
        }
        return platform::CallWindowProc(PrevWndProc, hWnd, msg, wParam, lParam);
    } catch (const platform::Error& error) {
        qCWarning(desktopLog) << "tray hook:" << error.Description();
        platform::dialogs().MsgBox(error.Description(), platform::vbInformation,
                                   texts::desktop::AppTitle);
    } catch (const std::exception& error) {
        qCWarning(desktopLog) << "tray hook:" << error.what();
        platform::dialogs().MsgBox(QString::fromLocal8Bit(error.what()), platform::vbInformation,
                                   texts::desktop::AppTitle);
    }
    return 0;
}

} // namespace modIcon
