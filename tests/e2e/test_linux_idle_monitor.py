"""Run mode in GNOME's Wayland session, where the X server (Xwayland) sees
no input aimed at native Wayland windows: the program asks GNOME's idle
monitor on the session bus for a user-active watch, and any input it reports
ends run mode. GNOME's compositor cannot run headless here, so a stand-in
service (tools/idle_monitor_stand_in.py) answers on a private session bus;
the X server is Xvfb."""

import os
import queue
import subprocess
import threading
import unittest

from x11harness import DEFAULT_TIMEOUT, DesktopTestCase, HarnessError, program_path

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
        # No service on the bus, then an X11 session with the service there:
        # the X11 watch alone decides, and nobody is asked for a watch.
        for session, with_service in (({"XDG_SESSION_TYPE": "wayland"}, False),
                                      ({"XDG_SESSION_TYPE": "x11"}, True)):
            with self.subTest(session=session, service=with_service):
                service = self.stand_in() if with_service else None
                program = self.start_run_mode(**session)
                self.assertTrue(program.stays_running(1.0))
                if service:
                    self.assertTrue(service.quiet(0.1), "a watch was asked for outside Wayland")
                self.desk.xdotool("key", "a")
                self.assert_ended_and_saved(program)


if __name__ == "__main__":
    unittest.main()
