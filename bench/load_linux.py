"""Load figures of the Linux program: 99 ladybugs in run mode on a headless
sway (the native Wayland platform), there on one output, on two and on one
of their area, then on Xvfb without a compositing manager (shaped windows)
and on Xvfb with picom. Each path runs three times (--repeat) and its
figures are the medians; with --before another build of the program takes
turns with the one measured, for a before/after table from one sitting.
With --wayland-only only the Wayland runs; with --scales Wayland on one
output at scales 1, 2 and 3, X11 (Xvfb with picom) at 1, 1.25, 1.5 and
1.75 (Xft.dpi 96, 120, 144, 168) and a headless KWin at the same scales
instead, or only the X11 ones with --x11-only, only KWin's with
--kwin-only.
Prints CPU shares, each process's CPU per delivered tick, timer ticks
against their nominal rate and the peak resident memory of each run, then
the aims and whether each was met.
Started by load-linux.sh; not a test."""

import argparse
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from kwinharness import Kwin  # noqa: E402
from sessionharness import wait_until  # noqa: E402
from waylandharness import Sway  # noqa: E402
from x11harness import Desktop  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
LADYBUGS = 99


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime + stime


def peak_rss_mib(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def measure(pids, seconds):
    """Each process's CPU over `seconds`, in percent of one core."""
    before = {name: cpu_seconds(pid) for name, pid in pids.items()}
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    return {name: 100 * (cpu_seconds(pid) - before[name]) / elapsed for name, pid in pids.items()}


def measure_and_end(program, pids, seconds, started, where):
    """CPU of `pids` over `seconds`, then the program's peak memory; ends it
    as a session would and returns (cpu, peak RSS, seconds since `started`).
    A program that does not end cleanly spoils the run's figures."""
    cpu = measure(pids, seconds)
    rss = peak_rss_mib(program.pid)
    program.send_signal(signal.SIGTERM)
    code = program.wait_exit(timeout=30)
    life = time.monotonic() - started
    if code != 0:
        raise SystemExit(f"dotwander ended with {code} {where}: {program.stderr()}")
    return cpu, rss, life


def read_tick_stats(path):
    stats = {}
    with open(path, encoding="ascii") as f:
        for line in f:
            bucket, delivered, nominal = line.split()
            stats[bucket] = (int(delivered.split("=")[1]), float(nominal.split("=")[1]))
    return stats


def count_ladybug_windows(desk):
    # An X server behind on the ladybugs' requests may take longer than the
    # harness waits for one answer: that is a figure to measure, not a fault.
    try:
        return len(desk.search("^frmPngFly", only_visible=True))
    except subprocess.TimeoutExpired:
        return -1


def run_dotwander(executable, seconds, warmup, size, compositor, dpi=None):
    with Desktop(width=size[0], height=size[1], compositor=compositor) as desk:
        if dpi:
            desk.merge_resources(f"Xft.dpi: {dpi}\n")
        stats_path = os.path.join(desk.workdir, "ticks")
        desk.write_settings(f"Flies={LADYBUGS}\nOnTop=1\n")
        started = time.monotonic()
        program = desk.start(executable, "/s", extra_env={"DOTWANDER_TICK_STATS": stats_path})
        wait_until(lambda: count_ladybug_windows(desk) == LADYBUGS, timeout=120,
                   what=f"{LADYBUGS} ladybugs")
        time.sleep(warmup)
        pids = {"dotwander": program.pid, "Xvfb": desk._xvfb.pid}
        if compositor:
            pids["picom"] = desk._picom.pid
        cpu, rss, life = measure_and_end(program, pids, seconds, started, "on X11")
        return cpu, rss, read_tick_stats(stats_path), life


def run_dotwander_on_wayland(executable, seconds, warmup, session, name, compositor_pid):
    """Run mode on a Wayland compositor's `session`; the compositor's CPU is
    counted under `name`."""
    stats_path = os.path.join(session.workdir, "ticks")
    session.write_settings(f"Flies={LADYBUGS}\nOnTop=1\n")
    started = time.monotonic()
    program = session.start(executable, "/s", extra_env={"DOTWANDER_TICK_STATS": stats_path})
    # The ladybugs cannot be counted from outside a Wayland client; they are
    # all made before the first one is drawn.
    wait_until(lambda: not session.screenshot().is_plain(session.background) or
               not program.running(), timeout=60, what="the ladybugs to show")
    if not program.running():
        raise SystemExit(f"dotwander ended on {name}: {program.stderr()}")
    time.sleep(warmup)
    cpu, rss, life = measure_and_end(program, {"dotwander": program.pid, name: compositor_pid},
                                     seconds, started, f"on {name}")
    if not os.path.exists(stats_path):
        raise SystemExit(f"dotwander wrote no tick stats on {name}")
    return cpu, rss, read_tick_stats(stats_path), life


def run_dotwander_on_sway(executable, seconds, warmup, outputs=1, scale=1, width=1280):
    # At a higher scale the output has as many more device pixels: the same
    # width x 1024 desktop pixels.
    rects = [(n * width, 0, width * scale, 1024 * scale) for n in range(outputs)]
    with Sway(positions=rects, scales=[scale] * outputs) as sway:
        return run_dotwander_on_wayland(executable, seconds, warmup, sway, "sway", sway.sway_pid)


def run_dotwander_on_kwin(executable, seconds, warmup, scale):
    """On one output of 1280 x 1024 desktop pixels at `scale`, which KWin
    may make fractional."""
    with Kwin(scale=scale) as kwin:
        kwin.pointer_to(5, 5)
        return run_dotwander_on_wayland(executable, seconds, warmup, kwin, "kwin", kwin._kwin.pid)


def print_run(title, cpu, rss, ticks, life, seconds):
    """Prints one run's figures; returns the share of walking ticks delivered."""
    walking_delivered = sum(ticks.get(b, (0, 0))[0] for b in ("20ms", "30ms"))
    walking_nominal = sum(ticks.get(b, (0, 0))[1] for b in ("20ms", "30ms"))
    all_delivered = sum(d for d, _ in ticks.values())
    all_nominal = sum(n for _, n in ticks.values())
    walking = walking_share(ticks)
    print(f"{title}: {LADYBUGS} ladybugs, measured over {seconds:.0f} s")
    for name, share in cpu.items():
        print(f"  CPU {name:<10}{share:6.1f} %")
    print(f"  ticks walking {walking_delivered} of {walking_nominal:.0f} nominal = "
          f"{walking:.1f} %")
    print(f"  ticks all     {all_delivered} of {all_nominal:.0f} nominal = "
          f"{100 * all_delivered / all_nominal if all_nominal else 0:.1f} % "
          "(pauses and the input watch included)")
    if all_delivered:
        # Less sensitive to other load on the machine than the share of a
        # core; the tick rate is taken over the program's whole life.
        for name, share in cpu.items():
            per_tick = 1e6 * (share / 100) / (all_delivered / life)
            print(f"  {name} CPU per delivered tick {per_tick:.1f} us")
    print(f"  peak RSS      {rss:6.1f} MiB")
    print(f"  CPU together  {sum(cpu.values()):.1f} %")
    return walking


def per_tick_us(cpu_share, ticks, life):
    delivered = sum(d for d, _ in ticks.values())
    return 1e6 * (cpu_share / 100) / (delivered / life) if delivered else float("inf")


FRACTIONAL_SCALES = ((1, 96), (1.25, 120), (1.5, 144), (1.75, 168))


def fractional_scale_aims(where, figures):
    """The aims at 150 % against 100 %, printed; returns their verdicts."""
    print(f"Aims on {where}")
    verdicts = {
        f"{where} scale 1.5: peak RSS {figures[1.5][0]:.1f} MiB <= 48 MiB":
            figures[1.5][0] <= 48,
        f"{where} scale 1.5: dotwander CPU per delivered tick {figures[1.5][1]:.1f} us <= "
        f"1.5 x scale 1's {figures[1][1]:.1f} us": figures[1.5][1] <= 1.5 * figures[1][1],
    }
    for name, ok in verdicts.items():
        print(f"  {'met   ' if ok else 'MISSED'} {name}")
    for scale in (1.25, 1.75):
        print(f"  ({where} scale {scale}: peak RSS {figures[scale][0]:.1f} MiB, "
              f"{figures[scale][1]:.1f} us a tick)")
    return verdicts


def compare_x11_scales(args):
    """At fractional scales the frames are resampled and kept per scale:
    memory and CPU per tick on X11 with picom at each, the same 1280 x 1024
    desktop pixels each time. Returns the aims' verdicts."""
    figures = {}
    for scale, dpi in FRACTIONAL_SCALES:
        size = (round(1280 * scale), round(1024 * scale))
        run = run_dotwander(args.executable, args.seconds, args.warmup, size, compositor=True,
                            dpi=dpi)
        print_run(f"X11 (Xvfb {size[0]}x{size[1]}, picom, Xft.dpi {dpi}: scale {scale})", *run,
                  args.seconds)
        cpu, rss, ticks, life = run
        figures[scale] = (rss, per_tick_us(cpu["dotwander"], ticks, life))
    return fractional_scale_aims("X11", figures)


def compare_kwin_scales(args):
    """The same on a headless KWin, which hands the program its fractional
    scale: the resampled frames are shown through a viewport."""
    figures = {}
    for scale, _ in FRACTIONAL_SCALES:
        run = run_dotwander_on_kwin(args.executable, args.seconds, args.warmup, scale)
        print_run(f"KWin (headless, one output of 1280x1024 desktop pixels at scale {scale})",
                  *run, args.seconds)
        cpu, rss, ticks, life = run
        figures[scale] = (rss, per_tick_us(cpu["dotwander"], ticks, life))
    return fractional_scale_aims("KWin", figures)


def compare_scales(args):
    """The kept frames grow with the square of the density: memory and CPU
    per tick at each scale, in one invocation."""
    if args.x11_only:
        return 0 if all(compare_x11_scales(args).values()) else 1
    if args.kwin_only:
        return 0 if all(compare_kwin_scales(args).values()) else 1
    figures = {}
    for scale in (1, 2, 3):
        run = run_dotwander_on_sway(args.executable, args.seconds, args.warmup, scale=scale)
        print_run(f"Wayland (headless sway, one output at scale {scale}, 1280x1024 desktop "
                  "pixels)", *run, args.seconds)
        cpu, rss, ticks, life = run
        figures[scale] = (rss, per_tick_us(cpu["dotwander"], ticks, life))
    print("Aims")
    verdicts = {
        f"scale 2: peak RSS {figures[2][0]:.1f} MiB <= 48 MiB": figures[2][0] <= 48,
        f"scale 2: dotwander CPU per delivered tick {figures[2][1]:.1f} us <= 1.5 x "
        f"scale 1's {figures[1][1]:.1f} us": figures[2][1] <= 1.5 * figures[1][1],
    }
    for name, ok in verdicts.items():
        print(f"  {'met   ' if ok else 'MISSED'} {name}")
    print(f"  (scale 3: peak RSS {figures[3][0]:.1f} MiB, {figures[3][1]:.1f} us a tick)")
    verdicts.update(compare_x11_scales(args))
    verdicts.update(compare_kwin_scales(args))
    return 0 if all(verdicts.values()) else 1


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


class PathFigures:
    """The median over repeated runs of one display path: each process's
    CPU share and CPU per delivered tick, walking ticks delivered, peak RSS."""

    def __init__(self, runs):
        self.runs = runs
        names = runs[0][0].keys()
        self.cpu = {n: median([r[0][n] for r in runs]) for n in names}
        self.per_tick = {n: median([per_tick_us(r[0][n], r[2], r[3]) for r in runs])
                         for n in names}
        self.rss = median([r[1] for r in runs])
        self.walking = median([walking_share(r[2]) for r in runs])


def walking_share(ticks):
    delivered = sum(ticks.get(b, (0, 0))[0] for b in ("20ms", "30ms"))
    nominal = sum(ticks.get(b, (0, 0))[1] for b in ("20ms", "30ms"))
    return 100 * delivered / nominal if nominal else 0.0


def display_paths(args, wayland_only):
    size = (1280, 1024)
    paths = [
        ("Wayland (headless sway 1280x1024)",
         lambda exe: run_dotwander_on_sway(exe, args.seconds, args.warmup)),
        ("Wayland (headless sway, two outputs 1280x1024 side by side)",
         lambda exe: run_dotwander_on_sway(exe, args.seconds, args.warmup, outputs=2)),
        ("Wayland (headless sway, one output 2560x1024: the two outputs' area)",
         lambda exe: run_dotwander_on_sway(exe, args.seconds, args.warmup, width=2560)),
    ]
    if not wayland_only:
        paths += [
            (f"X11 (Xvfb {size[0]}x{size[1]}, no compositor)",
             lambda exe: run_dotwander(exe, args.seconds, args.warmup, size, compositor=False)),
            (f"X11 (Xvfb {size[0]}x{size[1]}, picom)",
             lambda exe: run_dotwander(exe, args.seconds, args.warmup, size, compositor=True)),
        ]
    return paths


def measure_paths(args, wayland_only):
    """Every display path run args.repeat times, the runs of the program
    before a change (args.before) and after it taking turns, so that both
    meet the same load on the machine. Returns {title: (after, before)}."""
    figures = {}
    for title, run in display_paths(args, wayland_only):
        after_runs, before_runs = [], []
        for round_number in range(args.repeat):
            if args.before:
                before_runs.append(run(args.before))
            after_runs.append(run(args.executable))
            print_run(f"{title}, run {round_number + 1}", *after_runs[-1], args.seconds)
        figures[title] = (PathFigures(after_runs), PathFigures(before_runs) if before_runs else None)
    return figures


def print_medians(figures, repeat):
    print(f"Medians of {repeat} runs")
    for title, (after, before) in figures.items():
        print(f"  {title}")
        for name in after.cpu:
            line = (f"    {name:<10} CPU {after.cpu[name]:5.1f} %  "
                    f"{after.per_tick[name]:7.1f} us per delivered tick")
            if before:
                line += (f"   (before: {before.cpu[name]:5.1f} %  "
                         f"{before.per_tick[name]:7.1f} us)")
            print(line)
        line = f"    peak RSS {after.rss:.1f} MiB, walking ticks {after.walking:.1f} %"
        if before:
            line += f"   (before: {before.rss:.1f} MiB, {before.walking:.1f} %)"
        print(line)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("executable")
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--warmup", type=float, default=3)
    parser.add_argument("--repeat", type=int, default=3,
                        help="runs of each display path; the figures are their medians")
    parser.add_argument("--before", metavar="EXECUTABLE",
                        help="the program before a change, run in turn with the one measured")
    parser.add_argument("--wayland-only", action="store_true",
                        help="only the Wayland runs, on one output and on two")
    parser.add_argument("--scales", action="store_true",
                        help="only the runs at several scales: Wayland on one output at "
                        "scales 1, 2 and 3, X11 with picom and KWin at 1, 1.25, 1.5 and 1.75")
    parser.add_argument("--x11-only", action="store_true",
                        help="with --scales, the X11 runs only")
    parser.add_argument("--kwin-only", action="store_true",
                        help="with --scales, the KWin runs only")
    args = parser.parse_args()

    if args.scales:
        return compare_scales(args)

    figures = measure_paths(args, args.wayland_only)
    print_medians(figures, args.repeat)
    wayland = figures["Wayland (headless sway 1280x1024)"][0]
    wayland2 = figures["Wayland (headless sway, two outputs 1280x1024 side by side)"][0]
    wide = figures["Wayland (headless sway, one output 2560x1024: the two outputs' area)"][0]
    verdicts = {
        f"Wayland: dotwander CPU {wayland.cpu['dotwander']:.1f} % <= 2 %":
            wayland.cpu["dotwander"] <= 2,
        f"Wayland: sway CPU {wayland.cpu['sway']:.1f} % <= 8 %": wayland.cpu["sway"] <= 8,
        f"Wayland: walking ticks {wayland.walking:.1f} % >= 97 %": wayland.walking >= 97,
        f"Wayland: peak RSS {wayland.rss:.1f} MiB < 40 MiB": wayland.rss < 40,
        f"Wayland on two outputs: dotwander CPU {wayland2.cpu['dotwander']:.1f} % <= "
        f"one output's {wayland.cpu['dotwander']:.1f} % (+10 %)":
            wayland2.cpu["dotwander"] <= wayland.cpu["dotwander"] * 1.1,
        f"Wayland on two outputs: sway CPU {wayland2.cpu['sway']:.1f} % <= "
        f"one output's {wayland.cpu['sway']:.1f} % (+10 %)":
            wayland2.cpu["sway"] <= wayland.cpu["sway"] * 1.1,
        # The ladybugs spread over twice the area overlap less, so the
        # compositor repaints more: one output of the same area tells what
        # the second output itself costs.
        f"Wayland on two outputs: sway CPU {wayland2.cpu['sway']:.1f} % <= "
        f"one output of their area's {wide.cpu['sway']:.1f} % (+10 %)":
            wayland2.cpu["sway"] <= wide.cpu["sway"] * 1.1,
        f"Wayland on two outputs: walking ticks {wayland2.walking:.1f} % >= 97 %":
            wayland2.walking >= 97,
    }
    if not args.wayland_only:
        shaped = figures["X11 (Xvfb 1280x1024, no compositor)"][0]
        x11 = figures["X11 (Xvfb 1280x1024, picom)"][0]
        x11_total = sum(x11.cpu.values())
        wayland_total = sum(wayland.cpu.values())
        verdicts.update({
            f"X11 without a compositor: Xvfb CPU {shaped.cpu['Xvfb']:.1f} % <= 35 %":
                shaped.cpu["Xvfb"] <= 35,
            f"X11 without a compositor: dotwander CPU {shaped.cpu['dotwander']:.1f} % <= 8 %":
                shaped.cpu["dotwander"] <= 8,
            f"X11 without a compositor: walking ticks {shaped.walking:.1f} % >= 97 %":
                shaped.walking >= 97,
            f"X11 without a compositor: peak RSS {shaped.rss:.1f} MiB < 40 MiB": shaped.rss < 40,
            f"X11 with picom: Xvfb+picom {x11.cpu['Xvfb'] + x11.cpu['picom']:.1f} % <= 30 %":
                x11.cpu["Xvfb"] + x11.cpu["picom"] <= 30,
            f"X11 with picom: dotwander CPU {x11.cpu['dotwander']:.1f} % <= 10 %":
                x11.cpu["dotwander"] <= 10,
            f"X11 with picom: walking ticks {x11.walking:.1f} % >= 97 %": x11.walking >= 97,
            f"X11 with picom: peak RSS {x11.rss:.1f} MiB < 40 MiB": x11.rss < 40,
            f"Wayland: dotwander+sway {wayland_total:.1f} % <= a third of "
            f"dotwander+Xvfb+picom {x11_total:.1f} %": wayland_total <= x11_total / 3,
        })
    if args.before:
        # Per delivered tick: a path that delivers more ticks than before
        # may take more of a core and still cost less.
        for title, (after, before) in figures.items():
            for name in after.per_tick:
                verdicts[f"{title}: {name} {after.per_tick[name]:.1f} us a tick <= "
                         f"before's {before.per_tick[name]:.1f} us (+10 %)"] = \
                    after.per_tick[name] <= before.per_tick[name] * 1.1
            verdicts[f"{title}: peak RSS {after.rss:.1f} MiB <= before's {before.rss:.1f} MiB"
                     " (+0.5 MiB)"] = after.rss <= before.rss + 0.5
    print("Aims")
    for name, ok in verdicts.items():
        print(f"  {'met   ' if ok else 'MISSED'} {name}")
    return 0 if all(verdicts.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
