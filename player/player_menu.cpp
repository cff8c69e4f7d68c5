/*
 * Builds the context menu's five actions and turns each choice into one of the menu's signals,
 * emitted from inside platform::Dispatch rather than directly in the action's triggered handler;
 * popupAt fits the items to the current state before showing the menu.
 */
#include "player/player_menu.h"

#include "platform/error.h"
#include "player/texts.h"

namespace player {

PlayerMenu::PlayerMenu(QWidget* parent) : QMenu(parent) {
    play_ = addAction(text::Play());
    pause_ = addAction(text::Pause());
    stop_ = addAction(text::Stop());
    addSeparator();
    mute_ = addAction(text::Mute());
    mute_->setCheckable(true);
    addSeparator();
    fullScreen_ = addAction(text::FullScreen());
    fullScreen_->setCheckable(true);

    connect(play_, &QAction::triggered, this,
            [this] { platform::Dispatch([&] { emit playChosen(); }); });
    connect(pause_, &QAction::triggered, this,
            [this] { platform::Dispatch([&] { emit pauseChosen(); }); });
    connect(stop_, &QAction::triggered, this,
            [this] { platform::Dispatch([&] { emit stopChosen(); }); });
    connect(mute_, &QAction::triggered, this,
            [this](bool on) { platform::Dispatch([&] { emit muteChosen(on); }); });
    connect(fullScreen_, &QAction::triggered, this,
            [this](bool on) { platform::Dispatch([&] { emit fullScreenChosen(on); }); });
}

void PlayerMenu::popupAt(const QPoint& globalPos, bool playing, bool muted, bool fullScreen) {
    // Play is offered only while nothing plays and Pause only while something does; Stop stays
    // enabled either way.
    play_->setEnabled(!playing);
    pause_->setEnabled(playing);
    // The checkable items take the caller's mute and full-screen state each time, so they stay
    // right even when that state changed elsewhere since the menu was last shown.
    mute_->setChecked(muted);
    fullScreen_->setChecked(fullScreen);
    popup(globalPos);
}

} // namespace player
