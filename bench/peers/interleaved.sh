#!/usr/bin/env bash
# Our sprite benchmark against the SDL2 renderer peers, interleaved in one private Xvfb so
# that the machine's drift cancels out: ours, peer 1, ours, peer 2, ..., ours, the peers'
# order rotated every repetition. Each peer run is divided into the mean of the two runs of
# ours around it; the figure per peer and count is the median of those paired ratios
# (ours / peer: below 1 is ours faster), and "best" is the peer that comes out fastest.
#
# usage: bench/peers/interleaved.sh [BUILD_DIR]
# environment:
#   VARIANT=small        draw | small | update
#   COUNTS=1000,10000,50000
#   REPS=3               repetitions (rotations) of the whole sequence
#   FRAMES=100           timed frames per run
#   PEERS="opengl:geometry opengles2:geometry opengl:copyex opengles2:copyex"
#   OURS_ARGS=           extra arguments for our program (e.g. "--gl desktop")
#   PEER_BUILD=build-peers
#   LOG=<PEER_BUILD>/interleaved.log   every result line, in run order
set -euo pipefail
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
# shellcheck source=bench/peers/common.sh
source "$(dirname "$self")/common.sh"
enter_tree "${1:-build}"
variant="${VARIANT:-small}"
counts="${COUNTS:-1000,10000,50000}"
reps="${REPS:-3}"
frames="${FRAMES:-100}"
read -r -a peers <<<"${PEERS:-opengl:geometry opengles2:geometry opengl:copyex opengles2:copyex}"
log="${LOG:-$peer_build/interleaved.log}"

run_sequence() {
  local seq=0 rep i k name
  for ((rep = 0; rep < reps; ++rep)); do
    echo "# repetition $((rep + 1)) of $reps" >&2
    for ((i = 0; i <= ${#peers[@]}; ++i)); do
      # shellcheck disable=SC2086
      "$ours" --variant "$variant" --counts "$counts" --frames "$frames" ${OURS_ARGS:-} |
        sed "s/^/seq=$seq role=ours /"
      seq=$((seq + 1))
      ((i == ${#peers[@]})) && break
      k=$(((i + rep) % ${#peers[@]}))
      name="${peers[$k]}"
      "$peer" --driver "${name%%:*}" --mode "${name##*:}" --variant "$variant" \
        --counts "$counts" --frames "$frames" | sed "s/^/seq=$seq role=peer /"
      seq=$((seq + 1))
    done
  done
}

if [ "${QV_INTERLEAVED_INNER:-0}" = 1 ]; then
  run_sequence
  exit
fi
prepare_peers "$peer_build" "$ours" "$build"
mkdir -p "$(dirname "$log")"
QV_INTERLEAVED_INNER=1 PEER_BUILD="$peer_build" VARIANT="$variant" COUNTS="$counts" REPS="$reps" \
  FRAMES="$frames" PEERS="${peers[*]}" OURS_ARGS="${OURS_ARGS:-}" in_xvfb "$self" "$build" >"$log"

awk "$AWK_HELPERS"'
  /checksum=/ {
    where = "n=" field("n")
    if (!(where in want)) want[where] = field("checksum")
    else if (want[where] != field("checksum")) { print "checksum differs: " $0; bad = 1 }
    next
  }
  /ms_per_frame_median=/ {
    s = field("seq") + 0; n = field("n")
    ms[s, n] = field("ms_per_frame_median"); impl[s] = field("impl"); role[s] = field("role")
    if (s > last) last = s
    if (!(n in seenN)) { seenN[n] = 1; ns[++nCount] = n }
  }
  END {
    for (s = 1; s < last; ++s) {
      if (role[s] != "peer") continue
      if (!(impl[s] in seenPeer)) { seenPeer[impl[s]] = 1; peersList[++pCount] = impl[s] }
      for (k = 1; k <= nCount; ++k) {
        n = ns[k]
        if (ms[s, n] == "" || ms[s - 1, n] == "" || ms[s + 1, n] == "") continue
        ratio = (ms[s - 1, n] + ms[s + 1, n]) / 2 / ms[s, n]
        ratios[impl[s], n] = ratios[impl[s], n] " " ratio
        oursMs[n] = oursMs[n] " " ms[s - 1, n]
      }
    }
    printf "\n%-8s", "n"
    for (p = 1; p <= pCount; ++p) printf " %22s", peersList[p]
    printf " %8s %12s\n", "best", "ours_ms"
    for (k = 1; k <= nCount; ++k) {
      n = ns[k]; printf "%-8s", n; best = 0
      for (p = 1; p <= pCount; ++p) {
        r = median(ratios[peersList[p], n]); printf " %22.3f", r
        if (r > best) best = r
      }
      printf " %8.3f %12.3f\n", best, median(oursMs[n])
    }
    print bad ? "checksums: MISMATCH" : "checksums: equal across implementations"
    exit bad
  }' "$log"
