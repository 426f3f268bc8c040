"""The input watch of run mode: which keys end it, how far the pointer may
move, and that it ends with the settings saved and exit code 0."""

import unittest

from runmodeharness import START_POINTER, RunModeCase


class InputWatch(RunModeCase):
    def test_keys_that_end_run_mode(self):
        # A letter, a function key, an arrow and a left/right modifier (X
        # names only those, never the generic Shift).
        for key in ("a", "F5", "Right", "Shift_L"):
            with self.subTest(key=key):
                program = self.start_run_mode()
                self.desk.xdotool("key", key)
                self.assert_ended_and_saved(program)

    def test_keys_below_the_watched_codes_do_not_end_it(self):
        program = self.start_run_mode()
        for key in ("Escape", "Tab", "space", "Return"):
            self.desk.xdotool("key", key)
        self.assertTrue(program.stays_running(1.5), "a key below code 33 ended run mode")
        self.desk.xdotool("key", "a")
        self.assert_ended_and_saved(program)

    def test_pointer_may_move_five_pixels_but_not_six(self):
        program = self.start_run_mode()
        x, y = START_POINTER
        for dx, dy in ((5, 0), (-5, 5), (0, -5), (5, 5)):
            self.desk.xdotool("mousemove", x + dx, y + dy)
        self.assertTrue(program.stays_running(1.5), "a move of 5 pixels ended run mode")
        self.desk.xdotool("mousemove", x, y + 6)
        self.assert_ended_and_saved(program)


if __name__ == "__main__":
    unittest.main()
