/*
 * This is the libmpv player widget: an embedded video view and control bar, plus an engine, video
 * route and full-screen window that are only made when first needed. Input from the bar, menu,
 * views and keyboard, and every engine signal except complaint, goes through track(). track()
 * stamps the step with the elapsed clock and lets the PlaybackTracker decide. It then flushes the
 * notifications that the tracker's TrackerSink callbacks queued in pending_. The tracker drives
 * the engine back through loadAddress, stopEngine and setEnginePaused; an address given before the
 * engine library has loaded waits in deferredLoad_ until a 2 ms poll sends it. The watchdog timer
 * runs only while the tracker asks for ticks.
 */
#include "player/mpv_player.h"

#include "platform/error.h"
#include "player/control_bar.h"
#include "player/engine.h"
#include "player/engine_library.h"
#include "player/full_screen_window.h"
#include "player/player_menu.h"
#include "player/texts.h"
#include "player/video_route.h"
#include "player/video_view.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace player {
namespace {

// How often the watchdog looks while it has something to watch.
constexpr int WatchdogIntervalMs = 250;
// How often an address that waits for the engine library looks whether it has loaded: the
// library takes tens of milliseconds, and the wait should not add to the first picture.
constexpr int LibraryPollMs = 2;

// States in which the player is on its way to a picture: the bar offers pause, which also ends
// a reconnecting that the viewer no longer wants.
bool Underway(int state) {
    return state == wmppsPlaying || state == wmppsBuffering || state == wmppsTransitioning ||
           state == wmppsReconnecting;
}

} // namespace

// nameSound runs before the tracker's play step, and the step goes through track so that what it
// decides is flushed at once.
void MpvPlayer::Controls::play() {
    player_.nameSound();
    player_.track([&](qint64 now) { player_.tracker_.play(now); });
}

// Pause and stop need no timestamp, so the time that track passes in is ignored.
void MpvPlayer::Controls::pause() {
    player_.track([&](qint64) { player_.tracker_.pause(); });
}

void MpvPlayer::Controls::stop() {
    player_.track([&](qint64) { player_.tracker_.stop(); });
}

