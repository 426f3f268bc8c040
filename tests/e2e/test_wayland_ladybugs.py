"""The ladybugs on a Wayland compositor (headless sway), as screenshots show
them: the configured number appear at the output's centre, each pixel of
each ladybug exactly its frame composed over the background, and walk;
always on top or under the windows as the setting says; a double-click
hides one."""

import time
import unittest

from sessionharness import program_path, wait_until
from waylandharness import (HEIGHT, WIDTH, SwayTestCase, ladybug_finder, opaque_point,
                            require_wayland_platform, wait_for_ladybugs)

CENTRE = (WIDTH // 2, HEIGHT // 2)
FIRST_FRAMES = ("1_1", "1_1sml")
OUT_OF_THE_WAY = (5, 5)


class Ladybugs(SwayTestCase):
    fresh_settings = True

    @classmethod
    def setUpClass(cls):
        require_wayland_platform()
        super().setUpClass()
        cls.finder = ladybug_finder()

    def run_ladybugs(self, settings, pointer=OUT_OF_THE_WAY):
        self.sway.write_settings(settings)
        self.sway.pointer_to(*pointer)
        program = self.sway.start(program_path(), "/s")
        self.addCleanup(program.kill)
        return program

    def end(self, program):
        self.sway.keys("a")
        self.assertEqual(program.wait_exit(timeout=5), 0, program.stderr())

    def first_look(self, program):
        """The first screenshot that shows anything of the program."""
        return wait_until(lambda: (lambda shot: None if shot.is_plain(self.sway.background)
                                   else shot)(self.sway.screenshot()),
                          what="the ladybugs to show")

    def test_one_ladybug_appears_at_the_centre_with_its_first_frame(self):
        # It stays there for its first pause (1 ms to 6 s): a ladybug that
        # walked off before the first screenshot gets another try.
        for _ in range(3):
            program = self.run_ladybugs("Flies=1\n")
            ladybugs, strangers = self.finder.find(self.first_look(program))
            if ladybugs and (ladybugs[0][0], ladybugs[0][1]) != CENTRE:
                program.kill()
                continue
            self.assertEqual(strangers, [], "pixels that are no ladybug's frame")
            self.assertEqual(len(ladybugs), 1)
            x, y, frame = ladybugs[0]
            self.assertEqual((x, y), CENTRE)
            self.assertIn(frame.name, FIRST_FRAMES)
            self.end(program)
            return
        self.fail("the ladybug was never seen at the centre")

    def test_the_configured_number_appear_at_the_centre_and_walk_apart(self):
        program = self.run_ladybugs("Flies=4\nOnTop=1\n")
        shot = self.first_look(program)
        # Everything shown at first is near the centre: a ladybug whose first
        # pause is short may have walked a few steps before the screenshot.
        reach = 32
        for x, y, width, height in shot.differing_boxes(self.sway.background):
            self.assertGreaterEqual(x, CENTRE[0] - reach)
            self.assertGreaterEqual(y, CENTRE[1] - reach)
            self.assertLessEqual(x + width, CENTRE[0] + 40 + reach)
            self.assertLessEqual(y + height, CENTRE[1] + 40 + reach)
        # Apart, each is exactly one of the frames over the background.
        ladybugs = wait_for_ladybugs(self.sway, 4, timeout=30)
        self.assertTrue(any((x, y) != CENTRE for x, y, _ in ladybugs))
        # And they go on walking.
        before = {(x, y) for x, y, _ in ladybugs}
        wait_until(lambda: {(x, y) for x, y, _ in self.finder.find(self.sway.screenshot())[0]}
                   - before, what="a ladybug to walk on")
        self.end(program)

    def test_on_top_or_under_the_windows(self):
        # (OnTop, whether the ladybugs show over a window filling the output)
        for on_top, over_windows in (("1", True), ("0", False)):
            with self.subTest(OnTop=on_top):
                recorder = self.sway.recorder()
                program = self.run_ladybugs(f"Flies=2\nOnTop={on_top}\n")
                if over_windows:
                    self.first_look(program)
                else:
                    self.assertTrue(program.stays_running(1.5))
                    self.assertTrue(self.sway.screenshot().is_plain(self.sway.background),
                                    "a ladybug showed over the window")
                    # Without the window they show over the desktop.
                    recorder.program.kill()
                    self.first_look(program)
                self.end(program)
                recorder.program.kill()
                self.assertEqual(self.sway.settings_values()["OnTop"], on_top)

    def test_double_click_hides_the_ladybug(self):
        # The pointer waits where the ladybug appears, over its body, so the
        # clicks need no movement that would end run mode.
        frame = next(f for f in self.finder.frames if f.name == "1_1")
        inside = opaque_point(frame)
        pointer = (CENTRE[0] + inside[0], CENTRE[1] + inside[1])
        for _ in range(3):
            program = self.run_ladybugs("Flies=1\n", pointer=pointer)
            ladybugs, _ = self.finder.find(self.first_look(program))
            time.sleep(0.2)
            self.sway.click("left", 2)
            try:
                wait_until(lambda: self.sway.screenshot().is_plain(self.sway.background),
                           timeout=2, what="the ladybug to hide")
            except AssertionError:
                program.kill()
                continue  # it had walked away from the pointer already
            # Hidden, not gone: the program runs on in run mode.
            self.assertTrue(program.stays_running(0.7))
            self.end(program)
            return
        self.fail("the ladybug never hid on a double-click")


if __name__ == "__main__":
    unittest.main()
