"""Takes docs/screenshot-wayland.png: ladybugs walking on a headless sway
(the native Wayland platform) while the settings dialog is open.

    DOTWANDER_EXE=build/linux/dotwander \
    DOTWANDER_E2E_TOOLS=build/linux/tests/e2e-tools python3 packaging/screenshot-wayland.py
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from sessionharness import program_path, wait_until  # noqa: E402
from waylandharness import Sway  # noqa: E402

ADD_FIVE = 3  # the context menu's "Add 5 ladybugs", counted by the Down key
WALK_SECONDS = 12


def main():
    output = os.path.join(HERE, "..", "docs", "screenshot-wayland.png")
    with Sway() as sway:
        program = sway.start(program_path(), "/c")
        wait_until(lambda: any(v.get("pid") == program.pid and v.get("focused")
                               for v in sway.views()) or not program.running(),
                   what="the dialog to take the focus")
        if not program.running():
            raise SystemExit(f"dotwander ended: {program.stderr()}")
        for _ in range(2):
            sway.keys("Menu")
            time.sleep(0.5)
            sway.keys(*["Down"] * ADD_FIVE, "Return")
            time.sleep(0.5)
        sway.pointer_to(5, 5)
        time.sleep(WALK_SECONDS)
        sway.run(["grim", "-o", "HEADLESS-1", os.path.abspath(output)])
        program.kill()
    print(f"wrote {os.path.normpath(output)}")


if __name__ == "__main__":
    main()
