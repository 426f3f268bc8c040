"""Ladybugs on Wayland outputs of a higher scale (headless sway, whose
scales are whole numbers): each is drawn from the sprites of the output's
density, pixel for pixel, never enlarged by the compositor; places and the
pointer's 5-pixel rule stay in desktop (logical) pixels; on two outputs of
different scales each ladybug has its own output's density."""

import unittest

from sessionharness import program_path, wait_until
from waylandharness import Sway, ladybug_finder, require_wayland_platform, wait_for_ladybugs

# Each output's mode, in device pixels: whole desktop pixels at 2 and at 3.
WIDTH, HEIGHT = 1200, 960
SIZES = (40, 35)  # a big and a small ladybug, in desktop pixels


class ScaleCase(unittest.TestCase):
    def start_sway(self, **kwargs):
        require_wayland_platform()
        sway = Sway(**kwargs).open()
        self.addCleanup(sway.close)
        return sway

    def run_mode(self, sway, flies, pointer):
        sway.write_settings(f"Flies={flies}\nOnTop=1\n")
        sway.pointer_to(*pointer)
        program = sway.start(program_path(), "/s")
        self.addCleanup(program.kill)
        return program


class WholeOutputScales(ScaleCase):
    def test_ladybugs_are_their_frames_at_the_outputs_density(self):
        for scale in (2, 3):
            with self.subTest(scale=scale):
                ladybug_finder(scale)  # composed before the ladybug walks off
                sway = self.start_sway(positions=[(0, 0, WIDTH, HEIGHT)], scales=[scale])
                # The output is WIDTH / scale desktop pixels wide: the
                # ladybug starts with its top-left corner at its centre,
                # and stays there for its first pause (1 ms to 6 s); one
                # that walked off before a shot gets another try.
                centre = (WIDTH // scale // 2 * scale, HEIGHT // scale // 2 * scale)
                for _ in range(3):
                    program = self.run_mode(sway, 1, (10, 10))
                    x, y, frame = wait_for_ladybugs(sway, 1, density=scale)[0]
                    if (x, y) == centre:
                        break
                    program.kill()
                self.assertEqual((x, y), centre)
                self.assertIn(frame.width, [size * scale for size in SIZES])
                sway.keys("a")
                self.assertEqual(program.wait_exit(timeout=5), 0, program.stderr())

    def test_the_pointer_may_move_five_desktop_pixels_not_six(self):
        sway = self.start_sway(positions=[(0, 0, WIDTH, HEIGHT)], scales=[2])
        program = self.run_mode(sway, 1, (50, 50))
        wait_for_ladybugs(sway, 1, density=2)
        sway.pointer_by(5, 0)
        self.assertTrue(program.stays_running(1.0), "a move of 5 desktop pixels ended run mode")
        sway.pointer_by(1, 0)
        self.assertEqual(program.wait_exit(timeout=5), 0, program.stderr())


class MixedScales(ScaleCase):
    def test_each_output_draws_its_ladybug_at_its_own_density(self):
        # HEADLESS-2 at scale 2 is 600 desktop pixels wide, right of the first.
        sway = self.start_sway(positions=[(0, 0, WIDTH, HEIGHT), (WIDTH, 0, WIDTH, HEIGHT)],
                               scales=[1, 2])
        program = self.run_mode(sway, 2, (10, 10))
        for output, density in (("HEADLESS-1", 1), ("HEADLESS-2", 2)):
            found = wait_for_ladybugs(sway, 1, output=output, density=density)
            self.assertIn(found[0][2].width, [size * density for size in SIZES], output)
        self.assertTrue(program.running(), program.stderr())
        sway.keys("a")
        self.assertEqual(program.wait_exit(timeout=5), 0, program.stderr())


if __name__ == "__main__":
    unittest.main()
