#pragma once

#include "platform/text_rows.h"

#include <QAbstractListModel>
#include <QStringList>

namespace platform {

// The rows of a list box: plain texts, appended at the end or removed all at once, kept end to end
// in one text (TextRows).
class ListRows : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringView view(int row) const { return rows_.at(row); }
    QString text(int row) const { return view(row).toString(); }
    int count() const { return static_cast<int>(rows_.count()); }
    void append(const QString& text);
    // Many rows in one change, which the view lays out once. Rows given to an empty list are
    // taken over as they are, without a copy.
    void append(TextRows&& rows);
    void clear();

private:
    void check(qsizetype more, qsizetype characters) const;

    TextRows rows_;
};

} // namespace platform
