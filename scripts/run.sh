#!/bin/sh
# Installs what is missing, builds the Linux program and runs it with the
# arguments given (for example /s to run the screen saver, /c to configure).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# The program alone: the tests and their tools are test.sh's to build.
echo "run.sh: building build/linux/dotwander (the first build takes a few minutes)"
cmake --preset linux >/dev/null
cmake --build --preset linux --target dotwander
if [ ! -x build/linux/dotwander ]; then
  echo "run.sh: the desktop program is not built yet (build/linux/dotwander is missing)" >&2
  exit 1
fi
exec build/linux/dotwander "$@"
