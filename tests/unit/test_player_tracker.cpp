/*
 * Drives PlaybackTracker, which sits between a viewer's controls and the playback engine, through
 * a RecordingSink that records every load, stop, pause, state, error and status the tracker emits.
 * Tests feed engine events in the engine's order, each stamped in milliseconds: open hands an
 * address to the sink with a ticket, loadReplied ties that ticket to an engine entry id, and
 * startFile, fileLoaded and playbackRestarted bring the entry to playing. An endFile followed by
 * settle decides what an end means, and tick, called every 250 ms as the player does, runs the
 * watchdog and the reconnect schedule.
 */
#include "player/engine_options.h"
#include "player/playback_tracker.h"
#include "player/texts.h"

#include <gtest/gtest.h>

#include <mpv/client.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using player::AddressKind;
using player::EntryEnd;
using player::PlaybackTracker;

// One call to loadAddress; the ticket is what loadReplied or loadRefused must carry for the
// tracker to act on the reply.
struct Load {
    QString address;
    AddressKind kind;
    quint64 ticket;
};

class RecordingSink : public player::TrackerSink {
public:
    // Records the load and answers with engineWorks; false tells the tracker that no engine is
    // there.
    bool loadAddress(const QString& address, AddressKind kind, quint64 ticket) override {
        loads.push_back({address, kind, ticket});
        return engineWorks;
    }
    void stopEngine() override { ++stops; }
    void setEnginePaused(bool paused) override { pauses.push_back(paused); }
    void playStateChanged(int state) override { states.push_back(state); }
    void errorOccurred() override { ++errors; }
    void statusChanged(const QString& text) override { status = text; }

    // Starts true so that loads succeed unless a test turns it off.
    bool engineWorks = true;
    std::vector<Load> loads;
    int stops = 0;
    std::vector<bool> pauses;
    std::vector<int> states;
    int errors = 0;
    QString status;
};

// Builds an end-of-entry event; error stays 0 for ends that are no failure, and the insert fields
// keep their defaults unless a test sets them for a playlist redirect.
EntryEnd End(qint64 id, int reason, int error = 0) {
    EntryEnd end;
    end.entryId = id;
    end.reason = reason;
    end.error = error;
    return end;
}

// Opens an address on `tracker` and lets the engine accept it as entry `id`.
void OpenAs(PlaybackTracker& tracker, RecordingSink& sink, const QString& url, qint64 id,
            qint64 now = 0) {
    // The reply uses the ticket of the latest load, so it must come straight after the open that
    // made that load.
    tracker.open(url, now);
    ASSERT_FALSE(sink.loads.empty());
    tracker.loadReplied(sink.loads.back().ticket, 0, id, now);
    tracker.startFile(id, now);
}

// Brings entry `id` of `url` to playing at `now`.
void PlayAs(PlaybackTracker& tracker, RecordingSink& sink, const QString& url, qint64 id,
            qint64 now = 0) {
    // These three events take the entry from transitioning through buffering to playing, as the
    // first test shows state by state.
    OpenAs(tracker, sink, url, id, now);
    tracker.fileLoaded(now);
    tracker.timeChanged(0.0, now);
    tracker.playbackRestarted(now);
}

// Settling at the same time as the end lets the tracker decide at once; tests that read a
// complaint in between call the two apart.
void EndAndSettle(PlaybackTracker& tracker, const EntryEnd& end, qint64 now) {
    tracker.endFile(end, now);
    tracker.settle(now);
}

class PlayerTracker : public ::testing::Test {
protected:
    void openAs(const QString& url, qint64 id, qint64 now = 0) {
        OpenAs(tracker, sink, url, id, now);
    }
    void playAs(const QString& url, qint64 id, qint64 now = 0) {
        PlayAs(tracker, sink, url, id, now);
    }
    void endAndSettle(const EntryEnd& end, qint64 now) { EndAndSettle(tracker, end, now); }

    RecordingSink sink;
    // Declared after sink, so the sink exists when the tracker is built with a reference to it;
    // reordering the members would break that.
    PlaybackTracker tracker{sink};
};

TEST_F(PlayerTracker, OpeningToPlayingGoesThroughTransitioningAndBuffering) {
    tracker.open(QStringLiteral("http://127.0.0.1/live.ts"), 0);
    ASSERT_EQ(sink.loads.size(), 1u);
    EXPECT_EQ(sink.loads[0].address, QStringLiteral("http://127.0.0.1/live.ts"));
    EXPECT_EQ(sink.loads[0].kind, AddressKind::Http);
    // The status shows connecting as soon as the address is handed over, before any reply.
    EXPECT_EQ(sink.status, player::text::Connecting());

    tracker.loadReplied(sink.loads[0].ticket, 0, 1, 10);
    tracker.startFile(1, 10);
    tracker.fileLoaded(40);
    // The argument is the buffered percentage, which the status shows.
    tracker.bufferingChanged(45);
    EXPECT_EQ(sink.status, player::text::Buffering(45));
    tracker.playbackRestarted(60);

    // Exactly three states, so none may be announced twice.
    EXPECT_EQ(sink.states, (std::vector<int>{player::wmppsTransitioning, player::wmppsBuffering,
                                             player::wmppsPlaying}));
    EXPECT_EQ(sink.status, player::text::Playing());
    EXPECT_EQ(sink.errors, 0);

    // Pause and cache pause combine: while both hold the user's pause wins, lifting the pause
    // uncovers buffering, and lifting the cache pause then returns to playing.
    tracker.pauseChanged(true, 100);
    EXPECT_EQ(sink.states.back(), player::wmppsPaused);
    tracker.cachePausedChanged(true, 120);
    EXPECT_EQ(sink.states.back(), player::wmppsPaused) << "a user's pause outranks buffering";
    tracker.pauseChanged(false, 130);
    EXPECT_EQ(sink.states.back(), player::wmppsBuffering);
    tracker.cachePausedChanged(false, 140);
    EXPECT_EQ(sink.states.back(), player::wmppsPlaying);
}

