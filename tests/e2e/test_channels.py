"""End-to-end tests of the channel list and the commands: an address on the command line played
at once, the list window laid over the player, files dropped by a real drag onto the list and
onto the video area, next and previous from the menu, and exit. The real program runs on a
private X desktop with openbox and a tray host; what plays is judged from screenshots of solid
colour test clips."""

import time

import pytest

import harness
import streams
from harness import check, wait_for
from program_ui import (CAPTION, FACE, LIST_CROSS, LIST_OK, LIST_ROWS, LIST_SIZE, LIST_ZONE,
                        MENU_ZONE, PLAYER_OFFSET, RED, YELLOW, at, choose, drag_files,
                        exit_from_menu, list_window, player_covers_the_labels, shows, video_rect,
                        wait_list, wait_shows)
from reliability import input_box
from streams import FifoProbe

pytestmark = pytest.mark.desktop(tray=True)


# -- tests --------------------------------------------------------------------------------------

@pytest.mark.parametrize("scheme", ["http", "rtsp"])
def test_address_on_the_command_line_plays_at_once(desktop, servers, launch, scheme):
    if scheme == "http":
        clip = streams.make_clip()
        address, colour = servers.http(clip.parent).url(clip.name), streams.HTTP_COLOUR
    else:
        address, colour = servers.rtsp().url(), streams.RTSP_COLOUR
    started = launch(address)
    program, window = started.process, started.window
    wait_shows(desktop, window, colour)
    # The address became the only channel: the list window was loaded for it, not shown.
    check(list_window(desktop, program) is None, "the list window is shown")
    exit_from_menu(desktop, program, window)


def test_list_window_lies_over_the_player(desktop, program):
    def caption(desktop, program, window):
        desktop.click(*at(desktop, window, CAPTION))

    def list_button(desktop, program, window):
        desktop.click(*at(desktop, window, LIST_ZONE))

    def menu(desktop, program, window):
        choose(desktop, program, at(desktop, window, MENU_ZONE), "l")

    program, window = program.process, program.window
    # Every route to the list command, and after the main window has moved the list follows
    # it to the player's new place.
    for moved, route in ((False, caption), (False, list_button), (False, menu), (True, caption)):
        name = f"{route.__name__}{' after a move' if moved else ''}"
        if moved:
            desktop.xdotool("windowmove", "--sync", window, 37, 81)
            wait_for(lambda: desktop.geometry(window)[:2] == (37, 81), 5,
                     what="the main window to move")
        route(desktop, program, window)
        shown = wait_list(desktop, program)
        x, y, _, _ = desktop.geometry(window)
        expected = (x + PLAYER_OFFSET[0], y + PLAYER_OFFSET[1], *LIST_SIZE)
        check(desktop.geometry(shown) == expected,
              f"list by {name} at {desktop.geometry(shown)}, expected {expected}")
        # The cross in its corner hides it.
        desktop.click(*at(desktop, shown, LIST_CROSS))
        wait_list(desktop, program, shown=False)
    exit_from_menu(desktop, program, window)


def test_files_dropped_on_the_list_join_it_and_play(desktop, servers, program):
    red = streams.make_clip("red", RED, seconds=30)
    yellow = streams.make_clip("yellow", YELLOW, seconds=30)
    green = streams.make_clip()
    http = servers.http(green.parent)
    program, window = program.process, program.window
    desktop.click(*at(desktop, window, CAPTION))
    shown = wait_list(desktop, program)
    target = at(desktop, shown, LIST_ROWS)

    # Text is no file list: the list refuses it.
    check(drag_files(desktop, target, "--text=http://127.0.0.1:9/x") == "dropped none",
          "the list took a drop of text")
    check(drag_files(desktop, target, red, yellow) == "dropped copy",
          "the list refused a drop of two files")
    check(list_window(desktop, program) == shown, "the drop moved or hid the list window")
    check(not player_covers_the_labels(desktop, window), "the drop started the player")

    # The last row is the last file dropped; OK plays it and hides the list.
    desktop.click(*at(desktop, shown, LIST_ROWS))
    # The server delivers the key before the click that follows it, and the list takes it
    # first.
    desktop.xdotool("key", "End")
    desktop.click(*at(desktop, shown, LIST_OK))
    wait_list(desktop, program, shown=False)
    wait_shows(desktop, window, YELLOW)

    # Previous and next step over the rows, the dropped ones after the catalogue, wrapping
    # at both ends. (A picture stays on the screen after a failed address, so each check looks
    # for a change of clip.)
    choose(desktop, program, at(desktop, window, MENU_ZONE), "b")
    wait_shows(desktop, window, RED)
    choose(desktop, program, at(desktop, window, FACE), "n", button=3)
    wait_shows(desktop, window, YELLOW)
    # Past the last row comes the first, a category row, which plays nothing. Had the drop
    # replaced the catalogue instead of joining it, this would be the red clip again.
    choose(desktop, program, at(desktop, window, MENU_ZONE), "n")
    time.sleep(3)  # proves that no clip starts: after the menu has closed on the command
    check(not shows(desktop, window, RED, 0.05), "next after the last row played the red clip")

    # An address typed in plays without touching the list or its selection...
    choose(desktop, program, at(desktop, window, MENU_ZONE), "o")
    dialog = input_box(desktop, program)
    desktop.xdotool("windowactivate", "--sync", dialog)
    desktop.xdotool("type", "--delay", "5", f"  {http.url(green.name)}  ")
    desktop.xdotool("key", "Return")
    wait_shows(desktop, window, streams.HTTP_COLOUR)
    # ...so previous still steps from the first row, round to the last.
    choose(desktop, program, at(desktop, window, FACE), "b", button=3)
    wait_shows(desktop, window, YELLOW)
    exit_from_menu(desktop, program, window)


def test_files_dropped_on_the_video_area_replace_the_list(desktop, program):
    red = streams.make_clip("red", RED, seconds=30)
    yellow = streams.make_clip("yellow", YELLOW, seconds=30)
    program, window = program.process, program.window
    with FifoProbe(desktop.scratch / "first dropped file.ts") as first:
        x, y = at(desktop, window, PLAYER_OFFSET)
        before = harness.pixels(desktop, *video_rect(desktop, window))

        check(drag_files(desktop, (x + 200, y + 150), first.path, yellow, red) == "dropped copy",
              "the video area refused a drop of three files")
        # The first file went to the player at once, which stays hidden.
        wait_for(lambda: first.opens >= 1, 10, what="the player to open the first dropped file")
        after = harness.pixels(desktop, *video_rect(desktop, window))
        changed = sum(a != b for row_a, row_b in zip(before, after) for a, b in zip(row_a, row_b))
        check(changed < 0.02 * len(before) * len(before[0]),
              f"{changed} pixels of the video area changed: the drop showed the player")
        check(list_window(desktop, program) is None, "the drop showed the list window")

        # The list now holds the three files alone: next goes through them and wraps to the first.
        choose(desktop, program, at(desktop, window, FACE), "n", button=3)
        wait_shows(desktop, window, YELLOW)
        choose(desktop, program, at(desktop, window, FACE), "n", button=3)
        wait_shows(desktop, window, RED)
        opens = first.opens
        choose(desktop, program, at(desktop, window, MENU_ZONE), "n")
        wait_for(lambda: first.opens > opens, 10, what="next to wrap to the first dropped file")
        exit_from_menu(desktop, program, window)
