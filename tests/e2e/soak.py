"""The soak: the program plays for a long time on a private desktop, switching channel every few
seconds with the open-address command, round a ring of streams on 127.0.0.1 where some play and
some fail (a 404, a refused port, a stream that stops after 3 s, one that stalls and is left
while still connecting). Prints the program's memory at the start and at the end, the number of
switches, the failures the player's bar showed, how many streams showed their picture, and the
crashes (a crashed program is started again, so the soak goes on).

    VEVEDOVODO_BUILD_DIR=build-soak /usr/bin/python3 tests/e2e/soak.py [SECONDS] [INTERVAL]

scripts/soak.sh builds the program and runs this for an hour; it is not part of the tests."""

import sys
import time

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


if __name__ == "__main__":
    sys.exit(main())
