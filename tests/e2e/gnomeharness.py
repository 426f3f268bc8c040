"""What the GNOME tests share: a private session bus of its own dbus-daemon,
the stand-in for GNOME's idle monitor and session manager on it
(tools/idle_monitor_stand_in.py), and GNOME's own compositor (mutter)
running headless on such a bus with its Xwayland, as a session a program
can be started in."""

import glob
import os
import queue
import re
import shutil
import subprocess
import tempfile
import threading

from sessionharness import (DEFAULT_TIMEOUT, HarnessError, Session, closed_on_failure,
                            end_after_input_closed, end_process_group, wait_until)
from x11harness import FLY

STAND_IN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tools",
                        "idle_monitor_stand_in.py")
# Debian's interpreter, the one python3-dbus and python3-gi are built for
# (the tests themselves may run under another).
SYSTEM_PYTHON = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else "python3"
# GsmInhibitorFlag: "inhibit the session being marked as idle".
INHIBIT_IDLE = 8


class SessionBus:
    """A private session bus of its own dbus-daemon; at `socket` when given
    (where sd-bus looks without an address: $XDG_RUNTIME_DIR/bus)."""

    def __init__(self, socket=None):
        command = ["dbus-daemon", "--session", "--nofork", "--print-address=1"]
        if socket:
            command.append(f"--address=unix:path={socket}")
        self._daemon = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True, start_new_session=True)
        with closed_on_failure(self):
            self.address = self._daemon.stdout.readline().strip()
            if not self.address:
                raise HarnessError("dbus-daemon gave no address")

    def call(self, destination, path, method, *args, check=True):
        """dbus-send's completed run of a method call on this bus."""
        return subprocess.run(
            ["dbus-send", "--session", "--print-reply", f"--dest={destination}", path, method,
             *args],
            env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address),
            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=DEFAULT_TIMEOUT,
            check=check)

    def close(self):
        if self._daemon.poll() is None:
            end_process_group(self._daemon)
        self._daemon.stdout.close()


class IdleMonitorStandIn:
    """The stand-in service on a bus: what clients asked, a way to fire a
    watch, and the session manager's inhibitions as a video player asks
    for them."""

    def __init__(self, bus):
        self._bus = bus
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.address)
        self._process = subprocess.Popen([SYSTEM_PYTHON, STAND_IN], env=env,
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.DEVNULL, text=True,
                                         start_new_session=True)
        self._lines = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        with closed_on_failure(self):
            self.expect("ready")

    def _read(self):
        for line in self._process.stdout:
            self._lines.put(line.strip())

    def next_line(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self._lines.get(timeout=timeout)
        except queue.Empty:
            raise HarnessError(f"the stand-in said nothing within {timeout:.1f} s") from None

    def expect(self, word):
        """The rest of the next line, which must begin with `word`."""
        line = self.next_line()
        if line.split()[:1] != [word]:
            raise HarnessError(f"the stand-in said {line!r}, not {word}")
        return line[len(word):].strip()

    def quiet(self, seconds):
        """True when no client asked anything for `seconds`."""
        try:
            self._lines.get(timeout=seconds)
            return False
        except queue.Empty:
            return True

    def fire(self, watch_id):
        self._process.stdin.write(f"fire {watch_id}\n")
        self._process.stdin.flush()

    def inhibit_idle(self):
        """The cookie of a new idle inhibition, as a video player asks
        GNOME's session manager (directly or through the portal)."""
        reply = self._bus.call("org.gnome.SessionManager", "/org/gnome/SessionManager",
                               "org.gnome.SessionManager.Inhibit", "string:video-player",
                               "uint32:0", "string:playing", f"uint32:{INHIBIT_IDLE}")
        return int(reply.stdout.split()[-1])

    def uninhibit(self, cookie):
        self._bus.call("org.gnome.SessionManager", "/org/gnome/SessionManager",
                       "org.gnome.SessionManager.Uninhibit", f"uint32:{cookie}")

    def close(self):
        if self._process.stdin.closed:
            return
        end_after_input_closed(self._process)
        self._reader.join(timeout=5)
        self._process.stdout.close()


class MutterSession(Session):
    """GNOME's compositor without a screen: a Wayland session of its own, on
    a private session bus, with Xwayland, where programs start. Its idle
    monitor's testing hook ResetIdletime stands for the user's input, which
    cannot be sent."""

    def __init__(self):
        super().__init__()
        self.bus = None
        self._mutter = None

    def _start(self):
        self.workdir = tempfile.mkdtemp(prefix="dotwander-mutter-")
        self.runtime = os.path.join(self.workdir, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.config_home = os.path.join(self.workdir, "config")
        os.makedirs(self.config_home)
        self.bus = SessionBus()
        self._log = os.path.join(self.workdir, "mutter.log")
        wayland = f"wayland-dotwander-{os.getpid()}"
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.bus.address,
                   XDG_RUNTIME_DIR=self.runtime, MUTTER_DEBUG_RESET_IDLETIME="1")
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"):
            env.pop(name, None)
        with open(self._log, "wb") as log:
            self._mutter = subprocess.Popen(
                ["mutter", "--headless", "--wayland", "--virtual-monitor", "1024x768",
                 "--wayland-display", wayland],
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True)
        display = wait_until(self._x_display, what="mutter's Xwayland display")
        xauthority = wait_until(
            lambda: (glob.glob(os.path.join(self.runtime, ".mutter-Xwaylandauth.*"))
                     or [None])[0],
            what="mutter's Xwayland authority file")
        self.env = dict(os.environ, DISPLAY=display, XAUTHORITY=xauthority,
                        WAYLAND_DISPLAY=wayland, XDG_SESSION_TYPE="wayland",
                        XDG_RUNTIME_DIR=self.runtime, DBUS_SESSION_BUS_ADDRESS=self.bus.address,
                        XDG_CONFIG_HOME=self.config_home, HOME=self.workdir, LC_ALL="C.UTF-8")
        for name in ("QT_QPA_PLATFORM", "DOTWANDER_TICK_STATS"):
            self.env.pop(name, None)
        wait_until(lambda: self.idle_monitor("GetIdletime").returncode == 0,
                   what="mutter's idle monitor on the bus")

    def _x_display(self):
        if self._mutter.poll() is not None:
            raise HarnessError("mutter ended: " + self.log())
        match = re.search(r"Using public X11 display (:\d+)", self.log())
        return match and match.group(1)

    def log(self):
        with open(self._log, encoding="utf-8", errors="replace") as f:
            return f.read()[-2000:]

    def idle_monitor(self, method):
        """The completed call of an idle-monitor method without arguments."""
        return self.bus.call("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                             f"org.gnome.Mutter.IdleMonitor.{method}", check=False)

    def ladybugs(self):
        """The ladybug windows shown on mutter's Xwayland."""
        return self.run(["xdotool", "search", "--onlyvisible", "--name", FLY],
                        check=False).stdout.split()

    def close(self):
        self.kill_programs()
        if self._mutter:
            end_process_group(self._mutter)
            self._mutter = None
        if self.bus:
            self.bus.close()
            self.bus = None
        if self.workdir:
            shutil.rmtree(self.workdir, ignore_errors=True)
            self.workdir = None
