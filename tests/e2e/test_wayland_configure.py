"""Configure mode on a Wayland compositor (headless sway), with no X display:
the settings dialog on Qt's Wayland plugin, its context menu opened with a
right click or the Menu key and driven by keys, which adds and closes
ladybugs; clicks beside a ladybug reach the window below, clicks on it do
not; the settings are saved at every end."""

import signal
import time
import unittest

from sessionharness import program_path, wait_until
from waylandharness import (SwayTestCase, ladybug_finder, opaque_point, require_wayland_platform,
                            transparent_point, wait_for_ladybugs)

DIALOG_TITLE = "Dotwander 1.0"
DIALOG_SIZE = (280, 169)
EMPTY_SPOT = (150, 40)  # inside the dialog's group box, on no control
# The context menu's items as counted by the Down key (separators skipped).
SETTINGS, ADD, ADD_FIVE, CLOSE_ALL, ABOUT, EXIT = range(1, 7)


class DialogSession:
    """dotwander /c on the compositor, its dialog moved to the top-left
    corner so that the ladybugs appear beside it, at the output's centre."""

    def __init__(self, test, sway):
        self.sway = sway
        self.program = sway.start(program_path(), "/c")
        test.addCleanup(self.program.kill)
        self.view = wait_until(self._dialog_view, what="the settings dialog")
        sway.swaymsg(f'[pid={self.program.pid}] move position 0 0')
        self.view = wait_until(lambda: (lambda v: v if v and v["rect"]["x"] == 0 and
                                        v["rect"]["y"] == 0 else None)(self._dialog_view()),
                               what="the dialog to move to the corner")
        wait_until(lambda: self._dialog_view()["focused"], what="the dialog to have the focus")
        wait_until(self._painted, what="the dialog to be painted")
        # sway gives the focus when the dialog maps; Qt takes a moment more
        # to make it the active window that Enter and the Menu key go to.
        time.sleep(0.5)

    def _painted(self):
        shot = self.sway.screenshot()
        return shot.region(*self.rect) != \
            shot.painted(self.rect, self.sway.background).region(*self.rect)

    def _dialog_view(self):
        if not self.program.running():
            raise AssertionError(f"dotwander /c ended: {self.program.stderr()}")
        for view in self.sway.views():
            if view.get("pid") == self.program.pid and view.get("name") == DIALOG_TITLE:
                return view
        return None

    @property
    def rect(self):
        r = self.view["rect"]
        return r["x"], r["y"], r["width"], r["height"]

    def open_menu(self, how):
        if how == "right click":
            self.sway.pointer_to(self.rect[0] + EMPTY_SPOT[0], self.rect[1] + EMPTY_SPOT[1])
            self.sway.click("right")
        else:
            self.sway.keys("Menu")
        # The menu is a popup of the dialog; sway lists no popups, so wait
        # for it to be drawn beside the dialog's own pixels.
        time.sleep(0.5)

    def choose(self, item, how="Menu key"):
        self.open_menu(how)
        self.sway.keys(*["Down"] * item, "Return")
        time.sleep(0.3)

    def outside_dialog(self):
        """A screenshot with the dialog painted over in the background's colour."""
        return self.sway.screenshot().painted(self.rect, self.sway.background)


class Dialog(SwayTestCase):
    fresh_settings = True

    @classmethod
    def setUpClass(cls):
        require_wayland_platform()
        super().setUpClass()
        cls.finder = ladybug_finder()

    def assert_ends(self, session, code, **settings):
        self.assertEqual(session.program.wait_exit(), code, session.program.stderr())
        saved = self.sway.settings_values()
        for key, value in settings.items():
            self.assertEqual(saved.get(key), value, f"{key} in {saved}")

    def nothing_outside_the_dialog(self, session):
        return session.outside_dialog().is_plain(self.sway.background)

    def test_the_dialog_without_an_x_display(self):
        session = DialogSession(self, self.sway)
        self.assertNotIn("DISPLAY", self.sway.env)
        self.assertEqual(session.rect[2:], DIALOG_SIZE)
        self.assertTrue(self.nothing_outside_the_dialog(session), "something beside the dialog")
        self.sway.keys("Return")  # OK
        self.assert_ends(session, 0, Flies="5", OnTop="1", Startup="1")

    def test_the_menu_adds_ladybugs_and_closes_them_all(self):
        for how in ("right click", "Menu key"):
            with self.subTest(opened_by=how):
                self.setUp()
                session = DialogSession(self, self.sway)
                session.choose(ADD, how)
                wait_for_ladybugs(self.sway, 1, ignore=session.rect)
                session.choose(ADD_FIVE, how)
                wait_until(lambda: len(self.finder.find(session.outside_dialog())[0]) >= 3,
                           timeout=30, what="the added ladybugs to walk apart")
                session.choose(CLOSE_ALL, how)
                wait_until(lambda: self.nothing_outside_the_dialog(session),
                           what="every ladybug to go")
                self.assertTrue(session.program.stays_running(0.5))
                session.choose(EXIT, how)
                self.assert_ends(session, 255, Flies="5", OnTop="1", Startup="1")

    def test_clicks_beside_a_ladybug_reach_the_window_below(self):
        recorder = self.sway.recorder()
        session = DialogSession(self, self.sway)
        session.choose(ADD)
        for _ in range(10):
            x, y, frame = wait_for_ladybugs(self.sway, 1, ignore=session.rect)[0]
            inside = opaque_point(frame)
            clear = transparent_point(frame)
            on_it = (x + inside[0], y + inside[1])
            # A ladybug under the pointer stands still: the pointer goes
            # there, and the click follows once it is seen still there.
            self.sway.pointer_to(*on_it)
            time.sleep(0.1)
            shown = self.finder.find(session.outside_dialog())[0]
            if [(bx, by) for bx, by, _ in shown] == [(x, y)]:
                break
        else:
            self.fail("the ladybug never stood still under the pointer")
        before = len(recorder.presses())
        self.sway.click("left")
        self.assertTrue(session.program.stays_running(0.5))
        self.assertEqual(recorder.presses()[before:], [], "a click on the ladybug went through")
        # Beside its body but inside its frame's rectangle, where the frame
        # is transparent: the ladybug, still standing, takes no click there.
        beside = (x + clear[0], y + clear[1])
        self.sway.pointer_to(*beside)
        shown = self.finder.find(session.outside_dialog())[0]
        self.assertEqual([(bx, by) for bx, by, _ in shown], [(x, y)], "the ladybug walked on")
        self.sway.click("left")
        wait_until(lambda: recorder.presses()[before:] == [(*beside, 1)],
                   what=f"the window below to receive the click at {beside}")
        session.program.send_signal(signal.SIGTERM)
        self.assert_ends(session, 0, Flies="5")
        recorder.program.kill()

    def test_termination_signals_save_and_end(self):
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=number.name):
                self.sway.write_settings("Flies=2\nOnTop=0\n")
                session = DialogSession(self, self.sway)
                session.program.send_signal(number)
                self.assert_ends(session, 0, Flies="2", OnTop="0", Startup="1")
                wait_until(lambda: not any(v.get("name") == DIALOG_TITLE
                                           for v in self.sway.views()),
                           what="the dialog to go")


if __name__ == "__main__":
    unittest.main()
