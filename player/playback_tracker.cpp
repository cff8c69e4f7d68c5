#include "player/playback_tracker.h"

#include "player/failure_text.h"
#include "player/texts.h"

#include <mpv/client.h>

#include <algorithm>

namespace player {
namespace {

// MMS over HTTP answers quickly when the server speaks it; past this the TCP form gets its turn,
// and both together still fit in the open limit.
constexpr qint64 MmsOverHttpLimitMs = 6000;

bool Loadable(AddressKind kind) {
    return kind != AddressKind::None && kind != AddressKind::Category &&
           kind != AddressKind::Invalid;
}

// Without a sound device (or a picture output) the engine plays on without it, and then reports
// the entry's end as that output's error: the stream itself simply ended.
bool IsOutputError(int error) {
    return error == MPV_ERROR_AO_INIT_FAILED || error == MPV_ERROR_VO_INIT_FAILED;
}

} // namespace

bool PlaybackTracker::active() const {
    return phase_ == Phase::Opening || phase_ == Phase::Loaded || phase_ == Phase::Running ||
           phase_ == Phase::Waiting;
}

void PlaybackTracker::open(const QString& url, qint64 now) {
    url_ = url;
    reconnect_.end();
    plan_ = PlanAddress(url);
    fellBack_ = false;
    expanded_ = false;
    endPending_ = false;
    seekable_ = false;
    cachePaused_ = false;
    bufferPercent_ = 0;
    lastTime_ = -1;

    endSettling_ = false;
    if (!Loadable(plan_.kind)) {
        const bool wasActive = active();
        ++ticket_; // a reply still on its way belongs to the address being dropped
        awaitingReply_ = false;
        floor_ = 0;
        watchdog_.disarm();
        if (wasActive)
            sink_.stopEngine();
        if (plan_.kind == AddressKind::Invalid) {
            fail(text::CannotOpen(text::InvalidAddress()));
            return;
        }
        phase_ = Phase::Idle;
        setStatus(plan_.kind == AddressKind::Category ? text::PickChannel() : text::Idle());
        if (wasActive)
            setState(wmppsStopped);
        return;
    }

    // The engine keeps its pause across files; a new address always starts playing.
    if (userPaused_)
        sink_.setEnginePaused(false);
    openDeadline_ = now + Watchdog::OpenLimitMs;
    startAttempt(plan_.primary, now);
}

void PlaybackTracker::startAttempt(const QString& address, qint64 now) {
    sourceEndedAt_ = -1;
    endSettling_ = false;
    endPending_ = false;
    ++ticket_;
    awaitingReply_ = true;
    floor_ = 0;
    startedOurs_ = false;
    complaint_.clear();
    phase_ = Phase::Opening;
    attemptStartedAt_ = now;
    qint64 deadline = openDeadline_;
    if (!fellBack_ && !plan_.fallback.isEmpty() && !reconnect_.active())
        deadline = std::min(deadline, now + MmsOverHttpLimitMs);
    watchdog_.expectLoadBy(deadline);
    publish();
    const AddressKind kind = fellBack_ ? AddressKind::Mmst : plan_.kind;
    if (!sink_.loadAddress(address, kind, ticket_))
        fail(text::CannotOpen(text::EngineMissing()));
}

void PlaybackTracker::attemptFailed(int error, qint64 now) {
    const qint64 openedFor = now - attemptStartedAt_;
    if (reconnect_.active()) {
        reconnectAttemptFailed(
            text::CannotOpen(FailureReason(error, complaint_, plan_.kind, openedFor)),
            IsDefiniteFailure(error, complaint_, plan_.kind, openedFor), now);
        return;
    }
    if (!fellBack_ && !plan_.fallback.isEmpty()) {
        fellBack_ = true;
        startAttempt(plan_.fallback, now);
        return;
    }
    fail(text::CannotOpen(FailureReason(error, complaint_, plan_.kind, openedFor)));
}

void PlaybackTracker::streamBroke(const QString& why, qint64 now) {
    if (reconnect_.active()) {
        reconnectAttemptFailed(why, false, now);
        return;
    }
    // A television picks a channel up again by itself once the signal is back; a stream that
    // never showed a picture, or a file, has nothing to come back to.
    if (!plan_.network || phase_ != Phase::Running) {
        fail(why);
        return;
    }
    lastFailure_ = why;
    // The source broke when the engine read its end, not when the last buffered frame was
    // shown: the pauses count from then, so the first attempt may be due already.
    reconnect_.begin(sourceEndedAt_ >= 0 ? std::min(sourceEndedAt_, now) : now);
    waitForReconnect();
    if (reconnect_.due(now))
        startReconnectAttempt(now);
}

void PlaybackTracker::reconnectAttemptFailed(const QString& why, bool definite, qint64 now) {
    // A definite answer (the channel is gone, the server sends something else) will not change
    // by asking again; anything else may be the link or the server coming back.
    if (definite) {
        fail(why);
        return;
    }
    lastFailure_ = why;
    if (!reconnect_.attemptFailed(now)) {
        fail(lastFailure_);
        return;
    }
    waitForReconnect();
}

void PlaybackTracker::waitForReconnect() {
    watchdog_.disarm();
    endSettling_ = false;
    endPending_ = false;
    ++ticket_; // whatever the engine still says about the broken entry is not news
    awaitingReply_ = false;
    floor_ = 0;
    startedOurs_ = false;
    cachePaused_ = false;
    seekable_ = false;
    lastTime_ = -1;
    sourceEndedAt_ = -1;
    phase_ = Phase::Waiting;
    publish();
}

void PlaybackTracker::startReconnectAttempt(qint64 now) {
    reconnect_.attemptMade();
    openDeadline_ = now + Watchdog::OpenLimitMs;
    // The same address that played: an mms channel that came over TCP comes back over TCP.
    startAttempt(fellBack_ ? plan_.fallback : plan_.primary, now);
}

void PlaybackTracker::play(qint64 now) {
    // The viewer's play does not wait for the next attempt: it opens the channel now.
    if (reconnect_.active()) {
        open(url_, now);
        return;
    }
    if (active()) {
        if (userPaused_)
            sink_.setEnginePaused(false);
        return;
    }
    if (phase_ != Phase::Idle && Loadable(plan_.kind))
        open(url_, now);
}

void PlaybackTracker::pause() {
    // Nothing plays that could be paused: the viewer wants it to stop trying.
    if (reconnect_.active()) {
        stop();
        return;
    }
    if (active() && !userPaused_)
        sink_.setEnginePaused(true);
}

void PlaybackTracker::stop() {
    if (!active())
        return;
    const bool engineBusy = phase_ != Phase::Waiting;
    reconnect_.end();
    endSettling_ = false;
    endPending_ = false;
    ++ticket_;
    awaitingReply_ = false;
    floor_ = 0;
    watchdog_.disarm();
    if (engineBusy)
        sink_.stopEngine();
    phase_ = Phase::Stopped;
    setStatus(text::Stopped());
    setState(wmppsStopped);
}

void PlaybackTracker::loadReplied(quint64 ticket, int error, qint64 entryId, qint64 now) {
    if (ticket != ticket_ || !awaitingReply_)
        return;
    awaitingReply_ = false;
    if (error < 0) {
        attemptFailed(error, now);
        return;
    }
    floor_ = entryId;
}

void PlaybackTracker::loadRefused(quint64 ticket) {
    // An address taken while the engine was still on its way, and the engine never came.
    if (ticket != ticket_ || !awaitingReply_)
        return;
    awaitingReply_ = false;
    fail(text::CannotOpen(text::EngineMissing()));
}

void PlaybackTracker::startFile(qint64 entryId, qint64 now) {
    startedOurs_ = ours(entryId);
    if (!startedOurs_ || !endPending_)
        return;
    // The next entry of a playlist that the address turned out to be.
    endPending_ = false;
    complaint_.clear();
    phase_ = Phase::Opening;
    attemptStartedAt_ = now;
    watchdog_.expectLoadBy(now + Watchdog::OpenLimitMs);
    publish();
}

void PlaybackTracker::fileLoaded(qint64 now) {
    if (!startedOurs_ || phase_ != Phase::Opening)
        return;
    phase_ = Phase::Loaded;
    if (plan_.network)
        watchdog_.watchProgress(now);
    else
        watchdog_.disarm();
    publish();
}

void PlaybackTracker::playbackRestarted(qint64 now) {
    if (!startedOurs_ || (phase_ != Phase::Loaded && phase_ != Phase::Running))
        return;
    phase_ = Phase::Running;
    reconnect_.end();
    watchdog_.progressed(now);
    publish();
}

void PlaybackTracker::endFile(const EntryEnd& end, qint64 now) {
    if (!ours(end.entryId) || !active())
        return;
    startedOurs_ = false;
    switch (end.reason) {
    case MPV_END_FILE_REASON_REDIRECT:
        if (end.insertCount <= 0) {
            fail(text::CannotOpen(text::EmptyPlaylist()));
            return;
        }
        expanded_ = expanded_ || end.insertCount > 1;
        phase_ = Phase::Opening;
        publish();
        return;
    case MPV_END_FILE_REASON_EOF:
    case MPV_END_FILE_REASON_ERROR:
        pendingEnd_ = end;
        if (expanded_) {
            // The engine goes on with the playlist's next entry, or goes idle when none is left.
            endPending_ = true;
            watchdog_.expectLoadBy(now + Watchdog::OpenLimitMs);
            return;
        }
        endSettling_ = true;
        return;
    default:
        // Stops and quits are the player's own doing: a new address, the stop button, exit.
        return;
    }
}

void PlaybackTracker::idleChanged(bool idle, qint64) {
    if (!idle || !endPending_)
        return;
    endPending_ = false;
    endSettling_ = true;
}

void PlaybackTracker::settle(qint64 now) {
    // The engine hands out its log lines after its other events: an end is acted on only once
    // everything the engine had to say about it has been read, so its reason is known.
    if (!endSettling_)
        return;
    endSettling_ = false;
    finish(pendingEnd_, now);
}

void PlaybackTracker::finish(const EntryEnd& end, qint64 now) {
    if (end.reason == MPV_END_FILE_REASON_ERROR && !IsOutputError(end.error)) {
        // A stream that played and then broke was interrupted, not unopenable; and an mms
        // address that played over HTTP is not tried again over TCP.
        if (phase_ == Phase::Running) {
            streamBroke(text::Interrupted(FailureReason(end.error, complaint_, plan_.kind)), now);
            return;
        }
        attemptFailed(end.error, now);
        return;
    }
    if (phase_ == Phase::Opening) {
        if (reconnect_.active())
            reconnectAttemptFailed(text::CannotOpen(text::NothingToPlay()), false, now);
        else
            fail(text::CannotOpen(text::NothingToPlay()));
        return;
    }
    if (plan_.network && !seekable_) {
        // A live stream has no end: when one comes, the source stopped sending.
        streamBroke(text::Interrupted(text::StreamEnded()), now);
        return;
    }
    reconnect_.end();
    watchdog_.disarm();
    phase_ = Phase::Ended;
    setStatus(text::Ended());
    setState(wmppsMediaEnded);
    setState(wmppsStopped);
}

void PlaybackTracker::fail(const QString& status) {
    reconnect_.end();
    watchdog_.disarm();
    endSettling_ = false;
    endPending_ = false;
    phase_ = Phase::Failed;
    setStatus(status);
    sink_.errorOccurred();
    setState(wmppsStopped);
}

void PlaybackTracker::pauseChanged(bool paused, qint64 now) {
    userPaused_ = paused;
    watchdog_.setUserPaused(paused, now);
    publish();
}

void PlaybackTracker::cachePausedChanged(bool paused, qint64) {
    cachePaused_ = paused;
    watchdog_.setCachePaused(paused);
    publish();
}

void PlaybackTracker::bufferingChanged(int percent) {
    bufferPercent_ = std::clamp(percent, 0, 100);
    publish();
}

void PlaybackTracker::timeChanged(double seconds, qint64 now) {
    if (seconds == lastTime_)
        return;
    lastTime_ = seconds;
    if (startedOurs_ && (phase_ == Phase::Loaded || phase_ == Phase::Running))
        watchdog_.progressed(now);
}

void PlaybackTracker::sourceEndedChanged(bool ended, qint64 now) {
    if (!ended)
        sourceEndedAt_ = -1;
    else if (sourceEndedAt_ < 0 && startedOurs_ && phase_ == Phase::Running)
        sourceEndedAt_ = now;
}

void PlaybackTracker::complaint(const QString& line) {
    // The first telling line names the cause; what follows is the engine giving up.
    if (complaint_.isEmpty() && IsTellingComplaint(line))
        complaint_ = line;
}

void PlaybackTracker::tick(qint64 now) {
    if (reconnect_.due(now)) {
        startReconnectAttempt(now);
        return;
    }
    switch (watchdog_.check(now)) {
    case Watchdog::Verdict::None:
        return;
    case Watchdog::Verdict::OpenTimeout:
        if (reconnect_.active()) {
            sink_.stopEngine();
            reconnectAttemptFailed(text::CannotOpen(text::ConnectTimeout()), false, now);
            return;
        }
        if (!fellBack_ && !plan_.fallback.isEmpty() && !endPending_) {
            attemptFailed(MPV_ERROR_LOADING_FAILED, now);
            return;
        }
        endPending_ = false;
        sink_.stopEngine();
        fail(text::CannotOpen(text::ConnectTimeout()));
        return;
    case Watchdog::Verdict::BufferTimeout:
        sink_.stopEngine();
        streamBroke(text::Interrupted(text::BufferTimeout()), now);
        return;
    case Watchdog::Verdict::Frozen:
        sink_.stopEngine();
        streamBroke(text::Interrupted(text::Frozen()), now);
        return;
    }
}

void PlaybackTracker::publish() {
    // Until the picture is back the bar says what is going on, and which attempt it is.
    if (reconnect_.active() && phase_ != Phase::Running) {
        setStatus(text::Reconnecting(reconnect_.attempt()));
        setState(wmppsReconnecting);
        return;
    }
    switch (phase_) {
    case Phase::Opening:
        setStatus(fellBack_ ? text::ConnectingTcp() : text::Connecting());
        setState(wmppsTransitioning);
        return;
    case Phase::Loaded:
        setStatus(text::Buffering(bufferPercent_));
        setState(wmppsBuffering);
        return;
    case Phase::Running:
        if (userPaused_) {
            setStatus(text::Paused());
            setState(wmppsPaused);
        } else if (cachePaused_) {
            setStatus(text::Buffering(bufferPercent_));
            setState(wmppsBuffering);
        } else {
            setStatus(text::Playing());
            setState(wmppsPlaying);
        }
        return;
    default:
        return;
    }
}

void PlaybackTracker::setState(int state) {
    if (state == state_)
        return;
    state_ = state;
    sink_.playStateChanged(state);
}

void PlaybackTracker::setStatus(const QString& status) {
    if (status == status_)
        return;
    status_ = status;
    sink_.statusChanged(status);
}

} // namespace player