TEST_F(PlayerTracker, TheReplacedAddressEndingIsNotTheNewOnesFailure) {
    playAs(QStringLiteral("http://127.0.0.1/one.ts"), 1);
    // Ends of entry 1 at 1001, 1002 and 1004 all belong to the replaced address, before and after
    // the new ticket's reply at 1003, so none is an error and the state stays transitioning.
    tracker.open(QStringLiteral("http://127.0.0.1/two.ts"), 1000);
    // The old entry's end and complaints arrive before the engine accepted the new address.
    endAndSettle(End(1, MPV_END_FILE_REASON_STOP), 1001);
    endAndSettle(End(1, MPV_END_FILE_REASON_ERROR, MPV_ERROR_LOADING_FAILED), 1002);
    tracker.loadReplied(sink.loads.back().ticket, 0, 2, 1003);
    endAndSettle(End(1, MPV_END_FILE_REASON_EOF), 1004);
    EXPECT_EQ(sink.errors, 0);
    EXPECT_EQ(sink.states.back(), player::wmppsTransitioning);

    tracker.startFile(2, 1005);
    // endFile alone reports nothing; the complaint read after it names the cause once settle runs,
    // here a refused connection.
    tracker.endFile(End(2, MPV_END_FILE_REASON_ERROR, MPV_ERROR_LOADING_FAILED), 1006);
    // The reason is logged after the end event; nothing is told before it was read.
    EXPECT_EQ(sink.errors, 0);
    tracker.complaint(
        QStringLiteral("ffmpeg: tcp: Connection to tcp://127.0.0.1:9 failed: Connection refused"));
    tracker.settle(1007);
    EXPECT_EQ(sink.errors, 1);
    EXPECT_EQ(sink.states.back(), player::wmppsStopped);
    EXPECT_EQ(sink.status, player::text::CannotOpen(player::text::Refused()));
}

TEST_F(PlayerTracker, AReplyForAnEarlierAddressIsIgnored) {
    tracker.open(QStringLiteral("http://127.0.0.1/one.ts"), 0);
    const quint64 first = sink.loads.back().ticket;
    tracker.open(QStringLiteral("http://127.0.0.1/two.ts"), 1);
    const quint64 second = sink.loads.back().ticket;
    // The stale ticket's reply binds entry 1, whose failure is ignored; only entry 2, bound by the
    // current ticket, counts.
    tracker.loadReplied(first, 0, 1, 2);
    tracker.loadReplied(second, 0, 2, 3);
    endAndSettle(End(1, MPV_END_FILE_REASON_ERROR, MPV_ERROR_LOADING_FAILED), 4);
    EXPECT_EQ(sink.errors, 0);
    tracker.startFile(2, 5);
    tracker.fileLoaded(6);
    tracker.playbackRestarted(7);
    EXPECT_EQ(sink.states.back(), player::wmppsPlaying);
}

TEST_F(PlayerTracker, MmsRollsOverOnceToTcpWhenOverHttpFails) {
    openAs(QStringLiteral("mms://127.0.0.1/ch"), 1);
    // A first loading failure of an mms address loads its TCP fallback with kind Mmst and a TCP
    // status instead of an error.
    endAndSettle(End(1, MPV_END_FILE_REASON_ERROR, MPV_ERROR_LOADING_FAILED), 50);
    ASSERT_EQ(sink.loads.size(), 2u);
    EXPECT_EQ(sink.loads[1].address, QStringLiteral("mmst://127.0.0.1/ch"));
    EXPECT_EQ(sink.loads[1].kind, AddressKind::Mmst);
    EXPECT_EQ(sink.errors, 0);
    EXPECT_EQ(sink.status, player::text::ConnectingTcp());

    tracker.loadReplied(sink.loads[1].ticket, 0, 2, 60);
    tracker.startFile(2, 60);
    // The fallback failing as well ends it: no third load, one error.
    endAndSettle(End(2, MPV_END_FILE_REASON_ERROR, MPV_ERROR_LOADING_FAILED), 90);
    EXPECT_EQ(sink.loads.size(), 2u) << "only one roll-over";
    EXPECT_EQ(sink.errors, 1);
}

