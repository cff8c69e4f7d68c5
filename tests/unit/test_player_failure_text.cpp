/*
 * Checks FailureReason, which turns an engine error code and the engine's last log complaint into
 * a reason text for the viewer. A complaint that names a known network failure decides the reason;
 * otherwise the error code does. Two extra arguments, the address kind and the elapsed
 * milliseconds, let an unknown format on HTTP that took the full network timeout read as a
 * timeout, and let one on RTSP read as a failed connection.
 */
#include "player/engine_options.h"
#include "player/failure_text.h"
#include "player/texts.h"

#include <gtest/gtest.h>

#include <mpv/client.h>

namespace {

TEST(PlayerFailureText, NamesTheCauseFromTheEnginesComplaintElseFromItsCode) {
    struct Case {
        int error;
        const char* complaint;
        QString reason;
    };
    // A complaint matching nothing known, such as "cplayer: something else", falls back to the
    // text for its code, and an HTTP 503 carries its number into ServerError.
    const Case cases[] = {
        {MPV_ERROR_LOADING_FAILED,
         "ffmpeg: tcp: Connection to tcp://127.0.0.1:9 failed: Connection refused",
         player::text::Refused()},
        {MPV_ERROR_LOADING_FAILED, "ffmpeg: http: HTTP error 404 Not Found",
         player::text::NotFound()},
        {MPV_ERROR_LOADING_FAILED, "ffmpeg: http: HTTP error 503 Service Unavailable",
         player::text::ServerError(503)},
        {MPV_ERROR_LOADING_FAILED,
         "ffmpeg: tcp: Connection to tcp://a:80 failed: Connection timed out",
         player::text::ConnectTimeout()},
        {MPV_ERROR_LOADING_FAILED,
         "ffmpeg: tcp: Failed to resolve hostname x: Name or service not known",
         player::text::HostNotFound()},
        {MPV_ERROR_LOADING_FAILED,
         "ffmpeg: tcp: Connection to tcp://192.0.2.11:80 failed: Network is unreachable",
         player::text::NetworkUnreachable()},
        {MPV_ERROR_UNKNOWN_FORMAT, "", player::text::UnknownFormat()},
        {MPV_ERROR_LOADING_FAILED, "cplayer: something else", player::text::LoadingFailed()},
        {MPV_ERROR_NOTHING_TO_PLAY, "", player::text::NothingToPlay()},
        {MPV_ERROR_GENERIC, "", player::text::PlaybackFailed()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.complaint);
        EXPECT_EQ(player::FailureReason(c.error, QString::fromUtf8(c.complaint)), c.reason);
    }
    // An empty format probe that ended with the engine's network timeout was a silent server.
    const qint64 timeout = player::NetworkTimeoutSeconds * 1000LL;
    EXPECT_EQ(player::FailureReason(MPV_ERROR_UNKNOWN_FORMAT, QString(), player::AddressKind::Http,
                                    timeout - 1),
              player::text::UnknownFormat());
    EXPECT_EQ(player::FailureReason(MPV_ERROR_UNKNOWN_FORMAT, QString(), player::AddressKind::Http,
                                    timeout),
              player::text::ConnectTimeout());
    // RTSP reports every failure as an unknown format, a silent server included.
    EXPECT_EQ(player::FailureReason(MPV_ERROR_UNKNOWN_FORMAT, QString(), player::AddressKind::Rtsp),
              player::text::ConnectFailed());
    EXPECT_EQ(
        player::FailureReason(MPV_ERROR_UNKNOWN_FORMAT,
                              QStringLiteral("ffmpeg: rtsp: method DESCRIBE failed: 404 Not Found"),
                              player::AddressKind::Rtsp),
        player::text::NotFound());
}

} // namespace
