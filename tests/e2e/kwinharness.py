"""Harness for end-to-end tests on KDE's compositor: a headless kwin_wayland
(its virtual backend, OpenGL compositing on the software rasteriser) with
one or more outputs of a chosen size and scale, no lock screen, and a
session bus of its own that its screenshots are asked for on.

The kwin_wayland installed carries a file capability that this kind of
machine refuses to execute, so a plain copy of it runs, as root. The
clients (the program under test and the tools) run with the same
XDG_RUNTIME_DIR and WAYLAND_DISPLAY, without DISPLAY.

Typical use:

    from kwinharness import Kwin

    with Kwin(scale=1.5) as kwin:
        kwin.write_settings("Flies=1\\n")
        program = kwin.start(DOTWANDER, "/s")
        shot = kwin.screenshot()     # physical pixels of the first output
        kwin.keys(KEY_A)
        assert program.wait_exit() == 0

or, with one KWin for all cases of a class, KwinTestCase, which skips its
suite where kwin_wayland is not installed.

What drives and what looks: `kwin_fake_input` (a test tool speaking KWin's
fake input protocol, kept open for the whole session) and KWin's
org.kde.KWin.ScreenShot2 D-Bus interface, which writes the raw pixels of a
screen into a pipe.

Everything started here is stopped, and the temporary folder removed,
however the test ends; every wait has a timeout.

Environment read here (ctest sets both):
    DOTWANDER_EXE         the program under test
    DOTWANDER_E2E_TOOLS   folder of the test tools
"""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

from gnomeharness import SYSTEM_PYTHON, SessionBus
from sessionharness import (DEFAULT_TIMEOUT, HarnessError, Session, end_process_group, scaled,
                            tool_path, wait_until)
from waylandharness import LineTool, Screenshot, _kill_processes_using

KWIN = "/usr/bin/kwin_wayland"
WIDTH, HEIGHT = 1280, 1024
# KWin without a desktop shell shows nothing behind the windows.
BACKGROUND = 0x000000
KEY_A = 30  # evdev
SOCKET = "wayland-kwin"
SCREENSHOT_SERVICE = "org.kde.KWin.ScreenShot2"
SCREENSHOT_TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tools",
                               "kwin_screenshot.py")

# QImage::Format values KWin may write, by the order of the bytes in memory
# on a little-endian machine.
_QIMAGE_BYTE_ORDER = {
    4: "bgrx",   # Format_RGB32
    5: "bgra",   # Format_ARGB32
    6: "bgra",   # Format_ARGB32_Premultiplied
    16: "rgbx",  # Format_RGBX8888
    17: "rgba",  # Format_RGBA8888
    18: "rgba",  # Format_RGBA8888_Premultiplied
}


def require_kwin():
    """Skips the calling suite when kwin_wayland, or what its screenshots
    are asked for with, is missing."""
    if not os.access(KWIN, os.X_OK):
        raise unittest.SkipTest(f"{KWIN} is not installed (Debian package kwin-wayland)")
    if not shutil.which("dbus-daemon"):
        raise unittest.SkipTest("dbus-daemon is not installed")
    if subprocess.run([SYSTEM_PYTHON, "-c", "import dbus"], capture_output=True,
                      timeout=DEFAULT_TIMEOUT, check=False).returncode != 0:
        raise unittest.SkipTest("python3-dbus is not installed")


