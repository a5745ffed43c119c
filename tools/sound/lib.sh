# shellcheck shell=bash
# Synthesis helpers on top of sox. Sourced by build.sh; expects WORK (a scratch dir).
#
# Every length is given in samples ("1234s" for sox) so that all voices of a
# loop line up exactly and the loop length is known to the sample.
# Intermediate files are 32-bit float so that mixing never clips before levelling.
# sox -R fixes the seed of noise and dither: the same script gives the same files.

RATE=44100
MIX_SAME_LENGTH=0
FLOAT=(-e floating-point -b 32)

# sox with the fixed seed, mono, at our rate, from the null input.
synth_to() {
  local out=$1; shift
  sox -R -r "$RATE" -c 1 -n "${FLOAT[@]}" "$out" "$@"
}

# Seconds (decimal) to samples.
samples() { awk -v s="$1" -v r="$RATE" 'BEGIN { printf "%d", s * r + 0.5 }'; }

# sequence OUT STEP WAVE GATE ATTACK RELEASE GAIN "FX" "TOKENS"
#   A melodic voice on a grid of STEP samples. TOKENS are NOTE:STEPS ("C5:4"),
#   "-:STEPS" for a rest, or NOTE alone for one step. Each note sounds for GATE
#   percent of its slot, rises over ATTACK samples and falls over RELEASE percent
#   of its sounding part; it always ends at zero, so no note clicks. FX are sox
#   effects applied to every note (a filter, for instance).
sequence() {
  local out=$1 step=$2 wave=$3 gate=$4 attack=$5 release=$6 gain=$7 fx=$8 tokens=$9
  local args=() tok note count slot on off fall
  for tok in $tokens; do
    note=${tok%%:*}
    count=${tok#*:}
    [ "$count" = "$tok" ] && count=1
    slot=$((count * step))
    [ ${#args[@]} -gt 0 ] && args+=(:)
    if [ "$note" = "-" ]; then
      args+=(synth "${slot}s" sine 440 vol 0)
      continue
    fi
    on=$((slot * gate / 100))
    off=$((slot - on))
    fall=$((on * release / 100))
    [ "$fall" -lt 64 ] && fall=64
    # The gain comes first so that filters have headroom inside sox.
    # shellcheck disable=SC2206  # FX is a list of sox words
    args+=(synth "${on}s" "$wave" "$note" vol "$gain" $fx fade q "${attack}s" "${on}s" "${fall}s")
    [ "$off" -gt 0 ] && args+=(pad 0 "${off}s")
  done
  synth_to "$out" "${args[@]}"
}

# Drum and noise hits, one token per step. A recipe is "SECONDS sox words": the
# hit's natural length, then the words that make it, where {L} stands for the
# length actually used (cut to the step) and {F} for its fade-out.
declare -A HIT=(
  [K]="0.16 synth {L} sine 130:42 fade q 0.002 {L} {F} vol 0.8"
  [k]="0.14 synth {L} sine 120:45 fade q 0.002 {L} {F} vol 0.5"
  [S]="0.12 synth {L} noise vol 0.5 lowpass 6000 highpass 700 synth {L} sine mix 190:160 fade q 0.001 {L} {F} vol 0.7"
  [s]="0.09 synth {L} noise vol 0.5 lowpass 5000 highpass 900 fade q 0.001 {L} {F} vol 0.5"
  [H]="0.045 synth {L} noise vol 0.5 highpass 7000 fade q 0.001 {L} {F} vol 0.6"
  [h]="0.035 synth {L} noise vol 0.5 highpass 8000 fade q 0.001 {L} {F} vol 0.35"
  [T]="0.012 synth {L} noise vol 0.5 bandpass 2600 1200h synth {L} square mix 1900 fade q 0.0005 {L} {F} vol 0.9"
  [C]="0.035 synth {L} noise vol 0.5 bandpass 1700 900h synth {L} sine mix 950:700 fade q 0.0005 {L} {F} vol 0.9"
  [c]="0.03 synth {L} noise vol 0.5 bandpass 2300 1200h synth {L} sine mix 1250:900 fade q 0.0005 {L} {F} vol 0.6"
)

# hits OUT STEP "TOKENS": a percussion voice; "-" is a silent step.
hits() {
  local out=$1 step=$2 tokens=$3
  local args=() tok recipe len words
  for tok in $tokens; do
    [ ${#args[@]} -gt 0 ] && args+=(:)
    if [ "$tok" = "-" ]; then
      args+=(synth "${step}s" sine 440 vol 0)
      continue
    fi
    recipe=${HIT[$tok]:?"unknown hit '$tok'"}
    len=$(samples "${recipe%% *}")
    [ "$len" -gt "$step" ] && len=$step
    words=${recipe#* }
    words=${words//\{L\}/${len}s}
    words=${words//\{F\}/$((len * 85 / 100))s}
    # shellcheck disable=SC2206  # the recipe is a list of sox words
    args+=($words)
    [ "$len" -lt "$step" ] && args+=(pad 0 "$((step - len))s")
  done
  synth_to "$out" "${args[@]}"
}

# mix OUT GAIN FILE [GAIN FILE ...]: sum voices with explicit gains. With
# MIX_SAME_LENGTH=1 (the music) voices of unequal length mean a mistake in a score.
mix() {
  local out=$1; shift
  local args=() lengths=()
  while [ $# -gt 0 ]; do
    args+=(-v "$1" "$2")
    lengths+=("$(soxi -s "$2")")
    shift 2
  done
  if [ "$MIX_SAME_LENGTH" = 1 ] && [ "$(printf '%s\n' "${lengths[@]}" | sort -u | wc -l)" -ne 1 ]; then
    echo "sound: $(basename "$out"): voices differ in length (${lengths[*]} samples)" >&2
    return 1
  fi
  sox -R -m "${args[@]}" "${FLOAT[@]}" "$out"
}

# seamless_loop IN OUT "EFFECTS": applies time effects (echo, reverb) as if the
# loop had always been playing: three copies are processed and the middle one
# kept, so its start carries the tail of the previous pass and its end leads
# straight into its own start.
seamless_loop() {
  local in=$1 out=$2 fx=$3 len
  len=$(soxi -s "$in")
  # shellcheck disable=SC2086  # FX is a list of sox words
  sox -R "$in" "$in" "$in" "${FLOAT[@]}" "$out.three.wav" $fx
  sox "$out.three.wav" "${FLOAT[@]}" "$out" trim "${len}s" "${len}s"
}

# level IN OUT TARGET_RMS_DB PEAK_CAP_DB: gain that brings the RMS to the target,
# lowered if the peak would pass the cap (mp3 coding adds a little to peaks).
level() {
  local in=$1 out=$2 target=$3 cap=$4 gain
  gain=$(sox "$in" -n stats 2>&1 | awk -v t="$target" -v c="$cap" '
    /^Pk lev dB/  { pk = $4 }
    /^RMS lev dB/ { rms = $4 }
    END { g = t - rms; if (pk + g > c) g = c - pk; printf "%.2f", g }')
  sox -R "$in" "${FLOAT[@]}" "$out" gain "$gain"
}

# encode IN OUT KBPS: 16-bit, then mono CBR mp3. lame writes its info tag with the
# encoder delay and padding, so gapless decoders (mpg123, lame) give back exactly
# the samples we made and a loop meets itself without a gap.
encode() {
  local in=$1 out=$2 kbps=$3
  sox -R "$in" -b 16 "$WORK/encode.wav"
  lame --quiet --noreplaygain -m m --resample 44.1 -b "$kbps" "$WORK/encode.wav" "$out"
}
