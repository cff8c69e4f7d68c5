"""The real program against broken servers (tests/e2e/fault_server.py), each address given with
the open-address command as a user types it: the program keeps running, its window answers (the
command menu opens within 100 ms while the broken stream is being handled), the player's bar shows
the failure within 15 s, memory stays bounded, and the next address plays normally.

The bar is read the way a screen reader reads it (over AT-SPI); the picture from a screenshot."""

import time

import fault_server
import harness
import streams
from harness import check
from program_ui import MENU_ZONE, at, exit_from_menu, main_window, wait_shows, NOTICE_1, NOTICE_2, \
    wait_opened
from reliability import PLAYING, MenuTimer, Probe, ReadableDesktop, failed, open_address, \
    reconnecting, rss_mib

# Bounds that the issue sets. The failure bound is checked as it is: the player's watchdog gives
# up at 12 s, which leaves the slowest faults about 3 s to spare. The menu's 100 ms: a click is
# answered in 0-25 ms here, and with a compiler busy on both cores beside the test the slowest of
# 60 clicks took 38 ms. The bound is held against the best of three clicks, so that one click
# meeting the scheduler at a bad moment does not fail the run, while a window thread that is really
# busy (a stuck engine call) fails all three.
FAILURE_LIMIT = 15.0
MENU_LIMIT = 0.100
MENU_TRIES = 3
# Memory: a broken stream may make the engine hold more (its demuxer cache, the decoder's frames),
# but never without bound: measured while each fault is shown and after the next address plays,
# the program stays within this of what it had playing at the start (measured: +1 MiB; +41 to
# +47 MiB before the allocator kept large blocks out of its heaps, which this bound would catch).
GROWTH_LIMIT_MIB = 24


def menu_response(timer, desktop, window):
    x, y = at(desktop, window, MENU_ZONE)
    return [timer.menu_after_click(x, y) for _ in range(MENU_TRIES)]


def play_good(desktop, program, window, probe, address):
    mark = probe.mark()
    open_address(desktop, program, window, address)
    probe.wait_status(lambda text: text == PLAYING, 15, "the next address to play", mark)
    wait_shows(desktop, window, streams.HTTP_COLOUR)


def run_fault(desktop, program, window, probe, timer, faults, case):
    """Gives the program one broken address; returns what was seen and the problems found."""
    name, address, expected, clock_event = case
    problems = []
    mark = probe.mark()
    given = open_address(desktop, program, window, address)
    # The window answers while the broken stream is being handled.
    time.sleep(1.0)
    menu = menu_response(timer, desktop, window)
    text, seen = probe.wait_status(lambda status: failed(status) or reconnecting(status),
                                   FAILURE_LIMIT + 20, "the bar to show the failure", mark)
    start = given if clock_event is None else faults.last_event(*clock_event)
    check(start is not None, f"the server never turned bad ({clock_event})")
    took = seen - start
    check(program.poll() is None, f"the program ended with status {program.poll()}")
    during = rss_mib(program.pid)
    shown = [text for _, text in probe.since(mark)]
    if not text.startswith(expected):
        problems.append(f"the bar read {text!r}, expected {expected!r}…; it said {shown}")
    if took > FAILURE_LIMIT:
        problems.append(f"the failure showed after {took:.1f}s")
    if min(menu) > MENU_LIMIT:
        problems.append(f"the menu took {[round(m * 1000) for m in menu]} ms")
    return {"name": name, "text": text, "took": took, "menu": menu, "during": during}, problems


def test_broken_servers_are_reported_and_the_next_address_plays():
    clip = streams.make_clip()
    rows, problems = [], []
    with fault_server.FaultServer(clip) as faults, streams.HttpServer(clip.parent) as good, \
            ReadableDesktop(tray=True) as desktop:
        program = desktop.start_program()
        window = main_window(desktop, program)
        probe = Probe(desktop, program.pid)
        probe.watch()
        timer = MenuTimer(desktop)
        try:
            # A stream that plays: the baseline for memory, and the first fault replaces it.
            play_good(desktop, program, window, probe, good.url(clip.name))
            baseline = rss_mib(program.pid)
            for case in fault_server.fault_cases(faults):
                name = case[0]
                try:
                    row, found = run_fault(desktop, program, window, probe, timer, faults, case)
                    play_good(desktop, program, window, probe, good.url(clip.name))
                    row["after"] = rss_mib(program.pid)
                    rows.append(row)
                    problems += [f"{name}: {problem}" for problem in found]
                    print(f"  {name}: {row['text']!r} after {row['took']:.1f}s; menu "
                          f"{', '.join(f'{m * 1000:.0f}' for m in row['menu'])} ms; RSS "
                          f"{row['during']:.0f} MiB, {row['after']:.0f} MiB playing the next",
                          flush=True)
                except Exception as error:
                    problems.append(f"{name} ({case[1]}): {error}")
                    print(f"  {name}: {error}", flush=True)
                    if program.poll() is not None:
                        break
            check(program.poll() is None, f"the program ended with status {program.poll()}")
            highest = max([baseline] + [r["during"] for r in rows] + [r["after"] for r in rows])
            print(f"  RSS playing at the start {baseline:.0f} MiB, highest {highest:.0f} MiB",
                  flush=True)
            if highest - baseline > GROWTH_LIMIT_MIB:
                problems.append(f"memory grew from {baseline:.0f} to {highest:.0f} MiB")
            exit_from_menu(desktop, program, window)
            wait_opened(desktop, [NOTICE_1, NOTICE_2])
        finally:
            timer.close()
            probe.close()
    check(not problems, "\n".join(problems))


if __name__ == "__main__":
    harness.run_tests([test_broken_servers_are_reported_and_the_next_address_plays])
