"""Dotwander.scr under Wine: start-up modes, settings in the registry, run
mode's ladybug windows and the input watch that ends it."""

import unittest

from wineharness import FLY_NAME_REGEX, WineTestCase

WS_EX_TOPMOST = 0x8
WS_EX_CONTROLPARENT = 0x10000
WS_EX_LAYERED = 0x80000
CS_DBLCLKS = 0x8
CLOSE_MAIN_FORM = 0x0468
INITIAL_SETTINGS = {"OnTop": 1, "Startup": 1, "Flies": 5}


class StartupTest(WineTestCase):
    def test_modes_that_end_at_once(self):
        # (arguments, stored before, exit code, stored after; None: no key)
        cases = [
            ([], None, 0, INITIAL_SETTINGS),
            (["/p"], None, 0, INITIAL_SETTINGS),
            (["/p", "1234"], None, 0, INITIAL_SETTINGS),
            # Loaded values are clamped and normalised when written back;
            # a name in other capitals is the same value and keeps its spelling.
            (["/p"], {"OnTop": 7, "STARTUP": 0, "Flies": 500}, 0,
             {"OnTop": 1, "STARTUP": 0, "Flies": 99}),
            (["-P"], {"OnTop": 0, "Flies": -3}, 0, {"OnTop": 0, "Startup": 1, "Flies": 1}),
            # Arguments that mean nothing end at once and touch nothing.
            (["/x"], None, 2, None),
            (["s"], None, 2, None),
            (["/p:1234"], None, 2, None),
        ]
        for args, before, code, after in cases:
            with self.subTest(args=args, before=before):
                program = self.start(*args, settings=before)
                self.assert_exit(program, code)
                stored = self.desk.settings()
                if after is None:
                    self.assertIsNone(stored)
                else:
                    self.assertEqual({k: v for k, (_, v) in stored.items()}, after)
                    self.assertEqual({kind for kind, _ in stored.values()}, {"REG_DWORD"})
                self.assertEqual(self.desk.flies(), [])

    def test_unreadable_setting_ends_with_the_application_error_box(self):
        cases = [
            ({"Flies": "3"}, "Invalid data type for 'Flies'."),
            ({"OnTop": "x"}, "Invalid data type for 'OnTop'."),
            ({"Flies": bytes(8)}, "Failed to get data for 'Flies'."),
        ]
        for values, message in cases:
            with self.subTest(values=values):
                self.desk.reset_settings(values)
                program = self.desk.start_scr("/s", debug="trace+msgbox")
                self.desk.wait_visible("^Application Error$")
                self.assertTrue(program.stays_running(0.3), "the box must wait for the user")
                self.assertEqual(self.desk.flies(), [])
                text = program.stderr()
                self.assertIn("Exception ERegistryException in module Dotwander.scr at ", text)
                self.assertIn(message, text)
                self.desk.key("^Application Error$", "Return")
                self.assert_exit(program, 1)


    def test_settings_that_cannot_be_saved(self):
        # Before the loop: the "Application Error" box, then exit code 1.
        self.desk.reset_settings({"Flies": 1})
        self.desk.lock_settings()
        program = self.desk.start_scr("/p", debug="trace+msgbox")
        self.desk.wait_visible("^Application Error$")
        self.assertIn("Exception ERegistryException in module Dotwander.scr at ", program.stderr())
        self.assertIn("Failed to set data for 'OnTop'.", program.stderr())
        self.desk.key("^Application Error$", "Return")
        self.assert_exit(program, 1)

        # In run mode: one box titled "Skimbrel", however many ticks the
        # input watch makes meanwhile, then exit code 1. The key that cannot
        # be opened is read as empty: five ladybugs.
        self.desk.reset_settings({"Flies": 1})
        self.desk.lock_settings()
        program = self.desk.start_scr("/s", debug="trace+msgbox")
        self.desk.wait_visible(FLY_NAME_REGEX, 5)
        self.desk.key(FLY_NAME_REGEX, "a")
        self.desk.wait_visible("^Skimbrel$")
        self.assertTrue(program.stays_running(1.5), "the box must wait for the user")
        # The box's text ends in a quote, which gets no full stop.
        self.assertEqual(program.stderr().count('L"Failed to set data for \'OnTop\'"'), 1)
        self.desk.key("^Skimbrel$", "Return")
        self.assert_exit(program, 1)


class RunModeTest(WineTestCase):
    def start_run_mode(self, flies, on_top=1):
        program = self.start("/s", settings={"OnTop": on_top, "Flies": flies})
        self.desk.wait_visible(FLY_NAME_REGEX, flies)
        return program

    def test_ladybug_windows(self):
        for on_top in (1, 0):
            with self.subTest(on_top=on_top):
                program = self.start_run_mode(3, on_top)
                flies = self.desk.flies()
                self.assertEqual(len(flies), 3)
                self.assertEqual(len({fly["title"].lower() for fly in flies}), 3)
                for fly in flies:
                    exstyle = int(fly["exstyle"], 16)
                    self.assertTrue(exstyle & WS_EX_LAYERED)
                    self.assertTrue(exstyle & WS_EX_CONTROLPARENT)
                    self.assertEqual(bool(exstyle & WS_EX_TOPMOST), bool(on_top))
                    self.assertEqual(int(fly["classstyle"], 16) & CS_DBLCLKS, CS_DBLCLKS)
                    self.assertEqual(fly["owner"], "desktop")
                    width, height = fly["rect"][2:]
                    self.assertIn(width, (35, 40))
                    self.assertEqual(width, height)
                # The first ladybug took the task-bar entry away.
                (app,) = self.desk.probe("windows", "Skimbrel")
                self.assertEqual(app["visible"], 0)
                self.desk.send_message("Dotwander 1.0", CLOSE_MAIN_FORM)
                self.assert_exit(program, 0)
                self.assertEqual(self.desk.dword_settings()["OnTop"], on_top)

    def test_keys_that_end_run_mode_and_keys_that_do_not(self):
        # Codes below 33 (Escape, space, Enter, Tab, Backspace) do not count;
        # letters, function keys, arrows and the left/right Shift do.
        for ending_key in ("a", "F1", "Down", "Shift_L"):
            with self.subTest(key=ending_key):
                program = self.start_run_mode(1)
                self.desk.key(FLY_NAME_REGEX, "Escape", "space", "Return", "Tab", "BackSpace")
                self.assertTrue(program.stays_running(1.2))
                self.desk.key(FLY_NAME_REGEX, ending_key)
                self.assert_exit(program, 0, timeout=3)
                self.assertEqual(self.desk.dword_settings()["Flies"], 1)

    def test_pointer_moving_more_than_five_pixels_ends_run_mode(self):
        self.desk.xdotool("mousemove", 300, 300)
        program = self.start_run_mode(1)
        for x, y in ((305, 300), (295, 305), (305, 295)):
            self.desk.xdotool("mousemove", x, y)
            self.assertTrue(program.stays_running(0.6), f"ended at {x},{y}")
        self.desk.xdotool("mousemove", 300, 306)
        self.assert_exit(program, 0, timeout=3)


if __name__ == "__main__":
    unittest.main()
