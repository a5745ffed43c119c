# Shared by the peer scripts (sourced, not run): where things are, building the peers,
# running a script in a private Xvfb, and the awk helpers of their summaries.

# Sets build (absolute when it exists), ours, peer_build and peer, and moves to the top of
# the source tree, where the scripts' relative paths start.
# usage: enter_tree BUILD_DIR
enter_tree() {
  build="$(cd "$1" 2>/dev/null && pwd || echo "$1")"
  cd "$(dirname "${BASH_SOURCE[0]}")/../.." || exit 1
  ours="$build/bench/sprites/bench_sprites"
  peer_build="${PEER_BUILD:-build-peers}"
  peer="$peer_build/sdl_renderer_peer"
}

# Builds the peers (Release) in PEER_BUILD; stops when our bench_sprites is missing.
# usage: prepare_peers PEER_BUILD OURS BUILD
prepare_peers() {
  [ -x "$2" ] || { echo "build bench_sprites first: cmake --build $3 --target bench_sprites" >&2; exit 1; }
  cmake -S bench/peers -B "$1" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$1" -j2 >/dev/null
}

# Runs a bash script with its arguments in a private Xvfb, Mesa's vsync off. xvfb-run's shell
# does not pass bash functions on, so the scripts run themselves again inside.
in_xvfb() {
  vblank_mode=0 xvfb-run -a -s "-screen 0 1280x800x24" bash "$@" 2> >(grep -v '^ATTENTION' >&2)
}

# field(name): the value of "name=value" on the current line; median(list): of a
# space-separated list of numbers.
AWK_HELPERS='
  function field(name,   i, kv) {
    for (i = 1; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == name) return kv[2] }
    return ""
  }
  function median(list,   n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
'
