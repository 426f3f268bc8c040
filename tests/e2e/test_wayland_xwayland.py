"""The X11 platform through sway's Xwayland (what --platform=x11 gives on a
Wayland session, and what GNOME's Wayland session gets): the ladybug windows
are not tiled but float and walk, each exactly its frame over the
background, and run mode does not end before any input comes."""

import os
import re
import signal
import subprocess
import time
import unittest

from sessionharness import program_path, wait_until
from waylandharness import WIDTH, Sway, ladybug_finder, require_wayland_platform

ADD_FIVE = 3  # the dialog's context menu item, counted by the Down key


class LadybugsThroughXwayland(unittest.TestCase):
    """Each case on a sway of its own: Xwayland learns where the pointer is
    only when it passes over an X window, which one case must not inherit
    from another."""

    @classmethod
    def setUpClass(cls):
        require_wayland_platform()
        cls.finder = ladybug_finder()

    def setUp(self):
        self.sway = Sway(xwayland=True).open()
        self.addCleanup(self.sway.close)

    def start(self, *args):
        self.sway.pointer_to(5, 5)
        program = self.sway.start(program_path(), "--platform=x11", *args,
                                  extra_env={"DISPLAY": self.sway.x_display})
        self.addCleanup(program.kill)
        return program

    def test_ladybug_windows_float_and_walk(self):
        # Added from the settings dialog: no input watch to end the program.
        program = self.start("/c")
        wait_until(lambda: any(v.get("pid") == program.pid and v.get("focused")
                               for v in self.sway.views()), what="the dialog to take the focus")
        dialog = next(v["rect"] for v in self.sway.views() if v.get("pid") == program.pid)
        self.sway.keys("Menu")
        time.sleep(0.5)
        self.sway.keys(*["Down"] * ADD_FIVE, "Return")
        wait_until(lambda: any(v["name"].startswith("frmPngFly") for v in self.sway.views()) or
                   not self.sway.screenshot().is_plain(self.sway.background),
                   what="ladybug windows")
        time.sleep(0.5)
        tiled = [v["name"] for v in self.sway.views()
                 if v["name"].startswith("frmPngFly") and v["type"] == "con"]
        self.assertEqual(tiled, [], "sway tiled ladybug windows")
        dialog_rect = (dialog["x"], dialog["y"], dialog["width"], dialog["height"])
        positions = []

        def walked():
            # Only screenshots where each ladybug is exactly one frame over
            # the background (ladybugs that overlap are no frame) count.
            shot = self.sway.screenshot().painted(dialog_rect, self.sway.background)
            ladybugs, strangers = self.finder.find(shot)
            if len(ladybugs) >= 3 and not strangers:
                positions.append(tuple(sorted((x, y) for x, y, _ in ladybugs)))
            return len(set(positions)) > 2

        # Five ladybugs start on one spot and pause for up to 6 s between
        # runs: seeing three clean, different layouts may take a while.
        wait_until(walked, timeout=40, interval=0.3, what="the ladybugs to walk apart")
        program.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(), 0)

    def test_run_mode_waits_for_input(self):
        self.sway.write_settings("Flies=2\n")
        program = self.start("/s")
        wait_until(lambda: not self.sway.screenshot().is_plain(self.sway.background) or
                   not program.running(), what="the ladybugs to show")
        self.assertTrue(program.stays_running(2.0), "run mode ended without any input")
        program.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(), 0)


class TwoMonitorsThroughXwayland(unittest.TestCase):
    """Two outputs side by side, which Xwayland reports as two monitors."""

    def setUp(self):
        require_wayland_platform()
        self.sway = Sway(xwayland=True, outputs=2).open()
        self.addCleanup(self.sway.close)

    def ladybug_positions(self):
        env = dict(os.environ, DISPLAY=self.sway.x_display)
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^frmPngFly"],
                               env=env, capture_output=True, text=True, check=False)
        positions = []
        for window in found.stdout.split():
            shown = subprocess.run(["xdotool", "getwindowgeometry", window], env=env,
                                   capture_output=True, text=True, check=False).stdout
            match = re.search(r"Position: (-?\d+),(-?\d+)", shown)
            if match:
                positions.append((int(match.group(1)), int(match.group(2))))
        return positions

    def test_run_mode_deals_the_ladybugs_over_both_monitors_and_they_walk(self):
        self.sway.write_settings("Flies=4\n")
        self.sway.pointer_to(5, 5)
        program = self.sway.start(program_path(), "--platform=x11", "/s",
                                  extra_env={"DISPLAY": self.sway.x_display})
        self.addCleanup(program.kill)
        first = wait_until(lambda: (lambda p: p if len(p) == 4 else None)(self.ladybug_positions()),
                           what="4 ladybug windows")
        self.assertEqual(sum(1 for x, _ in first if x < WIDTH), 2, first)
        self.assertEqual(sum(1 for x, _ in first if x >= WIDTH), 2, first)
        wait_until(lambda: set(self.ladybug_positions()) != set(first), what="the ladybugs to walk")
        self.assertTrue(program.running(), "run mode ended without any input")
        program.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
