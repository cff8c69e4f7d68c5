#include "player/mpv_player.h"

namespace player {

MpvPlayer::MpvPlayer(QWidget* parent) : PlayerControl(parent) {}
MpvPlayer::~MpvPlayer() = default;
void MpvPlayer::setURL(const QString& url) { url_ = url; }
QString MpvPlayer::URL() const { return url_; }
PlayerControls& MpvPlayer::controls() { return controls_; }
void MpvPlayer::setFullScreen(bool) {}
bool MpvPlayer::fullScreen() const { return false; }

} // namespace player
