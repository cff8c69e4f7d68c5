#include "player/engine_options.h"
#include "player/playback_tracker.h"
#include "player/texts.h"

#include <gtest/gtest.h>

#include <mpv/client.h>

#include <vector>

namespace {

using player::AddressKind;
using player::EntryEnd;
using player::PlaybackTracker;

struct Load {
    QString address;
    AddressKind kind;
    quint64 ticket;
};

class RecordingSink : public player::TrackerSink {
public:
    bool loadAddress(const QString& address, AddressKind kind, quint64 ticket) override {
        loads.push_back({address, kind, ticket});
        return engineWorks;
    }
    void stopEngine() override { ++stops; }
    void setEnginePaused(bool paused) override { pauses.push_back(paused); }
    void playStateChanged(int state) override { states.push_back(state); }
    void errorOccurred() override { ++errors; }
    void statusChanged(const QString& text) override { status = text; }

    bool engineWorks = true;
    std::vector<Load> loads;
    int stops = 0;
    std::vector<bool> pauses;
    std::vector<int> states;
    int errors = 0;
    QString status;
};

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
    tracker.open(url, now);
    ASSERT_FALSE(sink.loads.empty());
    tracker.loadReplied(sink.loads.back().ticket, 0, id, now);
    tracker.startFile(id, now);
}

// Brings entry `id` of `url` to playing at `now`.
void PlayAs(PlaybackTracker& tracker, RecordingSink& sink, const QString& url, qint64 id,
            qint64 now = 0) {
    OpenAs(tracker, sink, url, id, now);
    tracker.fileLoaded(now);
    tracker.timeChanged(0.0, now);
    tracker.playbackRestarted(now);
}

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
    PlaybackTracker tracker{sink};
};

TEST_F(PlayerTracker, OpeningToPlayingGoesThroughTransitioningAndBuffering) {
    tracker.open(QStringLiteral("http://127.0.0.1/live.ts"), 0);
    ASSERT_EQ(sink.loads.size(), 1u);
    EXPECT_EQ(sink.loads[0].address, QStringLiteral("http://127.0.0.1/live.ts"));
    EXPECT_EQ(sink.loads[0].kind, AddressKind::Http);
    EXPECT_EQ(sink.status, player::text::Connecting());

    tracker.loadReplied(sink.loads[0].ticket, 0, 1, 10);
    tracker.startFile(1, 10);
    tracker.fileLoaded(40);
    tracker.bufferingChanged(45);
    EXPECT_EQ(sink.status, player::text::Buffering(45));
    tracker.playbackRestarted(60);

    EXPECT_EQ(sink.states, (std::vector<int>{player::wmppsTransitioning, player::wmppsBuffering,
                                             player::wmppsPlaying}));
    EXPECT_EQ(sink.status, player::text::Playing());
    EXPECT_EQ(sink.errors, 0);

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
    tracker.open(QStringLiteral("http://127.0.0.1/two.ts"), 1000);
    // The old entry's end and complaints arrive before the engine accepted the new address.
    endAndSettle(End(1, MPV_END_FILE_REASON_STOP), 1001);
    endAndSettle(End(1, MPV_END_FILE_REASON_ERROR, MPV_ERROR_LOADING_FAILED), 1002);
    tracker.loadReplied(sink.loads.back().ticket, 0, 2, 1003);
    endAndSettle(End(1, MPV_END_FILE_REASON_EOF), 1004);
    EXPECT_EQ(sink.errors, 0);
    EXPECT_EQ(sink.states.back(), player::wmppsTransitioning);

    tracker.startFile(2, 1005);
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
    endAndSettle(End(1, MPV_END_FILE_REASON_ERROR, MPV_ERROR_LOADING_FAILED), 50);
    ASSERT_EQ(sink.loads.size(), 2u);
    EXPECT_EQ(sink.loads[1].address, QStringLiteral("mmst://127.0.0.1/ch"));
    EXPECT_EQ(sink.loads[1].kind, AddressKind::Mmst);
    EXPECT_EQ(sink.errors, 0);
    EXPECT_EQ(sink.status, player::text::ConnectingTcp());

    tracker.loadReplied(sink.loads[1].ticket, 0, 2, 60);
    tracker.startFile(2, 60);
    endAndSettle(End(2, MPV_END_FILE_REASON_ERROR, MPV_ERROR_LOADING_FAILED), 90);
    EXPECT_EQ(sink.loads.size(), 2u) << "only one roll-over";
    EXPECT_EQ(sink.errors, 1);
}

