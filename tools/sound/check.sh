#!/usr/bin/env bash
# Checks the game's sound files: each is present, 44100 Hz, not clipped, within
# 6 dB RMS of the others of its kind (music vs music, effects vs effects), effects
# short, music loops without a click or gap at the seam, the folder small.
# Prints one line per file. Usage: tools/sound/check.sh [SOUND_DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
dir=${1:-$here/../../Resources/sounds}
# shellcheck source=SCRIPTDIR/names.sh
source "$here/names.sh"

MAX_RMS_DEVIATION_DB=6
PEAK_LIMIT_DB=-0.1         # a decoded sample this close to full scale counts as clipped
EFFECT_SECONDS_MIN=0.05
EFFECT_SECONDS_MAX=1.0
MAX_TOTAL_BYTES=1500000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=()
fail() { failures+=("$1"); }

# measure NAME: "seconds peak_db rms_db" of the decoded file. lame decodes it the
# way the game's mp3 decoder does, dropping encoder delay and padding, so the
# figures are those of what is heard.
measure() {
  lame --quiet --decode "$dir/$1.mp3" "$work/$1.wav"
  sox "$work/$1.wav" -n stat 2>&1 | awk '
    /^Length \(seconds\)/ { len = $3 }
    /^Maximum amplitude/  { hi = $3 }
    /^Minimum amplitude/  { lo = -$3 }
    /^RMS     amplitude/  { rms = $3 }
    function db(v) { return v > 0 ? 20 * log(v) / log(10) : -200 }
    END { printf "%.3f %.2f %.2f\n", len, db(hi > lo ? hi : lo), db(rms) }'
}

# check_group KIND NAME...: measures, prints and checks one kind of file.
check_group() {
  local kind=$1; shift
  local name rows=() rmss=() median line seconds peak rms rate deviation
  for name in "$@"; do
    if [ ! -f "$dir/$name.mp3" ]; then
      fail "$name.mp3 is missing"
      continue
    fi
    rate=$(soxi -r "$dir/$name.mp3")
    [ "$rate" = 44100 ] || fail "$name.mp3 is at $rate Hz, not 44100"
    line=$(measure "$name")
    rows+=("$name $line")
    rmss+=("$(echo "$line" | cut -d' ' -f3)")
  done
  [ ${#rows[@]} -gt 0 ] || return 0
  median=$(printf '%s\n' "${rmss[@]}" | sort -g | awk '{ v[NR] = $1 }
    END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')

  printf '%-8s %-18s %8s %9s %9s %8s\n' "$kind" file seconds "peak dB" "RMS dB" "vs med"
  for line in "${rows[@]}"; do
    read -r name seconds peak rms <<<"$line"
    deviation=$(awk -v a="$rms" -v m="$median" 'BEGIN { printf "%+.1f", a - m }')
    printf '%-8s %-18s %8s %9s %9s %8s\n' "" "$name.mp3" "$seconds" "$peak" "$rms" "$deviation"
    awk -v p="$peak" -v l="$PEAK_LIMIT_DB" 'BEGIN { exit !(p >= l) }' \
      && fail "$name.mp3 clips (peak $peak dBFS)"
    awk -v d="$deviation" -v m="$MAX_RMS_DEVIATION_DB" 'BEGIN { exit !(d > m || d < -m) }' \
      && fail "$name.mp3 is $deviation dB RMS away from the other $kind files"
    if [ "$kind" = effect ]; then
      awk -v s="$seconds" -v lo="$EFFECT_SECONDS_MIN" -v hi="$EFFECT_SECONDS_MAX" \
        'BEGIN { exit !(s < lo || s > hi) }' \
        && fail "$name.mp3 lasts $seconds s, outside $EFFECT_SECONDS_MIN-$EFFECT_SECONDS_MAX s"
    else
      printf '%-8s %-18s ' "" "  loop seam"
      python3 "$here/seam_check.py" "$work/$name.wav" || fail "$name.mp3 does not loop cleanly"
    fi
  done
  return 0
}

for tool in sox soxi lame python3; do
  command -v "$tool" >/dev/null || { echo "sound: $tool is missing (run tools/setup.sh)" >&2; exit 1; }
done

check_group music "${MUSIC[@]}"
check_group effect "${EFFECTS[@]}"

total=$(find "$dir" -maxdepth 1 -name '*.mp3' -exec cat {} + | wc -c)
echo "total    $total bytes of mp3 files"
[ "$total" -le "$MAX_TOTAL_BYTES" ] || fail "the sounds take $total bytes, over $MAX_TOTAL_BYTES"

if [ ${#failures[@]} -gt 0 ]; then
  printf 'sound check FAILED: %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "sound check passed"
