#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace player {

// The player's own control bar: play/pause, stop, seek (only when the media can seek), what the
// player is doing, mute, volume and full screen. It only shows and asks; the player decides.
class ControlBar : public QWidget {
    Q_OBJECT
public:
    explicit ControlBar(QWidget* parent = nullptr);

    void setStatus(const QString& status);
    QString status() const { return status_; }
    void setPlaying(bool playing);
    void setSeekable(bool seekable);
    void setPosition(double seconds, double duration);
    void setVolume(int volume);
    void setMuted(bool muted);
    void setFullScreenShown(bool on);

signals:
    void playClicked();
    void pauseClicked();
    void stopClicked();
    void seekRequested(double seconds);
    void volumeRequested(int volume);
    void muteRequested(bool muted);
    void fullScreenClicked();
    // A right press on the bar, as on the picture: the player's own menu.
    void menuRequested(const QPoint& globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showStatus();
    void showSpeaker();

    QToolButton* playPause_;
    QToolButton* stop_;
    QSlider* seek_;
    QLabel* statusLabel_;
    QToolButton* mute_;
    QSlider* volume_;
    QToolButton* fullScreen_;
    QString status_;
    bool playing_ = false;
    bool seekable_ = false;
    bool muted_ = false;
};

} // namespace player
