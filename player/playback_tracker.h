#pragma once

#include "player/address.h"
#include "player/player_control.h"
#include "player/reconnect_schedule.h"
#include "player/watchdog.h"

#include <QString>

namespace player {

// What the tracker asks of the engine and tells the outside. The player wires it to the real
// engine and the control's notifications; tests record the calls.
class TrackerSink {
public:
    virtual ~TrackerSink() = default;
    // Replaces whatever plays with the address; the reply comes back with the same ticket.
    // False when there is no engine to ask.
    virtual bool loadAddress(const QString& address, AddressKind kind, quint64 ticket) = 0;
    virtual void stopEngine() = 0;
    virtual void setEnginePaused(bool paused) = 0;
    virtual void playStateChanged(int state) = 0;
    virtual void errorOccurred() = 0;
    virtual void statusChanged(const QString& status) = 0;
};

// How one engine entry ended (mpv's end-file event, reduced to what matters here).
struct EntryEnd {
    qint64 entryId = 0;
    int reason = 0; // mpv_end_file_reason
    int error = 0;  // mpv error code when the reason is an error
    qint64 insertId = 0;
    int insertCount = 0;
};

// Follows one address from the moment it is given to the player until it plays, ends or fails:
// turns the engine's events into the classic play states and the control bar's text, rolls mms
// over to MMS over TCP once, keeps the watchdog and tells this address's entries from those of
// the address it replaced, and opens a live stream that broke again on its own (see
// ReconnectSchedule). Pure logic: time comes in as milliseconds on a monotonic clock.
class PlaybackTracker {
public:
    explicit PlaybackTracker(TrackerSink& sink) : sink_(sink) {}

    // Requests from the control.
    void open(const QString& url, qint64 now);
    void play(qint64 now);
    void pause();
    void stop();

    // What the engine reports.
    void loadReplied(quint64 ticket, int error, qint64 entryId, qint64 now);
    // The sink took the load of `ticket` but can never send it: the engine did not start.
    void loadRefused(quint64 ticket);
    void startFile(qint64 entryId, qint64 now);
    void fileLoaded(qint64 now);
    void playbackRestarted(qint64 now);
    void endFile(const EntryEnd& end, qint64 now);
    void idleChanged(bool idle, qint64 now);
    void pauseChanged(bool paused, qint64 now);
    void cachePausedChanged(bool paused, qint64 now);
    void bufferingChanged(int percent);
    void timeChanged(double seconds, qint64 now);
    void seekableChanged(bool seekable) { seekable_ = seekable; }
    // The engine has read the last of the stream (it still plays what it buffered).
    void sourceEndedChanged(bool ended, qint64 now);
    void complaint(const QString& line);
    // The engine has no more events for now.
    void settle(qint64 now);
    void tick(qint64 now);

    int state() const { return state_; }
    const QString& status() const { return status_; }
    // An address is being opened or played: there is something to show full screen.
    bool active() const;
    bool needsTicks() const { return watchdog_.armed() || reconnect_.waiting(); }
    bool reconnecting() const { return reconnect_.active(); }
    bool seekable() const { return seekable_ && phase_ == Phase::Running; }

private:
    // Waiting: a stream that played broke, and the next attempt to open it again is not due yet.
    enum class Phase { Idle, Opening, Loaded, Running, Waiting, Ended, Failed, Stopped };

    void startAttempt(const QString& address, qint64 now);
    void attemptFailed(int error, qint64 now);
    void finish(const EntryEnd& end, qint64 now);
    void fail(const QString& status);
    void streamBroke(const QString& why, qint64 now);
    void reconnectAttemptFailed(const QString& why, bool definite, qint64 now);
    void waitForReconnect();
    void startReconnectAttempt(qint64 now);
    void publish();
    void setState(int state);
    void setStatus(const QString& status);
    bool ours(qint64 entryId) const { return floor_ > 0 && entryId >= floor_; }

    TrackerSink& sink_;
    Watchdog watchdog_;
    QString url_;
    AddressPlan plan_;
    Phase phase_ = Phase::Idle;
    quint64 ticket_ = 0;
    bool awaitingReply_ = false;
    qint64 floor_ = 0;         // entries from this id on were made by the current address
    bool startedOurs_ = false; // the entry the engine started last is one of them
    bool expanded_ = false;    // the address was a playlist of several entries
    bool endPending_ = false;  // waiting for the playlist's next entry or the engine's idle
    bool endSettling_ = false; // the end is known; acted on once the engine's events are read
    EntryEnd pendingEnd_;
    bool fellBack_ = false;
    qint64 openDeadline_ = 0;
    qint64 attemptStartedAt_ = 0;
    bool userPaused_ = false;
    bool cachePaused_ = false;
    int bufferPercent_ = 0;
    bool seekable_ = false;
    double lastTime_ = -1;
    QString complaint_;
    ReconnectSchedule reconnect_;
    QString lastFailure_; // what is shown when the reconnecting gives up
    qint64 sourceEndedAt_ = -1;
    int state_ = 0;
    QString status_;
};

} // namespace player
