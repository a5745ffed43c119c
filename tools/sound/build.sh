#!/usr/bin/env bash
# Synthesises every music loop and sound effect of the game into Resources/sounds/.
# Needs Debian's sox, libsox-fmt-mp3 and lame (tools/setup.sh installs them).
# The output is the same on every run. Usage: tools/sound/build.sh [OUT_DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../Resources/sounds}

for tool in sox soxi lame; do
  command -v "$tool" >/dev/null || { echo "sound: $tool is missing (run tools/setup.sh)" >&2; exit 1; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# shellcheck source=SCRIPTDIR/names.sh
source "$here/names.sh"
# shellcheck source=SCRIPTDIR/lib.sh
source "$here/lib.sh"
# shellcheck source=SCRIPTDIR/music.sh
source "$here/music.sh"
# shellcheck source=SCRIPTDIR/effects.sh
source "$here/effects.sh"

# Levels: effects sit a little above the music so that cues cut through it.
# The peak cap leaves room for the overshoot that mp3 coding adds.
MUSIC_RMS_DB=-19
EFFECT_RMS_DB=-16
PEAK_CAP_DB=-1.5
MUSIC_KBPS=96
EFFECT_KBPS=64

mkdir -p "$out"

# shellcheck disable=SC2034  # read by mix() in lib.sh
MIX_SAME_LENGTH=1
music_title
music_ingame
music_result
for name in "${MUSIC[@]}"; do
  level "$WORK/$name.wav" "$WORK/$name.level.wav" "$MUSIC_RMS_DB" "$PEAK_CAP_DB"
  encode "$WORK/$name.level.wav" "$out/$name.mp3" "$MUSIC_KBPS"
done

# shellcheck disable=SC2034
MIX_SAME_LENGTH=0
effect_button
effect_gamestart
effect_ball
effect_safe
effect_coin
effect_hiscore
effect_dead
effect_gameover
effect_gacha_turn
effect_gacha_roll
effect_item
for name in "${EFFECTS[@]}"; do
  level "$WORK/$name.wav" "$WORK/$name.level.wav" "$EFFECT_RMS_DB" "$PEAK_CAP_DB"
  encode "$WORK/$name.level.wav" "$out/$name.mp3" "$EFFECT_KBPS"
done

echo "sound: wrote $(( ${#MUSIC[@]} + ${#EFFECTS[@]} )) files to $(cd "$out" && pwd)"
