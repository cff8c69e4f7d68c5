#pragma once

#include <QRegion>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace desktop {

// The classic region data layout, little-endian throughout:
//   header, 32 bytes: dwSize (32), iType (1, rectangles), nCount, nRgnSize (0 or at least
//                     nCount * 16), rcBound (left, top, right, bottom)
//   then nCount rectangles (left, top, right, bottom), right and bottom exclusive.
// The rectangles come as regions keep them: in bands from top to bottom, left to right inside a
// band with gaps between them, none overlapping, none empty, all inside rcBound.
inline constexpr std::size_t RgnHeaderSize = 32;
inline constexpr std::size_t RgnRectSize = 16;
inline constexpr int RDH_RECTANGLES = 1;
// Window outlines live well inside these; anything beyond is not a file we wrote.
inline constexpr std::int32_t MaxRgnCoordinate = 16384;
inline constexpr std::size_t MaxRgnFileSize = 4 * 1024 * 1024;

// The region the bytes describe; nothing for bytes that break any rule above.
std::optional<QRegion> ParseRgnData(const char* data, std::size_t size);
// Reads a region file of at most MaxRgnFileSize bytes; nothing for a missing, unreadable, special
// or malformed file. Never waits: a pipe or device at the path is refused, not read.
std::optional<QRegion> ReadRgnData(const QString& path);

} // namespace desktop