TEST_F(PlayerTracker, SilentAddressesFailWithinTheOpenLimit) {
    struct Case {
        const char* url;
        std::vector<qint64> rollOverAt; // when a second attempt is started
    };
    // Each address gets an accepted load and nothing more; only mms rolls over, at 6000, and its
    // second attempt gets no fresh limit, since all four fail at 12000 counted from the open at 0.
    for (const Case& c : {Case{"http://127.0.0.1:9/x", {}}, Case{"rtsp://127.0.0.1:9/x", {}},
                          Case{"mmst://127.0.0.1:9/x", {}}, Case{"mms://127.0.0.1:9/x", {6000}}}) {
        SCOPED_TRACE(c.url);
        RecordingSink fresh;
        PlaybackTracker silent(fresh);
        silent.open(QString::fromLatin1(c.url), 0);
        silent.loadReplied(fresh.loads.back().ticket, 0, 1, 5);
        silent.startFile(1, 5);
        for (qint64 now = 250; now < 12000; now += 250) {
            silent.tick(now);
            // The reply is given only if the roll-over happened exactly at 6000, which the
            // expected load count then confirms.
            if (fresh.loads.size() == 2 && now == 6000)
                silent.loadReplied(fresh.loads.back().ticket, 0, 2, now);
        }
        EXPECT_EQ(fresh.loads.size(), 1 + c.rollOverAt.size());
        EXPECT_EQ(fresh.errors, 0) << "still inside the limit";
        silent.tick(12000);
        EXPECT_EQ(fresh.errors, 1);
        // The tracker stops the hung load itself, and with nothing left to watch it needs no more
        // ticks.
        EXPECT_EQ(fresh.stops, 1) << "a hung load is stopped, not left running";
        EXPECT_EQ(fresh.status, player::text::CannotOpen(player::text::ConnectTimeout()));
        EXPECT_FALSE(silent.needsTicks());
    }
}

// A stall once the picture is there is a break, mended by reconnecting (see Reconnecting below).
TEST_F(PlayerTracker, AStallBeforeTheFirstPictureFailsAfterTheStallLimit) {
    struct Case {
        bool cachePaused;
        QString status;
    };
    for (const Case& c : {Case{true, player::text::Interrupted(player::text::BufferTimeout())},
                          Case{false, player::text::Interrupted(player::text::Frozen())}}) {
        RecordingSink fresh;
        PlaybackTracker stalled(fresh);
        stalled.open(QStringLiteral("rtsp://127.0.0.1/live"), 0);
        stalled.loadReplied(fresh.loads.back().ticket, 0, 1, 0);
        stalled.startFile(1, 0);
        stalled.fileLoaded(100);
        stalled.timeChanged(1.0, 1000);
        stalled.timeChanged(1.0, 3000); // the same time again is no progress
        stalled.cachePausedChanged(c.cachePaused, 1000);
        stalled.tick(1000 + player::Watchdog::StallLimitMs - 1);
        EXPECT_EQ(fresh.errors, 0);
        stalled.tick(1000 + player::Watchdog::StallLimitMs);
        EXPECT_EQ(fresh.errors, 1);
        EXPECT_EQ(fresh.stops, 1);
        EXPECT_EQ(fresh.status, c.status);
    }
}

// A pause of nearly ten minutes is no stall; resuming at 600000 restarts the clock, and a stall of
// a stream that played is a break, stopped and followed by reconnect 1 rather than an error.
TEST_F(PlayerTracker, AUsersPauseIsNeverAStall) {
    playAs(QStringLiteral("http://127.0.0.1/live.ts"), 1);
    tracker.pauseChanged(true, 1000);
    tracker.tick(600000);
    EXPECT_EQ(sink.errors, 0);
    EXPECT_EQ(sink.stops, 0);
    tracker.pauseChanged(false, 600000);
    tracker.tick(600000 + player::Watchdog::StallLimitMs - 1);
    EXPECT_EQ(sink.stops, 0) << "the stall clock starts again on resume";
    tracker.tick(600000 + player::Watchdog::StallLimitMs);
    EXPECT_EQ(sink.stops, 1) << "a stall after the resume is one";
    EXPECT_EQ(sink.status, player::text::Reconnecting(1));
}

TEST_F(PlayerTracker, EndOfALiveStreamIsABreakEndOfAFileIsTheEnd) {
    // Without a sound device the engine plays on silently and reports the end as the device's
    // error; the stream ended all the same, and the user is told the same as with sound.
    struct Case {
        const char* why;
        int reason;
        int error;
    };
    // The live case reports its stream as not seekable and is a network address; the file case is
    // a local path; all three ends give the same outcome for each.
    for (const Case& c :
         {Case{"end of stream", MPV_END_FILE_REASON_EOF, 0},
          Case{"end without a sound device", MPV_END_FILE_REASON_ERROR, MPV_ERROR_AO_INIT_FAILED},
          Case{"end without a picture output", MPV_END_FILE_REASON_ERROR,
               MPV_ERROR_VO_INIT_FAILED}}) {
        SCOPED_TRACE(c.why);
        RecordingSink liveSink;
        PlaybackTracker live(liveSink);
        PlayAs(live, liveSink, QStringLiteral("http://127.0.0.1/live.ts"), 1);
        live.seekableChanged(false);
        EndAndSettle(live, End(1, c.reason, c.error), 5000);
        EXPECT_EQ(liveSink.errors, 0);
        EXPECT_EQ(liveSink.status, player::text::Reconnecting(1));
        EXPECT_EQ(liveSink.states.back(), player::wmppsReconnecting);

        RecordingSink fileSink;
        PlaybackTracker file(fileSink);
        PlayAs(file, fileSink, QStringLiteral("/home/tv/clip.ts"), 1);
        EndAndSettle(file, End(1, c.reason, c.error), 9000);
        EXPECT_EQ(fileSink.errors, 0);
        EXPECT_EQ(fileSink.status, player::text::Ended());
        // The file's whole sequence of states, ending with media-ended and then stopped.
        EXPECT_EQ(fileSink.states,
                  (std::vector<int>{player::wmppsTransitioning, player::wmppsBuffering,
                                    player::wmppsPlaying, player::wmppsMediaEnded,
                                    player::wmppsStopped}));
        EXPECT_FALSE(file.needsTicks()) << "a local file has no watchdog";
    }
}

