"""A stand-in for the two GNOME session services the idle watcher asks on
GNOME's Wayland session, for tests on a private session bus (GNOME's own
compositor cannot run headless here):

- org.gnome.Mutter.IdleMonitor on /org/gnome/Mutter/IdleMonitor/Core:
  GetIdletime, AddIdleWatch(t interval_ms) -> u, AddUserActiveWatch() -> u,
  RemoveWatch(u), ResetIdletime, signal WatchFired(u). An idle watch fires
  once each time the idle time reaches its interval; a user-active watch
  fires at the next input and is then gone, as Mutter's are.
- org.gnome.SessionManager on /org/gnome/SessionManager: Inhibit(s app_id,
  u toplevel_xid, s reason, u flags) -> u cookie, Uninhibit(u),
  IsInhibited(u flags) -> b, as video players and the portal use them.

The idle time is the time since the stand-in started or since the last
"input" command. Commands come on stdin, one a line, each answered "ok":
    input     user input now
"ready" comes first, once both names are owned. Each call and each fired
watch is logged on stderr.

    python3 gnome_idle_standin.py      (DBUS_SESSION_BUS_ADDRESS names the bus)
"""

import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

MONITOR_NAME = "org.gnome.Mutter.IdleMonitor"
MONITOR_PATH = "/org/gnome/Mutter/IdleMonitor/Core"
SESSION_NAME = "org.gnome.SessionManager"
SESSION_PATH = "/org/gnome/SessionManager"


def log(text):
    print(f"standin: {text}", file=sys.stderr, flush=True)


def now_ms():
    return int(time.monotonic() * 1000)


class IdleMonitor(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, MONITOR_PATH)
        self.last_input = now_ms()
        self.next_id = 1
        self.idle_watches = {}    # id -> (interval, GLib source or None)
        self.active_watches = set()

    def idletime(self):
        return now_ms() - self.last_input

    def _arm(self, watch_id):
        interval, _ = self.idle_watches[watch_id]
        delay = max(0, self.last_input + interval - now_ms())
        source = GLib.timeout_add(delay, self._fire_idle, watch_id)
        self.idle_watches[watch_id] = (interval, source)

    def _fire_idle(self, watch_id):
        if watch_id in self.idle_watches:
            interval, _ = self.idle_watches[watch_id]
            self.idle_watches[watch_id] = (interval, None)  # again after the next input
            log(f"WatchFired {watch_id} (idle {interval} ms)")
            self.WatchFired(dbus.UInt32(watch_id))
        return False

    def user_input(self):
        self.last_input = now_ms()
        for watch_id in sorted(self.active_watches):
            log(f"WatchFired {watch_id} (user active)")
            self.WatchFired(dbus.UInt32(watch_id))
        self.active_watches.clear()
        for watch_id, (_, source) in list(self.idle_watches.items()):
            if source is not None:
                GLib.source_remove(source)
            self._arm(watch_id)

    @dbus.service.method(MONITOR_NAME, in_signature="", out_signature="t")
    def GetIdletime(self):
        return dbus.UInt64(self.idletime())

    @dbus.service.method(MONITOR_NAME, in_signature="t", out_signature="u")
    def AddIdleWatch(self, interval):
        watch_id = self.next_id
        self.next_id += 1
        self.idle_watches[watch_id] = (int(interval), None)
        self._arm(watch_id)
        log(f"AddIdleWatch {int(interval)} -> {watch_id}")
        return dbus.UInt32(watch_id)

    @dbus.service.method(MONITOR_NAME, in_signature="", out_signature="u")
    def AddUserActiveWatch(self):
        watch_id = self.next_id
        self.next_id += 1
        self.active_watches.add(watch_id)
        log(f"AddUserActiveWatch -> {watch_id}")
        return dbus.UInt32(watch_id)

    @dbus.service.method(MONITOR_NAME, in_signature="u", out_signature="")
    def RemoveWatch(self, watch_id):
        watch_id = int(watch_id)
        log(f"RemoveWatch {watch_id}")
        self.active_watches.discard(watch_id)
        entry = self.idle_watches.pop(watch_id, None)
        if entry and entry[1] is not None:
            GLib.source_remove(entry[1])

    @dbus.service.method(MONITOR_NAME, in_signature="", out_signature="")
    def ResetIdletime(self):
        self.user_input()

    @dbus.service.signal(MONITOR_NAME, signature="u")
    def WatchFired(self, watch_id):
        pass


class SessionManager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, SESSION_PATH)
        self.next_cookie = 1
        self.inhibitors = {}  # cookie -> flags

    @dbus.service.method(SESSION_NAME, in_signature="susu", out_signature="u")
    def Inhibit(self, app_id, toplevel_xid, reason, flags):
        cookie = self.next_cookie
        self.next_cookie += 1
        self.inhibitors[cookie] = int(flags)
        log(f"Inhibit {app_id!s} flags {int(flags)} -> {cookie}")
        return dbus.UInt32(cookie)

    @dbus.service.method(SESSION_NAME, in_signature="u", out_signature="")
    def Uninhibit(self, cookie):
        log(f"Uninhibit {int(cookie)}")
        self.inhibitors.pop(int(cookie), None)

    @dbus.service.method(SESSION_NAME, in_signature="u", out_signature="b")
    def IsInhibited(self, flags):
        answer = any(held & int(flags) for held in self.inhibitors.values())
        log(f"IsInhibited {int(flags)} -> {answer}")
        return dbus.Boolean(answer)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    monitor = IdleMonitor(bus)
    session = SessionManager(bus)
    names = [dbus.service.BusName(MONITOR_NAME, bus), dbus.service.BusName(SESSION_NAME, bus)]
    loop = GLib.MainLoop()

    def on_stdin(channel, condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        command = line.strip()
        if command == "input":
            monitor.user_input()
            print("ok", flush=True)
        else:
            print(f"error unknown command {command!r}", flush=True)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()),
                      GLib.IO_IN | GLib.IO_HUP, on_stdin)
    print("ready", flush=True)
    loop.run()
    del names, session


if __name__ == "__main__":
    main()
