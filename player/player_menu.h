/*
 * Declares the player's context menu: popupAt shows it with items fitted to the current playback,
 * mute and full-screen state, and each chosen item comes out as one of its signals.
 */
#pragma once

#include <QMenu>

namespace player {

// The player's own context menu over the video.
class PlayerMenu : public QMenu {
    Q_OBJECT
public:
    explicit PlayerMenu(QWidget* parent = nullptr);

    void popupAt(const QPoint& globalPos, bool playing, bool muted, bool fullScreen);

signals:
    void playChosen();
    void pauseChosen();
    void stopChosen();
    void muteChosen(bool muted);
    void fullScreenChosen(bool on);

private:
    QAction* play_;
    QAction* pause_;
    QAction* stop_;
    QAction* mute_;
    QAction* fullScreen_;
};

} // namespace player
