/*
 * Reads classic region data from a file and turns it into a QRegion. ReadRgnData opens the path
 * without blocking, accepts only a regular file of at most MaxRgnFileSize bytes, reads all of it
 * and hands the bytes to ParseRgnData. ParseRgnData checks the header, the sizes and each
 * rectangle's bounds and banding before it builds the region in one setRects call. Any broken rule
 * gives nullopt rather than a partial region.
 */
#include "desktop/region_data.h"

#include <QFile>
#include <QRect>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace desktop {
namespace {

// Builds the value least significant byte first, so the little-endian layout reads the same on any
// host; bytes 20 00 00 00 give 32.
std::int32_t int32At(const unsigned char* at) {
    const std::uint32_t value = std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 |
                                std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
    return static_cast<std::int32_t>(value);
}

std::uint32_t uint32At(const unsigned char* at) {
    return static_cast<std::uint32_t>(int32At(at));
}

struct Box {
    std::int32_t left, top, right, bottom;
};

Box boxAt(const unsigned char* at) {
    return {int32At(at), int32At(at + 4), int32At(at + 8), int32At(at + 12)};
}

bool sane(std::int32_t coordinate) {
    return coordinate >= -MaxRgnCoordinate && coordinate <= MaxRgnCoordinate;
}

// Requires each coordinate to be in range and the box not to be inverted. An empty box passes
// here, so an empty rcBound is allowed, while the rectangle loop rejects empty rectangles itself.
bool sane(const Box& box) {
    return sane(box.left) && sane(box.top) && sane(box.right) && sane(box.bottom) &&
           box.left <= box.right && box.top <= box.bottom;
}

// Owns a descriptor and closes it when it goes out of scope, so every early return in ReadRgnData
// closes the file; copying is deleted so the descriptor is closed only once.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::optional<QRegion> ParseRgnData(const char* data, std::size_t size) {
    if (data == nullptr || size < RgnHeaderSize || size > MaxRgnFileSize)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const std::uint32_t dwSize = uint32At(bytes);
    const std::uint32_t iType = uint32At(bytes + 4);
    const std::uint32_t nCount = uint32At(bytes + 8);
    const std::uint32_t nRgnSize = uint32At(bytes + 12);
    const Box bound = boxAt(bytes + 16);
    if (dwSize != RgnHeaderSize || iType != RDH_RECTANGLES || nCount == 0 || !sane(bound))
        return std::nullopt;
    // All sizes in 64 bits: a count near 2^32 must not wrap into something that looks small.
    const std::uint64_t rectBytes = std::uint64_t(nCount) * RgnRectSize;
    const std::uint64_t available = size - RgnHeaderSize;
    if (rectBytes > available)
        return std::nullopt;
    // An nRgnSize of 0 leaves the size unstated; any other value must cover the rectangles and fit
    // in the file. With nCount 2, which needs 32 bytes, an nRgnSize of 16 is refused, while 0 or
    // 32 passes if the file holds those bytes.
    if (nRgnSize != 0 && (nRgnSize < rectBytes || nRgnSize > available))
        return std::nullopt;

    std::vector<QRect> rects;
    rects.reserve(nCount); // bounded by the file size checked above
    Box previous{0, 0, 0, 0};
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const Box box = boxAt(bytes + RgnHeaderSize + std::size_t(i) * RgnRectSize);
        if (!sane(box) || box.left == box.right || box.top == box.bottom)
            return std::nullopt;
        if (box.left < bound.left || box.top < bound.top || box.right > bound.right ||
            box.bottom > bound.bottom)
            return std::nullopt;
        // Inside a band (same top and bottom) a rectangle must start to the right of the previous
        // one's right edge, and a new band must start at or below the previous bottom. After
        // {0,0,10,5}, {10,0,20,5} is refused because it touches, while {12,0,20,5} and {0,5,4,9}
        // pass.
        if (i > 0) {
            const bool sameBand = box.top == previous.top && box.bottom == previous.bottom;
            if (sameBand ? box.left <= previous.right : box.top < previous.bottom)
                return std::nullopt;
        }
        // QRect takes inclusive corners, so each exclusive edge loses one: {0,0,10,5} becomes a
        // rectangle 10 wide and 5 high.
        rects.emplace_back(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1));
        previous = box;
    }
    // The banding checked above is what QRegion requires of a ready-made list of rectangles;
    // building it this way costs one pass however many rectangles there are.
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

std::optional<QRegion> ReadRgnData(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return std::nullopt;
    // Non-blocking, so a pipe at the path cannot hold the window thread at open.
    const Fd file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return std::nullopt;
    // fstat on the open descriptor checks the very file that is then read, whatever the path names
    // afterwards.
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
        std::uint64_t(status.st_size) > MaxRgnFileSize)
        return std::nullopt;
    std::vector<char> bytes(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt; // shrank or failed while we read: not the file we measured
        filled += static_cast<std::size_t>(got);
    }
    return ParseRgnData(bytes.data(), bytes.size());
}

} // namespace desktop
