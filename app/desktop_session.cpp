/*
 * Joins the running program to the desktop session bus. Start creates at most one Session, a child
 * of the application object. The Session relays the player's play-state, video and volume signals
 * and the caption label's changes into the media-controls service and the screen-saver inhibitor,
 * then publishes the media controls and the running-copy service. Requests from the bus go through
 * mediaCommands, which reaches the menu form or the player only while the main window is loaded.
 * End withdraws both services, releases the inhibition and deletes the Session.
 */
#include "app/desktop_session.h"

#include "app/playback_mapping.h"
#include "desktop/mpris_service.h"
#include "desktop/running_copy.h"
#include "desktop/screen_saver_inhibitor.h"
#include "platform/notify_icon.h"
#include "platform/session_bus.h"
#include "ui/main/frm_main.h"
#include "ui/menu/frm_menu.h"
#include "ui/menu/menu_texts.h"

#include <QCoreApplication>
#include <QPointer>

namespace desktopSession {
namespace {

// A second start that gets no answer within this shows the designed notice.
constexpr int RunningCopyTimeoutMs = 3000;

// Requests from the bus may arrive while the program ends: once the main window is gone they
// find nothing to act on, and nothing is loaded again for them.
template <class F> void onMainWindow(F&& command) {
    if (frmMainSlot().IsLoaded())
        command(frmMain());
}

void bringToFront(platform::Form& window) {
    window.Show();
    // Show alone leaves a minimized window minimized; clearing just that bit keeps a maximized or
    // full-screen state.
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
}

desktop::MediaCommands mediaCommands() {
    desktop::MediaCommands commands;
    // The commands capture nothing and look the forms up when they are called, so they hold no
    // reference to a window that may later be unloaded.
    commands.raise = [] { onMainWindow([](FrmMain& main) { bringToFront(main); }); };
    commands.quit = [] { onMainWindow([](FrmMain&) { frmMenu().mnuExit_Click(); }); };
    commands.play = [] { onMainWindow([](FrmMain&) { frmMenu().mnuPlay_Click(); }); };
    commands.pause = [] { onMainWindow([](FrmMain&) { frmMenu().mnuPause_Click(); }); };
    commands.next = [] { onMainWindow([](FrmMain&) { frmMenu().mnuNext_Click(); }); };
    commands.previous = [] { onMainWindow([](FrmMain&) { frmMenu().mnuPrev_Click(); }); };
    commands.stop = [] { onMainWindow([](FrmMain& main) { main.mdpMain->controls().stop(); }); };
    commands.openUri = [](const QString& address) {
        // address is captured by reference; onMainWindow runs the command before returning, so the
        // reference is still live.
        onMainWindow([&](FrmMain&) { frmMenu().OpenAddress(address); });
    };
    commands.setVolume = [](int volume) {
        onMainWindow([&](FrmMain& main) { main.mdpMain->setVolume(volume); });
    };
    return commands;
}

class Session : public QObject {
public:
    explicit Session(QDBusConnection bus)
        : QObject(QCoreApplication::instance()), mpris_(mediaCommands(), this),
          inhibitor_(bus, this),
          runningCopy_(
              platform::NotifyIconHostPresent,
              [] { onMainWindow([](FrmMain& main) { bringToFront(main); }); }, this) {
        FrmMain& main = frmMain();
        player_ = main.mdpMain;
        connect(player_, &player::PlayerControl::PlayStateChange, this, [this](int state) {
            state_ = state;
            mpris_.setPlaybackStatus(PlaybackStatusFor(state));
            inhibitor_.apply(InhibitionFor(state, player_->hasVideo()));
            follow();
        });
        // VideoChange brings only the video flag; state_, kept by the play-state handler, supplies
        // the rest. For example, buffering and then video appearing gives Keep, which leaves the
        // inhibition as it was.
        connect(player_, &player::PlayerControl::VideoChange, this,
                [this](bool video) { inhibitor_.apply(InhibitionFor(state_, video)); });
        connect(player_, &player::PlayerControl::VolumeChange, this,
                [this](int volume) { mpris_.setVolume(volume); });
        connect(main.lblTV, &platform::LabelControl::CaptionChange, this, [this] { follow(); });
        // The connections cover later changes only; the current volume and track are given here,
        // before either service is published.
        mpris_.setVolume(player_->volume());
        follow();
        mpris_.publish(bus);
        runningCopy_.publish(bus);
    }

    void end() {
        mpris_.withdraw();
        runningCopy_.withdraw();
        inhibitor_.releaseAtExit();
    }

private:
    // Nothing is announced before the first channel: the start caption names none.
    void follow() {
        if (!player_ || player_->URL().isEmpty() || !frmMainSlot().IsLoaded())
            return;
        mpris_.setTrack(TitleFromCaption(frmMain().lblTV->Caption()), player_->URL());
    }

    desktop::MprisService mpris_;
    desktop::ScreenSaverInhibitor inhibitor_;
    desktop::RunningCopyService runningCopy_;
    QPointer<player::PlayerControl> player_;
    int state_ = player::wmppsUndefined;
};

// A child of the application, where tests find its interfaces.
QPointer<Session>& session() {
    static QPointer<Session> current;
    return current;
}

} // namespace

QDBusConnection SessionBus() {
    return platform::sessionBusIfRunning();
}

void Start(QDBusConnection bus) {
    if (session() || !frmMainSlot().IsLoaded())
        return;
    session() = new Session(bus);
}

void End() {
    if (!session())
        return;
    session()->end();
    // The QPointer then reads null, so Running turns false and a repeated End returns at once.
    delete session().data();
}

bool Running() {
    return session() != nullptr;
}

bool PresentRunningCopy(QDBusConnection bus) {
    return desktop::AskRunningCopyToPresent(bus, RunningCopyTimeoutMs);
}

QString TitleFromCaption(const QString& caption) {
    // A caption that does not start with the prefix comes back unchanged.
    return caption.startsWith(texts::menu::ChannelPrefix)
               ? caption.mid(texts::menu::ChannelPrefix.size())
               : caption;
}

} // namespace desktopSession
