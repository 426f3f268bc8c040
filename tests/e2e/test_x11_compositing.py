"""What a ladybug looks like on the screen: with a compositing manager its
frame is blended with per-pixel alpha, without one it is a shaped outline,
and it changes between the two while it runs."""

import time
import unittest

from framecompare import (colour_difference, composed_frames, over_background,
                          shaped_over_background)
from sessionharness import program_path, wait_until
from x11harness import FLY, Desktop

BACKDROP = 0x3070B0


def unused_bytes_cleared(pixels):
    cleared = bytearray(pixels)
    cleared[3::4] = bytes(len(cleared) // 4)
    return bytes(cleared)


class ScreenPixels(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.frames = composed_frames()
        cls._expected = {}

    def expected(self, frame, how):
        key = (frame.name, frame.shade, how.__name__)
        if key not in self._expected:
            self._expected[key] = unused_bytes_cleared(how(frame, BACKDROP))
        return self._expected[key]

    def shown_frame(self, desk, how, timeout=20.0):
        """The frame image whose expected pixels the ladybug shows exactly,
        taken while it stands still between two runs, with the window and
        its bounding shape of that moment."""
        best = (None, 256)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            window = desk.wait_for_windows(FLY, 1)[0]
            before = desk.window_info(window)
            shown = unused_bytes_cleared(desk.pixels(before["x"], before["y"], before["width"],
                                                     before["height"]))
            bounding = desk.shape(window, "bounding")
            if desk.window_info(window) != before:
                continue  # it walked while we looked
            candidates = [f for f in self.frames
                          if (f.width, f.height) == (before["width"], before["height"])]
            for frame in candidates:
                if self.expected(frame, how) == shown:
                    return window, frame, bounding
            for frame in candidates:
                difference = colour_difference(self.expected(frame, how), shown)
                if difference < best[1]:
                    best = (frame, difference)
        self.fail(f"no frame matches the screen exactly; closest {best[0]} "
                  f"differs by {best[1]} in a colour byte")

    def start_one_ladybug(self, desk):
        desk.backdrop(BACKDROP)
        desk.write_settings("Flies=1\n")
        return desk.start(program_path(), "/s")

    def test_per_pixel_alpha_under_a_compositor(self):
        with Desktop(compositor=True) as desk:
            self.start_one_ladybug(desk)
            _, frame, bounding = self.shown_frame(desk, over_background)
            self.assertEqual(bounding, [(0, 0, frame.width, frame.height)])

    def test_shaped_outline_without_a_compositor(self):
        with Desktop() as desk:
            self.start_one_ladybug(desk)
            _, frame, bounding = self.shown_frame(desk, shaped_over_background)
            inside = set()
            for x, y, width, height in bounding:
                inside.update((x + i, y + j) for i in range(width) for j in range(height))
            opaque = {(i % frame.width, i // frame.width)
                      for i in range(frame.width * frame.height)
                      if frame.pixels[i * 4 + 3] >= 128}
            self.assertEqual(inside, opaque)

    def test_follows_the_compositor_starting_and_stopping(self):
        with Desktop() as desk:
            self.start_one_ladybug(desk)
            window = desk.wait_for_windows(FLY, 1)[0]
            info = desk.window_info(window)
            whole = [(0, 0, info["width"], info["height"])]
            shaped = lambda: (lambda r: len(r) > 1 and r)(desk.shape(window, "bounding"))
            wait_until(shaped, what="the outline without a compositor")
            desk.start_compositor()
            wait_until(lambda: desk.shape(window, "bounding") == whole,
                       what="the outline to go when picom starts")
            desk.stop_compositor()
            wait_until(shaped, what="the outline to come back when picom stops")


if __name__ == "__main__":
    unittest.main()
