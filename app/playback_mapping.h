#pragma once

#include "desktop/screen_saver_inhibitor.h"

#include <QString>

// How the player's classic play states read to the desktop: the media controls' playback status,
// and whether the screen must stay awake.
namespace desktopSession {

// "Playing", "Paused" or "Stopped". Connecting and buffering count as playing: the viewer asked
// for a picture and is waiting for it, and the panel's button must offer pause, not play.
QString PlaybackStatusFor(int playState);

// Hold while a picture plays. Paused, stopped, failed, ended and sound alone release. Connecting
// and buffering keep what was decided before, so that a channel switch or a short stall neither
// drops the inhibition nor takes a new one.
desktop::Inhibition InhibitionFor(int playState, bool hasVideo);

} // namespace desktopSession
