#!/usr/bin/env bash
# Takes the screenshots of docs/skin.md: the main window, and the channel list laid over it, at
# 100 % and 200 %, each on a private X server (Xvfb with openbox), cropped to the window and cut
# along its outline. Builds the program first if the build folder has none.
#   scripts/skin-screenshots.sh [BUILD_DIR]     (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$top" && realpath -m "${1:-build}")
if [ ! -x "$build/vevedovodo" ]; then
    cmake -S "$top" -B "$build" -G Ninja >/dev/null
    cmake --build "$build" --target vevedovodo
fi
mkdir -p "$top/docs/images"

VEVEDOVODO_BUILD_DIR="$build" PYTHONPATH="$top/tests/e2e" /usr/bin/python3 - "$top/docs/images" <<'EOF'
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from Xlib import display as xdisplay
from Xlib.ext import shape

import harness
from harness import wait_for

OUT = Path(sys.argv[1])
LBL_TV = (150, 371)  # inside the channel caption, in the window's logical pixels
LIST_SIZE = (415, 313)


def shape_of(desktop, window):
    x = xdisplay.Display(desktop.env["DISPLAY"])
    try:
        reply = x.create_resource_object("window", window).shape_get_rectangles(shape.SK.Bounding)
        return [(r.x, r.y, r.width, r.height) for r in reply.rectangles]
    finally:
        x.close()


def save(desktop, window, rectangles, path, scratch):
    """The window's part of the screen, transparent outside its outline, as a small PNG: 256
    colours without dithering keep every edge as it was on the screen."""
    x, y, width, height = desktop.geometry(window)
    raw = scratch / "raw.png"
    subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                    str(raw)], env=desktop.env, check=True)
    draw = " ".join(f"rectangle {rx},{ry} {rx + rw - 1},{ry + rh - 1}"
                    for rx, ry, rw, rh in rectangles)
    mask = scratch / "mask.png"
    subprocess.run(["convert", "-size", f"{width}x{height}", "xc:black", "-fill", "white",
                    "-draw", draw, str(mask)], check=True)
    subprocess.run(["convert", str(raw), str(mask), "-alpha", "off", "-compose", "CopyOpacity",
                    "-composite", "+dither", "-colors", "256", "-strip", "-define",
                    "png:compression-level=9", str(path)],
                   check=True)
    print(f"{path.name}: {width}x{height}, {path.stat().st_size // 1024} KiB")


def list_shown(desktop, process, scale):
    for window in harness.windows_of(desktop, process.pid):
        if desktop.geometry(window)[2:] == (LIST_SIZE[0] * scale, LIST_SIZE[1] * scale):
            return window
    return None


for scale in (1, 2):
    extra = {"QT_SCALE_FACTOR": str(scale)} if scale != 1 else {}
    with harness.Desktop(width=1600, height=1400, extra_env=extra) as desktop, \
            tempfile.TemporaryDirectory() as folder:
        scratch = Path(folder)
        process = desktop.start_program()
        window = desktop.wait_window("TR MediaPlayer")
        time.sleep(1.5)  # placed by the window manager, outline given, face painted
        outline = shape_of(desktop, window)
        save(desktop, window, outline, OUT / f"skin-main-{scale * 100}.png", scratch)
        x, y, _, _ = desktop.geometry(window)
        desktop.click(x + LBL_TV[0] * scale, y + LBL_TV[1] * scale)
        wait_for(lambda: list_shown(desktop, process, scale), 10, what="the channel list")
        time.sleep(1.0)
        save(desktop, window, outline, OUT / f"skin-list-{scale * 100}.png", scratch)
EOF
