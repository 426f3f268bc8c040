#!/bin/sh
# Load figures of the Linux program (not a test): 99 ladybugs in run mode for
# a given time on Xvfb without a compositing manager, on Xvfb with picom, then
# on a headless sway (native Wayland). Prints the CPU of dotwander and of Xvfb
# and picom or sway, each per delivered tick too, the timer ticks delivered
# against their nominal rate, dotwander's peak RSS and the aims.
#
#   bench/load-linux.sh [seconds] [--wayland-only | --scales]   (default 30 s)
#
# DOTWANDER_EXE names the program to measure; by default the linux preset's
# build/linux/dotwander, built first when it is missing.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-30}"
[ $# -gt 0 ] && shift
. bench/linux-program.sh
linux_program wayland_input
exec python3 bench/load_linux.py --seconds "$seconds" "$@" "$exe"
