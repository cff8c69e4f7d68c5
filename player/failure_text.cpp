#include "player/failure_text.h"

#include "player/engine_options.h"
#include "player/texts.h"

#include <QRegularExpression>

#include <mpv/client.h>

namespace player {
namespace {

// The status of an HTTP answer that the line reports, or 0.
int HttpStatus(const QString& line) {
    static const QRegularExpression httpStatus(QStringLiteral("HTTP error (\\d{3})"));
    const QRegularExpressionMatch match = httpStatus.match(line);
    if (match.hasMatch())
        return match.captured(1).toInt();
    if (line.contains(QLatin1String("404 Not Found")))
        return 404;
    return 0;
}

QString ReasonFromComplaint(const QString& line) {
    if (line.contains(QLatin1String("Connection refused"), Qt::CaseInsensitive))
        return text::Refused();
    if (line.contains(QLatin1String("Network is unreachable"), Qt::CaseInsensitive))
        return text::NetworkUnreachable();
    if (line.contains(QLatin1String("timed out"), Qt::CaseInsensitive))
        return text::ConnectTimeout();
    if (line.contains(QLatin1String("Name or service not known"), Qt::CaseInsensitive) ||
        line.contains(QLatin1String("Temporary failure in name resolution"), Qt::CaseInsensitive) ||
        line.contains(QLatin1String("No address associated"), Qt::CaseInsensitive))
        return text::HostNotFound();
    const int code = HttpStatus(line);
    if (code != 0)
        return code == 404 ? text::NotFound() : text::ServerError(code);
    return {};
}

} // namespace

bool IsTellingComplaint(const QString& line) {
    return !ReasonFromComplaint(line).isEmpty();
}

QString FailureReason(int engineError, const QString& lastComplaint, AddressKind kind,
                      qint64 openedForMs) {
    const QString told = ReasonFromComplaint(lastComplaint);
    if (!told.isEmpty())
        return told;
    switch (engineError) {
    case MPV_ERROR_UNKNOWN_FORMAT:
        // The engine reports every RTSP failure this way, a server that never answers included.
        if (kind == AddressKind::Rtsp)
            return text::ConnectFailed();
        // A server that answers and then sends nothing leaves the format probe empty-handed once
        // the engine's network timeout runs out: the user is told what happened, not what the
        // probe saw. An unknown format found at once is one.
        if (openedForMs >= NetworkTimeoutSeconds * 1000LL)
            return text::ConnectTimeout();
        return text::UnknownFormat();
    case MPV_ERROR_NOTHING_TO_PLAY:
        return text::NothingToPlay();
    case MPV_ERROR_LOADING_FAILED:
        return text::LoadingFailed();
    default:
        return text::PlaybackFailed();
    }
}

bool IsDefiniteFailure(int engineError, const QString& lastComplaint, AddressKind kind,
                       qint64 openedForMs) {
    const int code = HttpStatus(lastComplaint);
    if (code != 0)
        return code >= 400 && code < 500;
    if (!ReasonFromComplaint(lastComplaint).isEmpty())
        return false;
    return FailureReason(engineError, lastComplaint, kind, openedForMs) == text::UnknownFormat();
}

} // namespace player
