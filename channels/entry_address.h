#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace channels {

enum class EntryForm {
    NotAnAddress,
    Url,  // an address of a network protocol we play, taken as it is
    Path, // a file path, absolute or relative to the playlist
};

// What the text of a playlist entry is, without making anything of it.
EntryForm FormOfEntry(QStringView text);

// The address of a playlist entry as the player gets it, or nothing when the text is neither an
// address of a network protocol we play nor a file path. Relative paths are found in `folder`.
std::optional<QString> EntryAddress(const QString& text, const QString& folder);

} // namespace channels
