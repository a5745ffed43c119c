#!/usr/bin/env bash
# Runs the sprite benchmark's three variants under a private Xvfb (or the current display
# with --display), with Mesa's vsync off. usage: bench/sprites/run.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
bench="$build/bench/sprites/bench_sprites"
[ -x "$bench" ] || { echo "build bench_sprites first: cmake --build $build --target bench_sprites" >&2; exit 1; }
export vblank_mode=0
run_all() {
  for variant in draw small update; do "$bench" --variant "$variant"; done
}
if [ -n "${DISPLAY:-}" ] && [ "${QV_BENCH_XVFB:-1}" = 0 ]; then run_all; else
  # xvfb-run is a /bin/sh script that drops exported bash functions: spell the loop out.
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c \
    'for variant in draw small update; do "$0" --variant "$variant"; done' "$bench"
fi
