"""What a viewer does with the playing picture and the program's boxes during an evening: drops
files from a file manager onto the picture (playing or stopped), pauses with Space and turns the
volume with the wheel (in the window and in full screen, where the bar hides while the pointer
rests), reads the open-address box's buttons in the desktop's language, and finds the program's
sound under its own name and the channel's. The real program runs on a private X desktop that a
screen reader can read; the bar, the volume, the caption and the list are read over AT-SPI, the
pictures from screenshots of solid colour clips."""

import os
import time
from pathlib import Path

import pytest

import harness
import streams
from harness import check, wait_for
from program_ui import (APP_TITLE, CAPTION, FULL_SCREEN_TITLE, FULL_SCREEN_ZONE, LIST_CROSS,
                        MENU_ZONE, PLAYER_OFFSET, PLAYER_SIZE, RED, YELLOW, at, choose,
                        drag_files, exit_from_menu, wait_list, wait_shows)
from reliability import PLAYING, Probe, input_box, open_address

pytestmark = pytest.mark.desktop(tray=True, readable=True)
BAR_STOP = (36, PLAYER_SIZE[1] - 12)  # the bar's stop button, from the player's corner
PAUSED = "已暂停"
# Where to keep screenshots of what was seen, when asked (VEVEDOVODO_SHOTS=folder).
SHOTS = Path(os.environ["VEVEDOVODO_SHOTS"]) if os.environ.get("VEVEDOVODO_SHOTS") else None
STOPPED = "已停止"


def picture_point(desktop, window):
    """The middle of the picture in the main window."""
    x, y = at(desktop, window, PLAYER_OFFSET)
    return x + PLAYER_SIZE[0] // 2, y + 140


def rows_of_the_list(desktop, program, window, probe):
    """The channel list's rows, read with the list shown, which is then hidden again."""
    desktop.click(*at(desktop, window, CAPTION))
    shown = wait_list(desktop, program)
    rows = wait_for(lambda: (lambda got: got if got["count"] >= 0 else None)(probe.ask("rows")),
                    5, what="the list's rows")
    desktop.click(*at(desktop, shown, LIST_CROSS))
    wait_list(desktop, program, shown=False)
    return rows["rows"], rows["selected"]


def read_patiently(probe, command, key):
    """One answer of the screen reader, or None while the program is too busy to give one."""
    try:
        return probe.ask(command)[key]
    except (AssertionError, TimeoutError):
        return None


def wait_reading(probe, command, key, expected, timeout, what):
    seen = []

    def reached():
        seen.append(read_patiently(probe, command, key))
        return seen[-1] == expected
    try:
        wait_for(reached, timeout, what=what)
    except TimeoutError:
        raise AssertionError(f"{what}: {key} {seen[-3:]}, expected {expected!r}") from None


def turn_wheel(desktop, notches):
    button = 4 if notches > 0 else 5  # X buttons 4 and 5: the wheel away from and towards you
    for _ in range(abs(notches)):
        desktop.xdotool("click", button)
        time.sleep(0.05)  # one notch after the other, as a hand turns it


def bar_share(desktop, rect):
    """How much of a strip of the screen is the bar's light face (the picture around it is a
    saturated colour or black)."""
    rows = harness.pixels(desktop, *rect)
    total = sum(len(row) for row in rows)
    light = sum(1 for row in rows for pixel in row if min(pixel) >= 150)
    return light / total


def test_files_dropped_on_the_picture_play_there_and_leave_the_list(desktop, servers, launch):
    red = streams.make_clip("red", RED, seconds=30)
    yellow = streams.make_clip("yellow", YELLOW, seconds=30)
    green = streams.make_clip()
    http = servers.http(green.parent)
    address = http.url(green.name)
    started = launch(address)
    program, window = started.process, started.window
    probe = Probe(desktop, program.pid)
    try:
        wait_shows(desktop, window, streams.HTTP_COLOUR)
        caption = probe.ask("caption")["caption"]
        rows_before = rows_of_the_list(desktop, program, window, probe)
        check(rows_before == ([address], 0), f"the list before the drops: {rows_before}")
        target = picture_point(desktop, window)

        # Text is no file list: refused, and the stream plays on.
        check(drag_files(desktop, target, "--text=http://127.0.0.1:9/x") == "dropped none",
              "the playing picture took a drop of text")
        check(drag_files(desktop, target, red, yellow) == "dropped copy",
              "the playing picture refused two files")
        wait_shows(desktop, window, RED)

        # The stopped picture takes a drop as well.
        x, y = at(desktop, window, PLAYER_OFFSET)
        desktop.click(x + BAR_STOP[0], y + BAR_STOP[1])
        probe.wait_status(lambda text: text == STOPPED, 10, "stopped by the bar")
        check(drag_files(desktop, target, yellow) == "dropped copy",
              "the stopped picture refused a file")
        wait_shows(desktop, window, YELLOW)

        # The player's own business: the program's caption and channel list are untouched.
        check(probe.ask("caption")["caption"] == caption, "the drop changed the caption")
        rows_after = rows_of_the_list(desktop, program, window, probe)
        check(rows_after == rows_before, f"the drops changed the list: {rows_after}")
        exit_from_menu(desktop, program, window)
    finally:
        probe.close()


