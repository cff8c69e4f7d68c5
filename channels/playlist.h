#pragma once

#include "platform/text_rows.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

// Extended M3U channel lists, read as untrusted input: the reader never trusts a size, a line or an
// address it finds, and it says what it left out instead of handing back a shorter list in
// silence.
namespace channels {

// Why a whole file, or one entry of it, was left out.
enum class Problem {
    None,
    Missing,      // gone between listing and reading, or never there
    CannotOpen,   // no permission, or another refusal of the system
    NotAFile,     // a folder, a FIFO, a device
    TooLarge,     // over MaxFileBytes
    ReadFailed,   // an error while reading
    NoChannels,   // read whole, but it names no channel
    LineTooLong,  // one entry whose line is over MaxLineBytes
    NotAnAddress, // one entry whose address is neither a URL we play nor a path
};

inline constexpr qsizetype MaxFileBytes = qsizetype(64) * 1024 * 1024;
inline constexpr qsizetype MaxLineBytes = qsizetype(64) * 1024;

struct Channel {
    QString title;
    QString address;
    QString group; // empty: no group
};

// The channels of a playlist in file order. Their texts are kept end to end rather than as a
// string each: a list of 200,000 channels is read without an allocation a channel.
class Channels {
public:
    qsizetype size() const { return titles_.count(); }
    bool isEmpty() const { return titles_.isEmpty(); }
    // One channel's texts, copied out.
    Channel operator[](qsizetype i) const;
    QStringView title(qsizetype i) const { return titles_.at(i); }
    QStringView address(qsizetype i) const { return addresses_.at(i); }
    // 0 for a channel without a group, else 1 + its group's place in groupNames().
    int groupNumber(qsizetype i) const { return groups_[std::size_t(i)]; }
    // In the order of each group's first channel.
    const QStringList& groupNames() const { return groupNames_; }

    // The channel being made: its address and title are written to the ends of these texts,
    // then closed by add() or dropped by discard().
    QString& addressText() { return addresses_.text(); }
    QString& titleText() { return titles_.text(); }
    qsizetype addressStart() const { return addresses_.rowStart(); }
    qsizetype titleStart() const { return titles_.rowStart(); }
    void add(int groupNumber);
    void discard();
    // The number of a group's name, numbered in the order they come.
    int group(const QString& name);
    void squeeze();
    // Joins the channels that follow these in the file.
    void append(Channels&& more);

private:
    platform::TextRows titles_;
    platform::TextRows addresses_;
    std::vector<int> groups_;
    QStringList groupNames_;
    QHash<QString, int> groupNumbers_;
};

struct SkippedEntry {
    qsizetype line; // 1-based line number in the file
    Problem problem;
};

struct Playlist {
    Problem problem = Problem::None; // set when the whole file was refused
    // An HLS media playlist: a stream to play as it is, never a list of channels.
    bool isStream = false;
    Channels channels;
    QList<SkippedEntry> skipped;
};

// Whether a dropped or given file is taken for a channel list (by its name: .m3u or .m3u8).
bool IsPlaylistPath(const QString& path);

// Parses the bytes of a playlist whose relative entries are found in `folder`; `cancel`, when set,
// ends the work early with ReadFailed.
Playlist ParsePlaylist(QByteArrayView bytes, const QString& folder,
                       const std::atomic_bool* cancel = nullptr);

// Reads and parses a playlist file. Only regular files are opened for reading, so a FIFO or a
// device never blocks the reader; `cancel`, when set, ends a long read early with ReadFailed.
Playlist ReadPlaylist(const QString& path, const std::atomic_bool* cancel = nullptr);

} // namespace channels
