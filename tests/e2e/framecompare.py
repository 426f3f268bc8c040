"""The frames a ladybug window must show, pixel for pixel: every frame image
as the core composes it (tools/ComposeFrames.cpp), and how the X server
shows one over a plain background, with a compositor or as a shaped
window without one."""

import subprocess

from sessionharness import scaled, tool_path


class ComposedFrame:
    """A frame image as the core composes it (see tools/ComposeFrames.cpp)."""

    def __init__(self, name, shade, width, height, pixels):
        self.name = name
        self.shade = shade
        self.width = width
        self.height = height
        self.pixels = pixels  # premultiplied blue, green, red, alpha

    def __repr__(self):
        return f"<frame {self.name} shade {self.shade} {self.width}x{self.height}>"


def composed_frames(density=1):
    """Every frame image a ladybug can show, for both sizes and all shades,
    as drawn for screens of that scale."""
    data = subprocess.run([tool_path("compose_frames"), str(density)], check=True,
                          capture_output=True, timeout=scaled(60)).stdout
    return parse_composed_frames(data)


def parse_composed_frames(data):
    """The frames in the output of compose_frames."""
    frames, at = [], 0
    while at < len(data):
        end = data.index(b"\n", at)
        name, shade, width, height = data[at:end].decode().split()
        width, height = int(width), int(height)
        size = width * height * 4
        frames.append(ComposedFrame(name, shade, width, height, data[end + 1:end + 1 + size]))
        at = end + 1 + size
    return frames


def _div255(value):
    # The rounding division by 255 of the X render extension (pixman).
    value += 0x80
    return (value + (value >> 8)) >> 8


def over_background(frame, background_rgb):
    """The frame drawn with per-pixel alpha over one colour, as the X server
    composes it: BGRX bytes, 4 a pixel (the unused byte is not compared)."""
    back = ((background_rgb) & 0xFF, (background_rgb >> 8) & 0xFF, (background_rgb >> 16) & 0xFF)
    out = bytearray(len(frame.pixels))
    px = frame.pixels
    for i in range(0, len(px), 4):
        inverse = 255 - px[i + 3]
        for c in range(3):
            out[i + c] = min(255, px[i + c] + _div255(back[c] * inverse))
    return bytes(out)


def shaped_over_background(frame, background_rgb, threshold=128):
    """The frame as a shaped window shows it without a compositor: pixels at
    least `threshold` opaque in their own colour, the background elsewhere."""
    back = ((background_rgb) & 0xFF, (background_rgb >> 8) & 0xFF, (background_rgb >> 16) & 0xFF)
    out = bytearray(len(frame.pixels))
    px = frame.pixels
    for i in range(0, len(px), 4):
        alpha = px[i + 3]
        for c in range(3):
            if alpha >= threshold:
                out[i + c] = min(255, (px[i + c] * 255 + alpha // 2) // alpha)
            else:
                out[i + c] = back[c]
    return bytes(out)


def colour_difference(a, b):
    """The largest difference of a colour byte between two BGRX images."""
    return max((abs(a[i] - b[i]) for i in range(len(a)) if i % 4 != 3), default=0)
