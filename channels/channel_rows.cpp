#include "channels/channel_rows.h"

#include <QHash>

namespace channels {

namespace {

// The list takes any row whose name holds the mark for a category and refuses to play it, so a
// channel's own title must not carry the mark.
QString StationTitle(QString title, const QString& categoryMark) {
    if (categoryMark.isEmpty())
        return title;
    QString spaced = categoryMark;
    spaced.insert(1, u' ');
    while (title.contains(categoryMark))
        title.replace(categoryMark, spaced);
    return title;
}

} // namespace

void Rows::append(Rows&& more) {
    if (names.isEmpty()) {
        names = std::move(more.names);
        addresses = std::move(more.addresses);
        return;
    }
    names.append(std::move(more.names));
    addresses.append(std::move(more.addresses));
}

Rows MakeRows(QList<Channel>&& channels, const QString& categoryMark,
              const QString& stationIndent) {
    Rows rows;
    qsizetype groupCount = 0;
    QHash<QString, qsizetype> groupOf;
    QList<QString> groupNames;
    // Channels by group, as indexes into `channels`; group 0 holds those without a group.
    QList<QList<qsizetype>> members(1);
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const QString& group = channels[i].group;
        qsizetype slot = 0;
        if (!group.isEmpty()) {
            auto found = groupOf.constFind(group);
            if (found == groupOf.constEnd()) {
                found = groupOf.insert(group, ++groupCount);
                groupNames.append(group);
                members.append(QList<qsizetype>());
            }
            slot = *found;
        }
        members[slot].append(i);
    }
    const qsizetype count = channels.size() + groupCount;
    rows.names.reserve(count);
    rows.addresses.reserve(count);
    for (qsizetype slot = 0; slot < members.size(); ++slot) {
        if (slot > 0) {
            rows.names.append(categoryMark + groupNames[slot - 1]);
            rows.addresses.append(categoryMark);
        }
        for (qsizetype i : members[slot]) {
            Channel& channel = channels[i];
            rows.names.append(stationIndent + StationTitle(std::move(channel.title), categoryMark));
            rows.addresses.append(std::move(channel.address));
        }
    }
    return rows;
}

} // namespace channels
