"""What the reliability tests and the soak share: a desktop whose programs a screen reader can
read, the reader itself (the player's bar, the caption, the channel list), a precise measure of
how fast the command menu opens, the program's memory, and the open-address command driven from
the keyboard or the clipboard. Every wait here is bounded."""

import json
import select
import subprocess
import threading
import time
from pathlib import Path

from Xlib import X, XK
from Xlib import display as xdisplay
from Xlib.ext import xtest

import harness
from harness import check, wait_for, windows_of
from program_ui import APP_TITLE, MENU_ZONE, at, choose

HERE = Path(__file__).resolve().parent
ACCESSIBLE = {"QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "NO_AT_BRIDGE": "0"}
# A failure, as the bar shows it; "信号中断，正在重新连接…" is none: the player is mending it.
FAILURE_PREFIXES = ("无法打开: ", "信号中断: ")
RECONNECTING = "信号中断，正在重新连接…"
PLAYING = "正在播放"


def failed(status):
    return bool(status) and status.startswith(FAILURE_PREFIXES)


def reconnecting(status):
    return bool(status) and status.startswith(RECONNECTING)


class ReadableDesktop(harness.Desktop):
    """A desktop with a session bus and the accessibility bus on it, as a desktop session has,
    so that the programs started on it can be read over AT-SPI."""

    def __init__(self, **kwargs):
        kwargs["extra_env"] = {**ACCESSIBLE, **kwargs.get("extra_env", {})}
        super().__init__(**kwargs)

    def _set_up(self):
        super()._set_up()
        bus = self.start_program("--session", "--nofork", "--print-address=1",
                                 program="dbus-daemon")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = harness.read_line(bus, 10).strip()
        self.start_program("--launch-immediately", program="/usr/libexec/at-spi-bus-launcher")
        asks = ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                "/org/a11y/bus", "org.a11y.Bus.GetAddress"]
        wait_for(lambda: self.run(asks, check=False).returncode == 0, 10,
                 what="the accessibility bus")
        return self


class Probe:
    """One reliability_probe.py reading one program; each question is answered within timeout
    seconds or raises TimeoutError (a program whose window thread hangs answers nothing).

    watch() keeps reading the bar from a thread, every POLL seconds, and keeps every change with
    the time it was seen, so that a failure is timed while the test does other things."""

    POLL = 0.1

    def __init__(self, desktop, pid, patience=10):
        self.process = subprocess.Popen(
            ["/usr/bin/python3", str(HERE / "reliability_probe.py"), str(pid)],
            env=desktop.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, start_new_session=True)
        desktop.processes.append(self.process)
        self.lock = threading.Lock()
        self.changes = []  # (monotonic time seen, text of the bar)
        self.stopping = threading.Event()
        self.resting = threading.Event()
        self.watcher = None
        self.trouble = None
        self.patience = patience

    def ask(self, command, timeout=None):
        with self.lock:
            self.process.stdin.write(command.encode() + b"\n")
            self.process.stdin.flush()
            answer = json.loads(harness.read_line(self.process, timeout or self.patience))
        check("error" not in answer, f"the screen reader could not read {command!r}: {answer}")
        return answer

    def status(self):
        return self.ask("status")["status"]

    def watch(self, lifetime=4000):
        def run():
            deadline = time.monotonic() + lifetime
            while not self.stopping.is_set() and time.monotonic() < deadline:
                if self.resting.is_set():
                    self.stopping.wait(self.POLL)
                    continue
                try:
                    text = self.status()
                except Exception as error:  # the program is gone or hangs: tell the test
                    self.trouble = error
                    return
                seen = time.monotonic()
                with self.lock:
                    if not self.changes or self.changes[-1][1] != text:
                        self.changes.append((seen, text))
                self.stopping.wait(self.POLL)
        self.watcher = threading.Thread(target=run, daemon=True)
        self.watcher.start()

    def rest(self, resting):
        """Stops or resumes the watching reads, so that the program's own cost can be measured
        without a screen reader asking it something ten times a second."""
        if resting:
            self.resting.set()
        else:
            self.resting.clear()

    def mark(self):
        with self.lock:
            return len(self.changes)

    def since(self, mark):
        with self.lock:
            return list(self.changes[mark:])

    def wait_status(self, predicate, timeout, what, since=None):
        """Waits until the bar shows a text for which predicate holds (among the changes seen
        from the mark `since` on, when watching); returns (text, monotonic time first seen)."""
        seen = []

        def look():
            if self.watcher is None:
                text = self.status()
                changes = [(time.monotonic(), text)]
            else:
                check(self.trouble is None, f"the screen reader stopped: {self.trouble!r}")
                changes = self.since(since or 0)
            for at_, text in changes:
                if not seen or seen[-1] != text:
                    seen.append(text)
                if predicate(text):
                    return text, at_
            return None
        try:
            return wait_for(look, timeout, interval=0.05, what=what)
        except TimeoutError:
            raise AssertionError(f"{what}: not within {timeout}s; the bar said {seen}") from None

    def close(self):
        self.stopping.set()
        if self.watcher is not None:
            self.watcher.join(15)
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)


