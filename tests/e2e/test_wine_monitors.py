"""Dotwander.scr under Wine on two monitors: the two outputs of a headless
sway, side by side, which its Xwayland reports as two RandR monitors and
Wine as two display monitors."""

import shutil
import unittest

from wineharness import CASE_TIMEOUT, FLY_NAME_REGEX, WineOnSway, wait_until

WIDTH, HEIGHT = 1280, 1024
CLOSE_MAIN_FORM = 0x0468
# A point on the second monitor, away from its centre where ladybugs start.
ON_SECOND = (1280 + 300, 300)


def centre_x(fly):
    x, _, width, _ = fly["rect"]
    return x + width // 2


class TwoMonitorsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = [tool for tool in ("sway", "Xwayland", "xhost", "grim", "xdotool", "wine")
                   if shutil.which(tool) is None]
        if missing:
            raise unittest.SkipTest(f"not installed: {', '.join(missing)}")
        cls.desk = WineOnSway(outputs=2).open()
        cls.addClassCleanup(cls.desk.close)

    def tearDown(self):
        self.desk.kill_programs()

    def start_run_mode(self, flies):
        self.desk.reset_settings({"Flies": flies})
        program = self.desk.start_scr("/s")
        wait_until(lambda: sum(fly["visible"] for fly in self.desk.flies()) == flies or
                   not program.running(), CASE_TIMEOUT, what=f"{flies} ladybugs")
        self.assertTrue(program.running(), program.stderr()[-2000:])
        return program

    def test_run_mode_deals_the_ladybugs_over_both_monitors(self):
        self.assertEqual(self.desk.monitors(), [
            {"monitor": [0, 0, WIDTH, HEIGHT], "work": [0, 0, WIDTH, HEIGHT], "primary": 1},
            {"monitor": [WIDTH, 0, WIDTH, HEIGHT], "work": [WIDTH, 0, WIDTH, HEIGHT],
             "primary": 0},
        ])
        self.desk.pointer_to(300, 300)
        program = self.start_run_mode(4)
        first = self.desk.flies()
        # Dealt primary first, two each; from the monitors' centres they
        # cannot have walked off them yet.
        self.assertEqual(sorted(centre_x(fly) >= WIDTH for fly in first),
                         [False, False, True, True], first)
        for output in ("HEADLESS-1", "HEADLESS-2"):
            self.assertFalse(self.desk.screenshot(output).is_plain(self.desk.background),
                             f"no ladybug shown on {output}")
        wait_until(lambda: {fly["title"]: fly["rect"] for fly in self.desk.flies()} !=
                   {fly["title"]: fly["rect"] for fly in first}, what="the ladybugs to walk")
        self.desk.send_message("Dotwander 1.0", CLOSE_MAIN_FORM)
        self.assertEqual(program.wait_exit(), 0)

    def test_pointer_moving_more_than_five_pixels_on_the_second_monitor_ends_run_mode(self):
        x, y = ON_SECOND
        self.desk.pointer_to(x, y)
        program = self.start_run_mode(1)
        for dx, dy in ((5, 0), (-5, 5), (5, -5), (0, 0)):
            self.desk.pointer_to(x + dx, y + dy)
            self.assertTrue(program.stays_running(0.6), f"ended at {x + dx},{y + dy}")
        self.desk.pointer_to(x, y + 6)
        self.assertEqual(program.wait_exit(timeout=3), 0)


if __name__ == "__main__":
    unittest.main()
