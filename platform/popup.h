#pragma once

#include <QPoint>

#include <functional>

class QMenu;

namespace platform {

// Pops up `menu` at the mouse pointer and returns once it has closed and the chosen command has
// run, as a window's PopupMenu does.
void PopupMenu(QMenu& menu);
// Tests watch pop-ups instead of running a menu loop; an empty function restores the real one.
void SetPopupMenuHandler(std::function<void(QMenu&, QPoint)> handler);

} // namespace platform
