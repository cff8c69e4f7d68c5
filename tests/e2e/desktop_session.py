"""What the tests of the program as a member of the desktop session share: the stand-in desktop
services on the test's session bus, and a client of the program's media controls (MPRIS) on that
bus, through playerctl as the desktop's panels use it and through python3-dbus for the calls
that playerctl does not make. Every wait here is bounded."""

import json
import threading
import time
from pathlib import Path

import harness
from harness import check, wait_for

HERE = Path(__file__).resolve().parent
MPRIS_NAME = "org.mpris.MediaPlayer2.vevedovodo"
MPRIS_PATH = "/org/mpris/MediaPlayer2"
ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"


class Service:
    """One desktop_services.py service; keeps every call it reports."""

    def __init__(self, desktop, kind, *options):
        self.process = desktop.start_program(str(HERE / "desktop_services.py"), kind, *options,
                                             program="/usr/bin/python3")
        first = json.loads(harness.read_line(self.process, 15))
        check("ready" in first, f"the {kind} service did not start: {first}")
        self.events = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            try:
                line = harness.read_line(self.process, 600)
            except (TimeoutError, EOFError):
                return
            with self.lock:
                self.events.append(json.loads(line))

    def stop(self):
        """Ends the service, as a panel that crashes ends; its name leaves the bus with it."""
        self.process.terminate()
        harness.wait_exit(self.process, 10)

    def calls(self, name=None):
        with self.lock:
            return [e for e in self.events if name is None or e.get("call") == name]


class MediaControls:
    """The program's MPRIS interfaces on the desktop's session bus."""

    def __init__(self, desktop):
        import dbus
        self.dbus = dbus
        self.desktop = desktop
        self.bus = dbus.bus.BusConnection(desktop.env["DBUS_SESSION_BUS_ADDRESS"])

    def close(self):
        self.bus.close()

    def present(self):
        return self.bus.name_has_owner(MPRIS_NAME)

    def wait_present(self, timeout=20):
        wait_for(self.present, timeout, what="the program's media controls on the bus")

    def playerctl(self, *args, check_status=True):
        result = self.desktop.run(["playerctl", "--player=vevedovodo", *args], check=False,
                                  timeout=15)
        if check_status:
            check(result.returncode == 0,
                  f"playerctl {' '.join(args)}: status {result.returncode}, {result.stderr!r}")
        return result.stdout.strip()

    def status(self):
        return self.playerctl("status", check_status=False)

    def wait_status(self, expected, timeout=20):
        seen = []

        def arrived():
            seen.append(self.status())
            return seen[-1] == expected
        try:
            wait_for(arrived, timeout, interval=0.2, what=f"status {expected}")
        except TimeoutError:
            raise AssertionError(f"status {expected!r} not within {timeout}s; last {seen[-3:]}") \
                from None

    def metadata(self):
        """(title, url) as the desktop's panel reads them."""
        text = self.playerctl("metadata", "--format", "{{xesam:title}}\x1f{{xesam:url}}")
        title, _, url = text.partition("\x1f")
        return title, url

    def get(self, interface, name):
        proxy = self.bus.get_object(MPRIS_NAME, MPRIS_PATH, introspect=False)
        return proxy.Get(interface, name, dbus_interface="org.freedesktop.DBus.Properties",
                         timeout=10)

    def set(self, interface, name, value):
        proxy = self.bus.get_object(MPRIS_NAME, MPRIS_PATH, introspect=False)
        proxy.Set(interface, name, value, dbus_interface="org.freedesktop.DBus.Properties",
                  timeout=10)

    def call(self, interface, method, *args, wait=True):
        """Calls a method; with wait=False the call is sent and its answer not awaited."""
        message = self.dbus.lowlevel.MethodCallMessage(MPRIS_NAME, MPRIS_PATH, interface, method)
        if args:
            message.append(*args)
        if not wait:
            message.set_no_reply(True)
            self.bus.send_message(message)
            return None
        return self.bus.send_message_with_reply_and_block(message, 10)


def window_state(desktop, window):
    """'Normal', 'Iconic' or 'Withdrawn', as the window manager keeps it in WM_STATE."""
    out = desktop.run(["xprop", "-id", str(window), "WM_STATE"], check=False).stdout
    for state in ("Normal", "Iconic", "Withdrawn"):
        if f"window state: {state}" in out:
            return state
    return "Withdrawn"


def wait_until_quiet(service, name, timeout=1.5):
    """The calls of that name once no new one has come for timeout s (a late duplicate shows)."""
    count = -1
    while True:
        calls = service.calls(name)
        if len(calls) == count:
            return calls
        count = len(calls)
        time.sleep(timeout)
