"""What the GNOME tests share: a private session bus of its own dbus-daemon,
the stand-in for GNOME's idle monitor and session manager on it
(tools/idle_monitor_stand_in.py), and GNOME's own compositor (mutter)
running headless on such a bus with its Xwayland, as a session a program
can be started in; and GNOME Shell itself headless (GnomeShellSession),
with input sent through mutter's RemoteDesktop API (RemoteInput)."""

import glob
import os
import queue
import re
import shutil
import subprocess
import tempfile
import threading
import time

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


REMOTE_INPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tools",
                            "gnome_remote_input.py")
# Keysyms the tests type.
KEYSYMS = {"a": 0x61, "b": 0x62, "c": 0x63, "F5": 0xFFC2, "Delete": 0xFFFF, "Return": 0xFF0D,
           "Shift_L": 0xFFE1}


class RemoteInput:
    """Keys and pointer moves through mutter's RemoteDesktop API, one
    session for the tool's life (tools/gnome_remote_input.py). xdotool on
    Xwayland would reach X clients only, never mutter's idle monitor or a
    native window."""

    def __init__(self, env):
        self._process = subprocess.Popen([SYSTEM_PYTHON, REMOTE_INPUT], env=env,
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, text=True, bufsize=1,
                                         start_new_session=True)
        with closed_on_failure(self):
            self._expect_ok("ready")

    def _expect_ok(self, word="ok"):
        answer = queue.Queue()
        reader = threading.Thread(target=lambda: answer.put(self._process.stdout.readline()),
                                  daemon=True)
        reader.start()
        try:
            line = answer.get(timeout=DEFAULT_TIMEOUT).strip()
        except queue.Empty:
            line = ""
        if line != word:
            raise HarnessError(f"gnome_remote_input said {line!r}, not {word}")

    def _command(self, text):
        self._process.stdin.write(text + "\n")
        self._process.stdin.flush()
        self._expect_ok()

    def key(self, name):
        """A press and a release of the key `name` (see KEYSYMS)."""
        self._command(f"key {KEYSYMS[name]:x}")

    def move(self, dx, dy):
        self._command(f"move {dx} {dy}")

    def close(self):
        if self._process.stdin.closed:
            return
        end_after_input_closed(self._process)
        self._process.stdout.close()
        self._process.stderr.close()


