"""Several outputs on a Wayland compositor (sway): run mode deals the
ladybugs over every output, primary first, each at its output's centre; a
ladybug across the edge between two outputs is seen whole on both; run
mode's input watch sees the pointer on every output, where the 5-pixel rule
holds as on one; and outputs unplugged or plugged in while the program runs
take their ladybugs along or get the watch too."""

import signal
import unittest

from sessionharness import program_path, wait_until
from test_wayland_configure import ADD, DialogSession
from waylandharness import (Sway, SwayTestCase, hosted_sway, ladybug_finder,
                            require_wayland_platform, wait_for_ladybugs)

# The primary at the layout's origin; a narrow output right of it, so that
# a ladybug starting at its centre reaches into the next; one more right of
# that and one left of the origin.
PRIMARY = (0, 0, 1280, 1024)
NARROW = (1280, 0, 64, 1024)
RIGHT = (1344, 0, 1280, 1024)
LEFT = (-1280, 0, 1280, 1024)
OUTPUTS = [PRIMARY, NARROW, RIGHT, LEFT]


def centre(rect):
    x, y, width, height = rect
    return x + width // 2, y + height // 2


class SeveralOutputs(SwayTestCase):
    fresh_settings = True

    @classmethod
    def setUpClass(cls):
        require_wayland_platform()
        cls.sway = Sway(positions=OUTPUTS).open()
        cls.addClassCleanup(cls.sway.close)

    def start_run_mode(self, flies, pointer, extra_env=None):
        self.sway.write_settings(f"Flies={flies}\n")
        self.sway.pointer_to(*pointer)
        program = self.sway.start(program_path(), "/s", extra_env=extra_env)
        self.addCleanup(program.kill)
        return program

    def first_sight_of(self, program, count):
        """The first shot of the layout with `count` ladybugs or anything
        else on it (as ladybugs_on_layout), taken with the program stopped
        from the moment it has read its outputs, which it says just before
        it makes the ladybugs' surfaces."""
        wait_until(lambda: "wayland output" in program.stderr(), what="the outputs to be read")

        def look():
            program.send_signal(signal.SIGSTOP)
            try:
                ladybugs, strangers = self.ladybugs_on_layout()
            finally:
                program.send_signal(signal.SIGCONT)
            return (ladybugs, strangers) if len(ladybugs) >= count or strangers else None

        return wait_until(look, interval=0.02, what=f"{count} ladybugs")

    def ladybugs_on_layout(self):
        """The ladybugs on a shot of the whole layout, at layout coordinates,
        and anything else that differs from the background."""
        ladybugs, strangers = ladybug_finder().find(self.sway.screenshot(output=None))
        left, top = self.sway.layout[:2]
        return [(x + left, y + top, frame) for x, y, frame in ladybugs], strangers

    def test_run_mode_starts_one_ladybug_at_the_centre_of_every_output(self):
        wanted = sorted(centre(rect) for rect in OUTPUTS)
        # Each stays at its start for its first pause (1 ms to 6 s), and a
        # shot of the whole layout can take seconds on a busy machine: the
        # program is stopped while each shot is taken, so the shot shows
        # where the ladybugs were when it began. One whose pause ended
        # before that gets another try.
        for _ in range(4):
            program = self.start_run_mode(len(OUTPUTS), (100, 100),
                                          extra_env={"DOTWANDER_WAYLAND_DEBUG": "1"})
            ladybugs, strangers = self.first_sight_of(program, len(OUTPUTS))
            if sorted((x, y) for x, y, _ in ladybugs) == wanted:
                break
            program.kill()
        else:
            self.fail(f"never saw a ladybug at each of {wanted}: last {ladybugs}")
        # The one on the narrow output reaches into the next, and is whole
        # there: the finder matched every one of its pixels.
        self.assertEqual(strangers, [])
        narrow_x = centre(NARROW)[0]
        straddling = [frame for x, _, frame in ladybugs if x == narrow_x]
        self.assertGreater(narrow_x + straddling[0].width, RIGHT[0])
        # Each output's own shot shows its share.
        for name, rect in (("HEADLESS-1", PRIMARY), ("HEADLESS-4", LEFT)):
            found, _ = ladybug_finder().find(self.sway.screenshot(name))
            self.assertEqual(len(found), 1, name)
        self.sway.keys("a")
        self.assertEqual(program.wait_exit(timeout=5), 0, program.stderr())

    def test_the_pointer_ends_run_mode_on_every_output_by_six_pixels_not_five(self):
        for name, rect in (("primary", PRIMARY), ("right", RIGHT), ("left of the origin", LEFT)):
            with self.subTest(output=name):
                start = (rect[0] + 100, rect[1] + 100)
                program = self.start_run_mode(1, start)
                wait_until(lambda: not self.sway.screenshot().is_plain(self.sway.background),
                           what="the ladybug to show")
                self.sway.pointer_by(5, 0)
                self.assertTrue(program.stays_running(1.0), "a move of 5 pixels ended run mode")
                self.sway.pointer_by(1, 0)
                self.assertEqual(program.wait_exit(timeout=5), 0, program.stderr())

    def test_a_ladybug_added_from_the_dialog_starts_on_the_dialogs_output(self):
        session = DialogSession(self, self.sway)
        self.sway.swaymsg(f"[pid={session.program.pid}] move position {RIGHT[0]} {RIGHT[1]}")
        wait_until(lambda: session._dialog_view()["rect"]["x"] == RIGHT[0],
                   what="the dialog on the right output")
        session.choose(ADD)
        # It starts at that output's centre and walks on from there: first
        # seen there, far from the others.
        first = wait_until(lambda: self.ladybugs_on_layout()[0], what="the added ladybug")
        x, y, _ = first[0]
        self.assertTrue(RIGHT[0] <= x < RIGHT[0] + RIGHT[2], first)
        session.program.send_signal(signal.SIGTERM)
        self.assertEqual(session.program.wait_exit(timeout=5), 0, session.program.stderr())


