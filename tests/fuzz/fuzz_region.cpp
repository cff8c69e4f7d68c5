// Feeds arbitrary bytes to the region-file reader, through a real file as the program reads it.
// Whatever the bytes, the reader must return without a crash, a leak, a hang or an out-of-bounds
// read, and a region it accepts must keep to what the file promised.

#include "desktop/region_data.h"
#include "memory_file.h"

#include <QRect>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

std::int32_t int32At(const std::uint8_t* at) {
    std::uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = MemoryFileWith("backbmp.rgn", data, size);

    const std::optional<QRegion> fromFile = desktop::ReadRgnData(path);
    const std::optional<QRegion> fromBytes =
        desktop::ParseRgnData(reinterpret_cast<const char*>(data), size);
    if (fromFile.has_value() != fromBytes.has_value())
        std::abort();
    if (!fromFile)
        return 0;

    // Accepted: the header is whole, the region lies inside the bounds it names, and it holds
    // exactly the rectangles counted.
    if (size < desktop::RgnHeaderSize)
        std::abort();
    const QRect bound(QPoint(int32At(data + 16), int32At(data + 20)),
                      QPoint(int32At(data + 24) - 1, int32At(data + 28) - 1));
    const QRegion& region = *fromFile;
    if (region.isEmpty() || !bound.contains(region.boundingRect()))
        std::abort();
    if (region.rectCount() != int32At(data + 8) || *fromBytes != region)
        std::abort();
    // Use it as a window outline would be used.
    const QRegion clipped = region.intersected(QRect(0, 0, 640, 480)).translated(3, 3);
    (void)clipped.contains(QPoint(10, 10));
    return 0;
}
