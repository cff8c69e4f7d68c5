/*
 * Arms the watchdog for opening or for playback, or turns it off; check only reads the state and
 * compares the caller's clock with the deadline or the last progress.
 */
#include "player/watchdog.h"

namespace player {

void Watchdog::expectLoadBy(qint64 deadline) {
    mode_ = Mode::Opening;
    deadline_ = deadline;
}

void Watchdog::watchProgress(qint64 now) {
    mode_ = Mode::Playing;
    lastProgress_ = now;
}

void Watchdog::progressed(qint64 now) {
    lastProgress_ = now;
}

void Watchdog::setUserPaused(bool paused, qint64 now) {
    // A pause is the user's wish, not a stall: the clock starts afresh when playback resumes.
    if (userPaused_ && !paused)
        lastProgress_ = now;
    userPaused_ = paused;
}

void Watchdog::setCachePaused(bool paused) {
    cachePaused_ = paused;
}

void Watchdog::disarm() {
    mode_ = Mode::Off;
}

Watchdog::Verdict Watchdog::check(qint64 now) const {
    switch (mode_) {
    case Mode::Off:
        return Verdict::None;
    case Mode::Opening:
        return now >= deadline_ ? Verdict::OpenTimeout : Verdict::None;
    case Mode::Playing:
        // With progress at 1000 and now at 10000 the gap is 9000, not below StallLimitMs, so a
        // verdict follows; a user pause holds it off however long.
        if (userPaused_ || now - lastProgress_ < StallLimitMs)
            return Verdict::None;
        return cachePaused_ ? Verdict::BufferTimeout : Verdict::Frozen;
    }
    return Verdict::None;
}

} // namespace player
