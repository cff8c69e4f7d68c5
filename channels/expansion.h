#pragma once

#include "channels/channel_rows.h"
#include "channels/playlist.h"

#include <QStringList>

#include <atomic>

namespace channels {

// What happened to one file that did not come through whole.
struct FileReport {
    QString path;
    Problem problem = Problem::None; // None: read, but with entries left out
    QList<SkippedEntry> skipped;
};

struct Expansion {
    Rows rows;
    QList<FileReport> reports;
};

// Rows for dropped or given files, in their order: each playlist expands in place, any other file
// (an HLS media playlist too) is one row whose name and address are its path. Empty paths are
// passed over.
Expansion ExpandPaths(const QStringList& paths, const QString& categoryMark,
                      const QString& stationIndent, const std::atomic_bool* cancel = nullptr);

// The viewer's own channel folder: $XDG_CONFIG_HOME/vevedovodo/channels.
QString ChannelFolder();

// The playlists of a folder (anything named *.m3u or *.m3u8, so that one that cannot be read is
// reported rather than missed), by file name in code-point order.
QStringList FolderPlaylists(const QString& folder);

} // namespace channels
