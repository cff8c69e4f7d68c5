/*
 * Marshals the StatusNotifierItem pixmap and tooltip structures to and from D-Bus arguments,
 * registers them with Qt D-Bus, and turns a QIcon into the list of pictures a host reads. Each
 * operator pair writes and reads the fields in the same order, matching the signatures (iiay) and
 * (sa(iiay)ss); changing one side alone breaks the other.
 */
#include "platform/status_notifier_types.h"

#include <QDBusMetaType>
#include <QImage>
#include <QtEndian>

#include <set>
#include <utility>

namespace platform {

QDBusArgument& operator<<(QDBusArgument& out, const StatusNotifierPixmap& pixmap) {
    out.beginStructure();
    out << pixmap.width << pixmap.height << pixmap.argb;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, StatusNotifierPixmap& pixmap) {
    in.beginStructure();
    in >> pixmap.width >> pixmap.height >> pixmap.argb;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const StatusNotifierToolTip& tip) {
    out.beginStructure();
    out << tip.iconName << tip.pixmaps << tip.title << tip.description;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, StatusNotifierToolTip& tip) {
    in.beginStructure();
    in >> tip.iconName >> tip.pixmaps >> tip.title >> tip.description;
    in.endStructure();
    return in;
}

void registerStatusNotifierTypes() {
    // A function-local static is initialised once, even when calls come from several threads, so
    // the registration runs a single time.
    static const bool registered = [] {
        qDBusRegisterMetaType<StatusNotifierPixmap>();
        qDBusRegisterMetaType<StatusNotifierPixmaps>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        return true;
    }();
    (void)registered;
}

StatusNotifierPixmaps statusNotifierPixmapsOf(const QIcon& icon) {
    StatusNotifierPixmaps pixmaps;
    if (icon.isNull())
        return pixmaps;
    // A small icon asked for at a larger size comes back at its own size: each size once.
    std::set<std::pair<int, int>> seen;
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        const QImage image =
            icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        // An icon that only has 16 by 16 comes back at 16 by 16 for sides 22 to 64, so only the
        // first of those pictures is kept.
        if (image.isNull() || !seen.emplace(image.width(), image.height()).second)
            continue;
        StatusNotifierPixmap pixmap{image.width(), image.height(), {}};
        pixmap.argb.reserve(image.width() * image.height() * 4);
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // A QRgb holds 0xAARRGGBB, and the big-endian copy lays its bytes out as A, R, G,
                // B whatever the machine's byte order.
                const quint32 word = qToBigEndian(static_cast<quint32>(row[x]));
                pixmap.argb.append(reinterpret_cast<const char*>(&word), sizeof word);
            }
        }
        pixmaps.append(std::move(pixmap));
    }
    return pixmaps;
}

} // namespace platform
