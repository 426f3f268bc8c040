#!/bin/sh
# Fuzzes one parser with libFuzzer under ASan and UBSan, installing clang
# first when it is missing.
#
#   scripts/fuzz.sh TARGET [SECONDS]   fuzz for SECONDS (600 by default)
#   scripts/fuzz.sh --merge TARGET     add to the committed corpus the
#                                      inputs of the runs that reach more
#   scripts/fuzz.sh --coverage TARGET  line coverage of the target's sources
#                                      over the committed and the grown corpus
#
# TARGET is one of ini_document, settings_store, command_line, png_decoder
# (tests/fuzz/FuzzTargets.cmake). Each run starts from the committed corpus
# tests/fuzz/corpus/TARGET (the PNG reader also from the sprite set and
# generated images of every colour type) and grows build/fuzz/corpus/TARGET;
# an input that breaks an invariant or crashes is saved in
# build/fuzz/findings/TARGET and makes the script fail. A finding belongs,
# once mended, in the committed corpus, where every build's tests replay it.
set -eu
cd "$(dirname "$0")/.."
mode=fuzz
case "${1:-}" in
  --merge) mode=merge; shift ;;
  --coverage) mode=coverage; shift ;;
esac
target=${1:?usage: scripts/fuzz.sh [--merge | --coverage] TARGET [SECONDS]}
seconds=${2:-600}
case "$target" in
  ini_document | settings_store | command_line | png_decoder) ;;
  *) echo "fuzz.sh: no target $target" >&2; exit 2 ;;
esac

if ! command -v clang++ >/dev/null || ! command -v llvm-cov-14 >/dev/null ||
  ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'ok installed'; then
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; else sudo=""; fi
  $sudo flock /tmp/apt.lock env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev llvm-14
fi

build=build/fuzz
options=""
if [ "$mode" = coverage ]; then
  build=build/fuzz-coverage
  options="-DDOTWANDER_FUZZ_COVERAGE=ON"
fi
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DDOTWANDER_BUILD_FUZZ=ON -DDOTWANDER_BUILD_APP=OFF -DDOTWANDER_BUILD_TESTS=OFF $options >/dev/null
cmake --build "$build" --target "fuzz_$target" -j 2
fuzzer="$build/tests/fuzz/fuzz_$target"

committed=tests/fuzz/corpus/$target
grown=build/fuzz/corpus/$target
findings=build/fuzz/findings/$target
mkdir -p "$grown" "$findings"
seeds=""
dict=""
limits=""
case "$target" in
  png_decoder)
    seeds=build/fuzz/seeds/png_decoder
    if [ ! -d "$seeds" ]; then
      cmake --build "$build" --target fuzz_seeds -j 2
      mkdir -p "$seeds"
      cp resources/sprites/*.png "$seeds/"
      "$build/tests/fuzz/fuzz_seeds" "$seeds"
    fi
    # The 2x and 3x sheets would otherwise make every input up to 1 MiB long.
    limits="-max_len=65536"
    dict=tests/fuzz/png.dict ;;
  ini_document | settings_store) dict=tests/fuzz/ini.dict ;;
  command_line) dict=tests/fuzz/command_line.dict ;;
esac

# The settings target saves a file at every input: on tmpfs where there is
# one, in a folder removed at the end however libFuzzer ends.
scratch=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/dotwander-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

case "$mode" in
  merge)
    # Into the committed corpus, which keeps every input it has (those that
    # found faults among them) and gains only those that reach more.
    before=$(find "$committed" -type f | wc -l)
    # shellcheck disable=SC2086
    "$fuzzer" -merge=1 $limits "$committed" "$grown" $seeds
    echo "$committed: $before inputs before, $(find "$committed" -type f | wc -l) now," \
      "$(cat "$committed"/* | wc -c) bytes"
    ;;
  coverage)
    profile=$build/$target.profdata
    rm -f "$build"/"$target"-*.profraw
    # shellcheck disable=SC2086
    LLVM_PROFILE_FILE="$build/$target-%p.profraw" "$fuzzer" -runs=0 "$committed" "$grown" >/dev/null 2>&1
    llvm-profdata-14 merge -sparse "$build"/"$target"-*.profraw -o "$profile"
    case "$target" in
      ini_document) files="src/platform/linux/settings/IniDocument.cpp" ;;
      settings_store) files="src/platform/linux/settings/ src/core/app/SaverSettings.cpp src/core/app/LadybugCount.cpp" ;;
      command_line) files="src/platform/linux/display/DisplayChoice.cpp src/core/idle/IdleArguments.cpp src/core/app/Dispatch.cpp" ;;
      png_decoder) files="src/core/png/" ;;
    esac
    # Each of the parser's files, and their lines together.
    llvm-cov-14 report "$fuzzer" -instr-profile="$profile" | awk -v files="$files" '
      BEGIN { n = split(files, wanted, " ") }
      { for (i = 1; i <= n; i++) if (index($1, wanted[i])) {
          print; lines += $8; missed += $9; break } }
      END { if (lines) printf "lines of %s: %d, missed %d, covered %.1f %%\n", files, lines, missed,
                               100 * (lines - missed) / lines }'
    ;;
  fuzz)
    {
      status=0
      # shellcheck disable=SC2086
      "$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -dict="$dict" $limits \
        -artifact_prefix="$findings/" "$grown" "$committed" $seeds 2>&1 || status=$?
      echo "$status" >"$build/$target.status"
    } | tee "$build/$target.log"
    status=$(cat "$build/$target.status")
    echo "=== summary"
    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$target.log" || true
    echo "findings saved: $(find "$findings" -type f | wc -l)"
    exit "$status"
    ;;
esac
