#pragma once

#include <QAbstractListModel>
#include <QStringList>

#include <vector>

namespace platform {

// The rows of a list box: plain texts, appended at the end or removed all at once. They are kept
// end to end in one text rather than as a string each: a list of 200,000 channels then costs
// its characters and one number a row, not an allocation a row.
class ListRows : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringView view(int row) const;
    QString text(int row) const { return view(row).toString(); }
    int count() const { return static_cast<int>(ends_.size()); }
    void append(const QString& text);
    // Many rows in one change, which the view lays out once.
    void append(QStringList&& texts);
    void clear();

private:
    void check(qsizetype more, qsizetype characters) const;

    QString text_;
    std::vector<qsizetype> ends_; // where each row ends in text_
};

} // namespace platform
