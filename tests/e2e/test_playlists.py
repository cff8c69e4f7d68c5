"""End-to-end tests of the viewer's own channel lists: playlists kept in the channel folder join
the list after the catalogue, a playlist dropped on the video area replaces the list, a dropped
playlist that cannot be read is told and changes nothing, typing finds a row, and Enter and Escape
work in the list window. The real program runs on a private X desktop with a screen reader's view
of its windows; what plays is judged from screenshots of solid colour test clips."""

import time

import pytest

import harness
import streams
from harness import check, wait_for, windows_of
from program_ui import (APP_TITLE, CAPTION, LIST_ROWS, PLAYER_OFFSET, RED, YELLOW, at, drag_files,
                        exit_from_menu, wait_list, wait_shows)
from reliability import Probe

pytestmark = pytest.mark.desktop(tray=True, readable=True)

CATALOGUE_ROWS = 92
INDENT = "      "


def write_playlist(path, text, encoding="utf-8"):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(text.encode(encoding))
    return path


def rows_of(probe, count):
    """The shown list's rows once it has `count` of them (playlists are read in the background)."""
    def full():
        answer = probe.ask(f"rows {count + 10}", timeout=30)
        return answer if answer["count"] == count else None
    try:
        return wait_for(full, 15, interval=0.2, what=f"{count} rows in the list")
    except TimeoutError:
        raise AssertionError(f"the list has {probe.ask('rows 0')['count']} rows, "
                             f"expected {count}") from None


def dialogs(desktop, program):
    return [w for w in windows_of(desktop, program.pid)
            if harness.window_name(desktop, w) == APP_TITLE]


def test_channel_folder_typing_and_the_keys_of_the_list(desktop, servers, launch):
    green = streams.make_clip()
    red = streams.make_clip("red", RED, seconds=30)
    http = servers.http(green.parent)
    config = desktop.scratch / "config"
    folder = config / "vevedovodo" / "channels"
    # Two lists, read in file-name order: one with a group (in GB18030, as older Chinese
    # lists are), one without.
    write_playlist(folder / "1-本地.m3u",
                   "#EXTM3U\n"
                   f'#EXTINF:-1 group-title="本地频道",Green channel\n{http.url(green.name)}\n'
                   f'#EXTINF:-1 group-title="本地频道",红色频道\n{red}\n', "gb18030")
    write_playlist(folder / "2-more.m3u8", f"#EXTINF:-1,Grey\r\n{red}\r\n")
    started = launch(env={"XDG_CONFIG_HOME": str(config)})
    program, window = started.process, started.window
    probe = Probe(desktop, program.pid)
    try:
        desktop.click(*at(desktop, window, CAPTION))
        shown = wait_list(desktop, program)
        answer = rows_of(probe, CATALOGUE_ROWS + 4)
        expected = [">>本地频道", INDENT + "Green channel", INDENT + "红色频道", INDENT + "Grey"]
        check(answer["rows"][:2] == [">>中国中央电视台", INDENT + "中国中央电视台一套 - CCTV1(地址1)"],
              f"the catalogue does not come first: {answer['rows'][:2]}")
        check(answer["rows"][CATALOGUE_ROWS:] == expected,
              f"the folder's rows read {answer['rows'][CATALOGUE_ROWS:]}")
        check(answer["selected"] == 0, f"row {answer['selected']} is selected, expected 0")

        # Typing finds a row by its name, past the indent: "gr" is Green channel, a second
        # "gr" after a pause the next such row, Grey.
        desktop.click(*at(desktop, shown, LIST_ROWS))
        desktop.xdotool("key", "Home")
        desktop.xdotool("type", "--delay", "50", "gr")
        wait_for(lambda: probe.ask("rows 0")["selected"] == CATALOGUE_ROWS + 1, 5,
                 what="typing to select Green channel")
        time.sleep(1.2)  # a pause longer than the list's typing interval starts a new search
        desktop.xdotool("type", "--delay", "50", "GR")
        wait_for(lambda: probe.ask("rows 0")["selected"] == CATALOGUE_ROWS + 3, 5,
                 what="typing again to select Grey")
        desktop.xdotool("key", "Up", "Up")

        # Enter plays the selected row, as OK does, and hides the list.
        desktop.xdotool("key", "Return")
        wait_list(desktop, program, shown=False)
        wait_shows(desktop, window, streams.HTTP_COLOUR)
        caption = probe.ask("caption")["caption"]
        check(caption == "频道：Green channel", f"the caption reads {caption!r}")

        # Escape hides the list and plays nothing.
        desktop.click(*at(desktop, window, CAPTION))
        shown = wait_list(desktop, program)
        desktop.xdotool("windowactivate", "--sync", shown)
        desktop.xdotool("key", "Escape")
        wait_list(desktop, program, shown=False)
        check(probe.ask("caption")["caption"] == caption, "Escape changed the caption")
        exit_from_menu(desktop, program, window)
    finally:
        probe.close()


def test_dropped_playlists_replace_the_list_or_are_told(desktop, program):
    red = streams.make_clip("red", RED, seconds=30)
    yellow = streams.make_clip("yellow", YELLOW, seconds=30)
    dropped = write_playlist(desktop.scratch / "lists" / "dropped.m3u",
                             f'#EXTINF:-1 group-title="Colours",Red\n{red}\n'
                             f'#EXTINF:-1 group-title="Colours",Yellow\n{yellow}\n')
    empty = write_playlist(desktop.scratch / "lists" / "empty.m3u", "#EXTM3U\n")
    program, window = program.process, program.window
    probe = Probe(desktop, program.pid)
    try:
        x, y = at(desktop, window, PLAYER_OFFSET)
        check(drag_files(desktop, (x + 200, y + 150), dropped) == "dropped copy",
              "the video area refused a playlist")
        desktop.click(*at(desktop, window, CAPTION))
        shown = wait_list(desktop, program)
        answer = rows_of(probe, 3)
        check(answer["rows"] == [">>Colours", INDENT + "Red", INDENT + "Yellow"],
              f"after the drop the list reads {answer['rows']}")
        check(answer["selected"] == 0, f"row {answer['selected']} is selected, expected 0")

        # A playlist with no channel, dropped on the list: a notice, and the list as it was.
        check(drag_files(desktop, at(desktop, shown, LIST_ROWS), empty) == "dropped copy",
              "the list refused a playlist")
        notice = wait_for(lambda: dialogs(desktop, program), 10, what="the notice")[0]
        desktop.xdotool("windowactivate", "--sync", notice)
        desktop.xdotool("key", "Return")
        wait_for(lambda: not dialogs(desktop, program), 5, what="the notice to close")
        check(probe.ask("rows 10")["rows"] == answer["rows"], "the notice's drop changed the list")

        # The first station plays on OK (Enter here); the category row never does.
        shown = wait_list(desktop, program)
        desktop.click(*at(desktop, shown, LIST_ROWS))
        desktop.xdotool("key", "Home", "Down", "Return")
        wait_list(desktop, program, shown=False)
        wait_shows(desktop, window, RED)
        check(probe.ask("caption")["caption"] == "频道：Red", "the caption names another row")
        exit_from_menu(desktop, program, window)
    finally:
        probe.close()
