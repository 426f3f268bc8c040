"""Dotwander.scr under Wine at 200 % (192 DPI): the program is per-monitor
DPI aware, lays the settings dialog out at twice its size with nothing cut
off, and shows each ladybug image pixel for pixel at the place the logical
desktop gives it. Wine gives every monitor the one DPI of LogPixels."""

import json
import os
import unittest

from test_wine_dialog import (BOK, BUTTON1, CHBONTOP, CHBSTARTUP, CLOSE_MAIN_FORM, DIALOG_REGEX,
                              GROUPBOX1, LABEL1, LBHOMEPAGE, SEDFLY, SEDFLY_ARROWS, ADD_LADYBUG,
                              DialogTestCase)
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

    def platform_probe(self, x, y, *images):
        probe = required_environment("DOTWANDER_PLATFORMPROBE")
        self.desk.xdotool("mousemove", 1001, 601)
        out = self.desk.wine(probe, str(x), str(y), *images).stdout
        lines = [json.loads(line) for line in out.splitlines() if line.startswith("{")]
        windows = {line["image"]: line["rect"] for line in lines if "image" in line}
        monitors = [line for line in lines if "monitor" in line]
        (screen,) = [line["screen"] for line in lines if "screen" in line]
        (cursor,) = [line for line in lines if "cursor" in line]
        return windows, monitors, screen, cursor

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


if __name__ == "__main__":
    unittest.main()
