"""The program on a desktop with a window manager and a tray host: its tray icon sits in the tray,
brings the hidden main window back with a left click and opens the command menu with a right one,
and goes away at exit with the process; the main window is shaped by the outline file, not a
rectangle, also at twice the scale; a drag on its face, and on the channel list's frame, moves
that window by the drag's distance, with and without a window manager; the link labels and the
about button hand the right addresses and the read-me to the desktop."""

import struct
import time

import pytest

import harness
from harness import check, wait_for
from program_ui import (FREE_FACE_SPOT, HIDE_STEPS, LIST_SIZE, MAIN_SIZE, README, REGION_FILE, WEB,
                        is_viewable, menu_command, scale_of)

LIST_FRAME_SPOT = (100, 290)  # the channel list's frame, below the rows, left of the buttons


def file_pixels(path, scale=1):
    data = path.read_bytes()
    count = struct.unpack_from("<I", data, 8)[0]
    pixels = set()
    for i in range(count):
        left, top, right, bottom = struct.unpack_from("<4i", data, 32 + 16 * i)
        pixels.update((x, y) for y in range(top * scale, bottom * scale)
                      for x in range(left * scale, right * scale))
    return pixels


def centre(desktop, window):
    x, y, width, height = desktop.geometry(window)
    return x + width // 2, y + height // 2


@pytest.mark.desktop(tray=True)
def test_tray_icon_brings_back_the_window_opens_the_menu_and_goes_at_exit(desktop, program,
                                                                         x_session):
    session = x_session
    process, main = program.process, program.window
    icons = wait_for(session.tray_icons, 15, what="the tray icon inside the tray host")
    check(len(icons) == 1, f"one tray icon, not {icons}")
    icon = icons[0]

    # Hide from the menu (its keys: program_ui.HIDE_STEPS).
    menu_command(desktop, session, process, main, HIDE_STEPS)
    wait_for(lambda: not is_viewable(desktop, main), 10, what="the main window hidden")
    check(session.tray_icons() == [icon], "the tray icon stays while hidden")

    desktop.click(*centre(desktop, icon), button=1)
    wait_for(lambda: is_viewable(desktop, main), 10, what="the main window mapped again")
    check(process.poll() is None, "the program runs on")

    # A right click opens the command menu at the pointer, also while hidden.
    menu_command(desktop, session, process, main, HIDE_STEPS)
    wait_for(lambda: not is_viewable(desktop, main), 10, what="the main window hidden")
    pointer = centre(desktop, icon)
    desktop.click(*pointer, button=3)
    menus = wait_for(lambda: session.popup_menus(process.pid), 10,
                     what="the command menu from the tray")
    mx, my, mw, mh = desktop.geometry(menus[0])
    check(mx <= pointer[0] <= mx + mw and abs(my - pointer[1]) <= 3,
          f"the menu {(mx, my, mw, mh)} opens at the pointer {pointer}")
    check(not is_viewable(desktop, main), "the menu alone does not show the window")

    # Exit from that menu: the icon goes, and then the process.
    desktop.xdotool("key", "e")
    check(harness.wait_exit(process, 15) == 0, "the program ends cleanly at exit")
    wait_for(lambda: not session.tray_icons(), 10, what="no tray icon left")
    # The build's web host is reserved: neither start nor exit opened a notice page.
    time.sleep(0.7)
    pages = [call[0] for call in desktop.opened()]
    check(not any("/notify/" in page for page in pages), f"notice pages opened: {pages}")


SCALES = [pytest.param({"width": 1280, "height": 1024}, id="1x"),
          pytest.param({"width": 1600, "height": 1400, "extra_env": {"QT_SCALE_FACTOR": "2"}},
                       id="2x")]


