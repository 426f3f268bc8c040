"""The built Dotwander.scr as a file: a GUI program that needs no DLL beyond
the system's, carrying its sprite set, icon, dialog, menu and version."""

import os
import re
import subprocess
import unittest

from wineharness import required_environment

SYSTEM_DLLS = {"ADVAPI32.dll", "COMCTL32.dll", "GDI32.dll", "KERNEL32.dll", "msvcrt.dll",
               "SHELL32.dll", "USER32.dll"}


class ExecutableTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scr = required_environment("DOTWANDER_SCR")
        cls.objdump = required_environment("DOTWANDER_OBJDUMP")
        cls.windres = required_environment("DOTWANDER_WINDRES")

    def test_a_static_gui_program(self):
        headers = subprocess.run([self.objdump, "-p", self.scr], check=True, capture_output=True,
                                 text=True, timeout=60).stdout
        dlls = set(re.findall(r"DLL Name: (\S+)", headers))
        self.assertLessEqual(dlls, SYSTEM_DLLS)
        self.assertRegex(headers, r"Subsystem\s+00000002\s+\(Windows GUI\)")

    def test_resources(self):
        script = subprocess.run([self.windres, "-i", self.scr, "-O", "rc"], check=True,
                                capture_output=True, text=True, timeout=120).stdout
        names = re.findall(r'^"([^"]+)" (?:RCDATA|10 /\* RT_RCDATA \*/)', script, re.M)
        sprites = {os.path.splitext(f)[0].upper()
                   for f in os.listdir(required_environment("DOTWANDER_SPRITES"))
                   if f.endswith(".png")}
        # 300 frames and 2 shades at 1x, and one sheet for each higher density.
        self.assertEqual(len(names), 304)
        self.assertEqual(set(names), sprites)
        self.assertIn("BLACK1", names)
        self.assertIn("SHEET2X", names)
        self.assertIn("12_3SML", names)
        for resource in ('"MAINICON" 14 /* RT_GROUP_ICON */', '"TFRMMAIN" DIALOGEX',
                         '"POPUPMENU" MENU', "VERSIONINFO"):
            self.assertIn(resource, script)
        # The icon's images: width and height (octal escapes), planes, bits.
        start = script.index('"MAINICON" 14')
        group = script[start:script.index("END", start)]
        images = {(int(w, 8), int(h, 8), int(bits)) for w, h, bits in
                  re.findall(r'"\\(\d{3})\\(\d{3})\\000\\000", 1, (\d+),', group)}
        self.assertEqual(images, {(48, 48, 32), (16, 16, 32)})

    def test_the_manifest_declares_per_monitor_dpi_awareness(self):
        script = subprocess.run([self.windres, "-i", self.scr, "-O", "rc"], check=True,
                                capture_output=True, text=True, timeout=120).stdout
        start = script.index("1 24 /* RT_MANIFEST */")
        manifest = "".join(re.findall(r'^\s*"(.*)\\n"$', script[start:script.index("END", start)],
                                      re.M))
        # The newest element each Windows version knows wins: per monitor
        # (v2 where there is one) from Windows 8.1 on.
        self.assertRegex(manifest, r"<dpiAwareness[^>]*>\s*PerMonitorV2, PerMonitor\s*<")
        self.assertRegex(manifest, r"<dpiAware[^>]*>\s*true/pm\s*<")


if __name__ == "__main__":
    unittest.main()
