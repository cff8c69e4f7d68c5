"""Measures the program side by side with the reference players on one private X desktop (Xvfb +
openbox, software OpenGL), with test streams served on 127.0.0.1, and prints a table of medians.
Each figure alternates ours and the reference run by run, so a change of load on the machine
touches both alike. Run by scripts/bench.sh, with the system's python (it has gi for the RTSP
server).

Every wait is bounded, every process started here is ended, and all traffic stays on loopback."""

import json
import os
import platform
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
TOP = HERE.parent
BUILD = Path(os.environ.get("VEVEDOVODO_BUILD_DIR", TOP / "build-bench"))
os.environ["VEVEDOVODO_BUILD_DIR"] = str(BUILD)
sys.path.insert(0, str(TOP / "tests" / "e2e"))

import harness  # noqa: E402
import program_ui  # noqa: E402
import streams  # noqa: E402
from program_ui import stop  # noqa: E402

PROGRAM = BUILD / "vevedovodo"
PROBE = BUILD / "bench" / "probe"
BARE_WINDOW = BUILD / "bench" / "bare_window"
DRAG_HELPER = BUILD / "tests" / "e2e" / "drag_source_helper"

RUNS = int(os.environ.get("BENCH_RUNS", "10"))
CPU_WINDOW = float(os.environ.get("BENCH_CPU_WINDOW", "6"))
SWITCHES = int(os.environ.get("BENCH_SWITCHES", "200"))
# A host that never answers takes the network timeout each time: fewer runs keep the bench short.
SILENT_RUNS = int(os.environ.get("BENCH_SILENT_RUNS", "5"))

# Marker bands of the clips, as 0xRRGGBB: every frame of a clip carries its band across the
# middle of the picture, so the probe knows which clip is on the screen.
BAND_A = "FF00FF"
BAND_B = "00FFFF"

MAIN_TITLE = "TR MediaPlayer"
DIALOG_TITLE = "Tavro网络电视"
# The player's video area on the main window (its control bar below it), and the text of the bar.
PLAYER = (108, 42, 415, 313)
BAR_HEIGHT = 24
VIDEO = (PLAYER[0], PLAYER[1], PLAYER[2], PLAYER[3] - BAR_HEIGHT)
STATUS = (PLAYER[0] + 50, PLAYER[1] + PLAYER[3] - BAR_HEIGHT + 3, 200, BAR_HEIGHT - 6)
MENU_ZONE = (116, 369)
CAPTION = (190, 371)
# Inside the list window: where a click selects a row, and the list's own area (x, y, w, h).
LIST_ROWS = (150, 120)
LIST_AREA = (8, 16, 399, 256)
# Both players draw the video the same way: OpenGL on Mesa's llvmpipe, software decoding, into a
# picture of the same size.
MPV_VIDEO = ["--vo=gpu", "--gpu-context=x11egl", "--hwdec=no",
             f"--geometry={VIDEO[2]}x{VIDEO[3]}+300+200"]
# Our program draws in software where OpenGL is llvmpipe, as here; this forces its OpenGL path,
# for the column that shows what a machine with a GPU would take that path for.
OPENGL_PATH = {"VEVEDOVODO_VIDEO_DRAWING": "opengl"}

CLIP_SECONDS = 30


def log(*args):
    print(*args, file=sys.stderr, flush=True)


# -- clips and peers ------------------------------------------------------------------------

def make_clip(folder, name, band):
    """1280x720, 25 fps, a key frame a second, H.264 + AAC in MPEG-TS; a test picture that
    moves (so decoding costs what a real channel costs) with the band across its middle."""
    path = folder / f"{name}-{CLIP_SECONDS}s.ts"
    if path.exists() and path.stat().st_size > 0:
        return path
    part = path.with_suffix(".part")
    subprocess.run(
        ["ffmpeg", "-nostdin", "-loglevel", "error", "-y",
         "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=25",
         "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
         "-vf", f"drawbox=x=0:y=ih*2/5:w=iw:h=ih/5:color=0x{band}@1:t=fill",
         "-t", str(CLIP_SECONDS), "-c:v", "libx264", "-preset", "superfast", "-g", "25",
         "-keyint_min", "25", "-sc_threshold", "0", "-pix_fmt", "yuv420p",
         "-c:a", "aac", "-b:a", "96k", "-f", "mpegts", str(part)],
        check=True, timeout=180)
    part.rename(path)
    return path


class NeverAnswers:
    """A loopback port whose accept queue is full: the kernel drops every further SYN, so a
    connection attempt hangs like one to a host that never answers."""

    def __enter__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(0)
        self.port = self.listener.getsockname()[1]
        self.fillers = []
        for _ in range(2):
            filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            filler.setblocking(False)
            try:
                filler.connect(("127.0.0.1", self.port))
            except BlockingIOError:
                pass
            self.fillers.append(filler)
        time.sleep(0.2)
        return self

    def __exit__(self, *exc):
        for filler in self.fillers:
            filler.close()
        self.listener.close()
        return False


class Pulse:
    """A sound server with a null sink, so that both players open real audio output and a
    check can see that audio plays."""

    def __init__(self, desktop):
        self.desktop = desktop

    def __enter__(self):
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=no",
             "--load=module-null-sink", "--load=module-native-protocol-unix",
             "--log-target=stderr"],
            env=self.desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        harness.wait_for(lambda: self.desktop.run(["pactl", "info"], check=False).returncode == 0,
                         10, what="the sound server")
        return self

    def streams(self):
        out = self.desktop.run(["pactl", "list", "short", "sink-inputs"], check=False).stdout
        return len([line for line in out.splitlines() if line.strip()])

    def __exit__(self, *exc):
        stop(self.process)
        return False


# -- one measured program -----------------------------------------------------------------------

