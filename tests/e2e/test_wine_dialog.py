"""Dotwander.scr under Wine: the settings dialog TFRMMAIN, its keys, its
number box and its context menu."""

import os
import time
import unittest

from wineharness import (CASE_TIMEOUT, DIALOG_TITLE, FLY_NAME_REGEX, HarnessError, WineTestCase,
                         wait_until)

DIALOG_REGEX = f"^{DIALOG_TITLE}$"
WS_MAXIMIZEBOX = 0x10000
WS_MINIMIZEBOX = 0x20000
WS_SYSMENU = 0x80000
WS_CAPTION = 0xC00000
WS_EX_TOPMOST = 0x8
CLOSE_MAIN_FORM = 0x0468
WM_CONTEXTMENU = 0x007B
(BUTTON1, GROUPBOX1, CHBONTOP, CHBSTARTUP, LABEL1, SEDFLY, SEDFLY_ARROWS,
 LBHOMEPAGE) = range(101, 109)
BOK = 1
# Menu items counted from the top; separators are skipped.
SETTINGS, ADD_LADYBUG, ADD_5_LADYBUGS, CLOSE_ALL, ABOUT, EXIT = range(1, 7)


class DialogTestCase(WineTestCase):
    def open_dialog(self, settings=None):
        program = self.start("/c:4711", settings=settings)
        # Now and then Wine takes well over its usual second or two to bring
        # up a program's first window (seen once in 25 cases in a full run).
        self.desk.wait_visible(DIALOG_REGEX, timeout=2 * CASE_TIMEOUT)
        wait_until(lambda: self.desk.dialog()[0]["visible"], CASE_TIMEOUT, what="the dialog")
        return program

    def client_origin(self):
        dialog, _ = self.desk.dialog()
        left, top, width, height = dialog["rect"]
        border = (width - dialog["client"][2]) // 2
        return left + border, top + height - border - dialog["client"][3]

    def keys(self, *keys):
        self.desk.key(DIALOG_REGEX, *keys)

    def focus(self):
        return self.desk.dialog()[0]["focus"]

    def menu_command(self, item, how="post"):
        """Opens the context menu and picks the item with the keys. `how`:
        "right-click" on the group box, the "key" Menu, or "post" the
        message those two give, which needs no active dialog: a new ladybug
        is put on top without SWP_NOACTIVATE and so becomes the active
        window, which then gets the keys."""
        if how == "right-click":
            left, top = self.client_origin()
            self.desk.xdotool("mousemove", left + 200, top + 60, "click", "3")
        elif how == "key":
            self.keys("Menu")
        else:
            self.desk.post_message(DIALOG_TITLE, WM_CONTEXTMENU, -1)
        wait_until(self.open_menus, CASE_TIMEOUT, what="the context menu")
        # The menu shows a moment before it takes keys. Home selects the
        # first item whatever the pointer or the way of opening selected.
        time.sleep(0.3)
        for key in ("Home", *["Down"] * (item - 1), "Return"):
            self.keys(key)
        wait_until(lambda: not self.open_menus(), CASE_TIMEOUT, what="the menu to close")

    def close_main_form(self, program):
        self.desk.send_message(DIALOG_TITLE, CLOSE_MAIN_FORM)
        self.assert_exit(program, 0)

    def open_menus(self):
        return [w for w in self.desk.probe("windows", "")
                if w["class"] == "#32768" and w["visible"]]

    def visible_flies(self):
        return [fly for fly in self.desk.flies() if fly["visible"]]

    def wait_flies(self, count):
        """Waits until exactly `count` ladybug windows exist; returns them."""
        found = []

        def counted():
            found[:] = self.desk.flies()
            return len(found) == count

        wait_until(counted, CASE_TIMEOUT, what=f"{count} ladybugs")
        return found


    def stand_still_under_pointer(self):
        """Puts the pointer on the ladybug, which then stands for 200 ticks."""
        deadline = time.monotonic() + CASE_TIMEOUT
        while time.monotonic() < deadline:
            (window,) = self.desk.search(FLY_NAME_REGEX, only_visible=True)
            before = self.desk.window_info(window)
            x, y = before["x"] + before["width"] // 2, before["y"] + before["height"] // 2
            self.desk.xdotool("mousemove", x, y)
            self.desk.xdotool("mousemove", x + 1, y)
            time.sleep(0.4)
            after = self.desk.window_info(window)
            if (after["x"], after["y"]) == (before["x"], before["y"]):
                return
        raise HarnessError("the ladybug did not stop under the pointer")


