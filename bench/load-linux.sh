#!/bin/sh
# Load figures of the Linux program (not a test): 99 ladybugs in run mode on
# Xvfb with picom for a given time. Prints the CPU of dotwander, Xvfb and picom, the timer ticks
# delivered against their nominal rate and dotwander's peak RSS.
#
#   bench/load-linux.sh [seconds]        (default 30)
#
# DOTWANDER_EXE names the program to measure; by default the linux preset's
# build/linux/dotwander, built first when it is missing.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-30}"
exe="${DOTWANDER_EXE:-build/linux/dotwander}"
if [ ! -x "$exe" ]; then
  ./scripts/install-deps.sh
  cmake --preset linux >/dev/null
  cmake --build --preset linux --target dotwander x11_probe
fi
tools="${DOTWANDER_E2E_TOOLS:-$(dirname "$exe")/tests/e2e-tools}"
DOTWANDER_E2E_TOOLS="$tools" exec python3 bench/load_linux.py --seconds "$seconds" "$exe"
