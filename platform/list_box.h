#pragma once

#include "platform/drop_target.h"

#include <QListWidget>

#include <functional>

namespace platform {

// A list box with the classic index rules: ListIndex is -1 for no selection, setting it outside
// -1..ListCount-1 fails and leaves the selection, and reading a row that does not exist gives the
// empty text. Click fires on every change of the selection, by the user or by code.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

    void AddItem(const QString& text);
    void Clear();
    int ListCount() const { return count(); }
    QString List(int index) const;
    int ListIndex() const { return currentRow(); }
    void setListIndex(int index);
    QString Text() const { return List(ListIndex()); }

    // Accepting drops is only on for lists that have drop handlers.
    void setDropHandlers(DragOverHandler over, DragDropHandler drop);

    std::function<void()> Click;
    std::function<void()> DblClick;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DropTarget drops_;
};

} // namespace platform
