"""The idle watcher on Wayland. On a headless sway (its idle protocol,
org_kde_kwin_idle): `--idle 0.05` (three seconds) starts run mode once the
seat has been idle that long and never before, input through the virtual
keyboard and pointer keeps it away, a native window holding an idle
inhibitor (as a video player does) keeps it away until released, SIGTERM
ends the watcher with exit code 0 and a second watcher of the same session
exits 1. Run mode is the native Wayland platform's, ended by its own input
watch; its start is seen as the run-mode process the watcher starts.

On GNOME's Wayland session the compositor offers no idle protocol: there the
watcher asks Mutter's idle monitor on the session bus. GNOME's own
compositor (mutter 43) runs headless here, on a private session bus with its
Xwayland: its idle watch brings run mode's ladybugs on its Xwayland, and its
testing hook ResetIdletime (input cannot be sent to it) keeps them away.
What that cannot show (GNOME's session manager holding an idle inhibition,
a bus without the monitor) is tested with a stand-in for both services on a
private session bus, weston headless as a compositor without idle protocols
and Xvfb for run mode."""

import os
import signal
import subprocess
import time
import unittest

from gnomeharness import IdleMonitorStandIn, MutterSession, SessionBus
from runmodeharness import IDLE_SECONDS, LATEST, LadybugWindowsWatcherCase, WatcherCase
from sessionharness import StartedOrClosed, end_process_group, tool_path, wait_until
from waylandharness import BACKGROUND, LineTool, SwayTestCase
from x11harness import Desktop


