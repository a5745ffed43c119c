#!/usr/bin/env bash
# Runs our sprite benchmark and the SDL2 renderer peers side by side in one private Xvfb
# (Mesa's vsync off), several times, then prints the median of the runs per implementation,
# variant and count, and checks that every implementation ended in the same state.
#
# usage: bench/peers/run.sh [BUILD_DIR]
#   BUILD_DIR   where our bench_sprites was built (default: build)
# environment:
#   RUNS=3                      repetitions of the whole set
#   VARIANTS="draw small update"
#   PEER_BUILD=build-peers      where the peers are configured and built (Release)
#   LOG=<PEER_BUILD>/results.log  every result line of every run
#   QV_PEERS_ARGS               extra arguments for every program (e.g. "--counts 1000 --frames 60")
set -euo pipefail
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
# shellcheck source=bench/peers/common.sh
source "$(dirname "$self")/common.sh"
enter_tree "${1:-build}"
runs="${RUNS:-3}"
variants="${VARIANTS:-draw small update}"
log="${LOG:-$peer_build/results.log}"
extra="${QV_PEERS_ARGS:-}"

run_all() {
  for ((run = 1; run <= runs; ++run)); do
    echo "# run $run of $runs" >&2
    for variant in $variants; do
      # shellcheck disable=SC2086
      "$ours" --variant "$variant" $extra
      for driver in opengl opengles2; do
        for mode in geometry copyex; do
          # shellcheck disable=SC2086
          "$peer" --driver "$driver" --mode "$mode" --variant "$variant" $extra
        done
      done
    done
  done
}
if [ "${QV_PEERS_INNER:-0}" = 1 ]; then
  run_all
  exit
fi

prepare_peers "$peer_build" "$ours" "$build"
mkdir -p "$(dirname "$log")"
QV_PEERS_INNER=1 PEER_BUILD="$peer_build" RUNS="$runs" VARIANTS="$variants" \
  in_xvfb "$self" "$build" | tee "$log"

# Medians over the runs of each line's median frame time and CPU time; a checksum that
# differs between implementations is reported.
awk "$AWK_HELPERS"'
  /^impl=/ {
    key = field("impl") " " field("variant") " " field("n")
    if (field("checksum") != "") {
      sum = field("checksum"); where = field("variant") " n=" field("n")
      if (!(where in want)) want[where] = sum
      else if (want[where] != sum) { print "checksum differs: " $0 " (expected " want[where] ")"; bad = 1 }
      next
    }
    if (!(key in wall)) order[++keys] = key
    wall[key] = wall[key] " " field("ms_per_frame_median")
    cpu[key] = cpu[key] " " field("cpu_ms_per_frame")
  }
  END {
    printf "\n%-22s %-7s %6s %14s %14s %5s\n", "impl", "variant", "n", "wall_ms_median", "cpu_ms_median", "runs"
    for (k = 1; k <= keys; ++k) {
      split(order[k], p, " "); runsSeen = split(wall[order[k]], tmp, " ")
      printf "%-22s %-7s %6s %14.3f %14.3f %5d\n", p[1], p[2], p[3], median(wall[order[k]]), median(cpu[order[k]]), runsSeen
    }
    print bad ? "checksums: MISMATCH" : "checksums: equal across implementations"
    exit bad
  }' "$log"
