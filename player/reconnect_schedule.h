#pragma once

#include <QtGlobal>

namespace player {

// When a live stream that broke is opened again: soon at first, because most breaks are a server
// or a link that comes straight back, then less often, so that a source that is really gone is
// not hammered; and not for ever, so that the viewer is finally told. Time is passed in
// (milliseconds on a monotonic clock).
class ReconnectSchedule {
public:
    static constexpr qint64 WindowMs = 120000;

    // The stream broke at `now`: the first attempt is due after the first pause.
    void begin(qint64 now);
    void end() { active_ = false; }
    bool active() const { return active_; }

    // The attempt that was due has been made.
    void attemptMade() { waiting_ = false; }
    // The attempt made last failed at `now`: false when the next one would come after the
    // window is over, and then the schedule has ended.
    bool attemptFailed(qint64 now);

    bool waiting() const { return active_ && waiting_; }
    bool due(qint64 now) const { return waiting() && now >= dueAt_; }
    // The number of the attempt that is awaited or running, from 1.
    int attempt() const { return attempts_; }

private:
    bool scheduleFrom(qint64 now);

    bool active_ = false;
    bool waiting_ = false;
    qint64 brokeAt_ = 0;
    qint64 dueAt_ = 0;
    int attempts_ = 0;
};

} // namespace player
