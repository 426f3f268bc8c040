"""Harness for end-to-end tests on a real X server.

Every test talks to real parts: Xvfb (always with -noreset; without it about
one new connection in a hundred fails when the last client leaves), picom as
the compositing manager, openbox where stacking and task-bar state matter, i3
where a tiling window manager matters, and the X utilities (xdotool, xprop, xwininfo) to drive and to look.

Typical use:

    from x11harness import Desktop

    class MyTest(unittest.TestCase):
        def test_something(self):
            with Desktop(compositor=True, window_manager=True) as desk:
                desk.write_settings("Flies=3\\n")
                program = desk.start(DOTWANDER, "/s")
                windows = desk.wait_for_windows("^frmPngFly", count=3)
                desk.xdotool("key", "a")
                self.assertEqual(program.wait_exit(), 0)

or, with one Desktop for all cases of a class, DesktopTestCase.

Each Desktop has its own display (a free number taken with Xvfb's lock
file, so tests may run in parallel), its own XDG_CONFIG_HOME and
XDG_RUNTIME_DIR in a temporary folder, and stops everything it started,
however the test ends. Every wait has a timeout, so nothing can hang.
A Desktop is a sessionharness.Session; the environment it reads is
described there.
"""

import os
import random
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from sessionharness import DEFAULT_TIMEOUT, HarnessError, Session, tool_path, wait_until

# The names of the ladybug windows, as xdotool searches them.
FLY = "^frmPngFly[0-9]+$"


