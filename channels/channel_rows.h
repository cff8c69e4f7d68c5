#pragma once

#include "channels/playlist.h"
#include "platform/text_rows.h"

namespace channels {

// Rows for the channel list pair: the shown names and the addresses, row for row.
struct Rows {
    platform::TextRows names;
    platform::TextRows addresses;

    qsizetype count() const { return names.count(); }
    bool isEmpty() const { return names.isEmpty(); }
    void append(const QString& name, const QString& address);
    void append(Rows&& more);
};

// A playlist's rows in the form of the built-in catalogue: channels without a group first, then
// each group as a category row (the mark and the group's name, the mark alone as its address)
// followed by its channels, indented. Groups come in the order of their first channel, channels
// in file order within their group.
Rows MakeRows(Channels&& channels, const QString& categoryMark, const QString& stationIndent);

} // namespace channels
