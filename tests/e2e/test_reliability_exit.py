"""Exit in every state the program can be in (connecting to a server that never answers, playing,
playing full screen, with the channel list shown, hidden to the tray), with a sound server
playing the program's sound as on a desktop with speakers: the process ends with status 0, its
tray icon is gone, nothing it started is left, and the desktop was asked for the second notice
page exactly once. How long the end took is printed for docs/reliability.md; 2 s only tells a
hang from a slow machine."""

import time

import harness
import streams
from harness import check, wait_for
from program_ui import (CAPTION, MENU_ZONE, NOTICE_1, NOTICE_2, at, main_window, pop_menu,
                        wait_list, wait_opened, wait_shows)
from reliability import PLAYING, Probe, ReadableDesktop, close_window
from program_ui import HIDE_KEYS, is_viewable
from x_session import Session

# An exit that takes longer hangs somewhere. Exit takes 0.1-0.3 s here; the goal of 0.5 s is a
# figure in docs/reliability.md, not a check: a loaded 2-core machine may take longer once.
EXIT_LIMIT = 2.0
FULL_SCREEN_TITLE = "Tavro网络电视"
FULL_SCREEN_ZONE = (472, 369)  # 全屏 on the main window


def connecting(desktop, program, window, probe, addresses):
    probe.wait_status(lambda text: text == "正在连接…", 10, "connecting")
    time.sleep(1.0)  # well into the engine's attempt


def playing(desktop, program, window, probe, addresses):
    probe.wait_status(lambda text: text == PLAYING, 15, "playing")
    wait_shows(desktop, window, streams.HTTP_COLOUR)


def full_screen(desktop, program, window, probe, addresses):
    playing(desktop, program, window, probe, addresses)
    desktop.click(*at(desktop, window, FULL_SCREEN_ZONE))
    full = desktop.wait_window(FULL_SCREEN_TITLE, 10)
    check(desktop.geometry(full)[:2] == (0, 0), "full screen covers the screen")


def list_shown(desktop, program, window, probe, addresses):
    playing(desktop, program, window, probe, addresses)
    desktop.click(*at(desktop, window, CAPTION))
    wait_list(desktop, program)


def hidden(desktop, program, window, probe, addresses):
    playing(desktop, program, window, probe, addresses)
    pop_menu(desktop, program, at(desktop, window, MENU_ZONE))
    for key in HIDE_KEYS:
        desktop.xdotool("key", key)
        time.sleep(0.15)
    wait_for(lambda: not is_viewable(desktop, window), 10, what="the main window hidden")


# (state, the address on the command line, where the exit command comes from: the command menu
# on the main window, the tray icon's menu, or the task bar's close (full screen covers the tray
# as well as the window; closing the main window from outside runs the exit command))
STATES = [
    (connecting, "silent", "window"),
    (playing, "good", "window"),
    (full_screen, "good", "task bar"),
    (list_shown, "good", "window"),
    (hidden, "good", "tray"),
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


def test_exit_in_every_state_ends_at_once_and_leaves_nothing():
    clip = streams.make_clip()
    figures, problems = [], []
    with streams.HttpServer(clip.parent) as http, streams.SilentServer() as silent, \
            ReadableDesktop(tray=True) as desktop, streams.SoundServer(desktop):
        addresses = {"good": http.url(clip.name),
                     "silent": f"http://127.0.0.1:{silent.port}/live.ts"}
        session = Session(desktop)
        try:
            for state, address, route in STATES:
                desktop.opened_log.write_text("")
                program = desktop.start_program(addresses[address])
                probe = Probe(desktop, program.pid)
                probe.watch()
                try:
                    window = main_window(desktop, program)
                    icons = wait_for(session.tray_icons, 15, what="the tray icon")
                    state(desktop, program, window, probe, addresses)
                    pressed = exit_command(desktop, session, program, window, icons[0], route)
                    status = harness.wait_exit(program, 10)
                    took = time.monotonic() - pressed
                    figures.append((state.__name__, took))
                    print(f"  {state.__name__} (exit from the {route}): ended {took:.2f}s after "
                          "the exit command",
                          flush=True)
                    check(status == 0, f"ended with status {status}")
                    check(took <= EXIT_LIMIT, f"ended {took:.2f}s after the exit command")
                    wait_for(lambda: not session.tray_icons(), 5, what="no tray icon left")
                    wait_for(lambda: not harness.session_processes(program.pid), 5,
                             what="nothing the program started left running")
                    wait_opened(desktop, [NOTICE_1, NOTICE_2])
                except Exception as error:
                    problems.append(f"exit while {state.__name__}: {error}")
                finally:
                    probe.close()
                    if program.poll() is None:
                        program.kill()
                        program.wait(5)
        finally:
            session.close()
    check(not problems, "\n".join(problems))


if __name__ == "__main__":
    harness.run_tests([test_exit_in_every_state_ends_at_once_and_leaves_nothing])
