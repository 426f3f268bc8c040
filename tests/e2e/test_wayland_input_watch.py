"""Run mode's input watch on a Wayland compositor (headless sway): keys and
pointer moves that reach no window of the program still end it, the key
table and the 5-pixel rule apply to real events, the window the user works
in receives no key meanwhile and gets the keyboard back at the end; the
settings are saved at every end."""

import signal
import time
import unittest

from sessionharness import program_path, wait_until
from waylandharness import SwayTestCase, require_wayland_platform

START_POINTER = (100, 100)
SAVED = {"Flies": "2", "OnTop": "1", "Startup": "1"}


class RunModeCase(SwayTestCase):
    fresh_settings = True

    @classmethod
    def setUpClass(cls):
        require_wayland_platform()
        super().setUpClass()
        # The window a user works in, with the keyboard focus, under the
        # ladybugs: it shows the background's colour.
        cls.recorder = cls.sway.recorder()

    def start_run_mode(self):
        self.sway.write_settings("Flies=2\n")
        self.sway.pointer_to(*START_POINTER)
        program = self.sway.start(program_path(), "/s")
        self.addCleanup(program.kill)
        wait_until(lambda: not self.sway.screenshot().is_plain(self.sway.background),
                   what="the ladybugs to show")
        # The overlay that takes the input comes with the ladybugs' layer;
        # give the compositor a moment to hand it the keyboard.
        time.sleep(0.3)
        self.assertTrue(program.running(), program.stderr())
        return program

    def assert_ended_and_saved(self, program):
        self.assertEqual(program.wait_exit(timeout=5), 0, program.stderr())
        self.assertEqual(self.sway.settings_values(), SAVED)


class InputWatch(RunModeCase):
    def test_keys_that_end_run_mode(self):
        # A letter, a digit, a function key, an arrow and a modifier.
        for key in ("a", "7", "F5", "Right", "Shift_L"):
            with self.subTest(key=key):
                self.setUp()
                program = self.start_run_mode()
                self.sway.keys(key)
                self.assert_ended_and_saved(program)

    def test_keys_below_the_watched_codes_do_not_end_it(self):
        program = self.start_run_mode()
        self.sway.keys("Escape", "Tab", "space", "Return", "BackSpace")
        self.assertTrue(program.stays_running(1.5), "a key that does not count ended run mode")
        self.sway.keys("a")
        self.assert_ended_and_saved(program)

    def test_pointer_may_move_five_pixels_but_not_six(self):
        program = self.start_run_mode()
        x, y = START_POINTER
        for dx, dy in ((5, 0), (-5, 5), (0, -5), (5, 5), (-5, -5)):
            self.sway.pointer_to(x + dx, y + dy)
        self.sway.pointer_by(10, 10)  # to +5, +5 by a relative move
        self.assertTrue(program.stays_running(1.5), "a move of 5 pixels ended run mode")
        self.sway.pointer_by(1, 0)  # now 6 to the right of the start
        self.assert_ended_and_saved(program)

    def test_a_jump_far_from_the_start_ends_it(self):
        program = self.start_run_mode()
        self.sway.pointer_to(700, 600)
        self.assert_ended_and_saved(program)

    def test_the_focused_window_gets_no_key_until_run_mode_ends(self):
        self.sway.keys("b")
        wait_until(lambda: self.recorder.keys()[-1:] == [ord("b")],
                   what="the recorder to receive b before run mode")
        before = len(self.recorder.keys())
        program = self.start_run_mode()
        self.sway.keys("Escape", "space", "Tab")
        self.assertTrue(program.running())
        self.sway.keys("a")
        self.assert_ended_and_saved(program)
        self.assertEqual(self.recorder.keys()[before:], [], "a key reached the window below")
        # The keyboard is given back.
        self.sway.keys("c")
        wait_until(lambda: self.recorder.keys()[before:] == [ord("c")],
                   what="the recorder to receive c after run mode")

    def test_termination_signals_save_and_end(self):
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=number.name):
                self.setUp()
                program = self.start_run_mode()
                program.send_signal(number)
                self.assert_ended_and_saved(program)
                wait_until(lambda: self.sway.screenshot().is_plain(self.sway.background),
                           what="the ladybugs to go")


class InputWatchWithPointerHiding(RunModeCase):
    """sway hides a pointer left idle and takes it from the surface under
    it meanwhile: the moves that bring it back must still be heard."""

    sway_config = "seat seat0 hide_cursor 300\n"

    def test_moves_after_the_pointer_hid_still_count(self):
        program = self.start_run_mode()
        self.assertTrue(program.stays_running(1), "hiding the pointer ended run mode")
        self.sway.pointer_by(5, 0)
        self.assertTrue(program.stays_running(1), "a move of 5 pixels ended run mode")
        self.sway.pointer_by(1, 0)
        self.assert_ended_and_saved(program)


if __name__ == "__main__":
    unittest.main()
