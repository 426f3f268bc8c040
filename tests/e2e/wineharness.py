"""Harness for end-to-end tests of Dotwander.scr under Wine on a real X server.

Builds on x11harness.Desktop (Xvfb with -noreset, openbox, picom) and adds
Wine: a prefix of the build's own with the crash dialog off, one warm
wineserver for the whole suite, the registry of that prefix, the probe
winprobe.exe that looks at the program's windows from inside Wine, and
pixel reads through libX11 (the x11harness tools are built only by the
Linux preset).

Under Wine, hiding a managed window without a window manager waits two
seconds for a state change that never comes, so every WineDesktop runs
openbox.

Environment read here (set by tests/CMakeLists.d/e2e-wine.cmake):
    DOTWANDER_SCR               the Dotwander.scr under test
    DOTWANDER_WINPROBE          winprobe.exe
    DOTWANDER_WINE_E2E_PREFIX   the Wine prefix for these tests
    DOTWANDER_WINE_ENV          tests/wine/wine-env.sh
"""

import ctypes
import ctypes.util
import json
import os
import subprocess
import sys
import unittest

from sessionharness import DEFAULT_TIMEOUT, HarnessError, wait_until
from waylandharness import Sway
from x11harness import Desktop, DesktopTestCase

SETTINGS_KEY = r"HKEY_CURRENT_USER\Software\DotwanderSaver"
DIALOG_TITLE = "Dotwander 1.0"
FLY_NAME_REGEX = "^frmPngFly"
# Each case's program gets this long to do what the case expects.
CASE_TIMEOUT = 15.0


def required_environment(name):
    value = os.environ.get(name)
    if not value:
        raise unittest.SkipTest(f"{name} is not set: run these tests through ctest")
    return value


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class XConnection:
    """The few libX11 calls the tests need that no command-line tool gives."""

    def __init__(self, display):
        self._x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XInternAtom.restype = ctypes.c_ulong
        self._x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self._x.XGetSelectionOwner.restype = ctypes.c_ulong
        self._x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self._x.XDefaultRootWindow.restype = ctypes.c_ulong
        self._x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self._x.XGetImage.restype = ctypes.POINTER(_XImage)
        self._x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                      ctypes.c_ulong, ctypes.c_int]
        self._x.XFree.argtypes = [ctypes.c_void_p]
        self._x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._display = self._x.XOpenDisplay(display.encode())
        if not self._display:
            raise HarnessError(f"cannot open display {display}")

    def close(self):
        if self._display:
            self._x.XCloseDisplay(self._display)
            self._display = None

    def selection_owned(self, name):
        atom = self._x.XInternAtom(self._display, name.encode(), 0)
        return self._x.XGetSelectionOwner(self._display, atom) != 0

    def pixels(self, window, x, y, width, height):
        """Rows of (blue, green, red, fourth byte) tuples of a window's
        contents (the root window: the screen as shown)."""
        if window is None:
            window = self._x.XDefaultRootWindow(self._display)
        all_planes, z_pixmap = 0xFFFFFFFF, 2
        image = self._x.XGetImage(self._display, window, x, y, width, height, all_planes,
                                  z_pixmap)
        if not image:
            raise HarnessError(f"cannot read the pixels of window {window:#x}")
        try:
            im = image.contents
            if im.bits_per_pixel != 32:
                raise HarnessError(f"unexpected {im.bits_per_pixel} bits a pixel")
            raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            return [[tuple(raw[row * im.bytes_per_line + 4 * col:
                               row * im.bytes_per_line + 4 * col + 4])
                     for col in range(im.width)] for row in range(im.height)]
        finally:
            self._x.XFree(im.data)
            self._x.XFree(image)


_QUIET = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
          "stderr": subprocess.DEVNULL}


