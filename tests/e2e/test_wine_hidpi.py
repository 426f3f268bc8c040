"""Dotwander.scr under Wine at 200 % (192 DPI): the program is per-monitor
DPI aware, lays the settings dialog out at twice its size with nothing cut
off, and shows each ladybug image pixel for pixel at the place the logical
desktop gives it. At 125 %, 150 % and 175 % (120, 144 and 168 DPI) a
ladybug window is the frame the core resampled to the scale: the logical
40 x 40 (35 x 35) box times the scale, holding that frame exactly. Wine gives every monitor
the one DPI of LogPixels."""

import json
import os
import time
import unittest

from test_wine_dialog import (BOK, BUTTON1, CHBONTOP, CHBSTARTUP, CLOSE_MAIN_FORM, DIALOG_REGEX,
                              GROUPBOX1, LABEL1, LBHOMEPAGE, SEDFLY, SEDFLY_ARROWS, ADD_LADYBUG,
                              DialogTestCase)
from framecompare import parse_composed_frames
from wineharness import CASE_TIMEOUT, DIALOG_TITLE, FLY_NAME_REGEX, required_environment, wait_until

PER_MONITOR_AWARE = 2
# The dialog at 96 DPI: id -> (left, top, width, height) in its client area.
LAYOUT_AT_96_DPI = {
    BUTTON1: (8, 200, 41, 25),
    GROUPBOX1: (8, 4, 265, 125),
    CHBONTOP: (24, 36, 97, 17),
    CHBSTARTUP: (24, 60, 105, 17),
    LABEL1: (24, 92, 105, 13),
    BOK: (198, 136, 75, 25),
    LBHOMEPAGE: (8, 144, 112, 13),
}
# A check box's box and the gap before its text, at 96 DPI.
CHECK_BOX_ALLOWANCE = 17


class HighDpiTestCase(DialogTestCase):
    dpi = 192
    # A 2560 x 2048 screen at 200 %: 1280 x 1024 logical pixels, as large
    # as the 96 DPI tests' screen.
    screen_size = (2560, 2048)

    def scaled(self, length):
        return length * self.dpi // 96

    def platform_probe(self, x, y, *images):
        """What platformprobe.exe reports after showing `images` in one
        ladybug window at the logical x, y: {image: physical rect}, the
        monitors, the screen and the cursor."""
        probe = required_environment("DOTWANDER_PLATFORMPROBE")
        self.desk.xdotool("mousemove", 1001, 601)
        out = self.desk.wine(probe, str(x), str(y), *images).stdout
        lines = [json.loads(line) for line in out.splitlines() if line.startswith("{")]
        windows = {line["image"]: line["rect"] for line in lines if "image" in line}
        monitors = [line for line in lines if "monitor" in line]
        (screen,) = [line["screen"] for line in lines if "screen" in line]
        (cursor,) = [line for line in lines if "cursor" in line]
        return windows, monitors, screen, cursor


