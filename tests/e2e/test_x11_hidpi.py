"""The program on an X desktop at 200 % (Xft.dpi 192, which Qt turns into a
device pixel ratio of 2): ladybug windows at twice their desktop places and
as large as the image they show, run mode's 5-pixel rule in desktop pixels,
and the settings dialog laid out at twice its size and drawn at the
screen's own resolution."""

import time
import unittest

from sessionharness import program_path, scaled, wait_until
from x11harness import FLY, Desktop, DesktopTestCase

SCALE = 2
# The root in device pixels: a desktop of 1024 x 768 at 2x.
WIDTH, HEIGHT = 2048, 1536
DESKTOP_WIDTH, DESKTOP_HEIGHT = WIDTH // SCALE, HEIGHT // SCALE
# A ladybug starts with its top-left corner at the monitor's centre.
START = (DESKTOP_WIDTH // 2 * SCALE, DESKTOP_HEIGHT // 2 * SCALE)
DIALOG = "^Dotwander 1.0$"
DIALOG_ORIGIN, DIALOG_SIZE = (593, 401), (280, 169)


def mixed_blocks(pixels, width, height):
    """How many of the 2 x 2 blocks of an image (4 bytes a pixel) hold more
    than one colour: none would in a picture drawn at 1x and doubled."""
    stride = width * 4
    count = 0
    for y in range(0, height - 1, 2):
        row, below = y * stride, (y + 1) * stride
        for x in range(0, stride - 4, 8):
            first = pixels[row + x:row + x + 3]
            if (pixels[row + x + 4:row + x + 7] != first or
                    pixels[below + x:below + x + 3] != first or
                    pixels[below + x + 4:below + x + 7] != first):
                count += 1
    return count


class AtTwoHundredPercent(DesktopTestCase):
    fresh_settings = True

    @classmethod
    def make_desktop(cls):
        return Desktop(width=WIDTH, height=HEIGHT)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.desk.merge_resources("Xft.dpi: 192\n")

    def run_mode(self, flies, pointer):
        self.desk.write_settings(f"Flies={flies}\n")
        self.desk.xdotool("mousemove", *pointer)
        program = self.desk.start(program_path(), "/s")
        # Whatever a failed case leaves running must not meet the next one.
        self.addCleanup(program.kill)
        return program, self.desk.wait_for_windows(FLY, flies)

    def end(self, program):
        self.desk.xdotool("key", "a")
        self.assertEqual(program.wait_exit(timeout=5), 0)

    def place(self, window):
        info = self.desk.window_info(window)
        return info["x"], info["y"]

    def test_ladybugs_start_at_the_centre_and_walk_on_desktop_pixels(self):
        # A ladybug stays at its start for its first pause (1 ms to 6 s);
        # one that walked off before it was seen there gets another try.
        for _ in range(5):
            program, (window,) = self.run_mode(1, (100, 100))
            if self.place(window) == START:
                break
            program.kill()
        else:
            self.fail(f"never saw the ladybug at {START}")
        self.end(program)

        # Each step is a whole number of desktop pixels: two device pixels
        # a pixel, so every place is even on both axes.
        program, windows = self.run_mode(5, (100, 100))
        places = set()
        deadline = time.monotonic() + scaled(10)
        while len(places) < 30 and time.monotonic() < deadline:
            places.update(self.place(window) for window in windows)
        self.assertGreaterEqual(len(places), 30, "the ladybugs hardly walked")
        odd = [place for place in places if place[0] % SCALE or place[1] % SCALE]
        self.assertEqual(odd, [], "places between two desktop pixels")
        self.end(program)

    def test_ladybugs_are_drawn_at_the_screens_density(self):
        program, windows = self.run_mode(6, (100, 100))
        for window in windows:
            info = self.desk.window_info(window)
            self.assertIn((info["width"], info["height"]), ((70, 70), (80, 80)))
        self.end(program)

    def test_a_window_is_the_size_of_its_picture_at_twice_its_desktop_place(self):
        # The platform alone, with pictures the core may draw: 80 x 80 at
        # density 2 (a big ladybug at 2x) and 35 x 35 at density 1, which
        # is shown at its own size. Each is an opaque disc: the input shape
        # follows it pixel for pixel.
        place = (100, 50)
        device = tuple(SCALE * at for at in place)
        for width, height, density in ((80, 80, 2), (35, 35, 1)):
            with self.subTest(width=width, density=density):
                # Input shapes are kept up to date near the pointer only.
                self.desk.xdotool("mousemove", device[0] + width // 2, device[1] + height // 2)
                window = self.desk.ladybug_window(*place, width, height, density)
                wait_until(lambda: self.desk.window_info(window)["map_state"] == "IsViewable",
                           what="the ladybug window to show")
                info = self.desk.window_info(window)
                self.assertEqual((info["x"], info["y"], info["width"], info["height"]),
                                 (*device, width, height))
                cells = sum(w * h for x, y, w, h in self.desk.shape(window, "input"))
                self.assertTrue(0.7 < cells / (width * height) < 0.85, cells)
                centre = self.desk.pixels(device[0] + width // 2, device[1] + height // 2, 1, 1)
                self.assertEqual(centre[:3], bytes((0, 0, 0xd0)))
                self.desk.kill_programs()

    def test_the_pointer_may_move_five_desktop_pixels_but_not_six(self):
        x, y = 400, 400  # desktop 200, 200
        program, _ = self.run_mode(2, (x, y))
        # 10 and 11 device pixels are 5 desktop pixels from 200.
        for dx, dy in ((10, 0), (-10, 11), (0, -10), (11, 11)):
            self.desk.xdotool("mousemove", x + dx, y + dy)
        self.assertTrue(program.stays_running(1.5), "a move of 5 desktop pixels ended run mode")
        self.desk.xdotool("mousemove", x, y + 12)
        self.assertEqual(program.wait_exit(timeout=5), 0)

    def test_the_dialog_is_twice_its_size_and_drawn_at_device_pixels(self):
        program = self.desk.start(program_path(), "/c:4711")
        self.addCleanup(program.kill)
        dialog = self.desk.wait_for_windows(DIALOG, 1)[0]
        info = self.desk.window_info(dialog)
        width, height = (SCALE * size for size in DIALOG_SIZE)
        self.assertEqual((info["x"], info["y"], info["width"], info["height"]),
                         (*(SCALE * at for at in DIALOG_ORIGIN), width, height))
        hints = self.desk.run(["xprop", "-id", dialog, "WM_NORMAL_HINTS"]).stdout
        self.assertIn(f"minimum size: {width} by {height}", hints)
        self.assertIn(f"maximum size: {width} by {height}", hints)
        # The captions' edges fall between device pixels: text drawn at 1x
        # and enlarged would have none.
        wait_until(lambda: mixed_blocks(self.desk.pixels(info["x"], info["y"], width, height),
                                        width, height) > 300,
                   what="the dialog's text drawn at device pixels")
        program.kill()


if __name__ == "__main__":
    unittest.main()
