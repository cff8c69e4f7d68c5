"""The real player control, hosted by player_host_helper under Xvfb with openbox: it plays test
streams served on 127.0.0.1 (HTTP and RTSP) and a screenshot shows their pictures; full screen
comes and goes and leaves the host window as it was; dead addresses end in the player's Error
within bounded time while the host keeps running; hostile addresses never crash or hang it."""

import contextlib
import subprocess
import sys
import threading
import time
import traceback

import harness
import streams
from harness import check, wait_for

HELPER = harness.build_dir() / "tests" / "e2e" / "player_host_helper"
PLAYER_OFFSET = (30, 30)  # where the helper puts the player in its window
PLAYER_SIZE = (415, 313)
FAIL_LIMIT = 15.0  # every dead address must be reported within this
FULL_SCREEN_TITLE = "Tavro网络电视"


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
        threading.Thread(target=self._read, daemon=True).start()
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
        def found():
            with self.lock:
                for arrived, text in self.lines[since:]:
                    if predicate(text):
                        return text
            check(self.process.poll() is None, f"the host ended while waiting for {what}")
            return None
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


def test_plays_http_and_rtsp_and_full_screen_comes_back(desktop, results):
    clip = streams.make_clip()
    with streams.HttpServer(clip.parent) as http, streams.RtspServer() as rtsp:
        started = time.monotonic()
        with Host(desktop, http.url(clip.name)) as host:
            host.wait(is_state(3), 15, "HTTP playing")
            results["http: start to picture on screen (s)"] = round(
                wait_colour(desktop, video_box(host), streams.HTTP_COLOUR, 10,
                            "the HTTP picture") - started, 2)
            check("status 正在播放" in host.texts(), "the bar says it is playing")

            # Full screen: our own window over the whole screen, with the picture.
            before = desktop.geometry(host.window)
            shape_before = shape_of(desktop, host.window)
            host.send("fullscreen 1")
            full = desktop.wait_window(FULL_SCREEN_TITLE, 10)
            check(desktop.geometry(full) == (0, 0, *desktop.size),
                  f"full screen covers the screen: {desktop.geometry(full)}")
            width, height = desktop.size
            centre = (width // 2 - 100, height // 2 - 100, 200, 200)
            entered = time.monotonic()
            results["full screen: picture after (s)"] = round(
                wait_colour(desktop, centre, streams.HTTP_COLOUR, 10, "the picture full screen")
                - entered, 2)
            host.send("fullscreen 1")  # a second time changes nothing
            check(host.query().startswith("fullscreen 1"), "still full screen")
            check(len(desktop.find_windows(FULL_SCREEN_TITLE)) == 1, "one full-screen window")

            # Esc leaves it, and the host window is as it was: place, size and shape.
            desktop.xdotool("windowactivate", "--sync", full)
            desktop.xdotool("key", "Escape")
            wait_for(lambda: not desktop.find_windows(FULL_SCREEN_TITLE), 10,
                     what="full screen gone")
            check(host.query().startswith("fullscreen 0"), "the player says full screen is off")
            check(desktop.geometry(host.window) == before, "the window is where it was")
            check(shape_of(desktop, host.window) == shape_before, "the window keeps its shape")
            left = time.monotonic()
            results["leaving full screen: picture after (s)"] = round(
                wait_colour(desktop, video_box(host), streams.HTTP_COLOUR, 10,
                            "the picture back home") - left, 2)

            # A double click on the video enters full screen, another one leaves it.
            x, y, w, h = video_box(host)
            desktop.xdotool("mousemove", "--sync", x + w // 2, y + h // 2)
            desktop.xdotool("click", "--repeat", "2", "--delay", "80", "1")
            wait_for(lambda: desktop.find_windows(FULL_SCREEN_TITLE), 10,
                     what="full screen by a double click")
            desktop.xdotool("mousemove", "--sync", width // 2, height // 2)
            desktop.xdotool("click", "--repeat", "2", "--delay", "80", "1")
            wait_for(lambda: not desktop.find_windows(FULL_SCREEN_TITLE), 10,
                     what="full screen left by a double click")
            check(host.query().startswith("fullscreen 0"), "full screen is off")
            check(desktop.geometry(host.window) == before, "the window is where it was")

            # The bar's own button, at its right end, does the same both ways.
            left, top = host.player_area()
            desktop.click(left + PLAYER_SIZE[0] - 12, top + PLAYER_SIZE[1] - 12)
            wait_for(lambda: desktop.find_windows(FULL_SCREEN_TITLE), 10,
                     what="full screen by the bar's button")
            desktop.click(width - 12, height - 12)
            wait_for(lambda: not desktop.find_windows(FULL_SCREEN_TITLE), 10,
                     what="full screen left by the bar's button")
            check(desktop.geometry(host.window) == before, "the window is where it was")

            # A right click over the video opens the player's own menu; Esc closes it.
            shown = set(desktop.find_windows(".*"))
            desktop.click(x + w // 2, y + h // 2, button=3)
            wait_for(lambda: set(desktop.find_windows(".*")) - shown, 5, what="the player's menu")
            desktop.xdotool("key", "Escape")
            wait_for(lambda: not set(desktop.find_windows(".*")) - shown, 5, what="menu closed")

            # The same engine takes the next address: RTSP.
            since = host.open(rtsp.url())
            sent = time.monotonic()
            host.wait(is_state(3), 15, "RTSP playing", since)
            results["rtsp: address to picture on screen (s)"] = round(
                wait_colour(desktop, video_box(host), streams.RTSP_COLOUR, 10,
                            "the RTSP picture") - sent, 2)
            check(not any(is_error(t) for t in host.texts()), "no error on the way")

            since = host.mark()
            host.send("quit")
            host.wait(lambda text: text == "exit", 10, "a clean exit", since)
            check(host.process.wait(10) == 0, "the host exits with status 0")


def test_plays_while_hidden_and_shows_the_picture_once_visible(desktop, results):
    # The main window keeps its player hidden until the first play command, and a file dropped
    # before that already plays: the video must appear as soon as the player is shown, also for
    # a stream without sound, which has nothing else to play while the video waits.
    sound = streams.make_clip()
    silent = streams.make_clip("silent-yellow", (220, 220, 0), seconds=30, audio=False)
    for label, clip, colour in (("with sound", sound, streams.HTTP_COLOUR),
                                ("video only", silent, (220, 220, 0))):
        with streams.HttpServer(clip.parent) as http, \
                Host(desktop, http.url(clip.name), hidden=True) as host:
            host.wait(is_state(3), 15, f"{label}: playing while hidden")
            time.sleep(1.0)
            check(not near(average_colour(desktop, video_box(host), desktop.scratch), colour),
                  f"{label}: a hidden player shows nothing")
            host.send("visible 1")
            shown = time.monotonic()
            results[f"shown after playing hidden, {label}: picture after (s)"] = round(
                wait_colour(desktop, video_box(host), colour, 10, f"{label}: the picture")
                - shown, 2)
            check(not any(is_error(t) for t in host.texts()), f"{label}: no error on the way")

            # Stopped, the player shows black, not the stream's last picture.
            left, top = host.player_area()
            since = host.mark()
            desktop.click(left + 36, top + PLAYER_SIZE[1] - 12)
            host.wait(is_state(1), 5, f"{label}: stopped by the bar's button", since)
            wait_colour(desktop, video_box(host), (0, 0, 0), 5, f"{label}: black once stopped")


def test_dead_addresses_end_in_error_in_bounded_time(desktop, results):
    clip = streams.make_clip()
    with streams.SilentServer() as silent, streams.HttpServer(clip.parent) as http, \
            contextlib.ExitStack() as stack:
        closed = streams.closed_port()
        # The failures replace a stream that plays: its picture must not stay behind.
        host = stack.enter_context(Host(desktop, http.url(clip.name)))
        host.wait(is_state(3), 15, "HTTP playing")
        wait_colour(desktop, video_box(host), streams.HTTP_COLOUR, 10, "the HTTP picture")
        for name, url in [("closed port http", f"http://127.0.0.1:{closed}/live.ts"),
                          ("closed port rtsp", f"rtsp://127.0.0.1:{closed}/live"),
                          ("closed port mms", f"mms://127.0.0.1:{closed}/live")]:
            since = host.open(url)
            sent = time.monotonic()
            host.wait(is_error, 3, f"{name}: the player's error", since)
            results[f"{name}: to Error (s)"] = round(host.arrival(is_error, since) - sent, 2)
            check(host.query(), "the host still answers")
        check("status 无法打开: 连接被拒绝" in host.texts(), "the bar says why")
        wait_colour(desktop, video_box(host), (0, 0, 0), 5, "no picture left after a failure")

        # Silent servers take longest; three hosts wait at the same time.
        slow = [("silent http", f"http://127.0.0.1:{silent.port}/live.ts"),
                ("silent rtsp", f"rtsp://127.0.0.1:{silent.port}/live"),
                ("silent mms", f"mms://127.0.0.1:{silent.port}/live")]
        waiting = [(name, url, stack.enter_context(Host(desktop))) for name, url in slow]
        sent = {}
        for name, url, other in waiting:
            other.open(url)
            sent[name] = time.monotonic()
        for name, _, other in waiting:
            other.wait(is_error, FAIL_LIMIT + 1, f"{name}: the player's error")
            elapsed = other.arrival(is_error) - sent[name]
            results[f"{name}: to Error (s)"] = round(elapsed, 2)
            check(elapsed <= FAIL_LIMIT, f"{name}: error after {elapsed:.1f}s")
            check(other.query(), "the host still answers")
            # The host reads the bar every 50 ms, so its text may come a little after the
            # notification.
            other.wait(lambda text: text.startswith("status 无法打开"), 5,
                       f"{name}: the bar to say it failed")

        # After all that, the next channel plays normally, even when its address is set from
        # inside the Error notification of a failing one.
        since = host.mark()
        host.send("onerror " + http.url(clip.name))
        host.open(f"http://127.0.0.1:{closed}/live.ts")
        host.wait(is_state(3), 15, "a good address playing after the failures", since)
        after = host.texts(since)
        states = [text for text in after[after.index("error"):] if text.startswith("state ")]
        check(states[:2] == ["state 1", "state 9"] and states[-1] == "state 3",
              f"the failure is told before the new address: {states}")
        wait_colour(desktop, video_box(host), streams.HTTP_COLOUR, 10, "the picture")
        host.send("quit")
        check(host.process.wait(10) == 0, "the host exits with status 0")


def test_hostile_addresses_never_crash_or_hang(desktop, results):
    closed = streams.closed_port()
    with Host(desktop, "-") as host:
        huge = f"http://127.0.0.1:{closed}/" + "a" * (1 << 20)
        for url in ["", ">>", "-v --vo=x11", "--", "\x01\x1b[2J\x7f", "fd://0",
                    "av://v4l2:/dev/video0", "rtsp://127.0.0.1:%d/\x00x" % closed]:
            host.open(url)
            check(host.query(), f"answers after {url!r}")
        # Bytes that are not UTF-8 reach the player as whatever Qt decodes them to.
        since = host.mark()
        host.send("urlhex " + (b"http://127.0.0.1:%d/\xff\xfe\xc3(" % closed).hex())
        host.wait(is_error, 5, "invalid UTF-8: the player's error", since)
        since = host.open(huge)
        host.wait(is_error, 10, "a 1 MB address: the player's error", since)
        check(f"url-length {len(huge)}" in host.query(), "the whole address was kept")

        host.open("")
        host.send("fullscreen 1")  # nothing plays: nothing to show on the whole screen
        check(host.query().startswith("fullscreen 0"),
              "full screen with nothing playing is ignored")
        time.sleep(0.5)
        check(not desktop.find_windows(FULL_SCREEN_TITLE), "no full-screen window")
        since = host.mark()
        host.send("quit")
        host.wait(lambda text: text == "exit", 10, "a clean exit", since)
        check(host.process.wait(10) == 0, "the host exits with status 0")


def main():
    tests = [test_plays_http_and_rtsp_and_full_screen_comes_back,
             test_plays_while_hidden_and_shows_the_picture_once_visible,
             test_dead_addresses_end_in_error_in_bounded_time,
             test_hostile_addresses_never_crash_or_hang]
    passed = failed = 0
    results = {}
    with harness.Desktop() as desktop:
        for test in tests:
            began = time.monotonic()
            try:
                test(desktop, results)
                passed += 1
                print(f"PASS {test.__name__} ({time.monotonic() - began:.1f}s)", flush=True)
            except Exception:
                failed += 1
                print(f"FAIL {test.__name__}", flush=True)
                traceback.print_exc()
    for name, value in results.items():
        print(f"  {name}: {value}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
