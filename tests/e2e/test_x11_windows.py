"""The ladybug windows under a window manager and a compositor: their
names, sizes and visual, their place in the task bar and the stacking order
among other windows under openbox, the focus, the pointer input and the
double-click; under i3, a tiling window manager, that they float and walk."""

import time
import unittest

from sessionharness import program_path, wait_until
from x11harness import FLY, DesktopTestCase

SPRITE_SIZES = ((35, 35), (40, 40))


def open_window(desk, title, x, y, keep_above=False):
    """An ordinary window of another program; with keep_above the window
    manager keeps it above the ordinary ones."""
    desk.start("xmessage", "-title", title, "-geometry", f"400x300+{x}+{y}", title)
    window = desk.wait_for_windows(f"^{title}$", 1)[0]
    wait_until(lambda: desk.top_level(window) != window, what=f"{title} to be managed")
    desk.xdotool("windowactivate", "--sync", window)
    if keep_above:
        desk.run(["wmctrl", "-i", "-r", hex(window), "-b", "add,above"])
        wait_until(lambda: "_NET_WM_STATE_ABOVE" in desk.property_atoms(window, "_NET_WM_STATE"),
                   what=f"{title} to be kept above")
    return window


class LadybugWindows(DesktopTestCase):
    compositor = True
    window_manager = True

    def run_ladybugs(self, settings, count):
        # Near where the ladybugs appear: an input shape is kept up to date
        # only close to the pointer, where it decides something.
        self.desk.xdotool("mousemove", self.desk.width // 2, self.desk.height // 2)
        self.desk.write_settings(settings)
        program = self.desk.start(program_path(), "/s")
        windows = self.desk.wait_for_windows(FLY, count)
        self.addCleanup(program.kill)
        return program, windows

    def end(self, program):
        self.desk.xdotool("key", "a")
        self.assertEqual(program.wait_exit(timeout=5), 0)

    def test_windows_as_the_core_asks_for_them(self):
        program, windows = self.run_ladybugs("Flies=6\nOnTop=1\n", 6)
        names = [self.desk.window_name(w) for w in windows]
        self.assertEqual(len(set(names)), 6, names)
        for window, name in zip(windows, names):
            with self.subTest(name=name):
                self.assertRegex(name, r"^frmPngFly[0-9]+$")
                info = self.desk.window_info(window)
                self.assertIn((info["width"], info["height"]), SPRITE_SIZES)
                self.assertEqual(info["depth"], 32)
                state = self.desk.property_atoms(window, "_NET_WM_STATE")
                for atom in ("_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                             "_NET_WM_STATE_ABOVE"):
                    self.assertIn(atom, state)
                # Pointer input only over what is drawn: a non-empty part
                # of the window, not all of it.
                cells = sum(w * h for x, y, w, h in self.desk.shape(window, "input"))
                self.assertGreater(cells, 100)
                self.assertLess(cells, info["width"] * info["height"] * 3 // 4)
        focus = int(self.desk.xdotool("getwindowfocus", check=False).strip() or 0)
        self.assertNotIn(focus, windows, "a ladybug took the keyboard focus")
        self.end(program)

    def test_not_on_top_when_the_setting_is_off(self):
        program, windows = self.run_ladybugs("Flies=2\nOnTop=0\n", 2)
        time.sleep(0.3)  # the window manager has taken every state request
        for window in windows:
            self.assertNotIn("_NET_WM_STATE_ABOVE",
                             self.desk.property_atoms(window, "_NET_WM_STATE"))
        self.end(program)
        self.assertEqual(self.desk.settings_values()["OnTop"], "0")

    def test_stacking_among_other_windows(self):
        # Opened before the ladybugs: a window kept above the ordinary ones
        # and two ordinary ones; then the lower ordinary window is activated.
        # On top, the ladybugs stay above all; otherwise they appear at the
        # top of the ordinary windows and go under the one activated later.
        for on_top, expected in ((1, ["upper", "lower", "above", "fly", "fly"]),
                                 (0, ["upper", "fly", "fly", "lower", "above"])):
            with self.subTest(on_top=on_top):
                others = {open_window(self.desk, "above", 100, 80, keep_above=True): "above",
                          open_window(self.desk, "lower", 300, 200): "lower",
                          open_window(self.desk, "upper", 350, 250): "upper"}
                program, windows = self.run_ladybugs(f"Flies=2\nOnTop={on_top}\n", 2)
                lower = next(w for w, name in others.items() if name == "lower")
                self.desk.xdotool("windowactivate", lower)

                def order():
                    return [others.get(w, "fly") for w in
                            self.desk.stacking_order(list(others) + windows)]
                wait_until(lambda: order() == expected, timeout=3,
                           what=f"the stacking {expected}, not {order()}")
                self.end(program)
                # Closing through the window manager once left a window open
                # for more than 10 s; the next case only needs them gone.
                self.desk.kill_programs()
                wait_until(lambda: not any(self.desk.search(f"^{t}$", only_visible=True)
                                           for t in others.values()), what="the windows to close")

    def test_double_click_hides_the_ladybug(self):
        # The pointer waits where the ladybug appears, over its body, so
        # the clicks need no movement that would end run mode.
        width, height = self.desk.width, self.desk.height
        for attempt in range(3):
            self.desk.write_settings("Flies=1\n")
            self.desk.xdotool("mousemove", width // 2 + 18, height // 2 + 18)
            program = self.desk.start(program_path(), "/s")
            window = self.desk.wait_for_windows(FLY, 1)[0]
            self.desk.xdotool("click", "--repeat", 2, "--delay", 60, 1)
            try:
                wait_until(lambda: self.desk.window_info(window)["map_state"] == "IsUnMapped",
                           timeout=2, what="the ladybug to hide")
            except AssertionError:
                program.kill()
                continue  # it had walked away from the pointer already
            # Hidden, not gone: the window exists and the program runs on.
            self.assertIn(window, self.desk.search(FLY))
            self.assertTrue(program.stays_running(0.7))
            self.end(program)
            return
        self.fail("the ladybug never hid on a double-click")


class LadybugsUnderTilingWindowManager(DesktopTestCase):
    """i3 makes every window it manages a tile of the screen: the ladybugs
    must stay out of its hands, float at their own size and walk."""

    compositor = True
    window_manager = "i3"

    def test_ladybugs_float_and_walk(self):
        tiled = open_window(self.desk, "tiled", 0, 0)
        self.desk.xdotool("mousemove", 5, 5)
        self.desk.write_settings("Flies=4\nOnTop=1\n")
        program = self.desk.start(program_path(), "/s")
        self.addCleanup(program.kill)
        windows = self.desk.wait_for_windows(FLY, 4)
        first = {}
        for window in windows:
            info = self.desk.window_info(window)
            self.assertIn((info["width"], info["height"]), SPRITE_SIZES)
            first[window] = (info["x"], info["y"])
        # Each ladybug walks off after its first pause (at most 6 s).
        wait_until(lambda: all((self.desk.window_info(w)["x"], self.desk.window_info(w)["y"]) !=
                               first[w] for w in windows), timeout=15,
                   what="every ladybug to walk")
        for window in windows:
            info = self.desk.window_info(window)
            self.assertIn((info["width"], info["height"]), SPRITE_SIZES)
        self.assertEqual(self.desk.stacking_order([tiled] + windows)[0], tiled)
        focus = int(self.desk.xdotool("getwindowfocus", check=False).strip() or 0)
        self.assertNotIn(focus, windows, "a ladybug took the keyboard focus")
        self.desk.xdotool("key", "a")
        self.assertEqual(program.wait_exit(timeout=5), 0)


if __name__ == "__main__":
    unittest.main()
