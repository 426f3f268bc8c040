"""The settings dialog of configure mode on a real X server, driven with
xdotool as a user would: its window, its keys, the number box, the context
menu's commands and the captions a screen reader reads, with the settings
file and exit code after each end."""

import os
import re
import socket
import stat
import struct
import subprocess
import threading
import unittest

from gnomeharness import SessionBus
from sessionharness import (DEFAULT_TIMEOUT, closed_on_failure, end_process_group, program_path,
                            wait_until)
from x11harness import FLY, DesktopTestCase

DIALOG = "^Dotwander 1.0$"
DIALOG_ORIGIN = (593, 401)
# Points inside the dialog, relative to its client area.
EMPTY_SPOT = (150, 40)  # inside the group box, on no control
ON_TOP_BOX = (8 + 16 + 10, 4 + 32 + 8)
NUMBER_BOX = (136 + 12, 84 + 11)  # the text of the number box
UP_ARROW, DOWN_ARROW = (136 + 41, 84 + 6), (136 + 41, 84 + 16)
HOME_PAGE_LINK = (8 + 30, 144 + 6)
# The context menu's items as counted by the Down key (separators skipped).
SETTINGS, ADD, ADD_FIVE, CLOSE_ALL, ABOUT, EXIT = range(1, 7)
# The controls a screen reader reads by their captions, in the dialog's
# order: the captions are the system's own, the same on Windows.
CAPTIONS = (
    ("push button", "Button1"),
    ("panel", " Settings "),
    ("check box", "Always on top"),
    ("check box", "Load on startup"),
    ("label", "Number of flies at start"),
    ("push button", "OK"),
    ("label", "More fun program..."),
)


class DialogSession:
    """dotwander /c:4711 on a desktop, with helpers that act on its dialog."""

    def __init__(self, test, desk, extra_env=None):
        self.desk = desk
        self.program = desk.start(program_path(), "/c:4711", extra_env=extra_env)
        # Whatever a failed test leaves running must not meet the next one.
        test.addCleanup(self.program.kill)
        self.dialog = desk.wait_for_windows(DIALOG, 1)[0]
        # Keys typed before the dialog has the focus would go nowhere.
        wait_until(lambda: desk.xdotool("getwindowfocus", check=False).strip() ==
                   str(self.dialog), what="the dialog to take the focus")

    def at(self, point):
        info = self.desk.window_info(self.dialog)
        return info["x"] + point[0], info["y"] + point[1]

    def click(self, point, button=1):
        self.desk.xdotool("mousemove", *self.at(point), "click", button)

    def keys(self, *keys):
        self.desk.xdotool("key", "--delay", "30", *keys)

    def type(self, text):
        self.desk.xdotool("type", "--delay", "30", text)

    def type_into_box(self, text, *keys):
        self.click(NUMBER_BOX)
        self.keys("ctrl+a")
        self.type(text)
        if keys:
            self.keys(*keys)

    def menus(self):
        """The open popup menus: Qt names them after the program (a name
        that xdotool's search by name does not find). A menu that closes
        while they are looked at is not one of them."""
        names = self.desk.window_names(self.desk.search("", only_visible=True))
        return [w for w, name in names.items() if name == "dotwander"]

    def wait_for_menus(self, count):
        return wait_until(lambda: (lambda m: m if len(m) == count else None)(self.menus()) or
                          count == 0 and not self.menus(), what=f"{count} open menus")

    def open_menu(self, point=EMPTY_SPOT):
        self.click(point, button=3)
        return self.wait_for_menus(1)[0]

    def choose(self, item, point=EMPTY_SPOT):
        self.open_menu(point)
        self.keys(*["Down"] * item, "Return")
        self.wait_for_menus(0)

    def flies(self, only_visible=False):
        return self.desk.search(FLY, only_visible=only_visible)

    def wait_for_flies(self, count, only_visible=True):
        return self.desk.wait_for_windows(FLY, count, only_visible=only_visible)


