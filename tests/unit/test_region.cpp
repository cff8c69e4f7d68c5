/*
 * Checks how region files are read into a QRegion and become the main window's mask. Each file is
 * a 32-byte header of eight little-endian 32-bit fields followed by 16 bytes per rectangle. Rgn
 * writes such files by hand and RegionTest puts them into a temporary folder. The tests pass the
 * files to desktop::ParseRgnData, ReadRgnData and LoadRgnData, or point the application path at
 * them before frmMain() builds the window. Malformed, special or oversized files must give no
 * region, and the file the build makes must match the face picture pixel by pixel.
 */
#include "app_fixture.h"
#include "desktop/region_data.h"
#include "desktop/window_region.h"
#include "platform/shell.h"
#include "ui/skin/skin.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <functional>
#include <optional>

namespace {

// Region files written byte by byte here, independently of the program's reader.
struct Rgn {
    // The header is 32 bytes: these four fields and the four bound coordinates, 4 bytes each.
    std::uint32_t dwSize = 32, iType = 1;
    std::optional<std::uint32_t> nCount, nRgnSize; // by default what the rectangles take
    // Coordinates are left, top, right, bottom, with right and bottom exclusive: {10, 0, 90, 20}
    // covers 80 by 20 pixels from (10, 0).
    std::array<std::int32_t, 4> bound{0, 0, 100, 80};
    std::vector<std::array<std::int32_t, 4>> rects{
        {10, 0, 90, 20}, {0, 20, 40, 80}, {60, 20, 100, 80}};

