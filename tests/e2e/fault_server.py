"""Broken servers on 127.0.0.1, for testing how the player copes with them. One HTTP port serves:

    /stops.ts       a live stream that plays for a few seconds, then the server hangs up
    /garbage.ts     a live stream that turns into random bytes after a few seconds
    /stall.ts       a 200 answer with its headers, then not another byte
    /drip.ts        a 200 answer, then one byte a second
    /loop           a redirect to itself, for ever
    /404, /500      those answers
    /huge-headers   a 200 status line followed by header lines that never end (a 1 MB line first)

and OutageProxy stands in front of a working server and breaks every connection to it for a while,
every so often or when told; after its first outage it may answer 404 instead. And one RTSP port
answers OPTIONS and DESCRIBE (with a proper description of an H.264 stream), then
goes silent: SETUP and everything after it are read and never answered.

Every loop here is bounded in count and time, every connection ends by the server's own deadline,
and the whole server stops by itself after LIFETIME seconds. When a fault happens at a moment of
the server's choosing (the hang-up, the garbage), the moment is recorded, so that a test can time
the player's reaction from it."""

import dataclasses
import os
import random
import select
import socket
import threading
import time

import streams

LIFETIME = 300          # the server's whole life, whatever its user does
CONNECTION_LIMIT = 200  # connections served in all; later ones are closed at once
PLAYS_FOR = 3.0         # seconds of good stream before /stops.ts and /garbage.ts turn bad
REQUEST_LIMIT = 65536   # bytes of a request head read at most
HUGE_HEADERS_LIMIT = 64 << 20  # bytes of header lines sent at most on /huge-headers

RTSP_DESCRIPTION = (
    "v=0\r\n"
    "o=- 0 0 IN IP4 127.0.0.1\r\n"
    "s=silent\r\n"
    "c=IN IP4 127.0.0.1\r\n"
    "t=0 0\r\n"
    "m=video 0 RTP/AVP 96\r\n"
    "a=rtpmap:96 H264/90000\r\n"
    "a=fmtp:96 packetization-mode=1\r\n"
    "a=control:track1\r\n")


