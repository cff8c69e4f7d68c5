"""Stand-ins for the desktop's own services on a test's private session bus, each a small
python3-dbus service that reports every call it gets as one JSON line on its standard output:

  screensaver   org.freedesktop.ScreenSaver: Inhibit hands out cookies, UnInhibit takes them
                back; with --silent it never answers an Inhibit (a hung desktop service).
  watcher       org.kde.StatusNotifierWatcher with a host registered: what a panel that shows
                StatusNotifierItems offers (KDE Plasma, GNOME's AppIndicator extension).

Prints {"ready": NAME} once the name is owned. Ends by itself after --lifetime seconds."""

import argparse
import json
import sys

import offline

offline.enter()

import dbus  # noqa: E402
import dbus.service  # noqa: E402
from dbus.mainloop.glib import DBusGMainLoop  # noqa: E402
from gi.repository import GLib  # noqa: E402


def report(**event):
    print(json.dumps(event), flush=True)


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus, silent):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.silent = silent
        self.next_cookie = 7000
        self.held = set()
        self.unanswered = []

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="ss", out_signature="u",
                         sender_keyword="sender", async_callbacks=("reply", "error"))
    def Inhibit(self, application, reason, sender=None, reply=None, error=None):
        if self.silent:
            report(call="Inhibit", application=str(application), reason=str(reason),
                   sender=str(sender), answered=False)
            self.unanswered.append(reply)  # kept, so that it is never answered
            return
        self.next_cookie += 1
        self.held.add(self.next_cookie)
        report(call="Inhibit", application=str(application), reason=str(reason),
               sender=str(sender), cookie=self.next_cookie, held=len(self.held))
        reply(dbus.UInt32(self.next_cookie))

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="u", out_signature="",
                         sender_keyword="sender")
    def UnInhibit(self, cookie, sender=None):
        known = int(cookie) in self.held
        self.held.discard(int(cookie))
        report(call="UnInhibit", cookie=int(cookie), known=known, held=len(self.held),
               sender=str(sender))


class Watcher(dbus.service.Object):
    INTERFACE = "org.kde.StatusNotifierWatcher"

    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.items = []

    @dbus.service.method(INTERFACE, in_signature="s", out_signature="", sender_keyword="sender",
                         async_callbacks=("reply", "error"))
    def RegisterStatusNotifierItem(self, service, sender=None, reply=None, error=None):
        # An item may give its bus name or only its object path (then the sender is the name).
        name = str(service) if not str(service).startswith("/") else str(sender)
        path = "/StatusNotifierItem" if not str(service).startswith("/") else str(service)
        self.items.append(f"{name}{path}")
        # Reported once the answer is on its way: a test that reads the report and then calls
        # the item reaches it after the item has had the answer.
        reply()
        self.connection.flush()
        report(call="RegisterStatusNotifierItem", service=name, path=path)
        self.StatusNotifierItemRegistered(f"{name}{path}")

    @dbus.service.method(INTERFACE, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(INTERFACE, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(INTERFACE, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    # Qt reads the host's property through the object's introspection: it must name it.
    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, in_signature="", out_signature="s")
    def Introspect(self):
        return f"""<node>
  <interface name="{self.INTERFACE}">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
  <interface name="{dbus.PROPERTIES_IFACE}">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{{sv}}" direction="out"/></method>
  </interface>
</node>"""

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[str(name)]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
                "IsStatusNotifierHostRegistered": dbus.Boolean(True),
                "ProtocolVersion": dbus.Int32(0)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("service", choices=("screensaver", "watcher"))
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--lifetime", type=float, default=300)
    options = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    if options.service == "screensaver":
        name = "org.freedesktop.ScreenSaver"
        keep = ScreenSaver(bus, options.silent)
    else:
        name = "org.kde.StatusNotifierWatcher"
        keep = Watcher(bus)
    owned = dbus.service.BusName(name, bus, do_not_queue=True)
    report(ready=name)
    loop = GLib.MainLoop()
    GLib.timeout_add(int(options.lifetime * 1000), loop.quit)
    loop.run()
    del keep, owned
    return 0


if __name__ == "__main__":
    sys.exit(main())