class Kwin(Session):
    """A headless kwin_wayland with `outputs` outputs of WIDTH x HEIGHT
    logical pixels at `scale`, and a fake input device on its seat."""

    def __init__(self, scale=1.0, outputs=1):
        super().__init__()
        self.scale = scale
        self.outputs = outputs
        self.width, self.height = WIDTH, HEIGHT
        self.background = BACKGROUND
        self._bus = None
        self._kwin = None
        self._kwin_log = None
        self._input = None
        self.runtime = None

    # --- life -------------------------------------------------------------
    def _start(self):
        self.workdir = tempfile.mkdtemp(prefix="dotwander-kwin-")
        self.runtime = os.path.join(self.workdir, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.config_home = os.path.join(self.workdir, "config")
        os.makedirs(self.config_home)
        # KWin writes settings of its own: apart from the program's.
        kwin_config = os.path.join(self.workdir, "kwin-config")
        os.makedirs(kwin_config)
        kwin = os.path.join(self.workdir, "kwin_wayland")
        shutil.copy(KWIN, kwin)  # without its file capability
        self._bus = SessionBus()
        kwin_env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "HOME": self.workdir,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": kwin_config,
            "DBUS_SESSION_BUS_ADDRESS": self._bus.address,
            "KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1",
            "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1",
            "LC_ALL": "C.UTF-8",
        }
        # --width and --height are logical pixels: KWin makes the outputs
        # `scale` times as many physical ones.
        args = [kwin, "--virtual", "--width", str(WIDTH), "--height", str(HEIGHT),
                "--no-lockscreen", "--socket", SOCKET]
        if self.scale != 1:
            args += ["--scale", f"{self.scale:g}"]
        if self.outputs != 1:
            args += ["--output-count", str(self.outputs)]
        self._kwin_log = open(os.path.join(self.workdir, "kwin.log"), "wb")
        self._kwin = subprocess.Popen(args, env=kwin_env, stdin=subprocess.DEVNULL,
                                      stdout=self._kwin_log, stderr=subprocess.STDOUT,
                                      start_new_session=True)
        # Its screenshot service is among the last things it sets up.
        wait_until(self._screenshots_offered, timeout=30, interval=0.1,
                   what="KWin's screenshot service")
        self.env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DOTWANDER_TICK_STATS",
                     "SWAYSOCK", "I3SOCK", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
                     "DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop(name, None)
        self.env.update(WAYLAND_DISPLAY=SOCKET, XDG_RUNTIME_DIR=self.runtime,
                        XDG_CONFIG_HOME=self.config_home, HOME=self.workdir, LC_ALL="C.UTF-8")
        self._input = LineTool([tool_path("kwin_fake_input")], self.env, "ready")

    def _screenshots_offered(self):
        if self._kwin.poll() is not None:
            raise HarnessError(f"kwin_wayland ended at start: {self.kwin_log()}")
        if not os.path.exists(os.path.join(self.runtime, SOCKET)):
            return False
        answer = self._bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus.NameHasOwner",
                                f"string:{SCREENSHOT_SERVICE}", check=False)
        return "boolean true" in answer.stdout

    def kwin_log(self):
        try:
            with open(os.path.join(self.workdir, "kwin.log"), encoding="utf-8",
                      errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""

    def close(self):
        self.kill_programs()
        if self._input is not None:
            self._input.close()
            self._input = None
        if self._kwin is not None:
            end_process_group(self._kwin)
            self._kwin = None
        if self._kwin_log is not None:
            self._kwin_log.close()
            self._kwin_log = None
        if self._bus is not None:
            self._bus.close()
            self._bus = None
        if self.runtime:
            # Whatever KWin started in a session of its own.
            _kill_processes_using(self.runtime)
        if self.workdir:
            shutil.rmtree(self.workdir, ignore_errors=True)
            self.workdir = None

    # --- input ----------------------------------------------------------------
    def keys(self, *codes):
        """Presses and releases each evdev key code in turn."""
        self._input.send("key " + " ".join(str(c) for c in codes))

    def pointer_to(self, x, y):
        """To a point of the layout, in logical pixels."""
        self._input.send(f"moveto {x} {y}")

    def pointer_by(self, dx, dy):
        self._input.send(f"move {dx} {dy}")

    # --- looking ------------------------------------------------------------------
    def screenshot(self, output=0):
        """The output (Virtual-0, Virtual-1, ... in KWin's order) at its
        physical resolution, as a Screenshot (no cursor)."""
        return self._capture("screen", f"Virtual-{output}")

    def workspace_screenshot(self):
        """Every output at once, at the largest scale among them."""
        return self._capture("workspace")

    def _capture(self, *what):
        # A unix file descriptor goes over D-Bus only through python3-dbus,
        # which exists for Debian's interpreter alone.
        done = subprocess.run([SYSTEM_PYTHON, SCREENSHOT_TOOL, self._bus.address, *what],
                              stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=scaled(2 * DEFAULT_TIMEOUT), check=False)
        if done.returncode != 0:
            raise HarnessError(f"no screenshot from KWin: {done.stderr.decode(errors='replace')}")
        description, _, pixels = done.stdout.partition(b"\n")
        return _screenshot_of(json.loads(description), pixels)


def _screenshot_of(description, data):
    """A Screenshot of the raw image KWin wrote, as `description` says
    (type "raw", width, height, stride, format: a QImage::Format)."""
    if description.get("type") != "raw":
        raise HarnessError(f"KWin's screenshot is not raw pixels: {description}")
    width, height = description["width"], description["height"]
    stride, image_format = description["stride"], description["format"]
    order = _QIMAGE_BYTE_ORDER.get(image_format)
    if order is None:
        raise HarnessError(f"KWin's screenshot has an unknown QImage format {image_format}")
    if len(data) < stride * height:
        raise HarnessError(f"KWin wrote {len(data)} bytes of a {width}x{height} screenshot "
                           f"of stride {stride}")
    if stride != width * 4:
        data = b"".join(data[row * stride:row * stride + width * 4] for row in range(height))
    rgb = bytearray(width * height * 3)
    for channel, name in enumerate("rgb"):
        rgb[channel::3] = data[order.index(name):width * height * 4:4]
    return Screenshot(width, height, bytes(rgb))


class KwinTestCase(unittest.TestCase):
    """One Kwin, self.kwin, for all cases of a class; skipped where KWin is
    missing. `scale` is its outputs' scale."""

    scale = 1.0

    @classmethod
    def setUpClass(cls):
        require_kwin()
        cls.kwin = Kwin(scale=cls.scale).open()
        cls.addClassCleanup(cls.kwin.close)