def rss_mib(pid):
    """Resident memory of a process, in MiB, from /proc."""
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    raise AssertionError(f"no VmRSS for process {pid}")


class MenuTimer:
    """Clicks through the X server's test extension and times, on its own connection, how long
    the program takes to map its command menu: from the release of the button (the click is
    complete then) to the server's MapNotify of a pop-up menu window. Esc closes the menu again."""

    def __init__(self, desktop):
        self.x = xdisplay.Display(desktop.env["DISPLAY"])
        self.root = self.x.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.escape = self.x.keysym_to_keycode(XK.string_to_keysym("Escape"))

    def close(self):
        self.x.close()

    def _events(self, until):
        """Yields X events as they come, until the monotonic time `until`."""
        while True:
            while self.x.pending_events():
                yield self.x.next_event()
            left = until - time.monotonic()
            if left <= 0:
                return
            select.select([self.x.fileno()], [], [], min(left, 0.05))

    @staticmethod
    def _is_menu(event):
        # The menu is an override-redirect window straight on the root; of those, a tooltip is
        # the only other kind, and it is one line high.
        if not event.override:
            return False
        try:
            return event.window.get_geometry().height >= 100
        except Exception:  # gone already
            return False

    def menu_after_click(self, x, y, timeout=5.0):
        """Seconds from the click at (x, y) to the menu on the screen."""
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        self.x.sync()
        time.sleep(0.1)
        for _ in self._events(time.monotonic()):
            pass
        xtest.fake_input(self.x, X.ButtonPress, 1)
        self.x.sync()
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.flush()
        clicked = time.monotonic()
        menu = None
        for event in self._events(clicked + timeout):
            if event.type == X.MapNotify and self._is_menu(event):
                menu = event.window
                shown = time.monotonic()
                break
        check(menu is not None, f"no menu within {timeout}s of the click")
        xtest.fake_input(self.x, X.KeyPress, self.escape)
        xtest.fake_input(self.x, X.KeyRelease, self.escape)
        self.x.flush()
        gone = False
        for event in self._events(time.monotonic() + timeout):
            if event.type == X.UnmapNotify and event.window.id == menu.id:
                gone = True
                break
        check(gone, "the menu did not close on Esc")
        return shown - clicked


def input_box(desktop, program):
    return wait_for(lambda: [w for w in windows_of(desktop, program.pid)
                             if harness.window_name(desktop, w) == APP_TITLE], 10,
                    what="the address box")[0]


def open_address(desktop, program, window, text=None, clipboard=None, before_enter=None):
    """Runs the open-address command from the menu button and answers its box: types `text` (a
    str), or pastes `clipboard` (bytes, any size, offered as UTF-8 text the way a browser or a
    terminal offers what was copied), calls before_enter() if given, then presses Enter. Returns
    the monotonic time of Enter."""
    choose(desktop, program, at(desktop, window, MENU_ZONE), "o")
    box = input_box(desktop, program)
    desktop.xdotool("windowactivate", "--sync", box)
    if clipboard is not None:
        source = desktop.scratch / "clipboard"
        source.write_bytes(clipboard)
        owner = desktop.start_program("-selection", "clipboard", "-target", "UTF8_STRING",
                                      "-quiet", str(source), program="xclip")
        time.sleep(0.3)  # xclip owns the selection once it has read the file
        desktop.xdotool("key", "ctrl+v")
        time.sleep(0.5)
        owner.terminate()
        owner.wait(5)
    elif text:
        desktop.xdotool("type", "--delay", "3", "--", text)
    if before_enter is not None:
        before_enter()
    # Taken before the key goes: a refused address fails within milliseconds of it, sooner than
    # xdotool returns.
    entered = time.monotonic()
    desktop.xdotool("key", "Return")
    wait_for(lambda: box not in windows_of(desktop, program.pid), 10, what="the address box to close")
    return entered


def close_window(desktop, window):
    """Asks a window to close the way a task bar or a window manager does (WM_DELETE_WINDOW)."""
    from Xlib import protocol
    connection = xdisplay.Display(desktop.env["DISPLAY"])
    try:
        target = connection.create_resource_object("window", window)
        protocols = connection.intern_atom("WM_PROTOCOLS")
        delete = connection.intern_atom("WM_DELETE_WINDOW")
        message = protocol.event.ClientMessage(window=target, client_type=protocols,
                                               data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        target.send_event(message, event_mask=0)
        connection.sync()
    finally:
        connection.close()
