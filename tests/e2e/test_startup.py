"""End-to-end tests of start-up, the single-instance guard, exit and odd command lines: the real
program on a private X desktop with openbox and a tray host, driven with xdotool and judged by
what the desktop shows and what it was asked to open."""

import os
import signal
import time

import pytest

from harness import check, wait_exit, wait_for, window_name, windows_of
from program_ui import (APP_TITLE, EXIT_TIMEOUT, EXIT_ZONE, FACE, MAIN_SIZE, MAIN_TITLE, MENU_ZONE,
                        NOTICE_1, NOTICE_2, START_TIMEOUT, at, choose, ended_cleanly, main_window,
                        player_covers_the_labels, pop_menu, wait_opened)

pytestmark = pytest.mark.desktop(tray=True)


# Each screen size is a fresh desktop: the window is centred in single precision without
# clamping, so a screen smaller than the window puts its corner above and left of the screen.
@pytest.mark.parametrize("desktop", [pytest.param({"width": w, "height": h}, id=f"{w}x{h}")
                                     for w, h in ((1280, 1024), (1000, 700), (600, 500))],
                         indirect=True)
def test_window_is_centred_with_its_caption_and_size(desktop):
    width, height = desktop.size
    program = desktop.start_program()
    window = main_window(desktop, program)
    check(window_name(desktop, window) == MAIN_TITLE,
          f"main window caption {window_name(desktop, window)!r}, expected {MAIN_TITLE!r}")
    x, y, w, h = desktop.geometry(window)
    check((w, h) == MAIN_SIZE, f"main window is {w}x{h} on {width}x{height}")
    expected = ((width - w) // 2, (height - h) // 2)
    check((x, y) == expected, f"main window at {(x, y)} on {width}x{height}, expected {expected}")
    wait_opened(desktop, [NOTICE_1])
    # Without an argument nothing is played: the player stays hidden.
    check(not player_covers_the_labels(desktop, window), "the player shows at start")
    program.terminate()
    wait_exit(program, EXIT_TIMEOUT)


def test_second_start_shows_the_notice_and_ends(desktop):
    first = desktop.start_program()
    main = main_window(desktop, first)
    wait_opened(desktop, [NOTICE_1])

    # An address on the second command line is played nowhere.
    second = desktop.start_program("http://127.0.0.1:9/second")
    notice = wait_for(lambda: windows_of(desktop, second.pid), START_TIMEOUT,
                      what="the second start's notice")
    check(len(notice) == 1, f"the second start shows {len(notice)} windows")
    check(window_name(desktop, notice[0]) == APP_TITLE,
          f"notice titled {window_name(desktop, notice[0])!r}")
    check(second.poll() is None, "the second start ended before the notice was answered")

    desktop.xdotool("windowactivate", "--sync", notice[0])
    # A refused start never plays: a key on its notice (which starts the engine's load in a
    # running program) loads no engine, whose load the process's end could race. The dwell proves
    # that something does not happen, after the notice was activated.
    desktop.xdotool("key", "shift")
    time.sleep(1.5)
    with open(f"/proc/{second.pid}/maps") as maps:
        check("libmpv" not in maps.read(), "the refused start loaded the engine")
    desktop.xdotool("key", "Return")
    status = wait_exit(second, EXIT_TIMEOUT)
    check(status == 0, f"the refused start ended with status {status}")
    wait_opened(desktop, [NOTICE_1])

    # The first instance runs on, with its one main window and nothing played.
    check(first.poll() is None, "the running instance ended")
    mains = [w for w in desktop.find_windows(MAIN_TITLE)]
    check(mains == [main], f"main windows on the screen: {mains}, expected only {main}")
    first.terminate()
    wait_exit(first, EXIT_TIMEOUT)


def test_only_one_of_simultaneous_starts_runs(desktop):
    # Twenty starts at once: the lock is taken after Qt has connected to the display, so every one
    # of them is in the race at the same time.
    starts_at_once = 20
    starts = [desktop.start_program() for _ in range(starts_at_once)]

    def settled():
        mains, notices = [], []
        for process in starts:
            check(process.poll() is None,
                  f"a start ended with status {process.poll()} before it was answered")
            for window in windows_of(desktop, process.pid):
                name = window_name(desktop, window)
                if name.startswith(MAIN_TITLE):
                    mains.append(process)
                elif name == APP_TITLE and desktop.geometry(window)[2] > 100:
                    notices.append((process, window))
        return (mains, notices) if len(mains) + len(notices) >= len(starts) else None

    mains, notices = wait_for(settled, 60, what="every start to show its window")
    check(len(mains) == 1, f"{len(mains)} of {len(starts)} simultaneous starts run")
    check(len(notices) == starts_at_once - 1,
          f"{len(notices)} notices for {starts_at_once - 1} refused starts")
    for process, window in notices:
        desktop.xdotool("windowactivate", "--sync", window)
        desktop.xdotool("key", "Return")
        status = wait_exit(process, EXIT_TIMEOUT)
        check(status == 0, f"a refused start ended with status {status}")
    wait_opened(desktop, [NOTICE_1])

    # The lock goes with its process: after a crash (SIGKILL: no clean-up at all) the next
    # start runs.
    os.kill(mains[0].pid, signal.SIGKILL)
    wait_exit(mains[0], EXIT_TIMEOUT)
    again = desktop.start_program()
    main_window(desktop, again)
    wait_opened(desktop, [NOTICE_1, NOTICE_1])
    again.terminate()
    wait_exit(again, EXIT_TIMEOUT)


def hot_zone(desktop, program, window):
    desktop.click(*at(desktop, window, EXIT_ZONE))


def menu_button(desktop, program, window):
    choose(desktop, program, at(desktop, window, MENU_ZONE), "e")


def right_press_on_face(desktop, program, window):
    choose(desktop, program, at(desktop, window, FACE), "e", button=3)


def window_manager_close(desktop, program, window):
    # What the task bar or a window manager's close does: openbox closes on Alt+F4.
    desktop.xdotool("windowactivate", "--sync", window)
    desktop.xdotool("key", "alt+F4")


@pytest.mark.parametrize("route",
                         [hot_zone, menu_button, right_press_on_face, window_manager_close],
                         ids=lambda route: route.__name__)
def test_exit_ends_the_program_and_opens_no_notice_for_a_reserved_host(desktop, route):
    program = desktop.start_program()
    window = main_window(desktop, program)
    wait_opened(desktop, [NOTICE_1])
    route(desktop, program, window)
    ended_cleanly(program)
    wait_opened(desktop, [NOTICE_1, NOTICE_2])


def test_odd_command_lines_reach_the_player_as_text(desktop):
    # Each is the whole argument list. None may be read as an option, crash or hang the program.
    megabyte = [("x" * 131000 + "/") for _ in range(8)]
    cases = {
        "1 MB in 8 arguments": megabyte,
        "control characters": ["\x01\x02\x1b[2J\t\r\n\x7fend"],
        "invalid UTF-8": [b"\xff\xfe\xc3\x28 \xed\xa0\x80 \xf8\x88\x80\x80\x80"],
        "a Qt platform option": ["-platform", "offscreen"],
        "a display option": ["-display", ":4242"],
        "a geometry option": ["-qwindowgeometry", "100x80+5+5"],
        "--help": ["--help"],
        "a lone dash": ["-"],
    }
    for name, arguments in cases.items():
        try:
            program = desktop.start_program(*arguments)
            window = main_window(desktop, program)
            _, _, w, h = desktop.geometry(window)
            check((w, h) == MAIN_SIZE, f"main window is {w}x{h}")
            # The play command ran with the text: the player is shown.
            wait_for(lambda: player_covers_the_labels(desktop, window), 10,
                     what="the player to be shown")
            # And the program answers: the menu opens and closes.
            menu = pop_menu(desktop, program, at(desktop, window, MENU_ZONE))
            desktop.xdotool("key", "Escape")
            wait_for(lambda: menu not in windows_of(desktop, program.pid), 5,
                     what="the menu to close")
            desktop.click(*at(desktop, window, EXIT_ZONE))
            ended_cleanly(program)
        except Exception as error:
            raise AssertionError(f"command line with {name}: {error}") from error
