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
        return rows_[index.row()];
    return {};
}

Qt::ItemFlags ListRows::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void ListRows::append(const QString& text) {
    if (count() == std::numeric_limits<int>::max())
        throw Error(QStringLiteral("内存不足"));
    beginInsertRows(QModelIndex(), count(), count());
    rows_.append(text);
    endInsertRows();
}

void ListRows::append(QStringList&& texts) {
    if (texts.isEmpty())
        return;
    if (texts.size() > std::numeric_limits<int>::max() - rows_.size())
        throw Error(QStringLiteral("内存不足"));
    const int first = count();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(texts.size()) - 1);
    if (rows_.isEmpty())
        rows_ = std::move(texts);
    else
        rows_.append(std::move(texts));
    endInsertRows();
}

void ListRows::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

} // namespace platform
