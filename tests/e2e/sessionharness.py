"""What every end-to-end harness builds on: a Session that programs are
started in (their environment, output files and settings file), starts that
leave nothing running when they fail half-way (StartedOrClosed,
closed_on_failure), the ways to end a process, and waits with a timeout.

Environment read here (ctest sets them):
    DOTWANDER_EXE         the program under test (dotwander, or the Windows build's)
    DOTWANDER_E2E_TOOLS   folder of the test tools (x11_probe, compose_frames)
    DOTWANDER_EMULATOR    set when the program and the tools run under an
                          emulator (the arm64 build under qemu-user): every
                          wait, and every "still running after" check, is
                          EMULATION_SLOWDOWN times as long
"""

import contextlib
import os
import shlex
import shutil
import signal
import subprocess
import time

# How long the harness waits for what must happen (a window, an exit, a
# tool's answer) unless a case says otherwise. Only a failing case waits
# this long; with the suites run side by side on a busy machine, a server
# or a window manager can take many seconds to answer its first request.
DEFAULT_TIMEOUT = 30.0
# qemu-user runs the arm64 program several times slower than the machine
# runs the amd64 one (Qt's start alone takes 2 to 4 s on a busy machine).
EMULATED = bool(os.environ.get("DOTWANDER_EMULATOR"))
EMULATION_SLOWDOWN = 5.0


def emulated(program, *args):
    """The command that runs a program built for the machine under test:
    through the emulator when there is one."""
    if not EMULATED:
        return [program, *args]
    path = program if "/" in program else shutil.which(program) or program
    return [*shlex.split(os.environ["DOTWANDER_EMULATOR"]), path, *args]


def scaled(seconds):
    """A wait of `seconds` for the native program, made as long as the same
    work takes the program under test."""
    return seconds * EMULATION_SLOWDOWN if EMULATED else seconds


class HarnessError(AssertionError):
    """Something the harness waited for did not happen in time."""


class CommandFailed(subprocess.CalledProcessError):
    """A command of the session that failed, named with what it wrote."""

    def __str__(self):
        return (f"{super().__str__()}\nits output: {self.stdout[-2000:]!r}\n"
                f"its error output: {self.stderr[-2000:]!r}")


def wait_until(predicate, timeout=DEFAULT_TIMEOUT, interval=0.05, what="condition"):
    """Calls predicate until it returns a true value, which is returned."""
    timeout = scaled(timeout)
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


def program_path():
    """The program under test."""
    path = os.environ.get("DOTWANDER_EXE", "")
    if not os.access(path, os.X_OK):
        raise HarnessError(f"DOTWANDER_EXE={path!r} is not an executable")
    return path


def tool_path(name):
    """The path of a test tool built beside the tests."""
    folder = os.environ.get("DOTWANDER_E2E_TOOLS", "")
    path = os.path.join(folder, name)
    if not os.access(path, os.X_OK):
        raise HarnessError(f"test tool {name} not found in DOTWANDER_E2E_TOOLS={folder!r}")
    return path


