/*
 * Maps the player's play-state numbers to the two values the desktop session needs. A state not
 * listed falls to the default branch, so an unknown value reads as Stopped and releases.
 */
#include "app/playback_mapping.h"

#include "player/player_control.h"

namespace desktopSession {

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

desktop::Inhibition InhibitionFor(int playState, bool hasVideo) {
    switch (playState) {
    case player::wmppsPlaying:
        // Playing with sound alone releases, so the screen may blank during audio-only playback.
        return hasVideo ? desktop::Inhibition::Hold : desktop::Inhibition::Release;
    case player::wmppsScanForward:
    case player::wmppsScanReverse:
    case player::wmppsBuffering:
    case player::wmppsWaiting:
    case player::wmppsTransitioning:
    case player::wmppsReconnecting:
        return desktop::Inhibition::Keep;
    default:
        return desktop::Inhibition::Release;
    }
}

} // namespace desktopSession
