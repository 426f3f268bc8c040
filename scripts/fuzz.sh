#!/bin/sh
# Fuzzes the PNG reader and the frame composition for the given number of
# seconds with libFuzzer, ASan and UBSan, over a corpus seeded with the
# sprite set and generated images of every colour type. The corpus grows
# in build/dev-fuzz/corpus from run to run; a crash is saved in
# build/dev-fuzz/crashes and makes the script fail.
set -eu
seconds=${1:?usage: scripts/fuzz-decoder.sh SECONDS}
cd "$(dirname "$0")/.."
build=build/dev-fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DDOTWANDER_BUILD_FUZZ=ON -DDOTWANDER_BUILD_APP=OFF -DDOTWANDER_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_frame_png fuzz_seeds -j 2

mkdir -p "$build/corpus" "$build/seeds" "$build/crashes"
cp resources/sprites/*.png "$build/seeds/"
"$build/tests/fuzz/fuzz_seeds" "$build/seeds"

{
  status=0
  "$build/tests/fuzz/fuzz_frame_png" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -dict=tests/fuzz/png.dict -artifact_prefix="$build/crashes/" \
    "$build/corpus" "$build/seeds" 2>&1 || status=$?
  echo "$status" >"$build/fuzz.status"
} | tee "$build/fuzz.log"
status=$(cat "$build/fuzz.status")

echo "=== summary"
grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/fuzz.log" || true
echo "crashes saved: $(find "$build/crashes" -type f | wc -l)"
exit $status
