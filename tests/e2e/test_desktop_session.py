"""The program as a member of today's desktop sessions: its media controls (MPRIS) drive it and
follow it, the screen does not blank while a picture plays (and only then), a desktop without a
tray does not strand the hidden window, a StatusNotifierItem host gets the tray icon, and bad
calls on the bus change nothing."""

import os
import subprocess
import time

import dbus
import pytest

import harness
import streams
from desktop_session import PLAYER, ROOT, MediaControls, Service, wait_until_quiet, window_state
from harness import check, wait_for, windows_of
from program_ui import APP_TITLE, HIDE_STEPS, MAIN_TITLE, START_TIMEOUT, ended_cleanly, menu_command
from reliability import PLAYING, Probe


def screen_saver_state(desktop):
    """The X server's screen saver: screensaver.StateOn once it has blanked the screen."""
    from Xlib import display as xdisplay
    from Xlib.ext import screensaver
    connection = xdisplay.Display(desktop.env["DISPLAY"])
    try:
        return screensaver.query_info(connection.screen().root).state
    finally:
        connection.close()


def held_at_most_one(screensaver):
    for event in screensaver.events:
        if event.get("call") == "Inhibit":
            check(event.get("held", 1) <= 1, f"two inhibitions at once: {screensaver.events}")


@pytest.mark.desktop(tray=True, readable=True)
def test_media_controls_drive_the_program_and_the_screen_stays_awake_only_while_it_plays(
        desktop, servers, launch):
    server = servers.http()
    clip = streams.make_clip()
    address = server.url(clip.name)
    screensaver = Service(desktop, "screensaver")
    announced = desktop.scratch / "announced.txt"
    with announced.open("w") as out:
        monitor = subprocess.Popen(
            ["dbus-monitor", "--address", desktop.env["DBUS_SESSION_BUS_ADDRESS"],
             "type='signal',interface='org.freedesktop.DBus.Properties',"
             "path='/org/mpris/MediaPlayer2'"],
            stdout=out, stderr=subprocess.DEVNULL, start_new_session=True)
    desktop.processes.append(monitor)
    program = launch().process
    controls = MediaControls(desktop)
    reader = Probe(desktop, program.pid)
    try:
        controls.wait_present()
        check(controls.get(ROOT, "Identity") == APP_TITLE, "Identity")
        check(controls.get(ROOT, "DesktopEntry") == "vevedovodo", "DesktopEntry")
        check(not controls.get(PLAYER, "CanSeek"), "a live stream cannot be sought")
        check(controls.status() == "Stopped", f"status at start {controls.status()!r}")

        # Open an address: it plays as the open-address command plays it.
        controls.playerctl("open", address)
        controls.wait_status("Playing")
        check(controls.metadata() == ("临时电台", address), f"metadata {controls.metadata()}")
        wait_for(lambda: screensaver.calls("Inhibit"), 20, what="an inhibition while it plays")
        inhibit = wait_until_quiet(screensaver, "Inhibit")
        check(len(inhibit) == 1, f"one inhibition while one clip plays: {inhibit}")
        check(inhibit[0]["application"] == APP_TITLE, f"inhibited by {inhibit[0]}")
        check(not screensaver.calls("UnInhibit"), "released while still playing")

        # Pause releases; playing on takes one again.
        controls.playerctl("pause")
        controls.wait_status("Paused")
        wait_for(lambda: screensaver.calls("UnInhibit"), 10, what="the release on pause")
        # The panels learn of each change without asking.
        for news in ('string "Paused"', 'string "临时电台"', 'string "xesam:url"'):
            wait_for(lambda: news in announced.read_text(errors="replace"), 5,
                     what=f"PropertiesChanged with {news}")
        check(screensaver.calls("UnInhibit")[0]["cookie"] == inhibit[0]["cookie"],
              "the release gives back the cookie it got")

        # Play is the menu's play: the selected row of the channel list, row 0, a category.
        controls.playerctl("play")
        wait_for(lambda: controls.metadata()[0] == ">>中国中央电视台", 10,
                 what="the first row's name as the title")
        # Next from the category row: the next row, a station, by the name the caption shows.
        controls.playerctl("next")
        wait_for(lambda: controls.metadata()[0] not in ("", ">>中国中央电视台"), 10,
                 what="the next row's name")
        station, url = controls.metadata()
        check(not station.startswith(" ") and not station.startswith(">>"),
              f"a station's trimmed name: {station!r} ({url})")
        caption = reader.ask("caption")["caption"]
        check(caption == "频道：" + station, f"the caption {caption!r}, the title {station!r}")
        controls.playerctl("previous")
        wait_for(lambda: controls.metadata()[0] == ">>中国中央电视台", 10,
                 what="previous back on row 0")

        # A failed address releases what a playing clip held.
        controls.playerctl("open", address)
        controls.wait_status("Playing")
        wait_for(lambda: len(screensaver.calls("Inhibit")) == 2, 20, what="the second inhibition")
        controls.playerctl("open", f"http://127.0.0.1:{streams.closed_port()}/gone.ts")
        controls.wait_status("Stopped", timeout=20)
        wait_for(lambda: len(screensaver.calls("UnInhibit")) == 2, 10,
                 what="the release on a failed address")

        # Volume, both ways.
        controls.set(PLAYER, "Volume", dbus.Double(0.3, variant_level=1))
        wait_for(lambda: abs(float(controls.get(PLAYER, "Volume")) - 0.3) < 0.011, 10,
                 what="the volume set from the bus")

        # Stop stops the player, and releases.
        controls.playerctl("open", address)
        wait_for(lambda: len(screensaver.calls("Inhibit")) == 3, 20, what="the third inhibition")
        controls.playerctl("stop")
        controls.wait_status("Stopped")
        wait_for(lambda: len(screensaver.calls("UnInhibit")) == 3, 10, what="the release on stop")

        # Exit from the bus while a clip plays: the inhibition goes with it.
        controls.playerctl("open", address)
        wait_for(lambda: len(screensaver.calls("Inhibit")) == 4, 20, what="the fourth inhibition")
        controls.call(ROOT, "Quit")
        ended_cleanly(program)
        wait_for(lambda: len(screensaver.calls("UnInhibit")) == 4, 10, what="the release at exit")
        held_at_most_one(screensaver)
        check(screensaver.calls("UnInhibit")[-1]["held"] == 0, "nothing held after exit")
        check(not controls.present(), "the media controls left the bus with the program")
    finally:
        reader.close()
        controls.close()


