"""The program on an X desktop at 125 %, 150 % and 175 % (Xft.dpi 120,
144 and 168, which Qt turns into device pixel ratios of 1.25, 1.5 and
1.75): ladybug windows
of the logical 40 x 40 (35 x 35) box times the scale, placed at their
desktop places times the scale, each showing exactly the frame the core
resamples for that scale, and pointer input taken on the body and passed
through on transparent pixels."""

import math
import time
import unittest

from framecompare import colour_difference, composed_frames, over_background
from sessionharness import program_path, scaled, wait_until
from x11harness import FLY, Desktop, DesktopTestCase

BACKDROP = 0x3070B0
# The desktop is 1024 x 768 desktop pixels at every scale.
DESKTOP_WIDTH, DESKTOP_HEIGHT = 1024, 768


def unused_bytes_cleared(pixels):
    cleared = bytearray(pixels)
    cleared[3::4] = bytes(len(cleared) // 4)
    return bytes(cleared)


def first_device_pixel(desktop, scale):
    # The device pixels of desktop pixel k run from k * scale up: the
    # first of them is its place on the root.
    return math.ceil(desktop * scale - 1e-9)


def on_a_desktop_pixel(device, scale):
    return first_device_pixel(math.floor(device / scale + 1e-9), scale) == device


class AtFractionalScale:
    """The cases, for a scale given by a subclass (SCALE, DPI, SIDES)."""

    compositor = True
    fresh_settings = True
    SCALE = None
    DPI = None
    SIDES = None  # the big and the small ladybug's side in device pixels

    @classmethod
    def make_desktop(cls):
        return Desktop(width=round(DESKTOP_WIDTH * cls.SCALE),
                       height=round(DESKTOP_HEIGHT * cls.SCALE), compositor=True)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.desk.merge_resources(f"Xft.dpi: {cls.DPI}\n")
        cls.frames = composed_frames(cls.SCALE)
        cls._expected = {}

    def expected(self, frame):
        key = (frame.name, frame.shade)
        if key not in self._expected:
            self._expected[key] = unused_bytes_cleared(over_background(frame, BACKDROP))
        return self._expected[key]

    def run_mode(self, flies, pointer=(5, 5)):
        self.desk.write_settings(f"Flies={flies}\n")
        self.desk.xdotool("mousemove", *pointer)
        program = self.desk.start(program_path(), "/s")
        self.addCleanup(program.kill)
        return program, self.desk.wait_for_windows(FLY, flies)

    def end(self, program):
        self.desk.xdotool("key", "a")
        self.assertEqual(program.wait_exit(timeout=5), 0)

    def test_the_composed_frames_are_the_logical_box_times_the_scale(self):
        sizes = {(frame.width, frame.height) for frame in self.frames}
        self.assertEqual(sizes, {(side, side) for side in self.SIDES})

    def test_windows_are_the_resampled_size_at_desktop_places_times_the_scale(self):
        start = (first_device_pixel(DESKTOP_WIDTH // 2, self.SCALE),
                 first_device_pixel(DESKTOP_HEIGHT // 2, self.SCALE))
        program, windows = self.run_mode(6)
        places = set()
        starts = 0
        deadline = time.monotonic() + scaled(10)
        while len(places) < 30 and time.monotonic() < deadline:
            for window in windows:
                info = self.desk.window_info(window)
                self.assertIn((info["width"], info["height"]),
                              {(side, side) for side in self.SIDES})
                places.add((info["x"], info["y"]))
                starts += (info["x"], info["y"]) == start
        self.assertGreaterEqual(len(places), 30, "the ladybugs hardly walked")
        between = [place for place in places
                   if not (on_a_desktop_pixel(place[0], self.SCALE) and
                           on_a_desktop_pixel(place[1], self.SCALE))]
        self.assertEqual(between, [], "places that are no desktop pixel's first device pixel")
        self.end(program)
        # Each ladybug starts with its top-left corner at the monitor's
        # centre; one that walked off before it was seen gets another try.
        for _ in range(5):
            if starts:
                break
            program, (window,) = self.run_mode(1)
            info = self.desk.window_info(window)
            starts += (info["x"], info["y"]) == start
            program.kill()
        self.assertTrue(starts, f"never saw a ladybug at {start}")

    def test_each_window_shows_the_resampled_frame_exactly(self):
        self.desk.backdrop(BACKDROP)
        program, _ = self.run_mode(1)
        seen = set()
        best = (None, 256)
        deadline = time.monotonic() + scaled(20)
        # Taken while it stands still between two runs: the frame shown is
        # exactly one the core resampled.
        while time.monotonic() < deadline and not seen:
            window = self.desk.wait_for_windows(FLY, 1)[0]
            before = self.desk.window_info(window)
            shown = unused_bytes_cleared(self.desk.pixels(before["x"], before["y"],
                                                          before["width"], before["height"]))
            if self.desk.window_info(window) != before:
                continue  # it walked while we looked
            candidates = [f for f in self.frames
                          if (f.width, f.height) == (before["width"], before["height"])]
            match = next((f for f in candidates if self.expected(f) == shown), None)
            if match:
                seen.add((match.name, match.shade))
                continue
            for frame in candidates:
                difference = colour_difference(self.expected(frame), shown)
                if difference < best[1]:
                    best = (frame, difference)
        self.assertTrue(seen, f"no frame matches the screen exactly; closest {best[0]} "
                              f"differs by {best[1]} in a colour byte")
        self.end(program)

    def test_the_body_takes_a_double_click_and_a_transparent_pixel_passes_it(self):
        # The platform alone, showing the core's resampled frame 1_1 at a
        # desktop place; a double-click on the body hides it, as a
        # ladybug's does.
        frame = next(f for f in self.frames if f.name == "1_1" and f.shade == "none")
        place = (300, 200)
        device = tuple(first_device_pixel(at, self.SCALE) for at in place)

        def alpha(x, y):
            return frame.pixels[(y * frame.width + x) * 4 + 3]
        body = (frame.width // 2, frame.height // 2)
        self.assertEqual(alpha(*body), 255)
        clear = next((x, y) for y in range(frame.height) for x in range(frame.width)
                     if alpha(x, y) == 0 and abs(x - body[0]) + abs(y - body[1]) < frame.width // 2
                     and all(alpha(x + dx, y + dy) == 0 for dx in (-1, 0, 1) for dy in (-1, 0, 1)
                             if 0 <= x + dx < frame.width and 0 <= y + dy < frame.height))
        for point, taken in ((clear, False), (body, True)):
            with self.subTest(taken=taken):
                at = (device[0] + point[0], device[1] + point[1])
                # Input shapes are kept up to date near the pointer only.
                self.desk.xdotool("mousemove", *at)
                window = self.desk.ladybug_window(*place, "frame", "1_1", self.SCALE)
                wait_until(lambda: self.desk.window_info(window)["map_state"] == "IsViewable",
                           what="the ladybug window to show")
                info = self.desk.window_info(window)
                self.assertEqual((info["x"], info["y"], info["width"], info["height"]),
                                 (*device, frame.width, frame.height))
                self.desk.xdotool("mousemove", *at, "click", "--repeat", 2, "--delay", 60, 1)
                if taken:
                    wait_until(lambda: self.desk.window_info(window)["map_state"] ==
                               "IsUnMapped", timeout=3, what="the window to hide")
                else:
                    time.sleep(1)
                    self.assertEqual(self.desk.window_info(window)["map_state"], "IsViewable",
                                     "a double-click on a transparent pixel reached the window")
                self.desk.kill_programs()


class AtOneHundredTwentyFivePercent(AtFractionalScale, DesktopTestCase):
    SCALE, DPI, SIDES = 1.25, 120, (50, 44)


class AtOneHundredFiftyPercent(AtFractionalScale, DesktopTestCase):
    SCALE, DPI, SIDES = 1.5, 144, (60, 53)


class AtOneHundredSeventyFivePercent(AtFractionalScale, DesktopTestCase):
    SCALE, DPI, SIDES = 1.75, 168, (70, 61)


if __name__ == "__main__":
    unittest.main()
