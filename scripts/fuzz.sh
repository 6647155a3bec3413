#!/bin/sh
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer, libFuzzer) and runs each from a scratch copy of its seed corpus
# for a bounded time. Fails on any finding: a crash, a sanitizer report, a
# broken invariant, a leak, a time-out or running out of memory.
#
#   scripts/fuzz.sh [SECONDS [TARGET ...]]
#
# SECONDS is the time per target (default 60); TARGET is convert, dictionary,
# settings, capi, document, kana or braille_file (default all seven). Findings are kept in build-fuzz/findings/.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-convert dictionary settings capi document kana braille_file}
build=${SORELUME_FUZZ_BUILD:-$top/build-fuzz}
"$top/scripts/install-deps.sh"
jobs=${SORELUME_JOBS:-$(nproc)}

cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSORELUME_FUZZ=ON -DSORELUME_GUI=OFF -DSORELUME_SANITIZE=ON -DSORELUME_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target sorelume_fuzzers

scratch=$(mktemp -d "${TMPDIR:-/tmp}/sorelume-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
# The loader and settings targets write their files on every run: keep them
# in memory when possible.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
findings="$build/findings"
mkdir -p "$findings"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=0
for target in $targets; do
  case $target in
    convert) extra="-dict=$top/fuzz/convert.dict -max_len=1024" ;;
    dictionary) extra="-max_len=32768" ;;
    settings) extra="-max_len=256" ;;
    capi) extra="-dict=$top/fuzz/convert.dict -max_len=2048" ;;
    document) extra="-dict=$top/fuzz/convert.dict -max_len=8192" ;;
    kana) extra="-dict=$top/fuzz/convert.dict -max_len=4096" ;;
    braille_file) extra="-max_len=8192" ;;
    *) echo "fuzz.sh: unknown target $target" >&2; exit 2 ;;
  esac
  corpus="$scratch/$target"
  mkdir -p "$corpus"
  cp "$top/fuzz/corpus/$target/"* "$corpus/"
  echo "== fuzz_$target for ${seconds}s"
  # shellcheck disable=SC2086
  if "$build/bin/fuzz_$target" "$corpus" $extra -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
      >"$scratch/$target.log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done' "$scratch/$target.log" || true
  else
    failed=1
    tail -n 60 "$scratch/$target.log"
    echo "fuzz_$target: FINDING (input kept in $findings)" >&2
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "All fuzz targets ran clean."
