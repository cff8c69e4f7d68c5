"""Exit in every state the program can be in (connecting to a server that never answers, playing,
playing full screen, with the channel list shown, hidden to the tray), with a sound server
playing the program's sound as on a desktop with speakers: the process ends with status 0, its
tray icon is gone, nothing it started is left, and the desktop was asked for the second notice
page exactly once. How long the end took is printed for docs/reliability.md; 2 s only tells a
hang from a slow machine."""

import dataclasses
import time

import pytest

import harness
import streams
from harness import check, wait_for
from program_ui import (CAPTION, FULL_SCREEN_TITLE, FULL_SCREEN_ZONE, HIDE_STEPS, MENU_ZONE,
                        NOTICE_1, NOTICE_2, at, is_viewable, menu_keys, pop_menu, wait_list,
                        wait_opened, wait_shows)
from reliability import PLAYING, Probe, close_window

# An exit that takes longer hangs somewhere. Exit takes 0.1-0.3 s here; the goal of 0.5 s is a
# figure in docs/reliability.md, not a check: a loaded 2-core machine may take longer once.
EXIT_LIMIT = 2.0


def connecting(desktop, session, program, window, probe):
    probe.wait_status(lambda text: text == "正在连接…", 10, "connecting")
    time.sleep(1.0)  # well into the engine's attempt, which never ends: no event marks it


def playing(desktop, session, program, window, probe):
    probe.wait_status(lambda text: text == PLAYING, 15, "playing")
    wait_shows(desktop, window, streams.HTTP_COLOUR)


def full_screen(desktop, session, program, window, probe):
    playing(desktop, session, program, window, probe)
    desktop.click(*at(desktop, window, FULL_SCREEN_ZONE))
    full = desktop.wait_window(FULL_SCREEN_TITLE, 10)
    check(desktop.geometry(full)[:2] == (0, 0), "full screen covers the screen")


def list_shown(desktop, session, program, window, probe):
    playing(desktop, session, program, window, probe)
    desktop.click(*at(desktop, window, CAPTION))
    wait_list(desktop, program)


def hidden(desktop, session, program, window, probe):
    playing(desktop, session, program, window, probe)
    pop_menu(desktop, program, at(desktop, window, MENU_ZONE))
    menu_keys(desktop, session, program.pid, HIDE_STEPS)
    wait_for(lambda: not is_viewable(desktop, window), 10, what="the main window hidden")


@dataclasses.dataclass
class ExitCase:
    """A state, the address on the command line, and where the exit command comes from: the
    command menu on the main window, the tray icon's menu, or the task bar's close (full screen
    covers the tray as well as the window; closing the main window from outside runs the exit
    command)."""
    state: object
    address: str
    route: str

    @property
    def id(self):
        return self.state.__name__


STATES = [
    ExitCase(connecting, "silent", "window"),
    ExitCase(playing, "good", "window"),
    ExitCase(full_screen, "good", "task bar"),
    ExitCase(list_shown, "good", "window"),
    ExitCase(hidden, "good", "tray"),
]


def exit_command(desktop, session, program, window, icon, route):
    """Runs the exit command by the route and returns the moment it was asked for."""
    if route == "task bar":
        asked = time.monotonic()
        close_window(desktop, window)
        return asked
    if route == "tray":
        x, y, w, h = desktop.geometry(icon)
        desktop.click(x + w // 2, y + h // 2, button=3)
        wait_for(lambda: session.popup_menus(program.pid), 10, what="the tray's menu")
    else:
        pop_menu(desktop, program, at(desktop, window, MENU_ZONE))
    pressed = time.monotonic()
    desktop.xdotool("key", "e")
    return pressed


@pytest.mark.desktop(tray=True, readable=True)
@pytest.mark.parametrize("case", STATES, ids=lambda case: case.id)
def test_exit_in_every_state_ends_at_once_and_leaves_nothing(desktop, servers, launch, x_session,
                                                            measurements, case):
    clip = streams.make_clip()
    servers.start(streams.SoundServer(desktop))
    addresses = {"good": lambda: servers.http(clip.parent).url(clip.name),
                 "silent": lambda: f"http://127.0.0.1:{servers.silent().port}/live.ts"}
    session = x_session
    started = launch(addresses[case.address]())
    program, window = started.process, started.window
    probe = Probe(desktop, program.pid)
    probe.watch()
    try:
        icons = wait_for(session.tray_icons, 15, what="the tray icon")
        case.state(desktop, session, program, window, probe)
        pressed = exit_command(desktop, session, program, window, icons[0], case.route)
        status = harness.wait_exit(program, 10)
        took = time.monotonic() - pressed
        measurements[f"exit while {case.id} (from the {case.route}): ended after (s)"] = \
            round(took, 2)
        check(status == 0, f"ended with status {status}")
        check(took <= EXIT_LIMIT, f"ended {took:.2f}s after the exit command")
        wait_for(lambda: not session.tray_icons(), 5, what="no tray icon left")
        wait_for(lambda: not harness.session_processes(program.pid), 5,
                 what="nothing the program started left running")
        wait_opened(desktop, [NOTICE_1, NOTICE_2])
    finally:
        probe.close()
