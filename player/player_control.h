#pragma once

#include "platform/twips.h"

#include <QWidget>

#include <functional>

namespace player {

// Classic play states, as PlayStateChange reports them.
enum PlayState : int {
    wmppsUndefined = 0,
    wmppsStopped = 1,
    wmppsPaused = 2,
    wmppsPlaying = 3,
    wmppsScanForward = 4,
    wmppsScanReverse = 5,
    wmppsBuffering = 6,
    wmppsWaiting = 7,
    wmppsMediaEnded = 8,
    wmppsTransitioning = 9,
    wmppsReady = 10,
    wmppsReconnecting = 11,
};

class PlayerControls {
public:
    virtual ~PlayerControls() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
};

// The embedded media player: what the rest of the program uses of it and nothing more. Setting
// URL opens the address and, as autoStart is on, plays it. Failures are the player's own to show
// in its control bar; they reach the program only as the Error notification.
class PlayerControl : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void setURL(const QString& url) = 0;
    virtual QString URL() const = 0;
    virtual PlayerControls& controls() = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual bool fullScreen() const = 0;
    // Sound volume from 0 to 100, as the control bar shows it; the desktop's media controls read
    // and set it too.
    virtual int volume() const = 0;
    virtual void setVolume(int volume) = 0;
    // Whether the stream shows a picture now: false while nothing plays and for sound alone.
    virtual bool hasVideo() const = 0;

    // Where the player learns the name of the channel that it is asked to play, by which the
    // sound server lists its sound; an empty name leaves the media's own.
    void setChannelSource(std::function<QString()> source) { channelSource_ = std::move(source); }
    QString channelName() const { return channelSource_ ? channelSource_() : QString(); }

    // The container's view of the control: position and size in twips within its window.
    int Left() const { return platform::ToTwips(x()); }
    int Top() const { return platform::ToTwips(y()); }
    int Width() const { return platform::ToTwips(width()); }
    int Height() const { return platform::ToTwips(height()); }

signals:
    void PlayStateChange(int NewState);
    void Error();
    void VolumeChange(int volume);
    void VideoChange(bool hasVideo);

private:
    std::function<QString()> channelSource_;
};

using PlayerFactory = std::function<PlayerControl*(QWidget* parent)>;

// The main window asks here for its player; tests install a fake one.
PlayerControl* CreatePlayer(QWidget* parent);
void SetPlayerFactory(PlayerFactory factory);

} // namespace player