def test_space_and_the_wheel_on_the_picture_in_the_window_and_full_screen(desktop, servers,
                                                                          launch):
    clip = streams.make_clip()
    http = servers.http(clip.parent)
    started = launch(http.url(clip.name))
    program, window = started.process, started.window
    # Full screen on software GL keeps the window thread busy drawing large frames (after a
    # pause, the frames that came meanwhile): on a loaded machine the screen reader may wait
    # seconds for an answer.
    probe = Probe(desktop, program.pid)
    try:
        wait_shows(desktop, window, streams.HTTP_COLOUR)
        probe.wait_status(lambda text: text == PLAYING, 10, "playing")
        wait_reading(probe, "volume", "volume", 50, 10, "at the start")
        # A click gives the picture the keyboard; it does nothing else.
        desktop.click(*picture_point(desktop, window))
        for where in ("in the window", "full screen"):
            for notches, volume in ((2, 60), (-4, 40), (2, 50)):
                turn_wheel(desktop, notches)
                wait_reading(probe, "volume", "volume", volume, 30,
                             f"{where}: {notches} notches")
            desktop.xdotool("key", "space")
            wait_reading(probe, "status", "status", PAUSED, 30, f"{where}: paused by Space")
            desktop.xdotool("key", "space")
            wait_reading(probe, "status", "status", PLAYING, 30, f"{where}: playing again")
            if where == "in the window":
                desktop.click(*at(desktop, window, FULL_SCREEN_ZONE))
                desktop.wait_window(FULL_SCREEN_TITLE, 10)
                width, height = desktop.size
                desktop.move_pointer(width // 2, height // 2)
                wait_for(lambda: harness.share_of_colour(
                    desktop, (width // 2 - 100, height // 2 - 100, 200, 200),
                    streams.HTTP_COLOUR) > 0.8, 10, what="the picture full screen")

        # The full-screen bar is light, with the bar's status, while the pointer moves; it
        # goes after a few seconds of rest and comes back with the next move.
        width, height = desktop.size
        bottom = (0, height - 12, width, 8)
        desktop.move_pointer(width // 2 + 5, height // 2)
        wait_for(lambda: bar_share(desktop, bottom) > 0.6, 5,
                 what="a light full-screen bar after a move")
        if SHOTS:
            desktop.screenshot(SHOTS / "full-screen-bar.png")
        wait_reading(probe, "status", "status", PLAYING, 30, "the full-screen bar's status")
        rested = time.monotonic()
        wait_for(lambda: bar_share(desktop, bottom) < 0.05, 10,
                 what="the bar to hide while the pointer rests")
        print(f"  the full-screen bar hid {time.monotonic() - rested:.1f}s after the last move",
              flush=True)
        desktop.move_pointer(width // 2 - 40, height // 2 + 30)
        wait_for(lambda: bar_share(desktop, bottom) > 0.6, 5, what="the bar back on a move")
        desktop.xdotool("key", "Escape")
        wait_for(lambda: not desktop.find_windows(FULL_SCREEN_TITLE), 10,
                 what="full screen left")
        exit_from_menu(desktop, program, window)
    finally:
        probe.close()


# Qt takes the language from the environment, as the desktop sets it; no locale of the C library
# needs to be generated for it.
@pytest.mark.parametrize("desktop, expected", [
    pytest.param({"extra_env": {"LANG": "zh_CN.UTF-8", "LANGUAGE": ""}}, {"确定", "取消"},
                 id="zh_CN.UTF-8"),
    pytest.param({"extra_env": {"LANG": "C.UTF-8", "LANGUAGE": ""}}, {"OK", "Cancel"},
                 id="C.UTF-8")], indirect=["desktop"])
def test_open_address_box_speaks_the_desktop_language(desktop, program, expected):
    language = desktop.extra_env["LANG"]
    program, window = program.process, program.window
    probe = Probe(desktop, program.pid)
    try:
        choose(desktop, program, at(desktop, window, MENU_ZONE), "o")
        box = input_box(desktop, program)
        buttons = wait_for(lambda: probe.ask("buttons")["buttons"], 10,
                           what="the box's buttons")
        check(set(buttons) == expected, f"LANG={language}: the box's buttons {buttons}")
        desktop.xdotool("windowactivate", "--sync", box)
        desktop.xdotool("key", "Escape")
        wait_for(lambda: box not in harness.windows_of(desktop, program.pid), 10,
                 what="the box to close")
        exit_from_menu(desktop, program, window)
    finally:
        probe.close()


def test_the_sound_server_lists_the_program_and_the_channel(desktop, servers, launch):
    clip = streams.make_clip()
    http = servers.http(clip.parent)
    sound = servers.start(streams.SoundServer(desktop))
    address = http.url(clip.name)
    started = launch(address)
    program, window = started.process, started.window
    wait_shows(desktop, window, streams.HTTP_COLOUR)

    def listed(channel):
        found = sound.streams()
        return (len(found) == 1 and found[0].get("application.name") == APP_TITLE
                and found[0].get("media.name") == channel)

    # From the command line the address is the channel; a typed address is the temporary
    # one; a file dropped on the picture is not a channel and plays under its own name.
    wait_for(lambda: listed(address), 10, what=f"the sound listed as {address}: "
             f"{sound.streams()}")
    open_address(desktop, program, window, text=address)
    wait_for(lambda: listed("临时电台"), 10,
             what=f"the sound listed as 临时电台: {sound.streams()}")
    red = streams.make_clip("red", RED, seconds=30)
    check(drag_files(desktop, picture_point(desktop, window), red) == "dropped copy",
          "the picture refused a file")
    wait_for(lambda: listed(red.name), 10, what=f"the sound listed as {red.name}: "
             f"{sound.streams()}")
    exit_from_menu(desktop, program, window)
