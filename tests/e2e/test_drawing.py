"""How the picture reaches the screen. The player draws either with OpenGL, in a native window of
its own, or in software, into the window around it; VEVEDOVODO_VIDEO_DRAWING chooses, and on
this machine (llvmpipe) software is what it picks by itself. Both paths show a loopback clip in
the window and in full screen, and black when nothing plays. A player whose engine library
cannot be loaded says so in its bar while the rest of the program goes on working."""

import re
from pathlib import Path

import pytest

import streams
from harness import check, wait_for
from player_host import Host, is_state, video_box, wait_colour
from program_ui import (FULL_SCREEN_TITLE, LIST_CROSS, LIST_ZONE, PLAYER_SIZE, at, exit_from_menu,
                        wait_list)
from reliability import Probe

BLACK = (0, 0, 0)
ENGINE_MISSING = "无法打开: 播放引擎无法启动"


def engine_loaded(pid):
    return "/libmpv.so" in Path(f"/proc/{pid}/maps").read_text()


def native_children(desktop, window):
    """How many X windows there are below a window: the OpenGL path's picture is one of them."""
    tree = desktop.run(["xwininfo", "-tree", "-id", str(window)]).stdout
    found = re.search(r"(\d+) child", tree)
    return int(found.group(1)) if found else 0


def host_drawing(desktop, path, url=None):
    env = desktop.env
    desktop.env = {**env, "VEVEDOVODO_VIDEO_DRAWING": path}
    try:
        return Host(desktop, url)
    finally:
        desktop.env = env


@pytest.mark.parametrize("path", ["software", "opengl"])
def test_both_drawing_paths_show_the_picture_in_the_window_and_full_screen(desktop, servers, path):
    clip = streams.make_clip()
    width, height = desktop.size
    http = servers.http(clip.parent)
    with host_drawing(desktop, path) as host:
        # Nothing has played yet: the video area is black, and no drawing exists.
        wait_colour(desktop, video_box(host), BLACK, 10, f"{path}: black before playing")

        since = host.open(http.url(clip.name))
        host.wait(is_state(3), 15, f"{path}: playing", since)
        wait_colour(desktop, video_box(host), streams.HTTP_COLOUR, 10,
                    f"{path}: the picture in the window")
        children = native_children(desktop, host.window)
        if path == "opengl":
            check(children >= 1, f"opengl: the picture has a window of its own "
                                 f"({children} native children)")
        else:
            check(children == 0, f"software: the picture is drawn into the window "
                                 f"itself ({children} native children)")

        host.send("fullscreen 1")
        full = desktop.wait_window(FULL_SCREEN_TITLE, 10)
        centre = (width // 2 - 100, height // 2 - 100, 200, 200)
        wait_colour(desktop, centre, streams.HTTP_COLOUR, 10,
                    f"{path}: the picture full screen")
        desktop.xdotool("windowactivate", "--sync", full)
        desktop.xdotool("key", "Escape")
        wait_for(lambda: not desktop.find_windows(FULL_SCREEN_TITLE), 10,
                 what=f"{path}: full screen left")
        wait_colour(desktop, video_box(host), streams.HTTP_COLOUR, 10,
                    f"{path}: the picture back in the window")

        # Stopped by the bar's button: black, not the last picture.
        left, top = host.player_area()
        since = host.mark()
        desktop.click(left + 36, top + PLAYER_SIZE[1] - 12)
        host.wait(is_state(1), 5, f"{path}: stopped", since)
        wait_colour(desktop, video_box(host), BLACK, 5, f"{path}: black once stopped")

        since = host.mark()
        host.send("quit")
        host.wait(lambda text: text == "exit", 10, f"{path}: a clean exit", since)
        check(host.process.wait(10) == 0, f"{path}: the host exits with status 0")


@pytest.mark.desktop(tray=True, readable=True)
def test_an_engine_library_that_cannot_load_is_a_failure_in_the_bar(desktop, servers, launch):
    clip = streams.make_clip()
    missing = {"VEVEDOVODO_ENGINE_LIBRARY": "libvevedovodo-no-such-engine.so.9"}
    http = servers.http(clip.parent)
    started = launch(http.url(clip.name), env=missing)
    program, window = started.process, started.window
    probe = Probe(desktop, program.pid)
    try:
        probe.wait_status(lambda text: text == ENGINE_MISSING, 15, "the bar to say why")
        # The program around the player carries on: the channel list opens and closes, and
        # the command menu ends the program normally.
        desktop.click(*at(desktop, window, LIST_ZONE))
        shown = wait_list(desktop, program)
        desktop.click(*at(desktop, shown, LIST_CROSS))
        wait_list(desktop, program, shown=False)
        check(program.poll() is None, "the program still runs")
        check(probe.status() == ENGINE_MISSING, "the bar still says why")
        exit_from_menu(desktop, program, window)
    finally:
        probe.close()
    log = "".join(path.read_text(errors="replace")
                  for path in desktop.scratch.glob("stderr-*-vevedovodo.log"))
    check("libvevedovodo-no-such-engine.so.9" in log, "the log names the library it missed")


@pytest.mark.desktop(tray=True)
def test_the_engine_loads_after_the_window_at_the_first_press(desktop, program):
    program, window = program.process, program.window
    check(not engine_loaded(program.pid), "the window maps before the engine library loads")
    desktop.click(*at(desktop, window, LIST_ZONE))
    shown = wait_list(desktop, program)
    wait_for(lambda: engine_loaded(program.pid), 10,
             what="the engine library loaded after the first press")
    desktop.click(*at(desktop, shown, LIST_CROSS))
    wait_list(desktop, program, shown=False)
    exit_from_menu(desktop, program, window)
