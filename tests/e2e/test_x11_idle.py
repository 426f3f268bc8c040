"""The idle watcher on a real X server with a compositor: `--idle 0.05`
(three seconds) shows the configured ladybugs once the desktop has been
idle that long and never before, input keeps them away and ends them, the
screen-saver inhibitions that the X server shows are honoured, the settings
are written at each end, signals end the watcher in order, a second watcher
and bad values are refused, and the autostart entry is switched on and off."""

import os
import signal
import subprocess
import time
import unittest

from gnomeharness import IdleMonitorStandIn, SessionBus
from runmodeharness import IDLE_SECONDS, LadybugWindowsWatcherCase
from sessionharness import EMULATED, program_path, tool_path, wait_until
from x11harness import FLY, DesktopTestCase

# Starting run mode (Qt, the sprites, the windows) takes its time; a
# loaded machine takes more.
LATEST = IDLE_SECONDS + 10.0
# Longer than LATEST allows beyond the idle time: a first period stretched
# by the idle time before the watcher's start cannot pass for a slow start.
IDLE_BEFORE_START = LATEST - IDLE_SECONDS + 2.0
# The watcher starts run mode by executing its own file. Under qemu-user,
# called directly as the tests do, that file is an arm64 program the kernel
# cannot start without a binfmt_misc registration, which the tests do not
# make (a container may not allow it).
starts_run_mode = unittest.skipIf(
    EMULATED, "run mode is the watcher's own arm64 file, which the kernel runs only "
    "through a binfmt_misc registration of qemu")
ENTRY = os.path.join(os.path.dirname(__file__), "..", "..", "packaging", "idle",
                     "dotwander-idle.desktop")


def open_fifo_writer(path):
    """A descriptor writing into the FIFO once a reader holds it, else None."""
    try:
        return os.open(path, os.O_WRONLY | os.O_NONBLOCK)
    except OSError:
        return None


def child_processes(pid):
    with open(f"/proc/{pid}/task/{pid}/children", encoding="ascii") as f:
        return [int(child) for child in f.read().split()]


