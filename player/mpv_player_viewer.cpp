#include "player/mpv_player.h"

#include "platform/error.h"
#include "player/engine.h"

#include <QKeyEvent>

#include <algorithm>

namespace player {
namespace {

// One notch of a mouse wheel, in eighths of a degree, and what it does to the volume.
constexpr int WheelNotch = 120;
constexpr int VolumePerNotch = 5;

} // namespace

// The viewer's own actions on the picture, as in every player: Space pauses and resumes, the
// wheel changes the volume, and files dropped on it play, the first one at once. What the
// program around the player shows (its channel list, its caption) is not the player's to change.
void MpvPlayer::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) {
        PlayerControl::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat())
        platform::Dispatch([this] { togglePause(); });
}

void MpvPlayer::togglePause() {
    if (playing_)
        controls_.pause();
    else
        controls_.play();
}

void MpvPlayer::turnVolume(int eighths) {
    wheelEighths_ += eighths;
    const int notches = wheelEighths_ / WheelNotch;
    if (notches == 0)
        return;
    wheelEighths_ -= notches * WheelNotch;
    setVolume(std::clamp(volume_ + notches * VolumePerNotch, 0, 100));
}

void MpvPlayer::playDroppedFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        playingDroppedFile_ = true;
        open(path);
        return;
    }
}

// The sound is listed under the channel that the program asked for, once it asks to play it.
void MpvPlayer::nameSound() {
    if (playingDroppedFile_)
        return;
    const QString channel = channelName();
    if (channel.isEmpty() || channel == soundTitle_)
        return;
    soundTitle_ = channel;
    if (engine_)
        engine_->setStreamTitle(soundTitle_);
}

} // namespace player
