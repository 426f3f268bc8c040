#!/bin/sh
# Installs what is missing, builds every preset and runs every test: core
# tests natively, under ASan+UBSan, under Wine and, for 64-bit ARM, under
# qemu-user; the end-to-end tests of the programs on a virtual X server,
# the arm64 program's under qemu-user too.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
presets="linux linux-asan windows linux-arm64"

for preset in $presets; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

status=0
for preset in $presets; do
  echo "=== $preset: test"
  ctest --preset "$preset" || status=1
done
exit $status
