"""Test streams on 127.0.0.1 for the player's end-to-end tests: a clip made by ffmpeg (MPEG-TS,
H.264 + AAC, one solid saturated colour that a screenshot recognises) served over HTTP, a live
RTSP stream of another colour from GStreamer's RTSP server, a server that accepts and never
answers, and a port where nobody listens.

Every server here listens on loopback only, stops by itself after a bounded time, and is stopped
when its context ends."""

import os
import re
import socket
import subprocess
import sys
import threading
import time
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

import harness

# Colours of the test pictures, as RGB; far apart so that a screenshot tells which one plays.
HTTP_COLOUR = (0, 200, 0)
RTSP_COLOUR = (0, 0, 220)

# No test server outlives this, whatever happens to the test that started it.
SERVER_LIFETIME = 300


def clip_dir():
    folder = harness.build_dir() / "test-streams"
    folder.mkdir(parents=True, exist_ok=True)
    return folder


def make_clip(name="green", colour=HTTP_COLOUR, seconds=60, audio=True):
    """A 320x240, 25 fps MPEG-TS clip with a key frame every second and a tone (or, with
    audio=False, no sound track at all); cached."""
    path = clip_dir() / f"{name}-{seconds}s.ts"
    if path.exists() and path.stat().st_size > 0:
        return path
    red, green, blue = colour
    # Per process: tests and soaks that start side by side may make the same clip at once.
    partial_path = path.with_suffix(f".{os.getpid()}.part")
    sound = (["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"] if audio else [])
    encode_sound = ["-c:a", "aac", "-b:a", "64k"] if audio else ["-an"]
    subprocess.run(
        ["ffmpeg", "-nostdin", "-loglevel", "error", "-y",
         "-f", "lavfi", "-i", f"color=c=0x{red:02X}{green:02X}{blue:02X}:s=320x240:r=25",
         *sound,
         "-t", str(seconds), "-c:v", "libx264", "-preset", "ultrafast", "-g", "25",
         "-pix_fmt", "yuv420p", *encode_sound, "-f", "mpegts", str(partial_path)],
        check=True, timeout=120)
    partial_path.rename(path)
    return path


class _LiveHandler(SimpleHTTPRequestHandler):
    """Sends a clip "NAME-<seconds>s.ts" the way a live TV server does: without a length or
    ranges, its first second at once and the rest at the clip's own pace. Other files are served
    as they are. With join_seconds the clip is joined that far in, at a packet boundary, the way
    a viewer tunes into a channel between two key frames."""

    join_seconds = 0.0
    lifetime = SERVER_LIFETIME

    def log_message(self, *args):
        pass

    def do_GET(self):
        match = re.search(r"-(\d+)s\.ts$", self.path)
        path = Path(self.translate_path(self.path))
        if not match or not path.is_file():
            return super().do_GET()
        seconds = max(int(match.group(1)), 1)
        data = path.read_bytes()
        rate = len(data) / seconds
        join = int(rate * self.join_seconds) // 188 * 188
        data = data[join:]
        self.send_response(200)
        self.send_header("Content-Type", "video/mp2t")
        self.send_header("Connection", "close")
        self.end_headers()
        start = time.monotonic()
        sent = 0
        chunk = 188 * 64
        try:
            while sent < len(data) and time.monotonic() - start < self.lifetime:
                ahead = sent - (time.monotonic() - start + 1.0) * rate
                if ahead > 0:
                    time.sleep(min(ahead / rate, 0.5))
                    continue
                self.wfile.write(data[sent:sent + chunk])
                sent += chunk
        except OSError:
            pass  # the player went away: a new address, or the end of a test


class HttpServer:
    """Serves a folder over HTTP on 127.0.0.1 from a thread."""

    def __init__(self, folder, join_seconds=0.0, lifetime=SERVER_LIFETIME):
        self.folder = Path(folder)
        self.join_seconds = join_seconds
        self.lifetime = lifetime

    def __enter__(self):
        live = type("_Live", (_LiveHandler,), {"join_seconds": self.join_seconds,
                                               "lifetime": self.lifetime})
        handler = partial(live, directory=str(self.folder))
        self.server = ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.timer = threading.Timer(self.lifetime, self.server.shutdown)
        self.timer.daemon = True
        self.timer.start()
        return self

    def url(self, name):
        return f"http://127.0.0.1:{self.port}/{name}"

    def __exit__(self, *exc):
        self.timer.cancel()
        self.server.shutdown()
        self.server.server_close()
        return False


class SilentServer:
    """Accepts connections and never says a word: the hardest dead address for a player."""

    def __init__(self):
        self.held = []

    def __enter__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(16)
        self.socket.settimeout(0.2)
        self.port = self.socket.getsockname()[1]
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()
        return self

    def _accept(self):
        deadline = time.monotonic() + SERVER_LIFETIME
        while not self.stopping.is_set() and time.monotonic() < deadline and len(self.held) < 256:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                continue
            self.held.append(connection)

    def __exit__(self, *exc):
        self.stopping.set()
        self.thread.join(2)
        for connection in self.held:
            connection.close()
        self.socket.close()
        return False


def closed_port():
    """A loopback port where nobody listens (bound for a moment, then released)."""
    probe = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