class HighDpiDialogTest(HighDpiTestCase):
    def text_widths(self, dpi):
        """Each control's text width in the dialog's font at `dpi`, with the
        room a check box's box takes (the link is bold)."""
        lines = self.desk.probe("dialog", DIALOG_TITLE, "MS Sans Serif", "8", str(dpi))
        widths = {}
        for line in lines[1:]:
            control = line["control"]
            width, _ = line["bold_text_size" if control == LBHOMEPAGE else "text_size"]
            if control in (CHBONTOP, CHBSTARTUP):
                width += CHECK_BOX_ALLOWANCE * dpi // 96
            widths[control] = width
        return widths, {line["control"]: line["text_size"][1] for line in lines[1:]}

    def test_the_dialog_is_laid_out_for_the_dpi_with_nothing_cut_off(self):
        program = self.open_dialog()
        dialog, controls = self.desk.dialog()
        self.assertEqual((dialog["dpi"], dialog["awareness"]), (self.dpi, PER_MONITOR_AWARE))
        # The logical place 593, 401 on a monitor of twice the scale.
        self.assertEqual(dialog["rect"][:2], [self.scaled(593), self.scaled(401)])
        self.assertEqual(dialog["client"], [0, 0, self.scaled(280), self.scaled(169)])
        widths, heights = self.text_widths(self.dpi)
        # Wine's stand-in for the dialog's font is wider than the one the
        # geometry was made for, so some texts overrun their controls even
        # at 96 DPI: none may overrun more here.
        widths_at_96_dpi, _ = self.text_widths(96)
        for control, rect in LAYOUT_AT_96_DPI.items():
            with self.subTest(control=controls[control]["text"]):
                self.assertEqual(controls[control]["rect"], [self.scaled(v) for v in rect])
                width, height = controls[control]["rect"][2:]
                overrun_at_96_dpi = max(1.0, widths_at_96_dpi[control] / rect[2])
                self.assertLessEqual(widths[control] / width, overrun_at_96_dpi)
                if control != GROUPBOX1:  # its caption sits on its top edge
                    self.assertLessEqual(heights[control], height)
        # The number box and its arrows still fill 49 x 22 at 136, 84.
        box, arrows = controls[SEDFLY]["rect"], controls[SEDFLY_ARROWS]["rect"]
        self.assertEqual((box[0], box[1], box[3]),
                         (self.scaled(136), self.scaled(84), self.scaled(22)))
        self.assertEqual(box[0] + box[2], arrows[0])
        self.assertEqual(arrows[0] + arrows[2], self.scaled(136 + 49))
        self.assertGreater(box[2], widths[SEDFLY])
        self.assertLessEqual(heights[SEDFLY], box[3])
        self.desk.send_message(DIALOG_TITLE, CLOSE_MAIN_FORM)
        self.assert_exit(program, 0)

    def test_a_ladybug_window_is_the_size_of_its_image_at_density_2(self):
        sprites = required_environment("DOTWANDER_SPRITES")
        if not os.path.exists(os.path.join(sprites, "SHEET2X.png")):
            self.skipTest("the core draws only density 1: it has no sprites drawn at 2x yet")
        program = self.open_dialog()
        self.menu_command(ADD_LADYBUG)
        self.desk.wait_visible(FLY_NAME_REGEX)
        (fly,) = self.desk.flies()
        self.assertEqual(fly["dpi"], self.dpi)
        self.assertIn(tuple(fly["rect"][2:]), {(80, 80), (70, 70)})
        self.desk.send_message(DIALOG_TITLE, CLOSE_MAIN_FORM)
        self.assert_exit(program, 0)