@pytest.mark.desktop(tray=True, readable=True)
def test_without_a_screen_saver_service_the_x_screen_saver_is_suspended_while_it_plays(
        desktop, servers, launch):
    server = servers.http()
    clip = streams.make_clip()
    set_screen_saver_timeout(desktop, 2)
    program = launch(server.url(clip.name)).process
    controls = MediaControls(desktop)
    reader = Probe(desktop, program.pid)
    try:
        # The media controls read connecting as playing: wait for the picture itself.
        reader.wait_status(lambda text: text == PLAYING, 30, "the clip playing")
        # One move of the mouse wakes the screen, and then no input: twice the saver's
        # timeout later only the program can have kept it away.
        desktop.xdotool("mousemove_relative", "--", "1", "1")
        quiet_until = time.monotonic() + 4
        while time.monotonic() < quiet_until:
            check(screen_saver_state(desktop) != screensaver_on(),
                  "the X screen saver came on while a picture played")
            time.sleep(0.2)  # watched for twice the timeout: proves it does not come on
        controls.playerctl("pause")
        controls.wait_status("Paused")
        wait_for(lambda: screen_saver_state(desktop) == screensaver_on(), 30,
                 what="the X screen saver once paused")
        controls.call(ROOT, "Quit")
        ended_cleanly(program)
    finally:
        reader.close()
        controls.close()


def set_screen_saver_timeout(desktop, seconds):
    from Xlib import X
    from Xlib import display as xdisplay
    connection = xdisplay.Display(desktop.env["DISPLAY"])
    try:
        connection.set_screen_saver(seconds, 0, X.DefaultBlanking, X.DefaultExposures)
        connection.sync()
    finally:
        connection.close()


def screensaver_on():
    from Xlib.ext import screensaver
    return screensaver.StateOn


@pytest.mark.desktop(tray=False, readable=True)
def test_without_a_tray_hide_iconifies_and_raise_and_a_second_start_bring_it_back(
        desktop, x_session, launch):
    session = x_session
    controls = MediaControls(desktop)
    try:
        started = launch()
        program, main = started.process, started.window
        controls.wait_present()

        menu_command(desktop, session, program, main, HIDE_STEPS)
        wait_for(lambda: window_state(desktop, main) == "Iconic", 10,
                 what="the main window on the task bar")

        controls.call(ROOT, "Raise")
        wait_for(lambda: window_state(desktop, main) == "Normal" and main in windows_of(
            desktop, program.pid), 10, what="the main window raised from the task bar")

        # What a task bar does with a click on the window's entry.
        menu_command(desktop, session, program, main, HIDE_STEPS)
        wait_for(lambda: window_state(desktop, main) == "Iconic", 10, what="iconified again")
        desktop.xdotool("windowactivate", main)
        wait_for(lambda: window_state(desktop, main) == "Normal", 10,
                 what="the main window restored by the task bar")

        # A second start finds the running copy with no icon to point at: it brings the
        # window back and shows no notice.
        menu_command(desktop, session, program, main, HIDE_STEPS)
        wait_for(lambda: window_state(desktop, main) == "Iconic", 10, what="iconified again")
        second = desktop.start_program()
        status = harness.wait_exit(second, START_TIMEOUT)
        check(status == 0, f"the second start ended with status {status}")
        wait_for(lambda: window_state(desktop, main) == "Normal", 10,
                 what="the main window back after the second start")
        check(program.poll() is None, "the running copy runs on")
        mains = [w for w in desktop.find_windows(MAIN_TITLE)]
        check(mains == [main], f"main windows {mains}, expected only {main}")
        controls.call(ROOT, "Quit")
        ended_cleanly(program)
    finally:
        controls.close()


