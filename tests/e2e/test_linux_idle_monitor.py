"""Run mode in GNOME's Wayland session, where the X server (Xwayland) sees
no input aimed at native Wayland windows: the program asks GNOME's idle
monitor on the session bus for a user-active watch, and any input it reports
ends run mode.

Two ways to test it: GNOME's own compositor (mutter) runs headless here, with
its Xwayland and its idle monitor, but takes no input a test could send; its
idle monitor's testing hook ResetIdletime stands for the user's input. A
stand-in service (tools/idle_monitor_stand_in.py) on a private session bus,
with Xvfb, lets a test fire a watch of its choice and see what is asked."""

import glob
import os
import queue
import re
import shutil
import subprocess
import tempfile
import threading
import unittest

from x11harness import (DEFAULT_TIMEOUT, DesktopTestCase, HarnessError, Program, program_path,
                        wait_until)

FLY = "^frmPngFly[0-9]+$"
STAND_IN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tools",
                        "idle_monitor_stand_in.py")
# python3-dbus and python3-gi belong to Debian's own interpreter.
PYTHON = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else "python3"


class SessionBus:
    """A private session bus of its own dbus-daemon."""

    def __init__(self):
        self._daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True, start_new_session=True)
        self.address = self._daemon.stdout.readline().strip()
        if not self.address:
            self.close()
            raise HarnessError("dbus-daemon gave no address")

    def close(self):
        self._daemon.kill()
        self._daemon.wait(timeout=5)
        self._daemon.stdout.close()


class IdleMonitorStandIn:
    """The stand-in service on a bus: what clients asked, and a way to fire."""

    def __init__(self, address):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
        self._process = subprocess.Popen([PYTHON, STAND_IN], env=env, stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                         text=True, start_new_session=True)
        self._lines = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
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

    def close(self):
        if self._process.stdin.closed:
            return
        self._process.stdin.close()
        try:
            self._process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait(timeout=5)
        self._reader.join(timeout=5)
        self._process.stdout.close()


class IdleMonitorInWaylandSession(DesktopTestCase):
    fresh_settings = True

    def setUp(self):
        super().setUp()
        self.bus = SessionBus()
        self.addCleanup(self.bus.close)

    def start_run_mode(self, **session):
        env = {"DBUS_SESSION_BUS_ADDRESS": self.bus.address}
        env.update(session)
        self.desk.write_settings("Flies=2\n")
        self.desk.xdotool("mousemove", 100, 100)
        program = self.desk.start(program_path(), "/s", extra_env=env)
        self.addCleanup(program.kill)
        self.desk.wait_for_windows(FLY, 2)
        return program

    def assert_ended_and_saved(self, program):
        self.assertEqual(program.wait_exit(timeout=5), 0)
        self.assertEqual(self.desk.settings_values(),
                         {"Flies": "2", "OnTop": "1", "Startup": "1"})

    def stand_in(self):
        """The stand-in, until the end of the test or its close()."""
        service = IdleMonitorStandIn(self.bus.address)
        self.addCleanup(service.close)
        return service

    def test_the_watch_that_fires_ends_run_mode_another_does_not(self):
        # Either sign of a Wayland session will do.
        for session in ({"XDG_SESSION_TYPE": "wayland"}, {"WAYLAND_DISPLAY": "wayland-9"}):
            with self.subTest(session=session):
                service = self.stand_in()
                program = self.start_run_mode(**session)
                watch_id = int(service.expect("added"))
                service.fire(watch_id + 1)
                self.assertTrue(program.stays_running(1.5), "another watch ended run mode")
                service.fire(watch_id)
                self.assert_ended_and_saved(program)
                service.close()

    def test_runs_as_before_without_the_service_or_outside_wayland(self):
        # No session bus, no service on the bus, then an X11 session with
        # the service there: the X11 watch alone decides, and nobody is
        # asked for a watch.
        for session, with_service in (
                ({"XDG_SESSION_TYPE": "wayland", "DBUS_SESSION_BUS_ADDRESS": ""}, False),
                ({"XDG_SESSION_TYPE": "wayland"}, False),
                ({"XDG_SESSION_TYPE": "x11"}, True)):
            with self.subTest(session=session, service=with_service):
                service = self.stand_in() if with_service else None
                program = self.start_run_mode(**session)
                self.assertTrue(program.stays_running(1.0))
                if service:
                    self.assertTrue(service.quiet(0.1), "a watch was asked for outside Wayland")
                self.desk.xdotool("key", "a")
                self.assert_ended_and_saved(program)


