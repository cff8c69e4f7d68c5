/*
 * Emulates per-window message procedures for forms. A table maps each handle to its current
 * procedure, SendMessage dispatches to it, and a window with no entry uses a shared wrapper around
 * DefWindowProc. Procedures are shared pointers, so a chain built through SetWindowLong and
 * CallWindowProc keeps the earlier ones alive.
 */
#include "platform/window_proc.h"

#include "platform/error.h"
#include "platform/window_move.h"

#include <QWidget>

#include <unordered_map>

namespace platform {
namespace {

std::unordered_map<HWND, WNDPROC>& procedures() {
    static std::unordered_map<HWND, WNDPROC> table;
    return table;
}

const WNDPROC& defaultProcedure() {
    static const WNDPROC procedure = MakeWndProc(&DefWindowProc);
    return procedure;
}

Form& formOf(HWND window) {
    Form* form = FormFromHandle(window);
    if (!form)
        throw Error(QStringLiteral("无效的窗口句柄"));
    return *form;
}

} // namespace

WNDPROC MakeWndProc(WindowProcedure procedure) {
    return std::make_shared<const WindowProcedure>(std::move(procedure));
}

WNDPROC SetWindowLong(HWND window, int index, WNDPROC procedure) {
    // Called only for its throw, so an unknown handle fails before the table gains an entry.
    formOf(window);
    if (index != GWL_WNDPROC || !procedure)
        throw Error(QStringLiteral("参数错误"));
    auto& slot = procedures()[window];
    // The first replacement hands back the default wrapper rather than null, so the caller can
    // always chain to what it received.
    WNDPROC previous = slot ? slot : defaultProcedure();
    slot = std::move(procedure);
    return previous;
}

LRESULT CallWindowProc(const WNDPROC& procedure, HWND window, UINT message, WPARAM wParam,
                       LPARAM lParam) {
    if (!procedure)
        return DefWindowProc(window, message, wParam, lParam);
    return (*procedure)(window, message, wParam, lParam);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    formOf(window);
    const auto found = procedures().find(window);
    // Hold our own reference: the procedure may replace itself while it runs.
    const WNDPROC procedure = found != procedures().end() ? found->second : defaultProcedure();
    return CallWindowProc(procedure, window, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    // formOf throws for a handle that no longer names a form.
    if (message == WM_NCLBUTTONDOWN && wParam == HTCAPTION)
        BeginWindowMove(formOf(window));
    return 0;
}

void ReleaseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

} // namespace platform
