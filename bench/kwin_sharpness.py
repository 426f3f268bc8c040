"""How sharp ladybugs look on a compositor that scales by a fraction: a
headless KWin at 150 % (or --scale), eight ladybugs walking, a few
screenshots, and over every ladybug on them the mean step of luminance
between neighbouring physical pixels, each step weighted by its own size
(the sum of squares over the sum, in levels: a softer edge is spread over
more pixels in smaller steps). Run with each program given, so that a build
that hands KWin the 2x picture to shrink itself compares with one that
hands it the picture resampled to the scale; the same figure for the
resampled frames themselves over black comes first. Not a test.

    python3 bench/kwin_sharpness.py [--scale 1.5] EXECUTABLE...

DOTWANDER_E2E_TOOLS names the folder of the test tools (compose_frames,
kwin_fake_input), as for the end-to-end tests."""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from framecompare import composed_frames  # noqa: E402
from kwinharness import Kwin  # noqa: E402
from sessionharness import wait_until  # noqa: E402

LADYBUGS = 8
SCREENSHOTS = 8
MARGIN = 2  # pixels around each ladybug's box, for the steps out of it


def luminance(rgb):
    return [0.299 * rgb[i] + 0.587 * rgb[i + 1] + 0.114 * rgb[i + 2]
            for i in range(0, len(rgb), 3)]


class Steps:
    """The weighted mean step over any number of pictures."""

    def __init__(self):
        self.sum = 0.0
        self.squares = 0.0
        self.pictures = 0

    def add(self, width, height, rgb):
        lum = luminance(rgb)
        for y in range(height):
            for x in range(width):
                here = lum[y * width + x]
                if x + 1 < width:
                    step = abs(lum[y * width + x + 1] - here)
                    self.sum += step
                    self.squares += step * step
                if y + 1 < height:
                    step = abs(lum[(y + 1) * width + x] - here)
                    self.sum += step
                    self.squares += step * step
        self.pictures += 1

    def figure(self):
        return self.squares / self.sum if self.sum else 0.0


def frames_over_black(scale):
    steps = Steps()
    for frame in composed_frames(scale):
        px = frame.pixels  # premultiplied: over black, the colour as it is
        rgb = bytearray(frame.width * frame.height * 3)
        for c in range(3):
            rgb[c::3] = px[2 - c::4]
        # The same margin of background as the ladybugs on the screenshots.
        width, height = frame.width + 2 * MARGIN, frame.height + 2 * MARGIN
        padded = bytearray(width * height * 3)
        for row in range(frame.height):
            at = ((row + MARGIN) * width + MARGIN) * 3
            padded[at:at + frame.width * 3] = rgb[row * frame.width * 3:(row + 1) * frame.width * 3]
        steps.add(width, height, bytes(padded))
    return steps


def on_kwin(executable, scale):
    steps = Steps()
    with Kwin(scale=scale) as kwin:
        kwin.write_settings(f"Flies={LADYBUGS}\n")
        kwin.pointer_to(5, 5)
        program = kwin.start(executable, "/s")
        wait_until(lambda: not kwin.screenshot().is_plain(kwin.background), timeout=30,
                   what="the ladybugs to show")
        time.sleep(7)  # past every first pause: walking, spread out
        for _ in range(SCREENSHOTS):
            shot = kwin.screenshot()
            for x, y, width, height in shot.differing_boxes(kwin.background):
                if width < 20 or height < 20:
                    continue  # a detached antenna tip, or a ladybug at the edge
                x0, y0 = max(0, x - MARGIN), max(0, y - MARGIN)
                width = min(shot.width - x0, width + 2 * MARGIN)
                height = min(shot.height - y0, height + 2 * MARGIN)
                steps.add(width, height, shot.region(x0, y0, width, height))
            time.sleep(0.7)
        program.kill()
    return steps


