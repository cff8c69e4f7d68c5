"""The soak: the program plays for a long time on a private desktop, switching channel every few
seconds with the open-address command, round a ring of streams on 127.0.0.1 where some play and
some fail (a 404, a refused port, a stream that stops after 3 s, one that stalls and is left
while still connecting). Prints the program's memory at the start and at the end, the number of
switches, the failures the player's bar showed, how many streams showed their picture, and the
crashes (a crashed program is started again, so the soak goes on).

    VEVEDOVODO_BUILD_DIR=build-soak /usr/bin/python3 tests/e2e/soak.py [SECONDS] [INTERVAL]

With --outages it soaks the other way: one live channel, given on the command line and never
touched again, while its server (fault_server.OutageProxy) cuts every connection and refuses new
ones for OUTAGE seconds every EVERY seconds. Prints, for every outage, how long the picture took to
come back; the outages that needed a person (no picture within a minute); memory at the start and
the end; the program's CPU while it waited to reconnect; and whether the caption still names the
channel at the end.

    ... soak.py --outages [SECONDS [EVERY [OUTAGE]]]     (defaults 1800, 60 and 3)

scripts/soak.sh builds the program and runs this for an hour; it is not part of the tests."""

import os
import re
import sys
import time
from pathlib import Path

import fault_server
import streams
from program_ui import main_window, shows
from reliability import PLAYING, Probe, ReadableDesktop, failed, open_address, rss_mib

# The engine's decoder threads fill malloc arenas of their own during the first rounds; memory
# "at the start" is taken once that is over, and the first figures are printed too.
WARM_UP_ROUNDS = 3
# Channels in the ring (see ring()); the soak ends on a whole round, up to one round late.
RING_LENGTH = 6


def ring(good, rtsp, faults, clip):
    """(name, address, colour shown when it plays or None)."""
    return [
        ("http", good.url(clip.name), streams.HTTP_COLOUR),
        ("404", faults.url("/404"), None),
        ("rtsp", rtsp.url(), streams.RTSP_COLOUR),
        ("stops after 3 s", faults.url("/stops.ts"), None),
        ("refused", f"http://127.0.0.1:{streams.closed_port()}/live.ts", None),
        ("stalls (left while connecting)", faults.url("/stall.ts"), None),
    ]


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 3600
    interval = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    # The test servers stop by themselves; here they must outlive the soak, and no longer.
    lifetime = int(seconds + RING_LENGTH * interval + 120)
    fault_server.LIFETIME = lifetime
    fault_server.CONNECTION_LIMIT = lifetime * 4
    clip = streams.make_clip(seconds=60)
    figures = {"switches": 0, "failures shown": 0, "pictures shown": 0, "crashes": 0}
    tally = {}  # channel: [switches, failures shown, pictures shown]
    samples = []
    with streams.HttpServer(clip.parent, lifetime=lifetime) as good, \
            streams.RtspServer(lifetime=lifetime) as rtsp, \
            fault_server.FaultServer(clip) as faults, ReadableDesktop(tray=True) as desktop:
        channels = ring(good, rtsp, faults, clip)
        assert len(channels) == RING_LENGTH
        program = probe = window = None
        start_rss = None
        began = time.monotonic()
        try:
            # Whole rounds only: memory at the end is then taken at the same place in the ring
            # as at the start (the stalling stream connecting, nothing playing), not compared
            # with a moment when a stream happens to play and holds its buffers.
            while (time.monotonic() - began < seconds
                   or figures["switches"] % len(channels) != 0):
                if program is None or program.poll() is not None:
                    if program is not None:
                        figures["crashes"] += 1
                        print(f"  the program ended with status {program.poll()} after "
                              f"{figures['switches']} switches; starting it again", flush=True)
                        probe.close()
                    program = desktop.start_program(capture=False)
                    window = main_window(desktop, program)
                    probe = Probe(desktop, program.pid, patience=30)
                    probe.watch(lifetime)
                name, address, colour = channels[figures["switches"] % len(channels)]
                mark = probe.mark()
                switched = time.monotonic()
                try:
                    entered = open_address(desktop, program, window, address)
                except Exception as error:
                    print(f"  switch {figures['switches'] + 1} to {name}: {error}", flush=True)
                    if program.poll() is None:
                        raise
                    continue
                figures["switches"] += 1
                seen_picture = False
                while time.monotonic() - switched < interval:
                    if colour is not None and not seen_picture and PLAYING in \
                            [text for _, text in probe.since(mark)]:
                        seen_picture = shows(desktop, window, colour)
                    time.sleep(0.5)
                # What the bar said about this address: from the moment it was entered (a failure
                # of the address before it may still arrive while the box is open).
                shown = [text for at_, text in probe.since(mark) if at_ >= entered]
                failure = any(failed(text) for text in shown)
                figures["failures shown"] += failure
                figures["pictures shown"] += seen_picture
                counts = tally.setdefault(name, [0, 0, 0])
                counts[0] += 1
                counts[1] += failure
                counts[2] += seen_picture
                if program.poll() is None:
                    rss = rss_mib(program.pid)
                    samples.append((time.monotonic() - began, rss))
                    if figures["switches"] == WARM_UP_ROUNDS * len(channels):
                        start_rss = rss
                        print(f"  memory at the start (after {WARM_UP_ROUNDS} rounds of "
                              f"{len(channels)} channels): {rss:.1f} MiB", flush=True)
                    if figures["switches"] % len(channels) == 0:
                        print(f"  {time.monotonic() - began:6.0f}s  {figures['switches']} "
                              f"switches, RSS {rss:.1f} MiB, {figures['failures shown']} "
                              f"failures shown, {figures['crashes']} crashes", flush=True)
        finally:
            if probe is not None:
                probe.close()
            end_rss = rss_mib(program.pid) if program and program.poll() is None else None
            if program is not None and program.poll() is None:
                program.terminate()
                program.wait(10)
    print(f"soak of {seconds:.0f}s, a switch every {interval:.0f}s over {len(channels)} channels "
          f"({sum(1 for c in channels if c[2])} that play)")
    if samples:
        first_round = samples[min(len(channels), len(samples)) - 1][1]
        print(f"  memory after the first switch {samples[0][1]:.1f} MiB, after the first round "
              f"{first_round:.1f} MiB")
    if start_rss is not None and end_rss is not None:
        print(f"  memory at the start: {start_rss:.1f} MiB, at the end: {end_rss:.1f} MiB, "
              f"growth {end_rss - start_rss:+.1f} MiB (goal: under 10 MiB)")
    for key, value in figures.items():
        print(f"  {key}: {value}")
    for name, (count, failures, pictures) in tally.items():
        print(f"    {name}: {count} switches, {failures} failures shown, {pictures} pictures")
    highest = max(rss for _, rss in samples) if samples else 0
    print(f"  highest memory: {highest:.1f} MiB")
    return 1 if figures["crashes"] else 0


