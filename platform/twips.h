#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>

namespace platform {

// Positions and sizes are stored in twips: 1/1440 inch, 15 to a logical pixel.
inline constexpr int TwipsPerPixel = 15;

constexpr int ToTwips(int pixels) {
    return pixels * TwipsPerPixel;
}
inline int ToPixels(double twips) {
    return static_cast<int>(std::lround(twips / TwipsPerPixel));
}
inline QRect TwipsRect(int left, int top, int width, int height) {
    return {ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height)};
}

} // namespace platform