class DialogLayoutTest(DialogTestCase):
    def test_configure_shows_the_dialog_in_pixels_and_no_ladybug(self):
        program = self.open_dialog()
        dialog, controls = self.desk.dialog()
        self.assertEqual(dialog["rect"][:2], [593, 401])
        self.assertEqual(dialog["client"], [0, 0, 280, 169])
        style = int(dialog["style"], 16)
        self.assertEqual(style & WS_CAPTION, WS_CAPTION)
        self.assertEqual(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0)
        self.assertEqual(dialog["owner"], "Skimbrel")
        self.assertEqual(dialog["focus"], "dialog")
        expected = {  # id: (text, [left, top, width, height], visible)
            BUTTON1: ("Button1", [8, 200, 41, 25], 1),
            GROUPBOX1: (" Settings ", [8, 4, 265, 125], 1),
            CHBONTOP: ("Always on top", [24, 36, 97, 17], 1),
            CHBSTARTUP: ("Load on startup", [24, 60, 105, 17], 0),
            LABEL1: ("Number of flies at start", [24, 92, 105, 13], 1),
            BOK: ("OK", [198, 136, 75, 25], 1),
            LBHOMEPAGE: ("More fun program...", [8, 144, 112, 13], 1),
        }
        for control, (text, rect, visible) in expected.items():
            with self.subTest(control=control):
                self.assertEqual(controls[control]["text"], text)
                self.assertEqual(controls[control]["rect"], rect)
                self.assertEqual(controls[control]["visible"], visible)
        # The number box with its arrows covers 49 x 22 at 136, 84.
        box, arrows = controls[SEDFLY]["rect"], controls[SEDFLY_ARROWS]["rect"]
        self.assertEqual(controls[SEDFLY]["text"], "5")
        self.assertEqual((box[0], box[1], box[3]), (136, 84, 22))
        self.assertEqual((arrows[0] + arrows[2], arrows[1], arrows[3]), (185, 84, 22))
        self.assertEqual(box[0] + box[2], arrows[0])
        self.assertEqual(controls[CHBONTOP]["checked"], 1)
        # The application's window carries the task-bar entry meanwhile.
        (app,) = self.desk.probe("windows", "Skimbrel")
        self.assertEqual(app["visible"], 1)
        self.assertEqual(self.desk.flies(), [])

        self.keys("Escape")
        self.assertTrue(program.stays_running(0.8), "Escape must do nothing")
        self.keys("Return")  # no button has the focus: OK
        self.assert_exit(program, 0)
        self.assertEqual(self.desk.dword_settings(), {"OnTop": 1, "Startup": 1, "Flies": 5})

    def test_tab_order_starts_at_the_hidden_button1(self):
        program = self.open_dialog()
        for control in (BUTTON1, CHBONTOP, SEDFLY, BOK, BUTTON1):
            self.keys("Tab")
            wait_until(lambda: self.focus() == control, CASE_TIMEOUT, what=f"focus on {control}")
        self.keys("Return")  # Enter clicks the focused Button1, not OK
        (fly,) = self.wait_flies(1)
        self.assertTrue(int(fly["exstyle"], 16) & WS_EX_TOPMOST)
        self.assertTrue(program.stays_running(0.5))
        self.close_main_form(program)

    def test_number_box(self):
        # (keys typed after tabbing into the box, its text, keys to end, Flies saved)
        cases = [
            (["x", "5", "0", "0", "period", "a"], "500.", [], None),
            (["5", "0", "0"], "500", ["Return"], 500),
            (["5", "0", "0"], "500", ["Tab", "Return"], 99),
            (["Up", "Up"], "7", ["Return"], 7),
            (["Down"] * 9, "1", ["Return"], 1),
            (["minus", "3"], "-3", ["Tab", "Return"], 1),
        ]
        for typed, text, ending, saved in cases:
            with self.subTest(typed=typed):
                program = self.open_dialog()
                self.keys("Tab", "Tab", "Tab")
                wait_until(lambda: self.focus() == SEDFLY, CASE_TIMEOUT, what="the number box")
                self.keys(*typed)
                wait_until(lambda: self.desk.dialog()[1][SEDFLY]["text"] == text, CASE_TIMEOUT,
                           what=f"the text {text!r}")
                if saved is None:
                    self.close_main_form(program)
                    continue
                self.keys(*ending)
                self.assert_exit(program, 0)
                self.assertEqual(self.desk.dword_settings()["Flies"], saved)

    def test_unchecking_always_on_top_is_saved_by_ok(self):
        program = self.open_dialog(settings={"Flies": 2})
        self.keys("Tab", "Tab", "space")
        wait_until(lambda: not self.desk.dialog()[1][CHBONTOP]["checked"], CASE_TIMEOUT,
                   what="Always on top unchecked")
        self.keys("Return")
        self.assert_exit(program, 0)
        self.assertEqual(self.desk.dword_settings(), {"OnTop": 0, "Startup": 1, "Flies": 2})


