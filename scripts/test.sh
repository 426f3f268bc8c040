#!/bin/sh
# Installs what is missing, builds every preset and runs every test: core
# tests natively, under ASan+UBSan, under Wine and, for 64-bit ARM, under
# qemu-user; the end-to-end tests of the programs on virtual X servers and
# Wayland compositors, the arm64 program's under qemu-user too.
#
# The first preset builds with the whole machine. Its tests then start,
# several at once, while the other presets build one after another at the
# lowest priority: the tests mostly wait on servers and timers, and keep
# every processor they ask for; the build takes what they leave. Each
# preset's tests start once it is built and the tests before are done.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
# Each end-to-end suite starts its own servers on free numbers; most of its
# time is waiting, so twice as many suites as processors keep them busy.
test_jobs=$((2 * jobs))
first=linux
# The presets with the longest tests first: the sanitizer build's take
# seconds.
rest="windows linux-arm64 linux-asan"
logs=build/logs
mkdir -p "$logs"
rm -f "$logs"/*.built "$logs"/*.failed

build() {
  ${2:-} cmake --preset "$1" >/dev/null && ${2:-} cmake --build --preset "$1" -j "$jobs"
}

echo "=== $first: configure and build"
build "$first"
touch "$logs/$first.built"

(
  for preset in $rest; do
    if build "$preset" "nice -n 19" >"$logs/$preset-build.log" 2>&1; then
      touch "$logs/$preset.built"
    else
      touch "$logs/$preset.failed"
    fi
  done
) &
builder=$!
trap 'kill "$builder" 2>/dev/null || true' EXIT INT TERM
echo "=== $rest: building in the background (logs in $logs)"

status=0
for preset in $first $rest; do
  while [ ! -e "$logs/$preset.built" ] && [ ! -e "$logs/$preset.failed" ]; do
    sleep 2
  done
  if [ -e "$logs/$preset.failed" ]; then
    echo "=== $preset: the build failed"
    tail -n 40 "$logs/$preset-build.log"
    status=1
    continue
  fi
  echo "=== $preset: test"
  ctest --preset "$preset" -j "$test_jobs" || status=1
done
wait "$builder" || true
exit $status