class Run:
    """One program started by the probe: its pid, its window and the probe's notes."""

    def __init__(self, desktop, argv, name, band=None, rect=None, timeout=30, env=None, log=None):
        command = [str(PROBE), "launch", "--name", name, "--timeout", str(timeout)]
        if band:
            command += ["--band", band]
        if rect:
            command += ["--rect", ",".join(map(str, rect))]
        command += ["--log", str(log or desktop.scratch / "programs.log"), "--", *argv]
        run_env = dict(desktop.env)
        run_env.update(env or {})
        self.probe = subprocess.Popen(command, env=run_env, stdout=subprocess.PIPE, text=True)
        self.argv = argv
        self.env = env
        self.notes = {}
        self.pid = None
        self.window = None
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.probe.stdout:
            what, _, rest = line.strip().partition(" ")
            value, _, extra = rest.partition(" ")
            self.notes[what] = float(value)
            if what == "pid":
                self.pid = int(float(value))
            if what == "mapped":
                self.window = int(extra)

    def wait(self, what, timeout=40):
        harness.wait_for(lambda: what in self.notes or self.probe.poll() not in (None, 0), timeout,
                         interval=0.01, what=what)
        if what not in self.notes:
            self._reader.join(1)
        if what not in self.notes:
            raise RuntimeError(f"the probe saw no {what} of {self.argv[0]} (env {self.env}): "
                               f"exit {self.probe.poll()}, notes {self.notes}")
        return self.notes[what]

    def since_start(self, what):
        return self.wait(what) - self.notes["start"]

    def end(self):
        """Ends the program's whole session (it leads one of its own), then waits for it."""
        if self.pid:
            try:
                os.killpg(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            deadline = time.monotonic() + 5
            while alive(self.pid) and time.monotonic() < deadline:
                time.sleep(0.02)
            if alive(self.pid):
                try:
                    os.killpg(self.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                deadline = time.monotonic() + 5
                while alive(self.pid) and time.monotonic() < deadline:
                    time.sleep(0.02)
        stop(self.probe)
        self._reader.join(1)
        if self.pid:
            # Dead is not gone: until the probe's exit lets it be reaped, the program's pid still
            # answers, and the next start of ours would take it for a running instance and show
            # only the single-instance notice.
            harness.wait_for(lambda: not Path(f"/proc/{self.pid}").exists(), 10, interval=0.005,
                             what=f"process {self.pid} reaped")


class Decoder:
    """mpv decoding the stream and playing its sound with no video output (`--vo=null`): the
    floor of what playing costs. It has no window, so its own IPC tells when it plays."""

    def __init__(self, desktop, url):
        self.sock = desktop.scratch / "decoder.sock"
        if self.sock.exists():
            self.sock.unlink()
        self.process = subprocess.Popen(
            ["mpv", "--vo=null", "--hwdec=no", f"--input-ipc-server={self.sock}", url],
            env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        self.pid = self.process.pid

    def _playback_time(self):
        try:
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as control:
                control.settimeout(1)
                control.connect(str(self.sock))
                control.sendall(b'{"command": ["get_property", "playback-time"]}\n')
                answer = json.loads(control.makefile().readline())
                return answer.get("data")
        except (OSError, ValueError):
            return None

    def wait(self, what="picture", timeout=40):
        harness.wait_for(lambda: (self._playback_time() or 0) > 0, timeout, interval=0.02,
                         what="mpv --vo=null playing")

    def end(self):
        try:
            os.killpg(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(self.pid, signal.SIGKILL)
            self.process.wait(5)


def alive(pid):
    try:
        state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    return state != "Z"


def status_kb(pid, field):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    raise KeyError(field)


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


def mb(kb):
    return kb / 1024


# -- the desktop's input, typed by one xdotool that stays running ---------------------------------

class Keyboard:
    """xdotool reading its commands from a pipe: a command takes effect a fraction of a
    millisecond after it is written, so the time noted before the write is when it happened
    (starting an xdotool for each key would add about a tenth of a second of its own)."""

    def __init__(self, desktop):
        self.process = subprocess.Popen(["xdotool", "-"], env=desktop.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.send("getmouselocation")
        time.sleep(0.3)

    def send(self, command):
        """Writes one command; returns the monotonic time just before the write."""
        at = time.monotonic()
        self.process.stdin.write(command.encode("utf-8") + b"\n")
        self.process.stdin.flush()
        return at

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(5)


class Popups:
    """The probe noting menus and dialogs as they are mapped and unmapped."""

    def __init__(self, desktop, timeout):
        self.probe = subprocess.Popen([str(PROBE), "popups", "--timeout", str(timeout)],
                                      env=desktop.env, stdout=subprocess.PIPE, text=True)
        self.events = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        harness.wait_for(lambda: self.events, 10, what="the popup probe")

    def _read(self):
        for line in self.probe.stdout:
            what, when, *rest = line.split()
            with self.lock:
                self.events.append((what, float(when), int(rest[0]) if rest else 0))

    def mark(self):
        with self.lock:
            return len(self.events)

    def wait(self, what, since, timeout=5):
        def found():
            with self.lock:
                return next(((when, window) for kind, when, window in self.events[since:]
                             if kind == what), None)
        return harness.wait_for(found, timeout, interval=0.002, what=what)

    def close(self):
        stop(self.probe)


def picture_probe(desktop, window, band, rect=None, timeout=20):
    command = [str(PROBE), "picture", "--window", str(window), "--band", band,
               "--timeout", str(timeout)]
    if rect:
        command += ["--rect", ",".join(map(str, rect))]
    probe = subprocess.Popen(command, env=desktop.env, stdout=subprocess.PIPE, text=True)
    line = harness.read_line(probe, 10)
    if not line.startswith("absent"):
        stop(probe)
        raise RuntimeError(f"picture probe: {line}")
    return probe


def probe_time(probe, what, timeout):
    line = harness.read_line(probe, timeout)
    kind, when = line.split()[:2]
    if kind != what:
        raise RuntimeError(f"probe said {line!r}, expected {what}")
    stop(probe)
    return float(when)



# -- a long channel list ----------------------------------------------------------------------

PLAYLIST_ENTRIES = 200_000
PLAYLIST_GROUPS = 2_000
KEY_PRESSES = int(os.environ.get("BENCH_KEYS", "100"))


class FirstContact:
    """A loopback port that notes when each connection arrives and never answers it. The long
    list's first station points here: the program hands the player that address only once every
    row is in the list, so the first contact marks the list as complete, and nothing then plays
    to blur the memory figure."""

    def __enter__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(64)
        self.listener.settimeout(0.2)
        self.port = self.listener.getsockname()[1]
        self.times = []
        self.held = []
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()
        return self

    def _accept(self):
        deadline = time.monotonic() + 3600
        while not self.stopping.is_set() and time.monotonic() < deadline:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                continue
            self.times.append(time.monotonic())
            self.held.append(connection)

    def wait_after(self, since, timeout=30):
        """The first contact noted after mark `since` (a count of contacts)."""
        harness.wait_for(lambda: len(self.times) > since, timeout, interval=0.002,
                         what="the first station to be asked for")
        return self.times[since]

    def release(self):
        held, self.held = self.held, []
        for connection in held:
            connection.close()

    def __exit__(self, *exc):
        self.stopping.set()
        self.thread.join(2)
        self.release()
        self.listener.close()
        return False


def write_long_playlist(path, first_address):
    """200,000 entries in 2,000 groups of 100, about 30 MB, as IPTV providers write them."""
    lines = ["#EXTM3U"]
    per_group = PLAYLIST_ENTRIES // PLAYLIST_GROUPS
    for i in range(PLAYLIST_ENTRIES):
        group = i // per_group
        address = first_address if i == 0 else f"http://127.0.0.1:9/live/{group}/{i}.ts"
        lines.append(f'#EXTINF:-1 tvg-id="ch{i}.tv" tvg-name="Channel {i}" '
                     f'tvg-logo="http://127.0.0.1:9/logo/{i}.png" group-title="Group {group}",'
                     f"Channel {i} HD")
        lines.append(address)
    path.write_text("\n".join(lines) + "\n")
    return path


# The program's own note of a list given at the start being complete (its last row in the list,
# its window shown), on the monotonic clock, written to its standard error when these rules
# enable it.
LIST_FILLED_LOGGING = {"QT_LOGGING_RULES": "vevedovodo.app.info=true"}
LIST_FILLED = re.compile(r"channel list filled: (\d+) rows, monotonic ([0-9.]+) s")


def list_filled(log_path, rows, timeout=30):
    """The monotonic time at which the program said that `rows` rows are in its list."""
    def found():
        try:
            text = log_path.read_text(errors="replace")
        except FileNotFoundError:
            return None
        for match in LIST_FILLED.finditer(text):
            if int(match.group(1)) == rows:
                return float(match.group(2))
        return None
    return harness.wait_for(found, timeout, interval=0.01, what=f"the list filled with {rows} rows")


def mpv_playlist_count(socket_path, timeout=30):
    """playlist-count over mpv's IPC socket, asked again until it answers."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
                client.settimeout(2)
                client.connect(str(socket_path))
                client.sendall(b'{"command": ["get_property", "playlist-count"]}\n')
                reply = b""
                while not reply.endswith(b"\n"):
                    chunk = client.recv(4096)
                    if not chunk:
                        break
                    reply += chunk
                for line in reply.splitlines():
                    answer = json.loads(line)
                    if "data" in answer:
                        return answer["data"]
        except (OSError, ValueError):
            pass
        time.sleep(0.005)
    raise TimeoutError("mpv's IPC socket never answered")


def percentile(values, share):
    ordered = sorted(values)
    return ordered[max(0, int(-(-share * len(ordered) // 1)) - 1)]

# -- the programs ----------------------------------------------------------------------------

class Bench:
    def __init__(self, desktop, clips, http, rtsp, pulse):
        self.desktop = desktop
        self.clips = clips
        self.http = http
        self.rtsp = rtsp
        self.pulse = pulse
        self.figures = {}
        self.notes = []
        home = Path("/tmp/vevedovodo-bench-vlc")
        shutil.rmtree(home, ignore_errors=True)
        (home / "runtime").mkdir(parents=True, mode=0o700)
        for folder in (home, home / "runtime"):
            os.chown(folder, 65534, 65534)
        self.vlc_home = home

    def ours(self, *args, band=None, timeout=30, env=None, log=None):
        # OURS__NAME=value puts NAME=value in the program's environment (for trying by hand).
        extra = {k[6:]: v for k, v in os.environ.items() if k.startswith("OURS__")}
        extra.update(env or {})
        return Run(self.desktop, [str(PROGRAM), *args], MAIN_TITLE, band=band,
                   rect=VIDEO if band else None, timeout=timeout, env=extra, log=log)

    def mpv(self, *args, band=None, timeout=30):
        return Run(self.desktop, ["mpv", *MPV_VIDEO, *args], "mpv", band=band, timeout=timeout)

    def vlc(self):
        # VLC refuses to run as root: it runs under the nobody user with a home of its own.
        argv = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "env",
                f"HOME={self.vlc_home}", f"XDG_RUNTIME_DIR={self.vlc_home / 'runtime'}",
                "vlc", "-I", "qt", "--no-qt-privacy-ask", "--no-video-title-show"]
        return Run(self.desktop, argv, "VLC media player")

    def bare_window(self):
        return Run(self.desktop, [str(BARE_WINDOW)], "bare Qt window")

    def record(self, name, values, unit, reference=None, goal=None, floor=None, opengl=None):
        """floor: the same figure for what cannot be beaten here (a bare Qt window, decoding
        alone); opengl: ours with its OpenGL path forced."""
        self.figures[name] = {"values": values, "unit": unit, "reference": reference,
                              "goal": goal, "floor": floor, "opengl": opengl}
        log(f"  {name}: median {statistics.median(values):.3f} {unit}"
            + (f", reference {statistics.median(reference):.3f}" if reference else "")
            + (f", floor {statistics.median(floor):.3f}" if floor else "")
            + (f", OpenGL path {statistics.median(opengl):.3f}" if opengl else ""))

    # -- rows --------------------------------------------------------------------------------

    def start_to_window(self):
        log("start to window mapped, and idle memory")
        starts = {"ours": [], "mpv": [], "vlc": [], "bare": []}
        idle = {"ours": [], "mpv": [], "bare": []}
        makers = {"ours": lambda: self.ours(),
                  "mpv": lambda: self.mpv("--idle=yes", "--force-window=yes"),
                  "vlc": self.vlc,
                  "bare": self.bare_window}
        for round_ in range(RUNS + 1):
            for name, make in makers.items():
                run = make()
                try:
                    mapped = run.since_start("mapped")
                    if name in idle:
                        time.sleep(1.5)
                        rss = mb(status_kb(run.pid, "VmRSS"))
                finally:
                    run.end()
                if round_ == 0:
                    continue  # the first round fills the file cache and the players' caches
                starts[name].append(mapped)
                if name in idle:
                    idle[name].append(rss)
        self.record("start to window mapped", starts["ours"], "s", starts["mpv"], "≤ 0.40 × mpv",
                    floor=starts["bare"])
        self.record("start to window mapped (VLC)", starts["ours"], "s", starts["vlc"],
                    "≤ 0.5 × VLC", floor=starts["bare"])
        self.record("memory idle after start", idle["ours"], "MB", idle["mpv"], "≤ 60 MB",
                    floor=idle["bare"])

    def long_playlist(self):
        log(f"a {PLAYLIST_ENTRIES:,}-entry playlist on the command line until all rows are in")
        folder = BUILD / "bench-clips"
        times = {"ours": [], "ours asked": [], "mpv": [], "one entry": [], "one entry asked": []}
        memory = {"ours": [], "idle": [], "mpv": []}
        program_log = self.desktop.scratch / "list-filled.log"

        def filled(run, rows):
            """Exec to the list complete and the window mapped, whichever comes last."""
            said = list_filled(program_log, rows)
            return max(said, run.notes["mapped"]) - run.notes["start"]
        with FirstContact() as contact:
            playlist = write_long_playlist(folder / "channels-200000.m3u",
                                           f"http://127.0.0.1:{contact.port}/first.ts")
            log(f"  {playlist.stat().st_size / 1e6:.1f} MB")
            # The same path with a list of one entry: what the program's start and the engine's
            # first contact cost whatever the list, so that the list's own share can be read.
            single = folder / "channels-1.m3u"
            single.write_text(f"#EXTINF:-1,One\nhttp://127.0.0.1:{contact.port}/first.ts\n")
            for round_ in range(RUNS + 1):
                mark = len(contact.times)
                program_log.unlink(missing_ok=True)
                run = self.ours(str(single), env=LIST_FILLED_LOGGING, log=program_log)
                try:
                    run.wait("mapped")
                    one = filled(run, 1)
                    one_asked = contact.wait_after(mark) - run.notes["start"]
                finally:
                    run.end()
                    contact.release()
                # Ours: from the exec until the program says that the list is complete, and (an
                # upper bound that also holds the engine's start) until the list's first station
                # is asked for.
                mark = len(contact.times)
                program_log.unlink(missing_ok=True)
                run = self.ours(str(playlist), env=LIST_FILLED_LOGGING, log=program_log)
                try:
                    run.wait("mapped")
                    loaded = filled(run, PLAYLIST_ENTRIES + PLAYLIST_GROUPS)
                    asked = contact.wait_after(mark) - run.notes["start"]
                    time.sleep(1.0)
                    rss = mb(status_kb(run.pid, "VmRSS"))
                finally:
                    run.end()
                    contact.release()
                idle = self.ours()
                try:
                    idle.wait("mapped")
                    time.sleep(1.5)
                    idle_rss = mb(status_kb(idle.pid, "VmRSS"))
                finally:
                    idle.end()
                # mpv: from the exec until playlist-count reads every entry.
                socket_path = self.desktop.scratch / "mpv-ipc"
                socket_path.unlink(missing_ok=True)
                started = time.monotonic()
                mpv = subprocess.Popen(
                    ["mpv", "--idle=yes", "--pause", "--vo=null", "--ao=null",
                     f"--playlist={playlist}", f"--input-ipc-server={socket_path}"],
                    env=self.desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                    start_new_session=True)
                try:
                    while mpv_playlist_count(socket_path) != PLAYLIST_ENTRIES:
                        pass
                    mpv_loaded = time.monotonic() - started
                    time.sleep(1.0)
                    mpv_rss = mb(status_kb(mpv.pid, "VmRSS"))
                finally:
                    stop(mpv)
                    contact.release()
                if round_ == 0:
                    continue  # the first round fills the file cache
                times["ours"].append(loaded)
                times["ours asked"].append(asked)
                times["mpv"].append(mpv_loaded)
                times["one entry"].append(one)
                times["one entry asked"].append(one_asked)
                memory["ours"].append(rss)
                memory["idle"].append(idle_rss)
                memory["mpv"].append(mpv_rss)
        self.record("long playlist to all rows", times["ours"], "s", times["mpv"],
                    "≤ 1.0 × mpv")
        self.record("long playlist to first station asked", times["ours asked"], "s",
                    times["mpv"])
        self.figures["long playlist memory"] = memory
        self.figures["one-entry playlist"] = times["one entry"]
        self.figures["one-entry playlist asked"] = times["one entry asked"]

    def list_keys(self, keyboard):
        log(f"Down in a {PLAYLIST_ENTRIES:,}-row list until the new selection is painted")
        folder = BUILD / "bench-clips"
        with FirstContact() as contact:
            playlist = write_long_playlist(folder / "channels-200000.m3u",
                                           f"http://127.0.0.1:{contact.port}/first.ts")
            run = self.ours(str(playlist))
            try:
                run.wait("mapped")
                contact.wait_after(0)
                x, y, _, _ = self.desktop.geometry(run.window)
                keyboard.send(f"mousemove {x + CAPTION[0]} {y + CAPTION[1]}")
                time.sleep(0.1)
                keyboard.send("click 1")
                shown = harness.wait_for(lambda: program_ui.list_window(self.desktop, run), 10,
                                         what="the list window")
                lx, ly, _, _ = self.desktop.geometry(shown)
                keyboard.send(f"mousemove {lx + LIST_ROWS[0]} {ly + LIST_ROWS[1]}")
                time.sleep(0.1)
                keyboard.send("click 1")
                time.sleep(0.3)
                results = {}
                for place, setup in (("top", ["Home"]), ("bottom", ["End", "Up"])):
                    values = []
                    rect = None
                    for _ in range(KEY_PRESSES + 1):
                        for key in setup:
                            keyboard.send(f"key {key}")
                            time.sleep(0.15)
                        if rect is None:
                            rect, colour = self._selected_row(lx, ly)
                            # The row that Down selects: below the selection at the top; at the
                            # bottom the last row, which Up has just left.
                            if place == "top":
                                rect = (rect[0], rect[1] + rect[3], rect[2], rect[3])
                            else:
                                keyboard.send("key Down")
                                time.sleep(0.15)
                                rect, colour = self._selected_row(lx, ly)
                                keyboard.send("key Up")
                                time.sleep(0.15)
                        probe = picture_probe(self.desktop, shown, colour, rect, timeout=10)
                        sent = keyboard.send("key Down")
                        values.append(probe_time(probe, "picture", 10) - sent)
                    results[place] = values[1:]
                    log(f"  {place}: median {statistics.median(values) * 1000:.1f} ms, "
                        f"99th percentile {percentile(values, 0.99) * 1000:.1f} ms")
            finally:
                run.end()
        self.figures["list keys"] = results

    def _selected_row(self, lx, ly):
        """The selected row's rectangle in the list window and its colour (RRGGBB), found as
        the run of non-black pixels down a column of the list right of every name."""
        left, top, height = LIST_AREA[0] + 200, LIST_AREA[1], LIST_AREA[3]
        column = [row[0] for row in harness.pixels(self.desktop, lx + left + 100, ly + top, 1,
                                                    height)]
        lit = [i for i, pixel in enumerate(column) if sum(pixel) > 120]
        if not lit:
            raise RuntimeError("no selected row is painted in the list")
        first = lit[0]
        last = first
        while last + 1 < len(column) and sum(column[last + 1]) > 120:
            last += 1
        r, g, b = column[(first + last) // 2]
        return (left, top + first, 150, last - first + 1), f"{r:02X}{g:02X}{b:02X}"


    def first_picture(self, label, url):
        log(f"start with an address to first picture ({label})")
        ours, ref, opengl = [], [], []
        for round_ in range(RUNS + 1):
            for values, make in ((ours, lambda: self.ours(url, band=BAND_A)),
                                 (ref, lambda: self.mpv(url, band=BAND_A)),
                                 (opengl, lambda: self.ours(url, band=BAND_A, env=OPENGL_PATH))):
                run = make()
                try:
                    value = run.since_start("picture")
                finally:
                    run.end()
                if round_:
                    values.append(value)
        goal = "≤ 0.90 × mpv" if label == "http" else "≤ 0.35 × mpv"
        self.record(f"start with an address to first picture, {label}", ours, "s", ref, goal,
                    opengl=opengl)

    def switch(self, keyboard):
        log("channel switch while another stream plays")
        url_a, url_b = self.http.url(self.clips["A"].name), self.http.url(self.clips["B"].name)
        ours, ref = [], []
        for round_ in range(RUNS + 1):
            value = self._switch_ours(keyboard, url_a, url_b)
            if round_:
                ours.append(value)
            value = self._switch_mpv(url_a, url_b)
            if round_:
                ref.append(value)
        self.record("channel switch to first picture", ours, "s", ref, "≤ 0.90 × mpv")

    def _open_dialog(self, keyboard, run):
        """Pops the command menu, picks 打开媒体URL(&O), and waits for the input box."""
        x, y, _, _ = self.desktop.geometry(run.window)
        keyboard.send(f"mousemove {x + MENU_ZONE[0]} {y + MENU_ZONE[1]}")
        time.sleep(0.1)
        keyboard.send("click 1")
        time.sleep(0.4)
        keyboard.send("key o")
        return harness.wait_for(lambda: self.desktop.find_windows(DIALOG_TITLE), 10,
                                what="the input box")[0]

    def _switch_ours(self, keyboard, url_a, url_b):
        run = self.ours(url_a, band=BAND_A)
        try:
            run.wait("picture")
            time.sleep(1.0)
            self._open_dialog(keyboard, run)
            keyboard.send(f"type --delay 0 '{url_b}'")
            time.sleep(0.5)
            probe = picture_probe(self.desktop, run.window, BAND_B, VIDEO)
            sent = keyboard.send("key Return")
            return probe_time(probe, "picture", 20) - sent
        finally:
            run.end()

    def _switch_mpv(self, url_a, url_b):
        sock_path = self.desktop.scratch / "mpv.sock"
        run = self.mpv(f"--input-ipc-server={sock_path}", url_a, band=BAND_A)
        try:
            run.wait("picture")
            time.sleep(1.0)
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as control:
                control.connect(str(sock_path))
                probe = picture_probe(self.desktop, run.window, BAND_B)
                command = json.dumps({"command": ["loadfile", url_b, "replace"]}) + "\n"
                sent = time.monotonic()
                control.sendall(command.encode())
                return probe_time(probe, "picture", 20) - sent
        finally:
            run.end()

    def playing_cost(self):
        log(f"CPU and memory while playing ({CPU_WINDOW:.0f} s windows, scaled to 60 s)")
        url = self.http.url(self.clips["A"].name)
        players = {"ours": lambda: self.ours(url, band=BAND_A),
                   "mpv": lambda: self.mpv(url, band=BAND_A),
                   "opengl": lambda: self.ours(url, band=BAND_A, env=OPENGL_PATH),
                   "decoding": lambda: Decoder(self.desktop, url)}
        cpu = {name: [] for name in players}
        peak = {name: [] for name in players}
        steady = {name: [] for name in players}
        audio = {name: [] for name in players}
        for round_ in range(RUNS + 1):
            for name, make in players.items():
                run = make()
                try:
                    run.wait("picture")
                    time.sleep(1.0)
                    before = cpu_seconds(run.pid)
                    began = time.monotonic()
                    samples = []
                    while time.monotonic() - began < CPU_WINDOW:
                        time.sleep(0.5)
                        samples.append(mb(status_kb(run.pid, "VmRSS")))
                    used = cpu_seconds(run.pid) - before
                    elapsed = time.monotonic() - began
                    streams_playing = self.pulse.streams()
                    high = mb(status_kb(run.pid, "VmHWM"))
                finally:
                    run.end()
                if round_:
                    cpu[name].append(used * 60 / elapsed)
                    peak[name].append(high)
                    steady[name].append(statistics.median(samples))
                    audio[name].append(streams_playing)
        self.record("CPU seconds for 60 s of playback", cpu["ours"], "s", cpu["mpv"],
                    "≤ 0.80 × mpv", floor=cpu["decoding"], opengl=cpu["opengl"])
        self.record("memory while playing, peak", peak["ours"], "MB", peak["mpv"], "≤ 0.70 × mpv",
                    floor=peak["decoding"], opengl=peak["opengl"])
        self.record("memory while playing, steady", steady["ours"], "MB", steady["mpv"],
                    "≤ 0.70 × mpv", floor=steady["decoding"], opengl=steady["opengl"])
        for name, counts in audio.items():
            if min(counts) < 1:
                self.notes.append(f"{name}: no audio stream in {counts.count(0)} of "
                                  f"{len(counts)} runs")
        self.audio = audio

    def many_switches(self, keyboard):
        log(f"{SWITCHES} channel switches from the menu's access key")
        folder = self.desktop.scratch / "drop"
        folder.mkdir(exist_ok=True)
        local_a = folder / "a.ts"
        local_b = folder / "b.ts"
        shutil.copy(self.clips["A"], local_a)
        shutil.copy(self.clips["B"], local_b)
        m3u = folder / "http.m3u"
        m3u.write_text("#EXTM3U\n" + self.http.url(self.clips["B"].name) + "\n")
        pls = folder / "rtsp.pls"
        pls.write_text(f"[playlist]\nNumberOfEntries=1\nFile1={self.rtsp.url()}\n")
        rows = [local_a, m3u, pls, local_b]

        run = self.ours()
        popups = Popups(self.desktop, timeout=600)
        try:
            run.wait("mapped")
            time.sleep(1.0)
            x, y, _, _ = self.desktop.geometry(run.window)
            target = (x + VIDEO[0] + VIDEO[2] // 2, y + VIDEO[1] + VIDEO[3] // 2)
            source = self.desktop.start_program("--at=20,60", *map(str, rows),
                                                program=DRAG_HELPER)
            window = int(harness.read_line(source, 10).split()[1])
            sx, sy, sw, sh = self.desktop.geometry(window)
            harness.drag(self.desktop, (sx + sw // 2, sy + sh // 2), target, timeout=3)
            result = ""
            deadline = time.monotonic() + 10
            while not result.startswith("dropped") and time.monotonic() < deadline:
                result = harness.read_line(source, 10)
            if result != "dropped copy":
                raise RuntimeError(f"the drop failed: {result}")
            # The source stays a few seconds to hand over its data, as a file manager would;
            # ending it early would leave the program waiting for data that never comes.
            harness.wait_exit(source, 10)
            time.sleep(1.0)

            watcher = None
            if os.environ.get("BENCH_SERIES_WATCH"):
                # For profiling by hand: a command run against the program during the series.
                watcher = subprocess.Popen(
                    os.environ["BENCH_SERIES_WATCH"].replace("PID", str(run.pid)).split())
            menu_x, menu_y = x + MENU_ZONE[0], y + MENU_ZONE[1]
            keyboard.send(f"mousemove {menu_x} {menu_y}")
            time.sleep(0.2)
            popup_times, command_times = [], []
            before = None
            for count in range(1, SWITCHES + 1):
                since = popups.mark()
                pressed = keyboard.send("click 1")
                shown, menu = popups.wait("map", since)
                popup_times.append(shown - pressed)
                since = popups.mark()
                typed = keyboard.send("key n")
                closed, _ = popups.wait("unmap", since)
                command_times.append(closed - typed)
                time.sleep(0.15)
                if count == len(rows):
                    time.sleep(3.0)
                    before = mb(status_kb(run.pid, "VmRSS"))
            time.sleep(3.0)
            after = mb(status_kb(run.pid, "VmRSS"))
            if watcher:
                stop(watcher, timeout=30)
        finally:
            popups.close()
            run.end()
        self.figures["switch series"] = {
            "before": before, "after": after, "growth": after - before,
            "popup": popup_times, "command": command_times}
        log(f"  memory {before:.1f} -> {after:.1f} MB; slowest menu {max(popup_times) * 1000:.0f}"
            f" ms, slowest command {max(command_times) * 1000:.0f} ms")

    def dead_addresses(self, keyboard):
        log("dead addresses to the failure shown")
        closed = streams.closed_port()
        results = {}
        run = self.ours()
        try:
            run.wait("mapped")
            time.sleep(1.0)
            with NeverAnswers() as silent:
                for label, url, runs, settle in (
                        ("closed port, http", f"http://127.0.0.1:{closed}/live.ts", RUNS, 2),
                        ("closed port, rtsp", f"rtsp://127.0.0.1:{closed}/live", RUNS, 2),
                        ("host that never answers, http",
                         f"http://127.0.0.1:{silent.port}/live.ts", SILENT_RUNS, 16)):
                    # A first run, timed by the clock alone, shows what the failure looks like in
                    # the bar; the runs after it are timed to the moment that text is back.
                    reference = self.desktop.scratch / f"failure-{len(results)}.raw"
                    self._enter(keyboard, run, url)
                    time.sleep(settle)
                    self._match(run, reference, save=True)
                    values = []
                    for _ in range(runs):
                        # The channel list's category mark puts another text in the bar, so
                        # that the failure's text is seen to come back.
                        self._enter(keyboard, run, ">>")
                        time.sleep(0.3)
                        probe = self._match(run, reference)
                        sent = self._enter(keyboard, run, url)
                        values.append(probe_time(probe, "matched", 30) - sent)
                    results[label] = values
                    log(f"  {label}: median {statistics.median(values):.2f} s, "
                        f"slowest {max(values):.2f} s")
        finally:
            run.end()
        self.figures["dead"] = results

    def _enter(self, keyboard, run, url):
        """Opens the input box, types the address; returns when Enter was pressed."""
        self._open_dialog(keyboard, run)
        keyboard.send(f"type --delay 0 '{url}'")
        time.sleep(0.3)
        return keyboard.send("key Return")

    def _match(self, run, reference, save=False):
        command = [str(PROBE), "match", "--window", str(run.window), "--rect",
                   ",".join(map(str, STATUS)), "--file", str(reference), "--timeout", "30"]
        if save:
            subprocess.run(command + ["--save"], env=self.desktop.env, check=True, timeout=10,
                           capture_output=True)
            return None
        probe = subprocess.Popen(command, env=self.desktop.env, stdout=subprocess.PIPE, text=True)
        line = harness.read_line(probe, 10)
        if not line.startswith("ready"):
            stop(probe)
            raise RuntimeError(f"match probe: {line}")
        return probe


# -- the table ---------------------------------------------------------------------------------

def median(values):
    return statistics.median(values)


def table(f):
    """The figures as a Markdown table; rows whose figure was not measured in this run are
    left out."""
    rows = []
    seconds = lambda v: f"{v * 1000:.0f} ms"  # noqa: E731
    megabytes = lambda v: f"{v:.0f} MB"  # noqa: E731
    cpu = lambda v: f"{v:.1f} s"  # noqa: E731

    def extra(entry, key, fmt, ref):
        values = entry.get(key)
        if not values:
            return "—"
        value = median(values)
        return f"{fmt(value)} ({value / ref:.2f} ×)" if ref else fmt(value)

    def ratio_row(name, label, fmt, bound):
        if name not in f:
            return
        entry = f[name]
        ours, ref = median(entry["values"]), median(entry["reference"])
        ratio = ours / ref if ref else float("nan")
        rows.append((label, fmt(ours), extra(entry, "opengl", fmt, ref), fmt(ref),
                     f"{ratio:.2f} ×", extra(entry, "floor", fmt, ref), entry["goal"],
                     "met" if ours <= ref * bound else "**missed**"))

    ratio_row("start to window mapped", "start to window mapped, vs `mpv --idle=yes "
              "--force-window=yes` (floor: a bare Qt window)", seconds, 0.40)
    ratio_row("start to window mapped (VLC)", "start to window mapped, vs VLC's Qt interface "
              "(floor: a bare Qt window)", seconds, 0.5)
    ratio_row("start with an address to first picture, http",
              "start with an address to first picture (HTTP)", seconds, 0.90)
    ratio_row("start with an address to first picture, rtsp",
              "start with an address to first picture (RTSP)", seconds, 0.35)
    ratio_row("channel switch to first picture", "channel switch (HTTP): Enter in the input box "
              "/ mpv's loadfile to first picture", seconds, 0.90)
    ratio_row("CPU seconds for 60 s of playback", "CPU seconds for 60 s of playback, vs `mpv "
              "--vo=gpu` (floor: `mpv --vo=null`)", cpu, 0.80)
    ratio_row("memory while playing, peak", "memory while playing, peak (VmHWM) (floor: `mpv "
              "--vo=null`)", megabytes, 0.70)
    ratio_row("memory while playing, steady", "memory while playing, steady (RSS) (floor: `mpv "
              "--vo=null`)", megabytes, 0.70)
    if "memory idle after start" in f:
        entry = f["memory idle after start"]
        ours, ref = median(entry["values"]), median(entry["reference"])
        rows.append(("memory idle after start (RSS) (floor: a bare Qt window)", megabytes(ours),
                     "—", megabytes(ref), f"{ours - ref:+.0f} MB",
                     extra(entry, "floor", megabytes, None), entry["goal"],
                     "met" if ours <= 60 else "**missed**"))
    if "switch series" in f:
        series = f["switch series"]
        rows.append((f"{len(series['popup'])} channel switches in a row: memory after − before",
                     f"{series['before']:.1f} → {series['after']:.1f} MB "
                     f"({series['growth']:+.1f} MB)", "—", "—", "—", "—", "growth < 5 MB",
                     "met" if series["growth"] < 5 else "**missed**"))
        slowest = max(max(series["popup"]), max(series["command"]))
        rows.append(("… slowest menu response (menu shown after the press / menu gone after "
                     "the access key)", f"{max(series['popup']) * 1000:.0f} ms / "
                     f"{max(series['command']) * 1000:.0f} ms (medians "
                     f"{median(series['popup']) * 1000:.0f} / "
                     f"{median(series['command']) * 1000:.0f})",
                     "—", "—", "—", "—", "< 100 ms", "met" if slowest < 0.1 else "**missed**"))
    for label, values in f.get("dead", {}).items():
        limit = 15.0 if "never" in label else 1.0
        rows.append((f"dead address ({label}) to the failure shown",
                     f"{median(values):.2f} s (slowest {max(values):.2f} s)", "—", "—", "—", "—",
                     f"< {limit:.0f} s", "met" if max(values) < limit else "**missed**"))
    rows += playlist_rows(f, seconds, megabytes)
    header = ("figure", "ours", "ours, OpenGL path forced", "reference", "ratio",
              "floor (× reference)", "goal", "")
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines)


def playlist_rows(f, seconds, megabytes):
    rows = []
    if "long playlist to all rows" in f:
        entry = f["long playlist to all rows"]
        ours, ref = median(entry["values"]), median(entry["reference"])
        rows.append((f"{PLAYLIST_ENTRIES:,} playlist entries in {PLAYLIST_GROUPS:,} groups given "
                     "on the command line: exec to every row in the list / mpv's exec to "
                     "`playlist-count` read", seconds(ours), "—", seconds(ref),
                     f"{ours / ref:.2f} ×", "—", entry["goal"],
                     "met" if ours <= ref else "**missed**"))
        if "one-entry playlist" in f:
            one = median(f["one-entry playlist"])
            rows.append(("… the same with a playlist of one entry (the program's start, "
                         "whatever the list)", seconds(one), "—", "—", "—", "—", "—", ""))
        if "long playlist to first station asked" in f:
            asked = f["long playlist to first station asked"]
            ours_asked, ref = median(asked["values"]), median(asked["reference"])
            rows.append(("… exec until the list's first station is asked for on a loopback port "
                         "(an upper bound: it also holds the engine's start and its first "
                         "connection, which mpv's figure does not)", seconds(ours_asked), "—",
                         seconds(ref), f"{ours_asked / ref:.2f} ×", "—", "—", ""))
        if "one-entry playlist asked" in f:
            one = median(f["one-entry playlist asked"])
            rows.append(("… … the same with a playlist of one entry (the program's start and "
                         "the engine's first contact, whatever the list)", seconds(one), "—",
                         "—", "—", "—", "—", ""))
        memory = f["long playlist memory"]
        growth = median(memory["ours"]) - median(memory["idle"])
        rows.append(("… memory with that list (RSS) and its growth over the idle program",
                     f"{median(memory['ours']):.0f} MB ({growth:+.0f} MB)", "—",
                     megabytes(median(memory["mpv"])), "—", "—", "growth ≤ 100 MB",
                     "met" if growth <= 100 else "**missed**"))
    if "list keys" in f:
        keys = f["list keys"]
        worst = max(percentile(values, 0.99) for values in keys.values())
        rows.append(("… Down in that list until the new selection is painted, 99th percentile "
                     "(top / bottom of the list)",
                     " / ".join(f"{percentile(v, 0.99) * 1000:.0f} ms" for v in keys.values())
                     + " (medians " + " / ".join(f"{median(v) * 1000:.0f}"
                                                  for v in keys.values()) + ")",
                     "—", "—", "—", "—", "≤ 30 ms", "met" if worst <= 0.030 else "**missed**"))
    return rows


def machine():
    cpu = "unknown CPU"
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
    memory = status_line("/proc/meminfo", "MemTotal")
    load = Path("/proc/loadavg").read_text().split()[:3]
    versions = []
    for package in ("mpv", "vlc-bin", "libmpv2", "qt6-base-dev"):
        out = subprocess.run(["dpkg-query", "-W", "-f=${Package} ${Version}", package],
                             capture_output=True, text=True, timeout=10).stdout.strip()
        versions.append(out or f"{package} (not installed)")
    distro = "Linux"
    try:
        for line in Path("/etc/os-release").read_text().splitlines():
            if line.startswith("PRETTY_NAME="):
                distro = line.split("=", 1)[1].strip('"')
    except OSError:
        pass
    return {"cpu": cpu, "cores": os.cpu_count(), "memory": memory, "load": load,
            "system": f"{distro}, kernel {platform.release()}", "versions": versions}


def build_type():
    try:
        for line in (BUILD / "CMakeCache.txt").read_text().splitlines():
            if line.startswith("CMAKE_BUILD_TYPE:"):
                return line.split("=", 1)[1] or "default"
    except OSError:
        pass
    return "unknown"


def status_line(path, field):
    for line in Path(path).read_text().splitlines():
        if line.startswith(field + ":"):
            kb = int(line.split()[1])
            return f"{kb / 1024 / 1024:.0f} GiB"
    return "?"


def main():
    everything = {"start", "picture", "switch", "cost", "series", "dead", "playlist", "keys"}
    selected = set(sys.argv[1:]) or everything
    began = time.monotonic()
    clip_folder = BUILD / "bench-clips"
    clip_folder.mkdir(parents=True, exist_ok=True)
    clips = {"A": make_clip(clip_folder, "A", BAND_A), "B": make_clip(clip_folder, "B", BAND_B)}
    load_before = Path("/proc/loadavg").read_text().split()[:3]
    with harness.Desktop(width=1280, height=1024) as desktop, \
            streams.HttpServer(clip_folder, join_seconds=0.4, lifetime=1800) as http, \
            streams.RtspServer(clip=clips["A"], lifetime=1800) as rtsp, \
            Pulse(desktop) as pulse:
        # The desktop's stand-in for opening web pages does nothing at all here: the program
        # asks for a notice page at every start, and a real browser is not part of the figure.
        opener = desktop.scratch / "bin" / "xdg-open"
        opener.write_text("#!/bin/sh\nexit 0\n")
        keyboard = Keyboard(desktop)
        bench = Bench(desktop, clips, http, rtsp, pulse)
        try:
            if "start" in selected:
                bench.start_to_window()
            if "picture" in selected:
                bench.first_picture("http", http.url(clips["A"].name))
                bench.first_picture("rtsp", rtsp.url())
            if "switch" in selected:
                bench.switch(keyboard)
            if "cost" in selected:
                bench.playing_cost()
            if "series" in selected:
                bench.many_switches(keyboard)
            if "dead" in selected:
                bench.dead_addresses(keyboard)
            if "playlist" in selected:
                bench.long_playlist()
            if "keys" in selected:
                bench.list_keys(keyboard)
        finally:
            keyboard.close()
    result = {"figures": bench.figures, "notes": bench.notes, "machine": machine(),
              "load_before": load_before, "seconds": time.monotonic() - began,
              "runs": RUNS, "cpu_window": CPU_WINDOW, "build_type": build_type()}
    out = BUILD / "bench-result.json"
    out.write_text(json.dumps(result, indent=1))
    print(table(bench.figures))
    for note in bench.notes:
        print("note:", note)
    print(f"bench took {result['seconds']:.0f} s; figures in {out}")


if __name__ == "__main__":
    main()
