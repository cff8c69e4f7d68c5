"""A private X desktop for end-to-end tests: Xvfb, a window manager, optionally a tray host, a
private runtime folder and a stand-in URL handler that records what the desktop was asked to open.

Every wait here is bounded; every process started here is ended when the desktop closes."""

import json
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import offline
import streams

# Before anything is started: every desktop, server and program of a test lives in a network
# namespace of its own, with only loopback.
offline.enter()

HERE = Path(__file__).resolve().parent
BUILD = Path(os.environ.get("VEVEDOVODO_BUILD_DIR", HERE.parent.parent / "build"))
PROGRAM = BUILD / "vevedovodo"

STAND_IN_OPENER = """#!/bin/sh
# Records what the program asked the desktop to open, one JSON line per call, written whole in one
# append: the program may start two openers at once.
/usr/bin/python3 -c 'import json,os,sys; os.write(1, (json.dumps(sys.argv[1:]) + "\\n").encode())' "$@" >> "{log}"
"""


def wait_for(predicate, timeout, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out after {timeout}s waiting for {what}")
        time.sleep(interval)


class Desktop:
    def __init__(self, width=1280, height=1024, tray=False, window_manager=True, extra_env=None):
        self.size = (width, height)
        self.tray = tray
        self.window_manager = window_manager
        self.extra_env = extra_env or {}
        self.processes = []
        self.logs = 0

    # -- life cycle -------------------------------------------------------------------------
    def __enter__(self):
        try:
            return self._set_up()
        except BaseException:
            # Whatever had started is ended: a desktop that failed to come up leaves nothing.
            self.__exit__(None, None, None)
            raise

    def _set_up(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="vevedovodo-e2e-"))
        runtime = self.scratch / "runtime"
        runtime.mkdir(mode=0o700)
        home = self.scratch / "home"
        home.mkdir()
        stand_in = self.scratch / "bin"
        stand_in.mkdir()
        self.opened_log = self.scratch / "opened.jsonl"
        self.opened_log.touch()
        opener = stand_in / "xdg-open"
        opener.write_text(STAND_IN_OPENER.format(log=self.opened_log))
        opener.chmod(0o755)

        self.env = dict(os.environ)
        for noisy in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop(noisy, None)
        self.env.update({
            "XDG_RUNTIME_DIR": str(runtime),
            "HOME": str(home),
            "PATH": f"{stand_in}:{os.environ.get('PATH', '/usr/bin:/bin')}",
            "QT_QPA_PLATFORM": "xcb",
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "NO_AT_BRIDGE": "1",
        })
        self.env.update(self.extra_env)
        width, height = self.size
        # Xvfb picks a free display number itself and tells it when it is ready: two desktops
        # started at the same moment (tests run side by side) never share a server.
        self.display = self._start_server(["Xvfb", "-screen", "0", f"{width}x{height}x24",
                                           "-nolisten", "tcp", "-noreset"])
        self.env["DISPLAY"] = f":{self.display}"
        wait_for(lambda: self.run(["xdpyinfo"], check=False).returncode == 0, 10, what="X server")
        if self.window_manager:
            self._start(["openbox", "--sm-disable"])
            wait_for(self._wm_running, 10, what="openbox")
        if self.tray:
            self._start_tray()
        return self

    def _start_tray(self, attempts=3):
        # Now and then (about one start in thirty) trayer's panel is created but never mapped
        # while openbox settles; a second start of trayer has always shown it.
        for attempt in range(attempts):
            trayer = self._start(["trayer", "--edge", "top", "--align", "right", "--widthtype",
                                  "pixel", "--width", "120", "--height", "32", "--transparent",
                                  "false", "--SetDockType", "true"])
            try:
                wait_for(lambda: self.find_windows("panel", by="classname"), 5, what="trayer")
                return
            except TimeoutError:
                trayer.terminate()
                trayer.wait(5)
                if attempt == attempts - 1:
                    raise

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            streams.stop(process)
        shutil.rmtree(self.scratch, ignore_errors=True)
        return False

    def _start(self, argv, **kwargs):
        process = subprocess.Popen(argv, env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def _start_server(self, argv, timeout=10):
        import select
        reader, writer = os.pipe()
        try:
            self._start([*argv, "-displayfd", str(writer)], pass_fds=(writer,))
            os.close(writer)
            writer = -1
            number = b""
            deadline = time.monotonic() + timeout
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([reader], [], [], left)[0]:
                    raise TimeoutError(f"Xvfb did not start within {timeout}s")
                chunk = os.read(reader, 16)
                if not chunk:
                    raise RuntimeError("Xvfb ended before it took a display")
                number += chunk
            return int(number)
        finally:
            os.close(reader)
            if writer >= 0:
                os.close(writer)

    def _wm_running(self):
        out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout
        return "window id" in out

    # -- helpers ----------------------------------------------------------------------------
    def run(self, argv, check=True, timeout=30, **kwargs):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True, check=check,
                              timeout=timeout, **kwargs)

    def start_program(self, *args, program=None, env=None, capture=True):
        """Starts the program (or another one) on this desktop; the desktop ends it at close."""
        run_env = dict(self.env)
        run_env.update(env or {})
        argv = [str(program or PROGRAM), *args]
        if capture:
            # Standard output is read by the tests; what goes to standard error (the program's
            # log) goes to a file that nobody has to drain, so a chatty program never blocks on
            # a full pipe.
            out = subprocess.PIPE
            self.logs += 1
            err = open(self.scratch / f"stderr-{self.logs}-{Path(argv[0]).name}.log", "wb")
        else:
            out = err = subprocess.DEVNULL
        try:
            process = subprocess.Popen(argv, env=run_env, stdout=out, stderr=err,
                                       start_new_session=True)
        finally:
            if capture:
                err.close()
        self.processes.append(process)
        return process

    def find_windows(self, pattern, by="name", visible=True):
        argv = ["xdotool", "search"]
        if visible:
            argv.append("--onlyvisible")
        argv += [f"--{by}", pattern]
        out = self.run(argv, check=False).stdout
        return [int(line) for line in out.split()]

    def wait_window(self, pattern, timeout=20, by="name"):
        return wait_for(lambda: self.find_windows(pattern, by=by), timeout,
                        what=f"window {pattern!r}")[0]

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen, as xwininfo reports it."""
        out = self.run(["xwininfo", "-id", str(window)]).stdout
        fields = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            fields[key] = value.strip()
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

    def xdotool(self, *args):
        return self.run(["xdotool", *map(str, args)])

    def click(self, x, y, button=1):
        self.move_pointer(x, y)
        self.xdotool("click", button)

    def move_pointer(self, x, y):
        # xdotool's --sync waits for the pointer to move, which it never does when it is there
        # already: that wait would end only after xdotool's own 15 s.
        out = self.run(["xdotool", "getmouselocation", "--shell"], check=False).stdout
        where = dict(line.split("=", 1) for line in out.split() if "=" in line)
        if (where.get("X"), where.get("Y")) != (str(x), str(y)):
            self.xdotool("mousemove", "--sync", x, y)

    def screenshot(self, path, window="root"):
        self.run(["import", "-window", str(window), str(path)])
        return Path(path)

    def opened(self):
        """Every call of the stand-in URL handler so far, as argument lists. A line still being
        written (no newline yet) is left for the next look."""
        lines = self.opened_log.read_text().split("\n")[:-1]
        return [json.loads(line) for line in lines if line]


def build_dir():
    return BUILD


def check(condition, message):
    if not condition:
        raise AssertionError(message)


# -- helpers shared by the start-up and channel tests -----------------------------------------

def wait_exit(process, timeout):
    """The process's exit status, or TimeoutError if it is still running after timeout s."""
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        raise TimeoutError(f"process {process.pid} still running after {timeout}s") from None


