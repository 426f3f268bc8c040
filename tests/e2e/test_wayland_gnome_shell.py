"""GNOME's Wayland session as a user has it: GNOME Shell 43 itself, headless
(gnomeharness.GnomeShellSession), the program on its Xwayland, input sent
through mutter's RemoteDesktop API as a remote desktop sends it.

Run mode shows ladybugs that walk and ends on a key and on a pointer move
(any input at all: mutter's idle monitor cannot say which), and the key
that ends it reaches neither a native Wayland window nor an X11 one that
had the keyboard focus: a window of run mode takes the focus for as long as
it lasts, and the focused program gets its keys back after. The dialog
opens and closes with 0; `--idle` starts run mode after its period and
input ends it; with two monitors the ladybugs are dealt over both.

One GNOME Shell serves every case of a class: each case ends what it
started, and the recorder window that stands for the user's program stays
throughout."""

import signal
import time
import unittest

from gnomeharness import GnomeShellSession
from runmodeharness import IDLE_SECONDS
from sessionharness import HarnessError, program_path, tool_path, wait_until

DIALOG_TITLE = "Dotwander 1.0"
# Keysyms as input_recorder prints them.
RECORDED = {"a": "0x61", "c": "0x63", "F5": "0xffc2", "Delete": "0xffff"}


class Recorder:
    """input_recorder, a native Wayland window, or on Xwayland an X11 one,
    which prints the keys it receives."""

    def __init__(self, shell, platform):
        env = {"QT_QPA_PLATFORM": platform}
        self.shell = shell
        self.program = shell.start(tool_path("input_recorder"), "204060", extra_env=env)
        wait_until(lambda: "focus in" in self.lines(), what=f"the {platform} recorder's focus")

    def lines(self):
        if not self.program.running():
            raise HarnessError(f"input_recorder ended: {self.program.stderr()}")
        return self.program.stdout().splitlines()

    def keys(self):
        return [line.split()[1] for line in self.lines() if line.startswith("key ")]

    def has_focus(self):
        focus = [line for line in self.lines() if line.startswith("focus ")]
        return bool(focus) and focus[-1] == "focus in"

    def assert_gets_keys(self, case):
        """The recorder has the keyboard again and a key typed now reaches it."""
        # Mutter hands the focus back a moment after the window that held it
        # has gone; a key typed in between reaches no window at all.
        wait_until(self.has_focus, what="the recorder to have the keyboard again")
        before = len(self.keys())
        self.shell.input.key("c")
        try:
            wait_until(lambda: RECORDED["c"] in self.keys()[before:], timeout=3,
                       what="the recorder to get a key")
        except HarnessError as error:
            raise HarnessError(f"{error}; it wrote {self.lines()[-8:]}") from None

    def kill(self):
        self.program.kill()


class GnomeShellCase(unittest.TestCase):
    monitors = ((1280, 1024),)

    @classmethod
    def setUpClass(cls):
        cls.shell = GnomeShellSession(cls.monitors).open()
        try:
            cls.recorder = Recorder(cls.shell, "wayland")
        except BaseException:
            cls.shell.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.recorder.kill()
        cls.shell.close()

    def setUp(self):
        self.shell.remove_settings()
        # The user's program has the keyboard before each case.
        self.recorder.assert_gets_keys(self)

    def start_run_mode(self, count=3):
        self.shell.write_settings(f"Flies={count}\n")
        program = self.shell.start(program_path(), "/s")
        self.addCleanup(program.kill)
        wait_until(lambda: len(self.shell.ladybug_geometries()) == count,
                   what=f"{count} ladybugs")
        return program

    def assert_ended_and_saved(self, program, count=3):
        self.assertEqual(program.wait_exit(), 0, program.stderr())
        self.assertEqual(self.shell.settings_values(),
                         {"Flies": str(count), "OnTop": "1", "Startup": "1"})
        wait_until(lambda: self.shell.ladybug_geometries() == [], what="the ladybugs to go")


