#include "player/address.h"

#include <QStringList>

namespace player {
namespace {

// The scheme of "scheme://rest" in lower case, or the empty text when there is none.
QString SchemeOf(const QString& text) {
    const qsizetype separator = text.indexOf(QLatin1String("://"));
    if (separator <= 0)
        return {};
    const QString scheme = text.left(separator);
    if (!scheme.front().isLetter())
        return {};
    for (QChar c : scheme) {
        const bool allowed =
            (c.isLetterOrNumber() && c.unicode() < 128) || c == u'+' || c == u'-' || c == u'.';
        if (!allowed)
            return {};
    }
    return scheme.toLower();
}

} // namespace

AddressPlan PlanAddress(const QString& text) {
    AddressPlan plan;
    const QString address = text.trimmed();
    if (address.isEmpty())
        return plan;
    if (address == QLatin1String(">>")) {
        plan.kind = AddressKind::Category;
        return plan;
    }
    // The engine takes addresses as C strings: a NUL would silently cut the address short.
    if (address.contains(QChar(u'\0'))) {
        plan.kind = AddressKind::Invalid;
        return plan;
    }

    const QString scheme = SchemeOf(address);
    plan.primary = address;
    plan.network = true;
    if (scheme.isEmpty()) {
        plan.network = false;
        plan.kind = AddressKind::Local;
        // The engine reads its standard input for "-"; a file of that name is what was meant.
        if (address == QLatin1String("-"))
            plan.primary = QStringLiteral("./-");
        return plan;
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        plan.kind = AddressKind::Http;
    } else if (scheme == QLatin1String("rtsp") || scheme == QLatin1String("rtsps")) {
        plan.kind = AddressKind::Rtsp;
    } else if (scheme == QLatin1String("mms")) {
        plan.kind = AddressKind::Mms;
        plan.fallback = QStringLiteral("mmst") + address.mid(scheme.size());
    } else if (scheme == QLatin1String("mmst")) {
        plan.kind = AddressKind::Mmst;
    } else if (scheme == QLatin1String("file")) {
        plan.kind = AddressKind::Local;
        plan.network = false;
    } else {
        // Only protocols that fetch media: the engine also knows pseudo-protocols that read file
        // descriptors, capture devices or build files out of their own address text, and an
        // address from a channel list or a command line must not reach any of those.
        static const QStringList streaming = {
            QStringLiteral("mmsh"),  QStringLiteral("rtmp"),  QStringLiteral("rtmps"),
            QStringLiteral("rtmpt"), QStringLiteral("rtmpe"), QStringLiteral("rtp"),
            QStringLiteral("udp"),   QStringLiteral("srt"),   QStringLiteral("ftp")};
        if (!streaming.contains(scheme)) {
            plan.kind = AddressKind::Invalid;
            plan.primary.clear();
            plan.network = false;
            return plan;
        }
        plan.kind = AddressKind::OtherNetwork;
    }
    return plan;
}

} // namespace player
