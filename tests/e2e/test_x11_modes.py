"""How the program starts and ends on Linux: the arguments and their exit
codes, the settings file after every end (kept intact when it holds more
than our three values, left alone when it holds something wrong, reported
when it cannot be written), termination signals, and no X display."""

import os
import signal
import unittest

from sessionharness import program_path, wait_until
from x11harness import FLY, DesktopTestCase


class Modes(DesktopTestCase):
    fresh_settings = True

    def dismiss_box(self, title):
        box = self.desk.wait_for_windows(f"^{title}$", 1)[0]
        self.desk.xdotool("windowfocus", "--sync", box)
        self.desk.xdotool("key", "Return")

    def test_arguments_that_end_at_once(self):
        # (arguments, exit code, settings written, text expected, where)
        cases = [
            ([], 0, True, "", None),
            (["/p"], 0, True, "", None),
            (["/p", "1234"], 0, True, "", None),
            (["--help"], 0, False, "Usage", "stdout"),
            (["--version"], 0, False, "Dotwander 1.0.0", "stdout"),
            (["/x"], 2, False, "Usage", "stderr"),
            (["s"], 2, False, "Usage", "stderr"),
        ]
        for args, code, saves, text, stream in cases:
            with self.subTest(args=args):
                self.setUp()
                program = self.desk.start(program_path(), *args)
                self.assertEqual(program.wait_exit(), code)
                if saves:
                    self.assertEqual(self.desk.settings_values(),
                                     {"OnTop": "1", "Startup": "1", "Flies": "5"})
                else:
                    self.assertIsNone(self.desk.read_settings())
                if stream:
                    self.assertIn(text, getattr(program, stream)())
                self.assertEqual(self.desk.search(FLY), [])

    def test_save_keeps_what_else_the_file_holds(self):
        self.desk.write_settings(
            "; written by hand\n"
            "ONTOP = 7\n"
            "flies=500\n"
            "Colour=green\n"
            "\n"
            "[Elsewhere]\n"
            "Flies=3\n")
        self.assertEqual(self.desk.start(program_path()).wait_exit(), 0)
        self.assertEqual(self.desk.read_settings(),
                         "; written by hand\n"
                         "ONTOP = 1\n"
                         "flies=99\n"
                         "Colour=green\n"
                         "Startup=1\n"
                         "\n"
                         "[Elsewhere]\n"
                         "Flies=3\n")

    def test_unreadable_values_end_with_the_application_error(self):
        for value, message in (("many", "Invalid data type for 'Flies'"),
                               ("4294967296", "Failed to get data for 'Flies'")):
            with self.subTest(value=value):
                text = f"StartUp=0\nFlies={value}\n"
                self.desk.write_settings(text)
                program = self.desk.start(program_path(), "/s")
                self.dismiss_box("Application Error")
                self.assertEqual(program.wait_exit(), 1)
                self.assertIn(message, program.stderr())
                self.assertEqual(self.desk.read_settings(), text)
                self.assertEqual(self.desk.search(FLY), [])

    def test_settings_that_cannot_be_written(self):
        # A configuration folder below a plain file can never be made.
        blocker = os.path.join(self.desk.workdir, "not-a-folder")
        with open(blocker, "w", encoding="utf-8") as f:
            f.write("x")
        unwritable = {"XDG_CONFIG_HOME": os.path.join(blocker, "config")}
        with self.subTest(when="before the loop"):
            program = self.desk.start(program_path(), extra_env=unwritable)
            self.dismiss_box("Application Error")
            self.assertEqual(program.wait_exit(), 1)
            self.assertIn("Failed to set data for 'OnTop'", program.stderr())
        with self.subTest(when="at the end of run mode"):
            program = self.desk.start(program_path(), "/s", extra_env=unwritable)
            flies = self.desk.wait_for_windows(FLY, 5)
            self.desk.xdotool("key", "a")
            self.desk.wait_for_windows("^Skimbrel$", 1)
            # The box is modal, but the ladybugs' timers go on.
            where = lambda: [self.desk.window_info(w)[k] for w in flies for k in ("x", "y")]
            before = where()
            wait_until(lambda: where() != before, what="a ladybug to walk under the box")
            self.dismiss_box("Skimbrel")
            self.assertEqual(program.wait_exit(), 1)
            self.assertEqual(self.desk.search("^Skimbrel$", only_visible=True), [])

    def test_termination_signals_save_and_end_every_mode(self):
        # (argument, the window to wait for, how many)
        modes = [("/s", FLY, 2), ("/c", "^Dotwander 1.0$", 1)]
        for argument, window, count in modes:
            for number in (signal.SIGTERM, signal.SIGINT):
                with self.subTest(argument=argument, signal=number.name):
                    self.desk.write_settings("Flies=2\nOnTop=0\n")
                    program = self.desk.start(program_path(), argument)
                    self.desk.wait_for_windows(window, count)
                    program.send_signal(number)
                    self.assertEqual(program.wait_exit(), 0)
                    self.assertEqual(self.desk.settings_values(),
                                     {"Flies": "2", "OnTop": "0", "Startup": "1"})
                    self.assertEqual(self.desk.search(window, only_visible=True), [])

    def test_without_an_x_display(self):
        no_display = {"DISPLAY": ""}
        program = self.desk.start(program_path(), "/s", extra_env=no_display)
        self.assertEqual(program.wait_exit(), 1)
        self.assertIn("Cannot open an X display", program.stderr())
        program = self.desk.start(program_path(), extra_env=no_display)
        self.assertEqual(program.wait_exit(), 0)
        wait_until(self.desk.read_settings, what="the settings to be saved")


if __name__ == "__main__":
    unittest.main()
