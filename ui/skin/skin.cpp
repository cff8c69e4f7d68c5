#include "ui/skin/skin.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

namespace skin {
namespace {

QString sourceOf(const QString& name) {
    return QStringLiteral(":/skin/%1.svg").arg(name);
}

qreal screenRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace

QPixmap Picture(const QString& name, QSize logicalSize, qreal devicePixelRatio) {
    // Windows repaint often; an SVG is rendered once per size and pixel ratio.
    static QHash<QString, QPixmap> rendered;
    const QString key = QStringLiteral("%1/%2x%3@%4")
                            .arg(name)
                            .arg(logicalSize.width())
                            .arg(logicalSize.height())
                            .arg(devicePixelRatio);
    if (const auto found = rendered.constFind(key); found != rendered.constEnd())
        return *found;
    QSvgRenderer renderer(sourceOf(name));
    QPixmap picture(logicalSize * devicePixelRatio);
    picture.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&picture);
        renderer.render(&painter);
    }
    picture.setDevicePixelRatio(devicePixelRatio);
    rendered.insert(key, picture);
    return picture;
}

QImage FaceImage() {
    return Picture(QStringLiteral("face"), FaceSize, 1.0).toImage();
}

QCursor HandCursor() {
    const qreal ratio = screenRatio();
    return QCursor(Picture(QStringLiteral("hand_cursor"), QSize(32, 32), ratio), 12, 1);
}

// The SVG icon engine paints each size on demand, so start-up renders nothing it does not show.
QIcon ProgramIcon() {
    return QIcon(sourceOf(QStringLiteral("icon")));
}

} // namespace skin
