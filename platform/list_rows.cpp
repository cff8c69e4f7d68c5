/*
 * Serves a flat, read-only list model over TextRows, and signals every change to views as an
 * insertion at the end or a reset.
 */
#include "platform/list_rows.h"

#include "platform/error.h"

#include <limits>

namespace platform {

int ListRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ListRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return text(index.row());
    return {};
}

Qt::ItemFlags ListRows::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// A list box numbers its rows with an int.
void ListRows::check(qsizetype more, qsizetype characters) const {
    // Throws before any change when the row count would pass int's maximum or the total characters
    // would pass a quarter of qsizetype's maximum, so a failed append leaves the list as it was.
    if (more > std::numeric_limits<int>::max() - rows_.count() ||
        characters > std::numeric_limits<qsizetype>::max() / 4 - rows_.characters())
        throw Error(QStringLiteral("内存不足"));
}

void ListRows::append(const QString& text) {
    check(1, text.size());
    beginInsertRows(QModelIndex(), count(), count());
    rows_.append(QStringView(text));
    endInsertRows();
}

void ListRows::append(TextRows&& rows) {
    // An empty batch signals nothing, since an insertion of zero rows would end before it begins.
    if (rows.isEmpty())
        return;
    check(rows.count(), rows.characters());
    const int first = count();
    // With 5 rows and 3 appended, rows 5 through 7 are announced.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.count()) - 1);
    rows_.append(std::move(rows));
    endInsertRows();
}

void ListRows::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

} // namespace platform
