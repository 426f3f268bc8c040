"""Load figures of the Linux program: 99 ladybugs in run mode on Xvfb without
a compositing manager (shaped windows), on Xvfb with picom, then on a
headless sway (the native Wayland platform), there on one output and on
two. With --wayland-only only the Wayland runs; with --scales Wayland on one
output at scales 1, 2 and 3 instead. Prints CPU shares, each
process's CPU per delivered tick, timer ticks against their nominal rate and
the peak resident memory of each run, then the aims and whether each was
met. Started by load-linux.sh; not a test."""

import argparse
import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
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


def read_tick_stats(path):
    stats = {}
    with open(path, encoding="ascii") as f:
        for line in f:
            bucket, delivered, nominal = line.split()
            stats[bucket] = (int(delivered.split("=")[1]), float(nominal.split("=")[1]))
    return stats


def run_dotwander(executable, seconds, warmup, size, compositor):
    with Desktop(width=size[0], height=size[1], compositor=compositor) as desk:
        stats_path = os.path.join(desk.workdir, "ticks")
        desk.write_settings(f"Flies={LADYBUGS}\nOnTop=1\n")
        started = time.monotonic()
        program = desk.start(executable, "/s", extra_env={"DOTWANDER_TICK_STATS": stats_path})
        wait_until(lambda: len(desk.search("^frmPngFly", only_visible=True)) == LADYBUGS,
                   timeout=60, what=f"{LADYBUGS} ladybugs")
        time.sleep(warmup)
        pids = {"dotwander": program.pid, "Xvfb": desk._xvfb.pid}
        if compositor:
            pids["picom"] = desk._picom.pid
        cpu = measure(pids, seconds)
        rss = peak_rss_mib(program.pid)
        program.send_signal(signal.SIGTERM)
        code = program.wait_exit(timeout=30)
        life = time.monotonic() - started
        if code != 0:
            raise SystemExit(f"dotwander ended with {code}: {program.stderr()}")
        return cpu, rss, read_tick_stats(stats_path), life


def run_dotwander_on_sway(executable, seconds, warmup, outputs=1, scale=1, width=1280):
    # At a higher scale the output has as many more device pixels: the same
    # width x 1024 desktop pixels.
    rects = [(n * width, 0, width * scale, 1024 * scale) for n in range(outputs)]
    with Sway(positions=rects, scales=[scale] * outputs) as sway:
        stats_path = os.path.join(sway.workdir, "ticks")
        sway.write_settings(f"Flies={LADYBUGS}\nOnTop=1\n")
        started = time.monotonic()
        program = sway.start(executable, "/s", extra_env={"DOTWANDER_TICK_STATS": stats_path})
        # The ladybugs cannot be counted from outside a Wayland client; they
        # are all made before the first one is drawn.
        wait_until(lambda: not sway.screenshot().is_plain(sway.background) or
                   not program.running(), timeout=60, what="the ladybugs to show")
        if not program.running():
            raise SystemExit(f"dotwander ended on sway: {program.stderr()}")
        time.sleep(warmup)
        cpu = measure({"dotwander": program.pid, "sway": sway.sway_pid}, seconds)
        rss = peak_rss_mib(program.pid)
        program.send_signal(signal.SIGTERM)
        code = program.wait_exit(timeout=30)
        life = time.monotonic() - started
        if code != 0:
            raise SystemExit(f"dotwander ended with {code} on sway: {program.stderr()}")
        if not os.path.exists(stats_path):
            raise SystemExit("dotwander wrote no tick stats on sway")
        return cpu, rss, read_tick_stats(stats_path), life


def print_run(title, cpu, rss, ticks, life, seconds):
    """Prints one run's figures; returns the share of walking ticks delivered."""
    walking_delivered = sum(ticks.get(b, (0, 0))[0] for b in ("20ms", "30ms"))
    walking_nominal = sum(ticks.get(b, (0, 0))[1] for b in ("20ms", "30ms"))
    all_delivered = sum(d for d, _ in ticks.values())
    all_nominal = sum(n for _, n in ticks.values())
    walking_share = 100 * walking_delivered / walking_nominal if walking_nominal else 0.0
    print(f"{title}: {LADYBUGS} ladybugs, measured over {seconds:.0f} s")
    for name, share in cpu.items():
        print(f"  CPU {name:<10}{share:6.1f} %")
    print(f"  ticks walking {walking_delivered} of {walking_nominal:.0f} nominal = "
          f"{walking_share:.1f} %")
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
    return walking_share


def per_tick_us(cpu_share, ticks, life):
    delivered = sum(d for d, _ in ticks.values())
    return 1e6 * (cpu_share / 100) / (delivered / life) if delivered else float("inf")


