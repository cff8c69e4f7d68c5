"""The real program against broken servers (tests/e2e/fault_server.py), each address given with
the open-address command as a user types it: the program keeps running, its window answers (the
command menu opens within 100 ms while the broken stream is being handled), the player's bar shows
the failure within 15 s, memory stays bounded, and the next address plays normally.

The bar is read the way a screen reader reads it (over AT-SPI); the picture from a screenshot."""

import contextlib
import dataclasses
import time

import pytest

import program_ui
import streams
from fault_server import FAULT_CASES, FaultServer
from harness import check
from program_ui import MENU_ZONE, NOTICE_1, NOTICE_2, at, exit_from_menu, wait_opened, wait_shows
from reliability import (PLAYING, MenuTimer, Probe, ReadableDesktop, failed, open_address,
                         reconnecting, rss_mib)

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
    problems = []
    mark = probe.mark()
    given = open_address(desktop, program, window, case.address(faults))
    # The window answers while the broken stream is being handled: measured a second into it
    # (the handling has no event of its own that the test could wait for).
    time.sleep(1.0)
    menu = menu_response(timer, desktop, window)
    text, seen = probe.wait_status(lambda status: failed(status) or reconnecting(status),
                                   FAILURE_LIMIT + 20, "the bar to show the failure", mark)
    start = given if case.clock_event is None else faults.last_event(*case.clock_event)
    check(start is not None, f"the server never turned bad ({case.clock_event})")
    took = seen - start
    check(program.poll() is None, f"the program ended with status {program.poll()}")
    during = rss_mib(program.pid)
    shown = [text for _, text in probe.since(mark)]
    if not text.startswith(case.expected):
        problems.append(f"the bar read {text!r}, expected {case.expected!r}…; it said {shown}")
    if took > FAILURE_LIMIT:
        problems.append(f"the failure showed after {took:.1f}s")
    if min(menu) > MENU_LIMIT:
        problems.append(f"the menu took {[round(m * 1000) for m in menu]} ms")
    return {"name": case.name, "text": text, "took": took, "menu": menu, "during": during}, problems


@dataclasses.dataclass
class BrokenServersRun:
    """One program that meets every broken server in turn, as one viewer would: memory is held
    against what it had playing at the start, across all of them."""
    desktop: object
    program: object
    window: int
    probe: Probe
    timer: MenuTimer
    faults: FaultServer
    good_address: str
    baseline: float = 0.0
    rows: list = dataclasses.field(default_factory=list)

    def play_good(self):
        play_good(self.desktop, self.program, self.window, self.probe, self.good_address)


@pytest.fixture(scope="module")
def run():
    clip = streams.make_clip()
    with contextlib.ExitStack() as stack:
        faults = stack.enter_context(FaultServer(clip))
        good = stack.enter_context(streams.HttpServer(clip.parent))
        desktop = stack.enter_context(ReadableDesktop(tray=True))
        program, window = program_ui.start(desktop)
        stack.callback(program_ui.stop, program)
        probe = Probe(desktop, program.pid)
        stack.callback(probe.close)
        probe.watch()
        timer = MenuTimer(desktop)
        stack.callback(timer.close)
        shared = BrokenServersRun(desktop, program, window, probe, timer, faults,
                                  good.url(clip.name))
        # A stream that plays: the baseline for memory, and the first fault replaces it.
        shared.play_good()
        shared.baseline = rss_mib(program.pid)
        yield shared


@pytest.mark.parametrize("case", FAULT_CASES, ids=lambda case: case.name)
def test_broken_servers_are_reported_and_the_next_address_plays(run, measurements, case):
    check(run.program.poll() is None, f"the program ended with status {run.program.poll()}")
    row, problems = run_fault(run.desktop, run.program, run.window, run.probe, run.timer,
                              run.faults, case)
    run.play_good()
    row["after"] = rss_mib(run.program.pid)
    run.rows.append(row)
    measurements[f"fault {case.name}"] = (
        f"{row['text']!r} after {row['took']:.1f}s; menu "
        f"{', '.join(f'{m * 1000:.0f}' for m in row['menu'])} ms; RSS {row['during']:.0f} MiB, "
        f"{row['after']:.0f} MiB playing the next")
    check(not problems, f"{case.name} ({case.address(run.faults)}): " + "\n".join(problems))


def test_after_the_broken_servers_memory_stayed_bounded_and_exit_is_clean(run, measurements):
    program = run.program
    check(program.poll() is None, f"the program ended with status {program.poll()}")
    highest = max([run.baseline] + [r["during"] for r in run.rows] + [r["after"] for r in run.rows])
    measurements["faults: RSS playing at the start, highest (MiB)"] = \
        f"{run.baseline:.0f}, {highest:.0f}"
    check(highest - run.baseline <= GROWTH_LIMIT_MIB,
          f"memory grew from {run.baseline:.0f} to {highest:.0f} MiB")
    exit_from_menu(run.desktop, program, run.window)
    wait_opened(run.desktop, [NOTICE_1, NOTICE_2])
