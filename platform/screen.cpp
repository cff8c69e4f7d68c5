/*
 * Reports the primary screen's geometry, or what a source set by SetScreenRectSource returns
 * instead.
 */
#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {
namespace {

std::function<QRect()>& source() {
    static std::function<QRect()> current;
    return current;
}

} // namespace

QRect ScreenRect() {
    if (source())
        return source()();
    const QScreen* primary = QGuiApplication::primaryScreen();
    // An empty rectangle while no screen exists.
    return primary ? primary->geometry() : QRect();
}

void SetScreenRectSource(std::function<QRect()> newSource) {
    source() = std::move(newSource);
}

} // namespace platform