@pytest.mark.desktop(tray=False, readable=True)
def test_a_tray_that_appears_later_receives_the_icon_and_hide_then_hides(desktop, x_session,
                                                                         launch):
    session = x_session
    started = launch()
    program, main = started.process, started.window
    time.sleep(1.0)  # proves that no icon comes without a tray, once the window is up
    check(not session.tray_icons(), "an icon without a tray")
    desktop._start_tray()  # a panel started after the program
    wait_for(session.tray_icons, 15, what="the icon in the tray that came later")
    menu_command(desktop, session, program, main, HIDE_STEPS)
    wait_for(lambda: main not in windows_of(desktop, program.pid), 10,
             what="the main window hidden to the tray")
    check(window_state(desktop, main) != "Iconic", "hidden, not on the task bar")


@pytest.mark.desktop(tray=False, readable=True)
def test_a_status_notifier_host_gets_the_icon_and_its_activate_shows_the_window(desktop, x_session,
                                                                                launch):
    session = x_session
    watcher = Service(desktop, "watcher")
    controls = MediaControls(desktop)
    try:
        started = launch()
        program, main = started.process, started.window
        registered = wait_for(lambda: watcher.calls("RegisterStatusNotifierItem"), 15,
                              what="the icon registered as a StatusNotifierItem")
        item = registered[0]
        proxy = controls.bus.get_object(item["service"], item["path"], introspect=False)
        tip = proxy.Get("org.kde.StatusNotifierItem", "ToolTip",
                        dbus_interface="org.freedesktop.DBus.Properties", timeout=10)
        check(APP_TITLE in str(tip[2]) or APP_TITLE in str(tip[3]), f"the tip {tip}")

        # With a host there is a tray: hide hides, as designed.
        menu_command(desktop, session, program, main, HIDE_STEPS)
        wait_for(lambda: main not in windows_of(desktop, program.pid), 10,
                 what="the main window hidden")
        check(window_state(desktop, main) != "Iconic", "hidden, not on the task bar")
        proxy.Activate(0, 0, dbus_interface="org.kde.StatusNotifierItem", timeout=10)
        wait_for(lambda: main in windows_of(desktop, program.pid), 10,
                 what="the main window shown by the icon's Activate")

        # The panel starts again: the icon registers anew, and only once.
        watcher.stop()
        watcher = Service(desktop, "watcher")
        wait_for(lambda: watcher.calls("RegisterStatusNotifierItem"), 20,
                 what="the icon registered with the restarted watcher")
        check(len(wait_until_quiet(watcher, "RegisterStatusNotifierItem")) == 1,
              f"one icon in the host: {watcher.calls()}")

        # Where the icon is, a second start points at it with the designed notice.
        second = desktop.start_program()
        notice = wait_for(lambda: windows_of(desktop, second.pid), START_TIMEOUT,
                          what="the second start's notice")[0]
        check(harness.window_name(desktop, notice) == APP_TITLE, "the notice's title")
        desktop.xdotool("windowactivate", "--sync", notice)
        desktop.xdotool("key", "Return")
        check(harness.wait_exit(second, 10) == 0, "the refused start ends cleanly")
        controls.call(ROOT, "Quit")
        ended_cleanly(program)
    finally:
        controls.close()


def status_notifier_item(controls, registration):
    """The item a watcher was told of, and its tip's text as a host reads it."""
    proxy = controls.bus.get_object(registration["service"], registration["path"],
                                    introspect=False)
    tip = proxy.Get("org.kde.StatusNotifierItem", "ToolTip",
                    dbus_interface="org.freedesktop.DBus.Properties", timeout=10)
    return proxy, str(tip[2])


