#pragma once

#include "player/address.h"
#include "player/playback_tracker.h"

#include <QObject>
#include <QString>

#include <atomic>

struct mpv_handle;
struct mpv_event;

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
    // Drops or restores the video track, so that the render context can move while nothing uses
    // it. The reply comes back as videoSwitched with the same tag.
    bool setVideoEnabled(bool enabled, quint64 tag);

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

    mpv_handle* handle_ = nullptr;
    std::atomic<bool> drainQueued_{false};
};

} // namespace player

Q_DECLARE_METATYPE(player::EntryEnd)
