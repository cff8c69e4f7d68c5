#pragma once

#include "platform/window_proc.h"

#include <QByteArray>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <memory>

namespace platform {

// An icon picture as the tray record carries it: a 32-bit number standing for a QIcon.
using HICON = std::uint32_t;

inline constexpr UINT NIM_ADD = 0;
inline constexpr UINT NIM_MODIFY = 1;
inline constexpr UINT NIM_DELETE = 2;
inline constexpr std::uint32_t NIF_MESSAGE = 1;
inline constexpr std::uint32_t NIF_ICON = 2;
inline constexpr std::uint32_t NIF_TIP = 4;

// The tray icon record in its first, 88-byte ANSI form: 32-bit fields, the window handle cut to
// 32 bits, and a 64-byte tip in the ANSI code page (936), ended by a NUL.
struct NOTIFYICONDATA {
    std::uint32_t cbSize = 0;
    std::uint32_t hWnd = 0;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    HICON hIcon = 0;
    char szTip[64] = {};
};
static_assert(sizeof(NOTIFYICONDATA) == 88, "the record is the 88-byte ANSI form");

// Adds, changes or deletes the tray icon that the record's hWnd and uID name. Clicks on the icon
// arrive later as SendMessage(hWnd, uCallbackMessage, uID, WM_LBUTTONUP / WM_RBUTTONUP / ...).
bool Shell_NotifyIcon(UINT message, const NOTIFYICONDATA& data);

// Where Shell_NotifyIcon goes: the desktop's tray by default, a recorder in tests.
class NotifyIconBackend {
public:
    virtual ~NotifyIconBackend() = default;
    virtual bool NotifyIcon(UINT message, const NOTIFYICONDATA& data) = 0;
    virtual bool HostPresent() = 0;
};

// Whether the desktop has somewhere to show the icon now: an XEmbed tray, or a host of
// StatusNotifierItems. Many desktops have neither.
bool NotifyIconHostPresent();
// Replaces the backend for the rest of the process; null restores the desktop's tray.
void InstallNotifyIconBackend(std::unique_ptr<NotifyIconBackend> replacement);

// The handle of an icon picture; the same picture always gets the same handle.
HICON IconHandle(const QIcon& icon);
// The picture behind a handle; the null icon for 0 or an unknown handle.
QIcon IconFromHandle(HICON handle);

// The ANSI code page (936, GBK) of the tray record's texts. ToAnsiCodePage takes whole characters
// only, as many as fit in maxBytes; a character the code page lacks becomes '?'.
QByteArray ToAnsiCodePage(const QString& text, qsizetype maxBytes);
// Decodes up to the first NUL; a broken byte sequence becomes U+FFFD.
QString FromAnsiCodePage(const char* bytes, qsizetype size);

} // namespace platform
