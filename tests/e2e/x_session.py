"""One X connection for the probes that xdotool and xwininfo do not offer: the program's icon
in the tray host's panel, its pop-up menus, and a window's bounding shape."""

from Xlib import display as xdisplay
from Xlib.ext import shape

import harness


class Session:
    """One X connection for the probes that xdotool and xwininfo do not offer."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.x = xdisplay.Display(desktop.env["DISPLAY"])
        self.root = self.x.screen().root

    def close(self):
        self.x.close()

    def _walk(self, window):
        yield window
        try:
            children = window.query_tree().children
        except Exception:  # the window went away while we looked (BadWindow)
            return
        for child in children:
            yield from self._walk(child)

    def tray_icons(self):
        """The program's windows embedded in the tray host's panel."""
        icons = []
        for window in self._walk(self.root):
            try:
                wm_class = window.get_wm_class()
            except Exception:  # the window went away while we looked
                continue
            if wm_class != ("panel", "trayer"):
                continue
            for inner in self._walk(window):
                try:
                    if inner.get_wm_class() == ("vevedovodo", "vevedovodo"):
                        icons.append(inner.id)
                except Exception:
                    pass
        return icons

    def popup_menus(self, pid):
        """The program's pop-ups on the screen: override-redirect windows of its own straight on
        the root (its tray icon is override-redirect too, but lives inside the tray)."""
        found = []
        for window in harness.windows_of(self.desktop, pid):
            resource = self.x.create_resource_object("window", window)
            try:
                if (resource.get_attributes().override_redirect
                        and resource.query_tree().parent == self.root):
                    found.append(window)
            except Exception:  # closed while we looked
                pass
        return found

    def shape_pixels(self, window):
        """The pixels of the window's bounding shape, in the window's own coordinates."""
        reply = self.x.create_resource_object("window", window).shape_get_rectangles(
            shape.SK.Bounding)
        return {(x, y) for r in reply.rectangles
                for y in range(r.y, r.y + r.height) for x in range(r.x, r.x + r.width)}