class WineSession:
    """What Wine adds to a session with an X server (a Session subclass
    that this class comes before): the prefix, one warm wineserver, the
    program, the registry and winprobe. The subclass calls _init_wine()
    when made, _start_wine() once `env` names its X display, and
    _stop_wine() when it closes."""

    def _init_wine(self, dpi=96):
        self.dpi = dpi
        self.scr = required_environment("DOTWANDER_SCR")
        self.winprobe = required_environment("DOTWANDER_WINPROBE")
        # Another DPI gets a prefix of its own: the setting stays in the
        # prefix, and one left behind must not change the other tests.
        self.prefix = required_environment("DOTWANDER_WINE_E2E_PREFIX")
        if dpi != 96:
            self.prefix += f"-{dpi}dpi"
        self.wine_env_script = required_environment("DOTWANDER_WINE_ENV")
        self._settings_locked = False
        self._wine_started = False

    def _start_wine(self):
        self.env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEARCH="win64",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        # The prefix is built once (about half a minute) and kept.
        subprocess.run(["sh", "-c", '. "$1" && dotwander_wine_prefix_ready', "sh",
                        self.wine_env_script],
                       env=dict(self.env, DOTWANDER_WINEPREFIX=self.prefix), check=True,
                       timeout=180, stdin=subprocess.DEVNULL, capture_output=True)
        # A server left over from another display would put our windows
        # there; a warm one makes every case start in well under a second.
        subprocess.run(["wineserver", "-k"], env=self.env, check=False, timeout=30, **_QUIET)
        self._wine_started = True
        # The server stays behind as a daemon holding its output open: no pipes.
        subprocess.run(["wineserver", "-p"], env=self.env, check=True, timeout=30, **_QUIET)
        # The first program of a server may bring the prefix up to date
        # (new fonts, a newer Wine) and take long; let it happen here.
        subprocess.run(["wine", "reg", "query", r"HKEY_CURRENT_USER\Software"], env=self.env,
                       check=True, timeout=180, **_QUIET)
        if self.dpi != 96:
            # Wine reads the DPI of every monitor from the user's LogPixels
            # when its server starts.
            subprocess.run(["wine", "reg", "add", r"HKEY_CURRENT_USER\Control Panel\Desktop",
                            "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(self.dpi), "/f"],
                           env=self.env, check=True, timeout=60, **_QUIET)
            self._restart_wineserver()
        # The first program that needs the desktop window starts Wine's desktop
        # process, which inherits its output and holds it open: not one whose
        # output a case waits to read to its end (winprobe's).
        subprocess.run(["wine", self.winprobe, "windows", ""], env=self.env, check=True,
                       timeout=30, **_QUIET)

    def _restart_wineserver(self):
        subprocess.run(["wineserver", "-k"], env=self.env, check=False, timeout=30, **_QUIET)
        subprocess.run(["wineserver", "-p"], env=self.env, check=True, timeout=30, **_QUIET)

    def _stop_wine(self):
        if self._wine_started:
            subprocess.run(["wineserver", "-k"], env=self.env, check=False, timeout=30, **_QUIET)
            self._wine_started = False

    # --- the program -------------------------------------------------------
    def start_scr(self, *args, debug=None):
        """Starts Dotwander.scr with the arguments; `debug` adds Wine debug
        channels (for example "trace+msgbox" to see message-box texts)."""
        extra = {"WINEDEBUG": f"-all,{debug}"} if debug else None
        return self.start("wine", self.scr, *args, extra_env=extra)

    def wine(self, *args, timeout=30):
        return self.run(["wine", *args], timeout=timeout)

    # --- the registry --------------------------------------------------------
    def reset_settings(self, values=None):
        """Deletes the settings key, then stores `values`: name -> int
        (REG_DWORD), str (REG_SZ) or bytes (REG_DWORD data of that length).
        The key is left absent when there are none."""
        if self._settings_locked:
            self.probe("unlock", SETTINGS_KEY.split("\\", 1)[1])
            self._settings_locked = False
        lines = ["REGEDIT4", "", f"[-{SETTINGS_KEY}]", ""]
        if values:
            lines.append(f"[{SETTINGS_KEY}]")
            for name, value in values.items():
                if isinstance(value, int):
                    lines.append(f'"{name}"=dword:{value & 0xFFFFFFFF:08x}')
                elif isinstance(value, bytes):
                    lines.append(f'"{name}"=hex(4):' + ",".join(f"{b:02x}" for b in value))
                else:
                    lines.append(f'"{name}"="{value}"')
        path = os.path.join(self.workdir, "settings.reg")
        with open(path, "w", encoding="ascii", newline="\r\n") as f:
            f.write("\n".join(lines) + "\n")
        # Twice in about ten full runs beside other suites, regedit ended
        # with 1 and no message of ours to tell why; the second import says
        # whether it was passing, and the first one's output is kept.
        first = self.run(["wine", "regedit", "/S", path], check=False, timeout=30)
        if first.returncode != 0:
            print(f"wine regedit /S returned {first.returncode} (stdout {first.stdout!r}, "
                  f"stderr {first.stderr!r}); importing again", file=sys.stderr)
            self.wine("regedit", "/S", path)

    def lock_settings(self):
        """Makes the settings key unwritable for the current user, until
        the next reset_settings."""
        self.probe("lock", SETTINGS_KEY.split("\\", 1)[1])
        self._settings_locked = True

    def settings(self):
        """The stored values as name -> (type, value), or None without the key."""
        result = self.run(["wine", "reg", "query", SETTINGS_KEY], check=False, timeout=30)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[1].startswith("REG_"):
                name, kind, text = parts
                values[name] = (kind, int(text, 16) if kind == "REG_DWORD" else text)
        return values

    def dword_settings(self):
        """The stored REG_DWORD values as name -> int."""
        return {name: value for name, (kind, value) in (self.settings() or {}).items()
                if kind == "REG_DWORD"}

    # --- looking from inside Wine --------------------------------------------
    def probe(self, *args):
        """winprobe.exe's answer, one dict per line."""
        out = self.wine(self.winprobe, *args).stdout
        return [json.loads(line) for line in out.splitlines() if line.startswith("{")]

    def flies(self):
        """Every ladybug window, visible or hidden, as winprobe sees it."""
        return [w for w in self.probe("windows", "frmPngFly") if w["class"] == "TFlyWindow"]

    def dialog(self):
        """The settings dialog and its controls: (dialog dict, {id: control})."""
        lines = self.probe("dialog", DIALOG_TITLE)
        if not lines:
            raise HarnessError("the settings dialog does not exist")
        return lines[0], {line["control"]: line for line in lines[1:]}

    def send_message(self, title, message):
        return self.probe("send", title, str(message))

    def post_message(self, title, message, lparam):
        """Posts the message with the window's own handle as wParam."""
        self.probe("post", title, str(message), str(lparam))

    def monitors(self):
        """The display monitors as the program sees them: dicts with
        monitor and work ([x, y, width, height]) and primary (0 or 1)."""
        return [line for line in self.probe("monitors") if "monitor" in line]


class WineDesktop(WineSession, Desktop):
    """A virtual desktop with openbox (and picom on request) and a warm Wine."""

    def __init__(self, compositor=False, dpi=96, width=1280, height=1024):
        super().__init__(width=width, height=height, compositor=False, window_manager=True)
        self._init_wine(dpi)
        self._want_wine_compositor = compositor
        self.x = None
        self._sink = None
        self._pressed_keys = set()

    def _start(self):
        super()._start()
        self._start_wine()
        self.x = XConnection(self.display)
        self._start_key_sink()
        if self._want_wine_compositor:
            self.start_compositor()

    def _start_key_sink(self):
        self._sink = subprocess.Popen(["wine", self.winprobe, "sink"], env=self.env,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL, start_new_session=True)
        if not self._sink.stdout.readline().startswith(b"ready"):
            raise HarnessError("the key sink did not start")

    def _stop_key_sink(self):
        if self._sink is not None:
            self._sink.kill()
            self._sink.wait(timeout=5)
            self._sink.stdout.close()
            self._sink = None

    def restart_wine(self):
        """A fresh wineserver: a program killed while it held the foreground
        leaves the server unable to map the next program's windows."""
        self._stop_key_sink()
        self._restart_wineserver()
        self._pressed_keys.clear()
        # The window manager may still hold on to the dead program's windows.
        self.stop_window_manager()
        self.start_window_manager()
        self._start_key_sink()

    def close(self):
        self._stop_key_sink()
        if self.x is not None:
            if self._xvfb is not None:
                self.kill_programs()
                self._stop_wine()
            self.x.close()
            self.x = None
        super().close()

    def compositor_running(self):
        return self.x is not None and self.x.selection_owned("_NET_WM_CM_S0")

    # --- X side -----------------------------------------------------------------
    def wait_visible(self, name_regex, count=1, timeout=CASE_TIMEOUT):
        return self.wait_for_windows(name_regex, count, timeout=timeout)

    def key(self, name_regex, *keys):
        """Sends keys to the visible X window so named: under Wine, keys reach
        a program only through its own windows. The window is looked up
        afresh, since Wine may replace a new window's X id."""
        windows = wait_until(lambda: self.search(name_regex, only_visible=True),
                             CASE_TIMEOUT, what=f"a window named {name_regex}")
        self._pressed_keys.update(keys)
        focused = self.xdotool("getwindowfocus", check=False).strip()
        if focused == str(windows[0]):
            # xdotool would use XTEST here and, when the press closes the
            # window, fail before the release, leaving the key down in X.
            self.xdotool("key", *keys)
        else:
            self.xdotool("key", "--window", windows[0], *keys)

    def release_keys(self):
        """Releases every key sent so far through the key sink: a key that
        ended a program is otherwise held down for the programs after it."""
        if self._pressed_keys:
            sink = wait_until(lambda: self.search("^winprobe key sink$"), CASE_TIMEOUT,
                              what="the key sink's window")
            self.xdotool("keyup", "--window", sink[0], *sorted(self._pressed_keys))
            self._pressed_keys.clear()

    def pixels(self, x, y, width, height, window=None):
        return self.x.pixels(window, x, y, width, height)


class WineOnSway(WineSession, Sway):
    """Wine on the Xwayland of a headless sway with outputs HEADLESS-1,
    HEADLESS-2... side by side, which Xwayland reports as as many RandR
    monitors. sway manages no override-redirect window, so the ladybugs
    stand where the program puts them. The pointer is moved through XTEST
    (xdotool): without a pointer device on sway's seat nothing else moves
    Xwayland's pointer."""

    def __init__(self, outputs=2):
        super().__init__(xwayland=True, outputs=outputs, virtual_input=False)
        self._init_wine()

    def _start(self):
        super()._start()
        self.env["DISPLAY"] = self.x_display
        self._start_wine()

    def close(self):
        self.kill_programs()
        self._stop_wine()
        super().close()

    def pointer_to(self, x, y):
        self.run(["xdotool", "mousemove", x, y])


class WineTestCase(DesktopTestCase):
    """One WineDesktop for all cases of a class; every case's programs are
    killed when it ends, whatever happened."""

    # The DPI of every monitor, and the screen's size in physical pixels.
    dpi = 96
    screen_size = (1280, 1024)

    @classmethod
    def make_desktop(cls):
        return WineDesktop(compositor=cls.compositor, dpi=cls.dpi, width=cls.screen_size[0],
                           height=cls.screen_size[1])

    def tearDown(self):
        self.desk.kill_programs()
        if self.desk._settings_locked:
            self.desk.reset_settings()
        # Every case starts afresh: a program that ended with ladybugs on top
        # or was killed can leave Wine and the window manager unable to map
        # the next program's dialog.
        self.desk.restart_wine()

    def start(self, *args, settings=None, debug=None):
        """Resets the settings, starts the program and returns it."""
        self.desk.reset_settings(settings)
        return self.desk.start_scr(*args, debug=debug)

    def assert_exit(self, program, code, timeout=CASE_TIMEOUT):
        exit_code = program.wait_exit(timeout=timeout)
        self.desk.release_keys()
        self.assertEqual(exit_code, code, program.stderr()[-2000:])


__all__ = ["CASE_TIMEOUT", "DEFAULT_TIMEOUT", "DIALOG_TITLE", "FLY_NAME_REGEX", "HarnessError",
           "WineDesktop", "WineOnSway", "WineTestCase", "wait_until"]
