"""Presses on the player belong to the player: real xdotool presses on its control bar's status
text neither move the main window nor open the command menu (a right press there opens the
player's own menu, the one the picture opens), while the same presses on the window's face still
do both, so the test would see it if they did."""

import time

import streams
from harness import check, wait_for, window_name, windows_of
from program_ui import FACE, MAIN_TITLE, PLAYER_OFFSET, PLAYER_SIZE, at, player_covers_the_labels

# The status text on the player's bar, the bar being the bottom strip of the player's area:
# right of the play and stop buttons, left of mute, volume and full screen.
STATUS_TEXT = (PLAYER_OFFSET[0] + 170, PLAYER_OFFSET[1] + PLAYER_SIZE[1] - 9)
PICTURE = (PLAYER_OFFSET[0] + PLAYER_SIZE[0] // 2, PLAYER_OFFSET[1] + 100)


def popup_after(desktop, program, point, button):
    """Presses at a screen point; returns the size of the pop-up menu that opened (closed again
    with Esc), or None when none opened within a second and a half. The two menus differ in
    their items, so in their size."""
    before = set(windows_of(desktop, program.pid))
    desktop.click(*point, button=button)

    def menu():
        return [w for w in windows_of(desktop, program.pid)
                if w not in before and window_name(desktop, w) != MAIN_TITLE]
    try:
        found = wait_for(menu, 1.5, what="a menu")[0]
    except TimeoutError:
        return None
    size = desktop.geometry(found)[2:]
    desktop.xdotool("key", "Escape")
    wait_for(lambda: found not in windows_of(desktop, program.pid), 5, what="the menu to close")
    return size


def dragged(desktop, window, point):
    """Drags 60, 40 pixels from a point of the window with the left button; returns whether the
    window moved."""
    before = desktop.geometry(window)
    x, y = at(desktop, window, point)
    desktop.xdotool("mousemove", "--sync", x, y)
    desktop.xdotool("mousedown", "1")
    for step in range(1, 11):
        desktop.xdotool("mousemove", "--sync", x + 6 * step, y + 4 * step)
        time.sleep(0.03)  # the pace of a hand, so that the program sees a drag
    desktop.xdotool("mouseup", "1")
    try:
        wait_for(lambda: desktop.geometry(window) != before, 2, what="the window to move")
    except TimeoutError:
        return False
    return True


def test_presses_on_the_player_bar_stay_with_the_player(desktop, launch):
    address = f"http://127.0.0.1:{streams.closed_port()}/live.ts"
    started = launch(address)
    program, window = started.process, started.window
    wait_for(lambda: player_covers_the_labels(desktop, window), 15, what="the player shown")

    players_menu = popup_after(desktop, program, at(desktop, window, PICTURE), 3)
    check(players_menu is not None, "the picture opens the player's menu")
    command_menu = popup_after(desktop, program, at(desktop, window, FACE), 3)
    check(command_menu is not None and command_menu != players_menu,
          f"the face opens the command menu ({command_menu}, the player's menu "
          f"{players_menu})")

    on_bar = popup_after(desktop, program, at(desktop, window, STATUS_TEXT), 3)
    check(on_bar == players_menu,
          f"a right press on the bar opens the player's menu ({players_menu}), "
          f"not the command menu ({command_menu}): got {on_bar}")
    check(popup_after(desktop, program, at(desktop, window, STATUS_TEXT), 2) is None,
          "a middle press on the bar opens nothing")
    check(not dragged(desktop, window, STATUS_TEXT),
          "a drag on the bar's status text leaves the window where it is")
    check(dragged(desktop, window, FACE), "a drag on the face still moves the window")
    check(program.poll() is None, "the program runs")
