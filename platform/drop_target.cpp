/*
 * Bridges Qt's drag events to the classic handlers, running each handler through Dispatch so that
 * a throwing handler is logged instead of escaping the event loop.
 */
#include "platform/drop_target.h"

#include "platform/error.h"

#include <QDropEvent>

namespace platform {

void DropTarget::set(DragOverHandler over, DragDropHandler drop) {
    over_ = std::move(over);
    drop_ = std::move(drop);
}

void DropTarget::dragMove(QDragMoveEvent* event) const {
    int effect = vbDropEffectNone;
    if (over_)
        Dispatch([&] {
            DataObject dragged(event->mimeData());
            over_(dragged, effect);
        });
    // Any effect but copy refuses the drag, including none when there is no handler or it throws
    // before setting one.
    if (effect == vbDropEffectCopy) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DropTarget::drop(QDropEvent* event) const {
    if (!drop_)
        return;
    Dispatch([&] {
        DataObject dropped(event->mimeData());
        drop_(dropped);
    });
    // Accepted as a copy even when the handler threw.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace platform