def first_frames_at_the_centre(executable, scale, reference, tries=4):
    """The first picture (frame 1_1 of its size) of one ladybug at the
    output's centre, as KWin shows it: (sharpness there, sharpness of the
    resampled frame of that size and shade, mean colour difference
    between the two), summed over `tries` ladybugs."""
    shown, resampled = Steps(), Steps()
    difference = count = 0
    with Kwin(scale=scale) as kwin:
        left, top = round(kwin.width // 2 * scale), round(kwin.height // 2 * scale)
        big, small = int(40 * scale + 0.5), int(35 * scale + 0.5)  # the two sizes' sides
        while shown.pictures < tries:
            kwin.write_settings("Flies=1\n")
            kwin.pointer_to(5, 5)
            program = kwin.start(executable, "/s")
            shot = wait_until(lambda: (lambda s: s if not s.is_plain(kwin.background) else None)(
                kwin.screenshot()), timeout=30, interval=0.1, what="the ladybug to show")
            program.kill()
            boxes = shot.differing_boxes(kwin.background)
            x0 = min(x for x, _, _, _ in boxes)
            y0 = min(y for _, y, _, _ in boxes)
            x1 = max(x + w for x, _, w, _ in boxes)
            y1 = max(y + h for _, y, _, h in boxes)
            # Still paused where it started; filtering may spill a pixel.
            if x0 < left - 1 or y0 < top - 1 or x1 - left > big + 1 or y1 - top > big + 1:
                continue
            # Of the first frames, the one whose size holds what is drawn
            # and whose shade gives the closest brightness.
            width = big if max(x1 - left, y1 - top) > small else small
            region = shot.region(left - MARGIN, top - MARGIN, width + 2 * MARGIN,
                                 width + 2 * MARGIN)
            frame = min((f for f in reference if f[0] == width),
                        key=lambda f: abs(sum(region) - sum(f[1])))[1]
            shown.add(width + 2 * MARGIN, width + 2 * MARGIN, region)
            resampled.add(width + 2 * MARGIN, width + 2 * MARGIN, frame)
            difference += sum(abs(a - b) for a, b in zip(region, frame))
            count += len(region)
    return shown, resampled, difference / count


def first_frames_over_black(scale):
    """The first frames (1_1 and 1_1sml, every shade) resampled to the
    scale, over black with the margin: (side, RGB bytes)."""
    frames = []
    for frame in composed_frames(scale):
        if frame.name not in ("1_1", "1_1sml"):
            continue
        width = frame.width + 2 * MARGIN
        rgb = bytearray(width * width * 3)
        for row in range(frame.height):
            for column in range(frame.width):
                at = ((row + MARGIN) * width + column + MARGIN) * 3
                px = frame.pixels[(row * frame.width + column) * 4:][:3]
                rgb[at:at + 3] = bytes((px[2], px[1], px[0]))
        frames.append((frame.width, bytes(rgb)))
    return frames


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("executables", nargs="+")
    parser.add_argument("--scale", type=float, default=1.5)
    args = parser.parse_args()
    print(f"Luminance sharpness at {args.scale:g} (weighted mean step, levels a physical "
          "pixel; higher is sharper)")
    frames = frames_over_black(args.scale)
    print(f"  {'frames resampled to the scale, over black':<58}{frames.figure():6.1f}"
          f"   ({frames.pictures} frames)")
    for executable in args.executables:
        steps = on_kwin(executable, args.scale)
        print(f"  {'walking, as KWin shows ' + executable:<58}{steps.figure():6.1f}"
              f"   ({steps.pictures} ladybugs)")
    print("The first frame at the output's centre, as KWin shows it, against the frame "
          "resampled to the scale")
    reference = first_frames_over_black(args.scale)
    for executable in args.executables:
        shown, resampled, difference = first_frames_at_the_centre(executable, args.scale,
                                                                  reference)
        print(f"  {executable}: {shown.figure():.1f} against {resampled.figure():.1f}, "
              f"mean difference {difference:.2f} levels ({shown.pictures} ladybugs)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
