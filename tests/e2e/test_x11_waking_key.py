"""The key that ends run mode stays with the program: while run mode lasts
it holds the keyboard (an active grab), so the program that had the
keyboard focus (xev here, as a user's editor or terminal) receives nothing
of that key, nor of the keys run mode ignores; once run mode ends, by a key
or by a signal, it gets its keys again. Under openbox (stacking) and i3
(tiling). The input watch is unchanged: each kind of ending key still ends
run mode with 0, the ignored ones still leave it running, and another
client's grab at the start only delays the hold. The idle watcher's run
mode holds the keyboard the same way."""

import re
import signal
import subprocess
import time
import unittest

from runmodeharness import LATEST, RunModeCase
from sessionharness import HarnessError, program_path, scaled, tool_path, wait_until
from test_x11_idle import child_processes, starts_run_mode
from x11harness import FLY

# One event of `xev -event keyboard`: its kind, then the keysym's name on
# its third line.
XEV_KEY = re.compile(r"^(KeyPress|KeyRelease) event,[^\n]*\n[^\n]*\n[^\n]*\(keysym 0x[0-9a-f]+, "
                     r"([^)]+)\)", re.MULTILINE)


class FocusedProgram:
    """xev, the window with the keyboard focus, and the key events it got."""

    def __init__(self, desk):
        self.desk = desk
        self.program = desk.start("xev", "-event", "keyboard")
        desk.wait_for_windows("^Event Tester$", 1)
        # A window manager gives a new window the focus; a key it receives
        # says it has it.
        wait_until(lambda: self._typed_and_received("b"), what="xev to have the keyboard focus")

    def _typed_and_received(self, key):
        before = len(self.events())
        self.desk.xdotool("key", key)
        try:
            wait_until(lambda: ("KeyRelease", key) in self.events()[before:], timeout=1)
            return True
        except HarnessError:
            return False

    def events(self):
        """(KeyPress or KeyRelease, keysym name), oldest first."""
        if not self.program.running():
            raise HarnessError(f"xev ended: {self.program.stderr()}")
        return XEV_KEY.findall(self.program.stdout())

    def assert_gets_keys(self, case):
        case.assertTrue(self._typed_and_received("c"), "the focused program got no key back")

    def kill(self):
        self.program.kill()


class WakingKey(RunModeCase):
    window_manager = "openbox"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.focused = FocusedProgram(cls.desk)

    @classmethod
    def tearDownClass(cls):
        cls.focused.kill()
        super().tearDownClass()

    def assert_focused_got_nothing_since(self, count):
        self.assertEqual(self.focused.events()[count:], [],
                         "keys of run mode reached the focused program")

    def test_the_ending_key_reaches_no_other_program(self):
        # A letter, a function key, an arrow, Delete and a left/right modifier.
        for key in ("a", "F5", "Right", "Delete", "Shift_L"):
            with self.subTest(key=key):
                program = self.start_run_mode()
                before = len(self.focused.events())
                self.desk.xdotool("key", key)
                self.assert_ended_and_saved(program)
                self.assert_focused_got_nothing_since(before)
                self.focused.assert_gets_keys(self)

    def test_ignored_keys_reach_no_other_program_and_leave_it_running(self):
        program = self.start_run_mode()
        before = len(self.focused.events())
        for key in ("space", "Escape", "Return", "Tab"):
            self.desk.xdotool("key", key)
        self.assertTrue(program.stays_running(1.5), "a key below code 33 ended run mode")
        self.desk.xdotool("key", "a")
        self.assert_ended_and_saved(program)
        self.assert_focused_got_nothing_since(before)
        self.focused.assert_gets_keys(self)

    def test_after_a_termination_signal_the_focused_program_gets_keys_again(self):
        program = self.start_run_mode()
        program.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(), 0)
        self.focused.assert_gets_keys(self)

    def test_another_clients_grab_at_the_start_only_delays_the_hold(self):
        # As an open menu holds the keyboard when run mode starts.
        grab = subprocess.Popen([tool_path("x11_probe"), "grab"], env=self.desk.env,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, start_new_session=True)
        self.addCleanup(lambda: grab.poll() is None and grab.kill())
        if not grab.stdout.readline().startswith(b"ready"):
            raise HarnessError(f"x11_probe grab: {grab.stderr.read().decode()}")
        program = self.start_run_mode()
        self.assertTrue(program.stays_running(0.5))
        grab.stdin.close()
        grab.wait(timeout=5)
        grab.stdout.close()
        grab.stderr.close()
        # Run mode asks again every 100 ms.
        time.sleep(scaled(0.5))
        before = len(self.focused.events())
        self.desk.xdotool("key", "a")
        self.assert_ended_and_saved(program)
        self.assert_focused_got_nothing_since(before)
        self.focused.assert_gets_keys(self)

    @starts_run_mode
    def test_the_idle_watchers_run_mode_holds_the_keyboard_too(self):
        self.desk.write_settings("Flies=2\n")
        watcher = self.desk.start(program_path(), "--idle", "0.05")
        self.addCleanup(watcher.kill)
        wait_until(lambda: self.desk.search(FLY, only_visible=True), timeout=LATEST + 3,
                   what="the watcher's run mode")
        before = len(self.focused.events())
        self.desk.xdotool("key", "a")
        wait_until(lambda: self.desk.search(FLY, only_visible=True) == [],
                   what="the ladybugs to go")
        self.assert_focused_got_nothing_since(before)
        # Run mode has ended once the watcher has no child any more.
        wait_until(lambda: not child_processes(watcher.pid), what="run mode to end")
        self.assertTrue(watcher.running(), watcher.stderr())
        watcher.send_signal(signal.SIGTERM)
        self.assertEqual(watcher.wait_exit(), 0, watcher.stderr())
        self.focused.assert_gets_keys(self)


class WakingKeyOnI3(WakingKey):
    window_manager = "i3"

if __name__ == "__main__":
    unittest.main()
