"""The player control on its own, hosted by player_host_helper: a window with the player in it,
driven by commands on the helper's standard input, its notifications read from its output; and
the screenshot measures that tell which picture the player shows. Every wait here is bounded."""

import subprocess
import threading
import time

import harness
from harness import check, wait_for

HELPER = harness.build_dir() / "tests" / "e2e" / "player_host_helper"
PLAYER_OFFSET = (30, 30)  # where the helper puts the player in its window


class Host:
    """One player_host_helper: commands on its standard input, its lines read as they come."""

    count = 0

    def __init__(self, desktop, url=None, hidden=False):
        argv = [str(HELPER)] + ([url] if url is not None else []) + (["hidden"] if hidden else [])
        Host.count += 1
        self.log = desktop.scratch / f"host-{Host.count}.log"
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen(argv, env=desktop.env, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=log,
                                            start_new_session=True)
        desktop.processes.append(self.process)
        self.desktop = desktop
        self.lines = []  # (monotonic time of arrival, text)
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        ready = self.wait(lambda text: text.startswith("ready "), 20, "the host window")
        self.window = int(ready.split()[1])

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None:
            # What the engine and Qt said, for whoever reads a failed run.
            noise = ("ALSA", "pw.conf", "libcuda", "XDG_RUNTIME_DIR")
            lines = [line for line in self.log.read_text(errors="replace").splitlines()
                     if not any(word in line for word in noise)]
            print(f"--- {self.log.name}, last lines:\n" + "\n".join(lines[-15:]), flush=True)
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(5)
        return False

    def _read(self):
        for raw in self.process.stdout:
            text = raw.decode("utf-8", "replace").rstrip("\n")
            _, _, what = text.partition(" ")
            with self.lock:
                self.lines.append((time.monotonic(), what))

    def mark(self):
        with self.lock:
            return len(self.lines)

    def wait(self, predicate, timeout, what, since=0):
        def seen():
            with self.lock:
                return next((text for _, text in self.lines[since:] if predicate(text)), None)

        def found():
            text = seen()
            if text is None and self.process.poll() is not None:
                # Its last lines may still be on their way through the pipe when it has ended
                # (its exit line always is): they count once the reader has them all.
                self.reader.join(5)
                text = seen()
                check(text is not None, f"the host ended while waiting for {what}")
            return text
        return wait_for(found, timeout, what=what)

    def arrival(self, predicate, since=0):
        with self.lock:
            return next((arrived for arrived, text in self.lines[since:] if predicate(text)), None)

    def texts(self, since=0):
        with self.lock:
            return [text for _, text in self.lines[since:]]

    def send(self, command):
        self.process.stdin.write(command.encode("utf-8") + b"\n")
        self.process.stdin.flush()

    def query(self):
        since = self.mark()
        self.send("query")
        return self.wait(lambda text: text.startswith("fullscreen "), 5, "an answer", since)

    def open(self, url):
        """Gives the player an address; returns the index of the lines that follow."""
        since = self.mark()
        self.send("urlhex " + url.encode("utf-8").hex())
        return since

    def player_area(self):
        x, y, _, _ = self.desktop.geometry(self.window)
        return x + PLAYER_OFFSET[0], y + PLAYER_OFFSET[1]


def average_colour(desktop, box, scratch):
    """Mean RGB of a box (x, y, width, height) of the screen."""
    shot = desktop.screenshot(scratch / "screen.png")
    x, y, width, height = box
    out = desktop.run(["convert", str(shot), "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                       "-resize", "1x1!", "-format",
                       "%[fx:int(255*r+.5)],%[fx:int(255*g+.5)],%[fx:int(255*b+.5)]",
                       "info:"]).stdout
    return tuple(int(part) for part in out.strip().split(","))


def near(colour, expected, tolerance=45):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def wait_colour(desktop, box, expected, timeout, what):
    seen = []

    def shows():
        colour = average_colour(desktop, box, desktop.scratch)
        seen.append(colour)
        return near(colour, expected)
    try:
        wait_for(shows, timeout, interval=0.2, what=what)
    except TimeoutError:
        raise AssertionError(f"{what}: expected about {expected}, last seen {seen[-3:]}")
    return time.monotonic()


def video_box(host):
    left, top = host.player_area()
    # The middle of the video, well clear of the control bar at the bottom.
    return left + 107, top + 60, 200, 150


def shape_of(desktop, window):
    return desktop.run(["xwininfo", "-shape", "-id", str(window)]).stdout.split("Shape")[-1]


def is_state(number):
    return lambda text: text == f"state {number}"


def is_error(text):
    return text == "error"