TEST_F(PlayerTracker, AServerThatSendsNothingAfterItsAnswerTimesOut) {
    // The engine gives up on such a server when its network timeout runs out and calls the
    // empty probe an unknown format; an unknown format found at once is one.
    struct Case {
        const char* url;
        qint64 failedAt;
        QString status;
    };
    const qint64 timeout = player::NetworkTimeoutSeconds * 1000LL;
    // An unknown format at timeout + 400 ms reads as a connect timeout on HTTP and as a failed
    // connection on RTSP; the same error 300 ms after opening on HTTP stays an unknown format.
    for (const Case& c : {Case{"http://127.0.0.1/stall.ts", timeout + 400,
                               player::text::CannotOpen(player::text::ConnectTimeout())},
                          Case{"http://127.0.0.1/notes.txt", 300,
                               player::text::CannotOpen(player::text::UnknownFormat())},
                          Case{"rtsp://127.0.0.1/silent", timeout + 400,
                               player::text::CannotOpen(player::text::ConnectFailed())}}) {
        SCOPED_TRACE(c.url);
        RecordingSink fresh;
        PlaybackTracker stalled(fresh);
        OpenAs(stalled, fresh, QString::fromLatin1(c.url), 1);
        EndAndSettle(stalled, End(1, MPV_END_FILE_REASON_ERROR, MPV_ERROR_UNKNOWN_FORMAT),
                     c.failedAt);
        EXPECT_EQ(fresh.errors, 1);
        EXPECT_EQ(fresh.status, c.status);
    }
}

TEST_F(PlayerTracker, AStreamThatBreaksWhilePlayingIsInterruptedNotUnopenable) {
    // The mms address played before breaking at 5000, so the attempt at 6000, one second later,
    // reuses the mms address and not the mmst fallback.
    playAs(QStringLiteral("mms://127.0.0.1/ch"), 1);
    endAndSettle(End(1, MPV_END_FILE_REASON_ERROR, MPV_ERROR_GENERIC), 5000);
    EXPECT_EQ(sink.loads.size(), 1u) << "a stream that played is not tried again over TCP";
    EXPECT_EQ(sink.errors, 0);
    EXPECT_EQ(sink.status, player::text::Reconnecting(1));
    tracker.tick(6000);
    ASSERT_EQ(sink.loads.size(), 2u);
    EXPECT_EQ(sink.loads[1].address, sink.loads[0].address) << "it comes back the way it played";
}

TEST_F(PlayerTracker, NamesThatAreNoStreamOpenNothing) {
    tracker.open(QString(), 0);
    tracker.open(QStringLiteral(">>"), 0);
    EXPECT_TRUE(sink.loads.empty());
    EXPECT_EQ(sink.errors, 0);
    EXPECT_TRUE(sink.states.empty());
    EXPECT_EQ(sink.status, player::text::PickChannel());

    playAs(QStringLiteral("http://127.0.0.1/live.ts"), 1);
    tracker.open(QStringLiteral(">>"), 100);
    EXPECT_EQ(sink.stops, 1) << "what played stops";
    EXPECT_EQ(sink.states.back(), player::wmppsStopped);
    EXPECT_EQ(sink.errors, 0);
    EXPECT_FALSE(tracker.active());

    tracker.open(QStringLiteral("fd://0"), 200);
    EXPECT_EQ(sink.loads.size(), 1u) << "never handed to the engine";
    EXPECT_EQ(sink.errors, 1);
    EXPECT_EQ(sink.status, player::text::CannotOpen(player::text::InvalidAddress()));
}

// A redirect inserting two entries from id 2 makes entries 2 and 3 part of this open, so entry 2's
// failure is no error while 3 may play; the unseekable entry 3's end waits until the engine
// reports idle and then starts reconnect 1.
TEST_F(PlayerTracker, PlaylistEntriesAreFollowedUntilTheEngineGoesIdle) {
    openAs(QStringLiteral("http://127.0.0.1/list.m3u"), 1);
    EntryEnd redirect = End(1, MPV_END_FILE_REASON_REDIRECT);
    redirect.insertId = 2;
    redirect.insertCount = 2;
    endAndSettle(redirect, 10);
    tracker.startFile(2, 20);
    endAndSettle(End(2, MPV_END_FILE_REASON_ERROR, MPV_ERROR_LOADING_FAILED), 30);
    EXPECT_EQ(sink.errors, 0) << "the next entry may still play";
    tracker.startFile(3, 40);
    tracker.fileLoaded(50);
    tracker.playbackRestarted(60);
    EXPECT_EQ(sink.states.back(), player::wmppsPlaying);
    tracker.seekableChanged(false);
    tracker.endFile(End(3, MPV_END_FILE_REASON_EOF), 70);
    tracker.settle(70);
    EXPECT_EQ(sink.status, player::text::Playing()) << "not before the engine went idle";
    tracker.idleChanged(true, 71);
    tracker.settle(72);
    EXPECT_EQ(sink.status, player::text::Reconnecting(1));
    EXPECT_EQ(sink.errors, 0);
}