def run_mode_children(watcher):
    """The run-mode processes ("PROGRAM /s") the watcher has started."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                args = f.read().split(b"\0")
        except (OSError, ValueError, IndexError):
            continue
        if parent == watcher.pid and b"/s" in args:
            found.append(int(entry))
    return found


class SwayIdleWatcher(WatcherCase, SwayTestCase):
    fresh_settings = True
    session = property(lambda self: self.sway)

    def run_mode_started(self, watcher):
        return bool(run_mode_children(watcher))

    def ladybugs_shown(self):
        return not self.sway.screenshot().is_plain(BACKGROUND)

    def test_idle_starts_run_mode_input_ends_it_and_keeps_it_away(self):
        self.sway.write_settings("Flies=2\n")
        started = time.monotonic()
        # The input watch says when it has heard where the pointer starts:
        # a move before that would become the start, and end nothing.
        watcher = self.watch(extra_env={"DOTWANDER_WAYLAND_DEBUG": "1"})
        self.assert_run_mode_after(watcher, started)
        wait_until(self.ladybugs_shown, what="the ladybugs on the output")
        wait_until(lambda: "input watch on:" in watcher.stderr(),
                   what="run mode's input watch to find the pointer")
        # Run mode's own input watch ends it; the watcher waits again, and
        # input every second (key and pointer by turns) keeps it away.
        self.sway.pointer_by(10, 0)
        ended = time.monotonic()
        seen = []

        def run_mode_ended():
            children = run_mode_children(watcher)
            if children and children not in seen:
                seen.append(children)
            return not children

        try:
            wait_until(run_mode_ended, what="run mode to end")
        except AssertionError as error:
            raise AssertionError(f"{error}; run-mode processes seen {seen}; the watcher's "
                                 f"output:\n{watcher.stderr()}") from None
        turns = iter(range(1000))

        def some_input():
            if next(turns) % 2:
                self.sway.keys("shift")
            else:
                self.sway.pointer_by(1, 0)

        last = self.assert_no_run_mode_for(watcher, 2 * IDLE_SECONDS, during=some_input)
        self.assertGreater(last - ended, IDLE_SECONDS)
        self.assert_run_mode_after(watcher, last)
        wait_until(self.ladybugs_shown, what="the ladybugs on the output again")
        # SIGTERM while they walk: run mode saves and ends, then the watcher.
        watcher.send_signal(signal.SIGTERM)
        self.assertEqual(watcher.wait_exit(), 0, watcher.stderr())
        self.watchers.remove(watcher)
        self.assertIn("Flies=2", self.sway.read_settings())

    def test_an_idle_inhibitor_keeps_run_mode_away_until_released(self):
        inhibitor = LineTool([tool_path("idle_inhibitor")], self.sway.env, "inhibiting")
        try:
            watcher = self.watch()
            self.assert_no_run_mode_for(watcher, 2 * IDLE_SECONDS)
            inhibitor.send("release", answer="released")
            released = time.monotonic()
            self.assert_run_mode_after(watcher, released)
        finally:
            inhibitor.close()

    def test_sigterm_while_watching_ends_with_exit_code_0(self):
        watcher = self.watch()
        self.assertTrue(watcher.stays_running(0.5), watcher.stderr())
        watcher.send_signal(signal.SIGTERM)
        self.assertEqual(watcher.wait_exit(), 0, watcher.stderr())
        self.assertEqual(watcher.stderr(), "")

    def test_one_watcher_per_wayland_session(self):
        first = self.watch()
        self.assertTrue(first.stays_running(0.5), first.stderr())
        second = self.watch()
        self.assertEqual(second.wait_exit(), 1)
        self.assertIn("already runs", second.stderr())
        self.assertIn("wayland-", second.stderr())
        self.assertTrue(first.running())


class GnomeSession(StartedOrClosed):
    """Xvfb with picom (GNOME's Xwayland, where run mode shows), weston
    headless (a compositor without idle protocols), a private session bus
    and the stand-in on it."""

    def __init__(self):
        self.desk = None
        self._weston = None
        self.bus = None
        self.standin = None

    def _start(self):
        self.desk = Desktop(compositor=True).open()
        runtime = self.desk.env["XDG_RUNTIME_DIR"]
        self._weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=gnome-standin",
             "--idle-time=0", "--no-config"],
            env=self.desk.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        wait_until(lambda: os.path.exists(os.path.join(runtime, "gnome-standin")),
                   what="weston's socket")
        self.bus = SessionBus(socket=os.path.join(runtime, "bus"))
        self.env = dict(self.desk.env, WAYLAND_DISPLAY="gnome-standin",
                        XDG_SESSION_TYPE="wayland", DBUS_SESSION_BUS_ADDRESS=self.bus.address)
        self.standin = IdleMonitorStandIn(self.bus)

    def start(self, *args, extra_env=None):
        return self.desk.start(*args, extra_env=dict(
            {k: self.env[k] for k in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE",
                                      "DBUS_SESSION_BUS_ADDRESS")}, **(extra_env or {})))

    def close(self):
        if self.standin:
            self.standin.close()
        if self.bus:
            self.bus.close()
        if self._weston:
            end_process_group(self._weston)
        if self.desk:
            self.desk.close()


class GnomeIdleWatcher(LadybugWindowsWatcherCase, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = cls.gnome = GnomeSession().open()
        cls.desk = cls.gnome.desk

    @classmethod
    def tearDownClass(cls):
        cls.gnome.close()

    def setUp(self):
        super().setUp()
        self.desk.remove_settings()

    def test_a_session_manager_idle_inhibitor_keeps_them_away_until_released(self):
        cookie = self.gnome.standin.inhibit_idle()
        watcher = self.watch()
        try:
            self.assert_no_run_mode_for(watcher, 2 * IDLE_SECONDS + 1)
        finally:
            self.gnome.standin.uninhibit(cookie)
        released = time.monotonic()
        # The watcher looks again within one idle time, then waits one more.
        self.assert_run_mode_after(watcher, released, earliest=IDLE_SECONDS - 0.2)

    def test_without_an_idle_protocol_or_monitor_it_says_so_and_exits_1(self):
        watcher = self.watch(extra_env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent"})
        self.assertEqual(watcher.wait_exit(), 1)
        self.assertIn("no idle notification", watcher.stderr())
        self.assertIn("org.gnome.Mutter.IdleMonitor", watcher.stderr())


class MutterIdleWatcher(WatcherCase, unittest.TestCase):
    """On GNOME's own compositor: its idle monitor over D-Bus."""

    @classmethod
    def setUpClass(cls):
        cls.session = cls.mutter = MutterSession().open()

    @classmethod
    def tearDownClass(cls):
        cls.mutter.close()

    def run_mode_started(self, watcher):
        return bool(self.mutter.ladybugs())

    def run_mode_gone(self):
        return self.mutter.ladybugs() == []

    def test_the_idle_watch_brings_the_ladybugs_one_idle_time_after_the_start(self):
        self.mutter.write_settings("Flies=2\n")
        # Mutter has been idle longer than the idle time already.
        self.mutter.idle_monitor("ResetIdletime")
        time.sleep(IDLE_SECONDS + 0.5)
        started = time.monotonic()
        watcher = self.watch()
        self.assert_run_mode_after(watcher, started)
        wait_until(lambda: len(self.mutter.ladybugs()) == 2, what="2 ladybugs on Xwayland")
        watcher.send_signal(signal.SIGTERM)
        self.assertEqual(watcher.wait_exit(), 0, watcher.stderr())
        self.watchers.remove(watcher)
        self.assertIn("Flies=2", self.mutter.read_settings())

    def test_input_soon_after_the_start_counts_one_period_from_it_however_idle_before(self):
        # Idle for longer than the allowance for a slow start, so that a
        # first period stretched by it cannot pass for one.
        self.mutter.idle_monitor("ResetIdletime")
        time.sleep(LATEST - IDLE_SECONDS + 2.0)
        watcher = self.watch()
        time.sleep(1.0)
        self.assertEqual(self.mutter.idle_monitor("ResetIdletime").returncode, 0)
        self.assert_run_mode_after(watcher, time.monotonic())

    def test_activity_every_second_keeps_them_away(self):
        watcher = self.watch()
        last = self.assert_no_run_mode_for(
            watcher, 2 * IDLE_SECONDS,
            during=lambda: self.assertEqual(self.mutter.idle_monitor("ResetIdletime").returncode,
                                            0))
        self.assert_run_mode_after(watcher, last)


if __name__ == "__main__":
    unittest.main()
