"""Dotwander.scr under Wine with picom: a ladybug window holds exactly the
composed frame (top row at the top, blue-green-red-alpha, premultiplied),
and the screen shows it blended over the desktop pixel by pixel."""

import os
import struct
import time
import unittest
import zlib

from test_wine_dialog import ADD_LADYBUG, DIALOG_REGEX, DialogTestCase
from wineharness import CASE_TIMEOUT, FLY_NAME_REGEX, wait_until

SHADES = {"none": None, "BLACK1": 26, "BLACK2": 51}


def decode_png(path):
    """The rows of (red, green, blue, alpha) of an 8-bit RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    position, idat = 8, b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
            assert (depth, colour_type) == (8, 6), path
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    raw, stride, rows, previous = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - 4] if i >= 4 else 0
            up, corner = previous[i], previous[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                row[i] = (row[i] + predictor) & 255
        rows.append([tuple(row[x * 4:x * 4 + 4]) for x in range(width)])
        previous = row
    return rows


def compose(frame, shade_alpha):
    """The premultiplied (blue, green, red, alpha) image of a frame under a
    black shade of the given alpha (None: no shade)."""
    def channel(value, alpha):
        if shade_alpha is not None:
            value = ((255 - shade_alpha) * value + 255) // 256
        return alpha * value // 255
    return [[(channel(b, a), channel(g, a), channel(r, a), a) for r, g, b, a in row]
            for row in frame]


class LayeredPixelsTest(DialogTestCase):
    compositor = True

    def test_a_ladybug_shows_its_composed_frame_blended_over_the_desktop(self):
        program = self.open_dialog()
        # Out of the way, so that the ladybug starts over plain desktop.
        self.desk.xdotool("windowmove", "--sync", self.desk.wait_visible(DIALOG_REGEX)[0], 0, 0)
        wait_until(lambda: self.desk.dialog()[0]["rect"][1] < 100, CASE_TIMEOUT,
                   what="the dialog to move")
        time.sleep(0.3)  # and the compositor to paint what it uncovered
        area = (440, 312, 400, 400)
        desktop = self.desk.pixels(*area)
        self.menu_command(ADD_LADYBUG)
        (window,) = self.desk.wait_visible(FLY_NAME_REGEX)
        self.stand_still_under_pointer()
        geometry = self.desk.window_info(window)
        x, y, width, height = (geometry[k] for k in ("x", "y", "width", "height"))
        content = self.desk.pixels(0, 0, width, height, window=window)
        screen = self.desk.pixels(x, y, width, height)
        self.assertEqual(content, self.desk.pixels(0, 0, width, height, window=window),
                         "the ladybug must stand still while it is looked at")

        # Frames 6, 7, 8 and 10 repeat the pictures of 1, 2, 3 and 5.
        self.assertIn(self.matching_frames(content), ([1], [2]),
                      "the window must hold one composed frame")
        for row in range(height):
            for col in range(width):
                blue, green, red, alpha = content[row][col]
                below = desktop[y - area[1] + row][x - area[0] + col]
                expected = [c + (b * (255 - alpha) + 127) // 255
                            for c, b in zip((blue, green, red), below[:3])]
                shown = screen[row][col][:3]
                self.assertTrue(all(abs(s - e) <= 1 for s, e in zip(shown, expected)),
                                f"pixel {col},{row}: {shown} shown, {expected} expected")

        # The pointer reaches the ladybug only where it is not transparent.
        for alpha_wanted, reaches in ((0, False), (255, True)):
            row, col = next((r, c) for r in range(height) for c in range(width)
                            if content[r][c][3] == alpha_wanted)
            self.desk.xdotool("mousemove", x + col, y + row)
            under = self.desk.xdotool("getmouselocation").split("window:")[1].strip()
            self.assertEqual(under == str(window), reaches, f"alpha {alpha_wanted}")
        self.close_main_form(program)

    def matching_frames(self, content):
        """How many (frame, shade) pairs compose to exactly `content`, as a
        one-element list, so that a failure names the count."""
        sprites = os.environ["DOTWANDER_SPRITES"]
        size = len(content)
        suffix = "SML" if size == 35 else ""
        matches = 0
        for direction in range(1, 16):
            for number in range(1, 11):
                frame = decode_png(os.path.join(sprites, f"{direction}_{number}{suffix}.png"))
                if len(frame) != size:
                    continue
                for shade_alpha in SHADES.values():
                    if compose(frame, shade_alpha) == content:
                        matches += 1
        return [matches]


if __name__ == "__main__":
    unittest.main()
