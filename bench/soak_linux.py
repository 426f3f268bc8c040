"""Soak and fault run of the Linux program (not a test): prints what it sees.

Faults: each of the ways an unlucky machine or an adversarial user ends or
disturbs the program (settings paths that are no settings file, links,
read-only files, saves killed half-way, termination signals in every mode
and at the very start, too few file descriptors, Qt's chatter), one run
each, with its exit code, how long it took and what it said.

Soak: 99 ladybugs in run mode on Xvfb with picom for a given time; every
30 s dotwander's resident memory, open descriptors and threads, the X
resources its connection holds (xrestop), and the CPU of dotwander, Xvfb
and picom over the last interval. At the end a key press, the exit code
and the time to exit. Started by soak-linux.sh.

Hotplug soak (--hotplug, instead of both): 99 ladybugs on a sway whose
outputs are windows of another, headless sway, while a second output is
plugged in and unplugged every few seconds; four runs of a quarter of the
time each: run mode and configure mode (99 ladybugs added from the
dialog's menu), on Wayland and on X11 through that sway's Xwayland. Every
30 s the same figures, with the Wayland objects the program holds (counted
from its WAYLAND_DEBUG output) or the X resources of its connection. At
the end of a run mode a key, of a configure mode SIGTERM, and the exit
code."""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from sessionharness import HarnessError, wait_until  # noqa: E402
from x11harness import FLY, Desktop  # noqa: E402
from waylandharness import WIDTH, Sway  # noqa: E402
from load_linux import cpu_seconds  # noqa: E402

LADYBUGS = 99


# --- faults ---------------------------------------------------------------

def first_line(text):
    lines = [line for line in text.splitlines() if line.strip()]
    return lines[0] if lines else ""


def finish(desk, program, box=None, timeout=10):
    """Dismisses the box if one comes and returns (exit code, seconds)."""
    started = time.monotonic()
    if box:
        try:
            window = desk.wait_for_windows(f"^{box}$", 1, timeout=timeout)[0]
            desk.xdotool("windowfocus", "--sync", window)
            desk.xdotool("key", "Return")
        except HarnessError:
            pass
    try:
        code = program.wait_exit(timeout=timeout)
    except HarnessError:
        code = "hung"
    return code, time.monotonic() - started


def reset(desk):
    shutil.rmtree(desk.config_home)
    os.mkdir(desk.config_home)


def entries(desk):
    return " ".join(sorted(os.listdir(desk.config_home))) or "-"


def fault_unreadable(desk, exe, make):
    reset(desk)
    make(desk.settings_path)
    program = desk.start(exe, "/p")
    code, seconds = finish(desk, program, "Application Error", timeout=5)
    return code, seconds, first_line(program.stderr())


def fault_dangling_link(desk, exe):
    reset(desk)
    os.symlink("dots/ladybugs.conf", desk.settings_path)
    os.mkdir(os.path.join(desk.config_home, "dots"))
    program = desk.start(exe, "/p")
    code, seconds = finish(desk, program)
    kept = "link kept" if os.path.islink(desk.settings_path) else "LINK REPLACED"
    made = "target written" if desk.read_settings() else "TARGET MISSING"
    return code, seconds, f"{kept}, {made}"


def fault_read_only(desk, exe):
    reset(desk)
    desk.write_settings("Flies=3\n")
    os.chmod(desk.settings_path, 0o444)
    program = desk.start(exe, "/p")
    code, seconds = finish(desk, program, "Application Error")
    state = "unchanged" if desk.read_settings() == "Flies=3\n" else "OVERWRITTEN"
    return code, seconds, f"{state}; {first_line(program.stderr())}"


def fault_signal(desk, exe, argument, number, window, count):
    reset(desk)
    program = desk.start(exe, argument)
    desk.wait_for_windows(window, count)
    program.send_signal(number)
    code, seconds = finish(desk, program)
    saved = "saved" if desk.settings_values() else "NOT SAVED"
    return code, seconds, saved


def fault_signal_at_start(desk, exe):
    reset(desk)
    server = desk._xvfb.pid
    os.kill(server, signal.SIGSTOP)
    try:
        program = desk.start(exe, "/s")
        time.sleep(0.5)
        program.send_signal(signal.SIGTERM)
    finally:
        os.kill(server, signal.SIGCONT)
    code, seconds = finish(desk, program)
    saved = "saved" if desk.settings_values() else "NOT SAVED"
    return code, seconds, f"{saved} (X server stopped for the first 0.5 s)"