    QByteArray bytes() const {
        QByteArray out;
        // Writes the low byte first. Casting to uint32 keeps negative int32 values as their
        // two's-complement bits, so INT32_MIN goes out as 00 00 00 80.
        const auto put = [&out](auto value) {
            const auto bits = std::uint32_t(value);
            for (int shift = 0; shift < 32; shift += 8)
                out.append(char((bits >> shift) & 0xFF));
        };
        // With no override the count matches the rectangles written, so the default file is 32 + 3
        // × 16 = 80 bytes.
        const std::uint32_t count = nCount.value_or(std::uint32_t(rects.size()));
        put(dwSize);
        put(iType);
        put(count);
        put(nRgnSize.value_or(count * 16u)); // wraps like the 32-bit field would
        for (std::int32_t v : bound)
            put(v);
        for (const auto& r : rects)
            for (std::int32_t v : r)
                put(v);
        return out;
    }
};

// What the three rectangles of the default file cover: a bar on top, two legs below.
QRegion defaultRegion() {
    return QRegion(10, 0, 80, 20) + QRegion(0, 20, 40, 60) + QRegion(60, 20, 40, 60);
}

class RegionTest : public AppTest {
protected:
    // Returns the path even when opening fails, and the EXPECT then reports the failure. The
    // default name is the file the main window picks up from the application folder.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("backbmp.rgn")) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // A fresh folder for each test, removed with the fixture, so files written by one test never
    // reach another.
    QTemporaryDir dir;
};

TEST_F(RegionTest, AWellFormedFileBecomesTheMainWindowsOutline) {
    platform::SetAppPath(dir.path());
    write(Rgn().bytes());
    FrmMain& main = frmMain();
    EXPECT_EQ(main.mask(), defaultRegion());
    // x = 50 lies between the left leg's right edge at 40 and the right leg's left edge at 60.
    EXPECT_FALSE(main.mask().contains(QPoint(50, 50))); // between the legs
    EXPECT_TRUE(main.mask().contains(QPoint(20, 50)));
}

TEST_F(RegionTest, WithoutAUsableFileTheMainWindowKeepsItsRectangleSilently) {
    // The folder does not exist, so no file is found. The mask stays empty, no message appears,
    // and loading still reaches its last journal entry.
    platform::SetAppPath(dir.path() + QStringLiteral("/no such folder"));
    FrmMain& main = frmMain();
    EXPECT_TRUE(main.mask().isEmpty());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(journal().last(), QStringLiteral("notifier.Notify")); // the load went on
}

TEST_F(RegionTest, MalformedFilesLoadAsNoRegion) {
    const auto with = [](const std::function<void(Rgn&)>& change) {
        Rgn rgn;
        change(rgn);
        return rgn.bytes();
    };
    // valid is 80 bytes, so left(31) cuts into the header, left(79) cuts the last rectangle and
    // left(32) keeps only the header.
    const QByteArray valid = Rgn().bytes();
    const struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"half a header", valid.left(31)},
        {"truncated in the last rectangle", valid.left(valid.size() - 1)},
        {"header without rectangles", valid.left(32)},
        {"wrong header size", with([](Rgn& r) { r.dwSize = 40; })},
        {"wrong region type", with([](Rgn& r) { r.iType = 2; })},
        {"no rectangles", with([](Rgn& r) { r.rects.clear(); })},
        {"count one more than the file holds", with([](Rgn& r) { r.nCount = 4; })},
        {"count near 2^32", with([](Rgn& r) { r.nCount = 0xFFFFFFFF; })},
        {"count times 16 wraps to 0", with([](Rgn& r) { r.nCount = 0x10000000; })},
        {"buffer size below the rectangles", with([](Rgn& r) { r.nRgnSize = 47; })},
        {"buffer size beyond the file", with([](Rgn& r) { r.nRgnSize = 64; })},
        {"huge bounds", with([](Rgn& r) {
             // Bounds near the int32 limit, far larger than the rectangles inside them.
             r.bound = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
         })},
        {"huge negative bounds", with([](Rgn& r) {
             // A width of 100 − INT32_MIN = 2147483748 does not fit in an int32.
             r.bound = {INT32_MIN, INT32_MIN, 100, 80};
         })},
        {"inverted bounds", with([](Rgn& r) {
             // Left 100 lies beyond right 0.
             r.bound = {100, 0, 0, 80};
         })},
        {"rectangle outside the bounds", with([](Rgn& r) { r.rects[2][2] = 101; })},
        {"inverted rectangle", with([](Rgn& r) {
             // Left 90 lies beyond right 10.
             r.rects[0] = {90, 0, 10, 20};
         })},
        {"empty rectangle", with([](Rgn& r) {
             // Left equals right, so this rectangle has width 0.
             r.rects[0] = {10, 0, 10, 20};
         })},
        {"overlap inside a band", with([](Rgn& r) { r.rects[2][0] = 30; })},
        {"bands out of order", with([](Rgn& r) { std::swap(r.rects[0], r.rects[1]); })},
        {"overlapping bands", with([](Rgn& r) { r.rects[0][3] = 21; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must fail both when parsed from memory and when loaded from a file, where 0
        // means no region.
        EXPECT_FALSE(desktop::ParseRgnData(c.bytes.constData(), std::size_t(c.bytes.size())));
        EXPECT_EQ(desktop::LoadRgnData(write(c.bytes)), 0);
    }
    // The same bytes well formed load, so each case above fails for its own reason only.
    const std::optional<QRegion> region = desktop::ReadRgnData(write(valid));
    ASSERT_TRUE(region);
    EXPECT_EQ(*region, defaultRegion());
    EXPECT_NE(desktop::LoadRgnData(write(valid)), 0);
}

TEST_F(RegionTest, MissingSpecialAndOversizedFilesLoadAsNoRegionWithoutWaiting) {
    // A missing file, a folder and an empty path must each give 0.
    EXPECT_EQ(desktop::LoadRgnData(dir.filePath(QStringLiteral("missing.rgn"))), 0);
    EXPECT_EQ(desktop::LoadRgnData(dir.path()), 0);
    EXPECT_EQ(desktop::LoadRgnData(QString()), 0);
    const QString pipe = dir.filePath(QStringLiteral("pipe.rgn"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(desktop::LoadRgnData(pipe), 0); // nobody writes to it: reading would hang
    EXPECT_LT(timer.elapsed(), 1000);
    // /dev/zero never ends, so a loader that reads until end of file would not return.
    EXPECT_EQ(desktop::LoadRgnData(QStringLiteral("/dev/zero")), 0);

    // A well-formed head on a file past the size limit.
    QByteArray big = Rgn().bytes();
    // Pads the file to exactly MaxRgnFileSize + 1 bytes: the 80 valid bytes plus MaxRgnFileSize −
    // 80 + 1 zeros.
    big.append(QByteArray(qsizetype(desktop::MaxRgnFileSize) - big.size() + 1, '\0'));
    EXPECT_EQ(desktop::LoadRgnData(write(big)), 0);
    const QString unreadable = write(Rgn().bytes(), QStringLiteral("locked.rgn"));
    // Clears every permission bit, so opening the file for reading fails for any user but root.
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    if (::geteuid() != 0) { // root reads it anyway
        EXPECT_EQ(desktop::LoadRgnData(unreadable), 0);
    }
}

// The file that the build makes must cut away exactly the face picture's lavender ground.
TEST_F(RegionTest, TheBuiltOutlineCoversEveryPixelOfTheFaceButTheGround) {
    // Path of the region file produced by the build, given as a compile-time macro.
    const QString path = QStringLiteral(VEVEDOVODO_BUILT_REGION_FILE);
    const std::optional<QRegion> region = desktop::ReadRgnData(path);
    ASSERT_TRUE(region) << path.toStdString();
    const QImage face = skin::FaceImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(face.size(), QSize(636, 563));
    int ground = 0;
    int mismatches = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
            // pixel() carries alpha and qRgb sets it to 255, so only opaque pixels of exactly this
            // colour count as ground.
            const bool isGround = face.pixel(x, y) == qRgb(212, 194, 244);
            ground += isGround;
            // A pixel counts as a mismatch when the region holds ground or leaves out face.
            mismatches += region->contains(QPoint(x, y)) == isGround;
        }
    EXPECT_EQ(mismatches, 0);
    // The ground is about a quarter of the picture, and the outline is no rectangle.
    EXPECT_GT(ground, face.width() * face.height() / 8);
    EXPECT_GT(region->rectCount(), 1);
    // Rows with equal runs share their rectangles, so the file stays small.
    EXPECT_LT(region->rectCount(), face.height());
    EXPECT_LT(QFileInfo(path).size(), 16 * 1024);

    // Pointing the application folder at the built file's folder makes the main window load that
    // file as its mask.
    platform::SetAppPath(QFileInfo(path).absolutePath());
    EXPECT_EQ(frmMain().mask(), *region);
}

} // namespace