class RunMode(GnomeShellCase):
    def test_ladybugs_walk_and_a_key_ends_run_mode_unseen_by_the_focused_program(self):
        for key in ("a", "F5", "Delete"):
            with self.subTest(key=key):
                program = self.start_run_mode()
                first = sorted(self.shell.ladybug_geometries())
                wait_until(lambda: sorted(self.shell.ladybug_geometries()) != first,
                           what="the ladybugs to walk")
                before = len(self.recorder.keys())
                self.shell.input.key(key)
                self.assert_ended_and_saved(program)
                self.assertNotIn(RECORDED[key], self.recorder.keys()[before:],
                                 "the key that ended run mode reached the focused program")
                self.recorder.assert_gets_keys(self)

    def test_the_key_reaches_no_x11_program_either(self):
        x11 = Recorder(self.shell, "xcb")
        self.addCleanup(x11.kill)
        x11.assert_gets_keys(self)
        program = self.start_run_mode()
        before = len(x11.keys())
        self.shell.input.key("a")
        self.assert_ended_and_saved(program)
        self.assertNotIn(RECORDED["a"], x11.keys()[before:],
                         "the key that ended run mode reached the focused X11 program")
        x11.assert_gets_keys(self)
        x11.kill()
        # The native recorder has the focus again.
        wait_until(self.recorder.has_focus, what="the native recorder's focus")

    def test_a_pointer_move_ends_run_mode(self):
        program = self.start_run_mode()
        self.shell.input.move(20, 0)
        self.assert_ended_and_saved(program)
        self.recorder.assert_gets_keys(self)

    def test_a_termination_signal_gives_the_keyboard_back(self):
        program = self.start_run_mode()
        program.send_signal(signal.SIGTERM)
        self.assert_ended_and_saved(program)
        self.recorder.assert_gets_keys(self)

    def test_the_dialog_opens_and_closes_with_0(self):
        program = self.shell.start(program_path(), "/c")
        self.addCleanup(program.kill)
        (dialog,) = wait_until(
            lambda: self.shell.run(["xdotool", "search", "--onlyvisible", "--name",
                                    f"^{DIALOG_TITLE}$"], check=False).stdout.split() or None,
            what="the settings dialog")
        wait_until(lambda: self.shell.run(["xdotool", "getwindowfocus"],
                                          check=False).stdout.strip() == dialog,
                   what="the dialog to have the focus")
        # Qt makes it the active window a moment after it has the focus.
        time.sleep(0.5)
        # Enter without a focused button clicks OK.
        self.shell.input.key("Return")
        self.assertEqual(program.wait_exit(), 0, program.stderr())

    def test_idle_starts_run_mode_after_its_period_and_input_ends_it(self):
        self.shell.write_settings("Flies=2\n")
        started = time.monotonic()
        watcher = self.shell.start(program_path(), "--idle", "0.05")
        self.addCleanup(watcher.kill)
        wait_until(lambda: len(self.shell.ladybug_geometries()) == 2, timeout=IDLE_SECONDS + 15,
                   what="the watcher's run mode")
        self.assertGreaterEqual(time.monotonic() - started, IDLE_SECONDS - 0.2)
        before = len(self.recorder.keys())
        self.shell.input.key("a")
        wait_until(lambda: self.shell.ladybug_geometries() == [], what="the ladybugs to go")
        self.assertNotIn(RECORDED["a"], self.recorder.keys()[before:])
        self.assertTrue(watcher.running(), watcher.stderr())
        watcher.send_signal(signal.SIGTERM)
        self.assertEqual(watcher.wait_exit(), 0, watcher.stderr())


class TwoMonitors(GnomeShellCase):
    monitors = ((1024, 768), (1024, 768))

    def test_ladybugs_are_dealt_over_both_monitors(self):
        program = self.start_run_mode(count=4)
        centres = [x + w // 2 for x, _, w, _ in self.shell.ladybug_geometries()]
        self.assertTrue(any(c < 1024 for c in centres) and any(c >= 1024 for c in centres),
                        f"ladybug centres {centres} are not on both monitors")
        self.shell.input.key("a")
        self.assert_ended_and_saved(program, count=4)


if __name__ == "__main__":
    unittest.main()
