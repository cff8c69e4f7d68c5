#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace platform {

// Many short texts kept end to end in one string, with where each one ends: 200,000 rows then
// cost their characters and one number a row, not an allocation a row. Rows are made by
// writing to the end of text() and closing the row there, so a text can be decoded straight
// into its place. Kept free of widgets, so that the playlist reader can fill it.
class TextRows {
public:
    qsizetype count() const { return qsizetype(ends_.size()); }
    bool isEmpty() const { return ends_.empty(); }
    qsizetype characters() const { return text_.size(); }

    QStringView at(qsizetype row) const {
        const qsizetype start = row == 0 ? 0 : ends_[std::size_t(row) - 1];
        return QStringView(text_).sliced(start, ends_[std::size_t(row)] - start);
    }

    void append(QStringView row) {
        text_.append(row);
        endRow();
    }
    // The text after the last row's end is the row being made.
    QString& text() { return text_; }
    qsizetype rowStart() const { return ends_.empty() ? 0 : ends_.back(); }
    void endRow() { ends_.push_back(text_.size()); }
    // Drops the row being made.
    void discardRow() { text_.truncate(rowStart()); }

    void reserve(qsizetype rows, qsizetype characters) {
        ends_.reserve(std::size_t(rows));
        text_.reserve(characters);
    }
    // Gives back room reserved for rows that never came.
    void squeeze() {
        text_.squeeze();
        ends_.shrink_to_fit();
    }

    // Joins `more` at the end; taken over whole, without a copy, when this holds nothing.
    void append(TextRows&& more) {
        if (ends_.empty() && text_.isEmpty()) {
            *this = std::move(more);
            return;
        }
        const qsizetype shift = text_.size();
        text_.append(more.text_);
        ends_.reserve(ends_.size() + more.ends_.size());
        for (qsizetype end : more.ends_)
            ends_.push_back(end + shift);
        more.clear();
    }

    // Swapped out rather than cleared, so that the memory of a long list goes with it.
    void clear() {
        QString().swap(text_);
        std::vector<qsizetype>().swap(ends_);
    }

    QStringList toList() const {
        QStringList list;
        list.reserve(count());
        for (qsizetype row = 0; row < count(); ++row)
            list.append(at(row).toString());
        return list;
    }
    static TextRows fromList(const QStringList& list) {
        TextRows rows;
        qsizetype characters = 0;
        for (const QString& row : list)
            characters += row.size();
        rows.reserve(list.size(), characters);
        for (const QString& row : list)
            rows.append(row);
        return rows;
    }

private:
    QString text_;
    std::vector<qsizetype> ends_;
};

} // namespace platform
