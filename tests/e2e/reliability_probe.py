"""Reads the program over AT-SPI, as a screen reader does, for the reliability tests. Run with the
session bus of the desktop under test:

    reliability_probe.py PID

then write one command a line on its standard input; each is answered with one JSON line:

    status            {"status": the full text of the player's bar (its description), "shown":
                       the text the bar shows now, shortened to fit}
    caption           {"caption": the channel caption under the screen}
    rows [N]          {"count": rows of the shown channel list, "rows": the first N (default 200),
                       "selected": index of the selected row or -1}; count -1 when the list
                       window is not shown
    row I             {"row": the text of row I of the shown channel list, or null}
    entry             {"entry": the text in the open-address box now, or null}
    volume            {"volume": the value of the player's volume slider, or null}
    buttons           {"buttons": the names of the push buttons of the shown dialog that has a
                       text field (the open-address box), or null}

Every answer reads the program afresh (no cached values). The probe ends when its input closes,
after LIFETIME seconds, or when the program is gone."""

import json
import sys
import time

import pyatspi

from atspi_probe import application

LIFETIME = 3600 * 2
PLAYER_NAME = "播放器"
VOLUME_NAME = "音量"
LIST_NAME = "频道"
CAPTION_TIP = "单击选择频道..."


def walk(node, depth=0, limit=12):
    yield node
    # A list's rows are looked at only when asked for: a list may hold 10,000 of them.
    if depth >= limit or (depth > 0 and node.getRoleName() == "list"):
        return
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child, depth + 1, limit)


def find(app, role, name=None, inside=None):
    for node in walk(inside or app):
        try:
            if node.getRoleName() == role and (name is None or node.name == name):
                return node
        except Exception:
            continue
    return None


def fresh(node):
    node.clearCache()
    return node


class Reader:
    def __init__(self, app):
        self.app = app
        self.label = None

    def status(self):
        if self.label is None:
            player = find(fresh(self.app), "filler", PLAYER_NAME)
            self.label = find(self.app, "label", inside=player) if player else None
        if self.label is None:
            return {"status": None, "shown": None}
        label = fresh(self.label)
        return {"status": label.description, "shown": label.name}

    def caption(self):
        for node in walk(fresh(self.app), limit=3):
            fresh(node)
            if node.getRoleName() == "link" and node.description == CAPTION_TIP:
                return {"caption": node.name}
        return {"caption": None}

    def row(self, index):
        found = self.shown_list()
        child = found.getChildAtIndex(index) if found and 0 <= index < found.childCount else None
        return {"row": fresh(child).name if child is not None else None}

    def volume(self):
        player = find(fresh(self.app), "filler", PLAYER_NAME)
        slider = find(self.app, "slider", VOLUME_NAME, inside=player) if player else None
        return {"volume": fresh(slider).queryValue().currentValue if slider else None}

    def dialog(self):
        for window in walk(fresh(self.app), limit=1):
            if window is self.app:
                continue
            fresh(window)
            if not window.getState().contains(pyatspi.STATE_SHOWING):
                continue
            if find(self.app, "text", inside=window) is not None:
                return window
        return None

    def buttons(self):
        window = self.dialog()
        if window is None:
            return {"buttons": None}
        return {"buttons": [fresh(node).name for node in walk(window)
                            if node.getRoleName() == "push button"]}

    def entry(self):
        window = self.dialog()
        field = find(self.app, "text", inside=window) if window is not None else None
        if field is None:
            return {"entry": None}
        text = fresh(field).queryText()
        return {"entry": text.getText(0, text.characterCount)}

    def shown_list(self):
        for window in walk(fresh(self.app), limit=1):
            if window is self.app:
                continue
            fresh(window)
            if not window.getState().contains(pyatspi.STATE_SHOWING):
                continue
            found = find(self.app, "list", LIST_NAME, inside=window)
            if found is not None:
                return fresh(found)
        return None

    def rows(self, first=200):
        for window in walk(fresh(self.app), limit=1):
            if window is self.app:
                continue
            fresh(window)
            if not window.getState().contains(pyatspi.STATE_SHOWING):
                continue
            found = find(self.app, "list", LIST_NAME, inside=window)
            if found is None:
                continue
            found = fresh(found)
            count = found.childCount
            rows = []
            for index in range(min(count, first)):
                child = found.getChildAtIndex(index)
                rows.append(fresh(child).name if child is not None else None)
            table = found.queryTable()
            chosen = table.getSelectedRows() if table.nSelectedRows > 0 else []
            selected = chosen[0] if chosen else -1
            return {"count": count, "rows": rows, "selected": selected}
        return {"count": -1, "rows": [], "selected": -1}


def main():
    pid = int(sys.argv[1])
    reader = Reader(application(pid))
    deadline = time.monotonic() + LIFETIME
    for line in sys.stdin:
        if time.monotonic() > deadline:
            break
        verb, _, argument = line.strip().partition(" ")
        try:
            if verb == "status":
                answer = reader.status()
            elif verb == "caption":
                answer = reader.caption()
            elif verb == "rows":
                answer = reader.rows(int(argument or 200))
            elif verb == "entry":
                answer = reader.entry()
            elif verb == "volume":
                answer = reader.volume()
            elif verb == "buttons":
                answer = reader.buttons()
            elif verb == "row":
                answer = reader.row(int(argument))
            else:
                answer = {"error": f"unknown command {verb!r}"}
        except Exception as error:  # the program went away, or a node with it
            answer = {"error": repr(error)}
        print(json.dumps(answer, ensure_ascii=False), flush=True)


if __name__ == "__main__":
    main()
