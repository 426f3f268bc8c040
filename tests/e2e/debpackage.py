"""The Debian package as CPack builds it from a build tree, for the tests
that look into it and the test that installs it.

Environment read here (ctest sets it):
    DOTWANDER_BUILD_DIR   the build tree whose CPackConfig.cmake is used
"""

import glob
import os
import subprocess

PACKAGE = "dotwander"


def build_package(out_dir):
    """Builds the package into out_dir and returns the .deb's path."""
    config = os.path.join(os.environ["DOTWANDER_BUILD_DIR"], "CPackConfig.cmake")
    result = subprocess.run(["cpack", "--config", config, "-B", out_dir],
                            capture_output=True, text=True, timeout=300,
                            stdin=subprocess.DEVNULL, check=False)
    if result.returncode != 0:
        raise AssertionError(f"cpack failed:\n{result.stdout}\n{result.stderr}")
    (deb,) = glob.glob(os.path.join(out_dir, f"{PACKAGE}_*.deb"))
    return deb


def control_field(deb, field):
    """One field of the package's control file, such as "Version"."""
    return subprocess.run(["dpkg-deb", "-f", deb, field], capture_output=True, text=True,
                          check=True).stdout.strip()
