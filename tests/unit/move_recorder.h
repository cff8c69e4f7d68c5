#pragma once

#include "fakes.h"
#include "platform/form.h"
#include "platform/window_proc.h"

// Puts a procedure in front of a window's message procedure that writes "move" into the journal
// for every press on the title bar (the message with which a window move starts) and hands every
// message on, so the order of the move step among the other calls can be checked.
inline void RecordMoveSteps(platform::Form& form) {
    auto previous = std::make_shared<platform::WNDPROC>();
    *previous = platform::SetWindowLong(
        form.hWnd(), platform::GWL_WNDPROC,
        platform::MakeWndProc([previous](platform::HWND window, platform::UINT message,
                                         platform::WPARAM wParam, platform::LPARAM lParam) {
            if (message == platform::WM_NCLBUTTONDOWN && wParam == platform::HTCAPTION)
                Journal::get().add(QStringLiteral("move"));
            return platform::CallWindowProc(*previous, window, message, wParam, lParam);
        }));
}
