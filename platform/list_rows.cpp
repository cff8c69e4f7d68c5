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

QStringView ListRows::view(int row) const {
    const qsizetype start = row == 0 ? 0 : ends_[std::size_t(row) - 1];
    return QStringView(text_).sliced(start, ends_[std::size_t(row)] - start);
}

// A list box numbers its rows with an int.
void ListRows::check(qsizetype more, qsizetype characters) const {
    if (more > std::numeric_limits<int>::max() - qsizetype(ends_.size()) ||
        characters > std::numeric_limits<qsizetype>::max() / 4 - text_.size())
        throw Error(QStringLiteral("内存不足"));
}

void ListRows::append(const QString& text) {
    check(1, text.size());
    beginInsertRows(QModelIndex(), count(), count());
    text_.append(text);
    ends_.push_back(text_.size());
    endInsertRows();
}

void ListRows::append(QStringList&& texts) {
    if (texts.isEmpty())
        return;
    qsizetype characters = 0;
    for (const QString& text : texts)
        characters += text.size();
    check(texts.size(), characters);
    const int first = count();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(texts.size()) - 1);
    text_.reserve(text_.size() + characters);
    ends_.reserve(ends_.size() + std::size_t(texts.size()));
    for (const QString& text : texts) {
        text_.append(text);
        ends_.push_back(text_.size());
    }
    texts.clear();
    endInsertRows();
}

void ListRows::clear() {
    beginResetModel();
    // Swapped out rather than cleared, so that the memory of a long list goes with it.
    QString().swap(text_);
    std::vector<qsizetype>().swap(ends_);
    endResetModel();
}

} // namespace platform
