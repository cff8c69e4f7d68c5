/*
 * Tests the desktop media-control layer in three parts. The first is the pure mappings from player
 * play states to an MPRIS playback status and an inhibition choice, and the title taken from the
 * channel caption. The second is the MPRIS service on its own, with recorded commands. The third
 * is the service wired to the whole program by desktopSession::Start without a bus. Adaptor calls
 * queue their commands, which run only when posted events are delivered, so tests call settle()
 * before checking effects.
 */
#include "app/desktop_session.h"
#include "app/mod_fun.h"
#include "app/playback_mapping.h"
#include "app_fixture.h"
#include "desktop/mpris_adaptors.h"
#include "desktop/mpris_service.h"
#include "platform/text.h"

#include <QDBusObjectPath>

#include <cmath>
#include <limits>

namespace {

using desktop::Inhibition;

// Hold comes only with playing video. The in-between states (scanning, buffering, waiting,
// transitioning and reconnecting) give Keep, leaving whatever was in force. The rest, including
// the unknown state 42, give Release and report Stopped.
TEST(PlaybackMapping, EveryPlayStateHasItsStatusAndInhibition) {
    struct Case {
        int state;
        const char* status;
        Inhibition withVideo;
        Inhibition soundOnly;
    } cases[] = {
        {player::wmppsUndefined, "Stopped", Inhibition::Release, Inhibition::Release},
        {player::wmppsStopped, "Stopped", Inhibition::Release, Inhibition::Release},
        {player::wmppsPaused, "Paused", Inhibition::Release, Inhibition::Release},
        {player::wmppsPlaying, "Playing", Inhibition::Hold, Inhibition::Release},
        {player::wmppsScanForward, "Playing", Inhibition::Keep, Inhibition::Keep},
        {player::wmppsScanReverse, "Playing", Inhibition::Keep, Inhibition::Keep},
        {player::wmppsBuffering, "Playing", Inhibition::Keep, Inhibition::Keep},
        {player::wmppsWaiting, "Playing", Inhibition::Keep, Inhibition::Keep},
        {player::wmppsMediaEnded, "Stopped", Inhibition::Release, Inhibition::Release},
        {player::wmppsTransitioning, "Playing", Inhibition::Keep, Inhibition::Keep},
        {player::wmppsReady, "Stopped", Inhibition::Release, Inhibition::Release},
        {player::wmppsReconnecting, "Playing", Inhibition::Keep, Inhibition::Keep},
        {42, "Stopped", Inhibition::Release, Inhibition::Release},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktopSession::PlaybackStatusFor(c.state), QString::fromLatin1(c.status))
            << c.state;
        EXPECT_EQ(desktopSession::InhibitionFor(c.state, true), c.withVideo) << c.state;
        EXPECT_EQ(desktopSession::InhibitionFor(c.state, false), c.soundOnly) << c.state;
    }
}

// The title is the caption with its channel prefix removed and nothing else changed, so a category
// marker like >> stays. A caption that is only the prefix gives an empty title.
TEST(MediaControlsTitle, IsTheChannelAsTheCaptionShowsIt) {
    EXPECT_EQ(desktopSession::TitleFromCaption(QStringLiteral("频道：湖南卫视")),
              QStringLiteral("湖南卫视"));
    EXPECT_EQ(desktopSession::TitleFromCaption(QStringLiteral("频道：>>卫星电视台")),
              QStringLiteral(">>卫星电视台"));
    EXPECT_EQ(desktopSession::TitleFromCaption(QStringLiteral("频道：临时电台")),
              QStringLiteral("临时电台"));
    EXPECT_EQ(desktopSession::TitleFromCaption(QStringLiteral("频道：")), QString());
}

// The service's answers to the bus, with the program's commands recorded.
class MprisServiceTest : public ::testing::Test {
protected:
    // The adaptors are children of the service and are found by type; the tests assert they exist
    // before using them.
    MprisServiceTest() : service(commands()) {
        root = service.findChild<desktop::MprisRootAdaptor*>();
        player = service.findChild<desktop::MprisPlayerAdaptor*>();
    }

    // Each command appends its name, or its name and argument, to ran, so the order in which
    // commands ran can be compared as a list.
    desktop::MediaCommands commands() {
        desktop::MediaCommands c;
        const auto record = [this](const char* name) {
            return [this, name] { ran.append(QString::fromLatin1(name)); };
        };
        c.raise = record("raise");
        c.quit = record("quit");
        c.play = record("play");
        c.pause = record("pause");
        c.stop = record("stop");
        c.next = record("next");
        c.previous = record("previous");
        c.openUri = [this](const QString& address) {
            ran.append(QStringLiteral("open ") + address);
        };
        c.setVolume = [this](int volume) { ran.append(QStringLiteral("volume %1").arg(volume)); };
        return c;
    }

