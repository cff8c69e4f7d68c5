"""The program on a Wayland session: weston (Debian's, nested in the test's Xvfb through its X11
back end, with Xwayland) as the compositor, a StatusNotifierItem host on the session bus, and
WAYLAND_DISPLAY and DISPLAY both set the way a Wayland session sets them. The program chooses the
X platform through Xwayland: its window maps centred and shaped, the channel list docks over the
video even under weston's window manager, which ignores a move once a window is mapped, a
loopback clip plays, and the tray icon reaches the host. Input goes to Xvfb, where weston's
output window receives it and hands it on."""

import re
import subprocess
import time

import pytest
from Xlib import display as xdisplay
from Xlib.ext import shape

import harness
import streams
from desktop_session import ROOT, MediaControls, Service
from harness import check, wait_for
from program_ui import LIST_SIZE, LIST_ZONE, MAIN_SIZE, MAIN_TITLE, PLAYER_OFFSET, ended_cleanly

OUTPUT = (1200, 960)
SOCKET = "wayland-vevedovodo-test"


class Weston:
    """weston on the desktop's X server; its Xwayland display is another X display."""

    def __init__(self, desktop):
        self.desktop = desktop
        log = desktop.scratch / "weston.log"
        self.process = desktop.start_program(
            "--backend=x11-backend.so", "--use-pixman", "--xwayland", f"--socket={SOCKET}",
            f"--width={OUTPUT[0]}", f"--height={OUTPUT[1]}", "--idle-time=0", f"--log={log}",
            program="weston")

        def listening():
            if self.process.poll() is not None:
                said = self.process.stderr.read().decode(errors="replace")[-2000:]
                raise AssertionError(f"weston ended with {self.process.poll()}: {said}")
            if not log.exists():
                return None
            found = re.search(r"xserver listening on display (:\d+)", log.read_text())
            return found.group(1) if found else None
        self.xwayland = wait_for(listening, 20, what="weston's Xwayland display")
        self.env = dict(desktop.env)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.update({"DISPLAY": self.xwayland, "WAYLAND_DISPLAY": SOCKET,
                         "XDG_SESSION_TYPE": "wayland"})
        self.output = int(re.search(r"window id (\d+)", log.read_text()).group(1))

    def start_program(self, *args):
        process = subprocess.Popen([str(harness.PROGRAM), *args], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        self.desktop.processes.append(process)
        return process

    def run(self, argv):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30,
                              check=False).stdout

    def main_window(self, process, timeout=30):
        def find():
            check(process.poll() is None, f"the program ended with {process.poll()}")
            for line in self.run(["xdotool", "search", "--onlyvisible", "--pid",
                                  str(process.pid)]).split():
                if self.run(["xdotool", "getwindowname", line]).strip() == MAIN_TITLE:
                    return int(line)
            return None
        return wait_for(find, timeout, what="the main window on Xwayland")

    def windows(self, process):
        return [int(w) for w in self.run(["xdotool", "search", "--onlyvisible", "--pid",
                                          str(process.pid)]).split()]

    def geometry(self, window):
        fields = {}
        for line in self.run(["xwininfo", "-id", str(window)]).splitlines():
            key, _, value = line.strip().partition(":")
            fields[key] = value.strip()
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

    def click(self, x, y):
        """A click at a point of the Xwayland screen, made on Xvfb over weston's output."""
        ox, oy, _, _ = self.desktop.geometry(self.output)
        # Weston follows the pointer from the moment it enters its output window: come from
        # outside it, as a hand on the mouse does.
        self.desktop.move_pointer(ox + OUTPUT[0] + 20, oy + OUTPUT[1] + 20)
        time.sleep(0.1)
        self.desktop.move_pointer(ox + x - 40, oy + y - 40)
        time.sleep(0.1)
        self.desktop.move_pointer(ox + x, oy + y)
        time.sleep(0.2)
        self.desktop.xdotool("click", 1)


def shaped_pixels(display_name, window):
    connection = xdisplay.Display(display_name)
    try:
        reply = connection.create_resource_object("window", window).shape_get_rectangles(
            shape.SK.Bounding)
        return sum(r.width * r.height for r in reply.rectangles)
    finally:
        connection.close()


@pytest.mark.desktop(readable=True, tray=False, window_manager=False)
def test_on_weston_through_xwayland_everything_sits_where_it_is_designed(desktop, servers):
    server = servers.http()
    clip = streams.make_clip()
    watcher = Service(desktop, "watcher")
    weston = Weston(desktop)
    program = weston.start_program()
    controls = MediaControls(desktop)
    try:
        main = weston.main_window(program)
        expected = ((OUTPUT[0] - MAIN_SIZE[0]) // 2, (OUTPUT[1] - MAIN_SIZE[1]) // 2)

        def placed():
            gx, gy, _, _ = weston.geometry(main)
            return abs(gx - expected[0]) <= 1 and abs(gy - expected[1]) <= 1
        try:
            wait_for(placed, 10, what="weston to place the main window")
        except TimeoutError:
            pass  # the checks below say where it is
        x, y, width, height = weston.geometry(main)
        check((width, height) == MAIN_SIZE, f"main window {width}x{height}")
        expected = ((OUTPUT[0] - width) // 2, (OUTPUT[1] - height) // 2)
        check(abs(x - expected[0]) <= 1 and abs(y - expected[1]) <= 1,
              f"main window at {(x, y)}, centred is {expected}")

        shaped = shaped_pixels(weston.xwayland, main)
        check(0 < shaped < width * height * 0.9,
              f"the outline covers {shaped} of {width * height} pixels: not shaped")

        wait_for(lambda: watcher.calls("RegisterStatusNotifierItem"), 15,
                 what="the tray icon at the StatusNotifierItem host")

        def docked():
            for window in weston.windows(program):
                if window != main and weston.geometry(window)[2:] == LIST_SIZE:
                    return weston.geometry(window)
            return None
        weston.click(x + LIST_ZONE[0], y + LIST_ZONE[1])
        lx, ly, _, _ = wait_for(docked, 15, what="the channel list window")
        check((lx, ly) == (x + PLAYER_OFFSET[0], y + PLAYER_OFFSET[1]),
              f"the list at {(lx, ly)}, the video at {(x + PLAYER_OFFSET[0], y + PLAYER_OFFSET[1])}")

        controls.wait_present()
        controls.playerctl("open", server.url(clip.name))
        controls.wait_status("Playing", timeout=30)
        check(program.poll() is None, "the program ended while playing")
        controls.call(ROOT, "Quit")
        ended_cleanly(program)
    finally:
        controls.close()
