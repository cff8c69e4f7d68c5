"""The Debian package: built from this build, it passes lintian without errors, its desktop entry
and AppStream file validate, and the program unpacked from it into a scratch root runs from there:
it finds its outline beside itself (the window is shaped) and plays a loopback clip given on its
command line."""

import shutil
import subprocess
import tempfile
from pathlib import Path

from Xlib import display as xdisplay
from Xlib.ext import shape

import harness
import streams
from harness import check, wait_for
from program_ui import MAIN_TITLE, PLAYER_OFFSET, PLAYER_SIZE

PLAYER_AREA = (*PLAYER_OFFSET, *PLAYER_SIZE)


def build_package(scratch):
    out = scratch / "package"
    subprocess.run(["cpack", "-G", "DEB", "--config", str(harness.build_dir() / "CPackConfig.cmake"),
                    "-B", str(out)], check=True, capture_output=True, timeout=300)
    packages = sorted(out.glob("*.deb"))
    check(len(packages) == 1, f"one package made, found {packages}")
    return packages[0]


def shape_rectangles(desktop, window):
    x = xdisplay.Display(desktop.env["DISPLAY"])
    try:
        reply = x.create_resource_object("window", window).shape_get_rectangles(shape.SK.Bounding)
        return len(reply.rectangles)
    finally:
        x.close()


def test_package_validates_installs_and_plays(desktop, servers):
    scratch = Path(tempfile.mkdtemp(prefix="vevedovodo-package-"))
    try:
        package = build_package(scratch)

        lint = subprocess.run(["lintian", "--no-tag-display-limit", str(package)],
                              capture_output=True, text=True, timeout=300)
        errors = [line for line in lint.stdout.splitlines() if line.startswith("E:")]
        check(not errors, f"lintian reports no errors: {errors}")

        # Qt's native Wayland platform would take over from Xwayland wherever it is installed.
        fields = subprocess.run(["dpkg-deb", "-f", str(package), "Depends", "Recommends"],
                                capture_output=True, text=True, check=True, timeout=60).stdout
        check("qt6-wayland" not in fields, f"the package pulls in qt6-wayland: {fields}")
        # The program loads the engine at run time, so no library scan finds it: the package
        # must name it itself.
        depends = subprocess.run(["dpkg-deb", "-f", str(package), "Depends"], check=True,
                                 capture_output=True, text=True, timeout=60).stdout
        check("libmpv2" in [part.strip().split(" ")[0] for part in depends.split(",")],
              f"the package depends on the engine's library package: {depends.strip()}")

        root = scratch / "root"
        subprocess.run(["dpkg-deb", "-x", str(package), str(root)], check=True, timeout=60)
        program_dir = root / "usr/lib/vevedovodo"
        for name in ("vevedovodo", "backbmp.rgn", "readme.txt"):
            check((program_dir / name).is_file(), f"{name} is in the program's folder")
        link = root / "usr/bin/vevedovodo"
        check(link.is_symlink() and link.resolve() == (program_dir / "vevedovodo").resolve(),
              "bin/vevedovodo links to the program in its folder")
        desktop_entry = root / "usr/share/applications/vevedovodo.desktop"
        subprocess.run(["desktop-file-validate", str(desktop_entry)], check=True,
                       capture_output=True, timeout=60)
        entry = desktop_entry.read_text()
        for scheme in ("mms", "mmst", "mmsh", "rtsp"):
            check(f"x-scheme-handler/{scheme};" in entry, f"the entry registers {scheme} links")
        subprocess.run(["appstreamcli", "validate", "--no-net",
                        str(root / "usr/share/metainfo/vevedovodo.metainfo.xml")],
                       check=True, capture_output=True, timeout=60)
        for size in (16, 32, 48, 256):
            check((root / f"usr/share/icons/hicolor/{size}x{size}/apps/vevedovodo.png").is_file(),
                  f"a {size} px icon is installed")

        clip = streams.make_clip()
        server = servers.http(clip.parent)
        program = desktop.start_program(server.url(clip.name), program=link)
        window = desktop.wait_window(f"^{MAIN_TITLE}$")
        check(shape_rectangles(desktop, window) > 1,
              "the installed program found its outline beside itself")
        x, y, _, _ = desktop.geometry(window)
        area = (x + PLAYER_AREA[0] + 20, y + PLAYER_AREA[1] + 40, PLAYER_AREA[2] - 40,
                PLAYER_AREA[3] - 100)
        wait_for(lambda: harness.share_of_colour(desktop, area, streams.HTTP_COLOUR) > 0.8, 20,
                 interval=0.5, what="the clip's picture in the player")
        check(program.poll() is None, "the program keeps running")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
