/*
 * Hands out the player control: the factory installed through SetPlayerFactory builds it when one
 * is set, otherwise a new MpvPlayer is made.
 */
#include "player/mpv_player.h"
#include "player/player_control.h"

namespace player {
namespace {

PlayerFactory& factory() {
    static PlayerFactory current;
    return current;
}

} // namespace

PlayerControl* CreatePlayer(QWidget* parent) {
    if (factory())
        return factory()(parent);
    return new MpvPlayer(parent);
}

void SetPlayerFactory(PlayerFactory newFactory) {
    factory() = std::move(newFactory);
}

} // namespace player
