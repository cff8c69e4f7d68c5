/*
 * Translates a player play state into the MPRIS playback status text and into a screen-saver
 * decision; both treat the passing states (scanning, buffering, waiting, transitioning,
 * reconnecting) as playing.
 */
#include "desktop/playback_mapping.h"

#include "player/player_control.h"

namespace desktop {

QString PlaybackStatusFor(int playState) {
    switch (playState) {
    case player::wmppsPlaying:
    case player::wmppsScanForward:
    case player::wmppsScanReverse:
    case player::wmppsBuffering:
    case player::wmppsWaiting:
    case player::wmppsTransitioning:
    case player::wmppsReconnecting:
        return QStringLiteral("Playing");
    case player::wmppsPaused:
        return QStringLiteral("Paused");
    default:
        return QStringLiteral("Stopped");
    }
}

// Playing holds the saver off only when there is video. The passing states return Keep, which the
// inhibitor ignores, so whatever was decided before stays in force.
Inhibition InhibitionFor(int playState, bool hasVideo) {
    switch (playState) {
    case player::wmppsPlaying:
        return hasVideo ? Inhibition::Hold : Inhibition::Release;
    case player::wmppsScanForward:
    case player::wmppsScanReverse:
    case player::wmppsBuffering:
    case player::wmppsWaiting:
    case player::wmppsTransitioning:
    case player::wmppsReconnecting:
        return Inhibition::Keep;
    default:
        return Inhibition::Release;
    }
}

} // namespace desktop
