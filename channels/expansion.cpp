/*
 * Turns given paths into rows and a report for each file that did not come through whole. A
 * playlist path is taken from TakePrefetched when that has it, else read from disk, then expanded
 * through MakeRows. Any other path, and an HLS stream, is one row. ChannelFolder and
 * FolderPlaylists supply the default folder and its sorted playlist paths.
 */
#include "channels/expansion.h"

#include "channels/prefetch.h"

#include <QDir>

#include <algorithm>

namespace channels {

Expansion ExpandPaths(const QStringList& paths, const QString& categoryMark,
                      const QString& stationIndent, const std::atomic_bool* cancel) {
    Expansion result;
    auto addFile = [&](const QString& path) { result.rows.append(path, path); };
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        if (!IsPlaylistPath(path)) {
            addFile(path);
            continue;
        }
        // When TakePrefetched holds a result for this path, it is used in place of reading the
        // file.
        std::optional<Playlist> early = TakePrefetched(path);
        Playlist playlist = early ? std::move(*early) : ReadPlaylist(path, cancel);
        if (playlist.isStream) {
            addFile(path);
            continue;
        }
        // A file gets a report when it was refused whole or when it lost single entries. Only a
        // file with no whole-file problem adds rows.
        if (playlist.problem != Problem::None || !playlist.skipped.isEmpty())
            result.reports.append({path, playlist.problem, playlist.skipped});
        if (playlist.problem == Problem::None)
            result.rows.append(MakeRows(std::move(playlist.channels), categoryMark, stationIndent));
    }
    return result;
}

QString ChannelFolder() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The desktop's rules for base folders (XDG) ignore a relative value.
    if (!config.startsWith(u'/'))
        config = QDir::homePath() + QLatin1String("/.config");
    return config + QLatin1String("/vevedovodo/channels");
}

QStringList FolderPlaylists(const QString& folder) {
    QDir dir(folder);
    // System is included so that special files named like playlists are listed too, and later
    // reported when they cannot be read.
    QStringList names = dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& name) { return !IsPlaylistPath(name); }),
                names.end());
    std::sort(names.begin(), names.end());
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names)
        paths.append(folder + u'/' + name); // a name may start with Qt's resource colon
    return paths;
}

} // namespace channels
