#include "channels/channel_rows.h"

#include <vector>

namespace channels {

namespace {

// The list takes any row whose name holds the mark for a category and refuses to play it, so a
// channel's own title must not carry the mark.
QString StationTitle(QString title, const QString& categoryMark) {
    QString spaced = categoryMark;
    spaced.insert(1, u' ');
    while (title.contains(categoryMark))
        title.replace(categoryMark, spaced);
    return title;
}

} // namespace

void Rows::append(const QString& name, const QString& address) {
    names.append(name);
    addresses.append(address);
}

void Rows::append(Rows&& more) {
    names.append(std::move(more.names));
    addresses.append(std::move(more.addresses));
}

Rows MakeRows(Channels&& channels, const QString& categoryMark, const QString& stationIndent) {
    const qsizetype count = channels.size();
    const QStringList& groupNames = channels.groupNames();
    const std::size_t slotCount = std::size_t(groupNames.size()) + 1; // slot 0: no group

    // Channels in row order, by a counting sort on their group that keeps the file's order
    // within each group.
    std::vector<qsizetype> firstOfSlot(slotCount + 1, 0);
    for (qsizetype i = 0; i < count; ++i)
        ++firstOfSlot[std::size_t(channels.groupNumber(i)) + 1];
    for (std::size_t slot = 1; slot <= slotCount; ++slot)
        firstOfSlot[slot] += firstOfSlot[slot - 1];
    std::vector<qsizetype> order(static_cast<std::size_t>(count));
    {
        std::vector<qsizetype> next(firstOfSlot.begin(), firstOfSlot.end() - 1);
        for (qsizetype i = 0; i < count; ++i)
            order[std::size_t(next[std::size_t(channels.groupNumber(i))]++)] = i;
    }

    // The rows' texts are written once, end to end, in their final order: the list takes them
    // over as they are.
    Rows rows;
    qsizetype nameCharacters = 0;
    qsizetype addressCharacters = 0;
    for (qsizetype i = 0; i < count; ++i) {
        nameCharacters += stationIndent.size() + channels.title(i).size();
        addressCharacters += channels.address(i).size();
    }
    for (const QString& group : groupNames) {
        nameCharacters += categoryMark.size() + group.size();
        addressCharacters += categoryMark.size();
    }
    rows.names.reserve(count + groupNames.size(), nameCharacters);
    rows.addresses.reserve(count + groupNames.size(), addressCharacters);
    for (std::size_t slot = 0; slot < slotCount; ++slot) {
        if (slot > 0) {
            QString& name = rows.names.text();
            name.append(categoryMark);
            name.append(groupNames[qsizetype(slot) - 1]);
            rows.names.endRow();
            rows.addresses.append(categoryMark);
        }
        for (qsizetype at = firstOfSlot[slot]; at < firstOfSlot[slot + 1]; ++at) {
            const qsizetype i = order[std::size_t(at)];
            const QStringView title = channels.title(i);
            QString& name = rows.names.text();
            name.append(stationIndent);
            if (!categoryMark.isEmpty() && title.contains(categoryMark))
                name.append(StationTitle(title.toString(), categoryMark));
            else
                name.append(title);
            rows.names.endRow();
            rows.addresses.append(channels.address(i));
        }
    }
    channels = Channels();
    return rows;
}

} // namespace channels
