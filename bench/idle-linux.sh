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
exe="${DOTWANDER_EXE:-build/linux/dotwander}"
if [ ! -x "$exe" ]; then
  ./scripts/install-deps.sh
  cmake --preset linux >/dev/null
  cmake --build --preset linux --target dotwander x11_probe
fi
tools="${DOTWANDER_E2E_TOOLS:-$(dirname "$exe")/tests/e2e-tools}"
DOTWANDER_E2E_TOOLS="$tools" exec python3 bench/idle_linux.py --seconds "$seconds" "$exe"
