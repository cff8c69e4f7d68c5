"""The real player control, hosted by player_host_helper under Xvfb with openbox: it plays test
streams served on 127.0.0.1 (HTTP and RTSP) and a screenshot shows their pictures; full screen
comes and goes and leaves the host window as it was; dead addresses end in the player's Error
within bounded time while the host keeps running; hostile addresses never crash or hang it."""

import contextlib
import time

import pytest

import harness
import streams
from harness import check, wait_for
from player_host import (Host, average_colour, is_error, is_state, near, shape_of, video_box,
                         wait_colour)
from program_ui import FULL_SCREEN_TITLE, PLAYER_SIZE

FAIL_LIMIT = 15.0  # every dead address must be reported within this


@pytest.fixture(scope="module")
def desktop():
    """One desktop for every test here: each host the tests start ends with its test."""
    with harness.Desktop() as made:
        yield made


def test_plays_http_and_rtsp_and_full_screen_comes_back(desktop, measurements):
    clip = streams.make_clip()
    with streams.HttpServer(clip.parent) as http, streams.RtspServer() as rtsp:
        started = time.monotonic()
        with Host(desktop, http.url(clip.name)) as host:
            host.wait(is_state(3), 15, "HTTP playing")
            measurements["http: start to picture on screen (s)"] = round(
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
            measurements["full screen: picture after (s)"] = round(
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
            measurements["leaving full screen: picture after (s)"] = round(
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
            measurements["rtsp: address to picture on screen (s)"] = round(
                wait_colour(desktop, video_box(host), streams.RTSP_COLOUR, 10,
                            "the RTSP picture") - sent, 2)
            check(not any(is_error(t) for t in host.texts()), "no error on the way")

            since = host.mark()
            host.send("quit")
            host.wait(lambda text: text == "exit", 10, "a clean exit", since)
            check(host.process.wait(10) == 0, "the host exits with status 0")


def test_plays_while_hidden_and_shows_the_picture_once_visible(desktop, measurements):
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
            time.sleep(1.0)  # proves that nothing shows while it plays hidden
            check(not near(average_colour(desktop, video_box(host), desktop.scratch), colour),
                  f"{label}: a hidden player shows nothing")
            host.send("visible 1")
            shown = time.monotonic()
            measurements[f"shown after playing hidden, {label}: picture after (s)"] = round(
                wait_colour(desktop, video_box(host), colour, 10, f"{label}: the picture")
                - shown, 2)
            check(not any(is_error(t) for t in host.texts()), f"{label}: no error on the way")

            # Stopped, the player shows black, not the stream's last picture.
            left, top = host.player_area()
            since = host.mark()
            desktop.click(left + 36, top + PLAYER_SIZE[1] - 12)
            host.wait(is_state(1), 5, f"{label}: stopped by the bar's button", since)
            wait_colour(desktop, video_box(host), (0, 0, 0), 5, f"{label}: black once stopped")


def test_dead_addresses_end_in_error_in_bounded_time(desktop, measurements):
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
            measurements[f"{name}: to Error (s)"] = round(host.arrival(is_error, since) - sent, 2)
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
            measurements[f"{name}: to Error (s)"] = round(elapsed, 2)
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


def test_hostile_addresses_never_crash_or_hang(desktop, measurements):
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
        time.sleep(0.5)  # proves that no full-screen window comes, once the player has answered
        check(not desktop.find_windows(FULL_SCREEN_TITLE), "no full-screen window")
        since = host.mark()
        host.send("quit")
        host.wait(lambda text: text == "exit", 10, "a clean exit", since)
        check(host.process.wait(10) == 0, "the host exits with status 0")
