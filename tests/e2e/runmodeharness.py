"""What the suites of run mode's start and end share.

WatcherCase: idle watchers (`--idle 0.05`, three seconds) started in a
case's session and ended in order after it, and the waits for the run mode
they start, which each kind of session sees its own way. RunModeCase: run
mode started directly on an X desktop, to be ended by input."""

import signal
import time

from sessionharness import HarnessError, program_path, wait_until
from x11harness import FLY, DesktopTestCase

IDLE_SECONDS = 3.0  # --idle 0.05
EARLIEST = IDLE_SECONDS - 0.2
# Starting run mode takes its time; a loaded machine takes more.
LATEST = IDLE_SECONDS + 5.0
START_POINTER = (100, 100)


class WatcherCase:
    """Mixed into a TestCase (before it among the bases) whose `session`
    starts the watchers. A suite says whether a watcher's run mode has
    started (run_mode_started) and, if it must wait for that after a
    case, whether its ladybugs have all gone (run_mode_gone); `latest` is
    how long after the idle time run mode may take to be seen."""

    latest = LATEST

    def setUp(self):
        super().setUp()
        self.watchers = []

    def tearDown(self):
        # In order, so that no run mode outlives its case.
        for watcher in self.watchers:
            watcher.send_signal(signal.SIGTERM)
            watcher.wait_exit()
        self.watchers = []
        wait_until(self.run_mode_gone, what="every ladybug to go")
        super().tearDown()

    def watch(self, extra_env=None):
        watcher = self.session.start(program_path(), "--idle", "0.05", extra_env=extra_env)
        self.watchers.append(watcher)
        return watcher

    def run_mode_started(self, watcher):
        raise NotImplementedError

    def run_mode_gone(self):
        return True

    def assert_run_mode_after(self, watcher, since, earliest=EARLIEST):
        """Waits for run mode, which must not start before `earliest`
        seconds after `since`."""
        while not self.run_mode_started(watcher):
            if not watcher.running():
                raise HarnessError(f"the watcher ended: {watcher.stderr()}")
            if time.monotonic() - since > self.latest + earliest - IDLE_SECONDS:
                raise HarnessError(f"no run mode {time.monotonic() - since:.1f} s after the "
                                   f"idle start: {watcher.stderr()}")
            time.sleep(0.05)
        self.assertGreaterEqual(time.monotonic() - since, earliest, "run mode came too early")

    def assert_no_run_mode_for(self, watcher, seconds, during=None):
        """Looks for `seconds`; `during` runs every second meanwhile. The
        time of the last `during`, or of the end."""
        end = time.monotonic() + seconds
        last = None
        next_during = time.monotonic()
        while time.monotonic() < end:
            if during and time.monotonic() >= next_during:
                during()
                last = time.monotonic()
                next_during = last + 1.0
            self.assertFalse(self.run_mode_started(watcher), "run mode started")
            self.assertTrue(watcher.running(), watcher.stderr())
            time.sleep(0.1)
        return last if last is not None else time.monotonic()


class LadybugWindowsWatcherCase(WatcherCase):
    """Run mode seen by its ladybug windows on `desk`, an X desktop."""

    def flies(self):
        return self.desk.search(FLY, only_visible=True)

    def run_mode_started(self, watcher):
        return bool(self.flies())

    def run_mode_gone(self):
        return self.desk.search(FLY) == []


class RunModeCase(DesktopTestCase):
    """Run mode with two ladybugs, the pointer at START_POINTER."""

    def start_run_mode(self, extra_env=None):
        self.desk.write_settings("Flies=2\n")
        self.desk.xdotool("mousemove", *START_POINTER)
        program = self.desk.start(program_path(), "/s", extra_env=extra_env)
        # Whatever a failed case leaves running must not meet the next one.
        self.addCleanup(program.kill)
        self.desk.wait_for_windows(FLY, 2)
        return program

    def assert_ended_and_saved(self, program):
        self.assertEqual(program.wait_exit(timeout=5), 0)
        self.assertEqual(self.desk.settings_values(),
                         {"Flies": "2", "OnTop": "1", "Startup": "1"})
