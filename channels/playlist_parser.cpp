#include "channels/entry_address.h"
#include "channels/line_text.h"
#include "channels/playlist.h"

#include <QHash>

namespace channels {

namespace {

constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");

// One line at a time, ending at LF, CRLF or CR. Neither UTF-8 nor GB18030 uses those bytes inside
// a character, so the bytes can be split before they are decoded.
class Lines {
public:
    explicit Lines(QByteArrayView bytes) : rest_(bytes) {}
    bool next(QByteArrayView& line) {
        if (rest_.isEmpty())
            return false;
        qsizetype end = 0;
        while (end < rest_.size() && rest_[end] != '\n' && rest_[end] != '\r')
            ++end;
        line = rest_.first(end);
        qsizetype after = end;
        if (after < rest_.size()) {
            after += rest_[after] == '\r' && after + 1 < rest_.size() && rest_[after + 1] == '\n'
                         ? 2
                         : 1;
        }
        rest_ = rest_.sliced(after);
        ++number_;
        return true;
    }
    qsizetype number() const { return number_; }

private:
    QByteArrayView rest_;
    qsizetype number_ = 0;
};

bool StartsWith(QByteArrayView line, const char* tag) {
    return line.startsWith(QByteArrayView(tag));
}

struct Attributes {
    QString group;
    QString tvgName;
    QString tvgId;
    QString tvgLogo;
};

// `#EXTINF:<duration> key="value" key=value ...,<title>`. Quoted values may hold blanks and
// commas; the title is everything after the first comma outside quotes.
void ParseExtInf(QStringView text, Attributes& attributes, QString& title) {
    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size && text[at] != u' ' && text[at] != u'\t' && text[at] != u',')
        ++at; // the duration
    while (at < size) {
        const QChar c = text[at];
        if (c == u',') {
            title = text.sliced(at + 1).trimmed().toString();
            return;
        }
        if (c == u' ' || c == u'\t') {
            ++at;
            continue;
        }
        const qsizetype keyStart = at;
        while (at < size && text[at] != u'=' && text[at] != u' ' && text[at] != u'\t' &&
               text[at] != u',')
            ++at;
        const QStringView key = text.sliced(keyStart, at - keyStart);
        if (at >= size || text[at] != u'=')
            continue; // a word without a value
        ++at;
        QStringView value;
        if (at < size && text[at] == u'"') {
            const qsizetype close = text.indexOf(u'"', at + 1);
            const qsizetype end = close < 0 ? size : close;
            value = text.sliced(at + 1, end - at - 1);
            at = close < 0 ? size : close + 1;
        } else {
            const qsizetype valueStart = at;
            while (at < size && text[at] != u' ' && text[at] != u'\t' && text[at] != u',')
                ++at;
            value = text.sliced(valueStart, at - valueStart);
        }
        if (key.compare(u"group-title", Qt::CaseInsensitive) == 0)
            attributes.group = value.trimmed().toString();
        else if (key.compare(u"tvg-name", Qt::CaseInsensitive) == 0)
            attributes.tvgName = value.trimmed().toString();
        else if (key.compare(u"tvg-id", Qt::CaseInsensitive) == 0)
            attributes.tvgId = value.trimmed().toString();
        else if (key.compare(u"tvg-logo", Qt::CaseInsensitive) == 0)
            attributes.tvgLogo = value.trimmed().toString();
    }
}

} // namespace

Playlist ParsePlaylist(QByteArrayView bytes, const QString& folder,
                       const std::atomic_bool* cancel) {
    Playlist playlist;
    const bool bom = bytes.startsWith(Utf8Bom);
    if (bom)
        bytes = bytes.sliced(Utf8Bom.size());
    const LineText decode(bom || bytes.isValidUtf8() ? LineText::Utf8 : LineText::Gb18030);

    // What the tags before an address said about it.
    bool described = false;
    bool dropEntry = false;
    Attributes attributes;
    QString title;
    QString extGroup;
    // Every channel of one group shares one copy of its name.
    QHash<QString, QString> groupNames;

    auto reset = [&] {
        described = false;
        dropEntry = false;
        attributes = Attributes();
        title.clear();
        extGroup.clear();
    };

    Lines lines(bytes);
    QByteArrayView line;
    while (lines.next(line)) {
        if (cancel && lines.number() % 4096 == 0 && cancel->load(std::memory_order_relaxed)) {
            Playlist cancelled;
            cancelled.problem = Problem::ReadFailed;
            return cancelled;
        }
        if (line.size() > MaxLineBytes) {
            // An entry's tag or address that is too long loses the whole entry, not just the line.
            playlist.skipped.append({lines.number(), Problem::LineTooLong});
            if (line.startsWith('#')) {
                reset();
                dropEntry = StartsWith(line, "#EXTINF:");
            } else {
                reset();
            }
            continue;
        }
        const QByteArrayView trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith('#')) {
            if (StartsWith(trimmed, "#EXT-X-")) {
                Playlist stream;
                stream.isStream = true;
                return stream;
            }
            if (StartsWith(trimmed, "#EXTINF:")) {
                // A group named just before the entry's own tag still belongs to it.
                QString group = std::move(extGroup);
                reset();
                extGroup = std::move(group);
                described = true;
                ParseExtInf(decode(trimmed.sliced(8)), attributes, title);
            } else if (StartsWith(trimmed, "#EXTGRP:")) {
                extGroup = decode(trimmed.sliced(8)).trimmed();
            }
            continue;
        }
        if (dropEntry) {
            reset();
            continue;
        }
        std::optional<QString> address = EntryAddress(decode(trimmed), folder);
        if (!address) {
            playlist.skipped.append({lines.number(), Problem::NotAnAddress});
            reset();
            continue;
        }
        Channel channel;
        channel.address = std::move(*address);
        if (described) {
            channel.title = title.isEmpty() ? attributes.tvgName : title;
            channel.tvgId = attributes.tvgId;
            channel.tvgLogo = attributes.tvgLogo;
        }
        if (channel.title.isEmpty())
            channel.title = channel.address;
        const QString& group = attributes.group.isEmpty() ? extGroup : attributes.group;
        if (!group.isEmpty())
            channel.group = *groupNames.insert(group, groupNames.value(group, group));
        playlist.channels.append(std::move(channel));
        reset();
    }
    if (playlist.channels.isEmpty())
        playlist.problem = Problem::NoChannels;
    return playlist;
}

} // namespace channels
