#include "ui/skin/skin.h"

#include "platform/controls.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace skin {
namespace {

QString sourceOf(const QString& name) {
    return QStringLiteral(":/skin/%1.svg").arg(name);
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

std::function<QPixmap(QSize, qreal)> Source(const QString& name, QSize ownSize) {
    return [name, ownSize](QSize size, qreal ratio) {
        return Picture(name, size.isValid() ? size : ownSize, ratio);
    };
}

// Every clickable control shares one pointer per ratio: making a cursor from a picture converts
// it into masks, which a dozen controls need not do each.
QCursor HandCursor(qreal devicePixelRatio) {
    static QHash<qreal, QCursor> made;
    if (const auto found = made.constFind(devicePixelRatio); found != made.constEnd())
        return *found;
    const QCursor hand = platform::MakeCursor(
        Picture(QStringLiteral("hand_cursor"), QSize(32, 32), devicePixelRatio), HandHotSpot);
    made.insert(devicePixelRatio, hand);
    return hand;
}

// The SVG icon engine paints each size on demand, so start-up renders nothing it does not show.
QIcon ProgramIcon() {
    return QIcon(sourceOf(QStringLiteral("icon")));
}

} // namespace skin
