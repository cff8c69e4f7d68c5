"""The skin on a real X server: at twice the scale the main window is twice as large, its outline
scales with it and its edges are as sharp as a picture drawn for that scale, not the blurred
ramps of a 1x picture blown up; the hand pointer touches with its fingertip at every scale; the
menu's access keys work from the keyboard; and a screen reader, over AT-SPI, finds every hot zone
and label of the main window by name and can press them."""

import json
import statistics
import struct
import subprocess
from pathlib import Path

from Xlib import display as xdisplay
from Xlib.ext import shape

import pytest

import harness
import program_ui
from harness import check, wait_for
from program_ui import (APP_TITLE, MAIN_SIZE, MAIN_TITLE, PLAYER_OFFSET, REGION_FILE, list_window,
                        pop_menu, scale_of)

HERE = Path(__file__).resolve().parent
LIST_OFFSET = PLAYER_OFFSET  # the list lies over the player's area
LBL_TV = (130, 364, 263, 15)
IMG_PLAY = (398, 360, 27, 17)
IMG_MENU = (108, 360, 17, 18)
HAND_HOT_SPOT = (12, 1)
# Where the painted pictures are, in logical pixels: the main window's menu button and the row
# of buttons from play to close; the list's title strip and its bottom with the two buttons.
MAIN_PICTURES = [(106, 356, 22, 26), (396, 356, 130, 26)]
LIST_PICTURES = [(0, 0, 415, 14), (0, 272, 415, 41)]
HOT_ZONES = ["主菜单", "播放", "打开频道列表", "全屏", "关于", "关闭"]
LABELS = {
    "<<菜单  Tavro网络电视 V2.1 [CH]点击选择频道": "单击选择频道...",
    "Zandel网络电视": "单击访问Zandel电视网站：www.tavro.example",
    "Zandel浏览器-可定制的个性化浏览器，永久免费!": "单击访问Zandel浏览器-可定制的个性化浏览器，永久免费!",
}


def start(desktop, env=None):
    """The program's process and main window once its face is painted."""
    process, window = program_ui.start(desktop, env=env)
    origin = desktop.geometry(window)[:2]
    scale = scale_of(desktop)
    # Painted once the play button shows on the bezel (the root behind is black).
    wait_for(lambda: max(gray(desktop, origin[0] + IMG_PLAY[0] * scale + 8,
                              origin[1] + IMG_PLAY[1] * scale + 8, 4, 4)) > 40,
             15, what="the face painted")
    return process, window


def gray(desktop, x, y, width, height):
    """Luminance bytes of a rectangle of the screen, row by row."""
    return crop_gray(["import", "-window", "root"], x, y, width, height, desktop.env)


def crop_gray(source, x, y, width, height, env=None):
    out = subprocess.run(source + ["-crop", f"{width}x{height}+{x}+{y}", "+repage",
                                   "-colorspace", "Gray", "-depth", "8", "gray:-"],
                         env=env, capture_output=True, check=True, timeout=30).stdout
    check(len(out) == width * height, f"a {width}x{height} crop, got {len(out)} bytes")
    return out


def shot(desktop, x, y, width, height, path):
    subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                    str(path)], env=desktop.env, check=True, timeout=30)
    return path


