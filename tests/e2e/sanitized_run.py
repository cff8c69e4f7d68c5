"""The program built with AddressSanitizer and UndefinedBehaviorSanitizer, through a whole session
on a private desktop: start with an address, play it, switch to RTSP, to a dead address and back
with the next-channel command, show the channel list and play from it, hide to the tray and come
back, full screen and back, exit. Run twice: once for memory errors and undefined behaviour (no
report at all may come), once more with LeakSanitizer, where no leak may be left that
tests/lsan.supp does not name (each suppression there is a library's own, with the reason).

Not a CTest test of the normal build: scripts/test.sh runs it against build-asan, as

    VEVEDOVODO_BUILD_DIR=build-asan /usr/bin/python3 tests/e2e/sanitized_run.py"""

import os
import re
import sys
import time
from pathlib import Path

import harness
import streams
from harness import check, wait_for
from program_ui import (CAPTION, FACE, FULL_SCREEN_TITLE, FULL_SCREEN_ZONE, HIDE_STEPS, LIST_OK,
                        MENU_ZONE, at, choose, is_viewable, main_window, menu_keys, pop_menu,
                        wait_list, wait_shows)
from reliability import PLAYING, Probe, ReadableDesktop, failed, open_address
from x_session import Session

SUPPRESSIONS = harness.HERE.parent / "lsan.supp"
SLOW = 40  # the instrumented program is several times slower: waits are longer here


CLOCK = [time.monotonic()]
DWELL = 1.5  # seconds each stream plays on, so that decoding and drawing run under the checks


def say(what):
    print(f"    {time.monotonic() - CLOCK[0]:5.1f}s {what}", flush=True)


