#pragma once

#include "channels/playlist.h"

#include <optional>

namespace channels {

// Starts reading a playlist that will be asked for soon (the one on the command line), so that
// the reading overlaps the start of the windows. Reading stays bounded as ReadPlaylist's is.
void Prefetch(const QString& path);

// The playlist of an earlier Prefetch of exactly this path, waited for if still being read, and
// forgotten once taken; nothing when none was started.
std::optional<Playlist> TakePrefetched(const QString& path);

} // namespace channels
