"""Harness for end-to-end tests on a real Wayland compositor: a headless
sway 1.7 (pixman renderer, one 1280x1024 output HEADLESS-1 over a solid
background of a known colour, no bar, no borders).

sway refuses to run as root, so it runs as nobody from a clean environment,
with an XDG_RUNTIME_DIR of its own (mode 0700, owned by nobody). The clients
(the program under test and the tools) run as root with the same
XDG_RUNTIME_DIR and WAYLAND_DISPLAY: root passes the folder's and the
socket's permissions by its capability to override them (CAP_DAC_OVERRIDE),
so nothing has to be opened wider. They run without DISPLAY. With
xwayland=True sway starts its Xwayland, opened to root's X clients, whose
display is then `x_display`.

Typical use:

    from waylandharness import Sway

    with Sway() as sway:
        sway.write_settings("Flies=3\\n")
        program = sway.start(DOTWANDER, "/s")
        shot = sway.screenshot()
        sway.input("key a")
        assert program.wait_exit() == 0

or, with one Sway for all cases of a class, SwayTestCase.

What drives and what looks: `wayland_input` (a test tool keeping one
virtual keyboard and one virtual pointer open for the whole session, so
that no first press is lost and the seat has a pointer from the start),
grim for screenshots, swaymsg for the window tree, and `input_recorder`, a
native window that reports the keys and clicks it receives.

Everything started here is stopped, and the temporary folder removed,
however the test ends; every wait has a timeout.

Environment read here (ctest sets both):
    DOTWANDER_EXE         the program under test
    DOTWANDER_E2E_TOOLS   folder of the test tools
"""

import glob
import json
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import unittest

from framecompare import composed_frames
from sessionharness import (DEFAULT_TIMEOUT, HarnessError, Session, closed_on_failure,
                            end_after_input_closed, end_process_group, tool_path, wait_until)

NOBODY = 65534
CURSOR_THEME = "dotwander-e2e-invisible"
# The pointer images a client or sway may ask for by name: all invisible.
CURSOR_NAMES = ("left_ptr", "default", "arrow", "top_left_arrow", "text", "xterm", "ibeam",
                "pointer", "hand1", "hand2", "pointing_hand", "watch", "wait", "progress",
                "left_ptr_watch", "crosshair", "cross", "grabbing", "grab", "openhand",
                "closedhand", "not-allowed", "forbidden", "size_all", "fleur", "move",
                "size_ver", "size_hor", "size_bdiag", "size_fdiag", "sb_v_double_arrow",
                "sb_h_double_arrow", "split_v", "split_h", "whats_this", "help", "question_arrow")
WIDTH, HEIGHT = 1280, 1024
BACKGROUND = 0x3060A0