@pytest.mark.desktop(tray=False, readable=True)
def test_a_status_notifier_host_that_starts_later_or_again_gets_the_icon(desktop, x_session,
                                                                          launch):
    session = x_session
    controls = MediaControls(desktop)
    try:
        started = launch()
        program, main = started.process, started.window
        controls.wait_present()  # the icon was added with the window; the bus is set up

        # A panel started after the program.
        watcher = Service(desktop, "watcher")
        registered = wait_for(lambda: watcher.calls("RegisterStatusNotifierItem"), 20,
                              what="the icon registered with the watcher that came later")
        proxy, tip = status_notifier_item(controls, registered[0])
        check(tip == APP_TITLE, f"the tip {tip!r}")

        # The host shows the icon: hide hides, and the icon brings the window back.
        menu_command(desktop, session, program, main, HIDE_STEPS)
        wait_for(lambda: main not in windows_of(desktop, program.pid), 10,
                 what="the main window hidden")
        check(window_state(desktop, main) != "Iconic", "hidden, not on the task bar")
        proxy.Activate(0, 0, dbus_interface="org.kde.StatusNotifierItem", timeout=10)
        wait_for(lambda: main in windows_of(desktop, program.pid), 10,
                 what="the main window shown by the icon's Activate")
        # The host's request for the menu opens the command menu, as a right press does.
        proxy.ContextMenu(0, 0, dbus_interface="org.kde.StatusNotifierItem", timeout=10)
        wait_for(lambda: session.popup_menus(program.pid), 10, what="the command menu")
        desktop.xdotool("key", "Escape")
        wait_for(lambda: not session.popup_menus(program.pid), 10, what="the menu closed")

        # The panel crashes and starts again: the icon registers anew, once.
        watcher.stop()
        watcher = Service(desktop, "watcher")
        registered = wait_for(lambda: watcher.calls("RegisterStatusNotifierItem"), 20,
                              what="the icon registered with the restarted watcher")
        _, tip = status_notifier_item(controls, registered[0])
        check(tip == APP_TITLE, f"the tip after the restart {tip!r}")
        check(len(wait_until_quiet(watcher, "RegisterStatusNotifierItem")) == 1,
              f"one icon in the host: {watcher.calls()}")

        # An XEmbed tray as well: while the host shows the icon, the tray gets none.
        desktop._start_tray()
        time.sleep(1.0)  # what must not happen has no event: the time Qt takes to embed
        check(not session.tray_icons(), "a second icon in the XEmbed tray")
        # The host goes: the icon moves to the tray, and a host that comes back while the
        # icon sits there does not get a second one.
        watcher.stop()
        wait_for(session.tray_icons, 15, what="the icon in the XEmbed tray once the host went")
        watcher = Service(desktop, "watcher")
        check(not wait_until_quiet(watcher, "RegisterStatusNotifierItem"),
              f"a second icon for the host: {watcher.calls()}")
        controls.call(ROOT, "Quit")
        ended_cleanly(program)
    finally:
        controls.close()


@pytest.mark.desktop(tray=True, readable=True)
def test_bad_calls_on_the_bus_change_nothing_and_a_hung_screen_saver_blocks_nothing(
        desktop, servers, launch):
    server = servers.http()
    clip = streams.make_clip()
    address = server.url(clip.name)
    screensaver = Service(desktop, "screensaver", "--silent")
    fifo = desktop.scratch / "pipe.ts"
    os.mkfifo(fifo)
    program = launch().process
    controls = MediaControls(desktop)
    try:
        controls.wait_present()
        # The hung service has the inhibit call and never answers; the program plays on and
        # answers the bus at once.
        controls.playerctl("open", address)
        controls.wait_status("Playing")
        wait_for(lambda: screensaver.calls("Inhibit"), 20, what="the unanswered inhibit")
        started = time.monotonic()
        check(controls.status() == "Playing", "status while the service hangs")
        check(time.monotonic() - started < 5, "the program answered late while the service hung")

        for uri in ("x" * (1 << 20), "http://127.0.0.1/\x01\x02\x1b[2J\r\n", fifo.as_uri()):
            controls.call(PLAYER, "OpenUri", dbus.String(uri))
            check(program.poll() is None, f"the program ended after OpenUri of {uri[:40]!r}")
        wait_for(lambda: controls.metadata()[1].startswith("file:"), 10,
                 what="the FIFO's address taken as the current one")
        check(controls.status() in ("Playing", "Stopped"), f"status {controls.status()!r}")

        for _ in range(1000):
            controls.call(PLAYER, "Next", wait=False)
        # Every Next has run once the program answers the call sent after them.
        controls.call(PLAYER, "Pause")
        check(program.poll() is None, "the program ended after 1000 Next")
        title, url = controls.metadata()
        check(title != "" and url != "", f"a channel after the burst: {(title, url)}")

        # Raise while the program ends: nothing is loaded again, and it ends cleanly.
        controls.call(ROOT, "Quit", wait=False)
        for _ in range(20):
            try:
                controls.call(ROOT, "Raise", wait=False)
            except dbus.DBusException:
                break
        ended_cleanly(program)
        check(not [w for w in desktop.find_windows(MAIN_TITLE)], "a window came back at exit")
    finally:
        controls.close()