class HeadlessMutter:
    """GNOME's compositor without a screen: a Wayland session of its own,
    on a private session bus, with Xwayland, whose display it names."""

    def __init__(self, bus, workdir):
        self.runtime = os.path.join(workdir, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.bus = bus
        self.wayland_display = f"wayland-dotwander-{os.getpid()}"
        self._log = os.path.join(workdir, "mutter.log")
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.address, XDG_RUNTIME_DIR=self.runtime,
                   MUTTER_DEBUG_RESET_IDLETIME="1")
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"):
            env.pop(name, None)
        with open(self._log, "wb") as log:
            self._process = subprocess.Popen(
                ["mutter", "--headless", "--wayland", "--virtual-monitor", "1024x768",
                 "--wayland-display", self.wayland_display],
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True)
        self.display = wait_until(self._x_display, what="mutter's Xwayland display")
        self.xauthority = wait_until(
            lambda: (glob.glob(os.path.join(self.runtime, ".mutter-Xwaylandauth.*")) or [None])[0],
            what="mutter's Xwayland authority file")
        wait_until(lambda: self.idle_monitor("GetIdletime").returncode == 0,
                   what="mutter's idle monitor on the bus")

    def _x_display(self):
        if self._process.poll() is not None:
            raise HarnessError("mutter ended: " + open(self._log, encoding="utf-8",
                                                       errors="replace").read()[-2000:])
        with open(self._log, encoding="utf-8", errors="replace") as f:
            match = re.search(r"Using public X11 display (:\d+)", f.read())
        return match and match.group(1)

    def idle_monitor(self, method):
        return subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.gnome.Mutter.IdleMonitor",
             "/org/gnome/Mutter/IdleMonitor/Core", f"org.gnome.Mutter.IdleMonitor.{method}"],
            env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.bus.address),
            stdin=subprocess.DEVNULL, capture_output=True, timeout=DEFAULT_TIMEOUT, check=False)

    def close(self):
        self._process.terminate()
        try:
            self._process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait(timeout=5)


@unittest.skipUnless(shutil.which("mutter"), "mutter is not installed")
class GnomeWaylandSession(unittest.TestCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="dotwander-gnome-")
        self.addCleanup(shutil.rmtree, self.workdir, ignore_errors=True)
        self.bus = SessionBus()
        self.addCleanup(self.bus.close)
        self.mutter = HeadlessMutter(self.bus, self.workdir)
        self.addCleanup(self.mutter.close)
        self.config_home = os.path.join(self.workdir, "config")
        os.makedirs(self.config_home)
        self.env = dict(os.environ, DISPLAY=self.mutter.display,
                        XAUTHORITY=self.mutter.xauthority,
                        WAYLAND_DISPLAY=self.mutter.wayland_display,
                        XDG_RUNTIME_DIR=self.mutter.runtime, XDG_SESSION_TYPE="wayland",
                        DBUS_SESSION_BUS_ADDRESS=self.bus.address,
                        XDG_CONFIG_HOME=self.config_home, HOME=self.workdir, LC_ALL="C.UTF-8")
        for name in ("QT_QPA_PLATFORM", "DOTWANDER_TICK_STATS"):
            self.env.pop(name, None)

    def ladybug_windows(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", FLY],
                               env=self.env, capture_output=True, text=True, check=False)
        return found.stdout.split()

    def test_input_the_idle_monitor_reports_ends_run_mode(self):
        settings = os.path.join(self.config_home, "DotwanderSaver.conf")
        with open(settings, "w", encoding="utf-8") as f:
            f.write("Flies=2\n")
        program = Program([program_path(), "/s"], self.env, self.workdir)
        self.addCleanup(program.kill)
        wait_until(lambda: len(self.ladybug_windows()) == 2, what="2 ladybugs on Xwayland")
        self.assertTrue(program.stays_running(1.5), program.stderr())
        self.assertEqual(self.mutter.idle_monitor("ResetIdletime").returncode, 0)
        self.assertEqual(program.wait_exit(timeout=5), 0)
        with open(settings, encoding="utf-8") as f:
            self.assertEqual(f.read().split("\n[")[0].split(), ["Flies=2", "OnTop=1", "Startup=1"])


if __name__ == "__main__":
    unittest.main()