// play with no address is ignored; pause and play send the engine pause true and then false; open
// sends pause false so the new address is not held; stop keeps the address, so play reopens
// two.ts.
TEST_F(PlayerTracker, ControlsActOnWhatIsThere) {
    tracker.play(0);
    EXPECT_TRUE(sink.loads.empty()) << "play with no address does nothing";

    playAs(QStringLiteral("http://127.0.0.1/live.ts"), 1);
    tracker.pause();
    EXPECT_EQ(sink.pauses, (std::vector<bool>{true}));
    tracker.pauseChanged(true, 10);
    tracker.play(20);
    EXPECT_EQ(sink.pauses, (std::vector<bool>{true, false}));

    // A new address plays even though the engine was left paused.
    tracker.open(QStringLiteral("http://127.0.0.1/two.ts"), 30);
    EXPECT_EQ(sink.pauses.back(), false);

    tracker.stop();
    EXPECT_EQ(sink.stops, 1);
    EXPECT_EQ(sink.states.back(), player::wmppsStopped);
    EXPECT_EQ(sink.status, player::text::Stopped());
    const size_t loads = sink.loads.size();
    tracker.play(40);
    ASSERT_EQ(sink.loads.size(), loads + 1) << "play after stop opens the address again";
    EXPECT_EQ(sink.loads.back().address, QStringLiteral("http://127.0.0.1/two.ts"));
}

// A live stream that showed pictures and then broke, and the attempts to open it again.
class Reconnecting : public PlayerTracker {
protected:
    // The default complaint of a failed attempt, which gives the refused reason.
    static constexpr const char* Refused =
        "ffmpeg: tcp: Connection to tcp://127.0.0.1:8080 failed: Connection refused";

    // Plays the live stream as entry 1, then the source stops sending at `now`.
    void playThenBreak(qint64 now,
                       const QString& url = QStringLiteral("http://127.0.0.1/live.ts")) {
        // As in the live cases above, the stream reports itself unseekable before its end so that
        // the end is a break to mend.
        playAs(url, 1, 0);
        tracker.seekableChanged(false);
        endAndSettle(End(1, MPV_END_FILE_REASON_EOF), now);
    }
    // Ticks every 250 ms, as the player does, until an attempt is made or `until` passes;
    // returns when the attempt was made, or -1.
    qint64 tickUntilAttempt(qint64 from, qint64 until) {
        // Attempts are counted as new loads; stepping by 250 can pass a due time by up to 249 ms,
        // so each returned time lies on the 250 ms grid from `from`.
        const size_t before = sink.loads.size();
        for (qint64 now = from; now <= until; now += 250) {
            tracker.tick(now);
            if (sink.loads.size() > before)
                return now;
        }
        return -1;
    }
    // The engine accepts the attempt as entry `id`, then it fails with `error` and `complaint`.
    void attemptFails(qint64 id, qint64 now, const char* complaint = Refused,
                      int error = MPV_ERROR_LOADING_FAILED) {
        // The complaint goes between endFile and settle, as the engine logs it after the end
        // event; a null complaint leaves the error code alone to decide.
        tracker.loadReplied(sink.loads.back().ticket, 0, id, now);
        tracker.startFile(id, now);
        tracker.endFile(End(id, MPV_END_FILE_REASON_ERROR, error), now);
        if (complaint)
            tracker.complaint(QString::fromLatin1(complaint));
        tracker.settle(now);
    }
    // Same acceptance as a failed attempt, then fileLoaded and playbackRestarted take the new
    // entry to playing.
    void attemptPlays(qint64 id, qint64 now) {
        tracker.loadReplied(sink.loads.back().ticket, 0, id, now);
        tracker.startFile(id, now);
        tracker.fileLoaded(now);
        tracker.playbackRestarted(now);
    }
};

// The break at 10000 waits 1, 2, 4 and 8 s after each failure, then 15 s; every attempt fails at
// once, and the one at 120 s closes WindowMs, so the last complaint, refused, is shown as the
// error.
TEST_F(Reconnecting, AttemptsComeAfter1_2_4_8_15sThenEvery15sForTwoMinutesThenTheLastFailureShows) {
    const qint64 broke = 10000;
    playThenBreak(broke);
    EXPECT_EQ(sink.errors, 0) << "a break that is being mended is not reported as an error";
    EXPECT_EQ(sink.states.back(), player::wmppsReconnecting);
    EXPECT_EQ(sink.status, player::text::Reconnecting(1));
    EXPECT_TRUE(tracker.needsTicks());
    EXPECT_TRUE(tracker.active());

    std::vector<qint64> offsets; // of each attempt from the break, in seconds
    qint64 now = broke;
    // Ids 2 to 39 bound the loop, which leaves at the first error or when no attempt comes within
    // 200 s of the break.
    for (qint64 id = 2; id < 40; ++id) {
        // Ticking resumes 250 ms after the previous failure, so each pause is timed from that
        // failure.
        const qint64 at = tickUntilAttempt(now + 250, broke + 200000);
        if (at < 0)
            break;
        offsets.push_back((at - broke) / 1000);
        EXPECT_EQ(sink.loads.back().address, QStringLiteral("http://127.0.0.1/live.ts"));
        EXPECT_EQ(sink.status, player::text::Reconnecting(int(offsets.size())))
            << "the attempt shows its number while it runs";
        attemptFails(id, at);
        now = at;
        if (sink.errors)
            break;
        EXPECT_EQ(sink.status, player::text::Reconnecting(int(offsets.size()) + 1));
        EXPECT_EQ(sink.states.back(), player::wmppsReconnecting);
    }
    // Worked sum of the pauses: 1, 1+2=3, 3+4=7, 7+8=15, then 15 s steps to 120, eleven attempts
    // in all.
    EXPECT_EQ(offsets, (std::vector<qint64>{1, 3, 7, 15, 30, 45, 60, 75, 90, 105, 120}));
    EXPECT_EQ(sink.errors, 1);
    EXPECT_EQ(now - broke, player::ReconnectSchedule::WindowMs) << "given up when the 2 min end";
    EXPECT_EQ(sink.status, player::text::CannotOpen(player::text::Refused()));
    EXPECT_EQ(sink.states.back(), player::wmppsStopped);
    EXPECT_FALSE(tracker.needsTicks());
    EXPECT_FALSE(tracker.active());
    EXPECT_EQ(tickUntilAttempt(now, now + 60000), -1) << "nothing more is tried";
}