class FaultServer:
    """The broken HTTP and RTSP servers, each on a port of its own, served from threads."""

    def __init__(self, clip=None):
        self.clip = clip or streams.make_clip()
        self.events = []  # (monotonic time, path, what happened)
        self.heads = []  # every HTTP request head as it arrived, bytes
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.connections = []
        self.served = 0

    # -- life cycle -------------------------------------------------------------------------
    def __enter__(self):
        self.data = self.clip.read_bytes()
        seconds = int(self.clip.stem.rsplit("-", 1)[-1].rstrip("s"))  # streams names "NAME-60s"
        self.rate = len(self.data) / max(seconds, 1)  # bytes per second at the clip's own pace
        self.deadline = time.monotonic() + LIFETIME
        self.http = self._listen()
        self.rtsp = self._listen()
        self.threads = [threading.Thread(target=self._accept, args=(sock, handler), daemon=True)
                        for sock, handler in ((self.http, self._http), (self.rtsp, self._rtsp))]
        for thread in self.threads:
            thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        for thread in self.threads:
            thread.join(2)
        with self.lock:
            held = list(self.connections)
        for connection in held:
            try:
                connection.close()
            except OSError:
                pass
        self.http.close()
        self.rtsp.close()
        return False

    def _listen(self):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind(("127.0.0.1", 0))
        sock.listen(32)
        sock.settimeout(0.2)
        return sock

    def _accept(self, sock, handler):
        while not self._over() and self.served < CONNECTION_LIMIT:
            try:
                connection, _ = sock.accept()
            except OSError:
                continue
            self.served += 1
            with self.lock:
                self.connections.append(connection)
            threading.Thread(target=self._serve, args=(connection, handler), daemon=True).start()

    def _serve(self, connection, handler):
        try:
            connection.settimeout(5)
            handler(connection)
        except OSError:
            pass  # the player hung up: it gave up, or a new address replaced this one
        finally:
            try:
                connection.close()
            except OSError:
                pass
            with self.lock:
                if connection in self.connections:
                    self.connections.remove(connection)

    def _over(self):
        return self.stopping.is_set() or time.monotonic() > self.deadline

    def _note(self, path, what):
        with self.lock:
            self.events.append((time.monotonic(), path, what))

    def last_event(self, path, what):
        """When `what` last happened on `path` (monotonic seconds), or None."""
        with self.lock:
            times = [at for at, p, w in self.events if p == path and w == what]
        return times[-1] if times else None

    def _hold(self, seconds):
        """Waits, bounded by the server's own end."""
        end = time.monotonic() + seconds
        while not self._over() and time.monotonic() < end:
            time.sleep(0.1)

    # -- addresses --------------------------------------------------------------------------
    def url(self, path):
        return f"http://127.0.0.1:{self.http.getsockname()[1]}{path}"

    def rtsp_url(self):
        return f"rtsp://127.0.0.1:{self.rtsp.getsockname()[1]}/silent"

    # -- HTTP -------------------------------------------------------------------------------
    def _read_head(self, connection):
        head = b""
        while b"\r\n\r\n" not in head and len(head) < REQUEST_LIMIT and not self._over():
            chunk = connection.recv(4096)
            if not chunk:
                break
            head += chunk
        return head

    def _http(self, connection):
        raw = self._read_head(connection)
        with self.lock:
            self.heads.append(raw)
        head = raw.decode("latin-1")
        parts = head.split(" ", 2)
        path = parts[1] if len(parts) > 2 else "/"
        self._note(path, "request")
        send = connection.sendall
        if path == "/404":
            send(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
        elif path == "/500":
            send(b"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n"
                 b"Connection: close\r\n\r\n")
        elif path == "/loop":
            send(b"HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n"
                 b"Connection: close\r\n\r\n")
        elif path == "/stall.ts":
            send(self._ok())
            self._hold(LIFETIME)
        elif path == "/drip.ts":
            send(self._ok())
            for byte in self.data[:LIFETIME]:
                if self._over():
                    break
                send(bytes([byte]))
                time.sleep(1)
        elif path == "/huge-headers":
            self._huge_headers(send)
        elif path in ("/stops.ts", "/garbage.ts"):
            send(self._ok())
            self._live(send, path)
        else:
            send(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")

    @staticmethod
    def _ok():
        return b"HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close\r\n\r\n"

    def _huge_headers(self, send):
        send(b"HTTP/1.1 200 OK\r\nX-Long: " + b"a" * (1 << 20) + b"\r\n")
        sent = 1 << 20
        line = 0
        while sent < HUGE_HEADERS_LIMIT and not self._over():
            block = b"".join(b"X-Pad-%d: %s\r\n" % (line + i, b"b" * 40) for i in range(1000))
            send(block)
            sent += len(block)
            line += 1000
            time.sleep(0.05)

    def _live(self, send, path):
        """The clip at its own pace, its first second at once, as a live server sends it; after
        PLAYS_FOR seconds /stops.ts hangs up and /garbage.ts sends random bytes at the same pace
        until the server's end or the player leaves."""
        start = time.monotonic()
        sent = 0
        chunk = 188 * 32
        noise = random.Random(7)
        turned = False
        while not self._over():
            elapsed = time.monotonic() - start
            if elapsed >= PLAYS_FOR and not turned:
                turned = True
                self._note(path, "fault")
                if path == "/stops.ts":
                    return
            ahead = sent - (elapsed + 1.0) * self.rate
            if ahead > 0:
                time.sleep(min(ahead / self.rate, 0.2))
                continue
            if turned:
                send(noise.randbytes(chunk))
            else:
                send(self.data[sent % len(self.data):][:chunk])
            sent += chunk

    # -- RTSP -------------------------------------------------------------------------------
    def _rtsp(self, connection):
        buffered = b""
        for _ in range(16):  # a handful of requests at most on one connection
            while b"\r\n\r\n" not in buffered and len(buffered) < REQUEST_LIMIT:
                chunk = connection.recv(4096)
                if not chunk:
                    return
                buffered += chunk
            head, _, buffered = buffered.partition(b"\r\n\r\n")
            lines = head.decode("latin-1").split("\r\n")
            method = lines[0].split(" ", 1)[0]
            cseq = next((line.split(":", 1)[1].strip() for line in lines
                         if line.lower().startswith("cseq:")), "0")
            self._note("rtsp", method)
            if method == "OPTIONS":
                connection.sendall(f"RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\n"
                                   "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN\r\n\r\n"
                                   .encode())
            elif method == "DESCRIBE":
                body = RTSP_DESCRIPTION.encode()
                connection.sendall(f"RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\n"
                                   "Content-Type: application/sdp\r\n"
                                   f"Content-Base: {self.rtsp_url()}/\r\n"
                                   f"Content-Length: {len(body)}\r\n\r\n".encode() + body)
            else:
                # Silent from here on: the connection stays open and nothing more is said.
                self._note("rtsp", "silent")
                connection.settimeout(0.5)
                end = time.monotonic() + LIFETIME
                while not self._over() and time.monotonic() < end:
                    try:
                        if not connection.recv(4096):
                            return
                    except socket.timeout:
                        continue
                return


class OutageProxy:
    """Stands in front of a stream server on 127.0.0.1 (the live HTTP server, or GStreamer's RTSP
    server, whose RTSP the player carries over the same TCP connection) and passes every
    connection through to it, until an outage: then every connection is cut and the port refuses
    new ones for `outage` seconds, after which it serves again. Outages come every `every`
    seconds from the start (none with every=None) or when cut() is called. With then_404 the
    port answers every connection after the first outage with an HTTP 404 instead, as a server
    whose channel was taken away.

    Each cut and each return is recorded (events, monotonic times), so that a test or a
    measurement times the player's recovery from them. Everything stops by itself after
    `lifetime` seconds."""

    def __init__(self, upstream_port, every=None, outage=3.0, then_404=False, lifetime=LIFETIME):
        self.upstream_port = upstream_port
        self.every = every
        self.outage = outage
        self.then_404 = then_404
        self.lifetime = lifetime
        self.lock = threading.Lock()
        self.events = []  # (monotonic time, "cut" or "back")
        self.links = []  # sockets of the connections passed through now
        self.stopping = threading.Event()
        self.cut_requested = threading.Event()
        self.listener = None
        self.broken = False
        self.connections = 0

    def __enter__(self):
        self.deadline = time.monotonic() + self.lifetime
        probe = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        probe.bind(("127.0.0.1", 0))
        self.port = probe.getsockname()[1]
        probe.close()
        self._open()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        self.thread.join(5)
        self._close_listener()
        self._cut_links()
        return False

    def url(self, scheme="http", path="/"):
        return f"{scheme}://127.0.0.1:{self.port}{path}"

    def cut(self):
        """Starts an outage now (from another thread: the test's)."""
        self.cut_requested.set()

    def times(self, what):
        with self.lock:
            return [at for at, event in self.events if event == what]

    def _over(self):
        return self.stopping.is_set() or time.monotonic() > self.deadline

    def _open(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", self.port))
        listener.listen(32)
        listener.settimeout(0.1)
        self.listener = listener

    def _close_listener(self):
        if self.listener is not None:
            self.listener.close()
            self.listener = None

    def _cut_links(self):
        with self.lock:
            links, self.links = self.links, []
        for link in links:
            try:
                link.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            link.close()

    def _run(self):
        next_cut = time.monotonic() + self.every if self.every else None
        while not self._over():
            now = time.monotonic()
            if self.cut_requested.is_set() or (next_cut is not None and now >= next_cut):
                self.cut_requested.clear()
                # Closing the listening socket first: from now on a connection is refused.
                self._close_listener()
                self._cut_links()
                with self.lock:
                    self.events.append((time.monotonic(), "cut"))
                self.broken = True
                end = time.monotonic() + self.outage
                while not self._over() and time.monotonic() < end:
                    time.sleep(0.02)
                if self._over():
                    return
                self._open()
                with self.lock:
                    self.events.append((time.monotonic(), "back"))
                if next_cut is not None:
                    next_cut += self.every
                continue
            try:
                client, _ = self.listener.accept()
            except OSError:
                continue
            self.connections += 1
            if self.connections > CONNECTION_LIMIT:
                client.close()
                continue
            threading.Thread(target=self._serve, args=(client,), daemon=True).start()

    def _serve(self, client):
        client.settimeout(5)
        if self.then_404 and self.broken:
            try:
                client.recv(REQUEST_LIMIT)
                client.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                               b"Connection: close\r\n\r\n")
            except OSError:
                pass
            client.close()
            return
        try:
            upstream = socket.create_connection(("127.0.0.1", self.upstream_port), timeout=5)
        except OSError:
            client.close()
            return
        with self.lock:
            self.links += [client, upstream]
        try:
            while not self._over():
                ready, _, _ = select.select([client, upstream], [], [], 0.2)
                for sock in ready:
                    data = sock.recv(65536)
                    if not data:
                        return
                    (upstream if sock is client else client).sendall(data)
        except (OSError, ValueError):
            pass  # cut by an outage, or one side hung up
        finally:
            with self.lock:
                for sock in (client, upstream):
                    if sock in self.links:
                        self.links.remove(sock)
            client.close()
            upstream.close()


# What a person should read in the player's bar: a stream that never played "cannot be opened"
# (无法打开), one that played and then broke is "interrupted" (信号中断) and being reconnected.
CANNOT_OPEN = "无法打开: "
INTERRUPTED = "信号中断: "
# A live stream that played and broke is opened again by the player itself, which says so.
RECONNECTING = "信号中断，正在重新连接…"


@dataclasses.dataclass(frozen=True)
class FaultCase:
    """One broken server: its path on the fault server (None: the RTSP one), the bar's text or
    the start of it, and the server event from which the failure is timed (None: from the
    moment the address was given)."""
    name: str
    path: str
    expected: str
    clock_event: tuple = None

    def address(self, server):
        return server.rtsp_url() if self.path is None else server.url(self.path)


TIMED_OUT = CANNOT_OPEN + "连接超时"
FAULT_CASES = [
    FaultCase("stream stops mid-way", "/stops.ts", RECONNECTING, ("/stops.ts", "fault")),
    FaultCase("stream turns to garbage", "/garbage.ts", RECONNECTING, ("/garbage.ts", "fault")),
    FaultCase("stall after the headers", "/stall.ts", TIMED_OUT),
    FaultCase("a byte a second", "/drip.ts", TIMED_OUT),
    FaultCase("redirect loop", "/loop", CANNOT_OPEN),
    FaultCase("404", "/404", "无法打开: 找不到节目 (404)"),
    FaultCase("500", "/500", "无法打开: 服务器错误 (500)"),
    FaultCase("oversized headers", "/huge-headers", TIMED_OUT),
    FaultCase("RTSP silent after DESCRIBE", None, CANNOT_OPEN + "连接失败"),
]


if __name__ == "__main__":
    # By hand: print the addresses and serve until Ctrl-C (bounded by LIFETIME).
    with FaultServer() as server:
        for case in FAULT_CASES:
            print(f"{case.name:28} {case.address(server)}", flush=True)
        try:
            server._hold(LIFETIME)
        except KeyboardInterrupt:
            os._exit(0)