def fault_killed_saves(desk, exe, kills=20):
    reset(desk)
    desk.write_settings("Flies=3\n")
    renames = "rename,renameat,renameat2"
    started = time.monotonic()
    most = 0
    for _ in range(kills):
        program = desk.start("strace", "-f", "-qq", "-o", "/dev/null", "-e", f"trace={renames}",
                             "-e", f"inject={renames}:signal=SIGKILL", exe, "/p")
        program.wait_exit()
        most = max(most, len(os.listdir(desk.config_home)) - 1)
    intact = desk.read_settings() == "Flies=3\n"
    program = desk.start(exe, "/p")
    code, _ = finish(desk, program)
    left = len(os.listdir(desk.config_home)) - 1
    return code, time.monotonic() - started, (
        f"{kills} kills: at most {most} temporary file(s), file "
        f"{'intact' if intact else 'DAMAGED'}; after the next save {left} left")


def fault_few_descriptors(desk, exe, limit):
    reset(desk)
    desk.write_settings("Flies=20\n")
    started = time.monotonic()
    program = desk.start("sh", "-c", f'ulimit -n {limit} && exec "$0" /s', exe)
    if program.stays_running(2):
        try:
            desk.wait_for_windows(FLY, 20)
            shown = "20 ladybugs"
        except HarnessError:
            shown = f"{len(desk.search(FLY, only_visible=True))} ladybugs"
        desk.xdotool("key", "a")
        code, seconds = finish(desk, program)
        return code, seconds, f"ran: {shown}, ended by a key"
    return program.process.returncode, time.monotonic() - started, first_line(program.stderr())


def fault_qt_chatter(desk, exe):
    reset(desk)
    program = desk.start(exe, "/p", extra_env={"XDG_RUNTIME_DIR": ""})
    code, seconds = finish(desk, program)
    return code, seconds, f"stderr: {program.stderr()!r}"


def run_faults(exe):
    def mkfifo(path):
        os.mkfifo(path)

    def big(path):
        with open(path, "w", encoding="ascii") as f:
            f.write(";" * (2 << 20))

    faults = [
        ("settings path is a FIFO", lambda d: fault_unreadable(d, exe, mkfifo)),
        ("settings path is a folder", lambda d: fault_unreadable(d, exe, os.mkdir)),
        ("settings file of 2 MiB", lambda d: fault_unreadable(d, exe, big)),
        ("settings path is a dangling link", lambda d: fault_dangling_link(d, exe)),
        (f"settings file 0444, as {'root' if os.geteuid() == 0 else 'a user'}",
         lambda d: fault_read_only(d, exe)),
        ("SIGTERM to /c", lambda d: fault_signal(d, exe, "/c", signal.SIGTERM,
                                                 "^Dotwander 1.0$", 1)),
        ("SIGINT to /c", lambda d: fault_signal(d, exe, "/c", signal.SIGINT,
                                                "^Dotwander 1.0$", 1)),
        ("SIGTERM to /s", lambda d: fault_signal(d, exe, "/s", signal.SIGTERM, FLY, 5)),
        ("SIGTERM at the start", lambda d: fault_signal_at_start(d, exe)),
        ("saves killed half-way", lambda d: fault_killed_saves(d, exe)),
        ("ulimit -n 8", lambda d: fault_few_descriptors(d, exe, 8)),
        ("ulimit -n 32", lambda d: fault_few_descriptors(d, exe, 32)),
        ("no XDG_RUNTIME_DIR", lambda d: fault_qt_chatter(d, exe)),
    ]
    print("Faults (exit code, seconds from start or signal to the end, what was seen)")
    print(f"  {'fault':34} {'exit':>5} {'s':>6}  outcome")
    for name, run in faults:
        with Desktop() as desk:
            try:
                code, seconds, outcome = run(desk)
            except (HarnessError, OSError, subprocess.SubprocessError) as error:
                code, seconds, outcome = "-", 0.0, f"HARNESS: {error}"
        print(f"  {name:34} {code!s:>5} {seconds:6.2f}  {outcome}", flush=True)


# --- soak -----------------------------------------------------------------

