#!/bin/sh
# Soak and fault run of the Linux program (not a test): first each fault
# (settings paths that are no settings file, links, read-only files, saves
# killed half-way, termination signals, too few file descriptors, Qt's
# chatter) once with its outcome, then 99 ladybugs in run mode on Xvfb with
# picom for a given time, sampled every 30 s: resident memory, descriptors,
# threads, X resources (xrestop), CPU of dotwander, Xvfb and picom; at the
# end a key press, the exit code and the time to exit.
#
#   bench/soak-linux.sh [seconds] [more options of soak_linux.py]   (default 3600)
#
# DOTWANDER_EXE names the program to measure; by default the linux preset's
# build/linux/dotwander, built first when it is missing.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-3600}"
[ $# -gt 0 ] && shift
. bench/linux-program.sh
linux_program
exec python3 bench/soak_linux.py --seconds "$seconds" "$@" "$exe"
