"""Cost of the idle watcher (not a test): `dotwander --idle 60` waits on
Xvfb with picom for the given time without any input; its CPU over that
time, the times the kernel woke it and its resident memory are printed.
Then a watcher with `--idle 0.05` runs the screen saver a few times (a key
ends each run) and its memory is printed again: run mode lives in a
process of its own, so the watcher must not grow. Started by
idle-linux.sh."""

import argparse
import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from sessionharness import wait_until  # noqa: E402
from x11harness import FLY, Desktop  # noqa: E402
from load_linux import cpu_seconds  # noqa: E402


def status(pid):
    """VmRSS, VmHWM and RssAnon (the process's own memory, the rest being
    mapped files such as the shared libraries) in MiB, and the context
    switches (wake-ups)."""
    values = {}
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        for line in f:
            key, _, rest = line.partition(":")
            values[key] = rest.split()[0] if rest.split() else ""
    switches = int(values["voluntary_ctxt_switches"]) + int(values["nonvoluntary_ctxt_switches"])
    mib = lambda key: int(values[key]) / 1024
    return mib("VmRSS"), mib("VmHWM"), mib("RssAnon"), switches


def waiting(executable, seconds):
    with Desktop(compositor=True) as desk:
        watcher = desk.start(executable, "--idle", "60")
        time.sleep(2)  # start-up done
        cpu_before = cpu_seconds(watcher.pid)
        _, _, _, switches_before = status(watcher.pid)
        start = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - start
        cpu = 100 * (cpu_seconds(watcher.pid) - cpu_before) / elapsed
        rss, peak, anonymous, switches = status(watcher.pid)
        watcher.send_signal(signal.SIGTERM)
        code = watcher.wait_exit()
        return cpu, switches - switches_before, rss, peak, anonymous, elapsed, code


def cycles(executable, count):
    with Desktop(compositor=True) as desk:
        desk.write_settings("Flies=5\n")
        watcher = desk.start(executable, "--idle", "0.05")
        time.sleep(1)
        rss_before, _, _, _ = status(watcher.pid)
        for _ in range(count):
            desk.wait_for_windows(FLY, 5, timeout=30)
            desk.xdotool("key", "a")
            wait_until(lambda: desk.search(FLY) == [], what="the ladybugs to go")
        rss_after, peak, _, _ = status(watcher.pid)
        watcher.send_signal(signal.SIGTERM)
        return rss_before, rss_after, peak, watcher.wait_exit()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("executable")
    parser.add_argument("--seconds", type=float, default=600)
    parser.add_argument("--cycles", type=int, default=3)
    args = parser.parse_args()

    cpu, wakeups, rss, peak, anonymous, elapsed, code = waiting(args.executable, args.seconds)
    print(f"idle watcher waiting {elapsed:.0f} s without input (--idle 60), Xvfb with picom")
    print(f"  CPU          {cpu:8.4f} % of one core   (target < 0.1 %)")
    print(f"  wake-ups     {wakeups} in {elapsed:.0f} s")
    print(f"  RSS          {rss:8.1f} MiB, peak {peak:.1f} MiB   (target < 25 MiB), "
          f"of which {anonymous:.1f} MiB its own (the rest shared libraries)")
    print(f"  exit code after SIGTERM {code}")
    before, after, cycle_peak, cycle_code = cycles(args.executable, args.cycles)
    print(f"after {args.cycles} screen-saver runs (--idle 0.05, a key ends each)")
    print(f"  RSS          {before:.1f} MiB before, {after:.1f} MiB after, "
          f"peak {cycle_peak:.1f} MiB")
    print(f"  exit code after SIGTERM {cycle_code}")
    verdicts = {"CPU": cpu < 0.1, "RSS": peak < 25 and cycle_peak < 25,
                "exit codes": code == 0 and cycle_code == 0}
    for name, ok in verdicts.items():
        print(f"  {'met   ' if ok else 'MISSED'} {name}")
    return 0 if all(verdicts.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
