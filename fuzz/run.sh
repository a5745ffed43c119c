#!/usr/bin/env bash
# Builds the fuzz targets with clang (address + undefined sanitizers) and runs each for a
# bounded time. Usage: fuzz/run.sh [seconds per target, default 60]
# New inputs go to <build>/fuzz/corpus-<target>; the seeds in fuzz/corpus stay as they are.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QV_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${JOBS:-2}"

for tool in clang-14 clang++-14; do
  command -v "$tool" >/dev/null || { echo "fuzz: $tool is missing (apt-get install clang-14 libclang-rt-14-dev)" >&2; exit 1; }
done

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_FUZZ=ON -DQV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target fuzz_tmx fuzz_plist fuzz_settings -j "$jobs"

status=0
for target in tmx plist settings; do
  corpus="$build/fuzz/corpus-$target"
  mkdir -p "$corpus"
  log="$build/fuzz/fuzz_$target.log"
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=512 \
       -max_len=65536 -timeout=10 "$corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    echo "fuzz: $target FAILED (see $log)"
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|ERROR|SUMMARY' "$log" | sed "s/^/fuzz: $target: /" || true
done
exit $status
