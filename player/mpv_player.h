#pragma once

#include "player/playback_tracker.h"
#include "player/player_control.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace player {

class ControlBar;
class Engine;
class FullScreenWindow;
class PlayerMenu;
class VideoRoute;
class VideoView;

// The real player on libmpv: one engine for the player's whole life, reused for every address.
class MpvPlayer : public PlayerControl, private TrackerSink {
    Q_OBJECT
public:
    explicit MpvPlayer(QWidget* parent);
    ~MpvPlayer() override;

    void setURL(const QString& url) override;
    QString URL() const override;
    PlayerControls& controls() override;
    void setFullScreen(bool on) override;
    bool fullScreen() const override;
    int volume() const override { return volume_; }
    void setVolume(int volume) override;
    bool hasVideo() const override { return hasVideo_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Controls final : public PlayerControls {
    public:
        explicit Controls(MpvPlayer& player) : player_(player) {}
        void play() override;
        void pause() override;
        void stop() override;

    private:
        MpvPlayer& player_;
    };

    // TrackerSink
    bool loadAddress(const QString& address, AddressKind kind, quint64 ticket) override;
    void stopEngine() override;
    void setEnginePaused(bool paused) override;
    void playStateChanged(int state) override;
    void errorOccurred() override;
    void statusChanged(const QString& status) override;

    bool ensureEngine();
    // Sends the address that waited for the engine library, once the library has loaded.
    void sendDeferredLoad();
    void connectEngine();
    void connectBar(ControlBar* bar);
    void connectView(VideoView* view);
    // Runs a step of the tracker, then tells the outside what it decided. Notifications wait
    // until the tracker is done, so that a handler may set a new address from inside one.
    void track(const std::function<void(qint64 now)>& step);
    // False when a handler destroyed the player.
    bool flush();
    void forEachBar(const std::function<void(ControlBar*)>& apply);
    void showMenu(const QPoint& globalPos);
    void setPicturesBlank(bool blank);
    void volumeChanged(int volume);
    void setMuted(bool muted);
    void seekTo(double seconds);
    void open(const QString& url);
    void togglePause();
    void turnVolume(int eighths);
    void playDroppedFiles(const QStringList& paths);
    void nameSound();
    qint64 now() const { return clock_.elapsed(); }

    Controls controls_{*this};
    QString url_;
    std::unique_ptr<Engine> engine_;
    VideoRoute* route_ = nullptr;
    PlaybackTracker tracker_{*this};
    VideoView* view_;
    ControlBar* bar_;
    PlayerMenu* menu_;
    std::unique_ptr<FullScreenWindow> fullScreenWindow_;
    bool fullScreen_ = false;
    bool playing_ = false;
    QTimer watchdogTimer_;
    QElapsedTimer clock_;
    std::vector<std::function<void()>> pending_;
    bool flushing_ = false;
    double duration_ = 0;
    bool muted_ = false;
    int volume_ = 50;
    bool hasVideo_ = false;
    int lastShownSecond_ = -1;
    int wheelEighths_ = 0;
    // Files dropped on the picture play under their own names, not the channel's.
    bool playingDroppedFile_ = false;
    QString soundTitle_;
    // An address given while the engine library was still loading; the GUI thread draws the
    // window meanwhile instead of waiting.
    struct DeferredLoad {
        QString address;
        AddressKind kind;
        quint64 ticket;
    };
    std::optional<DeferredLoad> deferredLoad_;
    std::optional<bool> deferredPause_;
    QTimer libraryWait_;
};

} // namespace player
