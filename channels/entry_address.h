#pragma once

#include <QString>

#include <optional>

namespace channels {

// The address of a playlist entry as the player gets it, or nothing when the text is neither an
// address of a network protocol we play nor a file path. Relative paths are found in `folder`.
std::optional<QString> EntryAddress(const QString& text, const QString& folder);

} // namespace channels
