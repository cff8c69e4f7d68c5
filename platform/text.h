#pragma once

#include <QString>

namespace platform {

// Removes leading and trailing blanks (U+0020) only, as the classic Trim does: tabs, newlines and
// other white space stay part of the text.
inline QString Trim(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace platform