def signal_pending(pid, number):
    """Whether `number` waits, blocked, in the process (False once it is gone)."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as f:
            lines = dict(line.split(":", 1) for line in f if ":" in line)
    except FileNotFoundError:
        return False
    bit = 1 << (number - 1)
    return any(int(lines[name], 16) & bit for name in ("SigPnd", "ShdPnd"))


class IdleWatcher(LadybugWindowsWatcherCase, DesktopTestCase):
    compositor = True
    fresh_settings = True
    latest = LATEST
    session = property(lambda self: self.desk)

    def assert_flies_after(self, watcher, since, count):
        """Waits for `count` ladybugs, which must not show before the idle
        time after `since`."""
        self.assert_run_mode_after(watcher, since)
        self.desk.wait_for_windows(FLY, count)

    @starts_run_mode
    def test_ladybugs_come_with_idleness_and_go_with_input_again_and_again(self):
        self.desk.write_settings("Flies=2\nOnTop=0\n")
        started = time.monotonic()
        watcher = self.watch()
        self.assert_flies_after(watcher, started, 2)
        self.assertEqual(self.desk.settings_values(), {"Flies": "2", "OnTop": "0"})

        # A key ends run mode, which writes the settings back.
        self.desk.xdotool("key", "a")
        pressed = time.monotonic()
        wait_until(lambda: self.flies() == [], what="the ladybugs to go")
        self.assertEqual(self.desk.settings_values(),
                         {"Flies": "2", "OnTop": "0", "Startup": "1"})

        # The next idle period counts from the key; run mode reads the
        # settings anew.
        self.desk.write_settings("Flies=3\n")
        self.assert_flies_after(watcher, pressed, 3)
        self.desk.xdotool("mousemove_relative", "10", "10")
        moved = time.monotonic()
        wait_until(lambda: self.flies() == [], what="the ladybugs to go")
        self.assertEqual(self.desk.settings_values(), {"Flies": "3", "OnTop": "1", "Startup": "1"})
        self.assert_flies_after(watcher, moved, 3)
        self.assertTrue(watcher.running())
        self.assertEqual(watcher.stderr(), "")

    @starts_run_mode
    def test_input_every_second_keeps_them_away(self):
        # (what the test does every second, how the X server sees it)
        activities = [
            ("pointer", ["xdotool", "mousemove_relative", "--", "1", "0"]),
            ("key", ["xdotool", "key", "shift"]),
            # What a video player's heartbeat does (XResetScreenSaver).
            ("xset s reset", ["xset", "s", "reset"]),
        ]
        for name, command in activities:
            with self.subTest(activity=name):
                watcher = self.watch()
                act = lambda: self.desk.run(command)
                stopped = self.assert_no_run_mode_for(watcher, 2 * IDLE_SECONDS + 1, during=act)
                self.assert_flies_after(watcher, stopped, 5)
                self.tearDown()

    @starts_run_mode
    def test_input_soon_after_the_start_counts_one_period_from_it_however_idle_before(self):
        # The watcher counts its first period from its start on a display
        # that has long been idle; the input that follows starts a period
        # of its own, exactly as long.
        activities = [
            ("key", ["xdotool", "key", "a"]),
            ("xset s reset", ["xset", "s", "reset"]),
        ]
        for name, command in activities:
            with self.subTest(activity=name):
                self.desk.xdotool("mousemove_relative", "--", "1", "0")
                time.sleep(IDLE_BEFORE_START)
                watcher = self.watch()
                try:
                    time.sleep(1.0)
                    self.desk.run(command)
                    acted = time.monotonic()
                    self.assert_run_mode_after(watcher, acted)
                finally:
                    self.tearDown()

    @starts_run_mode
    def test_xdg_screensaver_suspend_keeps_them_away_until_resumed(self):
        # Without a screen-saver service, xdg-screensaver turns the X
        # server's own saver off for the window's life, and back on.
        self.desk.run(["xset", "s", "600"])
        watcher = self.watch()
        window_owner = self.desk.start("xmessage", "-geometry", "+0+0", "playing")
        (window,) = self.desk.wait_for_windows("^xmessage$", 1)
        self.desk.run(["xdg-screensaver", "suspend", str(window)])
        try:
            self.assert_no_run_mode_for(watcher, 2 * IDLE_SECONDS + 1)
        finally:
            self.desk.run(["xdg-screensaver", "resume", str(window)], check=False)
            window_owner.kill()
        resumed = time.monotonic()
        self.assert_flies_after(watcher, resumed, 5)

    @starts_run_mode
    def test_gnome_session_manager_inhibition_keeps_them_away_until_released(self):
        # GNOME on X11: video players inhibit through the session manager,
        # which the X server never hears of. (Without a session bus, as in
        # the other tests here, only the X server is asked.)
        bus = SessionBus()
        self.addCleanup(bus.close)
        session = {"DBUS_SESSION_BUS_ADDRESS": bus.address, "XDG_SESSION_TYPE": "x11"}
        with self.subTest(service="none on the bus"):
            started = time.monotonic()
            watcher = self.watch(extra_env=session)
            self.assert_flies_after(watcher, started, 5)
            self.assertEqual(watcher.stderr(), "")
            self.tearDown()
        with self.subTest(service="inhibiting"):
            standin = IdleMonitorStandIn(bus)
            self.addCleanup(standin.close)
            cookie = standin.inhibit_idle()
            watcher = self.watch(extra_env=session)
            try:
                self.assert_no_run_mode_for(watcher, 2 * IDLE_SECONDS + 1)
            finally:
                standin.uninhibit(cookie)
            released = time.monotonic()
            self.assert_flies_after(watcher, released, 5)
            self.assertEqual(watcher.stderr(), "")

    @starts_run_mode
    def test_a_server_saver_off_from_the_start_is_no_inhibition(self):
        # Many desktops turn the X server's saver off for good.
        self.desk.run(["xset", "s", "off"])
        try:
            started = time.monotonic()
            watcher = self.watch()
            self.assert_flies_after(watcher, started, 5)
        finally:
            self.desk.run(["xset", "s", "600"])

    @starts_run_mode
    def test_signals_end_the_watcher_with_exit_code_0(self):
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=number.name, when="watching"):
                watcher = self.watch()
                time.sleep(1.0)
                watcher.send_signal(number)
                self.assertEqual(watcher.wait_exit(), 0)
                self.watchers.remove(watcher)
                self.assertEqual(self.flies(), [])
            with self.subTest(signal=number.name, when="ladybugs walk"):
                self.desk.write_settings("Flies=2\nStartup=0\n")
                watcher = self.watch()
                self.desk.wait_for_windows(FLY, 2, timeout=LATEST)
                watcher.send_signal(number)
                self.assertEqual(watcher.wait_exit(), 0)
                self.watchers.remove(watcher)
                self.assertEqual(self.flies(), [])
                self.assertEqual(self.desk.settings_values(),
                                 {"Flies": "2", "Startup": "0", "OnTop": "1"})

    @starts_run_mode
    def test_a_signal_while_run_mode_starts_ends_both_in_order(self):
        # Run mode is held before its main() (a preloaded hold) while the
        # watcher gets the signal and passes it on; only then is it let go.
        self.desk.write_settings("Flies=2\nStartup=0\n")
        fifo = os.path.join(self.desk.workdir, "hold-run-mode")
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=number.name):
                if os.path.exists(fifo):
                    os.unlink(fifo)
                os.mkfifo(fifo)
                watcher = self.watch(extra_env={
                    "LD_PRELOAD": tool_path("run_mode_hold.so"),
                    "DOTWANDER_HOLD_RUN_MODE": fifo,
                    # A sanitizer build's runtime would refuse a library before it.
                    "ASAN_OPTIONS": "verify_asan_link_order=0"})
                holder = wait_until(lambda: open_fifo_writer(fifo), timeout=LATEST,
                                    what="run mode to start")
                (run_mode,) = child_processes(watcher.pid)
                watcher.send_signal(number)
                # The watcher passes SIGTERM on, which must wait for run mode.
                wait_until(lambda: signal_pending(run_mode, signal.SIGTERM)
                           or not watcher.running(), what="SIGTERM to reach run mode")
                try:
                    os.write(holder, b"x")
                except BrokenPipeError:
                    pass  # run mode died before it was let go: the fault
                finally:
                    os.close(holder)
                self.assertEqual(watcher.wait_exit(), 0, watcher.stderr())
                self.watchers.remove(watcher)
                self.assertEqual(watcher.stderr(), "")
                self.assertEqual(self.flies(), [])
                self.assertEqual(self.desk.settings_values(),
                                 {"Flies": "2", "Startup": "0", "OnTop": "1"})

    @starts_run_mode
    def test_run_mode_ends_in_order_when_the_watcher_is_killed(self):
        self.desk.write_settings("Flies=2\nStartup=0\n")
        watcher = self.watch()
        self.desk.wait_for_windows(FLY, 2, timeout=LATEST)
        watcher.kill()
        self.watchers.remove(watcher)
        wait_until(lambda: self.desk.search(FLY) == [], what="the ladybugs to go")
        self.assertEqual(self.desk.settings_values(), {"Flies": "2", "Startup": "0", "OnTop": "1"})

    @starts_run_mode
    def test_one_watcher_per_session(self):
        first = self.watch()
        time.sleep(0.5)
        second = self.watch()
        self.assertEqual(second.wait_exit(), 1)
        self.assertIn("an idle watcher already runs in this session", second.stderr())
        self.assertTrue(first.running())
        # Killed, the first one leaves no lock behind.
        first.kill()
        self.watchers.remove(first)
        third = self.watch()
        self.assertTrue(third.stays_running(1.0), third.stderr())

    @starts_run_mode
    def test_platform_before_or_after_the_idle_option_reaches_run_mode(self):
        self.desk.write_settings("Flies=1\n")
        for args in (["--platform=x11", "--idle", "0.05"], ["--idle", "0.05", "--platform=x11"]):
            with self.subTest(args=args):
                watcher = self.desk.start(program_path(), *args)
                self.watchers.append(watcher)
                self.desk.wait_for_windows(FLY, 1, timeout=LATEST)
                (run_mode,) = child_processes(watcher.pid)
                with open(f"/proc/{run_mode}/cmdline", "rb") as f:
                    arguments = f.read().split(b"\0")[1:-1]
                self.assertEqual(arguments, [b"/s", b"--platform=x11"])
                watcher.send_signal(signal.SIGTERM)
                self.assertEqual(watcher.wait_exit(), 0, watcher.stderr())
                self.watchers.remove(watcher)
        for args in (["--platform=wayland", "--idle-autostart", "off"],
                     ["--idle-autostart", "off", "--platform=x11"]):
            with self.subTest(args=args):
                self.assertIn("nothing to do", self.desk.run([program_path(), *args]).stdout)
        program = self.desk.start(program_path(), "--platform=mir", "--idle", "5")
        self.assertEqual(program.wait_exit(), 2)
        self.assertIn("--platform takes x11 or wayland", program.stderr())

    def test_bad_values_print_the_usage_and_exit_2(self):
        cases = [["--idle"], ["--idle", "0"], ["--idle", "-1"], ["--idle", "abc"],
                 ["--idle", "1e3"], ["--idle", "1,5"], ["--idle", "71583"],
                 ["--idle", "5", "/s"], ["--idle-autostart"], ["--idle-autostart", "yes"]]
        for args in cases:
            with self.subTest(args=args):
                program = self.desk.start(program_path(), *args)
                self.assertEqual(program.wait_exit(), 2)
                self.assertIn("--idle MINUTES", program.stderr())
                self.assertEqual(program.stdout(), "")

    @starts_run_mode
    def test_a_failing_run_mode_ends_the_watcher(self):
        self.desk.write_settings("Flies=many\n")
        watcher = self.watch()
        box = self.desk.wait_for_windows("^Application Error$", 1, timeout=LATEST)[0]
        self.desk.xdotool("windowfocus", "--sync", box)
        self.desk.xdotool("key", "Return")
        self.assertEqual(watcher.wait_exit(), 1)
        self.watchers.remove(watcher)
        self.assertIn("run mode ended with exit code 1", watcher.stderr())

    def test_without_a_runtime_folder(self):
        if os.path.isdir(f"/run/user/{os.getuid()}"):
            self.skipTest("/run/user/UID exists: the watcher takes its lock there")
        watcher = self.desk.start(program_path(), "--idle", "1",
                                  extra_env={"XDG_RUNTIME_DIR": ""})
        self.assertEqual(watcher.wait_exit(), 1)
        self.assertIn("XDG_RUNTIME_DIR is not set", watcher.stderr())

    def test_autostart_entry_on_and_off(self):
        copy = os.path.join(self.desk.config_home, "autostart", "dotwander-idle.desktop")
        with open(ENTRY, encoding="utf-8") as f:
            installed = f.read()
        # (value, exit code, whether the copy exists after, text on stdout)
        steps = [("on", True, "starts at your next login"), ("on", True, "next login"),
                 ("off", False, "no longer starts"), ("off", False, "nothing to do")]
        for value, exists, text in steps:
            result = self.desk.run([program_path(), "--idle-autostart", value])
            self.assertIn(text, result.stdout)
            self.assertEqual(os.path.exists(copy), exists)
            if exists:
                with open(copy, encoding="utf-8") as f:
                    self.assertEqual(f.read(), installed)
        blocked = os.path.join(self.desk.workdir, "a-file")
        with open(blocked, "w", encoding="utf-8") as f:
            f.write("x")
        failing = subprocess.run([program_path(), "--idle-autostart", "on"],
                                 env=dict(self.desk.env, XDG_CONFIG_HOME=blocked),
                                 capture_output=True, text=True, check=False)
        self.assertEqual(failing.returncode, 1)
        self.assertIn("cannot write", failing.stderr)


if __name__ == "__main__":
    unittest.main()
