#pragma once

#include <QtGlobal>

namespace player {

// Decides when a network address has hung: the engine gives up on some stalls only after a minute
// or never (silent servers, MMS over TCP, frozen RTSP), and the player must show every failure
// within 15 seconds. Time is passed in by the caller (milliseconds on a monotonic clock).
class Watchdog {
public:
    enum class Verdict { None, OpenTimeout, BufferTimeout, Frozen };

    static constexpr qint64 OpenLimitMs = 12000;
    static constexpr qint64 StallLimitMs = 9000;

    // Opening: the address must have loaded by the deadline.
    void expectLoadBy(qint64 deadline);
    // Loaded: from now on playback must make progress, unless paused by the user.
    void watchProgress(qint64 now);
    void progressed(qint64 now);
    void setUserPaused(bool paused, qint64 now);
    void setCachePaused(bool paused);
    void disarm();

    bool armed() const { return mode_ != Mode::Off; }
    Verdict check(qint64 now) const;

private:
    enum class Mode { Off, Opening, Playing };
    Mode mode_ = Mode::Off;
    qint64 deadline_ = 0;
    qint64 lastProgress_ = 0;
    bool userPaused_ = false;
    bool cachePaused_ = false;
};

} // namespace player
