#include "channels/entry_address.h"

#include <QDir>

#include <algorithm>
#include <array>

namespace channels {

namespace {

// A playlist comes from anyone. The engine also knows schemes that read other descriptors,
// memory, or lists of its own, and a channel list has no business with those: only streaming
// protocols and plain files pass.
constexpr std::array<QLatin1StringView, 16> PlayedSchemes = {
    QLatin1StringView("http"),  QLatin1StringView("https"), QLatin1StringView("rtsp"),
    QLatin1StringView("rtsps"), QLatin1StringView("rtmp"),  QLatin1StringView("rtmps"),
    QLatin1StringView("rtmpt"), QLatin1StringView("rtp"),   QLatin1StringView("udp"),
    QLatin1StringView("srt"),   QLatin1StringView("mms"),   QLatin1StringView("mmsh"),
    QLatin1StringView("mmst"),  QLatin1StringView("ftp"),   QLatin1StringView("file"),
    QLatin1StringView("tcp"),
};

bool HasControlCharacter(QStringView text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// The scheme of `scheme://rest`, or an empty view when the text has no such prefix.
QStringView SchemeOf(QStringView text) {
    const qsizetype colon = text.indexOf(QLatin1StringView("://"));
    if (colon <= 0)
        return {};
    const QStringView scheme = text.first(colon);
    const bool wellFormed = scheme[0].isLetter() && scheme[0].unicode() < 0x80 &&
                            std::all_of(scheme.begin(), scheme.end(), [](QChar c) {
                                return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'+' ||
                                                              c == u'-' || c == u'.');
                            });
    return wellFormed ? scheme : QStringView();
}

} // namespace

EntryForm FormOfEntry(QStringView text) {
    if (text.isEmpty() || HasControlCharacter(text))
        return EntryForm::NotAnAddress;
    const QStringView scheme = SchemeOf(text);
    if (!scheme.isEmpty()) {
        const bool played =
            std::any_of(PlayedSchemes.begin(), PlayedSchemes.end(), [&](QLatin1StringView known) {
                return scheme.compare(known, Qt::CaseInsensitive) == 0;
            });
        if (!played || text.size() == scheme.size() + 3)
            return EntryForm::NotAnAddress;
        return EntryForm::Url;
    }
    if (text.contains(QLatin1StringView("://")))
        return EntryForm::NotAnAddress; // something that wants to be an address and is not one
    return EntryForm::Path;
}

std::optional<QString> EntryAddress(const QString& text, const QString& folder) {
    switch (FormOfEntry(text)) {
    case EntryForm::NotAnAddress:
        return std::nullopt;
    case EntryForm::Url:
        return text;
    case EntryForm::Path:
        break;
    }
    // Qt reads a leading colon as its own resources: paths are joined and tested by hand.
    if (text.startsWith(u'/'))
        return QDir::cleanPath(text);
    if (folder.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(folder + u'/' + text);
}

} // namespace channels