def proc_status(pid):
    values = {}
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        for line in f:
            key, _, value = line.partition(":")
            values[key] = value.split()
    return values


def x_resources(desk, window, env=None):
    """Windows, pixmaps, GCs and pixmap bytes of the X client that made
    `window`, from xrestop; None when xrestop cannot tell. `env`: that of
    another X display than the desktop's own."""
    out = subprocess.run(["xrestop", "-b", "-m", "1"], env=env or desk.env, check=False,
                         stdin=subprocess.DEVNULL, capture_output=True, text=True,
                         timeout=30).stdout
    for block in re.split(r"\n(?=\d+ - )", out):
        base = re.search(r"res_base\s*:\s*0x([0-9a-f]+)", block)
        mask = re.search(r"res_mask\s*:\s*0x([0-9a-f]+)", block)
        if not base or not mask or int(base.group(1), 16) == 0:
            continue
        if window & ~int(mask.group(1), 16) != int(base.group(1), 16):
            continue
        field = lambda name: int(re.search(rf"{name}\s*:\s*~?(\d+)", block).group(1))
        return (field("windows"), field("pixmaps"), field("GCs"), field("pixmap bytes"))
    return None


def soak(exe, seconds, interval):
    with Desktop(width=1280, height=1024, compositor=True) as desk:
        desk.write_settings(f"Flies={LADYBUGS}\nOnTop=1\n")
        program = desk.start(exe, "/s")
        flies = wait_until(lambda: (lambda ids: ids if len(ids) == LADYBUGS else None)(
            desk.search(FLY, only_visible=True)), timeout=60, what=f"{LADYBUGS} ladybugs")
        pids = {"dotwander": program.pid, "Xvfb": desk._xvfb.pid, "picom": desk._picom.pid}
        print(f"\nSoak: {LADYBUGS} ladybugs, 1280x1024, Xvfb with picom, "
              f"{seconds:.0f} s, a sample every {interval:.0f} s")
        print(f"  {'t/s':>6} {'RSS/MiB':>8} {'fds':>4} {'thr':>4} {'X win':>6} {'X pix':>6} "
              f"{'X GCs':>6} {'pix KiB':>8} {'CPU dw%':>8} {'Xvfb%':>6} {'picom%':>7}")
        started = time.monotonic()
        before = {name: cpu_seconds(pid) for name, pid in pids.items()}
        last = started
        samples = []
        while True:
            now = time.monotonic()
            wait = min(interval, started + seconds - now)
            if wait > 0:
                time.sleep(wait)
            now = time.monotonic()
            if not program.running():
                print(f"  dotwander ended by itself with {program.process.returncode}: "
                      f"{first_line(program.stderr())}")
                return 1
            cpu = {name: cpu_seconds(pid) for name, pid in pids.items()}
            share = {name: 100 * (cpu[name] - before[name]) / (now - last) for name in pids}
            before, last = cpu, now
            status = proc_status(program.pid)
            rss = int(status["VmRSS"][0]) / 1024
            fds = len(os.listdir(f"/proc/{program.pid}/fd"))
            threads = int(status["Threads"][0])
            resources = x_resources(desk, flies[0]) or ("?",) * 4
            windows, pixmaps, gcs, pixmap_bytes = resources
            pixmap_kib = pixmap_bytes // 1024 if isinstance(pixmap_bytes, int) else "?"
            samples.append((rss, fds, threads, resources))
            print(f"  {now - started:6.0f} {rss:8.1f} {fds:4} {threads:4} {windows!s:>6} "
                  f"{pixmaps!s:>6} {gcs!s:>6} {pixmap_kib!s:>8} {share['dotwander']:8.1f} "
                  f"{share['Xvfb']:6.1f} {share['picom']:7.1f}", flush=True)
            if now - started >= seconds:
                break
        pressed = time.monotonic()
        desk.xdotool("key", "a")
        try:
            code = program.wait_exit(timeout=30)
        except HarnessError:
            code = "hung"
        took = time.monotonic() - pressed
        first, final = samples[0], samples[-1]
        saved = desk.settings_values().get("Flies") == str(LADYBUGS)
        print(f"  key pressed: exit code {code}, ended {took:.2f} s later, "
              f"settings {'saved' if saved else 'NOT SAVED'}")
        print(f"  first to last sample: RSS {first[0]:.1f} -> {final[0]:.1f} MiB, "
              f"fds {first[1]} -> {final[1]}, threads {first[2]} -> {final[2]}, "
              f"X (windows, pixmaps, GCs, pixmap bytes) {first[3]} -> {final[3]}")
        return 0 if code == 0 else 1