TEST_F(PlayerTracker, SilentAddressesFailWithinTheOpenLimit) {
    struct Case {
        const char* url;
        std::vector<qint64> rollOverAt; // when a second attempt is started
    };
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
            if (fresh.loads.size() == 2 && now == 6000)
                silent.loadReplied(fresh.loads.back().ticket, 0, 2, now);
        }
        EXPECT_EQ(fresh.loads.size(), 1 + c.rollOverAt.size());
        EXPECT_EQ(fresh.errors, 0) << "still inside the limit";
        silent.tick(12000);
        EXPECT_EQ(fresh.errors, 1);
        EXPECT_EQ(fresh.stops, 1) << "a hung load is stopped, not left running";
        EXPECT_EQ(fresh.status, player::text::CannotOpen(player::text::ConnectTimeout()));
        EXPECT_FALSE(silent.needsTicks());
    }
}

TEST_F(PlayerTracker, AStallWhilePlayingFailsAfterTheStallLimit) {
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
        stalled.playbackRestarted(200);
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

TEST_F(PlayerTracker, AUsersPauseIsNeverAStall) {
    playAs(QStringLiteral("http://127.0.0.1/live.ts"), 1);
    tracker.pauseChanged(true, 1000);
    tracker.tick(600000);
    EXPECT_EQ(sink.errors, 0);
    tracker.pauseChanged(false, 600000);
    tracker.tick(600000 + player::Watchdog::StallLimitMs - 1);
    EXPECT_EQ(sink.errors, 0) << "the stall clock starts again on resume";
    tracker.tick(600000 + player::Watchdog::StallLimitMs);
    EXPECT_EQ(sink.errors, 1);
}

TEST_F(PlayerTracker, EndOfALiveStreamIsAFailureEndOfAFileIsTheEnd) {
    // Without a sound device the engine plays on silently and reports the end as the device's
    // error; the stream ended all the same, and the user is told the same as with sound.
    struct Case {
        const char* why;
        int reason;
        int error;
    };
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
        EXPECT_EQ(liveSink.errors, 1);
        EXPECT_EQ(liveSink.status, player::text::Interrupted(player::text::StreamEnded()));

        RecordingSink fileSink;
        PlaybackTracker file(fileSink);
        PlayAs(file, fileSink, QStringLiteral("/home/tv/clip.ts"), 1);
        EndAndSettle(file, End(1, c.reason, c.error), 9000);
        EXPECT_EQ(fileSink.errors, 0);
        EXPECT_EQ(fileSink.status, player::text::Ended());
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
    playAs(QStringLiteral("mms://127.0.0.1/ch"), 1);
    endAndSettle(End(1, MPV_END_FILE_REASON_ERROR, MPV_ERROR_GENERIC), 5000);
    EXPECT_EQ(sink.loads.size(), 1u) << "a stream that played is not tried again over TCP";
    EXPECT_EQ(sink.errors, 1);
    EXPECT_EQ(sink.status, player::text::Interrupted(player::text::PlaybackFailed()));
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
    tracker.idleChanged(true, 71);
    tracker.settle(72);
    EXPECT_EQ(sink.errors, 1);
}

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

TEST_F(PlayerTracker, NoEngineIsAFailureNotACrash) {
    sink.engineWorks = false;
    tracker.open(QStringLiteral("http://127.0.0.1/live.ts"), 0);
    EXPECT_EQ(sink.errors, 1);
    EXPECT_EQ(sink.status, player::text::CannotOpen(player::text::EngineMissing()));
    EXPECT_FALSE(tracker.needsTicks());
}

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