class Sway(Session):
    """A headless sway with a virtual keyboard and pointer on its seat
    (without them when virtual_input is False: X clients of its Xwayland
    can be driven through XTEST instead, which needs no test tool)."""

    def __init__(self, xwayland=False, config="", outputs=1, positions=None, host=None,
                 virtual_input=True, scales=None):
        """`positions`: each output's rectangle in sway's layout, (x, y) or
        (x, y, width, height), HEADLESS-1 first; by default the outputs are
        1280x1024 and stand in a row right of the first.

        With a `host` (another, running Sway) the outputs are windows of the
        host instead of headless ones (named WL-1, WL-2, ...): closing such
        a window unplugs the output, which headless outputs cannot be."""
        super().__init__()
        self._host = host
        self._scales = scales or []
        self.output_prefix = "WL-" if host else "HEADLESS-"
        self._outputs = outputs
        self.rects = [tuple(p) if len(p) == 4 else (p[0], p[1], WIDTH, HEIGHT)
                      for p in positions or [(n * WIDTH, 0) for n in range(outputs)]]
        # In the layout an output takes its size in desktop pixels.
        logical = [(x, y, w // scale, h // scale) for (x, y, w, h), scale in
                   zip(self.rects, (scales or []) + [1] * len(self.rects))]
        left = min(x for x, _, _, _ in logical)
        top = min(y for _, y, _, _ in logical)
        # The layout's bounding box, which absolute pointer moves span.
        self.layout = (left, top, max(x + w for x, _, w, _ in logical) - left,
                       max(y + h for _, y, _, h in logical) - top)
        self._virtual_input = virtual_input
        self.width, self.height = WIDTH, HEIGHT
        self._config = config
        self.background = BACKGROUND
        self._xwayland = xwayland
        self._sway = None
        self._input = None
        self.runtime = None

    # --- life -------------------------------------------------------------
    def _start(self):
        self.workdir = tempfile.mkdtemp(prefix="dotwander-wayland-")
        # nobody must pass through the folder to reach its runtime folder.
        os.chmod(self.workdir, 0o711)
        self.runtime = os.path.join(self.workdir, "runtime")
        os.mkdir(self.runtime, 0o700)
        os.chown(self.runtime, NOBODY, NOBODY)
        self.config_home = os.path.join(self.workdir, "config")
        os.makedirs(self.config_home)
        cursor_path = _invisible_cursor_theme(self.workdir)
        config = os.path.join(self.runtime, "sway.conf")
        with open(config, "w", encoding="utf-8") as f:
            for n, (x, y, width, height) in enumerate(self.rects):
                scale = f"scale {self._scales[n]} " if n < len(self._scales) else ""
                f.write(f"output {self.output_prefix}{n + 1} mode {width}x{height} {scale}"
                        f"position {x} {y} "
                        f"bg #{BACKGROUND:06x} solid_color\n")
            f.write(f"xwayland {'force' if self._xwayland else 'disable'}\n"
                    "default_border none\n"
                    "default_floating_border none\n"
                    "focus_follows_mouse no\n"
                    f"seat seat0 xcursor_theme {CURSOR_THEME} 24\n"
                    f"{self._config}")
        os.chown(config, NOBODY, NOBODY)
        sway_env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "HOME": self.runtime,
            "XDG_RUNTIME_DIR": self.runtime,
            "WLR_BACKENDS": "headless",
            "WLR_RENDERER": "pixman",
            "WLR_LIBINPUT_NO_DEVICES": "1",
            "WLR_HEADLESS_OUTPUTS": str(len(self.rects)),
            "LC_ALL": "C.UTF-8",
        }
        # sway draws the pointer into the output's image, so screenshots
        # would show it: every pointer image is an invisible one.
        cursor_env = {"XCURSOR_PATH": cursor_path, "XCURSOR_THEME": CURSOR_THEME,
                      "XCURSOR_SIZE": "24"}
        sway_env.update(cursor_env)
        if self._host:
            del sway_env["WLR_HEADLESS_OUTPUTS"]
            sway_env.update(WLR_BACKENDS="wayland", WLR_WL_OUTPUTS=str(len(self.rects)),
                            WAYLAND_DISPLAY=os.path.join(self._host.runtime,
                                                         self._host.env["WAYLAND_DISPLAY"]))
        self._sway_log = open(os.path.join(self.workdir, "sway.log"), "wb")
        self._sway = subprocess.Popen(
            # sway ends with the test process, even one killed by a timeout.
            ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
             "--pdeathsig=TERM", "sway", "-c", config],
            env=sway_env, stdin=subprocess.DEVNULL, stdout=self._sway_log,
            stderr=subprocess.STDOUT, start_new_session=True)
        self.ipc_socket = wait_until(self._find_ipc_socket, what="sway's IPC socket")
        wait_until(self._answers, what="swaymsg -t get_outputs to answer")
        display = wait_until(self._find_wayland_socket, what="sway's Wayland socket")
        self.env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DOTWANDER_TICK_STATS",
                     "SWAYSOCK", "I3SOCK", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"):
            self.env.pop(name, None)
        self.env.update(cursor_env)
        self.env.update(WAYLAND_DISPLAY=display, XDG_RUNTIME_DIR=self.runtime,
                        XDG_CONFIG_HOME=self.config_home, HOME=self.workdir, LC_ALL="C.UTF-8")
        if self._virtual_input:
            self._start_input()
        if self._xwayland:
            self._open_xwayland_to_root()

    def _open_xwayland_to_root(self):
        """Finds sway's Xwayland display and lets root's X clients in (it
        admits only sway's own user)."""
        record = os.path.join(self.runtime, "x-display")
        self.swaymsg("exec", f"echo $DISPLAY > {record}")
        display = wait_until(lambda: os.path.exists(record) and
                             _read_text(record).strip(),
                             what="sway's Xwayland display")
        subprocess.run(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                        "xhost", "+si:localuser:root"],
                       env={"PATH": "/usr/bin:/bin", "DISPLAY": display,
                            "XDG_RUNTIME_DIR": self.runtime, "HOME": self.runtime},
                       stdin=subprocess.DEVNULL, capture_output=True, check=True,
                       timeout=DEFAULT_TIMEOUT)
        self.x_display = display

    def _find_ipc_socket(self):
        if self._sway.poll() is not None:
            raise HarnessError(f"sway ended at start: {self.sway_log()}")
        found = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
        return found[0] if found else None

    def _find_wayland_socket(self):
        found = [os.path.basename(p) for p in glob.glob(os.path.join(self.runtime, "wayland-*"))
                 if not p.endswith(".lock")]
        return found[0] if found else None

    def _answers(self):
        if self._sway.poll() is not None:
            raise HarnessError(f"sway ended at start: {self.sway_log()}")
        probe = subprocess.run(["swaymsg", "-s", self.ipc_socket, "-t", "get_outputs"],
                               stdin=subprocess.DEVNULL, capture_output=True, check=False)
        return probe.returncode == 0

    def sway_log(self):
        try:
            with open(os.path.join(self.workdir, "sway.log"), encoding="utf-8",
                      errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""

    @property
    def sway_pid(self):
        """sway's own process (setpriv executes it in place)."""
        return self._sway.pid

    def close(self):
        self.kill_programs()
        if self._input is not None:
            self._input.close()
            self._input = None
        if self._sway is not None:
            end_process_group(self._sway)
            self._sway = None
            self._sway_log.close()
        if self.runtime:
            # Whatever sway started in a session of its own (Xwayland,
            # swaybg) is known by the runtime folder in its environment.
            _kill_processes_using(self.runtime)
        if self.workdir:
            shutil.rmtree(self.workdir, ignore_errors=True)
            self.workdir = None

    # --- programs -----------------------------------------------------------
    def unplug(self, output):
        """Takes the output away, as if its cable were pulled (hosted outputs
        only)."""
        self._host.swaymsg(f'[title="wlroots - {output}"] kill')

    def plug_in(self):
        """Adds an output right of the others; returns its name."""
        before = {o["name"] for o in self.swaymsg("-t", "get_outputs")}
        self.swaymsg("create_output")
        return wait_until(lambda: (lambda new: new[0] if new else None)(
            [o["name"] for o in self.swaymsg("-t", "get_outputs") if o["name"] not in before]),
            what="the new output")

    def swaymsg(self, *args):
        """swaymsg's JSON answer."""
        out = self.run(["swaymsg", "-s", self.ipc_socket, "-r", *args]).stdout
        return json.loads(out) if out.strip() else None

    def views(self):
        """The windows in sway's tree: dicts with name, app_id, pid, rect, focused."""
        found = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.swaymsg("-t", "get_tree"))
        return found

    # --- input ----------------------------------------------------------------
    def _start_input(self):
        self._input = LineTool([tool_path("wayland_input"), self.layout[2], self.layout[3]],
                               self.env, "ready")

    def input(self, command):
        """One command of wayland_input, e.g. "key a", "move 6 0", "moveto 10 10"."""
        self._input.send(command)

    def keys(self, *combos):
        self.input("key " + " ".join(combos))

    def pointer_to(self, x, y):
        """To a point of the layout (of HEADLESS-1 when it is the only one)."""
        self.input(f"moveto {x - self.layout[0]} {y - self.layout[1]}")

    def pointer_by(self, dx, dy):
        self.input(f"move {dx} {dy}")

    def click(self, button="left", times=1):
        self.input(f"click {button} {times}")

    # --- looking ------------------------------------------------------------------
    def screenshot(self, output=""):
        """The output (the first by default) as a Screenshot (grim, no
        cursor); with output=None the whole layout, its top-left corner at
        self.layout's."""
        if output == "":
            output = f"{self.output_prefix}1"
        where = ["-o", output] if output else []
        data = self.run(["grim", "-t", "ppm", *where, "-"], binary=True).stdout
        return Screenshot.from_ppm(data)

    def recorder(self, colour=None):
        """A native window of one colour (the background's by default) that
        records the keys and clicks it receives; sway tiles it over the
        whole output and gives it the keyboard focus."""
        return InputRecorder(self, BACKGROUND if colour is None else colour)


