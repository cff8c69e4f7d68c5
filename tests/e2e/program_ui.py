"""The program as the end-to-end tests see it: its titles, where its windows and hot zones are,
and the small actions and checks that the tests make on them. Every test file takes these from
here instead of keeping a copy. Every wait here is bounded."""

import time

import harness
import streams
from harness import check, wait_exit, wait_for, window_name, windows_of

MAIN_TITLE = "TR MediaPlayer"
MAIN_SIZE = (638, 564)
APP_TITLE = "Tavro网络电视"
# The full-screen window and the notices carry the product's name.
FULL_SCREEN_TITLE = APP_TITLE
# Files the build puts beside the program: the main window's outline and the read-me.
REGION_FILE = harness.build_dir() / "backbmp.rgn"
README = harness.build_dir() / "readme.txt"
WEB = "http://www.tavro.example"
# The notice pages that start and exit open. The tests' build keeps the default web host, which
# is under the reserved .example: no such host can serve a page, so the program opens none, and
# the places that expect a notice expect nothing. (A real host opens them: unit tests.)
NOTICE_1 = None
NOTICE_2 = None

# Hot zones and points on the main window, in pixels from its top-left corner.
MENU_ZONE = (116, 369)    # 主菜单 at 108,360 17x18
EXIT_ZONE = (514, 369)    # 关闭 at 506,360 17x18
CAPTION = (190, 371)      # lblTV at 130,364 263x15
LIST_ZONE = (443, 368)    # 打开频道列表 at 430,360 27x17
FACE = (150, 505)         # the keyboard deck left of the touch pad, part of the computer's face
FREE_FACE_SPOT = (100, 470)  # on the notebook's deck: face, no control
FULL_SCREEN_ZONE = (472, 369)  # 全屏 at 464,360
PLAYER_OFFSET = (108, 42)  # the player's area
PLAYER_SIZE = (415, 313)
# Help and hide share the access key H in the command menu: the first H opens the help item's
# sub-menu, Left closes it again, the second H moves on to hide. Each key with the number of the
# program's pop-up menus open once it has been taken.
HIDE_STEPS = [("h", 2), ("Left", 1), ("h", 1), ("Return", 0)]

START_TIMEOUT = 20
EXIT_TIMEOUT = 10


def main_window(desktop, process, timeout=START_TIMEOUT):
    """The program's main window, once mapped."""
    def find():
        check(process.poll() is None, f"the program ended early with status {process.poll()}")
        return [w for w in windows_of(desktop, process.pid)
                if window_name(desktop, w).startswith(MAIN_TITLE)]
    return wait_for(find, timeout, what="the main window")[0]


def start(desktop, *args, env=None):
    """Starts the program and returns (process, main window) once the window is mapped and, on a
    desktop with a window manager, managed by it (placed: it has set the window's frame)."""
    process = desktop.start_program(*args, env=env)
    window = main_window(desktop, process)
    if desktop.window_manager:
        wait_for(lambda: managed(desktop, window), START_TIMEOUT,
                 what="the window manager to place it")
    return process, window


def scale_of(desktop):
    """The desktop's scale factor (QT_SCALE_FACTOR), as a whole number."""
    return int(float(desktop.extra_env.get("QT_SCALE_FACTOR", "1")))


def managed(desktop, window):
    out = desktop.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check=False).stdout
    return "=" in out


def stop(process, timeout=EXIT_TIMEOUT):
    """Ends the program if it still runs; nothing is left waiting for it."""
    streams.stop(process, timeout)


def at(desktop, window, point):
    x, y, _, _ = desktop.geometry(window)
    return x + point[0], y + point[1]


def wait_opened(desktop, expected, timeout=10):
    """Waits until the stand-in URL handler has recorded `expected` (a list of calls; a notice
    page that the build does not open is None and expected nowhere), gives a late duplicate a
    moment to show up, and checks the record is exactly that."""
    expected = [call for call in expected if call is not None]
    wait_for(lambda: len(desktop.opened()) >= len(expected), timeout,
             what=f"the desktop asked to open {expected}")
    time.sleep(0.7)
    got = desktop.opened()
    check(got == expected, f"the desktop was asked to open {got}, expected {expected}")


def pop_menu(desktop, process, point, button=1):
    """Presses at a screen point and waits for the command menu to show; returns its window."""
    before = set(windows_of(desktop, process.pid))
    desktop.click(*point, button=button)

    def menu():
        return [w for w in windows_of(desktop, process.pid)
                if w not in before and window_name(desktop, w) != MAIN_TITLE]
    return wait_for(menu, 5, what="the command menu")[0]


def choose(desktop, process, point, key, button=1):
    """Pops the command menu at a point and picks an item by its access key."""
    menu = pop_menu(desktop, process, point, button)
    desktop.xdotool("key", key)
    wait_for(lambda: menu not in windows_of(desktop, process.pid), 5, what="the menu to close")