def window_name(desktop, window):
    return desktop.run(["xdotool", "getwindowname", str(window)], check=False).stdout.rstrip("\n")


def windows_of(desktop, pid, visible=True):
    """The X windows that a process owns (by _NET_WM_PID), visible ones only by default."""
    argv = ["xdotool", "search"]
    if visible:
        argv.append("--onlyvisible")
    argv += ["--pid", str(pid)]
    out = desktop.run(argv, check=False).stdout
    return [int(line) for line in out.split()]


def pixels(desktop, x, y, width, height):
    """The screen's pixels in a rectangle, as a list of (r, g, b) rows, read from an X screenshot
    of the root window (what a person sees there, other windows included)."""
    shot = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                           "+repage", "-depth", "8", "ppm:-"],
                          env=desktop.env, capture_output=True, check=True, timeout=30).stdout
    # P6 header: magic, width, height, maximum, each followed by white space.
    fields, at = [], 0
    while len(fields) < 4:
        while shot[at:at + 1].isspace():
            at += 1
        start = at
        while not shot[at:at + 1].isspace():
            at += 1
        fields.append(shot[start:at])
    at += 1
    got_width, got_height = int(fields[1]), int(fields[2])
    data = shot[at:at + got_width * got_height * 3]
    return [[tuple(data[(row * got_width + column) * 3:(row * got_width + column) * 3 + 3])
             for column in range(got_width)] for row in range(got_height)]


