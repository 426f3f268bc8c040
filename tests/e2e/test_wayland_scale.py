"""Ladybugs on Wayland outputs of a higher scale (headless sway, whose
scales are whole numbers): each is drawn from the sprites of the output's
density, pixel for pixel, never enlarged by the compositor; places and the
pointer's 5-pixel rule stay in desktop (logical) pixels; on two outputs of
different scales each ladybug has its own output's density."""

import signal
import time
import unittest

from sessionharness import program_path, wait_until
from test_wayland_configure import ADD, DialogSession
from waylandharness import (Sway, ladybug_finder, opaque_point, require_wayland_platform,
                            transparent_point, wait_for_ladybugs)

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

    def test_clicks_beside_a_ladybug_reach_the_window_below_at_twice_the_density(self):
        scale = 2
        finder = ladybug_finder(scale)
        sway = self.start_sway(positions=[(0, 0, WIDTH, HEIGHT)], scales=[scale])
        recorder = sway.recorder()
        session = DialogSession(self, sway)
        dialog = tuple(scale * v for v in session.rect)  # in device pixels
        session.choose(ADD)

        def ladybugs_beside_the_dialog():
            return finder.find(sway.screenshot().painted(dialog, sway.background))[0]

        for _ in range(10):
            x, y, frame = wait_for_ladybugs(sway, 1, ignore=dialog, density=scale)[0]
            # Desktop pixels: every device pixel of the one under the opaque
            # point's is inside the ladybug's outline or next to it, and
            # every one of the clear point's is two from any drawn pixel.
            inside, clear = opaque_point(frame), transparent_point(frame)
            on_it = ((x + inside[0]) // scale, (y + inside[1]) // scale)
            beside = ((x + clear[0]) // scale, (y + clear[1]) // scale)
            # A ladybug under the pointer stands still, and stays a moment
            # once the pointer moves off its body.
            sway.pointer_to(*on_it)
            time.sleep(0.1)
            if [(bx, by) for bx, by, _ in ladybugs_beside_the_dialog()] != [(x, y)]:
                continue
            before = len(recorder.presses())
            sway.click("left")
            self.assertTrue(session.program.stays_running(0.5))
            self.assertEqual(recorder.presses()[before:], [],
                             "a click on the ladybug went through")
            sway.pointer_to(*beside)
            sway.click("left")
            if [(bx, by) for bx, by, _ in ladybugs_beside_the_dialog()] != [(x, y)]:
                # It walked on: the click proved nothing; let its report
                # come before the next try counts presses.
                time.sleep(0.5)
                continue
            wait_until(lambda: recorder.presses()[before:] == [(*beside, 1)],
                       what=f"the window below to receive the click at {beside}")
            break
        else:
            self.fail("the ladybug never stood still under the pointer")
        session.program.send_signal(signal.SIGTERM)
        self.assertEqual(session.program.wait_exit(timeout=5), 0, session.program.stderr())
        recorder.program.kill()


class MixedScales(ScaleCase):
    def test_each_output_draws_its_ladybug_at_its_own_density(self):
        # HEADLESS-2 at scale 2 is 600 desktop pixels wide, right of the first.
        sway = self.start_sway(positions=[(0, 0, WIDTH, HEIGHT), (WIDTH, 0, WIDTH, HEIGHT)],
                               scales=[1, 2])
        finders = {density: ladybug_finder(density) for density in (1, 2)}
        program = self.run_mode(sway, 2, (10, 10))
        for output, density in (("HEADLESS-1", 1), ("HEADLESS-2", 2)):
            found = wait_until(lambda: finders[density].find(sway.screenshot(output))[0],
                               what=f"a ladybug drawn at density {density} on {output}")
            self.assertIn(found[0][2].width, [size * density for size in SIZES], output)
        self.assertTrue(program.running(), program.stderr())
        sway.keys("a")
        self.assertEqual(program.wait_exit(timeout=5), 0, program.stderr())


if __name__ == "__main__":
    unittest.main()
