"""The Debian package checked the way Debian checks one: CPack builds it
from the build tree, and lintian must report no error and no warning beyond
the overrides the package carries (each with its reason beside it), none of
them stale. The documents lintian cannot judge are checked here: that the
changelog names the package's version, that the manual page tells of every
option the program's usage text lists, and that the copyright file names
every third-party file of the source tree.

Environment read here (ctest sets both):
    DOTWANDER_BUILD_DIR   the build tree the package is built from
    DOTWANDER_SOURCE_DIR  the source tree
"""

import fnmatch
import gzip
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from debpackage import build_package, control_field

DOC_DIR = "usr/share/doc/dotwander"
OVERRIDES = "packaging/debian/lintian-overrides"


def copyright_paragraphs(text):
    """The paragraphs of a machine-readable copyright file, each a dict of
    its fields, continuation lines joined to their field."""
    paragraphs = []
    for block in re.split(r"\n\s*\n", text.strip()):
        fields, name = {}, None
        for line in block.splitlines():
            if line[:1] in (" ", "\t") and name:
                fields[name] += "\n" + line.strip()
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        paragraphs.append(fields)
    return paragraphs


class DebianPackageTestCase(unittest.TestCase):
    """Builds the package once and unpacks it for the tests to look into."""

    @classmethod
    def setUpClass(cls):
        cls.workdir = tempfile.mkdtemp(prefix="dotwander-lintian-")
        cls.deb = build_package(cls.workdir)
        cls.root = os.path.join(cls.workdir, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.workdir, ignore_errors=True)

    def packaged(self, path):
        return os.path.join(self.root, path)


class Lintian(DebianPackageTestCase):
    def test_reports_no_error_no_warning_and_no_stale_override(self):
        result = subprocess.run(["lintian", "--fail-on", "error,warning", "--display-info",
                                 self.deb], capture_output=True, text=True, timeout=600,
                                check=False)
        report = result.stdout + result.stderr
        self.assertEqual(result.returncode, 0, f"lintian:\n{report}")
        # An override whose tag is gone (the first changelog entry's, once a
        # second entry exists) only hides a future problem.
        self.assertNotIn("unused-override", report,
                         f"remove the unused override from {OVERRIDES}:\n{report}")


class PackageDocuments(DebianPackageTestCase):
    def test_changelog_names_the_package_version(self):
        with gzip.open(self.packaged(f"{DOC_DIR}/changelog.Debian.gz"), "rt") as changelog:
            first_line = changelog.readline()
        version = re.match(r"dotwander \((\S+)\) ", first_line)
        self.assertIsNotNone(version, first_line)
        self.assertEqual(version.group(1), control_field(self.deb, "Version"))

    def program_output(self, argument):
        return subprocess.run([self.packaged("usr/bin/dotwander"), argument],
                              capture_output=True, text=True, timeout=30, check=True).stdout

    def test_manual_page_tells_of_every_option_in_the_usage_text_and_the_version(self):
        usage = self.program_output("--help")
        options = set(re.findall(r"(?<![\w/-])(--[a-z][a-z-]*|/[a-z])(?![\w-])", usage))
        self.assertIn("/s", options, usage)
        # Wide lines and no hyphenation, so that no option is broken in two.
        page = subprocess.run(["man", "--nh", "--nj", "-l",
                               self.packaged("usr/share/man/man1/dotwander.1.gz")],
                              capture_output=True, text=True, timeout=30, check=True,
                              env=dict(os.environ, MANWIDTH="250", LC_ALL="C.UTF-8")).stdout
        page = page.replace("\u2010", "-").replace("\u2212", "-")
        self.assertIn(self.program_output("--version").strip(), page)
        for option in sorted(options):
            with self.subTest(option=option):
                self.assertTrue(re.search(rf"(?<![\w/-]){re.escape(option)}(?![\w-])", page),
                                f"{option} is in the usage text but not in the manual page")

    def test_copyright_file_names_every_third_party_file(self):
        with open(self.packaged(f"{DOC_DIR}/copyright"), encoding="utf-8") as copyright_file:
            paragraphs = copyright_paragraphs(copyright_file.read())
        patterns = [pattern for paragraph in paragraphs if "Files" in paragraph
                    for pattern in paragraph["Files"].split() if pattern != "*"]
        source_dir = os.environ["DOTWANDER_SOURCE_DIR"]
        # A protocol description carries its licence in a <copyright> element.
        third_party = []
        for folder, subfolders, files in os.walk(source_dir):
            subfolders[:] = [d for d in subfolders if d not in ("build", ".git")]
            for name in files:
                path = os.path.join(folder, name)
                if name.endswith(".xml"):
                    with open(path, encoding="utf-8", errors="replace") as xml:
                        if "<copyright>" in xml.read():
                            third_party.append(os.path.relpath(path, source_dir))
        for path in third_party:
            with self.subTest(path=path):
                self.assertTrue(any(fnmatch.fnmatchcase(path, p) for p in patterns),
                                f"{path} is not named in packaging/debian/copyright")


if __name__ == "__main__":
    unittest.main()
