/*
 * Checks desktop::ScreenSaverInhibitor against a fake screen saver served on a private D-Bus. Each
 * test drives apply() with Hold, Keep and Release steps on the program's connection, then waits
 * with settleUntil for the fake's record of Inhibit and UnInhibit calls. Repeated holds must give
 * one Inhibit and repeated releases one UnInhibit. A release that races a pending answer must
 * still send one UnInhibit, and releaseAtExit must send its call before returning.
 */
#include "desktop/screen_saver_inhibitor.h"
#include "fake_screen_saver.h"
#include "private_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <gtest/gtest.h>

#include <optional>

namespace {

using desktop::Inhibition;

class InhibitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without an address no daemon is running, so the test is skipped instead of failing.
        if (bus_.address().isEmpty())
            GTEST_SKIP() << "no dbus-daemon to make a private bus with";
        // Two separately named connections, so the service and the program talk over the bus
        // rather than within one connection.
        service_ = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("saver"));
        client_ = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("program"));
        ASSERT_TRUE(service_.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service_.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("saver"));
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    }

    PrivateBus bus_;
    // An empty-named connection until SetUp replaces it.
    QDBusConnection service_{QString()};
    QDBusConnection client_{QString()};
    FakeScreenSaver saver;
};

TEST_F(InhibitorTest, OneInhibitionForAStreamOfPlayingAndBufferingAndOneReleaseAtTheEnd) {
    desktop::ScreenSaverInhibitor inhibitor(client_);
    for (Inhibition step :
         {Inhibition::Hold, Inhibition::Keep, Inhibition::Hold, Inhibition::Keep, Inhibition::Hold})
        inhibitor.apply(step);
    // Five steps, with keeps between the holds, must leave exactly one hold at the service.
    ASSERT_TRUE(settleUntil([&] { return saver.held == 1; }));
    inhibitor.apply(Inhibition::Release);
    inhibitor.apply(Inhibition::Release);
    ASSERT_TRUE(settleUntil([&] { return saver.held == 0; }));
    // Waits the full 200 ms, since the condition never holds, so any late duplicate call reaches
    // the fake before calls is checked.
    settleUntil([] { return false; }, 200); // a late duplicate would show now
    EXPECT_EQ(saver.calls, (QStringList{"Inhibit Tavro网络电视", "UnInhibit 101"}));
}

TEST_F(InhibitorTest, AReleaseWhileTheAnswerIsOnItsWayGivesBackTheCookieItBrings) {
    // The fake keeps the Inhibit reply back until answer() is called.
    saver.answerAtOnce = false;
    desktop::ScreenSaverInhibitor inhibitor(client_);
    inhibitor.apply(Inhibition::Hold);
    ASSERT_TRUE(settleUntil([&] { return saver.unanswered.has_value(); }));
    inhibitor.apply(Inhibition::Release);
    inhibitor.apply(Inhibition::Hold);
    inhibitor.apply(Inhibition::Release);
    // After two releases and a hold while the reply was pending, the one late answer must lead to
    // exactly one UnInhibit and no second Inhibit.
    saver.answer();
    ASSERT_TRUE(settleUntil([&] { return saver.calls.size() == 2; }));
    settleUntil([] { return false; }, 200);
    EXPECT_EQ(saver.calls, (QStringList{"Inhibit Tavro网络电视", "UnInhibit 101"}));
    EXPECT_EQ(saver.mostHeld, 1);
    EXPECT_EQ(saver.held, 0);
}

TEST_F(InhibitorTest, AtExitWhatIsHeldIsGivenBackBeforeTheConnectionGoes) {
    desktop::ScreenSaverInhibitor inhibitor(client_);
    inhibitor.apply(Inhibition::Hold);
    ASSERT_TRUE(settleUntil([&] { return saver.held == 1; }));
    // The release must be on the bus when releaseAtExit returns; the service reads it later.
    inhibitor.releaseAtExit();
    ASSERT_TRUE(settleUntil([&] { return saver.held == 0; }));
    EXPECT_EQ(saver.calls.last(), QStringLiteral("UnInhibit 101"));
}

} // namespace
