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

The other harnesses build on what is here: Session (a place programs are
started in, with a settings file), StartedOrClosed (a start that fails
half-way leaves nothing running) and the ways to end a process.

Environment read here (ctest sets them):
    DOTWANDER_EXE         the program under test (dotwander, or the Windows build's)
    DOTWANDER_E2E_TOOLS   folder of the test tools (x11_probe, compose_frames)
    DOTWANDER_EMULATOR    set when the program and the tools run under an
                          emulator (the arm64 build under qemu-user): every
                          wait, and every "still running after" check, is
                          EMULATION_SLOWDOWN times as long
"""

import contextlib
import os
import random
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

DEFAULT_TIMEOUT = 10.0
# The names of the ladybug windows, as xdotool searches them.
FLY = "^frmPngFly[0-9]+$"

# qemu-user runs the arm64 program several times slower than the machine
# runs the amd64 one (Qt's start alone takes 2 to 4 s on a busy machine).
EMULATED = bool(os.environ.get("DOTWANDER_EMULATOR"))
EMULATION_SLOWDOWN = 5.0


def emulated(program, *args):
    """The command that runs a program built for the machine under test:
    through the emulator when there is one."""
    if not EMULATED:
        return [program, *args]
    path = program if "/" in program else shutil.which(program) or program
    return [*shlex.split(os.environ["DOTWANDER_EMULATOR"]), path, *args]


def scaled(seconds):
    """A wait of `seconds` for the native program, made as long as the same
    work takes the program under test."""
    return seconds * EMULATION_SLOWDOWN if EMULATED else seconds


class HarnessError(AssertionError):
    """Something the harness waited for did not happen in time."""


def wait_until(predicate, timeout=DEFAULT_TIMEOUT, interval=0.05, what="condition"):
    """Calls predicate until it returns a true value, which is returned."""
    timeout = scaled(timeout)
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


def program_path():
    """The program under test."""
    path = os.environ.get("DOTWANDER_EXE", "")
    if not os.access(path, os.X_OK):
        raise HarnessError(f"DOTWANDER_EXE={path!r} is not an executable")
    return path


def tool_path(name):
    """The path of a test tool built beside the tests."""
    folder = os.environ.get("DOTWANDER_E2E_TOOLS", "")
    path = os.path.join(folder, name)
    if not os.access(path, os.X_OK):
        raise HarnessError(f"test tool {name} not found in DOTWANDER_E2E_TOOLS={folder!r}")
    return path


class Program:
    """A process started on the desktop; its output is collected in files."""

    def __init__(self, args, env, workdir):
        self.args = list(args)
        self._stdout_path = os.path.join(workdir, f"stdout-{time.monotonic_ns()}")
        self._stderr_path = self._stdout_path.replace("stdout-", "stderr-")
        with open(self._stdout_path, "wb") as out, open(self._stderr_path, "wb") as err:
            self.process = subprocess.Popen(self.args, env=env, stdin=subprocess.DEVNULL,
                                            stdout=out, stderr=err, start_new_session=True)

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """The exit code; fails (and kills the process) when it does not end in time."""
        timeout = scaled(timeout)
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise HarnessError(f"{self.args} did not end within {timeout:.1f} s") from None

    def stays_running(self, seconds):
        """True when the process is still running after `seconds`."""
        try:
            self.process.wait(timeout=scaled(seconds))
            return False
        except subprocess.TimeoutExpired:
            return True

    def send_signal(self, number):
        if self.running():
            self.process.send_signal(number)

    def kill(self):
        if self.running():
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(timeout=5)

    def stdout(self):
        with open(self._stdout_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stderr(self):
        with open(self._stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()


def end_process_group(process):
    """Ends a process started in a session of its own (start_new_session)
    with everything of its group: SIGTERM to the group, up to 5 s for the
    process to end, then SIGKILL to whatever of the group is left."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    if process.poll() is None:
        process.wait(timeout=5)


def end_after_input_closed(process):
    """Ends a tool that ends when its standard input closes; killed when it
    does not within 5 s."""
    if process.poll() is not None:
        return
    process.stdin.close()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=5)


@contextlib.contextmanager
def closed_on_failure(thing):
    """Closes `thing` when the block fails, and lets the failure go on: a
    start that fails half-way leaves nothing of it running. thing.close()
    must cope with a start that stopped anywhere."""
    try:
        yield thing
    except BaseException:
        thing.close()
        raise


class StartedOrClosed:
    """Processes started by `_start` and ended by `close`, started by open()
    or on entering a `with` block: a start that fails half-way leaves
    nothing running."""

    def open(self):
        with closed_on_failure(self):
            self._start()
        return self

    def __enter__(self):
        return self.open()

    def __exit__(self, *exc):
        self.close()
        return False

    def _start(self):
        raise NotImplementedError

    def close(self):
        raise NotImplementedError


class Session(StartedOrClosed):
    """A place programs are started in once open: `env` is theirs,
    `workdir` holds their output and `config_home` their settings file.
    Every program started is killed by kill_programs() or close()."""

    def __init__(self):
        self._programs = []
        self.workdir = None
        self.config_home = None
        self.env = None

    def start(self, *args, extra_env=None):
        env = dict(self.env)
        if extra_env:
            env.update(extra_env)
        program = Program(args, env, self.workdir)
        self._programs.append(program)
        return program

    def run(self, args, check=True, timeout=DEFAULT_TIMEOUT, binary=False):
        """Runs a short command in the session and returns its CompletedProcess."""
        return subprocess.run([str(a) for a in args], env=self.env, check=check,
                              timeout=scaled(timeout),
                              stdin=subprocess.DEVNULL, capture_output=True, text=not binary)

    def kill_programs(self):
        """Kills every program started so far."""
        for program in self._programs:
            program.kill()
        self._programs = []

    # --- settings ----------------------------------------------------------
    @property
    def settings_path(self):
        return os.path.join(self.config_home, "DotwanderSaver.conf")

    def remove_settings(self):
        if os.path.exists(self.settings_path):
            os.remove(self.settings_path)

    def write_settings(self, text):
        with open(self.settings_path, "w", encoding="utf-8") as f:
            f.write(text)

    def read_settings(self):
        """The settings file's text, or None when there is none."""
        try:
            with open(self.settings_path, encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def settings_values(self):
        """The top-level keys of the settings file as a dict."""
        values = {}
        for line in (self.read_settings() or "").splitlines():
            if line.startswith("["):
                break
            if "=" in line and not line.lstrip().startswith((";", "#")):
                key, value = line.split("=", 1)
                values[key.strip()] = value.strip()
        return values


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
        # The backdrop lasts as long as its stdin is open.
        process = subprocess.Popen([tool_path("x11_probe"), "backdrop", f"{rgb:06x}"],
                                   env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        line = process.stdout.readline().decode()
        if not line.startswith("ready"):
            raise HarnessError("the backdrop did not start")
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


# --- frame images ------------------------------------------------------------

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


def composed_frames():
    """Every frame image a ladybug can show, for both sizes and all shades."""
    data = subprocess.run([tool_path("compose_frames")], check=True, capture_output=True,
                          timeout=scaled(60)).stdout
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