class GnomeShellSession(Session):
    """GNOME Shell itself (Debian's gnome-shell 43) without a screen, with
    one virtual monitor of each size in `monitors` side by side, on private
    session and system buses (it ends without a system bus), with its own
    runtime folder and Xwayland; programs start in it as in GNOME's Wayland
    session. `input` sends keys and pointer moves as a remote desktop does.
    The overview that the shell opens at its start is closed, so that a new
    window has the focus as it has on a user's desktop."""

    def __init__(self, monitors=((1280, 1024),)):
        super().__init__()
        self.monitors = monitors
        self.bus = None
        self.system_bus = None
        self.input = None
        self._shell = None

    def _start(self):
        # Xwayland makes its socket there, and fails where it cannot.
        os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
        if not os.access("/tmp/.X11-unix", os.W_OK):
            raise HarnessError("/tmp/.X11-unix is not writable: Xwayland cannot start")
        self.workdir = tempfile.mkdtemp(prefix="dotwander-gnome-shell-")
        self.runtime = os.path.join(self.workdir, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.config_home = os.path.join(self.workdir, "config")
        os.makedirs(self.config_home)
        self.system_bus = SessionBus()
        self.bus = SessionBus()
        self._log = os.path.join(self.workdir, "gnome-shell.log")
        wayland = f"wayland-dotwander-{os.getpid()}"
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.bus.address,
                   DBUS_SYSTEM_BUS_ADDRESS=self.system_bus.address, XDG_RUNTIME_DIR=self.runtime,
                   HOME=self.workdir, XDG_CONFIG_HOME=self.config_home,
                   XDG_CACHE_HOME=os.path.join(self.workdir, "cache"),
                   XDG_DATA_HOME=os.path.join(self.workdir, "data"))
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"):
            env.pop(name, None)
        command = ["gnome-shell", "--headless", "--wayland", "--wayland-display", wayland]
        for width, height in self.monitors:
            command += ["--virtual-monitor", f"{width}x{height}"]
        with open(self._log, "wb") as log:
            self._shell = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                           stderr=subprocess.STDOUT, start_new_session=True)
        display = wait_until(self._x_display, timeout=60, what="GNOME Shell's Xwayland display")
        xauthority = wait_until(
            lambda: (glob.glob(os.path.join(self.runtime, ".mutter-Xwaylandauth.*"))
                     or [None])[0],
            what="GNOME Shell's Xwayland authority file")
        self.env = dict(os.environ, DISPLAY=display, XAUTHORITY=xauthority,
                        WAYLAND_DISPLAY=wayland, XDG_SESSION_TYPE="wayland",
                        XDG_CURRENT_DESKTOP="GNOME", XDG_RUNTIME_DIR=self.runtime,
                        DBUS_SESSION_BUS_ADDRESS=self.bus.address, HOME=self.workdir,
                        XDG_CONFIG_HOME=self.config_home, LC_ALL="C.UTF-8")
        for name in ("QT_QPA_PLATFORM", "DOTWANDER_TICK_STATS"):
            self.env.pop(name, None)
        wait_until(lambda: self._shell_property("OverviewActive") is not None, timeout=60,
                   what="GNOME Shell on the bus")
        # The shell opens the overview once it has started.
        wait_until(lambda: "GNOME Shell started" in self.log(), timeout=60,
                   what="GNOME Shell to start")
        wait_until(lambda: self._shell_property("OverviewActive") == "true",
                   what="the overview to open")
        wait_until(self._overview_closed, interval=0.5, what="the overview to close")
        self.input = RemoteInput(self.env)
        # The first key of a remote-desktop session is lost while Xwayland
        # takes the keymap.
        self.input.key("Shift_L")
        time.sleep(0.3)

    def _x_display(self):
        if self._shell.poll() is not None:
            raise HarnessError("gnome-shell ended: " + self.log())
        match = re.search(r"Using public X11 display (:\d+)", self.log())
        return match and match.group(1)

    def _overview_closed(self):
        if self._shell_property("OverviewActive") == "false":
            return True
        self.bus.call("org.gnome.Shell", "/org/gnome/Shell",
                      "org.freedesktop.DBus.Properties.Set", "string:org.gnome.Shell",
                      "string:OverviewActive", "variant:boolean:false", check=False)
        return False

    def _shell_property(self, name):
        """The value dbus-send prints for one of org.gnome.Shell's properties."""
        if self._shell.poll() is not None:
            raise HarnessError("gnome-shell ended: " + self.log())
        reply = self.bus.call("org.gnome.Shell", "/org/gnome/Shell",
                              "org.freedesktop.DBus.Properties.Get", "string:org.gnome.Shell",
                              f"string:{name}", check=False)
        if reply.returncode != 0:
            return None
        return reply.stdout.split()[-1]

    def log(self):
        with open(self._log, encoding="utf-8", errors="replace") as f:
            return f.read()[-3000:]

    def ladybug_geometries(self):
        """(x, y, width, height) of each ladybug window shown on Xwayland."""
        result = []
        for window in self.run(["xdotool", "search", "--onlyvisible", "--name", FLY],
                               check=False).stdout.split():
            info = self.run(["xdotool", "getwindowgeometry", "--shell", window],
                            check=False).stdout
            values = dict(line.split("=", 1) for line in info.split() if "=" in line)
            if {"X", "Y", "WIDTH", "HEIGHT"} <= values.keys():
                result.append(tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")))
        return result

    def close(self):
        self.kill_programs()
        if self.input:
            self.input.close()
            self.input = None
        if self._shell:
            end_process_group(self._shell)
            self._shell = None
        for bus in (self.bus, self.system_bus):
            if bus:
                bus.close()
        self.bus = self.system_bus = None
        if self.workdir:
            shutil.rmtree(self.workdir, ignore_errors=True)
            self.workdir = None
