// Makes "backbmp.rgn", the main window's outline, from the skin's face picture: every pixel that
// is not the lavender ground belongs to the window. Run by the build, so outline and picture
// never drift apart.

#include "ui/skin/skin.h"

#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr QRgb Ground = qRgb(212, 194, 244);

struct Run {
    int left, right; // right exclusive
    bool operator==(const Run&) const = default;
};

struct Rect {
    int left, top, right, bottom;
};

bool isGround(QRgb pixel) {
    return qAlpha(pixel) == 0 ||
           (qAlpha(pixel) == 255 && (pixel & 0xFFFFFFu) == (Ground & 0xFFFFFFu));
}

std::vector<Run> runsOfRow(const QImage& image, int y) {
    std::vector<Run> runs;
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width();) {
        if (isGround(row[x])) {
            ++x;
            continue;
        }
        const int left = x;
        while (x < image.width() && !isGround(row[x]))
            ++x;
        runs.push_back({left, x});
    }
    return runs;
}

// Rows with the same runs as the row above extend its rectangles downwards instead of adding
// new ones; that keeps the file small and the rectangles in the bands regions expect.
std::vector<Rect> rectanglesOf(const QImage& image) {
    std::vector<Rect> rects;
    std::vector<Run> band;
    int bandTop = 0;
    const auto closeBand = [&](int bottom) {
        for (const Run& run : band)
            rects.push_back({run.left, bandTop, run.right, bottom});
    };
    for (int y = 0; y < image.height(); ++y) {
        std::vector<Run> runs = runsOfRow(image, y);
        if (y > 0 && runs == band)
            continue;
        closeBand(y);
        band = std::move(runs);
        bandTop = y;
    }
    closeBand(image.height());
    return rects;
}

void putInt32(QByteArray& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((bits >> shift) & 0xFF));
}

QByteArray regionData(const std::vector<Rect>& rects) {
    Rect bound{0, 0, 0, 0};
    if (!rects.empty()) {
        bound = rects.front();
        for (const Rect& r : rects) {
            bound.left = std::min(bound.left, r.left);
            bound.top = std::min(bound.top, r.top);
            bound.right = std::max(bound.right, r.right);
            bound.bottom = std::max(bound.bottom, r.bottom);
        }
    }
    const auto count = static_cast<std::int32_t>(rects.size());
    QByteArray out;
    putInt32(out, 32); // dwSize
    putInt32(out, 1);  // iType: rectangles
    putInt32(out, count);
    putInt32(out, count * 16); // nRgnSize
    for (int value : {bound.left, bound.top, bound.right, bound.bottom})
        putInt32(out, value);
    for (const Rect& r : rects)
        for (int value : {r.left, r.top, r.right, r.bottom})
            putInt32(out, value);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.rgn\n", argv[0]);
        return 2;
    }
    // The picture is painted exactly as the program paints it, without needing a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const QImage face = skin::FaceImage().convertToFormat(QImage::Format_ARGB32);
    if (face.size() != skin::FaceSize) {
        std::fprintf(stderr, "make_region: the face picture did not render\n");
        return 1;
    }
    const std::vector<Rect> rects = rectanglesOf(face);
    if (rects.empty()) {
        std::fprintf(stderr, "make_region: the face picture is all ground\n");
        return 1;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(regionData(rects)) < 0 || !file.commit()) {
        std::fprintf(stderr, "make_region: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