// The first attempt is due 1 s after the break at 5000 and fails; the second, 2 s later, plays,
// which ends reconnecting; the break at 600000 then starts over with attempt 1 at exactly 601000.
TEST_F(Reconnecting, ThePictureReturnsOnTheFirstSuccessAndTheNextBreakStartsAfresh) {
    playThenBreak(5000);
    attemptFails(2, tickUntilAttempt(5250, 7000));
    const qint64 second = tickUntilAttempt(6250, 9000);
    attemptPlays(3, second);
    EXPECT_EQ(sink.status, player::text::Playing());
    EXPECT_EQ(sink.states.back(), player::wmppsPlaying);
    EXPECT_EQ(sink.errors, 0);
    EXPECT_FALSE(tracker.reconnecting());

    // Long after: a new break has its own two minutes and counts from one again.
    tracker.endFile(End(3, MPV_END_FILE_REASON_EOF), 600000);
    tracker.settle(600000);
    EXPECT_EQ(sink.status, player::text::Reconnecting(1));
    EXPECT_EQ(tickUntilAttempt(600250, 601000), 601000);
    EXPECT_EQ(sink.errors, 0);
}

// The end is read at 5000 and the end event comes at 6200; the first 1 s pause, timed from 5000,
// is already over, so the attempt is made during settle, and after the failure at 6210 the 2 s
// pause ends at 8210, first reached by the tick at 8250.
TEST_F(Reconnecting, ThePausesCountFromWhenTheEngineReadTheStreamsEnd) {
    // The engine reads the end when the server hangs up, and shows what it had buffered first.
    playAs(QStringLiteral("http://127.0.0.1/live.ts"), 1, 0);
    tracker.seekableChanged(false);
    tracker.sourceEndedChanged(true, 5000);
    EXPECT_EQ(sink.status, player::text::Playing()) << "the buffered picture still plays";
    endAndSettle(End(1, MPV_END_FILE_REASON_EOF), 6200);
    ASSERT_EQ(sink.loads.size(), 2u) << "the first pause was over by the time it was shown";
    EXPECT_EQ(sink.status, player::text::Reconnecting(1));
    attemptFails(2, 6210);
    EXPECT_EQ(tickUntilAttempt(6250, 9000), 8250) << "the next pause counts from the failure";

    // A stream whose end was read and then read on (a seek, a new entry) broke later.
    RecordingSink fresh;
    PlaybackTracker other(fresh);
    PlayAs(other, fresh, QStringLiteral("http://127.0.0.1/live.ts"), 1, 0);
    other.seekableChanged(false);
    // The end read at 1000 is cleared at 1500, so the pause is timed from the end event at 6000:
    // nothing at 6750, the attempt at 7000.
    other.sourceEndedChanged(true, 1000);
    other.sourceEndedChanged(false, 1500);
    EndAndSettle(other, End(1, MPV_END_FILE_REASON_EOF), 6000);
    EXPECT_EQ(fresh.loads.size(), 1u);
    other.tick(6750);
    EXPECT_EQ(fresh.loads.size(), 1u);
    other.tick(7000);
    EXPECT_EQ(fresh.loads.size(), 2u);
}

TEST_F(Reconnecting, EveryWayAPlayingStreamBreaksIsMended) {
    struct Case {
        const char* why;
        std::function<void(PlaybackTracker&)> breakIt;
        int stops; // the player stops what it gave up on itself
    };
    // Ends break the stream at 3000 and leave the engine alone, with no stop; stalls reach
    // StallLimitMs after 1000 and make the tracker stop the engine itself, so one stop.
    const auto ending = [](int reason, int error) {
        return [=](PlaybackTracker& t) { EndAndSettle(t, End(1, reason, error), 3000); };
    };
    const auto stalling = [](bool cachePaused) {
        return [=](PlaybackTracker& t) {
            t.cachePausedChanged(cachePaused, 1000);
            t.tick(1000 + player::Watchdog::StallLimitMs);
        };
    };
    for (const Case& c :
         {Case{"the source stopped sending", ending(MPV_END_FILE_REASON_EOF, 0), 0},
          Case{"the connection dropped", ending(MPV_END_FILE_REASON_ERROR, MPV_ERROR_GENERIC), 0},
          Case{"the buffer ran dry", stalling(true), 1},
          Case{"the picture froze", stalling(false), 1}}) {
        SCOPED_TRACE(c.why);
        RecordingSink fresh;
        PlaybackTracker live(fresh);
        PlayAs(live, fresh, QStringLiteral("rtsp://127.0.0.1/live"), 1, 0);
        live.seekableChanged(false);
        live.timeChanged(1.0, 1000);
        c.breakIt(live);
        EXPECT_EQ(fresh.errors, 0);
        EXPECT_EQ(fresh.stops, c.stops);
        EXPECT_EQ(fresh.status, player::text::Reconnecting(1));
        // A tick at 30000 is past the first pause however the break came, so exactly one attempt
        // follows, with the same rtsp address and kind.
        live.tick(30000);
        ASSERT_EQ(fresh.loads.size(), 2u);
        EXPECT_EQ(fresh.loads[1].address, QStringLiteral("rtsp://127.0.0.1/live"));
        EXPECT_EQ(fresh.loads[1].kind, AddressKind::Rtsp);
    }
}

