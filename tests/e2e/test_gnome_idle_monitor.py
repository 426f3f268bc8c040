"""Run mode in GNOME's Wayland session, where the X server (Xwayland) sees
no input aimed at native Wayland windows: the program asks GNOME's idle
monitor on the session bus for a user-active watch, and any input it reports
ends run mode.

Two ways to test it: GNOME's own compositor (mutter) runs headless here, with
its Xwayland and its idle monitor, but takes no input a test could send; its
idle monitor's testing hook ResetIdletime stands for the user's input. A
stand-in service (tools/idle_monitor_stand_in.py) on a private session bus,
with Xvfb, lets a test fire a watch of its choice and see what is asked."""

import shutil
import unittest

from gnomeharness import IdleMonitorStandIn, MutterSession, SessionBus
from runmodeharness import RunModeCase
from sessionharness import program_path, wait_until


class IdleMonitorInWaylandSession(RunModeCase):
    fresh_settings = True

    def setUp(self):
        super().setUp()
        self.bus = SessionBus()
        self.addCleanup(self.bus.close)

    def start_run_mode(self, **session):
        return super().start_run_mode(
            extra_env=dict({"DBUS_SESSION_BUS_ADDRESS": self.bus.address}, **session))

    def stand_in(self):
        """The stand-in, until the end of the test or its close()."""
        service = IdleMonitorStandIn(self.bus)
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


@unittest.skipUnless(shutil.which("mutter"), "mutter is not installed")
class GnomeWaylandSession(unittest.TestCase):
    def setUp(self):
        self.mutter = MutterSession().open()
        self.addCleanup(self.mutter.close)

    def test_input_the_idle_monitor_reports_ends_run_mode(self):
        self.mutter.write_settings("Flies=2\n")
        program = self.mutter.start(program_path(), "/s")
        wait_until(lambda: len(self.mutter.ladybugs()) == 2, what="2 ladybugs on Xwayland")
        self.assertTrue(program.stays_running(1.5), program.stderr())
        self.assertEqual(self.mutter.idle_monitor("ResetIdletime").returncode, 0)
        self.assertEqual(program.wait_exit(timeout=5), 0)
        self.assertEqual(self.mutter.read_settings().split("\n[")[0].split(),
                         ["Flies=2", "OnTop=1", "Startup=1"])


if __name__ == "__main__":
    unittest.main()