def read_file(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class PropertyChanges:
    """Records which properties of chosen windows change, also for windows
    that are gone by the time the test looks. Speaks the X protocol itself:
    no library needed."""

    PROPERTY_NOTIFY = 28
    PROPERTY_CHANGE = 1 << 22

    def __init__(self, display):
        number = display.lstrip(":").split(".")[0]
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.connect(f"/tmp/.X11-unix/X{number}")
        self._socket.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
        head = self._read(8)
        self._read(struct.unpack_from("<H", head, 6)[0] * 4)
        if head[0] != 1:
            raise AssertionError("the X server refused the connection")
        self._property_changes = []
        self._lock = threading.Lock()

    def _read(self, size):
        data = b""
        while len(data) < size:
            chunk = self._socket.recv(size - len(data))
            if not chunk:
                raise EOFError
            data += chunk
        return data

    def atom(self, name):
        """Interns an atom; call before start()."""
        encoded = name.encode()
        padded = encoded + b"\0" * (-len(encoded) % 4)
        self._socket.sendall(struct.pack("<BBHHxx", 16, 0, 2 + len(padded) // 4,
                                         len(encoded)) + padded)
        reply = self._read(32)
        if reply[0] != 1:
            raise AssertionError(f"InternAtom {name} failed")
        return struct.unpack_from("<I", reply, 8)[0]

    def start(self, windows):
        for window in windows:
            self._socket.sendall(struct.pack("<BxHIII", 2, 4, window, 0x800,
                                             self.PROPERTY_CHANGE))
        threading.Thread(target=self._listen, daemon=True).start()

    def _listen(self):
        try:
            while True:
                event = self._read(32)
                if event[0] == 1:  # a reply: skip its tail
                    self._read(struct.unpack_from("<I", event, 4)[0] * 4)
                elif event[0] & 0x7F == self.PROPERTY_NOTIFY:
                    window, atom = struct.unpack_from("<II", event, 4)
                    with self._lock:
                        self._property_changes.append((window, atom))
        except (EOFError, OSError):
            pass

    def changed(self, atom):
        """The windows whose property `atom` changed."""
        with self._lock:
            return {window for window, a in self._property_changes if a == atom}

    def close(self):
        self._socket.close()


class ScreenReaderView:
    """What a screen reader reads of the desktop's programs: a session bus
    with the accessibility bus on it, started by at-spi-bus-launcher as a
    desktop session starts it. Programs started with `program_env` tell of
    their widgets there."""

    ACCESSIBLE = "org.a11y.atspi.Accessible"
    REGISTRY_ROOT = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")

    def __init__(self, desk):
        self._bus = SessionBus()
        self._launcher = None
        with closed_on_failure(self):
            self.program_env = {"DBUS_SESSION_BUS_ADDRESS": self._bus.address,
                                # A screen reader would switch it on; none runs here.
                                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
            # In the desktop's environment the accessibility bus's socket goes
            # into the desktop's runtime folder, shared with no other test.
            self._launcher = subprocess.Popen(
                ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                env=dict(desk.env, **self.program_env), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            self._address = wait_until(self._accessibility_bus_address,
                                       what="the accessibility bus")

    def _accessibility_bus_address(self):
        reply = self._bus.call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress",
                               check=False)
        return reply.returncode == 0 and re.search(r'string "(.*)"', reply.stdout).group(1)

    def _call(self, node, method, *args):
        destination, path = node
        return subprocess.run(
            ["dbus-send", f"--bus={self._address}", "--print-reply", f"--dest={destination}",
             path, method, *args], stdin=subprocess.DEVNULL, capture_output=True, text=True,
            timeout=DEFAULT_TIMEOUT, check=True).stdout

    def _children(self, node):
        reply = self._call(node, f"{self.ACCESSIBLE}.GetChildren")
        return re.findall(r'string "([^"]*)"\s*object path "([^"]*)"', reply)

    def _role_and_name(self, node):
        role = self._call(node, f"{self.ACCESSIBLE}.GetRoleName")
        name = self._call(node, "org.freedesktop.DBus.Properties.Get",
                          f"string:{self.ACCESSIBLE}", "string:Name")
        return tuple(re.search(r'string "(.*)"', reply, re.S).group(1) for reply in (role, name))

    def read(self, application):
        """The role and name of every accessible object of the application,
        depth first; empty while it has not told of itself."""
        for node in self._children(self.REGISTRY_ROOT):
            if self._role_and_name(node) == ("application", application):
                return self._read_below(node)
        return []

    def _read_below(self, node):
        read = []
        for child in self._children(node):
            read.append(self._role_and_name(child))
            read += self._read_below(child)
        return read

    def close(self):
        if self._launcher is not None:
            end_process_group(self._launcher)
        self._bus.close()


class DialogWithoutWindowManager(DesktopTestCase):
    """One bare X server for all: the dialog's own window is placed exactly
    where the program puts it."""

    fresh_settings = True

    def start(self, extra_env=None):
        return DialogSession(self, self.desk, extra_env)

    def assert_ends(self, session, code, **settings):
        self.assertEqual(session.program.wait_exit(), code)
        saved = self.desk.settings_values()
        for key, value in settings.items():
            self.assertEqual(saved.get(key), value, f"{key} in {saved}")

    def test_configure_shows_the_fixed_dialog_and_no_ladybug(self):
        session = self.start()
        info = self.desk.window_info(session.dialog)
        self.assertEqual((info["x"], info["y"], info["width"], info["height"]),
                         (*DIALOG_ORIGIN, 280, 169))
        hints = self.desk.run(["xprop", "-id", session.dialog, "WM_NORMAL_HINTS"]).stdout
        self.assertIn("minimum size: 280 by 169", hints)
        self.assertIn("maximum size: 280 by 169", hints)
        # Escape does nothing: there is no cancel button.
        session.keys("Escape")
        self.assertTrue(session.program.stays_running(1.0))
        self.assertEqual(self.desk.search(DIALOG, only_visible=True), [session.dialog])
        self.assertEqual(session.flies(), [])
        session.keys("Return")
        self.assert_ends(session, 0, Flies="5", OnTop="1", Startup="1")

    def test_enter_without_a_focused_button_clicks_ok(self):
        session = self.start()
        session.keys("Return")
        self.assert_ends(session, 0, Flies="5", OnTop="1", Startup="1")

    def test_a_typed_number_is_saved_as_typed_until_the_box_is_left(self):
        # Letters are refused; the number is clamped only when the focus
        # leaves the box (Tab, then Enter clicks the focused OK button). A
        # right click on another control opens the menu without taking the
        # focus.
        cases = (
            ("Enter in the box", lambda s: s.keys("Return"), 0, "500"),
            ("Tab, then Enter", lambda s: s.keys("Tab", "Return"), 0, "99"),
            ("menu on a check box", lambda s: s.choose(EXIT, point=ON_TOP_BOX), 255, "500"),
        )
        for name, finish, code, saved in cases:
            with self.subTest(name):
                session = self.start()
                session.type_into_box("5x0a0")
                finish(session)
                self.assert_ends(session, code, Flies=saved)

    def test_the_arrows_step_within_the_limits(self):
        def hold_up(session):
            # After 400 ms the held button repeats every 100 ms: about a
            # dozen steps in 1.5 s, counted loosely for a busy machine.
            session.desk.xdotool("mousemove", *session.at(UP_ARROW), "mousedown", "1",
                                 "sleep", "1.5", "mouseup", "1")

        cases = (
            ("one click down", lambda s: s.click(DOWN_ARROW), range(4, 5)),
            ("held up", hold_up, range(9, 40)),
            ("Up past the limit", lambda s: s.type_into_box("98", "Up", "Up", "Up"), range(99, 100)),
            ("Down past the limit", lambda s: s.type_into_box("2", "Down", "Down"), range(1, 2)),
        )
        for name, act, expected in cases:
            with self.subTest(name):
                session = self.start()
                act(session)
                session.keys("Return")
                self.assertEqual(session.program.wait_exit(), 0)
                self.assertIn(int(self.desk.settings_values()["Flies"]), expected)

    def test_tab_reaches_the_hidden_button1_and_space_adds_a_ladybug(self):
        session = self.start()
        session.keys("Tab", "space")
        session.wait_for_flies(1)
        session.keys("Return")  # Button1 has the focus: it adds another
        session.wait_for_flies(2)
        session.choose(EXIT)
        self.assert_ends(session, 255)

    def test_screen_readers_read_each_control_by_its_caption(self):
        reader = ScreenReaderView(self.desk)
        self.addCleanup(reader.close)
        session = self.start(extra_env=reader.program_env)
        read = wait_until(lambda: reader.read("dotwander"),
                          what="the dialog's controls on the accessibility bus")
        roles = {role for role, _ in CAPTIONS}
        self.assertEqual(tuple((role, name) for role, name in read if role in roles and name),
                         CAPTIONS)
        session.keys("Return")
        self.assert_ends(session, 0)

    def test_close_all_removes_every_ladybug_also_a_hidden_one(self):
        session = self.start()
        session.choose(ADD_FIVE)
        session.choose(ADD_FIVE)
        flies = session.wait_for_flies(10)
        self.hide_one_by_double_click(flies)
        self.assertEqual(len(session.flies(only_visible=True)), 9)
        self.assertEqual(len(session.flies()), 10)
        session.choose(CLOSE_ALL)
        wait_until(lambda: not session.flies(), what="every ladybug window to go")
        self.assertTrue(session.program.running())
        session.choose(EXIT)
        self.assert_ends(session, 255)

    def hide_one_by_double_click(self, flies):
        # A ladybug under the pointer stands still; aim at its middle and
        # try again should it have walked off in between.
        for _ in range(5):
            info = self.desk.window_info(flies[0])
            self.desk.xdotool("mousemove", info["x"] + info["width"] // 2,
                              info["y"] + info["height"] // 2, "click", "--repeat", "2",
                              "--delay", "60", "1")
            try:
                wait_until(lambda: len(self.desk.search(FLY, only_visible=True)) == 9,
                           timeout=1.0, what="a ladybug to hide")
                return
            except AssertionError:
                continue
        self.fail("no ladybug hid after a double-click")

    def test_exit_saves_and_ends_with_255(self):
        session = self.start()
        session.keys("Tab", "Tab", "space")  # Button1, then uncheck Always on top
        session.choose(EXIT)
        self.assert_ends(session, 255, OnTop="0", Startup="1", Flies="5")

    def test_the_home_page_goes_to_the_desktop_url_handler(self):
        # A stand-in xdg-open first on PATH records what it is given.
        bin_dir = os.path.join(self.desk.workdir, "bin")
        os.makedirs(bin_dir, exist_ok=True)
        record = os.path.join(self.desk.workdir, "opened")
        script = os.path.join(bin_dir, "xdg-open")
        with open(script, "w", encoding="utf-8") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$#" "$@" >> "{record}"\n')
        os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR)
        home_page = os.environ["DOTWANDER_HOME_PAGE"]
        env = {"PATH": bin_dir + os.pathsep + self.desk.env["PATH"]}

        session = self.start(extra_env=env)
        session.choose(ABOUT)
        wait_until(lambda: os.path.exists(record), what="xdg-open to be started")
        session.click(HOME_PAGE_LINK)
        expected = f"1\n{home_page}\n" * 2
        wait_until(lambda: read_file(record) == expected,
                   what=f"xdg-open to be given {home_page} twice")
        self.assertTrue(session.program.running())
        session.keys("Return")
        self.assert_ends(session, 0)

    def test_menu_key_opens_the_menu_at_the_client_area_corner(self):
        session = self.start()
        session.keys("Menu")
        menu = session.wait_for_menus(1)[0]
        info = self.desk.window_info(menu)
        self.assertEqual((info["x"], info["y"]), DIALOG_ORIGIN)
        session.keys("Down", "Down", "Return")  # Add ladybug
        session.wait_for_flies(1)
        session.keys("Return")
        self.assert_ends(session, 0)

    def test_the_number_box_keeps_its_own_edit_menu(self):
        # Up picks a menu's last item: Exit in the dialog's menu, nothing
        # that ends the program in the edit menu.
        session = self.start()
        session.open_menu(NUMBER_BOX)
        session.keys("Up", "Return")
        session.wait_for_menus(0)
        self.assertTrue(session.program.stays_running(1.0), "the dialog's menu opened")
        session.open_menu(EMPTY_SPOT)
        session.keys("Up", "Return")
        self.assert_ends(session, 255)


class DialogUnderWindowManager(DesktopTestCase):
    """openbox keeps the task bar state and the stacking layers."""

    window_manager = True

    def test_the_first_ladybug_takes_the_dialog_out_of_the_task_bar(self):
        session = DialogSession(self, self.desk)
        skip = "_NET_WM_STATE_SKIP_TASKBAR"
        self.assertNotIn(skip, self.desk.property_atoms(session.dialog, "_NET_WM_STATE"))
        session.choose(ADD)
        fly = session.wait_for_flies(1)[0]
        wait_until(lambda: skip in self.desk.property_atoms(session.dialog, "_NET_WM_STATE"),
                   what="the dialog to leave the task bar")
        self.assertIn("_NET_WM_STATE_ABOVE", self.desk.property_atoms(fly, "_NET_WM_STATE"))
        # Shown again from the menu, it stays out of the task bar.
        session.choose(SETTINGS)
        self.assertIn(skip, self.desk.property_atoms(session.dialog, "_NET_WM_STATE"))
        session.choose(EXIT)
        self.assertEqual(session.program.wait_exit(), 255)

    def test_ok_with_always_on_top_unchecked_puts_every_ladybug_back(self):
        session = DialogSession(self, self.desk)
        session.choose(ADD)
        session.choose(ADD)
        flies = session.wait_for_flies(2)
        for fly in flies:
            wait_until(lambda f=fly: "_NET_WM_STATE_ABOVE" in
                       self.desk.property_atoms(f, "_NET_WM_STATE"),
                       what="the added ladybugs to be on top")
        watch = PropertyChanges(self.desk.display)
        try:
            state = watch.atom("_NET_WM_STATE")
            watch.start(flies)
            session.keys("Tab", "Tab", "space", "Return")  # uncheck, then OK
            self.assertEqual(session.program.wait_exit(), 0)
            self.assertEqual(self.desk.settings_values().get("OnTop"), "0")
            # The ladybugs go away with the program, so what is checked is
            # that each one's state was written anew (without "above": the
            # stacking itself is checked among other windows elsewhere)
            # before the end.
            self.assertEqual(watch.changed(state), set(flies))
        finally:
            watch.close()


if __name__ == "__main__":
    unittest.main()