@pytest.mark.parametrize("desktop", SCALES, indirect=True)
def test_the_main_window_is_shaped_by_the_outline_at_every_scale(desktop, program, x_session):
    expected = file_pixels(REGION_FILE)
    check(len(expected) > 0, "the build made the outline file")
    scale = scale_of(desktop)
    main = program.window
    _, _, width, height = desktop.geometry(main)
    check((width, height) == (MAIN_SIZE[0] * scale, MAIN_SIZE[1] * scale),
          f"window size at scale {scale}: {width}x{height}")
    got = x_session.shape_pixels(main)
    want = expected if scale == 1 else file_pixels(REGION_FILE, scale)
    check(got == want, f"the X shape at scale {scale} is the outline: "
          f"{len(got ^ want)} pixels differ of {len(want)}")
    check(len(got) < width * height * 0.9, "the shape is not the rectangle")
    check((2 * scale, 2 * scale) not in got and
          (318 * scale, 200 * scale) in got, "ground cut away, screen kept")
    xwininfo = desktop.run(["xwininfo", "-shape", "-id", str(main)]).stdout
    check(f"Window shape extents:  {622 * scale}x{541 * scale}+{7 * scale}+"
          f"{13 * scale}" in xwininfo, xwininfo)


def drag_and_expect(desktop, window, spot, distance):
    x, y, _, _ = desktop.geometry(window)
    begin = (x + spot[0], y + spot[1])
    harness.drag(desktop, begin, (begin[0] + distance[0], begin[1] + distance[1]))
    want = (x + distance[0], y + distance[1])
    wait_for(lambda: desktop.geometry(window)[:2] == want, 5,
             what=f"the window moved from {(x, y)} to {want}, "
                  f"is at {desktop.geometry(window)[:2]}")
    return want


@pytest.mark.parametrize("desktop", [pytest.param({"window_manager": True}, id="under openbox"),
                                     pytest.param({"window_manager": False},
                                                  id="without a window manager")],
                         indirect=True)
def test_a_drag_on_the_face_moves_the_windows(desktop, program):
    process, main = program.process, program.window
    moved_to = drag_and_expect(desktop, main, FREE_FACE_SPOT, (-150, 90))
    # A plain left click afterwards neither moves it nor leaves a move going. (Not where the
    # drag ended: xdotool's synchronous move waits long for a pointer that is there already.)
    x, y = moved_to
    desktop.click(x + FREE_FACE_SPOT[0] + 20, y + FREE_FACE_SPOT[1] + 10)
    desktop.xdotool("mousemove", "--sync", x + FREE_FACE_SPOT[0] + 60,
                    y + FREE_FACE_SPOT[1] + 50)
    time.sleep(0.3)
    check(desktop.geometry(main)[:2] == moved_to, "no move without a held button")

    # The channel list, shown by its caption label, moves by its frame.
    desktop.click(x + 130 + 60, y + 364 + 7)
    lists = wait_for(lambda: [w for w in harness.windows_of(desktop, process.pid)
                              if desktop.geometry(w)[2:] == LIST_SIZE], 10,
                     what="the channel list window")
    drag_and_expect(desktop, lists[0], LIST_FRAME_SPOT, (120, -70))
    check(desktop.geometry(main)[:2] == moved_to, "the main window stays where it was")


def test_link_labels_and_about_hand_their_addresses_to_the_desktop(desktop, program):
    main = program.window
    x, y, _, _ = desktop.geometry(main)
    # The build's web host is reserved: the start opened no notice page, the links open theirs.
    time.sleep(0.7)
    check(desktop.opened() == [], f"opened at start: {desktop.opened()}")
    cases = [
        ((111 + 136, 45 + 7), [f"{WEB}/softinfo/vivaduvurer.htm"]),  # lblZDBrowser
        ((433 + 48, 44 + 7), [f"{WEB}/tv"]),  # lblZDTV
        # the about button: the read-me in the editor, then the product page
        ((488 + 6, 360 + 9), [str(README), f"{WEB}/softinfo/vevedovodo.htm"]),
    ]
    for (dx, dy), addresses in cases:
        before = len(desktop.opened())
        desktop.click(x + dx, y + dy)
        wait_for(lambda: len(desktop.opened()) >= before + len(addresses), 10,
                 what=f"{addresses} opened")
        time.sleep(0.3)  # nothing more may come
        got = sorted(call for call in desktop.opened()[before:])
        check(got == sorted([address] for address in addresses),
              f"a click at {(dx, dy)} opened {got}, not {addresses}")
    check("Tavro网络电视" in README.read_text(encoding="utf-8"),
          "the read-me beside the program tells what it is")
