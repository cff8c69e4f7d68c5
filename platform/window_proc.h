#pragma once

#include "platform/form.h"

#include <functional>
#include <memory>

namespace platform {

using UINT = unsigned;
using WPARAM = qintptr;
using LPARAM = qintptr;
using LRESULT = qintptr;
using WindowProcedure = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
// A procedure's "address": what SetWindowLong hands back and CallWindowProc calls.
using WNDPROC = std::shared_ptr<const WindowProcedure>;

inline constexpr int GWL_WNDPROC = -4;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr WPARAM HTCAPTION = 2;

WNDPROC MakeWndProc(WindowProcedure procedure);
// Replaces the window's message procedure and returns the one it had.
WNDPROC SetWindowLong(HWND window, int index, WNDPROC procedure);
LRESULT CallWindowProc(const WNDPROC& procedure, HWND window, UINT message, WPARAM wParam,
                       LPARAM lParam);
// Delivers a message to the window's current procedure; fails for a window that is gone.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What a window does with a message nobody else handled: a press on the title bar moves it.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ReleaseCapture();

} // namespace platform