class InputRecorder:
    """input_recorder on the compositor; its lines are read as they come."""

    def __init__(self, sway, colour):
        self.sway = sway
        env = {"QT_QPA_PLATFORM": "wayland", "QT_WAYLAND_DISABLE_WINDOWDECORATION": "1"}
        self.program = sway.start(tool_path("input_recorder"), f"{colour:06x}", extra_env=env)
        wait_until(lambda: self._has_whole_output(), what="the recorder window to fill the output")
        wait_until(lambda: "focus in" in self.lines(), what="the recorder window to have the focus")
        # What it shows is painted once it has its final size.
        wait_until(lambda: sway.screenshot().is_plain(colour), what="the recorder to be painted")

    def _has_whole_output(self):
        if not self.program.running():
            raise HarnessError(f"input_recorder ended: {self.program.stderr()}")
        # The first output's size in desktop pixels.
        outputs = self.sway.swaymsg("-t", "get_outputs")
        rect = next(o["rect"] for o in outputs if o["name"] == f"{self.sway.output_prefix}1")
        return f"size {rect['width']} {rect['height']}" in self.lines()

    def lines(self):
        return self.program.stdout().splitlines()

    def keys(self):
        """The keysyms (as ints) of the key presses received so far."""
        return [int(line.split()[1], 16) for line in self.lines() if line.startswith("key ")]

    def presses(self):
        """The pointer presses received so far: (x, y, Qt button number)."""
        return [tuple(int(v) for v in line.split()[1:4]) for line in self.lines()
                if line.startswith("press ")]


