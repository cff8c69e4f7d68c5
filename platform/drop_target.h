#pragma once

#include "platform/data_object.h"

#include <functional>

class QDragMoveEvent;
class QDropEvent;

namespace platform {

using DragOverHandler = std::function<void(DataObject& data, int& effect)>;
using DragDropHandler = std::function<void(DataObject& data)>;

// The classic drag-over and drop handlers of a control, answering Qt's drag events: the drag is
// accepted (with the copy effect) only when the drag-over handler asks for a copy.
class DropTarget {
public:
    void set(DragOverHandler over, DragDropHandler drop);
    // For drag-enter events too: Qt's enter event is a move event.
    void dragMove(QDragMoveEvent* event) const;
    void drop(QDropEvent* event) const;

private:
    DragOverHandler over_;
    DragDropHandler drop_;
};

} // namespace platform
