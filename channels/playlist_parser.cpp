#include "channels/entry_address.h"
#include "channels/line_text.h"
#include "channels/playlist.h"

#include <QHash>

#include <cstring>
#include <system_error>
#include <thread>

namespace channels {

namespace {

constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");
// From this size on a file is read in two halves at once.
constexpr qsizetype ParallelBytes = qsizetype(4) << 20;

// One line at a time, ending at LF, CRLF or CR. Neither UTF-8 nor GB18030 uses those bytes inside
// a character, so the bytes can be split before they are decoded.
class Lines {
public:
    explicit Lines(QByteArrayView bytes) : rest_(bytes) {}
    bool next(QByteArrayView& line) {
        if (rest_.isEmpty())
            return false;
        // Searched for with memchr, which takes many bytes at a step.
        const char* data = rest_.data();
        const void* newline = std::memchr(data, '\n', std::size_t(rest_.size()));
        qsizetype end = newline ? static_cast<const char*>(newline) - data : rest_.size();
        if (const void* ret = std::memchr(data, '\r', std::size_t(end)))
            end = static_cast<const char*>(ret) - data;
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
    qsizetype rest() const { return rest_.size(); }

private:
    QByteArrayView rest_;
    qsizetype number_ = 0;
};

bool StartsWith(QByteArrayView line, const char* tag) {
    return line.startsWith(QByteArrayView(tag));
}

// What an entry's tags say, as views into the file's bytes: only what is kept is decoded, once.
// The tags' syntax is ASCII, and no byte of a multi-byte UTF-8 or GB18030 character is a blank,
// a comma, a quote or an equals sign, so the bytes can be taken apart before they are decoded.
struct Attributes {
    QByteArrayView group;
    QByteArrayView tvgName;
};

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// `#EXTINF:<duration> key="value" key=value ...,<title>`. Quoted values may hold blanks and
// commas; the title is everything after the first comma outside quotes. Other attributes
// (tvg-id, tvg-logo and the rest) are passed over: nothing here shows them.
void ParseExtInf(QByteArrayView text, Attributes& attributes, QByteArrayView& title) {
    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size && !Blank(text[at]) && text[at] != ',')
        ++at; // the duration
    while (at < size) {
        const char c = text[at];
        if (c == ',') {
            title = text.sliced(at + 1).trimmed();
            return;
        }
        if (Blank(c)) {
            ++at;
            continue;
        }
        const qsizetype keyStart = at;
        while (at < size && text[at] != '=' && !Blank(text[at]) && text[at] != ',')
            ++at;
        const QByteArrayView key = text.sliced(keyStart, at - keyStart);
        if (at >= size || text[at] != '=')
            continue; // a word without a value
        ++at;
        QByteArrayView value;
        if (at < size && text[at] == '"') {
            const qsizetype close = text.indexOf('"', at + 1);
            const qsizetype end = close < 0 ? size : close;
            value = text.sliced(at + 1, end - at - 1);
            at = close < 0 ? size : close + 1;
        } else {
            const qsizetype valueStart = at;
            while (at < size && !Blank(text[at]) && text[at] != ',')
                ++at;
            value = text.sliced(valueStart, at - valueStart);
        }
        if (key.size() == 11 && key.compare("group-title", Qt::CaseInsensitive) == 0)
            attributes.group = value.trimmed();
        else if (key.size() == 8 && key.compare("tvg-name", Qt::CaseInsensitive) == 0)
            attributes.tvgName = value.trimmed();
    }
}

// Channels name their group by its bytes, mostly the same as their neighbour's, so each group's
// bytes are decoded once and the last group is kept at hand. Groups are numbered by their decoded
// name, so that two spellings that decode alike are one group.
class GroupNumbers {
public:
    GroupNumbers(const LineText& decode, Channels& channels)
        : decode_(decode), channels_(channels) {}
    int operator()(QByteArrayView bytes) {
        if (bytes.isEmpty())
            return 0;
        if (haveLast_ && bytes == QByteArrayView(lastBytes_))
            return last_;
        lastBytes_ = bytes.toByteArray();
        auto found = numbers_.constFind(lastBytes_);
        if (found == numbers_.constEnd())
            found = numbers_.insert(lastBytes_, channels_.group(decode_(bytes).trimmed()));
        last_ = *found;
        haveLast_ = true;
        return last_;
    }

private:
    const LineText& decode_;
    Channels& channels_;
    QHash<QByteArray, int> numbers_;
    QByteArray lastBytes_;
    int last_ = 0;
    bool haveLast_ = false;
};

// Trims blanks (QChar::isSpace, as QString::trimmed does) from the text after `start`, in place.
void TrimFrom(QString& text, qsizetype start) {
    qsizetype end = text.size();
    while (end > start && text.at(end - 1).isSpace())
        --end;
    qsizetype first = start;
    while (first < end && text.at(first).isSpace())
        ++first;
    if (first > start)
        text.remove(start, first - start);
    text.truncate(end - (first - start));
}

// The address of an entry, decoded to the end of the channels' address text; false when the
// line is no address, and then nothing is left there.
bool AddAddress(Channels& channels, const LineText& decode, QByteArrayView line,
                const QString& folder) {
    QString& text = channels.addressText();
    const qsizetype start = channels.addressStart();
    decode.appendTo(text, line);
    const QStringView written = QStringView(text).sliced(start);
    switch (FormOfEntry(written)) {
    case EntryForm::Url:
        return true;
    case EntryForm::NotAnAddress:
        break;
    case EntryForm::Path:
        if (std::optional<QString> path = EntryAddress(written.toString(), folder)) {
            text.truncate(start);
            text.append(*path);
            return true;
        }
        break;
    }
    text.truncate(start);
    return false;
}

// The entries of some whole lines of a playlist; `lineCount` tells how many lines they were.
Playlist ParseLines(QByteArrayView bytes, LineText::Encoding encoding, const QString& folder,
                    const std::atomic_bool* cancel, qsizetype& lineCount) {
    Playlist playlist;
    Channels& channels = playlist.channels;
    const LineText decode(encoding);

    // What the tags before an address said about it.
    bool described = false;
    bool dropEntry = false;
    Attributes attributes;
    QByteArrayView title;
    QByteArrayView extGroup;
    GroupNumbers groupNumbers(decode, channels);

    auto reset = [&] {
        described = false;
        dropEntry = false;
        attributes = Attributes();
        title = {};
        extGroup = {};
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
            reset();
            dropEntry = StartsWith(line, "#EXTINF:");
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
                const QByteArrayView group = extGroup;
                reset();
                extGroup = group;
                described = true;
                ParseExtInf(trimmed.sliced(8), attributes, title);
            } else if (StartsWith(trimmed, "#EXTGRP:")) {
                extGroup = trimmed.sliced(8).trimmed();
            }
            continue;
        }
        if (dropEntry) {
            reset();
            continue;
        }
        if (!AddAddress(channels, decode, trimmed, folder)) {
            playlist.skipped.append({lines.number(), Problem::NotAnAddress});
            reset();
            continue;
        }
        QString& titleText = channels.titleText();
        const qsizetype titleStart = channels.titleStart();
        if (described) {
            decode.appendTo(titleText, title.isEmpty() ? attributes.tvgName : title);
            TrimFrom(titleText, titleStart);
        }
        if (titleText.size() == titleStart)
            titleText.append(QStringView(channels.addressText()).sliced(channels.addressStart()));
        channels.add(groupNumbers(attributes.group.isEmpty() ? extGroup : attributes.group));
        reset();
    }
    lineCount = lines.number();
    return playlist;
}

