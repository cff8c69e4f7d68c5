"""Keeps every test, bench and soak that starts the program off the machine's network.

The built-in catalogue names documentation addresses (192.0.2.0/24, 198.51.100.0/24,
203.0.113.0/24, `.example` hosts). They lead nowhere on the internet, but a private network may
use them, and the machines that run these tests do: a catalogue row played here would send
packets to real hosts, or ask the network's name server about `.example`. So a script that
imports this module runs in a network namespace of its own with only the loopback device up:
if it is not in one yet, it starts itself again inside one (`unshare --net`; a user namespace
first when not root), with a mount namespace for the X server's socket files. The program, the
servers on 127.0.0.1 and the desktop's own processes are then its children and share that
namespace, and anything else fails at once with "Network is unreachable".

`enter()` is called by pytest's conftest.py when a test session starts, before any test module
is imported, and by the harness on import, so that no test and no script can forget it."""

import errno
import fcntl
import os
import socket
import struct
import subprocess
import sys

# Set in the environment of the second start, so that a namespace that cannot be made (or one
# that still shows other devices) stops the script instead of starting it for ever.
MARK = "VEVEDOVODO_OFFLINE"

SIOCGIFFLAGS = 0x8913
SIOCSIFFLAGS = 0x8914
IFF_UP = 0x1


def devices():
    """Names of the network devices in this process's namespace."""
    return sorted(name for _, name in socket.if_nameindex())


def _loopback_up():
    # struct ifreq: the device's name in 16 bytes, then a union of 24 whose first field is the
    # flags.
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as control:
        request = struct.pack("16sH22x", b"lo", 0)
        flags = struct.unpack("16sH22x", fcntl.ioctl(control, SIOCGIFFLAGS, request))[1]
        if not flags & IFF_UP:
            fcntl.ioctl(control, SIOCSIFFLAGS, struct.pack("16sH22x", b"lo", flags | IFF_UP))


def _command_line():
    # The exact command that started this process, so that `python3 script.py`, `python3 -m
    # pytest ...` and the bench are all started again as they were.
    with open("/proc/self/cmdline", "rb") as cmdline:
        return [os.fsdecode(part) for part in cmdline.read().split(b"\0") if part]


def _private_x_sockets():
    # An X server's socket has two names: an abstract one, which lives in the network namespace,
    # and a file in /tmp/.X11-unix, which does not. Display numbers are only kept apart by the
    # abstract names, so two test desktops in two namespaces may both be ":1"; clients that use
    # the file (python-xlib does) would then reach the other test's server. A folder of our own
    # in a mount namespace of our own keeps the file with the server it belongs to.
    folder = "/tmp/.X11-unix"
    os.makedirs(folder, mode=0o1777, exist_ok=True)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", folder], check=True)


def enter():
    if devices() == ["lo"]:
        _loopback_up()
        if os.environ.get(MARK) == "1":
            _private_x_sockets()
            os.environ[MARK] = "2"
        return
    if os.environ.get(MARK):
        raise SystemExit(f"offline: the network namespace still has the devices {devices()}; "
                         "refusing to run the program on the machine's network")
    unshare = ["unshare", "--net", "--mount"] if os.geteuid() == 0 else \
        ["unshare", "--user", "--map-root-user", "--net", "--mount"]
    os.environ[MARK] = "1"
    sys.stdout.flush()
    sys.stderr.flush()
    try:
        os.execvp(unshare[0], [*unshare, "--", *_command_line()])
    except OSError as error:
        raise SystemExit(f"offline: cannot start a network namespace ({error}); "
                         "refusing to run the program on the machine's network") from None


def unreachable(address=("192.0.2.1", 80), timeout=3.0):
    """The error a TCP connection to address gets from here: ENETUNREACH inside the namespace."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.settimeout(timeout)
        try:
            probe.connect(address)
        except OSError as error:
            return error.errno if error.errno is not None else errno.ETIMEDOUT
    return 0
