"""Takes docs/screenshot.png: ladybugs walking over a virtual desktop (Xvfb
with picom and openbox) while the settings dialog is open.

    DOTWANDER_EXE=build/linux/dotwander \
    DOTWANDER_E2E_TOOLS=build/linux/tests/e2e-tools python3 packaging/screenshot.py
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from sessionharness import program_path, wait_until  # noqa: E402
from x11harness import Desktop  # noqa: E402

DESKTOP_BLUE = 0x3A6EA5
ADD_FIVE = 3  # the context menu's "Add 5 ladybugs", counted by the Down key
WALK_SECONDS = 12


def main():
    output = os.path.join(HERE, "..", "docs", "screenshot.png")
    with Desktop(width=1024, height=768, compositor=True, window_manager=True) as desk:
        desk.backdrop(DESKTOP_BLUE)
        program = desk.start(program_path(), "/c")
        (dialog,) = desk.wait_for_windows("^Dotwander 1.0$", 1)
        wait_until(lambda: desk.xdotool("getwindowfocus").strip() == str(dialog),
                   what="the dialog to take the focus")
        for _ in range(2):
            desk.xdotool("key", "Menu")
            time.sleep(0.5)
            desk.xdotool("key", "--delay", "30", *["Down"] * ADD_FIVE, "Return")
            time.sleep(0.5)
        desk.wait_for_windows("^frmPngFly[0-9]+$", 10)
        desk.xdotool("mousemove", 5, 5)
        time.sleep(WALK_SECONDS)
        desk.run(["import", "-window", "root", "-strip", output])
        program.kill()
    print(f"wrote {os.path.normpath(output)}")


if __name__ == "__main__":
    main()