    // Delivers queued events so pending commands run, then returns what ran and empties the list
    // for the next check.
    QStringList settle() {
        QCoreApplication::sendPostedEvents();
        return std::exchange(ran, {});
    }

    // ran is declared before service, so it is constructed before the service receives the
    // recording commands and is destroyed after the service.
    QStringList ran;
    desktop::MprisService service;
    desktop::MprisRootAdaptor* root = nullptr;
    desktop::MprisPlayerAdaptor* player = nullptr;
};

TEST_F(MprisServiceTest, RequestsRunTheCommandsOnALaterTurnInOrder) {
    ASSERT_TRUE(root && player);
    root->Raise();
    player->Next();
    player->Previous();
    player->Play();
    player->Pause();
    player->Stop();
    player->OpenUri(QStringLiteral("  rtsp://127.0.0.1/a  "));
    root->Quit();
    // The bus's caller is answered before any command runs.
    EXPECT_TRUE(ran.isEmpty());
    // The address reaches openUri with its blanks kept; the service does not trim it.
    EXPECT_EQ(settle(), (QStringList{"raise", "next", "previous", "play", "pause", "stop",
                                     "open   rtsp://127.0.0.1/a  ", "quit"}));
}

TEST_F(MprisServiceTest, PlayPauseFollowsTheStatusTheCallerSaw) {
    // Each PlayPause decides from the status last set: Stopped and Paused give play, Playing gives
    // pause.
    for (const char* status : {"Stopped", "Paused", "Playing"}) {
        service.setPlaybackStatus(QString::fromLatin1(status));
        EXPECT_EQ(player->playbackStatus(), QString::fromLatin1(status));
        player->PlayPause();
    }
    EXPECT_EQ(settle(), (QStringList{"play", "play", "pause"}));
}

TEST_F(MprisServiceTest, VolumeIsAShareBothWaysAndBadValuesAreRefusedOrClamped) {
    // Before any volume is set the service reports 0.5. The program side works in whole percent
    // and the bus side in a 0 to 1 share, so 73 reads as 0.73 and 250 is capped at 1.0.
    EXPECT_DOUBLE_EQ(player->volume(), 0.5);
    service.setVolume(73);
    EXPECT_DOUBLE_EQ(player->volume(), 0.73);
    service.setVolume(250);
    EXPECT_DOUBLE_EQ(player->volume(), 1.0);
    // From the bus, shares become percent clamped to 0 to 100: 0.25 gives 25, -3.0 gives 0 and 7.5
    // gives 100. NaN and infinity are refused, so seven requests run five commands.
    for (double asked :
         {0.25, 0.0, 1.0, -3.0, 7.5, std::nan(""), std::numeric_limits<double>::infinity()})
        player->setVolume(asked);
    EXPECT_EQ(settle(),
              (QStringList{"volume 25", "volume 0", "volume 100", "volume 0", "volume 100"}));
}