RECONNECTING = re.compile(r"^信号中断，正在重新连接…")
# An outage whose picture is not back within this needs a person to pick the channel again.
NEEDS_A_PERSON = 60


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def outage_soak(seconds, every, outage):
    lifetime = int(seconds + every + 120)
    clip = streams.make_clip(seconds=120)
    samples = []
    # Seconds of the program's CPU and of wall time: while the bar says it reconnects (its
    # attempts included, the last one starting the stream), and while it only waits: from 1.5 s
    # after a cut (the break is known and the first attempt refused by then) until the server is
    # back. Each reading of the bar is answered on the program's window thread, so in every other
    # outage the reader rests while the program waits, and the waiting is counted apart.
    reconnecting = [0.0, 0.0]
    waiting = [0.0, 0.0]
    waiting_unread = [0.0, 0.0]
    with streams.HttpServer(clip.parent, lifetime=lifetime) as good, \
            fault_server.OutageProxy(good.port, every=every, outage=outage,
                                     lifetime=lifetime) as proxy, \
            ReadableDesktop(tray=True) as desktop:
        address = proxy.url("http", "/" + clip.name)
        program = desktop.start_program(address, capture=False)
        window = main_window(desktop, program)
        probe = Probe(desktop, program.pid, patience=30)
        probe.watch(lifetime)
        began = time.monotonic()
        try:
            probe.wait_status(lambda text: text == PLAYING, 30, "the channel to play")
            caption = probe.ask("caption")["caption"]
            start_rss = None
            last_cpu, last_at, last_text = cpu_seconds(program.pid), time.monotonic(), None
            unread = False
            pictures_checked = set()
            while time.monotonic() - began < seconds and program.poll() is None:
                time.sleep(0.1)
                changes = probe.since(0)
                text = changes[-1][1] if changes else None
                cpu, now = cpu_seconds(program.pid), time.monotonic()
                if text and last_text and RECONNECTING.match(text) and \
                        RECONNECTING.match(last_text):
                    reconnecting[0] += cpu - last_cpu
                    reconnecting[1] += now - last_at
                cuts = proxy.times("cut")
                backs = proxy.times("back")
                if cuts and len(backs) < len(cuts) and last_at >= cuts[-1] + 1.5:
                    bucket = waiting_unread if unread else waiting
                    bucket[0] += cpu - last_cpu
                    bucket[1] += now - last_at
                unread = bool(cuts) and len(backs) < len(cuts) and len(cuts) % 2 == 1 and \
                    now >= cuts[-1] + 1.5
                probe.rest(unread)
                last_cpu, last_at, last_text = cpu, now, text
                # The picture itself, once per outage, after the bar says it plays again.
                if cuts and text == PLAYING and len(cuts) not in pictures_checked:
                    pictures_checked.add(len(cuts))
                    samples.append((now - began, rss_mib(program.pid),
                                    shows(desktop, window, streams.HTTP_COLOUR)))
                    if len(cuts) == 2 and start_rss is None:
                        start_rss = samples[-1][1]
                        print(f"  memory at the start (after 2 outages): {start_rss:.1f} MiB",
                              flush=True)
                    if len(cuts) % 5 == 0:
                        print(f"  {now - began:6.0f}s  {len(cuts)} outages, RSS "
                              f"{samples[-1][1]:.1f} MiB", flush=True)
            changes = probe.since(0)
            end_caption = probe.ask("caption")["caption"] if program.poll() is None else None
            end_rss = rss_mib(program.pid) if program.poll() is None else None
            ended = program.poll()
        finally:
            probe.close()
            if program.poll() is None:
                program.terminate()
                program.wait(10)
        cuts = proxy.times("cut")
    returns = []
    manual = 0
    for index, cut in enumerate(cuts):
        following = cuts[index + 1] if index + 1 < len(cuts) else float("inf")
        back = next((at for at, text in changes if cut < at < following and text == PLAYING),
                    None)
        if back is None or back - cut > NEEDS_A_PERSON:
            if following != float("inf") or began + seconds - cut > NEEDS_A_PERSON:
                manual += 1
            continue
        returns.append(back - cut)
    failures = sorted({text for _, text in changes if failed(text)})
    print(f"outage soak of {seconds:.0f}s: an outage of {outage:.0f}s every {every:.0f}s, "
          f"{len(cuts)} outages, the program started once and never touched")
    if returns:
        ordered = sorted(returns)
        print(f"  picture back after the cut: median {ordered[len(ordered) // 2]:.2f}s, "
              f"slowest {ordered[-1]:.2f}s, fastest {ordered[0]:.2f}s over {len(returns)}")
    print(f"  outages that needed a person: {manual}")
    print(f"  pictures seen after outages: {sum(1 for *_, seen in samples if seen)} of "
          f"{len(samples)}")
    print(f"  failures shown: {failures or 'none'}")
    print(f"  caption at the start {caption!r}, at the end {end_caption!r}")
    if start_rss is not None and end_rss is not None:
        print(f"  memory at the start: {start_rss:.1f} MiB, at the end: {end_rss:.1f} MiB, "
              f"growth {end_rss - start_rss:+.1f} MiB (goal: under 5 MiB)")
    if reconnecting[1] > 0:
        print(f"  CPU while the bar says it reconnects (attempts included): {reconnecting[0]:.2f} "
              f"s over {reconnecting[1]:.1f} s = {100 * reconnecting[0] / reconnecting[1]:.2f} % "
              f"of a core")
    for label, (busy, span) in (("the screen reader reading the bar 10 times a second",
                                 waiting),
                                ("no screen reader (every other outage)", waiting_unread)):
        if span > 0:
            print(f"  CPU while it waits for the server (from 1.5 s after each cut until it is "
                  f"back), {label}: {busy:.2f} s over {span:.1f} s = "
                  f"{100 * busy / span:.2f} % of a core (goal: under 1 %)")
    print(f"  the program {'ran to the end' if ended is None else f'ended with status {ended}'}")
    return 1 if manual or failures or ended is not None else 0


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--outages":
        numbers = [float(value) for value in sys.argv[2:]]
        defaults = [1800, 60, 3]
        sys.exit(outage_soak(*(numbers + defaults[len(numbers):])[:3]))
    sys.exit(main())