class Desktop(Session):
    """A virtual X desktop with an optional compositor and window manager
    (window_manager: False, True or "openbox", or "i3")."""

    def __init__(self, width=1024, height=768, compositor=False, window_manager=False):
        super().__init__()
        self.width = width
        self.height = height
        self._want_compositor = compositor
        self._want_window_manager = window_manager
        self._xvfb = None
        self._picom = None
        self._window_manager = None
        self.display = None

    # --- life -----------------------------------------------------------
    def _start(self):
        self.workdir = tempfile.mkdtemp(prefix="dotwander-e2e-")
        self.config_home = os.path.join(self.workdir, "config")
        runtime = os.path.join(self.workdir, "runtime")
        os.makedirs(self.config_home)
        os.makedirs(runtime, mode=0o700)
        self._start_server()
        self.env = dict(os.environ)
        self.env.update(DISPLAY=self.display, XDG_CONFIG_HOME=self.config_home,
                        XDG_RUNTIME_DIR=runtime, HOME=self.workdir, LC_ALL="C.UTF-8")
        # A desktop session around the tests (a session bus, a Wayland
        # session's idle monitor) must not reach the program.
        for name in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "DBUS_SESSION_BUS_ADDRESS",
                     "QT_QPA_PLATFORM", "DOTWANDER_TICK_STATS"):
            self.env.pop(name, None)
        if self._want_window_manager:
            self.start_window_manager(
                "openbox" if self._want_window_manager is True else self._want_window_manager)
        if self._want_compositor:
            self.start_compositor()

    def _start_server(self):
        # Xvfb's own choice of a free display (-displayfd) takes no lock file,
        # and two servers choosing at once can spoil each other's sockets;
        # a number from a wide range with Xvfb's lock file is safe.
        rng = random.Random(os.getpid() ^ time.monotonic_ns())
        for _ in range(20):
            number = rng.randrange(200, 900)
            if os.path.exists(f"/tmp/.X{number}-lock") or \
                    os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            self._xvfb = subprocess.Popen(
                ["Xvfb", f":{number}", "-noreset", "-nolisten", "tcp",
                 "-screen", "0", f"{self.width}x{self.height}x24"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                start_new_session=True)
            self.display = f":{number}"
            if self._server_answers():
                return
            self._stop(self._xvfb)
            self._xvfb = None
        raise HarnessError("Xvfb did not start on any display")

    def _server_answers(self):
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while self._xvfb.poll() is None and time.monotonic() < deadline:
            probe = subprocess.run(["xprop", "-display", self.display, "-root", "-notype",
                                    "_NET_SUPPORTING_WM_CHECK"], stdin=subprocess.DEVNULL,
                                   capture_output=True, check=False)
            if probe.returncode == 0:
                # A server that lost the display to another one has ended by
                # now; the answer then came from the other.
                return self._xvfb.poll() is None
            time.sleep(0.05)
        return False

    def close(self):
        self.kill_programs()
        self.stop_compositor()
        self.stop_window_manager()
        self._stop(self._xvfb)
        self._xvfb = None
        if self.workdir:
            shutil.rmtree(self.workdir, ignore_errors=True)
            self.workdir = None

    @staticmethod
    def _stop(process):
        if process is None or process.poll() is not None:
            return
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(timeout=5)

    # --- compositor and window manager -----------------------------------
    def compositor_running(self):
        return self._selection_owned("_NET_WM_CM_S0")

    def start_compositor(self):
        """picom with the xrender backend, no shadows, no fading."""
        if self._picom is not None:
            return
        self._picom = subprocess.Popen(
            ["picom", "--backend", "xrender", "--config", "/dev/null", "--no-fading-openclose"],
            env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        wait_until(self.compositor_running, what="picom to own _NET_WM_CM_S0")

    def stop_compositor(self):
        if self._picom is None:
            return
        self._stop(self._picom)
        self._picom = None
        if self._xvfb is not None:
            wait_until(lambda: not self.compositor_running(), what="picom to let go")

    def start_window_manager(self, name="openbox"):
        """openbox (stacking) or i3 (tiling), each with a configuration of
        its own: one desktop; for i3 no bar and no focus following the
        pointer."""
        if name == "openbox":
            config = os.path.join(self.workdir, "openbox-rc.xml")
            with open(config, "w", encoding="utf-8") as f:
                f.write('<?xml version="1.0"?><openbox_config '
                        'xmlns="http://openbox.org/3.4/rc"><desktops><number>1</number>'
                        '</desktops></openbox_config>\n')
            command = ["openbox", "--sm-disable", "--config-file", config]
        elif name == "i3":
            config = os.path.join(self.workdir, "i3-config")
            with open(config, "w", encoding="utf-8") as f:
                f.write("# i3 config file (v4)\nfont fixed\nfocus_follows_mouse no\n")
            command = ["i3", "-c", config]
        else:
            raise HarnessError(f"unknown window manager {name!r}")
        self._window_manager = subprocess.Popen(
            command, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        wait_until(lambda: self.root_property("_NET_SUPPORTING_WM_CHECK"),
                   what=f"{name} to start")

    def stop_window_manager(self):
        self._stop(self._window_manager)
        self._window_manager = None

    def _selection_owned(self, selection):
        # The X utilities cannot name a selection's owner; the probe can.
        probe = self.run([tool_path("x11_probe"), "owner", selection], check=False)
        return probe.returncode == 0 and probe.stdout.strip() not in ("", "0")

    # --- resources ----------------------------------------------------------
    def merge_resources(self, text):
        """Adds X resources (e.g. "Xft.dpi: 192", what desktops set for
        200 %) for programs started from now on."""
        subprocess.run(["xrdb", "-merge"], input=text, text=True, env=self.env, check=True,
                       timeout=DEFAULT_TIMEOUT, capture_output=True)

    # --- looking at windows ------------------------------------------------
    def xdotool(self, *args, check=True):
        return self.run(["xdotool", *map(str, args)], check=check).stdout

    def search(self, name_regex, only_visible=False):
        """Window ids whose name matches the regular expression."""
        args = ["xdotool", "search"]
        if only_visible:
            args.append("--onlyvisible")
        result = self.run(args + ["--name", name_regex], check=False)
        return [int(w) for w in result.stdout.split()]

    def wait_for_windows(self, name_regex, count, timeout=DEFAULT_TIMEOUT, only_visible=True):
        """Waits until exactly `count` matching windows exist and returns their ids."""
        return wait_until(lambda: (lambda ids: ids if len(ids) == count else None)(
            self.search(name_regex, only_visible)), timeout,
            what=f"{count} windows named {name_regex}")

    def window_info(self, window):
        """xwininfo's facts: x, y, width, height, depth, map_state."""
        out = self.run(["xwininfo", "-id", str(window)]).stdout
        info = {}
        for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                           ("width", "Width"), ("height", "Height"), ("depth", "Depth")):
            match = re.search(rf"^\s*{label}:\s*(-?\d+)", out, re.M)
            info[key] = int(match.group(1)) if match else None
        match = re.search(r"Map State:\s*(\w+)", out)
        info["map_state"] = match.group(1) if match else None
        return info

    def top_level(self, window):
        """The root's child that holds the window (its frame under a
        reparenting window manager)."""
        while True:
            out = self.run(["xwininfo", "-id", str(window), "-children"]).stdout
            match = re.search(r"Parent window id: (0x[0-9a-f]+)( \(the root window\))?", out)
            if match is None or match.group(2):
                return window
            window = int(match.group(1), 16)

    def stacking_order(self, windows):
        """The windows, bottom to top, as their top-level windows are
        stacked."""
        out = self.run(["xwininfo", "-root", "-children"]).stdout
        # xwininfo lists the root's children from the top down.
        children = [int(m.group(1), 16) for m in re.finditer(r"^\s+(0x[0-9a-f]+)", out, re.M)]
        children.reverse()
        at = {window: children.index(self.top_level(window)) for window in windows}
        return sorted(windows, key=at.get)

    def window_name(self, window):
        return self.xdotool("getwindowname", window).strip()

    def window_names(self, windows):
        """The names of those of the windows that still exist, by window:
        one destroyed since it was found is left out, any other failure
        raises."""
        names = {}
        for window in windows:
            result = self.run(["xdotool", "getwindowname", window], check=False)
            if result.returncode == 0:
                names[window] = result.stdout.strip()
            elif not _bad_window(result.stderr, window):
                result.check_returncode()
        return names

    def property_atoms(self, window, name):
        """The atoms of an ATOM-list property of a window (e.g. _NET_WM_STATE)."""
        out = self.run(["xprop", "-id", str(window), "-notype", name], check=False).stdout
        if "=" not in out:
            return []
        return [atom.strip() for atom in out.split("=", 1)[1].split(",") if atom.strip()]

    def root_property(self, name):
        """The root window's property as xprop prints its value, or None."""
        out = self.run(["xprop", "-root", "-notype", name], check=False).stdout.strip()
        # "NAME = value" for most types, "NAME: window id # 0x..." for windows.
        match = re.match(r"^[^\s:=]+\s*(?:=|:)\s*(.*)$", out, re.S)
        if not match or "not found" in out or "no such atom" in out:
            return None
        return match.group(1).strip()

    def shape(self, window, kind):
        """The rectangles (x, y, w, h) of a window's input or bounding shape."""
        out = self.run([tool_path("x11_probe"), "shape", str(window), kind]).stdout
        return [tuple(int(v) for v in line.split()) for line in out.splitlines()]

    def pixels(self, x, y, width, height):
        """The screen's pixels as bytes, 4 a pixel: blue, green, red, unused."""
        return self.run([tool_path("x11_probe"), "pixels", x, y, width, height],
                        binary=True).stdout

    def backdrop(self, rgb):
        """A screen-sized window of one colour (0xRRGGBB) under everything."""
        return self._tool_window("x11_probe", "backdrop", f"{rgb:06x}")

    def ladybug_window(self, x, y, width, height, density):
        """One ladybug window shown by the program's X11 backend at desktop
        point x, y, with an opaque disc filling a picture of the size and
        density given."""
        return self._tool_window("x11_ladybug_window", x, y, width, height, density)

    def _tool_window(self, tool, *args):
        # The window lasts as long as the tool's stdin is open.
        process = subprocess.Popen([tool_path(tool), *map(str, args)],
                                   env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        line = process.stdout.readline().decode()
        if not line.startswith("ready"):
            raise HarnessError(f"{tool} {' '.join(map(str, args))} did not start")
        self._programs.append(_Popened(process))
        return int(line.split()[1])


def _bad_window(xlib_error, window):
    """Whether Xlib's error report says that the request failed because
    this very window does not exist (any more)."""
    match = re.search(r"Resource id in failed request:\s*(0x[0-9a-f]+)", xlib_error)
    return "BadWindow" in xlib_error and match is not None and int(match.group(1), 16) == window


class DesktopTestCase(unittest.TestCase):
    """One Desktop, self.desk, for all cases of a class, set up as the class
    attributes say; with fresh_settings every case starts without a
    settings file."""

    compositor = False
    window_manager = False
    fresh_settings = False

    @classmethod
    def make_desktop(cls):
        return Desktop(compositor=cls.compositor, window_manager=cls.window_manager)

    @classmethod
    def setUpClass(cls):
        cls.desk = cls.make_desktop().open()

    @classmethod
    def tearDownClass(cls):
        cls.desk.close()

    def setUp(self):
        if self.fresh_settings:
            self.desk.remove_settings()


class _Popened:
    """Lets Desktop.close() stop a process started without Program."""

    def __init__(self, process):
        self.process = process

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=5)
        for stream in (self.process.stdin, self.process.stdout):
            if stream:
                stream.close()