TEST_F(MprisServiceTest, MetadataNamesTheTrackOnceOneIsGivenAndANewTrackGetsANewId) {
    // With no track the id is the NoTrack path and no title is listed.
    const QVariantMap none = player->metadata();
    EXPECT_EQ(none.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    EXPECT_FALSE(none.contains(QStringLiteral("xesam:title")));

    service.setTrack(QStringLiteral("湖南卫视"), QStringLiteral("mms://127.0.0.1/hn"));
    const QVariantMap first = player->metadata();
    EXPECT_EQ(first.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("湖南卫视"));
    EXPECT_EQ(first.value(QStringLiteral("xesam:url")).toString(),
              QStringLiteral("mms://127.0.0.1/hn"));
    const QString firstId =
        first.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
    EXPECT_TRUE(firstId.startsWith(QStringLiteral("/org/mpris/MediaPlayer2/")));

    // Setting the same title and address again keeps the id, while a different track gets a new
    // one.
    service.setTrack(QStringLiteral("湖南卫视"), QStringLiteral("mms://127.0.0.1/hn"));
    EXPECT_EQ(
        player->metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
        firstId);
    service.setTrack(QStringLiteral("临时电台"), QStringLiteral("http://127.0.0.1/x"));
    EXPECT_NE(
        player->metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
        firstId);
}

TEST_F(MprisServiceTest, WhatItSaysAboutItself) {
    EXPECT_EQ(root->identity(), QStringLiteral("Tavro网络电视"));
    EXPECT_TRUE(root->canQuit());
    EXPECT_TRUE(root->canRaise());
    EXPECT_FALSE(player->canSeek());
    EXPECT_TRUE(player->canControl());
    // Without a bus there is nothing to publish on, and the program runs on.
    EXPECT_FALSE(service.publish(QDBusConnection(QString())));
}

// The program's own commands behind the media controls, with the fake player and tray, and no
// bus: the session's interfaces are called as the bus would call them.
class MediaSessionTest : public AppTest {
protected:
    // modFun::Main runs the program's start-up first, so the forms the session drives exist. Start
    // then creates the service, whose adaptors are found under the application object because no
    // bus is connected.
    void SetUp() override {
        AppTest::SetUp();
        modFun::Main(false, QString());
        desktopSession::Start(QDBusConnection(QString()));
        root = QCoreApplication::instance()->findChild<desktop::MprisRootAdaptor*>();
        controls = QCoreApplication::instance()->findChild<desktop::MprisPlayerAdaptor*>();
        ASSERT_TRUE(root && controls);
    }
    void TearDown() override {
        // End runs before AppTest::TearDown, so the session is gone while the program's fakes
        // still exist.
        desktopSession::End();
        AppTest::TearDown();
    }
    static void settle() { QCoreApplication::sendPostedEvents(); }
    QString title() const {
        return controls->metadata().value(QStringLiteral("xesam:title")).toString();
    }
    QString url() const {
        return controls->metadata().value(QStringLiteral("xesam:url")).toString();
    }

    desktop::MprisRootAdaptor* root = nullptr;
    desktop::MprisPlayerAdaptor* controls = nullptr;
};

TEST_F(MediaSessionTest, NextAndPreviousWalkTheListAsTheMenuDoesAndTheTitleFollows) {
    EXPECT_FALSE(frmListSlot().IsLoaded());
    controls->Next(); // loads the list (row 0 selected), then steps to row 1
    settle();
    FrmList& list = frmList();
    EXPECT_EQ(list.lstName->ListIndex(), 1);
    // The caption is the prefix plus the selected row's trimmed text, and the title is that
    // caption without the prefix. The address is the matching row of the URL list, which is also
    // what the player was given.
    EXPECT_EQ(frmMain().lblTV->Caption(),
              QStringLiteral("频道：") + list.lstName->Text().trimmed());
    EXPECT_EQ(QStringLiteral("频道：") + title(), frmMain().lblTV->Caption());
    EXPECT_EQ(url(), list.lstURL->List(1));
    EXPECT_EQ(url(), player->URL());

    // From the station row above a category row to the category row, as the menu does.
    list.lstName->setListIndex(32);
    controls->Next();
    settle();
    EXPECT_EQ(list.lstName->ListIndex(), 33);
    EXPECT_EQ(title(), QStringLiteral(">>卫星电视台"));
    // A category row carries the address >>, and it is played as given, as the menu does.
    EXPECT_EQ(player->URL(), QStringLiteral(">>"));

    // Previous from row 0 wraps to the last row. Each step plays once, so two Nexts and one
    // Previous make 3 plays.
    list.lstName->setListIndex(0);
    controls->Previous();
    settle();
    EXPECT_EQ(list.lstName->ListIndex(), list.lstName->ListCount() - 1);
    EXPECT_EQ(player->plays, 3);
}

TEST_F(MediaSessionTest, ABurstOfNextKeepsTheListsRowForRow) {
    // The first Next loads the list and steps from row 0 to 1; each later one moves one row and
    // wraps after the 92nd. So 1000 calls end on row 1000 % 92 = 80, with both lists on that row.
    for (int i = 0; i < 1000; ++i)
        controls->Next();
    settle();
    FrmList& list = frmList();
    ASSERT_EQ(list.lstName->ListCount(), 92);
    EXPECT_EQ(list.lstURL->ListCount(), 92);
    EXPECT_EQ(list.lstName->ListIndex(), 1000 % 92);
    EXPECT_EQ(list.lstURL->ListIndex(), 1000 % 92);
    EXPECT_EQ(player->URL(), list.lstURL->List(1000 % 92));
    EXPECT_EQ(player->plays, 1000);
}

TEST_F(MediaSessionTest, OpenUriPlaysLikeTheOpenAddressCommandAndLeavesTheLists) {
    frmList().lstName->setListIndex(34);
    // The URL rows are captured so it can be shown later that OpenUri never writes into the list.
    const QStringList rows = [] {
        QStringList all;
        for (int i = 0; i < frmList().lstURL->ListCount(); ++i)
            all.append(frmList().lstURL->List(i));
        return all;
    }();
    // An address of 2^20 characters and one with control characters check that long and odd input
    // passes through unchanged apart from trimming.
    const QString huge = QStringLiteral("http://127.0.0.1/") + QString(1 << 20, u'a');
    const QString control = QStringLiteral("http://127.0.0.1/\x01\x1b[2J\n\t");
    for (const QString& address :
         {QStringLiteral("  http://127.0.0.1:8080/a.ts  "), huge, control}) {
        controls->OpenUri(address);
        settle();
        // Blanks trimmed, nothing else touched: control characters are the player's to refuse.
        EXPECT_EQ(player->URL(), platform::Trim(address));
        EXPECT_EQ(frmMain().lblTV->Caption(), QStringLiteral("频道：临时电台"));
        EXPECT_EQ(title(), QStringLiteral("临时电台"));
    }
    // Blanks only: nothing changes, as when the box is answered with blanks.
    const int plays = player->plays;
    controls->OpenUri(QStringLiteral("   "));
    settle();
    EXPECT_EQ(player->plays, plays);
    EXPECT_EQ(frmList().lstName->ListIndex(), 34);
    QStringList after;
    for (int i = 0; i < frmList().lstURL->ListCount(); ++i)
        after.append(frmList().lstURL->List(i));
    EXPECT_EQ(after, rows);
}

TEST_F(MediaSessionTest, StatusAndVolumeFollowThePlayerAndVolumeIsSetOnIt) {
    struct Step {
        int state;
        const char* status;
    } steps[] = {{player::wmppsTransitioning, "Playing"},
                 {player::wmppsPlaying, "Playing"},
                 {player::wmppsPaused, "Paused"},
                 {player::wmppsStopped, "Stopped"}};
    for (const Step& step : steps) {
        // report feeds a play state from the fake player. The status follows at once, without
        // settle(), while the commands sent to the player below wait for posted events.
        player->report(step.state, true);
        EXPECT_EQ(controls->playbackStatus(), QString::fromLatin1(step.status)) << step.state;
    }
    // The share 0.3 becomes 30 percent on the player and reads back as 0.3.
    controls->setVolume(0.3);
    settle();
    EXPECT_EQ(player->volume(), 30);
    EXPECT_DOUBLE_EQ(controls->volume(), 0.3);
    controls->Stop();
    settle();
    EXPECT_EQ(journal().last(), QStringLiteral("player.stop"));
}

TEST_F(MediaSessionTest, HideWithATrayHidesAndWithoutOneMinimisesAndRaiseRestoresBoth) {
    // The list is shown first, so the test can see that hiding takes it away too and raising does
    // not bring it back.
    frmMenu().mnuList_Click();
    for (const bool trayHere : {true, false}) {
        // hostPresent decides whether a tray exists to restore the window from, which chooses
        // between hiding and minimising.
        tray->hostPresent = trayHere;
        frmMenu().mnuHide_Click();
        EXPECT_FALSE(frmList().isVisible()) << trayHere;
        if (trayHere) {
            EXPECT_FALSE(frmMain().isVisible());
        } else {
            // On the task bar, where the viewer can find it again.
            EXPECT_TRUE(frmMain().isVisible());
            EXPECT_TRUE(frmMain().isMinimized());
        }
        root->Raise();
        settle();
        EXPECT_TRUE(frmMain().isVisible()) << trayHere;
        EXPECT_FALSE(frmMain().isMinimized()) << trayHere;
        EXPECT_FALSE(frmList().isVisible()) << trayHere; // as a tray click: the list stays hidden
    }
}

TEST_F(MediaSessionTest, RequestsThatArriveWhileTheProgramEndsLoadNothingAgain) {
    // Quit is queued among other requests. Once it has run, the requests after it must not load
    // forms again, so none remain and the last-form handler fires once.
    root->Raise();
    controls->Next();
    controls->OpenUri(QStringLiteral("http://127.0.0.1/a"));
    root->Quit();
    root->Raise();
    controls->Play();
    settle();
    EXPECT_EQ(platform::LoadedFormCount(), 0);
    EXPECT_EQ(lastFormUnloaded, 1);
}

} // namespace
