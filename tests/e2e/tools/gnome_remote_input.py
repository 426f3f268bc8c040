"""Input for GNOME Shell's tests through mutter's RemoteDesktop D-Bus API,
as a remote-desktop client sends it: one session for the tool's whole life
(in each new session X clients lose the first key while Xwayland loads the
keymap anew). Commands on stdin, one a line, each answered "ok" (or
"error <why>") once mutter has taken it:
    key <keysym in hex>     a press and a release
    move <dx> <dy>          a relative pointer move
Says "ready" once the session has started.

    DBUS_SESSION_BUS_ADDRESS=... python3 gnome_remote_input.py"""

import sys
import time

import dbus

RD = "org.gnome.Mutter.RemoteDesktop"


def main():
    bus = dbus.SessionBus()
    desktop = dbus.Interface(bus.get_object(RD, "/org/gnome/Mutter/RemoteDesktop"), RD)
    path = desktop.CreateSession()
    session = dbus.Interface(bus.get_object(RD, path), RD + ".Session")
    session.Start()
    print("ready", flush=True)
    try:
        for line in sys.stdin:
            words = line.split()
            try:
                if words[:1] == ["key"] and len(words) == 2:
                    keysym = dbus.UInt32(int(words[1], 16))
                    session.NotifyKeyboardKeysym(keysym, True)
                    # A typist's press, far shorter than the repeat delay.
                    time.sleep(0.03)
                    session.NotifyKeyboardKeysym(keysym, False)
                elif words[:1] == ["move"] and len(words) == 3:
                    session.NotifyPointerMotionRelative(float(words[1]), float(words[2]))
                else:
                    print(f"error unknown command {line.strip()!r}", flush=True)
                    continue
            except dbus.DBusException as error:
                print(f"error {error.get_dbus_message()}", flush=True)
                continue
            print("ok", flush=True)
    finally:
        try:
            session.Stop()
        except dbus.DBusException:
            pass


if __name__ == "__main__":
    main()
