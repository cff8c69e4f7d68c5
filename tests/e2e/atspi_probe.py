"""Reads a program's windows over AT-SPI the way a screen reader does, and presses controls by
their accessible names. Run with the session bus of the desktop under test:

    atspi_probe.py PID STEP...

Steps run in order: "tree" prints the accessible tree of the program's windows as one JSON line
(a list of {role, name, description, actions, depth}); "press:NAME" runs the press action of the
first control with that accessible name; "until:ROLE:PREFIX" waits (at most 20 s) until the tree
holds a node of that role whose name starts with PREFIX, as a screen reader hears a change. One
process does all steps, so a later "tree" reads through the same connection (and cache) as a
screen reader would."""

import json
import sys
import time

import pyatspi


def application(pid, timeout=20.0):
    deadline = time.monotonic() + timeout
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:  # an application that went away while we looked
                pass
        if time.monotonic() > deadline:
            raise SystemExit(f"no accessible application with pid {pid} within {timeout}s")
        time.sleep(0.2)


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def walk(node, depth=0):
    yield node, depth
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child, depth + 1)


def tree(app):
    return [{"role": node.getRoleName(), "name": node.name, "description": node.description,
             "actions": actions_of(node), "depth": depth}
            for node, depth in walk(app) if node is not app]


def press(app, name):
    for node, _ in walk(app):
        if node is not app and node.name == name:
            action = node.queryAction()
            for i in range(action.nActions):
                if action.getName(i).lower() == "press":
                    action.doAction(i)
                    return
            raise SystemExit(f"{name!r} has no press action: {actions_of(node)}")
    raise SystemExit(f"no accessible named {name!r}")


def until(app, role, prefix, timeout=20.0):
    deadline = time.monotonic() + timeout
    while True:
        try:
            if any(node["role"] == role and node["name"].startswith(prefix) for node in tree(app)):
                return
        except Exception:  # a window that went away while we walked the tree
            pass
        if time.monotonic() > deadline:
            raise SystemExit(f"no {role} named {prefix!r}... within {timeout}s")
        time.sleep(0.1)


def main():
    pid = int(sys.argv[1])
    app = application(pid)
    for step in sys.argv[2:]:
        verb, _, argument = step.partition(":")
        if verb == "tree":
            print(json.dumps(tree(app), ensure_ascii=False), flush=True)
        elif verb == "press":
            press(app, argument)
        elif verb == "until":
            role, _, prefix = argument.partition(":")
            until(app, role, prefix)
        else:
            raise SystemExit(f"unknown step {step!r}")


if __name__ == "__main__":
    main()