TEST_F(Reconnecting, WhatNeverShowedAPictureOrIsAFileIsNotReopened) {
    // Loaded but never playing: the stream ended before its first picture.
    openAs(QStringLiteral("http://127.0.0.1/live.ts"), 1);
    tracker.fileLoaded(100);
    endAndSettle(End(1, MPV_END_FILE_REASON_EOF), 2000);
    EXPECT_EQ(sink.errors, 1);
    EXPECT_EQ(sink.status, player::text::Interrupted(player::text::StreamEnded()));

    RecordingSink fileSink;
    PlaybackTracker file(fileSink);
    // A local file failing while it plays is reported as interrupted playback, with nothing more
    // to tick and no reload.
    PlayAs(file, fileSink, QStringLiteral("/home/tv/clip.ts"), 1);
    EndAndSettle(file, End(1, MPV_END_FILE_REASON_ERROR, MPV_ERROR_GENERIC), 5000);
    EXPECT_EQ(fileSink.status, player::text::Interrupted(player::text::PlaybackFailed()));
    EXPECT_FALSE(file.needsTicks());
    file.tick(60000);
    EXPECT_EQ(fileSink.loads.size(), 1u);
}

TEST_F(Reconnecting, ADefiniteAnswerEndsItAtOnceOtherFailuresAreTriedAgain) {
    struct Case {
        const char* complaint;
        int error;
        bool definite;
        QString status;
    };
    const QString refused = player::text::CannotOpen(player::text::Refused());
    // 404, 403 and an unknown format are definite and end the reconnect at once with their reason;
    // 503, refused and a bare loading failure are tried again, the next attempt due 2 s after the
    // failure at 2020, so the tick at 4020 makes the third load.
    for (const Case& c : {Case{"ffmpeg: http: HTTP error 404 Not Found", MPV_ERROR_LOADING_FAILED,
                               true, player::text::CannotOpen(player::text::NotFound())},
                          Case{"ffmpeg: http: HTTP error 403 Forbidden", MPV_ERROR_LOADING_FAILED,
                               true, player::text::CannotOpen(player::text::ServerError(403))},
                          Case{nullptr, MPV_ERROR_UNKNOWN_FORMAT, true,
                               player::text::CannotOpen(player::text::UnknownFormat())},
                          Case{"ffmpeg: http: HTTP error 503 Service Unavailable",
                               MPV_ERROR_LOADING_FAILED,
                               false,
                               {}},
                          Case{Refused, MPV_ERROR_LOADING_FAILED, false, {}},
                          Case{nullptr, MPV_ERROR_LOADING_FAILED, false, {}}}) {
        SCOPED_TRACE(c.complaint ? c.complaint : "no complaint");
        RecordingSink fresh;
        PlaybackTracker live(fresh);
        PlayAs(live, fresh, QStringLiteral("http://127.0.0.1/live.ts"), 1, 0);
        live.seekableChanged(false);
        EndAndSettle(live, End(1, MPV_END_FILE_REASON_EOF), 1000);
        // The break at 1000 plus the first 1 s pause puts the first attempt at 2000.
        live.tick(2000);
        ASSERT_EQ(fresh.loads.size(), 2u);
        live.loadReplied(fresh.loads.back().ticket, 0, 2, 2010);
        live.startFile(2, 2010);
        live.endFile(End(2, MPV_END_FILE_REASON_ERROR, c.error), 2020);
        if (c.complaint)
            live.complaint(QString::fromLatin1(c.complaint));
        live.settle(2020);
        if (c.definite) {
            EXPECT_EQ(fresh.errors, 1);
            EXPECT_EQ(fresh.status, c.status);
            EXPECT_FALSE(live.needsTicks());
        } else {
            EXPECT_EQ(fresh.errors, 0);
            EXPECT_EQ(fresh.status, player::text::Reconnecting(2));
            live.tick(4020);
            EXPECT_EQ(fresh.loads.size(), 3u);
        }
    }
}

// The hung attempt is stopped exactly OpenLimitMs after 2000, without an error, and the status
// moves to attempt 2.
TEST_F(Reconnecting, AnAttemptThatHangsIsGivenUpByTheWatchdogAndTheNextOneFollows) {
    playThenBreak(1000);
    tracker.tick(2000);
    ASSERT_EQ(sink.loads.size(), 2u);
    tracker.loadReplied(sink.loads.back().ticket, 0, 2, 2000);
    tracker.startFile(2, 2000);
    tracker.tick(2000 + player::Watchdog::OpenLimitMs - 1);
    EXPECT_EQ(sink.stops, 0);
    tracker.tick(2000 + player::Watchdog::OpenLimitMs);
    EXPECT_EQ(sink.stops, 1) << "the hung attempt is stopped";
    EXPECT_EQ(sink.errors, 0);
    EXPECT_EQ(sink.status, player::text::Reconnecting(2));
    // Its stop arriving late is no news.
    endAndSettle(End(2, MPV_END_FILE_REASON_STOP), 14100);
    // The 2 s pause is timed from the watchdog's stop at 2000 + OpenLimitMs, and the STOP end
    // arriving at 14100 does not restart it.
    EXPECT_EQ(tickUntilAttempt(14250, 17000), 2000 + player::Watchdog::OpenLimitMs + 2000);
}