class LineTool:
    """A test tool that answers commands on its standard input line by line:
    `first` once it is ready, then an answer to each command. A tool that
    answers otherwise, or not within DEFAULT_TIMEOUT, is ended, and what it
    wrote on its error output is in the failure."""

    def __init__(self, args, env, first):
        self.process = subprocess.Popen(
            [str(a) for a in args], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, text=True, bufsize=1, start_new_session=True)
        self._name = os.path.basename(self.process.args[0])
        self._lock = threading.Lock()
        with closed_on_failure(self):
            self._expect(first)

    def _expect(self, what):
        answer = _read_line(self.process, DEFAULT_TIMEOUT)
        if answer != what:
            # Its whole group: what holds its error output open must end too.
            end_process_group(self.process)
            raise HarnessError(f"{self._name} answered {answer!r} instead of {what!r}: "
                               f"{self.process.stderr.read()}")

    def send(self, command, answer="ok"):
        with self._lock:
            if self.process.poll() is not None:
                raise HarnessError(f"{self._name} has ended: {self.process.stderr.read()}")
            self.process.stdin.write(command + "\n")
            self.process.stdin.flush()
            self._expect(answer)

    def close(self):
        end_after_input_closed(self.process)
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            if stream and not stream.closed:
                stream.close()


def _invisible_cursor_theme(workdir):
    """Writes a cursor theme whose every image is one transparent pixel and
    returns the folder to put on XCURSOR_PATH."""
    icons = os.path.join(workdir, "icons")
    cursors = os.path.join(icons, CURSOR_THEME, "cursors")
    os.makedirs(cursors)
    for folder in (icons, os.path.dirname(cursors), cursors):
        os.chmod(folder, 0o755)
    image_type, size = 0xFFFD0002, 24
    # Xcursor file: header, one table-of-contents entry, one 1x1 image.
    header = struct.pack("<4sIII", b"Xcur", 16, 0x10000, 1)
    toc = struct.pack("<III", image_type, size, 16 + 12)
    image = struct.pack("<IIIIIIIII", 36, image_type, size, 1, 1, 1, 0, 0, 0) + \
        struct.pack("<I", 0)
    first = os.path.join(cursors, CURSOR_NAMES[0])
    with open(first, "wb") as f:
        f.write(header + toc + image)
    os.chmod(first, 0o644)
    for name in CURSOR_NAMES[1:]:
        os.symlink(CURSOR_NAMES[0], os.path.join(cursors, name))
    return icons


def _read_line(process, timeout):
    """A line of the process's output, or None after `timeout` seconds."""
    result = []
    reader = threading.Thread(target=lambda: result.append(process.stdout.readline()),
                              daemon=True)
    reader.start()
    reader.join(timeout)
    return result[0].strip() if result else None


def _kill_processes_using(runtime):
    """Kills every process whose environment names this runtime folder."""
    needle = f"XDG_RUNTIME_DIR={runtime}".encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if needle in environ:
            try:
                os.kill(int(entry), signal.SIGKILL)
            except ProcessLookupError:
                pass


def hosted_sway(test, outputs):
    """A Sway whose `outputs` (x, y[, width, height]) are windows of a
    headless host sway, both closed when the test ends."""
    host = Sway(config='for_window [app_id="wlroots"] floating enable\n').open()
    test.addCleanup(host.close)
    sway = Sway(positions=outputs, host=host).open()
    test.addCleanup(sway.close)
    return sway


