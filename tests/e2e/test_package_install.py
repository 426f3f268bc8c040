"""The Debian package: built by CPack from the build tree, installed with
apt, run from where it installed, and removed again. What lintian says of
it is test_package_lintian's."""

import os
import shutil
import subprocess
import tempfile
import unittest

from debpackage import PACKAGE, build_package, control_field
from sessionharness import emulated, wait_until
from x11harness import Desktop

# Another apt or dpkg may hold the dpkg lock for minutes, as an unattended
# upgrade does on a user's machine: apt waits that long for it, and every
# apt call is given that much more time.
LOCK_WAIT_SECONDS = 300
APT_SECONDS = LOCK_WAIT_SECONDS + 300


def apt_get(*args):
    """An apt-get command line that waits for the dpkg lock instead of failing."""
    return ["apt-get", "-o", f"DPkg::Lock::Timeout={LOCK_WAIT_SECONDS}", *args]


def installed_version():
    query = subprocess.run(["dpkg-query", "-W", "-f=${Status} ${Version}", PACKAGE],
                           capture_output=True, text=True, check=False)
    fields = query.stdout.split()
    return fields[-1] if query.returncode == 0 and "installed" in fields[:3] else None


@unittest.skipUnless(os.geteuid() == 0 and shutil.which("apt-get"),
                     "installing a package needs root and apt")
class DebianPackage(unittest.TestCase):
    def setUp(self):
        if installed_version() is not None:
            self.skipTest(f"{PACKAGE} is installed already; the test would replace it")
        self.workdir = tempfile.mkdtemp(prefix="dotwander-deb-")
        self.addCleanup(shutil.rmtree, self.workdir, ignore_errors=True)

    def run_checked(self, *args, timeout=300):
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        result = subprocess.run(args, capture_output=True, text=True, timeout=timeout,
                                env=env, stdin=subprocess.DEVNULL, check=False)
        self.assertEqual(result.returncode, 0, f"{args}:\n{result.stdout}\n{result.stderr}")
        return result.stdout

    def test_builds_installs_runs_and_removes(self):
        deb = build_package(self.workdir)
        # The upstream version and the Debian revision.
        version = control_field(deb, "Version")
        self.assertRegex(version, r"^1\.0\.0-[0-9]+$")
        self.assertIn("libqt6widgets6", control_field(deb, "Depends"))
        # A cross build's package is for its target, not for the build machine.
        architecture = os.environ.get("DOTWANDER_PACKAGE_ARCHITECTURE") or \
            self.run_checked("dpkg", "--print-architecture").strip()
        self.assertEqual(control_field(deb, "Architecture"), architecture)

        self.addCleanup(subprocess.run, apt_get("purge", "-y", PACKAGE), capture_output=True,
                        env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
                        stdin=subprocess.DEVNULL, timeout=APT_SECONDS, check=False)
        self.run_checked(*apt_get("install", "-y", "--no-install-recommends", deb),
                         timeout=APT_SECONDS)
        self.assertEqual(installed_version(), version)
        for path in ("/usr/share/applications/dotwander.desktop",
                     "/usr/share/icons/hicolor/48x48/apps/dotwander.png",
                     "/usr/share/icons/hicolor/16x16/apps/dotwander.png",
                     "/usr/share/doc/dotwander/copyright",
                     "/usr/share/doc/dotwander/changelog.Debian.gz",
                     "/usr/share/dotwander/dotwander-idle.desktop",
                     "/usr/lib/systemd/user/dotwander-idle.service"):
            self.assertTrue(os.path.isfile(path), path)
        # `man dotwander` finds the installed page.
        self.assertEqual(self.run_checked("man", "-w", "dotwander", timeout=30).strip(),
                         "/usr/share/man/man1/dotwander.1.gz")
        # The idle watcher's autostart entry is installed disabled and found
        # by the installed program.
        self.assertFalse(os.path.exists("/etc/xdg/autostart/dotwander-idle.desktop"))
        config = os.path.join(self.workdir, "config")
        subprocess.run(emulated("/usr/bin/dotwander", "--idle-autostart", "on"), check=True,
                       capture_output=True, env=dict(os.environ, XDG_CONFIG_HOME=config))
        self.assertTrue(os.path.isfile(os.path.join(config, "autostart",
                                                    "dotwander-idle.desktop")))
        self.assertEqual(self.run_checked(*emulated("/usr/bin/dotwander", "--version"),
                                          timeout=30),
                         "Dotwander 1.0.0\n")

        # The installed program shows its dialog with the installed icon.
        with Desktop() as desk:
            program = desk.start(*emulated("dotwander", "/c"))
            (dialog,) = desk.wait_for_windows("^Dotwander 1.0$", 1)
            icon = desk.run(["xprop", "-id", dialog, "_NET_WM_ICON"]).stdout
            self.assertIn("Icon (48 x 48)", icon)
            wait_until(lambda: desk.xdotool("getwindowfocus").strip() == str(dialog),
                       what="the dialog to take the focus")
            desk.xdotool("key", "Return")
            self.assertEqual(program.wait_exit(), 0)

        self.run_checked(*apt_get("remove", "-y", PACKAGE), timeout=APT_SECONDS)
        self.assertIsNone(installed_version())
        self.assertFalse(os.path.exists("/usr/bin/dotwander"))


if __name__ == "__main__":
    unittest.main()