TEST_F(Reconnecting, TheViewerEndsItWithStopPausePlayOrAnotherChannel) {
    struct Case {
        const char* action;
        std::function<void(PlaybackTracker&, qint64)> act;
        QString status;
        std::vector<QString> loadsAfter; // addresses handed to the engine by the action
    };
    const QString live = QStringLiteral("http://127.0.0.1/live.ts");
    const QString other = QStringLiteral("rtsp://127.0.0.1/other");
    // Each action is tried once while waiting between attempts, at 1500, and once while an attempt
    // runs, after the tick at 2000.
    for (bool attemptRunning : {false, true}) {
        // Stop and pause both leave the player stopped; play reopens the live address and another
        // channel opens its own, both showing connecting; the engine is stopped only when an
        // attempt was running.
        for (const Case& c :
             {Case{
                  "stop", [](PlaybackTracker&t, qint64) { t.stop(); }, player::text::Stopped(), {}},
              Case{"pause",
                   [](PlaybackTracker&t, qint64) { t.pause(); },
                   player::text::Stopped(),
                   {}},
              Case{"play",
                   [](PlaybackTracker&t, qint64 n) { t.play(n); },
                   player::text::Connecting(),
                   {live}},
              Case{"another channel",
                   [&](PlaybackTracker&t, qint64 n) { t.open(other, n); },
                   player::text::Connecting(),
                   {other}}}) {
            SCOPED_TRACE(std::string(c.action) + (attemptRunning ? " during an attempt" : ""));
            RecordingSink fresh;
            PlaybackTracker tracked(fresh);
            PlayAs(tracked, fresh, live, 1, 0);
            tracked.seekableChanged(false);
            EndAndSettle(tracked, End(1, MPV_END_FILE_REASON_EOF), 1000);
            qint64 now = 1500;
            if (attemptRunning) {
                tracked.tick(now = 2000);
                ASSERT_EQ(fresh.loads.size(), 2u);
            }
            const size_t loads = fresh.loads.size();
            const int stops = fresh.stops;
            c.act(tracked, now);
            EXPECT_EQ(fresh.status, c.status);
            EXPECT_FALSE(tracked.reconnecting());
            EXPECT_EQ(fresh.errors, 0);
            std::vector<QString> made;
            for (size_t i = loads; i < fresh.loads.size(); ++i)
                made.push_back(fresh.loads[i].address);
            EXPECT_EQ(made, c.loadsAfter);
            if (c.loadsAfter.empty()) {
                EXPECT_EQ(fresh.stops, stops + (attemptRunning ? 1 : 0))
                    << "an attempt on its way is stopped; an idle engine is left alone";
            }
            // No attempt of the old schedule comes afterwards.
            for (qint64 t = now + 250; t < now + 130000; t += 250)
                tracked.tick(t);
            EXPECT_EQ(fresh.loads.size(), loads + c.loadsAfter.size());
        }
    }
}

// The mms channel reached playing through its mmst fallback as entry 2, so after the break at 5000
// the attempt at 6000 reuses mmst with kind Mmst.
TEST_F(Reconnecting, AnMmsChannelThatCameOverTcpComesBackOverTcp) {
    openAs(QStringLiteral("mms://127.0.0.1/ch"), 1);
    endAndSettle(End(1, MPV_END_FILE_REASON_ERROR, MPV_ERROR_LOADING_FAILED), 50);
    ASSERT_EQ(sink.loads.size(), 2u);
    tracker.loadReplied(sink.loads[1].ticket, 0, 2, 60);
    tracker.startFile(2, 60);
    tracker.fileLoaded(70);
    tracker.playbackRestarted(80);
    tracker.seekableChanged(false);
    endAndSettle(End(2, MPV_END_FILE_REASON_EOF), 5000);
    tracker.tick(6000);
    ASSERT_EQ(sink.loads.size(), 3u);
    EXPECT_EQ(sink.loads[2].address, QStringLiteral("mmst://127.0.0.1/ch"));
    EXPECT_EQ(sink.loads[2].kind, AddressKind::Mmst);
}

// A false answer from loadAddress fails at once with the engine-missing reason and leaves nothing
// to tick.
TEST_F(PlayerTracker, NoEngineIsAFailureNotACrash) {
    sink.engineWorks = false;
    tracker.open(QStringLiteral("http://127.0.0.1/live.ts"), 0);
    EXPECT_EQ(sink.errors, 1);
    EXPECT_EQ(sink.status, player::text::CannotOpen(player::text::EngineMissing()));
    EXPECT_FALSE(tracker.needsTicks());
}

// Refusing the replaced first ticket is ignored; refusing the current one fails with engine
// missing and stops, and a second refusal of the same ticket is not reported again.
TEST_F(PlayerTracker, AnEngineThatNeverCameFailsOnlyTheAddressThatWaitedForIt) {
    // The sink took both loads while the engine library was still loading.
    tracker.open(QStringLiteral("http://127.0.0.1/one.ts"), 0);
    tracker.open(QStringLiteral("http://127.0.0.1/two.ts"), 5);
    ASSERT_EQ(sink.loads.size(), 2u);
    tracker.loadRefused(sink.loads.front().ticket);
    EXPECT_EQ(sink.errors, 0) << "the replaced address is no longer the player's business";
    EXPECT_EQ(sink.status, player::text::Connecting());

    tracker.loadRefused(sink.loads.back().ticket);
    EXPECT_EQ(sink.errors, 1);
    EXPECT_EQ(sink.status, player::text::CannotOpen(player::text::EngineMissing()));
    EXPECT_EQ(sink.states.back(), player::wmppsStopped);
    EXPECT_FALSE(tracker.needsTicks());
    tracker.loadRefused(sink.loads.back().ticket);
    EXPECT_EQ(sink.errors, 1) << "told once";
}

} // namespace
