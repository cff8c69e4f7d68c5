#include "platform/list_box.h"

#include "platform/error.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QSignalBlocker>

namespace platform {

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true); // keeps long lists (thousands of dropped files) cheap to lay out
    connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        if (Click)
            Dispatch(Click);
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (DblClick)
            Dispatch(DblClick);
    });
}

void ListBox::AddItem(const QString& text) {
    addItem(text);
}

void ListBox::Clear() {
    // Emptying the list is no change of selection that anyone reacts to.
    const QSignalBlocker quiet(this);
    clear();
}

QString ListBox::List(int index) const {
    const QListWidgetItem* row = item(index);
    return row ? row->text() : QString();
}

void ListBox::setListIndex(int index) {
    if (index < -1 || index >= count())
        throw Error(QStringLiteral("无效的属性数组索引"));
    setCurrentRow(index);
}

void ListBox::setDropHandlers(DragOverHandler over, DragDropHandler drop) {
    drops_.set(std::move(over), std::move(drop));
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void ListBox::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void ListBox::dragMoveEvent(QDragMoveEvent* event) {
    drops_.dragMove(event);
}

void ListBox::dropEvent(QDropEvent* event) {
    drops_.drop(event);
}

} // namespace platform