// Where a long file can be cut in two for two threads: at the start of a line that follows an
// address, where an entry has just ended and no tag before it carries over. The whole length
// when there is no such place after the middle.
qsizetype SplitPoint(QByteArrayView bytes) {
    Lines lines(bytes.sliced(bytes.size() / 2));
    QByteArrayView line;
    lines.next(line); // most likely the middle of a line
    while (lines.next(line)) {
        const QByteArrayView trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith('#') && line.size() <= MaxLineBytes)
            return bytes.size() - lines.rest();
    }
    return bytes.size();
}

} // namespace

Playlist ParsePlaylist(QByteArrayView bytes, const QString& folder,
                       const std::atomic_bool* cancel) {
    const bool bom = bytes.startsWith(Utf8Bom);
    if (bom)
        bytes = bytes.sliced(Utf8Bom.size());
    const LineText::Encoding encoding =
        bom || bytes.isValidUtf8() ? LineText::Utf8 : LineText::Gb18030;

    // A long list is read by two threads, one half each, which the machine's two cores run side
    // by side; the halves are joined as if read in one pass.
    const qsizetype split = bytes.size() >= ParallelBytes ? SplitPoint(bytes) : bytes.size();
    Playlist playlist;
    Playlist second;
    qsizetype firstLines = 0;
    qsizetype secondLines = 0;
    bool parallel = false;
    std::thread other;
    if (split < bytes.size()) {
        try {
            other = std::thread([&] {
                second = ParseLines(bytes.sliced(split), encoding, folder, cancel, secondLines);
            });
            parallel = true;
        } catch (const std::system_error&) {
        }
    }
    playlist =
        ParseLines(parallel ? bytes.first(split) : bytes, encoding, folder, cancel, firstLines);
    if (parallel) {
        other.join();
        if (second.problem != Problem::None || second.isStream)
            return second;
    }
    if (playlist.problem != Problem::None || playlist.isStream)
        return playlist;
    if (parallel) {
        for (SkippedEntry& skipped : second.skipped)
            skipped.line += firstLines;
        playlist.skipped.append(std::move(second.skipped));
        playlist.channels.append(std::move(second.channels));
    }
    playlist.channels.squeeze();
    if (playlist.channels.isEmpty())
        playlist.problem = Problem::NoChannels;
    return playlist;
}

} // namespace channels