def ended_cleanly(process, timeout=EXIT_TIMEOUT):
    """The program ended with status 0 and left nothing of its own running (the program leads
    its own session, so every child it started is in that session)."""
    status = wait_exit(process, timeout)
    check(status == 0, f"the program ended with status {status}")
    try:
        wait_for(lambda: not harness.session_processes(process.pid), 5, what="its children to end")
    except TimeoutError:
        raise AssertionError(
            f"processes left behind: {harness.session_processes(process.pid)}") from None


def player_covers_the_labels(desktop, window):
    """True once the player is shown: it covers the two link labels at the top of the computer's
    screen, whose light green text shows while it is hidden."""
    x, y = at(desktop, window, (111, 45))
    return harness.share_of_colour(desktop, (x, y, 400, 15), (192, 255, 192), tolerance=30) == 0


# The channel list window has the player's size; points on it are from its top-left corner.
LIST_SIZE = PLAYER_SIZE
LIST_ROWS = (150, 120)    # inside lstName
LIST_OK = (369, 288)      # 确定 at 358,278 23x21
LIST_CROSS = (406, 7)     # 关闭 at 400,2 13x11

# Colours of the clips dropped as files (the HTTP clip is streams.HTTP_COLOUR, green).
RED = (220, 0, 0)
YELLOW = (220, 220, 0)
DRAG_HELPER = harness.build_dir() / "tests" / "e2e" / "drag_source_helper"


def video_rect(desktop, window):
    """The middle of the video picture: clear of the player's control bar and of the letterbox
    bands that fitting a 4:3 clip into the player leaves."""
    x, y = at(desktop, window, PLAYER_OFFSET)
    return (x + 60, y + 40, 295, 200)


def shows(desktop, window, colour, share=0.8):
    return harness.share_of_colour(desktop, video_rect(desktop, window), colour) >= share


def wait_shows(desktop, window, colour, timeout=15):
    wait_for(lambda: shows(desktop, window, colour), timeout,
             what=f"the clip of colour {colour} in the player")


def list_window(desktop, program, scale=1):
    """The channel list window if it is shown (a frameless window of the program, of the
    player's size at the desktop's scale), else None."""
    size = (LIST_SIZE[0] * scale, LIST_SIZE[1] * scale)
    found = [w for w in windows_of(desktop, program.pid) if desktop.geometry(w)[2:] == size]
    check(len(found) <= 1, f"{len(found)} list windows shown")
    return found[0] if found else None


def wait_list(desktop, program, shown=True, timeout=5):
    if shown:
        return wait_for(lambda: list_window(desktop, program), timeout, what="the list window")
    wait_for(lambda: list_window(desktop, program) is None, timeout,
             what="the list window to hide")
    return None


def drag_files(desktop, target, *arguments):
    """Drags from a stand-in file manager to a screen point and releases there once the target
    has answered; returns what the drag reported ("dropped copy" when the target took it,
    "dropped none" when it refused)."""
    source = desktop.start_program("--at=20,60", *map(str, arguments), program=DRAG_HELPER)
    window = int(harness.read_line(source, 10).split()[1])
    x, y, width, height = desktop.geometry(window)
    answers = []

    def accepted():
        try:
            answers.append(harness.read_line(source, 0.1))
        except TimeoutError:
            pass
        return answers and answers[-1] == "target accepts"

    harness.drag(desktop, (x + width // 2, y + height // 2), target, ready=accepted)
    while True:
        line = harness.read_line(source, 10)
        if line.startswith("dropped"):
            return line


def exit_from_menu(desktop, program, window):
    """Exits by the menu's access key E and checks that nothing of the program is left."""
    choose(desktop, program, at(desktop, window, MENU_ZONE), "e")
    ended_cleanly(program)


def is_viewable(desktop, window):
    out = desktop.run(["xwininfo", "-id", str(window)], check=False).stdout
    return "IsViewable" in out


def menu_command(desktop, session, process, main, steps):
    """Opens the command menu with a right press on the main window's face and picks an item
    with the keyboard: steps are (key, pop-up menus open after it), and each key waits for the
    menus of the one before (session: an x_session.Session that finds the menus)."""
    x, y, _, _ = desktop.geometry(main)
    desktop.click(x + FREE_FACE_SPOT[0], y + FREE_FACE_SPOT[1], button=3)
    wait_for(lambda: session.popup_menus(process.pid), 10, what="the command menu")
    menu_keys(desktop, session, process.pid, steps)


def menu_keys(desktop, session, pid, steps, timeout=10):
    """Presses keys in an open menu, each once the menus have followed the key before."""
    for key, menus in steps:
        desktop.xdotool("key", key)
        wait_for(lambda: len(session.popup_menus(pid)) == menus, timeout,
                 what=f"{menus} menus open after the key {key}")
