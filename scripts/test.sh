#!/bin/sh
# Installs what is missing, builds both presets and the sanitizer build,
# and runs every test: core tests natively, under ASan+UBSan and under Wine,
# and the end-to-end tests of both programs on a virtual X server.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)

for preset in linux linux-asan windows; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

status=0
for preset in linux linux-asan windows; do
  echo "=== $preset: test"
  ctest --preset "$preset" || status=1
done
exit $status
