#!/bin/sh
# Cost of the idle watcher while it waits (not a test): `dotwander --idle`
# on Xvfb with picom for a given time, then a few screen-saver runs. Prints
# its CPU, its wake-ups and its resident memory.
#
#   bench/idle-linux.sh [seconds]        (default 600)
#
# DOTWANDER_EXE names the program to measure; by default the linux preset's
# build/linux/dotwander, built first when it is missing.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-600}"
. bench/linux-program.sh
linux_program
exec python3 bench/idle_linux.py --seconds "$seconds" "$exe"
