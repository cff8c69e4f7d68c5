#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QPoint>
#include <QSize>

#include <functional>

namespace skin {

// Skin pictures are painted from their SVG sources at the device pixel ratio they will be shown
// at, so they stay sharp on every screen scale. `name` is the file name without ".svg".
QPixmap Picture(const QString& name, QSize logicalSize, qreal devicePixelRatio);
// The skin's face picture at 1x, as the outline is made from it.
QImage FaceImage();

// A picture source for the controls: the named picture drawn for the logical size asked for,
// or at `ownSize` when none is asked for.
std::function<QPixmap(QSize, qreal)> Source(const QString& name, QSize ownSize);

// The pointing hand over every clickable zone: 32 x 32 logical pixels with its hot spot at the
// tip of the finger, drawn for a device pixel ratio.
QCursor HandCursor(qreal devicePixelRatio);
inline constexpr QPoint HandHotSpot{12, 1};
// The program's icon, for the windows and the tray.
QIcon ProgramIcon();

inline constexpr QSize FaceSize{636, 563};
inline constexpr QSize ListBackgroundSize{425, 290};
inline constexpr QSize ButtonPictureSize{17, 18};

} // namespace skin
