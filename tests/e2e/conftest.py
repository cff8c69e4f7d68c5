"""What every end-to-end test stands on: the network namespace that keeps it off the machine's
network, a private desktop, the test streams on loopback and the program itself.

The namespace is entered when the session starts, before any test module is imported: pytest
starts itself again inside one (offline.py), so no test, fixture or import can reach the real
network. harness.py is imported only inside the fixtures for the same reason: importing it
enters the namespace too, and that must not happen while pytest holds standard output.

Fixtures:
    desktop   a private X desktop; options by `@pytest.mark.desktop(tray=True, readable=True, ...)`
              (readable: a session bus with the accessibility bus, for the screen reader).
    servers   starts loopback servers (HTTP, RTSP, silent, any other) that stop with the test.
    launch    starts the program on the desktop and waits for its main window; every program it
              started is stopped at the end of the test.
    program   the program started with no arguments, its main window shown.
    x_session one X connection to the desktop for the probes xdotool lacks (tray, menus, shape).
    measurements  figures a test reports (printed in the summary, never asserted on)."""

import contextlib
import dataclasses

import pytest

import offline


def pytest_configure(config):
    config.addinivalue_line("markers", "desktop(**options): options of the test's private desktop")
    # Before the session starts, so before any test module is imported or collected: pytest
    # holds standard output by now, so it is given back for the restart, whose output is ours.
    capture = config.pluginmanager.getplugin("capturemanager")
    if capture is not None:
        capture.suspend_global_capture(in_=True)
    offline.enter()
    if offline.devices() != ["lo"]:
        pytest.exit(f"offline: network devices {offline.devices()} are visible; refusing to run",
                    returncode=3)


@pytest.fixture
def desktop(request):
    import harness
    import reliability
    marker = request.node.get_closest_marker("desktop")
    options = dict(marker.kwargs) if marker else {}
    # A test parametrized over desktops (indirect) adds its case's options to the marker's.
    options.update(getattr(request, "param", {}))
    kind = reliability.ReadableDesktop if options.pop("readable", False) else harness.Desktop
    with kind(**options) as made:
        yield made


class Servers:
    """Loopback servers for one test; each one stops when the test ends, whatever happened."""

    def __init__(self, stack):
        self._stack = stack

    def start(self, server):
        return self._stack.enter_context(server)

    def http(self, folder=None, **options):
        import streams
        return self.start(streams.HttpServer(folder or streams.clip_dir(), **options))

    def rtsp(self, **options):
        import streams
        return self.start(streams.RtspServer(**options))

    def silent(self):
        import streams
        return self.start(streams.SilentServer())


@pytest.fixture
def servers():
    with contextlib.ExitStack() as stack:
        yield Servers(stack)


@dataclasses.dataclass
class Running:
    """A started program and its main window."""
    process: object
    window: int

    @property
    def pid(self):
        return self.process.pid


@pytest.fixture
def launch(desktop):
    import program_ui
    started = []

    def start(*args, env=None):
        process, window = program_ui.start(desktop, *args, env=env)
        started.append(process)
        return Running(process, window)

    yield start
    for process in started:
        program_ui.stop(process)


@pytest.fixture
def program(launch):
    return launch()


@pytest.fixture
def x_session(desktop):
    import x_session
    session = x_session.Session(desktop)
    yield session
    session.close()


@pytest.fixture(scope="session")
def measurements(request):
    found = {}
    request.config.stash[MEASUREMENTS] = found
    return found


MEASUREMENTS = pytest.StashKey()


def pytest_terminal_summary(terminalreporter, config):
    found = config.stash.get(MEASUREMENTS, None)
    if found:
        terminalreporter.section("measurements")
        for name, value in found.items():
            terminalreporter.line(f"  {name}: {value}")