class PlatformAt192DpiTest(HighDpiTestCase):
    """The platform layer driven directly by platformprobe.exe."""

    def test_images_of_any_density_are_shown_pixel_for_pixel_at_the_logical_place(self):
        windows, monitors, screen, cursor = self.platform_probe(
            100, 50, "80x80@2", "70x70@2", "40x40@1", "120x120@3")
        at = [self.scaled(100), self.scaled(50)]
        self.assertEqual(windows, {"80x80@2": at + [80, 80], "70x70@2": at + [70, 70],
                                   "40x40@1": at + [40, 40], "120x120@3": at + [120, 120]})
        width, height = self.screen_size
        logical = [width * 96 // self.dpi, height * 96 // self.dpi]
        self.assertEqual(monitors, [{"monitor": [0, 0] + logical, "scale": self.dpi / 96,
                                     "primary": 1}])
        self.assertEqual(screen, logical)
        self.assertEqual(cursor["physical_cursor"], [1001, 601])
        self.assertEqual(cursor["cursor"], [1001 * 96 // self.dpi, 601 * 96 // self.dpi])


class PlatformAt96DpiTest(PlatformAt192DpiTest):
    dpi = 96
    screen_size = (1280, 1024)


def first_device_pixel(logical, dpi):
    """The first physical pixel of a logical one: where a window placed
    there starts."""
    return -(-logical * dpi // 96)


def on_a_logical_pixel(physical, dpi):
    return first_device_pixel(physical * 96 // dpi, dpi) == physical


class AtFractionalDpi:
    """The cases at a DPI that is no whole scale (a subclass gives DPI,
    SCREEN_SIZE and SIDES), with picom, so that a window's pixels can be
    read with their alpha."""

    compositor = True
    SIDES = None  # the big and the small ladybug's side in physical pixels

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.frames = None

    def resampled_frames(self):
        """Every frame image at this DPI's scale, as the Windows build of
        the core resamples it."""
        if self.frames is None:
            tool = required_environment("DOTWANDER_COMPOSE_FRAMES")
            out = self.desk.run(["wine", tool, str(self.dpi / 96)], binary=True, timeout=120)
            type(self).frames = parse_composed_frames(out.stdout)
        return self.frames

    def test_the_resampled_frames_are_the_logical_box_times_the_scale(self):
        self.assertEqual({(frame.width, frame.height) for frame in self.resampled_frames()},
                         {(side, side) for side in self.SIDES})

    def test_images_at_the_scale_are_shown_pixel_for_pixel_at_the_logical_place(self):
        scale = f"{self.dpi / 96:g}"
        big, small = (f"{side}x{side}@{scale}" for side in self.SIDES)
        windows, monitors, screen, cursor = self.platform_probe(100, 50, big, small, "40x40@1")
        at = [first_device_pixel(100, self.dpi), first_device_pixel(50, self.dpi)]
        self.assertEqual(windows, {big: at + [self.SIDES[0]] * 2, small: at + [self.SIDES[1]] * 2,
                                   "40x40@1": at + [40, 40]})
        width, height = self.screen_size
        logical = [width * 96 // self.dpi, height * 96 // self.dpi]
        self.assertEqual(monitors, [{"monitor": [0, 0] + logical, "scale": self.dpi / 96,
                                     "primary": 1}])
        self.assertEqual(screen, logical)
        self.assertEqual(cursor["cursor"], [1001 * 96 // self.dpi, 601 * 96 // self.dpi])

    def test_ladybug_windows_are_the_resampled_size_at_logical_places_times_the_scale(self):
        self.desk.xdotool("mousemove", 5, 5)
        program = self.start("/s", settings={"Flies": 6})
        wait_until(lambda: sum(fly["visible"] for fly in self.desk.flies()) == 6 or
                   not program.running(), 2 * CASE_TIMEOUT, what="6 ladybugs")
        self.assertTrue(program.running(), program.stderr()[-2000:])
        sides, places = set(), set()
        deadline = time.monotonic() + CASE_TIMEOUT
        while len(places) < 20 and time.monotonic() < deadline:
            for fly in self.desk.flies():
                x, y, width, height = fly["rect"]
                self.assertEqual(fly["dpi"], self.dpi)
                sides.add((width, height))
                places.add((x, y))
        self.assertLessEqual(sides, {(side, side) for side in self.SIDES})
        self.assertGreaterEqual(len(places), 20, "the ladybugs hardly walked")
        between = [place for place in places
                   if not (on_a_logical_pixel(place[0], self.dpi) and
                           on_a_logical_pixel(place[1], self.dpi))]
        self.assertEqual(between, [], "places that are no logical pixel's first physical pixel")

    def test_a_ladybug_window_holds_a_resampled_frame_exactly(self):
        frames = self.resampled_frames()
        program = self.open_dialog()
        self.menu_command(ADD_LADYBUG)
        (window,) = self.desk.wait_visible(FLY_NAME_REGEX)
        self.stand_still_under_pointer()
        geometry = self.desk.window_info(window)
        x, y, width, height = (geometry[k] for k in ("x", "y", "width", "height"))
        self.assertIn((width, height), {(side, side) for side in self.SIDES})
        content = self.desk.pixels(0, 0, width, height, window=window)
        self.assertEqual(content, self.desk.pixels(0, 0, width, height, window=window),
                         "the ladybug must stand still while it is looked at")
        shown = b"".join(bytes(pixel) for row in content for pixel in row)
        matching = [frame for frame in frames if frame.pixels == shown]
        # Frames 6, 7, 8 and 10 repeat the pictures of 1, 2, 3 and 5.
        self.assertIn(len(matching), (1, 2), "the window must hold one resampled frame")
        # The pointer reaches the ladybug only where it is not transparent.
        for alpha_wanted, reaches in ((0, False), (255, True)):
            row, col = next((r, c) for r in range(height) for c in range(width)
                            if content[r][c][3] == alpha_wanted)
            self.desk.xdotool("mousemove", x + col, y + row)
            under = self.desk.xdotool("getmouselocation").split("window:")[1].strip()
            self.assertEqual(under == str(window), reaches, f"alpha {alpha_wanted}")
        self.desk.send_message(DIALOG_TITLE, CLOSE_MAIN_FORM)
        self.assert_exit(program, 0)


class At120DpiTest(AtFractionalDpi, HighDpiTestCase):
    """125 %: 50 x 50 and 44 x 44."""

    dpi = 120
    # 1280 x 1024 logical pixels, as large as the 96 DPI tests' screen.
    screen_size = (1600, 1280)
    SIDES = (50, 44)


class At144DpiTest(AtFractionalDpi, HighDpiTestCase):
    """150 %: 60 x 60 and 53 x 53."""

    dpi = 144
    screen_size = (1920, 1536)
    SIDES = (60, 53)


class At168DpiTest(AtFractionalDpi, HighDpiTestCase):
    """175 %: 70 x 70 and 61 x 61."""

    dpi = 168
    screen_size = (2240, 1792)
    SIDES = (70, 61)


if __name__ == "__main__":
    unittest.main()