def upscaled(png, region):
    """A region of a 1x screenshot blown up to twice its size, as a 1x bitmap shown at 200 %
    would be (bilinear)."""
    x, y, width, height = region
    out = crop_gray(["convert", str(png), "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                     "-filter", "Triangle", "-resize", "200%"], 0, 0, width * 2, height * 2)
    return out, width * 2, height * 2


def edge_spans(data, width, height, reach=4, min_contrast=60):
    """For every strong edge along the rows (a change of at least min_contrast within reach
    pixels either side), how many pixels the step from one side's level to the other's takes:
    1 when the two sides meet, more for a ramp."""
    spans = []
    for y in range(height):
        row = data[y * width:(y + 1) * width]
        x = reach
        while x < width - reach - 1:
            window = row[x - reach:x + reach + 1]
            low, high = min(window), max(window)
            contrast = high - low
            steepest = max(abs(window[i + 1] - window[i]) for i in range(len(window) - 1))
            if contrast < min_contrast or abs(row[x + 1] - row[x]) != steepest:
                x += 1
                continue
            rising = row[x + 1] > row[x]
            start_level, end_level = (low, high) if rising else (high, low)
            a = x
            while a > x - reach and abs(row[a] - start_level) > 0.1 * contrast:
                a -= 1
            b = x + 1
            while b < x + reach + 1 and abs(row[b] - end_level) > 0.1 * contrast:
                b += 1
            spans.append(b - a)
            x += reach
    return spans


def sharp_share(spans):
    return sum(1 for span in spans if span <= 2) / len(spans)


def summary(spans):
    return (f"{len(spans)} edges, {sharp_share(spans):.0%} within 2 pixels, "
            f"median {statistics.median(spans)}, mean {statistics.mean(spans):.2f}")


def region_rows(path, scale):
    """The outline file's pixels, scaled, as one bit mask per row."""
    data = path.read_bytes()
    count = struct.unpack_from("<I", data, 8)[0]
    rows = {}
    for i in range(count):
        left, top, right, bottom = struct.unpack_from("<4i", data, 32 + 16 * i)
        bits = ((1 << ((right - left) * scale)) - 1) << (left * scale)
        for y in range(top * scale, bottom * scale):
            rows[y] = rows.get(y, 0) | bits
    return rows


def shape_rows(desktop, window):
    x = xdisplay.Display(desktop.env["DISPLAY"])
    try:
        reply = x.create_resource_object("window", window).shape_get_rectangles(shape.SK.Bounding)
    finally:
        x.close()
    rows = {}
    for r in reply.rectangles:
        bits = ((1 << r.width) - 1) << r.x
        for y in range(r.y, r.y + r.height):
            rows[y] = rows.get(y, 0) | bits
    return rows


def cursor(connection):
    connection.xfixes_query_version()
    return connection.xfixes_get_cursor_image(connection.screen().root)


def pointer_over(desktop, x, y):
    """The pointer's picture size and hot spot after moving it to (x, y), as the server has it
    once the program has changed the picture (or after 5 s if it never does)."""
    connection = xdisplay.Display(desktop.env["DISPLAY"])
    try:
        before = cursor(connection).cursor_serial
        desktop.xdotool("mousemove", "--sync", x, y)
        try:
            wait_for(lambda: cursor(connection).cursor_serial != before, 5,
                     what="the pointer's picture to change")
        except TimeoutError:
            pass  # the checks on the picture tell what is wrong
        image = cursor(connection)
        return (image.width, image.height), (image.xhot, image.yhot)
    finally:
        connection.close()


def open_list_by_caption(desktop, process, origin):
    scale = scale_of(desktop)
    area = (origin[0] + LIST_OFFSET[0] * scale, origin[1] + LIST_OFFSET[1] * scale,
            program_ui.LIST_SIZE[0] * scale, program_ui.LIST_SIZE[1] * scale)
    covered = gray(desktop, *area)
    desktop.click(origin[0] + (LBL_TV[0] + 20) * scale, origin[1] + (LBL_TV[1] + 7) * scale)
    window = wait_for(lambda: list_window(desktop, process, scale), 10, what="the channel list")
    # Drawn at its first show: its area has changed from what it covers and stays as it is.
    seen = [covered]

    def drawn():
        seen.append(gray(desktop, *area))
        return seen[-1] != covered and seen[-1] == seen[-2]
    wait_for(drawn, 10, interval=0.1, what="the channel list drawn")
    return window


def screenshots(scale, folder):
    """Screenshots of the main window's pictures, and of the list laid over it, at a scale (each
    scale is a desktop of its own, so both are taken in one test to compare them)."""
    extra = {"QT_SCALE_FACTOR": str(scale)} if scale != 1 else {}
    with harness.Desktop(width=1600, height=1400, extra_env=extra) as desktop:
        process, window = start(desktop)
        x, y, width, height = desktop.geometry(window)
        main = shot(desktop, x, y, width, height, folder / f"main-{scale}x.png")
        found = {"window": (width, height), "main": main}
        if scale == 2:
            found["shape"] = shape_rows(desktop, window)
        found["pointer"] = pointer_over(desktop, x + (IMG_PLAY[0] + 10) * scale,
                                        y + (IMG_PLAY[1] + 8) * scale)
        open_list_by_caption(desktop, process, (x, y))
        found["list"] = shot(desktop, x, y, width, height, folder / f"list-{scale}x.png")
        return found


def test_at_twice_the_scale_the_window_doubles_and_stays_sharp():
    folder = Path(harness.build_dir()) / "e2e-skin"
    folder.mkdir(exist_ok=True)
    once, twice = screenshots(1, folder), screenshots(2, folder)

    check(once["window"] == MAIN_SIZE, f"window at 1x: {once['window']}")
    check(twice["window"] == (1276, 1128), f"window at 2x: {twice['window']}")
    print(f"window at QT_SCALE_FACTOR=2: {twice['window'][0]} x {twice['window'][1]}")

    # The outline scales with the window: the X shape is the outline file at twice its size.
    if REGION_FILE.exists():
        want, got = region_rows(REGION_FILE, 2), twice["shape"]
        missing = sum(bin(bits & ~got.get(y, 0)).count("1") for y, bits in want.items())
        extra = sum(bin(bits & ~want.get(y, 0)).count("1") for y, bits in got.items())
        area = sum(bin(bits).count("1") for bits in want.values())
        check(area > 0, "the outline file holds an outline")
        check(missing == 0 and extra == 0,
              f"the 2x shape covers the 2x outline exactly: {missing} of {area} outline pixels "
              f"outside the shape, {extra} shape pixels outside the outline")
    else:
        pytest.fail(f"the build made no {REGION_FILE}")

    # The hand at the ratio, touching with its fingertip: hot spot (12, 1) logical pixels.
    check(once["pointer"] == ((32, 32), HAND_HOT_SPOT), f"pointer at 1x: {once['pointer']}")
    check(twice["pointer"] == ((64, 64), (24, 2)), f"pointer at 2x: {twice['pointer']}")

    # Sharp edges: along the painted buttons and the list's frame the step from one colour to the
    # next takes one or two device pixels nearly everywhere; in the same regions of the 1x
    # screenshot blown up it mostly takes three or more.
    for name, regions in (("main", MAIN_PICTURES), ("list", LIST_PICTURES)):
        native, blown_up = [], []
        for region in regions:
            if name == "list":
                region = (region[0] + LIST_OFFSET[0], region[1] + LIST_OFFSET[1]) + region[2:]
            x, y, width, height = region
            native += edge_spans(crop_gray(["convert", str(twice[name])], x * 2, y * 2,
                                           width * 2, height * 2), width * 2, height * 2)
            blown_up += edge_spans(*upscaled(once[name], region))
        print(f"{name} window at 2x: {summary(native)}; 1x blown up: {summary(blown_up)}")
        check(len(native) >= 200, f"{name}: enough edges to judge ({len(native)})")
        # A frame drawn at its own size and then resampled to the window's leaves two edges in
        # five as ramps: that is caught here as well as a blown-up 1x picture.
        check(sharp_share(native) >= 0.8, f"{name}: sharp at 2x, {summary(native)}")
        check(sharp_share(blown_up) <= 0.5, f"{name}: the measure sees a blown-up 1x picture "
              f"as blurred, {summary(blown_up)}")
        check(statistics.mean(native) < 0.7 * statistics.mean(blown_up),
              f"{name}: 2x edges {summary(native)} against blown up {summary(blown_up)}")


def test_the_menus_access_keys_work_from_the_keyboard(desktop):
    process, window = start(desktop)
    x, y, _, _ = desktop.geometry(window)
    pop_menu(desktop, process, (x + IMG_MENU[0] + 8, y + IMG_MENU[1] + 9))
    desktop.xdotool("key", "l")  # 打开频道列表(&L)
    wait_for(lambda: list_window(desktop, process), 10, what="the list from its access key")
    # The menu key of the keyboard opens the menu too, on the focused main window.
    desktop.xdotool("windowactivate", "--sync", window)
    before = set(harness.windows_of(desktop, process.pid))
    desktop.xdotool("key", "Menu")
    wait_for(lambda: [w for w in harness.windows_of(desktop, process.pid) if w not in before
                      and harness.window_name(desktop, w) != MAIN_TITLE], 5,
             what="the command menu from the menu key")
    desktop.xdotool("key", "e")  # 退出(&E)
    check(harness.wait_exit(process, 15) == 0, "the exit item ran from its access key")


def probe(desktop, pid, *steps, timeout=60):
    out = subprocess.run(["/usr/bin/python3", str(HERE / "atspi_probe.py"), str(pid), *steps],
                         env=desktop.env, capture_output=True, text=True, timeout=timeout)
    check(out.returncode == 0, f"the AT-SPI probe failed: {out.stderr[-2000:]}")
    return [json.loads(line) for line in out.stdout.splitlines() if line.startswith("[")]


@pytest.mark.desktop(readable=True)  # a session bus with the accessibility bus on it
def test_a_screen_reader_finds_and_presses_every_hot_zone_and_label(desktop):
    process, window = start(desktop)
    before, played, listed = probe(desktop, process.pid, "tree", "press:播放",
                                   "until:link:频道：", "tree", "press:打开频道列表",
                                   "until:frame:频道列表", "tree")

    frames = [node for node in before if node["depth"] == 1]
    check(any(node == {"role": "frame", "name": MAIN_TITLE, "description": APP_TITLE,
                       "actions": [], "depth": 1} for node in frames),
          f"the main window by its caption: {frames}")
    by_name = {node["name"]: node for node in before}
    for name in HOT_ZONES:
        node = by_name.get(name)
        check(node is not None, f"hot zone {name!r} in the tree")
        check(node["role"] == "push button", f"{name!r} is a button: {node}")
        check(any(action.lower() == "press" for action in node["actions"]),
              f"{name!r} can be pressed: {node}")
    for caption, tip in LABELS.items():
        node = by_name.get(caption)
        check(node is not None, f"label {caption!r} in the tree")
        check(node["description"] == tip and node["role"] == "link", f"{caption!r}: {node}")

    # Play, pressed by the screen reader, wrote the channel into the caption; the reader
    # hears the label by its new caption.
    channel = [node for node in played if node["role"] == "link"
               and node["name"].startswith("频道：")]
    check(len(channel) == 1, "the caption's new text is its accessible name: "
          f"{[node['name'] for node in played if node['role'] == 'link']}")

    # Pressing the list button opens the list, as a click does; the reader finds the list
    # window, its list and its buttons by name.
    wait_for(lambda: list_window(desktop, process), 10, what="the list opened by a press")
    found = {(node["role"], node["name"], node["description"]) for node in listed}
    for expected in (("frame", "频道列表", "Tavro网络电视"), ("list", "频道", "双击播放"),
                     ("push button", "确定", "确定"), ("push button", "关闭", "关闭")):
        check(expected in found, f"{expected} in the list window's tree")