# --- hotplug soak ---------------------------------------------------------

HOSTED_OUTPUTS = [(0, 0), (WIDTH, 0)]
ADD, ADD_FIVE = 2, 3  # the dialog's context menu items, counted by the Down key
DIALOG_TITLE = "Dotwander 1.0"


class WaylandObjects:
    """The Wayland objects a client started with WAYLAND_DEBUG=client holds,
    counted from that output on its standard error: those it made (a "new
    id" in a request) less those whose id the compositor gave back
    (delete_id); for all its connections together. The last other lines of
    its standard error are kept."""

    NEW_ID = re.compile(rb" -> .*new id ")

    def __init__(self, stream):
        self.live = 0
        self.other = []
        self._thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self._thread.start()

    def _read(self, stream):
        for line in stream:
            if b"delete_id(" in line:
                self.live -= 1
            elif b"new id " in line and self.NEW_ID.search(line):
                self.live += line.count(b"new id ")
            elif not line.startswith(b"["):
                self.other = (self.other + [line.decode(errors="replace").rstrip()])[-20:]


class HotplugRun:
    """One program on a hosted sway, its second output coming and going."""

    def __init__(self, exe, platform, mode, plug_every):
        self.exe, self.platform, self.mode, self.plug_every = exe, platform, mode, plug_every
        self.host = self.sway = self.process = self.objects = None
        self.extra = f"WL-{len(HOSTED_OUTPUTS)}"  # the output that comes and goes
        self.plugs = self.unplugs = self.sway_pauses = 0

    def __enter__(self):
        self.host = Sway(config='for_window [app_id="wlroots"] floating enable\n').open()
        self.sway = Sway(positions=HOSTED_OUTPUTS, host=self.host,
                         xwayland=self.platform == "x11").open()
        return self

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        for sway in (self.sway, self.host):
            if sway:
                sway.close()
        return False

    @property
    def x_env(self):
        return dict(self.sway.env, DISPLAY=self.sway.x_display)

    def start(self):
        self.sway.write_settings(f"Flies={LADYBUGS}\n")
        self.sway.pointer_to(5, 5)
        if self.platform == "x11":
            self.show_xwayland_the_pointer()
        env = dict(self.sway.env)
        if self.platform == "x11":
            env["DISPLAY"] = self.sway.x_display
            stderr = open(os.path.join(self.sway.workdir, "stderr"), "wb")
        else:
            env["WAYLAND_DEBUG"] = "client"
            stderr = subprocess.PIPE
        self.process = subprocess.Popen([self.exe, f"--platform={self.platform}", self.mode],
                                        env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=stderr,
                                        start_new_session=True)
        if self.platform == "wayland":
            self.objects = WaylandObjects(self.process.stderr)
        if self.mode == "/c":
            self.add_ladybugs_from_the_dialog()
        if self.platform == "x11":
            try:
                wait_until(lambda: len(self.x_windows()) >= LADYBUGS, timeout=120,
                           what=f"{LADYBUGS} ladybug windows")
            except HarnessError as error:
                raise HarnessError(f"{error}: {len(self.x_windows())} there") from None
        else:
            wait_until(lambda: not self.sway.screenshot().is_plain(self.sway.background),
                       timeout=60, what="the ladybugs to show")

    def dialog_focused(self):
        return any(v.get("pid") == self.process.pid and v.get("name") == DIALOG_TITLE and
                   v.get("focused") for v in self.sway.views())

    def show_xwayland_the_pointer(self):
        """Xwayland learns where the pointer is only when it passes over an
        X window; until then it believes it in the middle of its root, and
        run mode would see it jump to where it is the first time a ladybug
        walks under it, and end. An X window under it first puts that
        right."""
        window = subprocess.Popen(["xmessage", "-geometry", "200x200+0+0", "pointer"],
                                  env=self.x_env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            def known():
                self.sway.pointer_to(6, 6)
                self.sway.pointer_to(5, 5)
                where = subprocess.run(["xdotool", "getmouselocation"], env=self.x_env,
                                       capture_output=True, text=True, check=False).stdout
                return where.startswith("x:5 y:5 ")
            wait_until(known, timeout=30, interval=0.5, what="Xwayland to see the pointer")
        finally:
            window.kill()
            window.wait()
        wait_until(lambda: not any(v.get("pid") == window.pid for v in self.sway.views()),
                   what="the pointer's window to go")

    def add_ladybugs_from_the_dialog(self):
        wait_until(self.dialog_focused, timeout=60, what="the dialog to take the focus")
        time.sleep(0.5)
        fives, ones = divmod(LADYBUGS, 5)
        for item in [ADD_FIVE] * fives + [ADD] * ones:
            # sway gives new X windows the focus, ladybug windows too.
            if not self.dialog_focused():
                self.sway.swaymsg(f'[pid={self.process.pid} title="^{DIALOG_TITLE}$"] focus')
                wait_until(self.dialog_focused, what="the dialog to have the focus again")
                time.sleep(0.3)
            self.sway.keys("Menu")
            time.sleep(0.5)
            self.sway.keys(*["Down"] * item, "Return")
            time.sleep(0.5)

    def x_windows(self):
        found = subprocess.run(["xdotool", "search", "--name", "^frmPngFly"], env=self.x_env,
                               capture_output=True, text=True, check=False)
        return [int(w) for w in found.stdout.split()]

    def outputs(self):
        """The outputs' names. A sway with Xwayland and 99 X windows has been
        seen not to answer its IPC for a while (swaymsg gives up after 3 s):
        up to a minute of tries, each such pause counted."""
        for attempt in range(20):
            try:
                return {o["name"] for o in self.sway.swaymsg("-t", "get_outputs")}
            except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as error:
                self.sway_pauses += 1
                if self.sway._sway.poll() is None and attempt < 19:
                    time.sleep(0.5)
                    continue
                raise HarnessError(f"swaymsg: {str(error.stderr).strip()!r}; sway "
                                   f"{'running' if self.sway._sway.poll() is None else 'ended'}"
                                   f": {self.sway.sway_log()[-600:]!r}") from None
        return set()

    def toggle_output(self):
        """Unplugs the second output when it is there, else plugs one in;
        a sway that does not answer meanwhile is waited for (outputs)."""
        try:
            self._toggle_output()
        except (subprocess.CalledProcessError, subprocess.TimeoutExpired):
            self.sway_pauses += 1
            self.outputs()

    def _toggle_output(self):
        if self.extra in self.outputs():
            self.sway.unplug(self.extra)
            wait_until(lambda: self.extra not in self.outputs(), what=f"{self.extra} to go")
            self.unplugs += 1
        else:
            self.extra = self.sway.plug_in()
            self.plugs += 1

    def stderr_tail(self):
        if self.objects:
            return " | ".join(self.objects.other[-3:])
        with open(os.path.join(self.sway.workdir, "stderr"), encoding="utf-8",
                  errors="replace") as f:
            return first_line(f.read()[-2000:])

    def sample(self):
        status = proc_status(self.process.pid)
        sample = {"rss": int(status["VmRSS"][0]) / 1024,
                  "fds": len(os.listdir(f"/proc/{self.process.pid}/fd")),
                  "threads": int(status["Threads"][0])}
        if self.objects:
            sample["objects"] = self.objects.live
        else:
            windows = self.x_windows()
            sample["windows"] = len(windows)
            sample["x"] = (x_resources(self.sway, windows[0], env=self.x_env)
                           if windows else None) or ("?",) * 4
        return sample

    def end(self):
        """Ends the program as a user would; (exit code, seconds it took)."""
        started = time.monotonic()
        if self.mode == "/s":
            self.sway.keys("a")
        else:
            self.process.send_signal(signal.SIGTERM)
        try:
            code = self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            code = "hung"
        return code, time.monotonic() - started


def hotplug_run(exe, platform, mode, seconds, interval, plug_every):
    what = "run mode" if mode == "/s" else "configure mode"
    print(f"\nHotplug: {what} on {platform}, {LADYBUGS} ladybugs, {seconds:.0f} s, output "
          f"WL-2 (then WL-3, ...) plugged in or unplugged every {plug_every:.0f} s, "
          f"a sample every {interval:.0f} s", flush=True)
    with HotplugRun(exe, platform, mode, plug_every) as run:
        run.start()
        third = "wl objs" if platform == "wayland" else "X win/pix/GCs/KiB"
        print(f"  {'t/s':>6} {'RSS/MiB':>8} {'fds':>4} {'thr':>4} {third:>18} {'CPU dw%':>8} "
              f"{'plugs':>6}", flush=True)
        started = last_sample = last_toggle = time.monotonic()
        cpu_before = cpu_seconds(run.process.pid)
        samples = []
        while True:
            now = time.monotonic()
            if run.process.poll() is not None:
                print(f"  dotwander ended by itself with {run.process.returncode}: "
                      f"{run.stderr_tail()}", flush=True)
                return False
            if now - last_toggle >= plug_every and now - started < seconds:
                run.toggle_output()
                last_toggle = now
            if now - last_sample >= interval or now - started >= seconds:
                cpu = cpu_seconds(run.process.pid)
                share = 100 * (cpu - cpu_before) / max(now - last_sample, 1e-3)
                cpu_before, last_sample = cpu, now
                sample = run.sample()
                sample["t"] = now - started
                samples.append(sample)
                if platform == "wayland":
                    third = str(sample["objects"])
                else:
                    windows, pixmaps, gcs, pixmap_bytes = sample["x"]
                    kib = pixmap_bytes // 1024 if isinstance(pixmap_bytes, int) else "?"
                    third = f"{windows}/{pixmaps}/{gcs}/{kib}"
                print(f"  {sample['t']:6.0f} {sample['rss']:8.1f} {sample['fds']:4} "
                      f"{sample['threads']:4} {third:>18} {share:8.1f} "
                      f"{run.plugs + run.unplugs:6}", flush=True)
                if now - started >= seconds:
                    break
            time.sleep(0.2)
        code, took = run.end()
        # The first minute: Qt, the sprites and the windows have settled.
        first = next((s for s in samples if s["t"] >= 60), samples[0])
        final = samples[-1]
        third = ("Wayland objects {} -> {}".format(first["objects"], final["objects"])
                 if platform == "wayland" else f"X resources {first['x']} -> {final['x']}")
        ending = "key" if mode == "/s" else "SIGTERM"
        pauses = f" (sway's IPC did not answer {run.sway_pauses} times)" if run.sway_pauses else ""
        print(f"  {run.plugs} plugged in, {run.unplugs} unplugged{pauses}; after {first['t']:.0f} s "
              f"to the end: RSS {first['rss']:.1f} -> {final['rss']:.1f} MiB "
              f"({final['rss'] - first['rss']:+.1f}), fds {first['fds']} -> {final['fds']}, "
              f"threads {first['threads']} -> {final['threads']}, {third}", flush=True)
        print(f"  {ending}: exit code {code}, ended {took:.2f} s later"
              + ("" if code == 0 else f"; {run.stderr_tail()}"), flush=True)
        return code == 0


def hotplug_soak(exe, seconds, interval, plug_every, platforms, modes):
    runs = [(platform, mode) for platform in platforms for mode in modes]
    ok = True
    for platform, mode in runs:
        try:
            ok = hotplug_run(exe, platform, mode, seconds / len(runs), interval, plug_every) and ok
        except (HarnessError, OSError, subprocess.SubprocessError) as error:
            print(f"  HARNESS: {error}", flush=True)
            ok = False
    return 0 if ok else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("executable")
    parser.add_argument("--seconds", type=float, default=3600, help="soak length (3600)")
    parser.add_argument("--interval", type=float, default=30, help="between samples (30)")
    parser.add_argument("--no-faults", action="store_true", help="the soak only")
    parser.add_argument("--hotplug", action="store_true",
                        help="the hotplug soak on sway instead of the faults and the soak")
    parser.add_argument("--plug-every", type=float, default=4,
                        help="seconds between an output's plugging and unplugging (4)")
    parser.add_argument("--platforms", default="wayland,x11",
                        help="the hotplug soak's display systems (wayland,x11)")
    parser.add_argument("--modes", default="/s,/c", help="the hotplug soak's modes (/s,/c)")
    args = parser.parse_args()
    if args.hotplug:
        return hotplug_soak(args.executable, args.seconds, args.interval, args.plug_every,
                            args.platforms.split(","), args.modes.split(","))
    if not args.no_faults:
        run_faults(args.executable)
    return soak(args.executable, args.seconds, args.interval)


if __name__ == "__main__":
    sys.exit(main())
