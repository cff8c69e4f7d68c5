#include "platform/list_box.h"

#include "platform/error.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace platform {

namespace {

constexpr qint64 TypingPause = 1000; // ms: keys typed closer together make one word

// A row is as high as a line of Latin or Chinese text in the list's font, whatever its own text:
// sized from its own text, a row of Latin letters came out a pixel lower than a row of Chinese,
// and the whole list changed height with the last row appended.
class UniformRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem sample = option;
        sample.features |= QStyleOptionViewItem::HasDisplay;
        sample.text = QStringLiteral("频A");
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        size.setHeight(
            style->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), widget).height());
        return size;
    }
};

} // namespace

ListBox::ListBox(QWidget* parent) : QListView(parent) {
    setModel(&rows_);
    setItemDelegate(new UniformRowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex&) {
                if (Click)
                    Dispatch(Click);
            });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && DblClick)
            Dispatch(DblClick);
    });
}

void ListBox::AddItem(const QString& text) {
    rows_.append(text);
}

void ListBox::AddItems(const QStringList& texts) {
    rows_.append(TextRows::fromList(texts));
}

void ListBox::AddRows(TextRows rows) {
    rows_.append(std::move(rows));
}

void ListBox::Clear() {
    // Emptying the list is no change of selection that anyone reacts to.
    const QSignalBlocker quiet(selectionModel());
    rows_.clear();
    ++clears_;
}

QString ListBox::List(int index) const {
    return index >= 0 && index < rows_.count() ? rows_.text(index) : QString();
}

int ListBox::ListIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ListBox::setListIndex(int index) {
    if (index < -1 || index >= ListCount())
        throw Error(QStringLiteral("无效的属性数组索引"));
    selectionModel()->setCurrentIndex(rows_.index(index), QItemSelectionModel::ClearAndSelect);
}

bool ListBox::Matches(int row, const QString& typed) const {
    const QStringView text = rows_.view(row);
    const QStringView name = SearchName ? SearchName(text) : text;
    return name.startsWith(typed, Qt::CaseInsensitive);
}

// As list boxes do: a new word looks from the row after the selection, a word that grows looks
// from the selection itself, and both wrap around once.
void ListBox::keyboardSearch(const QString& search) {
    if (search.isEmpty() || ListCount() == 0)
        return;
    const bool sameWord = lastKey_.isValid() && lastKey_.elapsed() < TypingPause;
    typed_ = sameWord ? typed_ + search : search;
    lastKey_.start();
    const int count = ListCount();
    const int current = ListIndex();
    // One character typed again and again steps through the rows that start with it.
    const bool repeated = typed_.size() > 1 && typed_.count(typed_.front()) == typed_.size();
    const QString& word = repeated ? search : typed_;
    const int start = current < 0 ? 0 : (sameWord && !repeated ? current : current + 1);
    for (int step = 0; step < count; ++step) {
        const int row = (start + step) % count;
        if (Matches(row, word)) {
            if (row != current)
                setListIndex(row);
            return;
        }
    }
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