class Program:
    """A process started on the desktop; its output is collected in files."""

    def __init__(self, args, env, workdir):
        self.args = list(args)
        self._stdout_path = os.path.join(workdir, f"stdout-{time.monotonic_ns()}")
        self._stderr_path = self._stdout_path.replace("stdout-", "stderr-")
        with open(self._stdout_path, "wb") as out, open(self._stderr_path, "wb") as err:
            self.process = subprocess.Popen(self.args, env=env, stdin=subprocess.DEVNULL,
                                            stdout=out, stderr=err, start_new_session=True)

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """The exit code; fails (and kills the process) when it does not end in time."""
        timeout = scaled(timeout)
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            stacks = self._stacks()
            self.kill()
            raise HarnessError(f"{self.args} did not end within {timeout:.1f} s\n"
                               f"its error output:\n{self.stderr()[-4000:]}{stacks}") from None

    def _stacks(self):
        """Where each of the process's threads is, when gdb is installed:
        whether a program that did not end hung or never heard it should."""
        if not shutil.which("gdb"):
            return ""
        try:
            result = subprocess.run(
                ["gdb", "-p", str(self.pid), "-batch", "-ex", "thread apply all bt 30"],
                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
        except subprocess.TimeoutExpired:
            return "\ngdb did not answer within 60 s"
        lines = [line for line in result.stdout.splitlines()
                 if line.startswith(("Thread ", "#"))]
        return "\nits threads:\n" + "\n".join(lines[:200])

    def stays_running(self, seconds):
        """True when the process is still running after `seconds`."""
        try:
            self.process.wait(timeout=scaled(seconds))
            return False
        except subprocess.TimeoutExpired:
            return True

    def send_signal(self, number):
        if self.running():
            self.process.send_signal(number)

    def kill(self):
        if self.running():
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(timeout=5)

    def stdout(self):
        with open(self._stdout_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stderr(self):
        with open(self._stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()


def end_process_group(process):
    """Ends a process started in a session of its own (start_new_session)
    with everything of its group: SIGTERM to the group, up to 5 s for the
    process to end, then SIGKILL to whatever of the group is left."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    if process.poll() is None:
        process.wait(timeout=5)


def end_after_input_closed(process):
    """Ends a tool that ends when its standard input closes; killed when it
    does not within 5 s."""
    if process.poll() is not None:
        return
    process.stdin.close()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=5)


@contextlib.contextmanager
def closed_on_failure(thing):
    """Closes `thing` when the block fails, and lets the failure go on: a
    start that fails half-way leaves nothing of it running. thing.close()
    must cope with a start that stopped anywhere."""
    try:
        yield thing
    except BaseException:
        thing.close()
        raise


class StartedOrClosed:
    """Processes started by `_start` and ended by `close`, started by open()
    or on entering a `with` block: a start that fails half-way leaves
    nothing running."""

    def open(self):
        with closed_on_failure(self):
            self._start()
        return self

    def __enter__(self):
        return self.open()

    def __exit__(self, *exc):
        self.close()
        return False

    def _start(self):
        raise NotImplementedError

    def close(self):
        raise NotImplementedError


class Session(StartedOrClosed):
    """A place programs are started in once open: `env` is theirs,
    `workdir` holds their output and `config_home` their settings file.
    Every program started is killed by kill_programs() or close()."""

    def __init__(self):
        self._programs = []
        self.workdir = None
        self.config_home = None
        self.env = None

    def start(self, *args, extra_env=None):
        env = dict(self.env)
        if extra_env:
            env.update(extra_env)
        program = Program(args, env, self.workdir)
        self._programs.append(program)
        return program

    def run(self, args, check=True, timeout=DEFAULT_TIMEOUT, binary=False):
        """Runs a short command in the session and returns its CompletedProcess;
        with `check`, a failure names what the command wrote."""
        result = subprocess.run([str(a) for a in args], env=self.env, check=False,
                                timeout=scaled(timeout),
                                stdin=subprocess.DEVNULL, capture_output=True, text=not binary)
        if check and result.returncode != 0:
            raise CommandFailed(result.returncode, result.args, result.stdout, result.stderr)
        return result

    def kill_programs(self):
        """Kills every program started so far."""
        for program in self._programs:
            program.kill()
        self._programs = []

    # --- settings ----------------------------------------------------------
    @property
    def settings_path(self):
        return os.path.join(self.config_home, "DotwanderSaver.conf")

    def remove_settings(self):
        if os.path.exists(self.settings_path):
            os.remove(self.settings_path)

    def write_settings(self, text):
        with open(self.settings_path, "w", encoding="utf-8") as f:
            f.write(text)

    def read_settings(self):
        """The settings file's text, or None when there is none."""
        try:
            with open(self.settings_path, encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def settings_values(self):
        """The top-level keys of the settings file as a dict."""
        values = {}
        for line in (self.read_settings() or "").splitlines():
            if line.startswith("["):
                break
            if "=" in line and not line.lstrip().startswith((";", "#")):
                key, value = line.split("=", 1)
                values[key.strip()] = value.strip()
        return values
