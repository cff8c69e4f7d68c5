"""Measures, from outside, how soon a live stream's picture comes back after its server breaks:
the real player (in player_host_helper) plays an HTTP and an RTSP stream through
fault_server.OutageProxy, which cuts every connection and refuses new ones for OUTAGE seconds;
for each cut, the time until the bar reads "正在播放" again and until a screenshot shows the
stream's colour in the picture again. Then one long outage, to measure the player's CPU while it
waits between attempts. Prints the figures; asserts nothing (it is a measurement, not a test).

    VEVEDOVODO_BUILD_DIR=build /usr/bin/python3 tests/e2e/reconnect_timing.py [ROUNDS [OUTAGE]]
"""

import os
import statistics
import sys
import time
from pathlib import Path

import fault_server
import harness
import streams
from reliability import PLAYING
from player_host import Host, average_colour, near, video_box

LONG_OUTAGE = 40


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def picture_back(desktop, host, colour, timeout=30):
    """Monotonic time when the picture, gone dark after the break, shows the colour again
    (polled by screenshots, each taking about 0.1 s)."""
    deadline = time.monotonic() + timeout
    gone = False
    while time.monotonic() < deadline:
        taken = time.monotonic()
        shows = near(average_colour(desktop, video_box(host), desktop.scratch), colour)
        gone = gone or not shows
        if gone and shows:
            return taken
    return None


def measure(desktop, name, port, scheme, path, colour, rounds, outage):
    rows = []
    with fault_server.OutageProxy(port, outage=outage) as proxy, \
            Host(desktop, proxy.url(scheme, path)) as host:
        host.wait(lambda text: text == "status " + PLAYING, 30, f"{name} playing")
        for made in range(1, rounds + 1):
            time.sleep(3)  # the stream settles
            since = host.mark()
            proxy.cut()
            harness.wait_for(lambda: len(proxy.times("cut")) == made, 5, what="the cut")
            cut = proxy.times("cut")[-1]
            shown = picture_back(desktop, host, colour)
            host.wait(lambda text: text == "status " + PLAYING, 60, "playing again", since)
            bar = host.arrival(lambda text: text == "status " + PLAYING, since) - cut
            rows.append((bar, None if shown is None else shown - cut))
            print(f"  {name}: bar 正在播放 after {bar:.2f}s, picture after "
                  f"{'never' if shown is None else f'{shown - cut:.2f}s'}", flush=True)
        # One long outage: the player's CPU while it waits for its next attempts.
        time.sleep(3)
        proxy.outage = LONG_OUTAGE
        proxy.cut()
        harness.wait_for(lambda: len(proxy.times("cut")) == rounds + 1, 5, what="the long cut")
        time.sleep(2)
        first, began = cpu_seconds(host.process.pid), time.monotonic()
        time.sleep(LONG_OUTAGE - 6)
        used, lasted = cpu_seconds(host.process.pid) - first, time.monotonic() - began
    return rows, used, lasted


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    outage = float(sys.argv[2]) if len(sys.argv) > 2 else 3.0
    clip = streams.make_clip(seconds=120)
    results = {}
    with harness.Desktop() as desktop, streams.HttpServer(clip.parent) as http, \
            streams.RtspServer() as rtsp:
        for name, port, scheme, path, colour in (
                ("HTTP", http.port, "http", "/" + clip.name, streams.HTTP_COLOUR),
                ("RTSP", rtsp.port, "rtsp", "/live", streams.RTSP_COLOUR)):
            results[name] = measure(desktop, name, port, scheme, path, colour, rounds, outage)
    print(f"outage of {outage:.0f}s, {rounds} rounds each; load average "
          f"{open('/proc/loadavg').read().split()[0]}")
    for name, (rows, used, lasted) in results.items():
        bars = [bar for bar, _ in rows]
        pictures = [shown for _, shown in rows if shown is not None]
        print(f"  {name}: from the cut to 正在播放 median {statistics.median(bars):.2f}s "
              f"(range {min(bars):.2f}-{max(bars):.2f}); to the picture median "
              f"{statistics.median(pictures) if pictures else float('nan'):.2f}s "
              f"(range {min(pictures, default=0):.2f}-{max(pictures, default=0):.2f}), "
              f"{len(rows) - len(pictures)} never")
        print(f"  {name}: CPU while waiting to reconnect: {used:.2f}s over {lasted:.0f}s = "
              f"{100 * used / lasted:.2f} % of a core")


if __name__ == "__main__":
    main()
