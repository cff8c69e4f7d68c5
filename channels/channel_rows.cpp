#include "channels/channel_rows.h"

#include <system_error>
#include <thread>
#include <vector>

namespace channels {

namespace {

// From this many channels on, the names and the addresses are written by two threads.
constexpr qsizetype SideBySideRows = 20000;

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
    // over as they are. Names and addresses are written side by side for a long list.
    Rows rows;
    auto writeNames = [&] {
        qsizetype characters = 0;
        for (qsizetype i = 0; i < count; ++i)
            characters += stationIndent.size() + channels.title(i).size();
        for (const QString& group : groupNames)
            characters += categoryMark.size() + group.size();
        rows.names.reserve(count + groupNames.size(), characters);
        for (std::size_t slot = 0; slot < slotCount; ++slot) {
            if (slot > 0) {
                QString& name = rows.names.text();
                name.append(categoryMark);
                name.append(groupNames[qsizetype(slot) - 1]);
                rows.names.endRow();
            }
            for (qsizetype at = firstOfSlot[slot]; at < firstOfSlot[slot + 1]; ++at) {
                const QStringView title = channels.title(order[std::size_t(at)]);
                QString& name = rows.names.text();
                name.append(stationIndent);
                if (!categoryMark.isEmpty() && title.contains(categoryMark.front()) &&
                    title.contains(categoryMark))
                    name.append(StationTitle(title.toString(), categoryMark));
                else
                    name.append(title);
                rows.names.endRow();
            }
        }
    };
    auto writeAddresses = [&] {
        qsizetype characters = categoryMark.size() * groupNames.size();
        for (qsizetype i = 0; i < count; ++i)
            characters += channels.address(i).size();
        rows.addresses.reserve(count + groupNames.size(), characters);
        for (std::size_t slot = 0; slot < slotCount; ++slot) {
            if (slot > 0)
                rows.addresses.append(categoryMark);
            for (qsizetype at = firstOfSlot[slot]; at < firstOfSlot[slot + 1]; ++at)
                rows.addresses.append(channels.address(order[std::size_t(at)]));
        }
    };
    std::thread other;
    if (count >= SideBySideRows) {
        try {
            other = std::thread(writeAddresses);
        } catch (const std::system_error&) {
        }
    }
    writeNames();
    if (other.joinable())
        other.join();
    else
        writeAddresses();
    channels = Channels();
    return rows;
}

} // namespace channels
