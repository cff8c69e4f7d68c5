#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace platform {

// The rows of a list box: plain texts, appended at the end or removed all at once.
class ListRows : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const QString& text(int row) const { return rows_[row]; }
    int count() const { return static_cast<int>(rows_.size()); }
    void append(const QString& text);
    // Many rows in one change, which the view lays out once.
    void append(QStringList&& texts);
    void clear();

private:
    QStringList rows_;
};

} // namespace platform
