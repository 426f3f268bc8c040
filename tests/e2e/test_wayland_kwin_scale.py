"""The program on a compositor that scales by a fraction (a headless KWin at
150 %): it reads the output's scale of 1.5, run mode shows its ladybug at
the output's centre in desktop pixels (physical pixels 1.5 times as far),
as large as 1.5 times its desktop size, and a key ends run mode."""

import unittest

from framecompare import composed_frames
from kwinharness import KEY_A, KwinTestCase
from sessionharness import program_path, wait_until
from waylandharness import require_wayland_platform

SCALE = 1.5
LADYBUG = 40  # desktop pixels a ladybug's window covers
OUT_OF_THE_WAY = (5, 5)


class FractionalScale(KwinTestCase):
    scale = SCALE

    @classmethod
    def setUpClass(cls):
        require_wayland_platform()
        super().setUpClass()

    def run_ladybugs(self, flies):
        self.kwin.write_settings(f"Flies={flies}\n")
        self.kwin.pointer_to(*OUT_OF_THE_WAY)
        program = self.kwin.start(program_path(), "/s",
                                  extra_env={"DOTWANDER_WAYLAND_DEBUG": "1"})
        self.addCleanup(program.kill)
        return program

    def first_look(self):
        """The boxes of pixels that differ from the background on the first
        screenshot that shows anything, largest first."""
        return wait_until(lambda: self.kwin.screenshot().differing_boxes(self.kwin.background),
                          timeout=15, interval=0.1, what="the ladybug to show")

    # KWin first tells a new surface a preferred scale of 1, and the
    # output's own only once the surface is mapped.
    def test_the_output_is_read_at_its_fractional_scale(self):
        width, height = self.kwin.width, self.kwin.height
        program = self.run_ladybugs(1)
        wait_until(lambda: "dotwander: wayland output" in program.stderr(),
                   what="the program to describe the output")
        self.assertIn(f"dotwander: wayland output {width}x{height} at 0,0, "
                      f"work area {width}x{height}, scale {SCALE:g}, primary",
                      program.stderr())

    def test_run_mode_at_150_percent_shows_the_ladybug_at_the_centre_and_a_key_ends_it(self):
        width, height = self.kwin.width, self.kwin.height
        # Its window's top-left corner at the output's centre, in physical
        # pixels; filtering may spill a pixel over the window's edge.
        window = (width // 2 * SCALE, height // 2 * SCALE, LADYBUG * SCALE, LADYBUG * SCALE)
        # It stays there for its first pause (1 ms to 6 s): a ladybug that
        # walked off before the first screenshot gets another try.
        for _ in range(3):
            program = self.run_ladybugs(1)
            boxes = self.first_look()
            if all(_inside(box, window, margin=1) for box in boxes):
                break
            program.kill()
        else:
            self.fail(f"the ladybug was never seen whole in {window}: {boxes}")
        # Drawn 1.5 times as large, not at its desktop size: its pixels
        # reach further than any first frame's drawn one to one, with a
        # pixel of filtering on each side (the filter also fades the
        # faintest edge pixels into the background).
        x0 = min(x for x, _, _, _ in boxes)
        x1 = max(x + w for x, _, w, _ in boxes)
        y0 = min(y for _, y, _, _ in boxes)
        y1 = max(y + h for _, y, _, h in boxes)
        one_to_one = max(drawn_extent(frame) for frame in composed_frames()
                         if frame.name in ("1_1", "1_1sml") and frame.shade == "none")
        self.assertGreater(max(x1 - x0, y1 - y0), one_to_one + 2, boxes)
        self.kwin.keys(KEY_A)
        self.assertEqual(program.wait_exit(timeout=5), 0, program.stderr())


def drawn_extent(frame):
    """The larger side of the box around the frame's drawn pixels."""
    drawn = [(i % frame.width, i // frame.width)
             for i, alpha in enumerate(frame.pixels[3::4]) if alpha]
    xs, ys = [x for x, _ in drawn], [y for _, y in drawn]
    return max(max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def _inside(box, rect, margin):
    x, y, width, height = box
    return rect[0] - margin <= x and rect[1] - margin <= y and \
        x + width <= rect[0] + rect[2] + margin and y + height <= rect[1] + rect[3] + margin


if __name__ == "__main__":
    unittest.main()
