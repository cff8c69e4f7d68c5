// Feeds arbitrary bytes to the playlist reader, through a real file as the program reads it, and
// makes rows of what it accepts. Whatever the bytes, the reader must return without a crash, a
// leak, a hang or an out-of-bounds read; every channel it accepts has an address that is a path
// or a URL of a played scheme, and the rows stay row for row.

#include "channels/channel_rows.h"
#include "channels/playlist.h"
#include "memory_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Says which promise broke before the fuzzer keeps the input.
void Check(bool condition, int line) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_playlist: check at line %d failed\n", line);
        std::abort();
    }
}
#define check(condition) Check((condition), __LINE__)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = MemoryFileWith("list.m3u", data, size);

    channels::Playlist fromFile = channels::ReadPlaylist(path);
    const channels::Playlist fromBytes = channels::ParsePlaylist(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)),
        QStringLiteral("/proc/self/fd"));
    check(fromFile.problem == fromBytes.problem && fromFile.isStream == fromBytes.isStream);
    check(fromFile.channels.size() == fromBytes.channels.size());
    check(fromFile.skipped.size() == fromBytes.skipped.size());
    if (fromFile.isStream)
        check(fromFile.channels.isEmpty() && fromFile.problem == channels::Problem::None);
    check((fromFile.problem == channels::Problem::NoChannels) == fromFile.channels.isEmpty() ||
          fromFile.isStream);

    qsizetype previousLine = 0;
    for (const channels::SkippedEntry& skipped : fromFile.skipped) {
        check(skipped.line > previousLine);
        previousLine = skipped.line;
    }
    const QString mark = QStringLiteral(">>");
    for (qsizetype i = 0; i < fromFile.channels.size(); ++i) {
        const channels::Channel channel = fromFile.channels[i];
        check(channel.address == fromBytes.channels[i].address);
        check(!channel.title.isEmpty() && !channel.address.isEmpty());
        check(channel.address.startsWith(u'/') || channel.address.contains(QStringLiteral("://")));
        for (QChar c : channel.address)
            check(c.unicode() >= 0x20 && c.unicode() != 0x7F);
    }
    const qsizetype count = fromFile.channels.size();
    const channels::Rows rows =
        channels::MakeRows(std::move(fromFile.channels), mark, QStringLiteral("      "));
    check(rows.names.count() == rows.addresses.count() && rows.names.count() >= count);
    for (qsizetype i = 0; i < rows.names.count(); ++i) {
        // A row is a category exactly when its address is the mark, and only categories carry it.
        const bool category = rows.addresses.at(i) == mark;
        check(rows.names.at(i).contains(mark) == category);
        check(category ? rows.names.at(i).startsWith(mark) : rows.names.at(i).startsWith(u' '));
    }
    return 0;
}
