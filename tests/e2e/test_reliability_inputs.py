"""Hostile input to the real program, as tables of cases with the outcome each must have: command
lines, addresses typed or pasted into the open-address box, and file lists dropped from a file
manager. For every case the program keeps running and answering (its command menu opens), shows
what the table says (the player's bar and the channel list read over AT-SPI, the picture from a
screenshot), keeps the channel list's two lists row for row, ends cleanly, and never starts
another program through a shell: every program runs under strace, which records each program
that it or anything it started executed, and the only ones allowed are the desktop's URL opener
(with the address as one argument) and what the test's stand-in opener runs itself. Addresses
with shell syntax in them would also leave a marker file behind if any shell read them.

Covered elsewhere and not repeated here: Qt's own options, --help, a lone dash, control
characters and invalid UTF-8 as plain arguments, and 1 MB spread over eight arguments never crash
or hang the program (test_startup.py); the joining of arguments and the list rows they make, 10,000
dropped paths and paths with newlines in the lists (tests/unit); region files (tests/unit and
scripts/fuzz.sh region)."""

import contextlib
import dataclasses
import os
import re
import shutil
import signal
import time
import urllib.parse
from typing import Callable, Optional

import pytest

import fault_server
import harness
import streams
from harness import check, wait_for, windows_of
from program_ui import (APP_TITLE, CAPTION, EXIT_ZONE, LIST_OK, LIST_ROWS, MAIN_TITLE, MENU_ZONE,
                        NOTICE_1, NOTICE_2, PLAYER_OFFSET, at, drag_files, main_window,
                        player_covers_the_labels, pop_menu, wait_list, wait_opened, wait_shows)
from reliability import PLAYING, Probe, ReadableDesktop, failed, open_address
from streams import FifoProbe

SHELLS = {"sh", "bash", "dash", "zsh", "ksh", "mksh", "csh", "tcsh", "fish", "busybox"}
STAND_IN_WORK = "import json,sys"  # what the harness's stand-in opener runs with python
MAX_ARGUMENT = 131072 - 1  # Linux takes one argument of at most 32 pages, its NUL included
TYPED_LIMIT = 32767  # what the address box takes; a longer paste is cut there
CATALOGUE_ROWS = 92
IDLE = "就绪"
TEMPORARY = "频道：临时电台"
FIRST_CAPTION = f"<<菜单  {APP_TITLE} V2.1 [CH]点击选择频道"
SETTLE = 1.5  # how long a case that should change nothing is watched


# -- the program under strace --------------------------------------------------------------

EXEC = re.compile(r'^\d+\s+execve\("((?:[^"\\]|\\.)*)", \[')
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"(?:\.\.\.)?(, |\])')


def exec_call(line):
    """(path, argv) of one execve line of strace's, or None. The strings stay as strace wrote
    them (escaped, long ones cut short); a name or a count is all that is looked at."""
    match = EXEC.match(line)
    if not match:
        return None
    argv, at_ = [], match.end()
    while True:
        word = STRING.match(line, at_)
        if not word:
            break
        argv.append(word.group(1))
        at_ = word.end()
        if word.group(2) == "]":
            break
    return match.group(1), argv


