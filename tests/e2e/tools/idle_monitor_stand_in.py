"""A stand-in for GNOME's idle monitor (org.gnome.Mutter.IdleMonitor on the
session bus), for tests that cannot run GNOME's compositor. It implements
the user-active watches only, tells the test what clients ask, and fires a
watch when the test says so.

Run with Debian's python3 (python3-dbus, python3-gi) on the bus named by
DBUS_SESSION_BUS_ADDRESS. Standard output, one line each:
    ready                  the name is owned
    added ID               a client asked AddUserActiveWatch and got ID
    removed ID             a client asked RemoveWatch(ID)
Standard input, one command a line:
    fire ID                emits WatchFired(ID)
The stand-in ends when its standard input closes."""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.gnome.Mutter.IdleMonitor"
PATH = "/org/gnome/Mutter/IdleMonitor/Core"
INTERFACE = "org.gnome.Mutter.IdleMonitor"


def tell(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class IdleMonitor(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self._next_id = 40  # watch ids are greater than zero

    @dbus.service.method(INTERFACE, in_signature="", out_signature="u")
    def AddUserActiveWatch(self):
        self._next_id += 1
        tell(f"added {self._next_id}")
        return dbus.UInt32(self._next_id)

    @dbus.service.method(INTERFACE, in_signature="u", out_signature="")
    def RemoveWatch(self, watch_id):
        tell(f"removed {int(watch_id)}")

    @dbus.service.signal(INTERFACE, signature="u")
    def WatchFired(self, watch_id):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    monitor = IdleMonitor(bus)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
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
    del name


if __name__ == "__main__":
    main()