class SwayTestCase(unittest.TestCase):
    """One Sway, self.sway, for all cases of a class; with fresh_settings
    every case starts without a settings file."""

    fresh_settings = False
    xwayland = False
    sway_config = ""  # lines added to sway's configuration

    @classmethod
    def setUpClass(cls):
        cls.sway = Sway(xwayland=cls.xwayland, config=cls.sway_config).open()
        # Also when a subclass's setUpClass fails after this.
        cls.addClassCleanup(cls.sway.close)

    def setUp(self):
        if self.fresh_settings:
            self.sway.remove_settings()


# --- screenshots and ladybugs on them ----------------------------------------

class Screenshot:
    """An RGB image of the output."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb

    @classmethod
    def from_ppm(cls, data):
        # "P6\n<width> <height>\n<max>\n" then the pixels.
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise HarnessError("grim wrote no 8-bit PPM image")
        width, height = int(fields[1]), int(fields[2])
        return cls(width, height, data[at + 1:at + 1 + width * height * 3])

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.rgb[at:at + 3])

    def region(self, x, y, width, height):
        """The RGB bytes of a rectangle (which must lie inside the image)."""
        rows = []
        for row in range(y, y + height):
            at = (row * self.width + x) * 3
            rows.append(self.rgb[at:at + width * 3])
        return b"".join(rows)

    def painted(self, rect, colour):
        """A copy with the rectangle (x, y, width, height) filled with `colour`."""
        x, y, width, height = rect
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + width), min(self.height, y + height)
        rgb = bytearray(self.rgb)
        fill = _rgb_bytes(colour) * max(0, x1 - x0)
        for row in range(y0, y1):
            at = (row * self.width + x0) * 3
            rgb[at:at + len(fill)] = fill
        return Screenshot(self.width, self.height, bytes(rgb))

    def is_plain(self, colour):
        return self.rgb == _rgb_bytes(colour) * (self.width * self.height)

    def differing_boxes(self, colour):
        """Bounding boxes (x, y, width, height) of the groups of pixels that
        differ from `colour`, 8-connected, largest first."""
        plain = _rgb_bytes(colour)
        width = self.width
        differing = set()
        row_plain = plain * width
        for y in range(self.height):
            row = self.rgb[y * width * 3:(y + 1) * width * 3]
            if row == row_plain:
                continue
            for x in range(width):
                if row[x * 3:x * 3 + 3] != plain:
                    differing.add((x, y))
        boxes = []
        while differing:
            stack = [differing.pop()]
            x0 = x1 = stack[0][0]
            y0 = y1 = stack[0][1]
            while stack:
                x, y = stack.pop()
                x0, x1, y0, y1 = min(x0, x), max(x1, x), min(y0, y), max(y1, y)
                for dx in (-1, 0, 1):
                    for dy in (-1, 0, 1):
                        neighbour = (x + dx, y + dy)
                        if neighbour in differing:
                            differing.remove(neighbour)
                            stack.append(neighbour)
            boxes.append((x0, y0, x1 - x0 + 1, y1 - y0 + 1))
        boxes.sort(key=lambda b: -b[2] * b[3])
        return boxes


def _rgb_bytes(colour):
    return bytes(((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF))


def _div255(value):
    # pixman's rounding division by 255, as sway's pixman renderer blends.
    value += 0x80
    return (value + (value >> 8)) >> 8


class LadybugFinder:
    """Finds ladybugs on screenshots by their exact pixels: every frame image
    the core composes, drawn with per-pixel alpha over the background."""

    def __init__(self, background=BACKGROUND, density=1):
        self.background = background
        self.density = density
        self._by_box_size = {}
        self.frames = composed_frames(density)
        back = ((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF)
        # What the background adds to a colour channel under each alpha.
        under = [bytes(_div255(b * (255 - alpha)) for alpha in range(256)) for b in back]
        for frame in self.frames:
            px = frame.pixels  # premultiplied blue, green, red, alpha
            count = frame.width * frame.height
            alpha = px[3::4]
            expected = bytearray(count * 3)
            for c in range(3):  # red, green, blue
                # Premultiplied, a channel never exceeds its alpha, so the
                # sum stays within a byte: whole planes add as one number.
                plane = int.from_bytes(px[2 - c::4], "big") + \
                    int.from_bytes(alpha.translate(under[c]), "big")
                expected[c::3] = plane.to_bytes(count, "big")
            shown = Screenshot(frame.width, frame.height, bytes(expected))
            # Found by its largest group of pixels; the rest (a detached
            # antenna tip, say) is checked with the whole frame.
            box = shown.differing_boxes(background)[0]
            self._by_box_size.setdefault(box[2:], []).append((frame, box[:2], shown.rgb))

    def find(self, screenshot):
        """(ladybugs, strangers): each ladybug (x, y, frame) whose window's
        top-left corner is at x, y and whose pixels are exactly the frame's
        over the background; strangers are boxes of other differing pixels
        (ladybugs overlapping each other, or anything else)."""
        ladybugs, strangers = [], []
        for box in screenshot.differing_boxes(self.background):
            if any(_inside(box, (x, y, f.width, f.height)) for x, y, f in ladybugs):
                continue
            match = self._match(screenshot, box)
            if match:
                ladybugs.append(match)
            else:
                strangers.append(box)
        strangers = [box for box in strangers
                     if not any(_inside(box, (x, y, f.width, f.height)) for x, y, f in ladybugs)]
        return ladybugs, strangers

    def _match(self, screenshot, box):
        x, y, width, height = box
        for frame, (left, top), rgb in self._by_box_size.get((width, height), []):
            fx, fy = x - left, y - top
            if fx < 0 or fy < 0 or fx + frame.width > screenshot.width or \
                    fy + frame.height > screenshot.height:
                continue
            if screenshot.region(fx, fy, frame.width, frame.height) == rgb:
                return fx, fy, frame
        return None


def _inside(box, rect):
    return rect[0] <= box[0] and rect[1] <= box[1] and \
        box[0] + box[2] <= rect[0] + rect[2] and box[1] + box[3] <= rect[1] + rect[3]


_FINDERS = {}


def ladybug_finder(density=1):
    """One LadybugFinder a density for the process (composing its frames
    takes seconds)."""
    if density not in _FINDERS:
        _FINDERS[density] = LadybugFinder(density=density)
    return _FINDERS[density]


def require_wayland_platform():
    """Skips the calling suite when the program under test has no Wayland
    platform (its --help names no --platform choice)."""
    from sessionharness import program_path
    result = subprocess.run([program_path(), "--help"], capture_output=True, text=True,
                            timeout=DEFAULT_TIMEOUT, stdin=subprocess.DEVNULL, check=False)
    if "--platform" not in result.stdout + result.stderr:
        raise unittest.SkipTest("this build of the program has no Wayland platform")


def wait_for_ladybugs(sway, count, timeout=20.0, ignore=None, output="", density=1):
    """Waits for a screenshot of the output showing exactly `count` ladybugs
    drawn at that density apart from each other and nothing else (outside
    the rectangle `ignore`); returns them as (x, y, frame)."""
    finder = ladybug_finder(density)
    seen = []

    def look():
        shot = sway.screenshot(output)
        if ignore:
            shot = shot.painted(ignore, sway.background)
        ladybugs, strangers = finder.find(shot)
        seen[:] = [len(ladybugs), strangers[:3]]
        return ladybugs if len(ladybugs) == count and not strangers else None

    try:
        return wait_until(look, timeout=timeout, interval=0.1, what=f"{count} ladybugs")
    except HarnessError as error:
        raise HarnessError(f"{error}; last seen {seen[0]} ladybugs and other "
                           f"pixels in {seen[1]}") from None


def opaque_point(frame):
    """A fully opaque pixel of the frame near its middle, as (x, y) inside it."""
    middle_x, middle_y = frame.width // 2, frame.height // 2
    best = None
    for y in range(frame.height):
        for x in range(frame.width):
            if frame.pixels[(y * frame.width + x) * 4 + 3] == 255:
                distance = (x - middle_x) ** 2 + (y - middle_y) ** 2
                if best is None or distance < best[0]:
                    best = (distance, x, y)
    return best[1], best[2]


def _read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def transparent_point(frame):
    """A fully transparent pixel of the frame, inside its rectangle and at
    least two pixels from any pixel that is not, as (x, y) inside it."""
    alpha = lambda x, y: frame.pixels[(y * frame.width + x) * 4 + 3]
    for y in range(2, frame.height - 2):
        for x in range(2, frame.width - 2):
            if all(alpha(x + dx, y + dy) == 0 for dx in range(-2, 3) for dy in range(-2, 3)):
                return x, y
    raise AssertionError(f"{frame} has no transparent spot")
