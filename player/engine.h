#pragma once

#include "player/address.h"
#include "player/playback_tracker.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

struct mpv_handle;
struct mpv_event;

namespace player {
struct EngineFunctions;
}

namespace player {

// The one engine instance of a player: created with the player's options, fed commands without
// ever waiting on the engine's core, and its events turned into Qt signals on the GUI thread.
class Engine : public QObject {
    Q_OBJECT
public:
    enum class Property : quint64 {
        Pause = 1,
        PausedForCache,
        Buffering,
        TimePos,
        Duration,
        Seekable,
        Volume,
        Mute,
        IdleActive,
        VideoOutput,
        // The demuxer has read the stream's end; playback still shows what it had buffered.
        DemuxerAtEnd,
    };
    Q_ENUM(Property)

    explicit Engine(QObject* parent = nullptr);
    // Every render context made on the handle must be freed before this runs.
    ~Engine() override;

    bool valid() const { return handle_ != nullptr; }
    mpv_handle* handle() const { return handle_; }

    bool loadFile(const QString& address, AddressKind kind, quint64 ticket);
    void stop();
    void setPaused(bool paused);
    void setVolume(int volume);
    void setMuted(bool muted);
    void seekTo(double seconds);
    // The name the sound server lists the sound by; empty: the media's own name.
    void setStreamTitle(const QString& title);
    // Drops or restores the video track, so that the render context can move while nothing uses
    // it. The reply comes back as videoSwitched with the same tag.
    bool setVideoEnabled(bool enabled, quint64 tag);

    // For the end of the engine's life: what is left of the sound is not played out, and network
    // streams are closed at once instead of being given time to close politely.
    void hurryToEnd();
    // Blocks until the engine confirms the video switch with this tag, or until timeoutMs has
    // passed, calling meanwhile() between looks. Only for the end of the engine's life: the
    // events it takes on the way are not handed out.
    bool awaitVideoSwitch(quint64 tag, int timeoutMs, const std::function<void()>& meanwhile);

signals:
    void loadReplied(quint64 ticket, int error, qint64 entryId);
    void videoSwitched(quint64 tag);
    void startFile(qint64 entryId);
    void fileLoaded();
    void playbackRestarted();
    void endFile(const player::EntryEnd& end);
    void flagChanged(player::Engine::Property property, bool value);
    void numberChanged(player::Engine::Property property, double value);
    void complaint(const QString& line);
    // Every event the engine had queued has been handed out.
    void drained();

private:
    static void wakeup(void* self);
    void drain();
    void dispatch(const mpv_event& event);

    const EngineFunctions* mpv_ = nullptr;
    mpv_handle* handle_ = nullptr;
    std::atomic<bool> drainQueued_{false};
};

} // namespace player

Q_DECLARE_METATYPE(player::EntryEnd)
