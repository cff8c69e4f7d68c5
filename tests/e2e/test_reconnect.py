"""Live streams that break and come back: the real player (in player_host_helper, and in the
whole program) plays an HTTP and an RTSP stream through fault_server.OutageProxy, which cuts every
connection and refuses new ones for a few seconds. The player opens the stream again by itself,
says so in its bar with the attempt's number, and the picture returns without anyone touching
it; a server that answers 404 after the break ends the reconnecting at once with that failure;
in the program the caption and the channel list stay as they were throughout."""

import re
import time

import pytest

import fault_server
import streams
from harness import check
from player_host import Host, is_error, video_box, wait_colour
from program_ui import CAPTION, at, wait_list, wait_shows
from reliability import PLAYING, Probe, failed

OUTAGE = 3.0
# From the cut to the picture: the outage, the first two pauses of 1 and 2 s that end just
# after it, and the stream's own start, with room for a loaded machine.
RETURN_LIMIT = 15
RECONNECTING = re.compile(r"^信号中断，正在重新连接… \(第(\d+)次\)$")


def attempts_in(texts):
    return [int(m.group(1)) for m in (RECONNECTING.match(t) for t in texts) if m]


def comes_back(desktop, host, proxy, colour):
    """Plays through one outage of the proxy; returns the bar's texts from the cut on."""
    since = host.mark()
    proxy.cut()
    host.wait(lambda text: bool(RECONNECTING.match(text.removeprefix("status "))), 10,
              "the bar to say it reconnects", since)
    host.wait(lambda text: text == "status " + PLAYING, RETURN_LIMIT, "playing again", since)
    wait_colour(desktop, video_box(host), colour, 10, "the picture back")
    return [text.removeprefix("status ") for text in host.texts(since)
            if text.startswith("status ")], host.texts(since)


@pytest.mark.parametrize("name", ["http", "rtsp"])
def test_http_and_rtsp_come_back_by_themselves_after_outages(desktop, servers, name):
    clip = streams.make_clip(seconds=120)
    if name == "http":
        server_port, scheme, path, colour = (servers.http(clip.parent).port, "http",
                                             "/" + clip.name, streams.HTTP_COLOUR)
    else:
        server_port, scheme, path, colour = (servers.rtsp().port, "rtsp", "/live",
                                             streams.RTSP_COLOUR)
    with fault_server.OutageProxy(server_port, outage=OUTAGE) as proxy, \
            Host(desktop, proxy.url(scheme, path)) as host:
        host.wait(lambda text: text == "status " + PLAYING, 20, f"{name} playing")
        wait_colour(desktop, video_box(host), colour, 10, f"the {name} picture")
        for outage in range(2):
            statuses, lines = comes_back(desktop, host, proxy, colour)
            attempts = attempts_in(statuses)
            print(f"  {name} outage {outage + 1}: the bar said {statuses}", flush=True)
            # The first attempt may come as soon as the break is known, and be refused
            # in less than the 50 ms between two readings of the bar.
            check(attempts and attempts[0] <= 2 and attempts == sorted(attempts),
                  f"{name}: attempts counted from 1: {statuses}")
            check(not any(failed(text) for text in statuses),
                  f"{name}: no failure shown while it came back: {statuses}")
            check(not any(is_error(line) for line in lines),
                  f"{name}: no Error notification: {lines}")
            check("state 11" in lines, f"{name}: the play state says reconnecting")


def test_a_server_that_answers_404_after_the_break_ends_it_at_once(desktop, servers):
    clip = streams.make_clip(seconds=120)
    http = servers.http(clip.parent)
    proxy = servers.start(fault_server.OutageProxy(http.port, outage=0.5, then_404=True))
    with Host(desktop, proxy.url("http", "/" + clip.name)) as host:
        host.wait(lambda text: text == "status " + PLAYING, 20, "playing")
        since = host.mark()
        before = proxy.connections
        proxy.cut()
        host.wait(lambda text: text == "status 无法打开: 找不到节目 (404)", 15,
                  "the 404 shown", since)
        host.wait(is_error, 5, "the Error notification", since)
        # Proves that no second attempt comes, after the failure has been told: one would have
        # been due 2 s after the first.
        time.sleep(5)
        statuses = [t for t in host.texts(since) if t.startswith("status ")]
        check(proxy.connections - before == 1,
              f"one attempt, then the failure: {proxy.connections - before} connections; the "
              f"bar said {statuses}")
        check(set(attempts_in(t.removeprefix("status ") for t in statuses)) <= {1},
              f"no second attempt shown: {statuses}")


@pytest.mark.desktop(tray=True, readable=True)
def test_in_the_program_the_caption_and_the_list_stay_while_it_reconnects(desktop, servers, launch):
    clip = streams.make_clip(seconds=120)
    http = servers.http(clip.parent)
    proxy = servers.start(fault_server.OutageProxy(http.port, outage=OUTAGE))
    address = proxy.url("http", "/" + clip.name)
    started = launch(address)
    program, window = started.process, started.window
    probe = Probe(desktop, program.pid)
    probe.watch()
    try:
        probe.wait_status(lambda text: text == PLAYING, 20, "playing")
        wait_shows(desktop, window, streams.HTTP_COLOUR)
        caption = probe.ask("caption")
        check(caption["caption"] == "频道：" + address, f"the caption names it: {caption}")
        mark = probe.mark()
        proxy.cut()
        probe.wait_status(lambda text: bool(RECONNECTING.match(text)), 10, "reconnecting",
                          mark)
        check(probe.ask("caption") == caption, "the caption stays while it reconnects")
        probe.wait_status(lambda text: text == PLAYING, RETURN_LIMIT, "playing again", mark)
        wait_shows(desktop, window, streams.HTTP_COLOUR)
        check(probe.ask("caption") == caption, f"the caption stays: {caption}")
        # The list, shown now by its caption, still holds the one row it was given.
        desktop.click(*at(desktop, window, CAPTION))
        wait_list(desktop, program)
        rows = probe.ask("rows")
        check(rows["count"] == 1 and rows["rows"] == [address] and rows["selected"] == 0,
              f"the list stays: {rows}")
        check(program.poll() is None, "the program runs")
    finally:
        probe.close()
