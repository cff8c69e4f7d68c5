/*
 * Opens the menu at the pointer in its own loop, unless a handler set by SetPopupMenuHandler is
 * given the menu and point instead.
 */
#include "platform/popup.h"

#include <QCursor>
#include <QMenu>

namespace platform {
namespace {

std::function<void(QMenu&, QPoint)>& handler() {
    static std::function<void(QMenu&, QPoint)> current;
    return current;
}

} // namespace

void PopupMenu(QMenu& menu) {
    // Taken once, so the handler and exec get the same point.
    const QPoint at = QCursor::pos();
    if (handler())
        handler()(menu, at);
    else
        menu.exec(at);
}

void SetPopupMenuHandler(std::function<void(QMenu&, QPoint)> newHandler) {
    handler() = std::move(newHandler);
}

} // namespace platform
