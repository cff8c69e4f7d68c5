#pragma once

class QWidget;

namespace platform {

// Moves a top-level window with the mouse while the left button stays down, as a press on a title
// bar does. Without a held left button there is nothing to follow, so nothing happens.
void BeginWindowMove(QWidget& window);

} // namespace platform
