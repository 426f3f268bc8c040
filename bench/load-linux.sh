#!/bin/sh
# Load figures of the Linux program (not a test): 99 ladybugs in run mode for
# a given time on a headless sway (native Wayland), on Xvfb without a
# compositing manager and on Xvfb with picom, three runs of each. Prints the
# CPU of dotwander and of sway or Xvfb and picom, each per delivered tick too,
# the timer ticks delivered against their nominal rate, dotwander's peak RSS,
# the medians and the aims. --scales compares scales instead: Wayland at 1,
# 2 and 3, X11 with picom and a headless KWin at 1, 1.25, 1.5 and 1.75.
#
#   bench/load-linux.sh [seconds] [--wayland-only | --scales [--x11-only | --kwin-only]]
#                       [--repeat N]
#                       [--before OLD_EXECUTABLE]              (default 30 s)
#
# --before runs another build of the program in turn with this one, for a
# before/after table from one sitting.
#
# DOTWANDER_EXE names the program to measure; by default the linux preset's
# build/linux/dotwander, built first when it is missing.
set -eu
cd "$(dirname "$0")/.."
# The seconds are optional: a first argument that is an option is left for
# the figures' script.
seconds=30
case "${1:-}" in
  [0-9]*) seconds="$1"; shift ;;
esac
. bench/linux-program.sh
linux_program wayland_input kwin_fake_input
exec python3 bench/load_linux.py --seconds "$seconds" "$@" "$exe"