def session(desktop, program, probe, http, rtsp, clip):
    CLOCK[0] = time.monotonic()
    window = main_window(desktop, program, timeout=SLOW)
    probe.watch()
    probe.wait_status(lambda text: text == PLAYING, SLOW, "the address from the command line")
    wait_shows(desktop, window, streams.HTTP_COLOUR, SLOW)
    say("playing the address from the command line")

    steps = [
        ("RTSP", lambda: open_address(desktop, program, window, rtsp.url()),
         lambda text: text == PLAYING, streams.RTSP_COLOUR),
        ("a dead address", lambda: open_address(desktop, program, window,
                                                f"http://127.0.0.1:{streams.closed_port()}/"),
         failed, None),
        ("the next channel", lambda: choose(desktop, program, at(desktop, window, MENU_ZONE), "n"),
         lambda text: text == PLAYING, streams.HTTP_COLOUR),
    ]
    for name, act, outcome, colour in steps:
        mark = probe.mark()
        act()
        probe.wait_status(outcome, SLOW, name, mark)
        if colour is not None:
            wait_shows(desktop, window, colour, SLOW)
            time.sleep(DWELL)
        say(f"{name}: {probe.status()}")

    # The channel list over the player, its row played with OK.
    desktop.click(*at(desktop, window, CAPTION))
    shown = wait_list(desktop, program, timeout=SLOW)
    mark = probe.mark()
    desktop.click(*at(desktop, shown, LIST_OK))
    wait_list(desktop, program, shown=False, timeout=SLOW)
    probe.wait_status(lambda text: text == PLAYING, SLOW, "the row chosen in the list", mark)
    say("played from the list")

    # Hidden to the tray, and back with a click on the icon.
    tray = Session(desktop)
    try:
        icon = wait_for(tray.tray_icons, SLOW, what="the tray icon")[0]
        pop_menu(desktop, program, at(desktop, window, FACE), button=3)
        menu_keys(desktop, tray, program.pid, HIDE_STEPS, timeout=SLOW)
        wait_for(lambda: not is_viewable(desktop, window), SLOW, what="the window hidden")
        x, y, w, h = desktop.geometry(icon)
        desktop.click(x + w // 2, y + h // 2)
        wait_for(lambda: is_viewable(desktop, window), SLOW, what="the window back")
        say("hidden and shown again")
    finally:
        tray.close()

    # Full screen and back.
    desktop.click(*at(desktop, window, FULL_SCREEN_ZONE))
    full = desktop.wait_window(FULL_SCREEN_TITLE, SLOW)
    desktop.xdotool("windowactivate", "--sync", full)
    desktop.xdotool("key", "Escape")
    wait_for(lambda: not desktop.find_windows(FULL_SCREEN_TITLE), SLOW, what="full screen left")
    say("full screen and back")

    # What is mapped now: a library that is unloaded before the leak check (the GL driver) is
    # named in its report only as an unknown module.
    maps = Path(f"/proc/{program.pid}/maps").read_text()
    choose(desktop, program, at(desktop, window, MENU_ZONE), "e")
    status = harness.wait_exit(program, SLOW)
    wait_for(lambda: not harness.session_processes(program.pid), 10, what="its children to end")
    say(f"exit, status {status}")
    return status, maps


def run(leaks):
    """One whole session: (exit status, the sanitizers' reports as (file name, text), the
    program's memory map just before it exited)."""
    clip = streams.make_clip()
    with streams.HttpServer(clip.parent) as http, streams.RtspServer() as rtsp, \
            ReadableDesktop(tray=True) as desktop:
        reports = desktop.scratch / "reports"
        reports.mkdir()
        log = f"log_path={reports}/report"
        env = {
            "ASAN_OPTIONS": f"detect_leaks={int(leaks)}:{log}",
            "LSAN_OPTIONS": f"suppressions={SUPPRESSIONS}:print_suppressions=1:{log}",
            "UBSAN_OPTIONS": f"print_stacktrace=1:halt_on_error=1:{log}",
        }
        program = desktop.start_program(http.url(clip.name), env=env)
        probe = Probe(desktop, program.pid, patience=SLOW)
        try:
            status, maps = session(desktop, program, probe, http, rtsp, clip)
        finally:
            probe.close()
            if program.poll() is None:
                program.kill()
                program.wait(5)
        texts = [(path.name, path.read_text(errors="replace"))
                 for path in sorted(reports.iterdir())]
        return status, texts, maps


# -- reading the reports ---------------------------------------------------------------------

FRAME = re.compile(r"^\s+#(\d+) 0x([0-9a-f]+) ")
LEAK = re.compile(r"^(Direct|Indirect) leak of (\d+) byte")


def unloaded_suppressions():
    """Libraries named in tests/lsan.supp as '# unloaded: NAME': LeakSanitizer reads the line as
    a comment, as it cannot match a library that is gone by the time it reports."""
    return re.findall(r"^# unloaded: (\S+)", SUPPRESSIONS.read_text(), re.M)


def library_at(maps, address):
    for line in maps.splitlines():
        fields = line.split()
        low, high = (int(part, 16) for part in fields[0].split("-"))
        if low <= address < high:
            return fields[5] if len(fields) > 5 else ""
    return None


def classify(text, maps):
    """Splits a report into what is ours to fix and the leaks of unloaded libraries named in the
    suppressions: (unsuppressed blocks, [(library, bytes)])."""
    if "ERROR: LeakSanitizer" not in text:
        # LeakSanitizer writes only its table of suppressions when every leak it found was
        # suppressed (the video drawn in software loads no GL driver, whose leaks used to come
        # with it); anything else without its heading is another sanitizer's report.
        before = text.split("Suppressions used:")[0]
        if "Suppressions used:" in text and not before.replace("-", "").strip():
            return [], []
        return [text], []
    body = text.split("Suppressions used:")[0]
    blocks, current = [], None
    for line in body.splitlines():
        if LEAK.match(line):
            current = [line]
            blocks.append(current)
        elif current is not None and line.strip():
            current.append(line)
        else:
            current = None
    names = unloaded_suppressions()
    left, unloaded = [], []
    for block in blocks:
        frames = [line for line in block[1:] if FRAME.match(line)]
        callers = frames[1:]  # frame 0 is the allocator
        places = {library_at(maps, int(FRAME.match(line).group(2), 16))
                  for line in callers if "(<unknown module>)" in line}
        library = next(iter(places)) if len(places) == 1 else None
        if (callers and all("(<unknown module>)" in line for line in callers) and library
                and any(os.path.basename(library) == name for name in names)):
            unloaded.append((os.path.basename(library), int(LEAK.match(block[0]).group(2))))
        else:
            left.append("\n".join(block))
    return left, unloaded


def main():
    check(os.environ.get("VEVEDOVODO_BUILD_DIR"), "VEVEDOVODO_BUILD_DIR names the sanitized build")
    failures = 0
    for leaks in (False, True):
        name = "LeakSanitizer" if leaks else "AddressSanitizer and UndefinedBehaviorSanitizer"
        started = time.monotonic()
        try:
            status, reports, maps = run(leaks)
            found, suppressed = [], []
            for file, text in reports:
                left, unloaded = classify(text, maps)
                found += [(file, block) for block in left]
                suppressed += [f"{name}: {size} bytes" for name, size in unloaded]
                if "Suppressions used:" in text:
                    suppressed += [line.strip() for line in text.split("Suppressions used:")[1]
                                   .splitlines() if re.match(r"\s+\d+\s+\d+ ", line)]
            for file, block in found:
                print(f"--- {file}\n{block[:20000]}", flush=True)
            for line in suppressed:
                print(f"  suppressed (a library's own leak): {line}", flush=True)
            check(not found, f"{len(found)} reports of our own")
            # A leak report alone makes the status 1; every leak in it was a library's own.
            allowed = {0, 1} if leaks and suppressed else {0}
            check(status in allowed, f"the program ended with status {status}")
            print(f"ok   a whole session under {name} ({time.monotonic() - started:.0f}s)",
                  flush=True)
        except Exception as error:
            failures += 1
            print(f"FAIL a whole session under {name}: {error}", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
