"""The program on a compositor that scales by a fraction (a headless KWin
at 125 %, 150 % and 175 %): it reads the output's fractional scale, and run
mode shows its ladybug as the frame resampled to that scale, pixel for
pixel (50 x 50 physical pixels for its 40 x 40 desktop pixels at 125 %),
with its window's top-left corner at the output's centre in desktop pixels
(the scale times as far in physical pixels). A key ends run mode, and so
does a pointer move of 6 desktop pixels but not one of 5."""

import unittest

from kwinharness import KEY_A, KwinTestCase
from sessionharness import program_path, wait_until
from waylandharness import LadybugFinder, require_wayland_platform

SIZES = (40, 35)  # a big and a small ladybug, in desktop pixels
OUT_OF_THE_WAY = (5, 5)


class AtFractionalScale:
    """The cases at `scale`, for a KwinTestCase of that scale."""

    scale = None

    @classmethod
    def setUpClass(cls):
        require_wayland_platform()
        super().setUpClass()
        # Every frame resampled to the scale, as it looks over KWin's black.
        cls.finder = LadybugFinder(background=cls.kwin.background, density=cls.scale)

    def run_ladybugs(self, flies):
        self.kwin.write_settings(f"Flies={flies}\n")
        self.kwin.pointer_to(*OUT_OF_THE_WAY)
        program = self.kwin.start(program_path(), "/s",
                                  extra_env={"DOTWANDER_WAYLAND_DEBUG": "1"})
        self.addCleanup(program.kill)
        return program

    def first_look(self):
        """The ladybugs and the other differing pixels on the first
        screenshot that shows anything (LadybugFinder.find)."""
        def look():
            found = self.finder.find(self.kwin.screenshot())
            return found if found[0] or found[1] else None
        return wait_until(look, timeout=15, interval=0.1, what="the ladybug to show")

    # KWin first tells a new surface a preferred scale of 1, and the
    # output's own only once the surface is mapped.
    def test_the_output_is_read_at_its_fractional_scale(self):
        width, height = self.kwin.width, self.kwin.height
        program = self.run_ladybugs(1)
        wait_until(lambda: "dotwander: wayland output" in program.stderr(),
                   what="the program to describe the output")
        self.assertIn(f"dotwander: wayland output {width}x{height} at 0,0, "
                      f"work area {width}x{height}, scale {self.scale:g}, primary",
                      program.stderr())

    def test_the_ladybug_is_its_resampled_frame_at_the_centre_and_a_key_ends_run_mode(self):
        centre = (round(self.kwin.width // 2 * self.scale),
                  round(self.kwin.height // 2 * self.scale))
        # It stays there for its first pause (1 ms to 6 s): a ladybug that
        # walked off before the first screenshot gets another try. On a busy
        # machine the first screenshot comes late enough that three tries
        # all missed it.
        for _ in range(6):
            program = self.run_ladybugs(1)
            ladybugs, strangers = self.first_look()
            if len(ladybugs) == 1 and not strangers and ladybugs[0][:2] == centre:
                break
            program.kill()
        else:
            self.fail(f"the ladybug was never seen as a resampled frame with its corner at "
                      f"{centre}: found {ladybugs}, other pixels in {strangers[:3]}")
        frame = ladybugs[0][2]
        # Each side the desktop size times the scale, halves up: 35 at 150 %
        # is 53.
        self.assertIn((frame.width, frame.height),
                      [(int(size * self.scale + 0.5),) * 2 for size in SIZES])
        self.kwin.keys(KEY_A)
        self.assertEqual(program.wait_exit(timeout=5), 0, program.stderr())

    def test_the_pointer_may_move_five_desktop_pixels_not_six(self):
        program = self.run_ladybugs(1)
        self.first_look()
        # A move before the watch has heard where the pointer starts would
        # become the start.
        wait_until(lambda: "input watch on:" in program.stderr(),
                   what="run mode's input watch to find the pointer")
        self.kwin.pointer_by(5, 0)
        self.assertTrue(program.stays_running(1.0), "a move of 5 desktop pixels ended run mode")
        self.kwin.pointer_by(1, 0)
        self.assertEqual(program.wait_exit(timeout=5), 0, program.stderr())


class At125Percent(AtFractionalScale, KwinTestCase):
    scale = 1.25


class At150Percent(AtFractionalScale, KwinTestCase):
    scale = 1.5


class At175Percent(AtFractionalScale, KwinTestCase):
    scale = 1.75


if __name__ == "__main__":
    unittest.main()
