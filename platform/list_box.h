#pragma once

#include "platform/drop_target.h"
#include "platform/list_rows.h"

#include <QElapsedTimer>
#include <QListView>

#include <functional>

namespace platform {

// A list box with the classic index rules: ListIndex is -1 for no selection, setting it outside
// -1..ListCount-1 fails and leaves the selection, and reading a row that does not exist gives the
// empty text. Click fires on every change of the selection, by the user or by code. Every row has
// the same height, whatever its text, so that hundreds of thousands of rows stay cheap.
class ListBox : public QListView {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

    void AddItem(const QString& text);
    // Appends many rows as one change; the same as AddItem for each, in order.
    void AddItems(const QStringList& texts);
    void AddRows(TextRows rows);
    void Clear();
    int ListCount() const { return rows_.count(); }
    QString List(int index) const;
    int ListIndex() const;
    void setListIndex(int index);
    QString Text() const { return List(ListIndex()); }
    // Counts the times the list was emptied, so that rows read for a list that has since been
    // replaced can be told apart.
    quint64 Clears() const { return clears_; }

    // Accepting drops is only on for lists that have drop handlers.
    void setDropHandlers(DragOverHandler over, DragDropHandler drop);

    // Typing selects the next row whose name starts with what was typed within a second; the
    // name is what this gives for a row's text (the whole text when unset).
    std::function<QStringView(QStringView text)> SearchName;

    std::function<void()> Click;
    std::function<void()> DblClick;

    void keyboardSearch(const QString& search) override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool Matches(int row, const QString& typed) const;

    ListRows rows_;
    DropTarget drops_;
    quint64 clears_ = 0;
    QString typed_;
    QElapsedTimer lastKey_;
};

} // namespace platform
