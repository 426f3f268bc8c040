"""Dotwander.scr under Wine on two monitors: the two outputs of a headless
sway, side by side, which its Xwayland reports as two RandR monitors and
Wine as two display monitors."""

import shutil
import unittest

from wineharness import CASE_TIMEOUT, WineOnSway, wait_until

WIDTH, HEIGHT = 1280, 1024
CLOSE_MAIN_FORM = 0x0468
# A point on the second monitor, away from its centre where ladybugs start.
ON_SECOND = (WIDTH + 300, 300)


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

    def place_second_monitor(self, x, y):
        self.desk.swaymsg("output", "HEADLESS-2", "position", str(x), str(y))
        wait_until(lambda: [m["monitor"] for m in self.desk.monitors()] ==
                   [[0, 0, WIDTH, HEIGHT], [x, y, WIDTH, HEIGHT]],
                   what=f"Wine to see the second monitor at {x},{y}")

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

    def test_ladybugs_of_a_monitor_moved_away_come_back_onto_the_desktop(self):
        # Wine follows Xwayland's monitors but announces no change.
        self.desk.pointer_to(300, 300)
        program = self.start_run_mode(4)
        self.addCleanup(self.place_second_monitor, WIDTH, 0)
        self.place_second_monitor(0, HEIGHT)

        def on_the_desktop(fly):
            # The two monitors make one column; ladybugs may stand 5 pixels
            # past its left and top edges and count as 40 pixels wide.
            x, y, _, _ = fly["rect"]
            return -5 <= x <= WIDTH - 40 and -5 <= y <= 2 * HEIGHT - 40

        # Left to walk back, they would take minutes.
        wait_until(lambda: all(on_the_desktop(fly) for fly in self.desk.flies()), timeout=5,
                   what="every ladybug on the desktop")
        self.assertTrue(program.running(), program.stderr()[-2000:])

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
