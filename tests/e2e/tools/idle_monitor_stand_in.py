"""A stand-in for the GNOME session services that Dotwander asks on GNOME's
Wayland session, for tests on a private session bus where GNOME cannot show
what is tested (no session manager runs beside a headless mutter, and a
test cannot choose which watch fires there):

- org.gnome.Mutter.IdleMonitor on /org/gnome/Mutter/IdleMonitor/Core:
  GetIdletime, AddIdleWatch(t interval_ms) -> u, AddUserActiveWatch() -> u,
  RemoveWatch(u), ResetIdletime, signal WatchFired(u). An idle watch fires
  each time the idle time reaches its interval; a user-active watch fires at
  the next ResetIdletime and is then gone, as Mutter's are. The idle time is
  the time since the stand-in started or since the last ResetIdletime.
- org.gnome.SessionManager on /org/gnome/SessionManager: Inhibit(s app_id,
  u toplevel_xid, s reason, u flags) -> u cookie, Uninhibit(u),
  IsInhibited(u flags) -> b, as video players and the portal use them.

Run with Debian's python3 (python3-dbus, python3-gi) on the bus named by
DBUS_SESSION_BUS_ADDRESS. Standard output, one line each:
    ready                  both names are owned
    added ID               a client asked AddUserActiveWatch and got ID
    idle-added ID MS       a client asked AddIdleWatch(MS) and got ID
    removed ID             a client asked RemoveWatch(ID)
Standard input, one command a line:
    fire ID                emits WatchFired(ID)
The stand-in ends when its standard input closes. Every call is also
logged on standard error."""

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


def tell(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def log(text):
    print(f"stand-in: {text}", file=sys.stderr, flush=True)


def now_ms():
    return int(time.monotonic() * 1000)


class IdleMonitor(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, MONITOR_PATH)
        self.last_input = now_ms()
        self.next_id = 40  # watch ids are greater than zero
        self.idle_watches = {}  # id -> [interval, pending GLib source or None]
        self.active_watches = set()

    def _arm(self, watch_id):
        watch = self.idle_watches[watch_id]
        delay = max(0, self.last_input + watch[0] - now_ms())
        watch[1] = GLib.timeout_add(delay, self._fire_idle, watch_id)

    def _fire_idle(self, watch_id):
        watch = self.idle_watches.get(watch_id)
        if watch:
            watch[1] = None  # again after the next input
            log(f"WatchFired {watch_id} (idle {watch[0]} ms)")
            self.WatchFired(dbus.UInt32(watch_id))
        return False

    def _new_id(self):
        self.next_id += 1
        return self.next_id

    @dbus.service.method(MONITOR_NAME, in_signature="", out_signature="t")
    def GetIdletime(self):
        return dbus.UInt64(now_ms() - self.last_input)

    @dbus.service.method(MONITOR_NAME, in_signature="t", out_signature="u")
    def AddIdleWatch(self, interval):
        watch_id = self._new_id()
        self.idle_watches[watch_id] = [int(interval), None]
        self._arm(watch_id)
        tell(f"idle-added {watch_id} {int(interval)}")
        return dbus.UInt32(watch_id)

    @dbus.service.method(MONITOR_NAME, in_signature="", out_signature="u")
    def AddUserActiveWatch(self):
        watch_id = self._new_id()
        self.active_watches.add(watch_id)
        tell(f"added {watch_id}")
        return dbus.UInt32(watch_id)

    @dbus.service.method(MONITOR_NAME, in_signature="u", out_signature="")
    def RemoveWatch(self, watch_id):
        watch_id = int(watch_id)
        self.active_watches.discard(watch_id)
        watch = self.idle_watches.pop(watch_id, None)
        if watch and watch[1] is not None:
            GLib.source_remove(watch[1])
        tell(f"removed {watch_id}")

    @dbus.service.method(MONITOR_NAME, in_signature="", out_signature="")
    def ResetIdletime(self):
        log("ResetIdletime")
        self.last_input = now_ms()
        for watch_id in sorted(self.active_watches):
            self.WatchFired(dbus.UInt32(watch_id))
        self.active_watches.clear()
        for watch_id, watch in self.idle_watches.items():
            if watch[1] is not None:
                GLib.source_remove(watch[1])
            self._arm(watch_id)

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
    names = [dbus.service.BusName(MONITOR_NAME, bus, do_not_queue=True),
             dbus.service.BusName(SESSION_NAME, bus, do_not_queue=True)]
    loop = GLib.MainLoop()

    def command(channel, condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        words = line.split()
        if len(words) == 2 and words[0] == "fire":
            monitor.WatchFired(dbus.UInt32(int(words[1])))
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()),
                      GLib.IO_IN | GLib.IO_HUP, command)
    tell("ready")
    loop.run()
    del names, session


if __name__ == "__main__":
    main()