RTSP_SERVER = r"""
import sys
import gi
gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtspServer

Gst.init(None)
colour, lifetime = sys.argv[1], int(sys.argv[2])
clip = sys.argv[3] if len(sys.argv) > 3 else ""
server = GstRtspServer.RTSPServer()
server.set_address("127.0.0.1")
server.set_service("0")
factory = GstRtspServer.RTSPMediaFactory()
if clip:
    # The clip as it is, at its own pace, from its start for every viewer.
    factory.set_launch(
        "( filesrc location=" + clip + " ! tsdemux name=d"
        " d. ! queue ! h264parse config-interval=-1 ! rtph264pay name=pay0 pt=96"
        " d. ! queue ! aacparse ! rtpmp4gpay name=pay1 pt=97 )")
    factory.set_shared(False)
else:
    factory.set_launch(
        "( videotestsrc is-live=true pattern=solid-color foreground-color=" + colour +
        " ! video/x-raw,width=320,height=240,framerate=25/1"
        " ! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=25"
        " ! rtph264pay name=pay0 pt=96"
        "  audiotestsrc is-live=true ! audio/x-raw,rate=48000,channels=2"
        " ! audioconvert ! avenc_aac ! rtpmp4gpay name=pay1 pt=97 )")
    factory.set_shared(True)
server.get_mount_points().add_factory("/live", factory)
server.attach(None)
print(server.get_bound_port(), flush=True)
loop = GLib.MainLoop()
GLib.timeout_add_seconds(lifetime, loop.quit)
loop.run()
"""


def stop(process, timeout=5):
    """Ends a process: asked first, killed if it does not go within `timeout` s; nothing is left
    waiting for it."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(timeout)


class RtspServer:
    """GStreamer's RTSP server in its own process (the system python has gi): a live stream of
    one colour with AAC audio (or a clip file) at rtsp://127.0.0.1:PORT/live."""

    def __init__(self, colour=RTSP_COLOUR, clip=None, lifetime=SERVER_LIFETIME):
        red, green, blue = colour
        self.argb = f"0xff{red:02x}{green:02x}{blue:02x}"
        # A clip file (MPEG-TS, H.264 + AAC) to serve instead of the test pattern.
        self.clip = [str(clip)] if clip else []
        self.lifetime = lifetime

    def __enter__(self):
        self.process = subprocess.Popen(
            ["/usr/bin/python3", "-c", RTSP_SERVER, self.argb, str(self.lifetime), *self.clip],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        line = self._first_line(15)
        if not line.strip().isdigit():
            self.__exit__()
            raise RuntimeError("the RTSP server did not start")
        self.port = int(line)
        return self

    def _first_line(self, timeout):
        result = []
        reader = threading.Thread(target=lambda: result.append(self.process.stdout.readline()),
                                  daemon=True)
        reader.start()
        reader.join(timeout)
        return result[0] if result else ""

    def url(self):
        return f"rtsp://127.0.0.1:{self.port}/live"

    def __exit__(self, *exc):
        stop(self.process)
        return False


class SoundServer:
    """A sound server with a null sink on a desktop (its socket in the desktop's runtime folder),
    so that the program opens a real sound output, as on a desktop with speakers. It stops by
    itself after a bounded time, and when its context ends."""

    def __init__(self, desktop, lifetime=SERVER_LIFETIME):
        self.desktop = desktop
        self.lifetime = lifetime

    def __enter__(self):
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=no",
             "--load=module-null-sink", "--load=module-native-protocol-unix"],
            env=self.desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        self.timer = threading.Timer(self.lifetime, self.process.terminate)
        self.timer.daemon = True
        self.timer.start()
        harness.wait_for(lambda: self.desktop.run(["pactl", "info"], check=False).returncode == 0,
                         10, what="the sound server")
        return self

    def streams(self):
        """The properties of each sound stream playing now, as dictionaries."""
        out = self.desktop.run(["pactl", "list", "sink-inputs"], check=False).stdout
        found = []
        for line in out.splitlines():
            if line.startswith("Sink Input #"):
                found.append({})
            elif found and " = " in line:
                key, _, value = line.strip().partition(" = ")
                found[-1][key] = value.strip('"')
        return found

    def __exit__(self, *exc):
        self.timer.cancel()
        stop(self.process)
        return False


if __name__ == "__main__":
    # By hand: serve the clip and the RTSP stream until Ctrl-C (bounded by SERVER_LIFETIME).
    clip = make_clip()
    with HttpServer(clip.parent) as http, RtspServer() as rtsp:
        print(http.url(clip.name), rtsp.url(), flush=True)
        try:
            time.sleep(SERVER_LIFETIME)
        except KeyboardInterrupt:
            sys.exit(0)


class FifoProbe:
    """A named pipe standing in for a media file, which tells each time the player opens it:
    a writer can open the pipe only while a reader has it open. Each open is answered at once
    by closing, so the player reads an empty file and is never left waiting in open()."""

    def __init__(self, path, lifetime=120):
        self.path = path
        self.lifetime = lifetime
        self.opens = 0

    def __enter__(self):
        os.mkfifo(self.path)
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()
        return self

    def _watch(self):
        deadline = time.monotonic() + self.lifetime
        while not self.stopping.is_set() and time.monotonic() < deadline:
            try:
                writer = os.open(self.path, os.O_WRONLY | os.O_NONBLOCK)
            except OSError:  # ENXIO: nobody reads it now
                time.sleep(0.01)
                continue
            self.opens += 1
            os.close(writer)
            # Wait for the reader to let go before looking again, or one open counts twice.
            time.sleep(0.3)

    def __exit__(self, *exc):
        self.stopping.set()
        self.thread.join(2)
        os.unlink(self.path)
        return False
