/*
 * Drives a player ControlBar the way a viewer would and checks the mute button and the volume
 * slider, both found by object name. The first test compares the speaker icon and tool tip over
 * each combination of muted and volume; the second presses on the slider's track and checks where
 * the value lands and what the bar signals.
 */
#include "mouse.h"
#include "player/control_bar.h"

#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Renders an icon at 16x16 so that two icons can be compared pixel by pixel, since QIcon offers no
// equality of its own.
QImage Look(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage();
}

// In the table the icon is silent when muted or at volume 0, while the tip and the checked state
// follow the muted flag alone, so volume 0 without mute still shows the tip offered when not
// muted.
TEST(PlayerBar, TheSpeakerShowsWhatIsHeardAndItsTipWhatAPressWillDo) {
    struct Case {
        bool muted;
        int volume;
        bool silentIcon;
        const char* tip;
    } cases[] = {
        {false, 50, false, "静音"},
        {true, 50, true, "取消静音"},
        {false, 0, true, "静音"},
        {true, 0, true, "取消静音"},
    };
    player::ControlBar bar;
    auto* mute = bar.findChild<QToolButton*>(QStringLiteral("playerMute"));
    ASSERT_NE(mute, nullptr);
    const QImage sound = Look(bar.style()->standardIcon(QStyle::SP_MediaVolume));
    const QImage silence = Look(bar.style()->standardIcon(QStyle::SP_MediaVolumeMuted));
    // Without this guard a style that draws both icons alike would let every icon comparison below
    // pass whatever the bar shows.
    ASSERT_NE(sound, silence);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "muted " << c.muted << ", volume " << c.volume);
        bar.setMuted(c.muted);
        bar.setVolume(c.volume);
        EXPECT_EQ(mute->toolTip(), QString::fromUtf8(c.tip));
        EXPECT_EQ(mute->isChecked(), c.muted);
        EXPECT_EQ(Look(mute->icon()), c.silentIcon ? silence : sound);
    }
    // Turned down to nothing by the viewer, the speaker goes silent too.
    bar.setVolume(30);
    bar.setMuted(false);
    // Sets the slider itself rather than calling the bar's setVolume, so the silent icon must
    // follow the slider's own change.
    bar.findChild<QSlider*>(QStringLiteral("playerVolume"))->setValue(0);
    EXPECT_EQ(Look(mute->icon()), silence);
}

TEST(PlayerBar, APressOnTheVolumeTrackPutsTheVolumeThere) {
    player::ControlBar bar;
    bar.resize(400, 30);
    bar.setVolume(50);
    auto* volume = bar.findChild<QSlider*>(QStringLiteral("playerVolume"));
    ASSERT_NE(volume, nullptr);
    std::vector<int> asked;
    QObject::connect(&bar, &player::ControlBar::volumeRequested,
                     [&](int value) { asked.push_back(value); });
    for (int percent : {90, 10}) {
        SCOPED_TRACE(percent);
        // The press point is a percentage of the slider's width at mid-height, starting from 50; a
        // press at 90 should land near 90, whereas a page step would leave it much nearer 50.
        const QPoint at(volume->width() * percent / 100, volume->height() / 2);
        press(volume, Qt::LeftButton, at);
        release(volume, Qt::LeftButton, at);
        // Within the handle's half width of the press, not one page step from where it was.
        EXPECT_NEAR(volume->value(), percent, 12);
        ASSERT_FALSE(asked.empty());
        // The last volumeRequested must carry the value the slider ended on, not an earlier one.
        EXPECT_EQ(asked.back(), volume->value());
    }
}

} // namespace