class ContextMenuTest(DialogTestCase):
    def test_add_close_all_and_exit(self):
        program = self.open_dialog(settings={"Flies": 7})
        self.menu_command(ADD_LADYBUG, how="right-click")
        self.wait_flies(1)
        self.menu_command(ADD_5_LADYBUGS)
        self.wait_flies(6)
        # The last one is put on top right after its window appears.
        flies = wait_until(lambda: (lambda f: f if all(
            int(fly["exstyle"], 16) & WS_EX_TOPMOST for fly in f) else None)(self.desk.flies()),
                           CASE_TIMEOUT, what="every ladybug on top")
        self.assertEqual(len({fly["title"].lower() for fly in flies}), 6)
        self.menu_command(CLOSE_ALL)
        self.wait_flies(0)
        self.assertTrue(self.desk.dialog()[0]["visible"])
        self.menu_command(EXIT)
        self.assert_exit(program, 255)
        self.assertEqual(self.desk.dword_settings(), {"OnTop": 1, "Startup": 1, "Flies": 7})

    def test_menu_key_opens_the_menu_at_the_client_area(self):
        program = self.open_dialog()
        self.keys("Menu")
        (menu,) = wait_until(self.open_menus, CASE_TIMEOUT, what="the context menu")
        self.assertEqual(tuple(menu["rect"][:2]), self.client_origin())
        self.keys("Escape")
        wait_until(lambda: not self.open_menus(), CASE_TIMEOUT, what="the menu to close")
        self.close_main_form(program)

    def test_double_click_hides_a_ladybug_and_close_all_still_removes_it(self):
        program = self.open_dialog()
        self.menu_command(ADD_LADYBUG, how="key")
        self.desk.wait_visible(FLY_NAME_REGEX)
        self.stand_still_under_pointer()
        self.desk.xdotool("click", "--repeat", "2", "--delay", "60", "1")
        wait_until(lambda: not self.visible_flies() and len(self.desk.flies()) == 1,
                   CASE_TIMEOUT, what="the ladybug to hide")
        self.menu_command(CLOSE_ALL)
        self.wait_flies(0)
        self.close_main_form(program)

    def test_about_and_the_link_open_the_home_page(self):
        urls = os.path.join(self.desk.workdir, "urls")
        browser = os.path.join(self.desk.workdir, "record-url")
        with open(browser, "w", encoding="ascii") as f:
            f.write(f'#!/bin/sh\necho "$1" >> {urls}\n')
        os.chmod(browser, 0o755)
        self.desk.wine("reg", "add", r"HKEY_CURRENT_USER\Software\Wine\WineBrowser", "/v",
                       "Browsers", "/d", browser, "/f")
        home_page = os.environ.get("DOTWANDER_HOME_PAGE", "")
        program = self.open_dialog()
        self.menu_command(ABOUT)
        wait_until(lambda: os.path.exists(urls), CASE_TIMEOUT, what="the browser")
        left, top = self.client_origin()
        self.desk.xdotool("mousemove", left + 30, top + 150, "click", "1")
        wait_until(lambda: len(open(urls, encoding="utf-8").read().split()) == 2, CASE_TIMEOUT,
                   what="the browser again")
        with open(urls, encoding="utf-8") as f:
            self.assertEqual(f.read().split(), [home_page, home_page])
        self.close_main_form(program)


if __name__ == "__main__":
    unittest.main()