class Traced:
    """The program started under `strace -f`, which writes every execve of the program and of
    everything it starts. Looks like a Popen of the program to the helpers (pid, poll, wait)."""

    count = 0

    def __init__(self, desktop, *arguments):
        Traced.count += 1
        self.log = desktop.scratch / f"exec-{Traced.count}.log"
        self.tracer = desktop.start_program(
            "-f", "--seccomp-bpf", "-qq", "-e", "trace=execve", "-e", "signal=none", "-s", "400", "-o", str(self.log), "--", str(harness.PROGRAM), *arguments,
            program="strace")
        # strace forks a short-lived child of its own first (it tries its seccomp filter):
        # the program is the child that runs the program's file.
        children = f"/proc/{self.tracer.pid}/task/{self.tracer.pid}/children"
        program = os.path.realpath(harness.PROGRAM)

        def started():
            for pid in open(children).read().split():
                try:
                    if os.readlink(f"/proc/{pid}/exe") == program:
                        return int(pid)
                except OSError:
                    pass
            return None
        self.pid = wait_for(started, 10, what="the program under strace")

    def poll(self):
        return self.tracer.poll()

    def wait(self, timeout=None):
        return self.tracer.wait(timeout)

    def kill(self):
        """Ends the program and its tracer (a tracer killed alone would leave the program)."""
        for pid in (self.pid, self.tracer.pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.tracer.wait(5)

    def executed(self):
        """(path, argv) of every execve tried after the program's own, in order (a failed try
        counts: it shows what was meant to run)."""
        calls = [exec_call(line) for line in self.log.read_text(errors="replace").splitlines()]
        return [call for call in calls if call][1:]


def no_shell_ran(traced):
    """Checks the strace record: no shell ever, only the URL opener with one address. The
    record starts with the program's own start, which proves that the tracing works: with the
    build's reserved web host no notice page runs the opener, and nothing else may run."""
    started = [exec_call(line) for line in traced.log.read_text(errors="replace").splitlines()]
    check(any(started), "strace recorded nothing, not even the program's own start")
    calls = traced.executed()
    for path, argv in calls:
        name = os.path.basename(path)
        check(name not in SHELLS, f"a shell was started: {path} {argv}")
        if name == "xdg-open":
            check(len(argv) == 2, f"the opener got {len(argv) - 1} arguments: {argv}")
        elif path == "/usr/bin/python3" and argv[1:2] == ["-c"] and STAND_IN_WORK in argv[2]:
            continue  # the stand-in opener's own work
        else:
            check(name == "xdg-open", f"the program started {path} {argv}")


def end(desktop, program, window):
    """Exits by the exit hot zone; the program ends cleanly and leaves nothing behind."""
    desktop.click(*at(desktop, window, EXIT_ZONE))
    status = harness.wait_exit(program, 10)
    check(status == 0, f"ended with status {status}")
    wait_for(lambda: not harness.session_processes(program.tracer.pid), 5,
             what="nothing left running")


def answers(desktop, program, window):
    """The window answers: the command menu opens, and closes on Esc."""
    menu = pop_menu(desktop, program, at(desktop, window, MENU_ZONE))
    desktop.xdotool("key", "Escape")
    wait_for(lambda: menu not in windows_of(desktop, program.pid), 5, what="the menu to close")


def shown_rows(desktop, program, window, probe, count=200):
    """The channel list's rows as the list window shows them (opened by the caption, closed by
    Esc afterwards)."""
    desktop.click(*at(desktop, window, CAPTION))
    shown = wait_list(desktop, program)
    # Finding the list means reading every label's name on the way, the caption's too: read over
    # the accessibility bus, a caption of a megabyte takes 40 to 60 s on its own here.
    rows = probe.ask(f"rows {count}", timeout=180)
    desktop.xdotool("windowactivate", "--sync", shown)
    desktop.xdotool("key", "Escape")
    return shown, rows


# -- the cases -------------------------------------------------------------------------------

class Fixtures:
    """The files, servers and addresses that the cases use."""

    def __init__(self, stack, desktop):
        self.clip = streams.make_clip()
        self.faults = stack.enter_context(fault_server.FaultServer(self.clip))
        self.closed = streams.closed_port()
        folder = desktop.scratch / "media"
        folder.mkdir()
        self.odd = folder / "my clip \"one\" 'two' $(touch MARK); `touch MARK`.ts"
        shutil.copy(self.clip, self.odd)
        self.marker = folder / "MARK"
        self.local_list = folder / "channels.m3u"
        self.local_list.write_text(f"#EXTM3U\n{self.odd}\n")
        # A playlist from a server that names a local file: the player must not open it.
        self.fifo = stack.enter_context(FifoProbe(folder / "local.ts"))
        served = desktop.scratch / "served"
        served.mkdir()
        (served / "remote.m3u").write_text(f"#EXTM3U\nfile://{self.fifo.path}\n{self.fifo.path}\n")
        self.remote = stack.enter_context(streams.HttpServer(served))
        self.refused = f"http://127.0.0.1:{self.closed}/"
        self.shell_syntax = (f"http://127.0.0.1:{self.closed}/$(touch {self.marker});"
                             f"touch {self.marker}|touch {self.marker}&`touch {self.marker}`")
        self.injection = self.faults.url("/404") + "\r\nX-Injected: yes\r\n"

    def nothing_injected(self):
        heads = b"\n".join(self.faults.heads)
        check(b"\nX-Injected" not in heads.replace(b"\r", b""),
              f"a header was injected through the address: {self.faults.heads}")

    def no_marker(self):
        check(not self.marker.exists(), "a shell ran a command from an address")


def is_(text):
    return lambda status: status == text


def starts(text):
    return lambda status: bool(status) and status.startswith(text)


def nothing(f):
    return None


@contextlib.contextmanager
def hostile_desktop():
    """A desktop that a screen reader can read, and the files, servers and addresses of the
    cases; each table has its own, shared by its cases."""
    with ReadableDesktop(tray=True) as desktop, contextlib.ExitStack() as stack:
        yield desktop, Fixtures(stack, desktop)


@pytest.fixture(scope="module")
def hostile():
    with hostile_desktop() as made:
        yield made


def recover(desktop, program):
    """Closes whatever box or menu a failed case left open, so that the next case starts from
    the main window alone."""
    def others():
        return [w for w in windows_of(desktop, program.pid)
                if harness.window_name(desktop, w) != MAIN_TITLE]
    for _ in range(3):
        left = others()
        if not left:
            return
        desktop.xdotool("key", "Escape")
        try:
            wait_for(lambda: others() != left, 2, what="a box or menu to close")
        except TimeoutError:
            pass


@dataclasses.dataclass
class CommandLineCase:
    """The arguments, the bar, the one row the list holds (None: the catalogue, untouched), the
    colour shown and an extra check; what depends on the test's files and servers is a function
    of them."""
    name: str
    arguments: Callable
    bar: Callable
    row: Callable = nothing
    colour: Optional[tuple] = None
    extra: Callable = nothing


def _huge_one(f):
    return f.refused + "a" * (MAX_ARGUMENT - len(f.refused.encode()))


def _spread(f):
    return [f.refused + "b" * 130000] + ["c" * 130000] * 7


def _odd_url(f):
    return "file://" + urllib.parse.quote(str(f.odd))


def _no_local_file_opened(f):
    return lambda: check(f.fifo.opens == 0, "the player opened a local file from a served list")


COMMAND_LINE_CASES = [
    CommandLineCase("an empty argument", lambda f: [""], is_(IDLE)),
    CommandLineCase("blanks only", lambda f: ["   "], is_(IDLE), lambda f: "   "),
    CommandLineCase("one argument of 128 KiB", lambda f: [_huge_one(f)], is_("无法打开: 连接被拒绝"),
                    _huge_one),
    CommandLineCase("1 MB over 8 arguments", _spread, is_("无法打开: 连接被拒绝"),
                    lambda f: " ".join(_spread(f))),
    CommandLineCase("control characters in an address", lambda f: [f.injection], starts("无法打开"),
                    lambda f: f.injection, extra=lambda f: f.nothing_injected),
    CommandLineCase("invalid UTF-8 in an address", lambda f: [f.refused.encode() + b"\xff\xfe\xc3("],
                    is_("无法打开: 连接被拒绝"), lambda f: f.refused + "\ufffd\ufffd\ufffd("),
    CommandLineCase("a leading -", lambda f: ["-v", "--vo=x11"], starts("无法打开"),
                    lambda f: "-v --vo=x11"),
    CommandLineCase("--", lambda f: ["--", f.refused], starts("无法打开"),
                    lambda f: "-- " + f.refused),
    CommandLineCase("a path with blanks and quotes", lambda f: [str(f.odd)], is_(PLAYING),
                    lambda f: str(f.odd), streams.HTTP_COLOUR, lambda f: f.no_marker),
    CommandLineCase("a file: URL", lambda f: [_odd_url(f)], is_(PLAYING), _odd_url,
                    streams.HTTP_COLOUR),
    # A local playlist becomes the list: its one entry is a station row, titled with its path.
    CommandLineCase("a playlist of a local file", lambda f: [str(f.local_list)], is_(PLAYING),
                    lambda f: "      " + str(f.odd), streams.HTTP_COLOUR),
    CommandLineCase("a served playlist naming a local file",
                    lambda f: [f.remote.url("remote.m3u")], starts("无法打开"),
                    lambda f: f.remote.url("remote.m3u"), extra=_no_local_file_opened),
    CommandLineCase("shell syntax", lambda f: [f.shell_syntax], is_("无法打开: 连接被拒绝"),
                    lambda f: f.shell_syntax, extra=lambda f: f.no_marker),
]


@pytest.mark.parametrize("case", COMMAND_LINE_CASES, ids=lambda case: case.name)
def test_hostile_command_lines(hostile, measurements, case):
    desktop, f = hostile
    row, extra = case.row(f), case.extra(f)
    desktop.opened_log.write_text("")
    program = Traced(desktop, *case.arguments(f))
    probe = Probe(desktop, program.pid)
    try:
        window = main_window(desktop, program)
        status, _ = probe.wait_status(case.bar, 15, "the bar")
        if row is None:
            time.sleep(SETTLE)  # proves that the player stays hidden, once the bar has spoken
            check(not player_covers_the_labels(desktop, window), "the player is shown")
        if case.colour is not None:
            wait_shows(desktop, window, case.colour)
        answers(desktop, program, window)
        _, rows = shown_rows(desktop, program, window, probe, count=2)
        if row is None:
            check(rows["count"] == CATALOGUE_ROWS, f"the list has {rows['count']} rows")
        else:
            check(rows["count"] == 1 and rows["rows"] == [row] and rows["selected"] == 0,
                  f"the list has {rows['count']} rows, selected {rows['selected']}, "
                  f"the first {rows['rows'][0][:80]!r}… of length "
                  f"{len(rows['rows'][0]) if rows['rows'] else 0}, "
                  f"expected {row[:80]!r}… of length {len(row)}")
        if extra is not None:
            extra()
        check(program.poll() is None, f"the program ended ({program.poll()})")
        end(desktop, program, window)
        no_shell_ran(program)
        wait_opened(desktop, [NOTICE_1, NOTICE_2])
        measurements[f"command line with {case.name}"] = repr(status)
    finally:
        probe.close()
        program.kill()


@dataclasses.dataclass
class TypedCase:
    """Typed text or pasted bytes, the bar (None: nothing may change), the colour shown and an
    extra check; box_cut: the box, before Enter, holds the paste cut at its limit."""
    name: str
    typed: Callable = nothing
    pasted: Callable = nothing
    bar: Optional[Callable] = None
    colour: Optional[tuple] = None
    extra: Callable = nothing
    box_cut: bool = False


TYPED_CASES = [
    TypedCase("nothing", typed=lambda f: ""),
    TypedCase("blanks only", typed=lambda f: "   "),
    TypedCase("1 MB pasted", pasted=lambda f: (f.refused + "a" * (1 << 20)).encode(),
              bar=is_("无法打开: 连接被拒绝"), box_cut=True),
    TypedCase("control characters pasted",
              pasted=lambda f: f.injection.encode() + b"\x01\x1b[2J\x7f", bar=starts("无法打开"),
              extra=lambda f: f.nothing_injected),
    TypedCase("invalid UTF-8 pasted", pasted=lambda f: f.refused.encode() + b"\xff\xfe\xc3(",
              bar=is_("无法打开: 连接被拒绝")),
    TypedCase("a leading -", typed=lambda f: "-v --vo=x11", bar=starts("无法打开")),
    TypedCase("--", typed=lambda f: "-- " + f.refused, bar=starts("无法打开")),
    TypedCase("a path with blanks and quotes", typed=lambda f: str(f.odd), bar=is_(PLAYING),
              colour=streams.HTTP_COLOUR, extra=lambda f: f.no_marker),
    TypedCase("a file: URL", typed=_odd_url, bar=is_(PLAYING), colour=streams.HTTP_COLOUR),
    TypedCase("a playlist of a local file", typed=lambda f: str(f.local_list), bar=is_(PLAYING),
              colour=streams.HTTP_COLOUR),
    TypedCase("a served playlist naming a local file", typed=lambda f: f.remote.url("remote.m3u"),
              bar=starts("无法打开"), extra=_no_local_file_opened),
    TypedCase("shell syntax", typed=lambda f: f.shell_syntax, bar=is_("无法打开: 连接被拒绝"),
              extra=lambda f: f.no_marker),
]


@dataclasses.dataclass
class TypingRun:
    """One program, with one channel from its command line, that every typed case is given to
    in turn: typed addresses must leave that channel the only row."""
    desktop: object
    fixtures: Fixtures
    program: Traced
    window: int
    probe: Probe
    first: str


@pytest.fixture(scope="module")
def typing():
    with hostile_desktop() as (desktop, f):
        first = f.refused + "first"
        program = Traced(desktop, first)
        probe = Probe(desktop, program.pid)
        probe.watch()
        try:
            window = main_window(desktop, program)
            probe.wait_status(is_("无法打开: 连接被拒绝"), 15, "the first channel's failure")
            yield TypingRun(desktop, f, program, window, probe, first)
        finally:
            probe.close()
            program.kill()


@pytest.mark.parametrize("case", TYPED_CASES, ids=lambda case: case.name)
def test_hostile_typed_addresses(typing, measurements, case):
    desktop, f, program, window, probe = (typing.desktop, typing.fixtures, typing.program,
                                          typing.window, typing.probe)
    check(program.poll() is None, f"the program ended ({program.poll()})")
    bar, extra = case.bar, case.extra(f)
    try:
        before = probe.status()
        if bar is not None and bar(before):
            # The same outcome as the case before: start from the other kind, so that the bar
            # shows a change.
            other = f.refused if before == PLAYING else str(f.odd)
            open_address(desktop, program, window, other)
            probe.wait_status(lambda text: text != before, 15, "another outcome")
        caption = probe.ask("caption")["caption"]
        mark = probe.mark()

        def in_the_box():
            # The address box takes at most 32,767 characters, Qt's limit for a line.
            entry = probe.ask("entry", timeout=60)["entry"] or ""
            check(len(entry) == TYPED_LIMIT and entry.startswith(f.refused),
                  f"the box holds {len(entry)} characters: {entry[:60]!r}…")
        open_address(desktop, program, window, case.typed(f), clipboard=case.pasted(f),
                     before_enter=in_the_box if case.box_cut else None)
        if bar is None:
            time.sleep(SETTLE)  # proves that nothing changes, once the box has closed
            check(probe.since(mark) == [], f"the bar changed: {probe.since(mark)}")
            check(probe.ask("caption")["caption"] == caption, "the caption changed")
            status = probe.status()
        else:
            status, _ = probe.wait_status(bar, 15, "the bar", mark)
            check(probe.ask("caption")["caption"] == TEMPORARY,
                  f"the caption reads {probe.ask('caption')}")
        if case.colour is not None:
            wait_shows(desktop, window, case.colour)
        if extra is not None:
            extra()
        answers(desktop, program, window)
        measurements[f"typed {case.name}"] = repr(status)
    except Exception:
        check(program.poll() is None, f"the program ended ({program.poll()})")
        recover(desktop, program)
        raise


def test_typed_addresses_leave_the_list_and_start_no_shell(typing):
    desktop, program, window, probe = typing.desktop, typing.program, typing.window, typing.probe
    check(program.poll() is None, f"the program ended ({program.poll()})")
    _, rows = shown_rows(desktop, program, window, probe, count=2)
    check(rows["count"] == 1 and rows["rows"] == [typing.first],
          f"typed addresses changed the list: {rows}")
    end(desktop, program, window)
    no_shell_ran(program)


@pytest.mark.desktop(tray=True, readable=True)
def test_hostile_drops(desktop, measurements):
    with contextlib.ExitStack() as stack:
        f = Fixtures(stack, desktop)
        folder = f.odd.parent
        newline = folder / "two\nlines.ts"
        shutil.copy(f.clip, newline)
        not_utf8 = os.fsencode(folder) + b"/not-\xff\xfe-utf8.ts"
        shutil.copy(f.clip, not_utf8)
        many = [str(folder / f"missing {i:05d}.ts") for i in range(9999)] + [str(f.odd)]

        program = Traced(desktop)
        probe = Probe(desktop, program.pid)
        probe.watch()
        try:
            window = main_window(desktop, program)
            x, y = at(desktop, window, PLAYER_OFFSET)
            video = (x + 200, y + 150)

            # No file at all: nothing changes, nothing plays.
            answer = drag_files(desktop, video)
            time.sleep(SETTLE)  # proves that nothing starts, once the drag has ended
            check(probe.status() == IDLE, f"the bar reads {probe.status()!r}")
            check(not player_covers_the_labels(desktop, window), "the player is shown")
            measurements["no file dropped on the video area"] = answer

            # 10,000 files on the video area: they are the list now, and the first plays (hidden).
            mark = probe.mark()
            started = time.monotonic()
            check(drag_files(desktop, video, *many) == "dropped copy", "the drop was refused")
            probe.wait_status(starts("无法打开"), 30, "the first dropped file's failure", mark)
            took = time.monotonic() - started
            answers(desktop, program, window)
            shown, rows = shown_rows(desktop, program, window, probe, count=3)
            check(rows["count"] == 10000 and rows["rows"] == many[:3] and rows["selected"] == 0,
                  f"after 10,000 dropped files the list has {rows['count']} rows, "
                  f"first {rows['rows']}, selected {rows['selected']}")
            measurements["10,000 files on the video area: drop to failure shown (s)"] = \
                round(took, 1)

            # On the list: none, a name with a newline, a name that is not UTF-8.
            desktop.click(*at(desktop, window, CAPTION))
            shown = wait_list(desktop, program)
            rows_at = at(desktop, shown, LIST_ROWS)
            drag_files(desktop, rows_at)
            check(drag_files(desktop, rows_at, newline) == "dropped copy", "a newline refused")
            check(drag_files(desktop, rows_at, os.fsdecode(not_utf8)) == "dropped copy",
                  "not UTF-8 refused")
            rows = probe.ask("rows 0")
            check(rows["count"] == 10002, f"the list has {rows['count']} rows, expected 10,002")
            check(probe.ask("row 10000")["row"] == str(newline), "the name with a newline")
            # Qt turns file names into text: the bytes that are not UTF-8 come out as U+FFFD.
            lossy = str(folder / "not-\ufffd\ufffd-utf8.ts")
            check(probe.ask("row 10001")["row"] == lossy,
                  f"the name that is not UTF-8 reads {probe.ask('row 10001')}")

            # Row for row: the last row plays its own file, and so does the one above it.
            def play_row(keys):
                mark = probe.mark()
                desktop.click(*rows_at)
                # The server delivers the keys before the click that follows them, and the list
                # takes them first.
                for key in keys:
                    desktop.xdotool("key", key)
                desktop.click(*at(desktop, shown, LIST_OK))
                wait_list(desktop, program, shown=False)
                return mark

            mark = play_row(["End", "Up"])
            probe.wait_status(is_(PLAYING), 15, "the file with a newline", mark)
            wait_shows(desktop, window, streams.HTTP_COLOUR)
            desktop.click(*at(desktop, window, CAPTION))
            shown = wait_list(desktop, program)
            mark = play_row(["End"])
            text, _ = probe.wait_status(failed, 15, "the file that is not UTF-8", mark)
            measurements["a dropped name that is not UTF-8 plays as"] = repr(text)
            end(desktop, program, window)
            no_shell_ran(program)
        finally:
            probe.close()
            program.kill()