def share_of_colour(desktop, rect, colour, tolerance=40):
    """The share (0..1) of the rectangle's pixels within tolerance of colour in every channel."""
    rows = pixels(desktop, *rect)
    total = sum(len(row) for row in rows)
    near = sum(1 for row in rows for pixel in row
               if all(abs(a - b) <= tolerance for a, b in zip(pixel, colour)))
    return near / total if total else 0.0


def drag(desktop, start, end, ready=None, timeout=3, steps=12):
    """A left-button drag with the pointer, as a person makes it: press at start, move there in
    steps, release at end. With ready, the pointer lingers over the end (moving a pixel now and
    then, so the source asks the target again) until ready() is true or timeout s have passed."""
    desktop.move_pointer(*start)
    desktop.xdotool("mousedown", 1)
    time.sleep(0.2)
    (x0, y0), (x1, y1) = start, end
    for step in range(1, steps + 1):
        desktop.move_pointer(x0 + (x1 - x0) * step // steps, y0 + (y1 - y0) * step // steps)
        time.sleep(0.05)
    deadline = time.monotonic() + timeout
    wiggle = 0
    while ready is not None and not ready() and time.monotonic() < deadline:
        wiggle ^= 1
        desktop.move_pointer(x1 + wiggle, y1)
        time.sleep(0.1)
    time.sleep(0.2)
    desktop.xdotool("mouseup", 1)


def session_processes(session):
    """Pids of the live processes in a session (the program's own session holds every child it
    started)."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        # After the name: state, ppid, pgrp, session.
        if int(fields[3]) == session and fields[0] != "Z":
            found.append(int(entry.name))
    return found


def open_files(pid):
    """Paths of the files a process has open now."""
    paths = set()
    try:
        entries = list(Path(f"/proc/{pid}/fd").iterdir())
    except OSError:
        return paths
    for entry in entries:
        try:
            paths.add(os.readlink(entry))
        except OSError:
            pass
    return paths


def read_line(process, timeout):
    """The next line that a process started with capture writes to its standard output, as text;
    TimeoutError when none comes within timeout s."""
    import select
    stream = process.stdout
    deadline = time.monotonic() + timeout
    line = b""
    while not line.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([stream], [], [], left)[0]:
            raise TimeoutError(f"no line from process {process.pid} within {timeout}s")
        byte = os.read(stream.fileno(), 1)
        if not byte:
            raise EOFError(f"process {process.pid} closed its output")
        line += byte
    return line.decode(errors="replace").rstrip("\n")
