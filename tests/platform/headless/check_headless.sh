#!/usr/bin/env bash
# Runs the executable headless with --fail-on-warning: on a fresh settings folder it must
# run every frame and exit 0; on a broken settings file (logged, then recovered from) it
# must exit with status 3.
#   check_headless.sh EXECUTABLE FRAMES
set -euo pipefail
exe=$1
frames=$2

fail() { echo "check_headless: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/fresh"
status=0
"$exe" --headless --frames "$frames" --fail-on-warning --data-dir "$scratch/fresh" \
  > "$scratch/fresh.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/fresh.log"; fail "a clean run exited with $status"; }
grep -q "headless run done: $frames frames" "$scratch/fresh.log" ||
  { cat "$scratch/fresh.log"; fail "no $frames frames"; }

mkdir "$scratch/broken"
echo "<settings" > "$scratch/broken/UserDefault.xml"
status=0
"$exe" --headless --frames 10 --fail-on-warning --data-dir "$scratch/broken" \
  > "$scratch/broken.log" 2>&1 || status=$?
[ "$status" -eq 3 ] || { cat "$scratch/broken.log"; fail "a run that logged an error exited with $status, not 3"; }
grep -q "headless run done: 10 frames" "$scratch/broken.log" ||
  { cat "$scratch/broken.log"; fail "the run with a broken settings file did not carry on"; }
echo "check_headless: $frames clean frames; a logged error fails the run"
