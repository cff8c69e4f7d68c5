"""The tests' own network: the program and everything a test starts run in a network namespace
with only loopback, so the catalogue's documentation addresses, which are real hosts on the
machines that run these tests, are never reached. Proved from both sides: a connection made from
inside fails with "network unreachable" without waiting, and catalogue rows played by the program
(one by number, one by an `.example` name) fail at once instead of after the network timeout."""

import errno
import socket
import time

import pytest

import offline
from harness import check
from program_ui import MENU_ZONE, at, choose, exit_from_menu
from reliability import Probe, failed

# The engine gives up on a silent host after its network timeout (10 s); a failure seen well
# before that came from the namespace, not from waiting.
WELL_BEFORE_THE_NETWORK_TIMEOUT = 5


def test_only_loopback_is_reachable():
    check(offline.devices() == ["lo"], f"network devices here: {offline.devices()}")
    for address in (("192.0.2.1", 80), ("198.51.100.1", 554), ("203.0.113.1", 1755)):
        got = offline.unreachable(address)
        check(got == errno.ENETUNREACH,
              f"a connection to {address} ended with {errno.errorcode.get(got, got)}")
    try:
        socket.getaddrinfo("www.tavro.example", 80)
    except socket.gaierror:
        pass
    else:
        raise AssertionError("a name under .example was resolved")
    # Loopback still works: the tests' servers live there.
    with socket.socket() as server:
        server.bind(("127.0.0.1", 0))
        server.listen()
        socket.create_connection(server.getsockname(), timeout=2).close()


@pytest.mark.desktop(tray=True, readable=True)
def test_catalogue_rows_fail_at_once_and_leave_a_trace(desktop, launch):
    started = launch(env={"QT_MESSAGE_PATTERN": "%{category}: %{message}"})
    program, window = started.process, started.window
    probe = Probe(desktop, program.pid)
    try:
        # From a fresh start, next steps from the first row (a category) to the first
        # station, then to the second: mms to a number, then mmst to an .example name.
        for row, reason in ((1, "无法打开: 网络不可达"), (2, "无法打开: 找不到服务器")):
            started = time.monotonic()
            choose(desktop, program, at(desktop, window, MENU_ZONE), "n")
            text, seen = probe.wait_status(failed, WELL_BEFORE_THE_NETWORK_TIMEOUT,
                                           f"catalogue row {row} to fail")
            print(f"    row {row}: {text!r} after {seen - started:.2f}s")
            check(text == reason, f"row {row} failed with {text!r}, expected {reason!r}")
    finally:
        probe.close()
    exit_from_menu(desktop, program, window)
    # What the engine said about the two failures is in the program's log, under the
    # engine's category, without anything having to turn it on.
    log = "".join(path.read_text(errors="replace")
                  for path in desktop.scratch.glob("stderr-*-vevedovodo.log"))
    engine = [line for line in log.splitlines() if line.startswith("vevedovodo.engine: ")]
    check(any("192.0.2.11" in line or "unreachable" in line.lower() for line in engine)
          and any("cctv.example" in line or "resolve" in line.lower() for line in engine),
          f"the engine's log does not tell the two failures: {engine}")