def compare_scales(args):
    """The kept frames grow with the square of the density: memory and CPU
    per tick at each scale, in one invocation."""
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
    return 0 if all(verdicts.values()) else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("executable")
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--warmup", type=float, default=3)
    parser.add_argument("--wayland-only", action="store_true",
                        help="only the Wayland runs, on one output and on two")
    parser.add_argument("--scales", action="store_true",
                        help="only the Wayland runs on one output at scales 1, 2 and 3")
    args = parser.parse_args()
    size = (1280, 1024)

    if args.scales:
        return compare_scales(args)

    wayland = run_dotwander_on_sway(args.executable, args.seconds, args.warmup)
    wayland_ticks = print_run("Wayland (headless sway 1280x1024)", *wayland, args.seconds)
    wayland2 = run_dotwander_on_sway(args.executable, args.seconds, args.warmup, outputs=2)
    wayland2_ticks = print_run("Wayland (headless sway, two outputs 1280x1024 side by side)",
                               *wayland2, args.seconds)
    wide = run_dotwander_on_sway(args.executable, args.seconds, args.warmup, width=2560)
    print_run("Wayland (headless sway, one output 2560x1024: the two outputs' area)", *wide,
              args.seconds)
    wayland2_cpu = wayland2[0]
    two_outputs = {
        f"Wayland on two outputs: dotwander CPU {wayland2_cpu['dotwander']:.1f} % <= "
        f"one output's {wayland[0]['dotwander']:.1f} % (+10 %)":
            wayland2_cpu["dotwander"] <= wayland[0]["dotwander"] * 1.1,
        f"Wayland on two outputs: sway CPU {wayland2_cpu['sway']:.1f} % <= "
        f"one output's {wayland[0]['sway']:.1f} % (+10 %)":
            wayland2_cpu["sway"] <= wayland[0]["sway"] * 1.1,
        # The ladybugs spread over twice the area overlap less, so the
        # compositor repaints more: one output of the same area tells what
        # the second output itself costs.
        f"Wayland on two outputs: sway CPU {wayland2_cpu['sway']:.1f} % <= "
        f"one output of their area's {wide[0]['sway']:.1f} % (+10 %)":
            wayland2_cpu["sway"] <= wide[0]["sway"] * 1.1,
        f"Wayland on two outputs: walking ticks {wayland2_ticks:.1f} % >= 97 %":
            wayland2_ticks >= 97,
    }
    if args.wayland_only:
        print("Aims")
        for name, ok in two_outputs.items():
            print(f"  {'met   ' if ok else 'MISSED'} {name}")
        return 0 if all(two_outputs.values()) else 1

    shaped = run_dotwander(args.executable, args.seconds, args.warmup, size, compositor=False)
    shaped_ticks = print_run(f"X11 (Xvfb {size[0]}x{size[1]}, no compositor)", *shaped,
                             args.seconds)
    x11 = run_dotwander(args.executable, args.seconds, args.warmup, size, compositor=True)
    x11_ticks = print_run(f"X11 (Xvfb {size[0]}x{size[1]}, picom)", *x11, args.seconds)

    shaped_cpu, shaped_rss = shaped[0], shaped[1]
    x11_cpu, x11_rss = x11[0], x11[1]
    wayland_cpu, wayland_rss = wayland[0], wayland[1]
    x11_total = sum(x11_cpu.values())
    wayland_total = sum(wayland_cpu.values())
    print("Aims")
    verdicts = {
        f"X11 without a compositor: Xvfb CPU {shaped_cpu['Xvfb']:.1f} % <= 35 %":
            shaped_cpu["Xvfb"] <= 35,
        f"X11 without a compositor: dotwander CPU {shaped_cpu['dotwander']:.1f} % <= 8 %":
            shaped_cpu["dotwander"] <= 8,
        f"X11 without a compositor: walking ticks {shaped_ticks:.1f} % >= 97 %":
            shaped_ticks >= 97,
        f"X11 without a compositor: peak RSS {shaped_rss:.1f} MiB < 40 MiB": shaped_rss < 40,
        f"X11 with picom: Xvfb+picom {x11_cpu['Xvfb'] + x11_cpu['picom']:.1f} % <= 30 %":
            x11_cpu["Xvfb"] + x11_cpu["picom"] <= 30,
        f"X11 with picom: dotwander CPU {x11_cpu['dotwander']:.1f} % <= 10 %": x11_cpu["dotwander"] <= 10,
        f"X11 with picom: walking ticks {x11_ticks:.1f} % >= 97 %": x11_ticks >= 97,
        f"X11 with picom: peak RSS {x11_rss:.1f} MiB < 40 MiB": x11_rss < 40,
        f"Wayland: dotwander CPU {wayland_cpu['dotwander']:.1f} % <= 3 %":
            wayland_cpu["dotwander"] <= 3,
        f"Wayland: sway CPU {wayland_cpu['sway']:.1f} % <= 12 %": wayland_cpu["sway"] <= 12,
        f"Wayland: dotwander+sway {wayland_total:.1f} % <= a third of "
        f"dotwander+Xvfb+picom {x11_total:.1f} %": wayland_total <= x11_total / 3,
        f"Wayland: walking ticks {wayland_ticks:.1f} % >= 97 %": wayland_ticks >= 97,
        f"Wayland: peak RSS {wayland_rss:.1f} MiB < 40 MiB": wayland_rss < 40,
        **two_outputs,
    }
    for name, ok in verdicts.items():
        print(f"  {'met   ' if ok else 'MISSED'} {name}")
    return 0 if all(verdicts.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
