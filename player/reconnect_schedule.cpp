/*
 * Decides when the next attempt to reopen a broken stream is due; each failure moves to the next,
 * longer pause, and the schedule ends once an attempt would fall after the window.
 */
#include "player/reconnect_schedule.h"

#include <algorithm>
#include <iterator>

namespace player {
namespace {

// The pause before each attempt; the last one repeats.
constexpr qint64 PausesMs[] = {1000, 2000, 4000, 8000, 15000};

} // namespace

void ReconnectSchedule::begin(qint64 now) {
    active_ = true;
    brokeAt_ = now;
    attempts_ = 0;
    scheduleFrom(now);
}

bool ReconnectSchedule::attemptFailed(qint64 now) {
    if (!active_)
        return false;
    return scheduleFrom(now);
}

bool ReconnectSchedule::scheduleFrom(qint64 now) {
    const auto last = static_cast<int>(std::size(PausesMs)) - 1;
    const qint64 pause = PausesMs[std::min(attempts_, last)];
    // A break at 0 puts attempts 1000, then 2000, 4000, 8000 and 15000 after each failure; a
    // failure at 110000 would need 125000, past 120000, so the schedule ends.
    if (now + pause > brokeAt_ + WindowMs) {
        active_ = false;
        waiting_ = false;
        return false;
    }
    ++attempts_;
    dueAt_ = now + pause;
    waiting_ = true;
    return true;
}

} // namespace player