MpvPlayer::MpvPlayer(QWidget* parent) : PlayerControl(parent) {
    // The clock starts first, because every tracker step is timed against it through now().
    clock_.start();
    view_ = new VideoView(this);
    bar_ = new ControlBar(this);
    // The bar starts at volume 50 and not muted, the members' initial values, which match the
    // engine's start options.
    bar_->setVolume(volume_);
    bar_->setMuted(muted_);
    menu_ = new PlayerMenu(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(bar_);
    connectView(view_);
    connectBar(bar_);
    connect(bar_, &ControlBar::fullScreenClicked, this, [this] { setFullScreen(true); });
    // Leaving is the full-screen window's own business (Esc, double click, its bar).
    connect(view_, &VideoView::doubleClicked, this, [this] { setFullScreen(true); });

    connect(menu_, &PlayerMenu::playChosen, this, [this] { controls_.play(); });
    connect(menu_, &PlayerMenu::pauseChosen, this, [this] { controls_.pause(); });
    connect(menu_, &PlayerMenu::stopChosen, this,
            [this] { track([&](qint64) { tracker_.stop(); }); });
    connect(menu_, &PlayerMenu::muteChosen, this, &MpvPlayer::setMuted);
    connect(menu_, &PlayerMenu::fullScreenChosen, this, &MpvPlayer::setFullScreen);

    // The watchdog is only set up here; track() starts and stops it according to whether the
    // tracker needs ticks.
    watchdogTimer_.setInterval(WatchdogIntervalMs);
    connect(&watchdogTimer_, &QTimer::timeout, this, [this] {
        platform::Dispatch([&] { track([&](qint64 time) { tracker_.tick(time); }); });
    });
    bar_->setStatus(text::Idle());

    // This poll is not started here: loadAddress starts it only while an address waits for the
    // library.
    libraryWait_.setInterval(LibraryPollMs);
    connect(&libraryWait_, &QTimer::timeout, this,
            [this] { platform::Dispatch([&] { sendDeferredLoad(); }); });
}

MpvPlayer::~MpvPlayer() {
    // The watchdog stops and queued notifications are dropped, so nothing is ticked or emitted
    // while the player is torn down.
    watchdogTimer_.stop();
    pending_.clear();
    if (engine_)
        engine_->hurryToEnd();
    // Render contexts go before the engine, each with its own GL context current.
    if (route_)
        route_->release();
    // The full-screen window and its second view go before the engine.
    fullScreenWindow_.reset();
    engine_.reset();
}

// Once an engine exists, later calls only report whether it is valid; an engine that failed is
// kept, not made again.
bool MpvPlayer::ensureEngine() {
    // The engine starts with the first address rather than with the window, so that a program
    // start shows its window without waiting for it.
    if (engine_)
        return engine_->valid();
    engine_ = std::make_unique<Engine>();
    route_ = new VideoRoute(*engine_, this);
    route_->addView(view_);
    // Engine signals are connected before the route shows the view and before any address is
    // loaded.
    connectEngine();
    route_->showOn(view_);
    // Volume, mute and stream title chosen before the engine existed are pushed into it only when
    // it is valid.
    if (engine_->valid()) {
        engine_->setVolume(volume_);
        engine_->setMuted(muted_);
        engine_->setStreamTitle(soundTitle_);
    }
    return engine_->valid();
}

void MpvPlayer::connectEngine() {
    Engine* engine = engine_.get();
    connect(engine, &Engine::loadReplied, this, [this](quint64 ticket, int error, qint64 id) {
        track([&](qint64 time) { tracker_.loadReplied(ticket, error, id, time); });
    });
    connect(engine, &Engine::startFile, this,
            [this](qint64 id) { track([&](qint64 time) { tracker_.startFile(id, time); }); });
    connect(engine, &Engine::fileLoaded, this,
            [this] { track([&](qint64 time) { tracker_.fileLoaded(time); }); });
    connect(engine, &Engine::playbackRestarted, this,
            [this] { track([&](qint64 time) { tracker_.playbackRestarted(time); }); });
    connect(engine, &Engine::endFile, this, [this](const EntryEnd& end) {
        track([&](qint64 time) { tracker_.endFile(end, time); });
    });
    // Complaint lines go to the tracker without a timestamp and without a flush.
    connect(engine, &Engine::complaint, this,
            [this](const QString& line) { tracker_.complaint(line); });
    connect(engine, &Engine::drained, this,
            [this] { track([&](qint64 time) { tracker_.settle(time); }); });
    connect(engine, &Engine::flagChanged, this, [this](Engine::Property property, bool value) {
        track([&](qint64 time) {
            switch (property) {
            case Engine::Property::Pause:
                tracker_.pauseChanged(value, time);
                break;
            case Engine::Property::PausedForCache:
                tracker_.cachePausedChanged(value, time);
                break;
            case Engine::Property::IdleActive:
                tracker_.idleChanged(value, time);
                // Nothing plays any more: the last picture must not stay as if it did.
                if (value)
                    setPicturesBlank(true);
                break;
            case Engine::Property::Seekable:
                tracker_.seekableChanged(value);
                break;
            case Engine::Property::DemuxerAtEnd:
                tracker_.sourceEndedChanged(value, time);
                break;
            // Only the player's copy and the bars change here; nothing is sent back to the engine.
            case Engine::Property::Mute:
                muted_ = value;
                forEachBar([&](ControlBar* bar) { bar->setMuted(value); });
                break;
            case Engine::Property::VideoOutput:
                // VideoChange is queued only when the value really changes, and it is emitted at
                // the flush that follows this step.
                if (value != hasVideo_) {
                    hasVideo_ = value;
                    pending_.push_back([this, value] { emit VideoChange(value); });
                }
                break;
            default:
                break;
            }
        });
    });
    connect(engine, &Engine::numberChanged, this, [this](Engine::Property property, double value) {
        track([&](qint64 time) {
            switch (property) {
            case Engine::Property::Buffering:
                tracker_.bufferingChanged(static_cast<int>(value));
                break;
            case Engine::Property::TimePos: {
                tracker_.timeChanged(value, time);
                // The bar moves once a second; repainting it for every frame costs CPU.
                const int second = static_cast<int>(std::floor(value));
                // lastShownSecond_ starts at -1 for each address, so the first time always
                // repaints. For example, 12.1 through 12.9 repaint once as second 12, and 13.0
                // repaints again.
                if (second != lastShownSecond_) {
                    lastShownSecond_ = second;
                    forEachBar([&](ControlBar* bar) { bar->setPosition(value, duration_); });
                }
                break;
            }
            case Engine::Property::Duration:
                // The duration is only stored; the bars see it with the next whole-second position
                // update.
                duration_ = value;
                break;
            case Engine::Property::Volume:
                // The engine's volume is rounded, e.g. 49.6 becomes 50; volumeChanged queues
                // VolumeChange only when this differs from volume_, so an echo of setVolume emits
                // nothing a second time.
                volumeChanged(static_cast<int>(std::lround(value)));
                forEachBar([&](ControlBar* bar) { bar->setVolume(volume_); });
                break;
            default:
                break;
            }
        });
    });
}

// Used for both the embedded view and the full-screen view, so both give the same menu, drop and
// wheel behaviour.
void MpvPlayer::connectView(VideoView* view) {
    connect(view, &VideoView::menuRequested, this, &MpvPlayer::showMenu);
    connect(view, &VideoView::filesDropped, this, &MpvPlayer::playDroppedFiles);
    connect(view, &VideoView::wheelTurned, this, &MpvPlayer::turnVolume);
}

void MpvPlayer::connectBar(ControlBar* bar) {
    connect(bar, &ControlBar::playClicked, this, [this] { controls_.play(); });
    connect(bar, &ControlBar::pauseClicked, this, [this] { controls_.pause(); });
    connect(bar, &ControlBar::stopClicked, this,
            [this] { track([&](qint64) { tracker_.stop(); }); });
    connect(bar, &ControlBar::seekRequested, this, &MpvPlayer::seekTo);
    connect(bar, &ControlBar::volumeRequested, this, &MpvPlayer::setVolume);
    connect(bar, &ControlBar::muteRequested, this, &MpvPlayer::setMuted);
    connect(bar, &ControlBar::menuRequested, this, &MpvPlayer::showMenu);
}

// The full-screen bar is updated even while its window is hidden, so it is current when shown
// again.
void MpvPlayer::forEachBar(const std::function<void(ControlBar*)>& apply) {
    apply(bar_);
    if (fullScreenWindow_)
        apply(fullScreenWindow_->bar());
}

void MpvPlayer::setURL(const QString& url) {
    // An address set from outside is a channel, not a dropped file.
    playingDroppedFile_ = false;
    open(url);
}

// Resets the per-address state before the tracker sees the address: the sound title is cleared in
// the engine too, and the duration is 0 until the engine reports one.
void MpvPlayer::open(const QString& url) {
    url_ = url;
    soundTitle_.clear();
    if (engine_)
        engine_->setStreamTitle(soundTitle_);
    lastShownSecond_ = -1;
    duration_ = 0;
    track([&](qint64 time) { tracker_.open(url, time); });
}

QString MpvPlayer::URL() const {
    return url_;
}

PlayerControls& MpvPlayer::controls() {
    return controls_;
}

void MpvPlayer::setFullScreen(bool on) {
    if (on == fullScreen_)
        return;
    if (on) {
        // Nothing opened or playing: there is no video to show on the whole screen.
        if (!tracker_.active() || !engine_ || !engine_->valid())
            return;
        // The window is built on first entry and then kept; its view joins the route so the video
        // can be shown on either view.
        if (!fullScreenWindow_) {
            fullScreenWindow_ = std::make_unique<FullScreenWindow>();
            FullScreenWindow* full = fullScreenWindow_.get();
            connect(full, &FullScreenWindow::leaveRequested, this,
                    [this] { setFullScreen(false); });
            connect(full, &FullScreenWindow::pauseToggleRequested, this, &MpvPlayer::togglePause);
            connectView(full->view());
            connectBar(full->bar());
            route_->addView(full->view());
            full->view()->setBlank(view_->blank());
            full->bar()->setVolume(volume_);
            full->bar()->setMuted(muted_);
        }
        // A new window's bar has not seen status, play state or seekability, so these are set on
        // every entry.
        ControlBar* bar = fullScreenWindow_->bar();
        bar->setStatus(tracker_.status());
        bar->setPlaying(playing_);
        bar->setSeekable(tracker_.seekable());
        fullScreen_ = true;
        // The screen of the player's own top-level window is used, else the primary screen, else a
        // 1024x768 area at the origin.
        QScreen* screen =
            window()->screen() ? window()->screen() : QGuiApplication::primaryScreen();
        fullScreenWindow_->showOn(screen ? screen->geometry() : QRect(0, 0, 1024, 768));
        route_->showOn(fullScreenWindow_->view());
        return;
    }
    // fullScreen_ being true means the window exists, so it is hidden without a check.
    fullScreen_ = false;
    route_->showOn(view_);
    fullScreenWindow_->hide();
    // The main window was never touched: its place, shape and visibility are as they were. Only
    // the keyboard goes back to it.
    QWidget* main = window();
    if (main->isVisible()) {
        main->raise();
        main->activateWindow();
    }
}

bool MpvPlayer::fullScreen() const {
    return fullScreen_;
}

void MpvPlayer::setPicturesBlank(bool blank) {
    view_->setBlank(blank);
    if (fullScreenWindow_)
        fullScreenWindow_->view()->setBlank(blank);
}

void MpvPlayer::showMenu(const QPoint& globalPos) {
    // The menu gets whether playback is underway, the mute state and full screen, and offers its
    // entries by them.
    menu_->popupAt(globalPos, Underway(tracker_.state()), muted_, fullScreen_);
}

void MpvPlayer::setVolume(int volume) {
    // Clamped to 0..100, e.g. 130 becomes 100. The flush emits VolumeChange at once, because this
    // call is not inside a track step.
    volume = std::clamp(volume, 0, 100);
    forEachBar([&](ControlBar* bar) { bar->setVolume(volume); });
    if (engine_)
        engine_->setVolume(volume);
    volumeChanged(volume);
    flush();
}

void MpvPlayer::volumeChanged(int volume) {
    if (volume == volume_)
        return;
    volume_ = volume;
    pending_.push_back([this, volume] { emit VolumeChange(volume); });
}

// Unlike setVolume, this queues no notification and does not flush.
void MpvPlayer::setMuted(bool muted) {
    muted_ = muted;
    forEachBar([&](ControlBar* bar) { bar->setMuted(muted); });
    if (engine_)
        engine_->setMuted(muted);
}

void MpvPlayer::seekTo(double seconds) {
    // Ignored when there is no engine or the tracker says the stream cannot be seeked.
    if (engine_ && tracker_.seekable())
        engine_->seekTo(seconds);
}

void MpvPlayer::track(const std::function<void(qint64 now)>& step) {
    step(now());
    // If a handler destroyed the player during the flush, nothing of it is touched again.
    if (!flush())
        return;
    // A running watchdog is not restarted, so its interval keeps running from the last start.
    if (tracker_.needsTicks() && !watchdogTimer_.isActive())
        watchdogTimer_.start();
    else if (!tracker_.needsTicks())
        watchdogTimer_.stop();
}

bool MpvPlayer::flush() {
    // A nested call, from a handler that caused another track step, returns at once; the outer
    // loop rereads size() on each turn and sends what the nested step queued.
    if (flushing_)
        return true;
    flushing_ = true;
    // A handler may set a new address; what that queues is sent in order by this same loop. A
    // handler may also destroy the player (its window unloading): then nothing more is sent.
    const QPointer<MpvPlayer> alive(this);
    for (size_t i = 0; i < pending_.size(); ++i) {
        // A copy is taken, because a handler may push to pending_ and reallocate the vector under
        // a reference.
        const std::function<void()> notify = pending_[i];
        platform::Dispatch(notify);
        if (!alive)
            return false;
    }
    // Cleared only after the whole loop, so indices stay valid while handlers append.
    pending_.clear();
    flushing_ = false;
    return true;
}

bool MpvPlayer::loadAddress(const QString& address, AddressKind kind, quint64 ticket) {
    // Before the first engine exists and while its library is still loading, the address is kept
    // and reported as accepted. Only the latest is kept, and a failure to load it comes later as
    // loadRefused.
    if (!engine_ && !EngineLibraryLoaded()) {
        deferredLoad_ = DeferredLoad{address, kind, ticket};
        libraryWait_.start();
        return true;
    }
    // When loading directly, any older address that was waiting is dropped.
    deferredLoad_.reset();
    return ensureEngine() && engine_->loadFile(address, kind, ticket);
}

void MpvPlayer::sendDeferredLoad() {
    // The poll keeps running until the library has loaded, even with nothing waiting, and then
    // stops.
    if (!EngineLibraryLoaded())
        return;
    libraryWait_.stop();
    if (!deferredLoad_)
        return;
    // Copied and cleared before track, so a handler that sets a new address during the flush
    // starts with nothing waiting.
    const DeferredLoad load = *deferredLoad_;
    deferredLoad_.reset();
    track([&](qint64) {
        if (!ensureEngine() || !engine_->loadFile(load.address, load.kind, load.ticket)) {
            // A failure here can no longer be returned to the tracker, so it is reported with the
            // same ticket.
            tracker_.loadRefused(load.ticket);
            return;
        }
        // A pause or play asked for while the address waited is applied right after the load.
        if (deferredPause_)
            engine_->setPaused(*deferredPause_);
        deferredPause_.reset();
    });
}

void MpvPlayer::stopEngine() {
    // A stop while the address still waits for the engine: it is never sent.
    deferredLoad_.reset();
    // A pause asked for while waiting is dropped along with the address.
    deferredPause_.reset();
    if (engine_)
        engine_->stop();
}

// Without an engine, the pause is kept only when an address waits for it; otherwise it is dropped.
void MpvPlayer::setEnginePaused(bool paused) {
    if (engine_)
        engine_->setPaused(paused);
    else if (deferredLoad_)
        deferredPause_ = paused;
}

void MpvPlayer::playStateChanged(int state) {
    const bool playing = Underway(state);
    playing_ = playing;
    // A failed, stopped or ended address leaves black behind, not the last picture of the
    // stream before it; the picture comes back with the next stream that plays.
    if (state == wmppsStopped)
        setPicturesBlank(true);
    else if (state == wmppsPlaying)
        setPicturesBlank(false);
    forEachBar([&](ControlBar* bar) {
        bar->setPlaying(playing);
        bar->setSeekable(tracker_.seekable());
    });
    // Emitted at the flush of the current track step, after the tracker has finished deciding.
    pending_.push_back([this, state] { emit PlayStateChange(state); });
}

void MpvPlayer::errorOccurred() {
    // Queued like the other notifications, so Error is emitted only after the tracker step
    // returns.
    pending_.push_back([this] { emit Error(); });
}

void MpvPlayer::statusChanged(const QString& status) {
    // Status text goes to the bars only; it sends no notification outside.
    forEachBar([&](ControlBar* bar) { bar->setStatus(status); });
}

} // namespace player