def shows_ladybug(sway, output):
    found, _ = ladybug_finder().find(sway.screenshot(output))
    return bool(found)


class PluggingOutputs(unittest.TestCase):
    """Outputs that are windows of another sway, so that they can be
    unplugged."""

    def setUp(self):
        require_wayland_platform()

    def start(self, sway, mode, flies, pointer):
        sway.write_settings(f"Flies={flies}\n")
        sway.pointer_to(*pointer)
        program = sway.start(program_path(), mode)
        self.addCleanup(program.kill)
        return program

    def test_unplugging_an_output_in_run_mode_moves_its_ladybug_and_keys_still_end_it(self):
        sway = hosted_sway(self, [(0, 0), (1280, 0)])
        # The pointer starts on the output that goes: the watch narrowed
        # around it must cover the one left.
        program = self.start(sway, "/s", 2, (1380, 100))
        wait_until(lambda: shows_ladybug(sway, "WL-2"), what="a ladybug on WL-2")
        sway.unplug("WL-2")
        wait_for_ladybugs(sway, 2)
        self.assertTrue(program.running(), program.stderr())
        sway.keys("a")
        self.assertEqual(program.wait_exit(timeout=5), 0, program.stderr())

    def test_an_output_plugged_in_during_run_mode_is_watched(self):
        sway = hosted_sway(self, [(0, 0)])
        program = self.start(sway, "/s", 1, (100, 100))
        wait_until(lambda: shows_ladybug(sway, "WL-1"), what="the ladybug")
        new = sway.plug_in()
        self.assertTrue(program.stays_running(1.0), program.stderr())
        # Straight onto the new output, with no move over the old one.
        rect = next(o["rect"] for o in sway.swaymsg("-t", "get_outputs") if o["name"] == new)
        sway.pointer_by(rect["x"], 0)
        self.assertEqual(program.wait_exit(timeout=5), 0, program.stderr())

    def test_unplugging_the_primary_in_configure_mode_keeps_the_program_and_its_ladybugs(self):
        sway = hosted_sway(self, [(0, 0), (1280, 0)])
        sway.write_settings("Flies=1\n")
        session = DialogSession(self, sway)
        session.choose(ADD)
        wait_for_ladybugs(sway, 1, ignore=session.rect)
        sway.unplug("WL-1")
        # The dialog moves to WL-2's corner too, where the ladybug may walk
        # under it for a while.
        wait_until(lambda: shows_ladybug(sway, "WL-2"), timeout=30,
                   what="the ladybug to move to WL-2")
        self.assertTrue(session.program.running(), session.program.stderr())
        session.program.send_signal(signal.SIGTERM)
        self.assertEqual(session.program.wait_exit(timeout=5), 0, session.program.stderr())


if __name__ == "__main__":
    unittest.main()
