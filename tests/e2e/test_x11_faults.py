"""What an unlucky machine or an adversarial user does to the Linux program:
settings paths that are no settings file, links, read-only files, saves
killed half-way, termination signals at the very start, a stalled X server,
too few file descriptors. Nothing may hang, nothing may be left behind, and
every failure says on standard error what failed and where."""

import contextlib
import os
import shutil
import signal
import stat
import unittest

from sessionharness import EMULATED, program_path, wait_until
from x11harness import FLY, Desktop

SAVED_DEFAULTS = {"OnTop": "1", "Startup": "1", "Flies": "5"}


def catches(pid, number):
    """Whether the process has a handler for the signal (/proc's SigCgt)."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return bool(int(line.split()[1], 16) >> (number - 1) & 1)
    except FileNotFoundError:
        pass
    return False


@contextlib.contextmanager
def signals_blocked(*numbers):
    """Children started inside inherit a mask with these signals blocked, as
    from a launcher that blocks them."""
    previous = signal.pthread_sigmask(signal.SIG_BLOCK, numbers)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, previous)


class Faults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop().open()

    @classmethod
    def tearDownClass(cls):
        cls.desk.close()

    def setUp(self):
        self.clear_config()

    def clear_config(self):
        shutil.rmtree(self.desk.config_home)
        os.mkdir(self.desk.config_home)

    def dismiss_box(self, title, timeout=10):
        box = self.desk.wait_for_windows(f"^{title}$", 1, timeout=timeout)[0]
        self.desk.xdotool("windowfocus", "--sync", box)
        self.desk.xdotool("key", "Return")

    def config_entries(self):
        return sorted(os.listdir(self.desk.config_home))

    def test_a_settings_path_that_is_no_readable_file(self):
        path = self.desk.settings_path
        # (what, how to make it, the reason reported)
        cases = [
            ("FIFO", lambda: os.mkfifo(path), "not a regular file"),
            ("folder", lambda: os.mkdir(path), "Is a directory"),
            ("2 MiB", lambda: self.desk.write_settings(";" * (2 << 20)), "larger than 1 MiB"),
        ]
        for what, make, reason in cases:
            with self.subTest(what=what):
                self.clear_config()
                make()
                before = os.lstat(path)
                program = self.desk.start(program_path(), "/p")
                self.dismiss_box("Application Error", timeout=2)
                self.assertEqual(program.wait_exit(timeout=2), 1)
                stderr = program.stderr()
                self.assertIn(f"dotwander: cannot read {path}: {reason}\n", stderr)
                self.assertIn("Failed to set data for 'OnTop'", stderr)
                after = os.lstat(path)
                self.assertEqual((after.st_ino, after.st_mode, after.st_size),
                                 (before.st_ino, before.st_mode, before.st_size))

    def test_an_unreadable_file_is_reported_at_the_start(self):
        os.mkdir(self.desk.settings_path)
        program = self.desk.start(program_path(), "/s")
        self.desk.wait_for_windows(FLY, 5)
        line = f"dotwander: cannot read {self.desk.settings_path}: Is a directory\n"
        self.assertEqual(program.stderr(), line)
        self.desk.xdotool("key", "a")
        self.dismiss_box("Skimbrel")
        self.assertEqual(program.wait_exit(), 1)
        self.assertEqual(program.stderr(), line * 2)

    def test_a_dangling_link_stays_a_link_and_its_target_gets_the_settings(self):
        dots = os.path.join(self.desk.config_home, "dots")
        os.mkdir(dots)
        target = os.path.join(dots, "ladybugs.conf")
        os.symlink(os.path.join("dots", "ladybugs.conf"), self.desk.settings_path)
        self.assertEqual(self.desk.start(program_path(), "/p").wait_exit(), 0)
        self.assertTrue(os.path.islink(self.desk.settings_path))
        self.assertTrue(os.path.isfile(target))
        self.assertEqual(self.desk.settings_values(), SAVED_DEFAULTS)

    def test_a_read_only_file_is_kept_even_for_root(self):
        text = "Flies=3\n"
        self.desk.write_settings(text)
        os.chmod(self.desk.settings_path, 0o444)
        program = self.desk.start(program_path(), "/p")
        self.dismiss_box("Application Error")
        self.assertEqual(program.wait_exit(), 1)
        self.assertIn(f"dotwander: cannot write {self.desk.settings_path}: Permission denied\n",
                      program.stderr())
        self.assertEqual(self.desk.read_settings(), text)
        self.assertEqual(stat.S_IMODE(os.stat(self.desk.settings_path).st_mode), 0o444)

    def test_saves_killed_half_way_leave_one_temporary_file_at_most(self):
        text = "Flies=3\n"
        self.desk.write_settings(text)
        renames = "rename,renameat,renameat2"
        for attempt in range(4):
            # Killed with its new text written, just before the rename.
            program = self.desk.start("strace", "-f", "-qq", "-o", "/dev/null",
                                      "-e", f"trace={renames}",
                                      "-e", f"inject={renames}:signal=SIGKILL",
                                      program_path(), "/p")
            self.assertEqual(program.wait_exit(), -signal.SIGKILL)
            self.assertEqual(self.desk.read_settings(), text)
            self.assertEqual(len(self.config_entries()), 2, f"after kill {attempt + 1}")
        self.assertEqual(self.desk.start(program_path(), "/p").wait_exit(), 0)
        self.assertEqual(self.config_entries(), ["DotwanderSaver.conf"])
        self.assertEqual(self.desk.settings_values(), {"Flies": "3", "OnTop": "1", "Startup": "1"})

    def test_few_file_descriptors_end_at_once_or_run_fully(self):
        for limit in (8, 12, 16, 24, 32):
            with self.subTest(limit=limit):
                self.desk.write_settings("Flies=20\n")
                program = self.desk.start(
                    "sh", "-c", f'ulimit -n {limit} && exec "$0" /s', program_path())
                try:
                    self.ends_at_once_or_runs_fully(program)
                finally:
                    # A failed case must leave no ladybugs to the next.
                    program.kill()

    def ends_at_once_or_runs_fully(self, program):
        if not program.stays_running(2):
            self.assertEqual(program.process.returncode, 1)
            self.assertRegex(program.stderr(), r"^dotwander: .+\n$")
            self.assertEqual(self.desk.search(FLY), [])
            self.assertEqual(self.desk.read_settings(), "Flies=20\n")
            return
        self.desk.wait_for_windows(FLY, 20)
        self.desk.xdotool("key", "a")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(program.stderr(), "")
        self.assertEqual(self.desk.settings_values(),
                         {"Flies": "20", "OnTop": "1", "Startup": "1"})

    def test_standard_error_is_the_programs_own(self):
        quiet = {"XDG_RUNTIME_DIR": ""}
        program = self.desk.start(program_path(), "/p", extra_env=quiet)
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(program.stderr(), "")
        # Qt's warnings are there for whoever asks.
        program = self.desk.start(program_path(), "/p",
                                  extra_env={**quiet, "DOTWANDER_DEBUG": "1"})
        self.assertEqual(program.wait_exit(), 0)
        self.assertIn("XDG_RUNTIME_DIR", program.stderr())

    def test_a_signal_blocked_by_the_launcher_still_ends_run_mode(self):
        with signals_blocked(signal.SIGTERM):
            program = self.desk.start(program_path(), "/s")
        self.desk.wait_for_windows(FLY, 5)
        program.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(timeout=2), 0)
        self.assertEqual(self.desk.settings_values(), SAVED_DEFAULTS)


@unittest.skipIf(EMULATED, "the signal dispositions in /proc are the emulator's, which catches "
                 "every signal from its start, not the program's")
class StalledServer(unittest.TestCase):
    """An X server that does not answer (stopped): the program waits for it
    in its very first steps, where a signal must not kill it unsaved."""

    def test_signals_while_the_x_server_does_not_answer(self):
        # (signals sent while the server is stopped, exit code, saved)
        cases = [
            ((signal.SIGTERM,), 0, True),
            ((signal.SIGINT,), 0, True),
            # A second signal ends a program that is stuck, at once.
            ((signal.SIGTERM, signal.SIGTERM), -signal.SIGTERM, False),
        ]
        for signals, code, saved in cases:
            with self.subTest(signals=[s.name for s in signals]), Desktop() as desk:
                server = desk._xvfb.pid
                os.kill(server, signal.SIGSTOP)
                try:
                    program = desk.start(program_path(), "/s")
                    wait_until(lambda: catches(program.pid, signal.SIGTERM), timeout=2,
                               what="the program to catch SIGTERM")
                    program.send_signal(signals[0])
                    if len(signals) > 1:
                        # Taken once the first signal's handler has run; two
                        # signals pending at once would be one.
                        wait_until(lambda: not catches(program.pid, signal.SIGTERM), timeout=2,
                                   what="the first signal to be taken")
                        program.send_signal(signals[1])
                    if not saved:
                        self.assertEqual(program.wait_exit(timeout=2), code)
                finally:
                    os.kill(server, signal.SIGCONT)
                self.assertEqual(program.wait_exit(), code)
                if saved:
                    self.assertEqual(desk.settings_values(), SAVED_DEFAULTS)
                else:
                    self.assertIsNone(desk.read_settings())


if __name__ == "__main__":
    unittest.main()
