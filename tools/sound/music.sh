# shellcheck shell=bash
# The three music loops, written on a sixteenth-note grid. Sourced by build.sh
# after lib.sh; each function leaves $WORK/<name>.wav, unlevelled.
#
# Each loop is eight (result: four) bars whose last bar sets up the first one
# again, and ends with a rest in the melody, so the seam falls in a quiet spot.

# repeat N TEXT: TEXT N times, space separated.
repeat() { local i out=""; for ((i = 0; i < $1; i++)); do out+=" $2"; done; echo "$out"; }

# Calm and inviting: 120 bpm, a soft sine melody over held chords.
music_title() {
  local step=5512 dir=$WORK/title   # 44100 * 60 / 120 / 4 samples per sixteenth
  mkdir -p "$dir"
  local melody="G4:4 C5:4 E5:4 G5:4  A5:6 G5:2 E5:8  F5:4 A5:4 C6:4 A5:4  G5:8 D5:4 -:4
                E5:4 G5:4 C6:6 B5:2  A5:4 C6:4 E5:8  F5:4 E5:4 D5:4 F5:4  D5:8 B4:4 -:4"
  local bass="C3:8 G3:8  A2:8 E3:8  F2:8 C3:8  G2:8 D3:8
              C3:8 G3:8  A2:8 E3:8  D3:8 A2:8  G2:8 B2:8"
  # Chords, one voice per chord tone: C Am F G C Am Dm G.
  local low="C4:16 C4:16 C4:16 B3:16 C4:16 C4:16 D4:16 B3:16"
  local mid="E4:16 E4:16 F4:16 D4:16 E4:16 E4:16 F4:16 D4:16"
  local top="G4:16 A4:16 A4:16 G4:16 G4:16 A4:16 A4:16 G4:16"
  local drums
  drums=$(repeat 8 "k - h - - - h - s - h - - - h -")

  sequence "$dir/lead.wav" $step sine 92 300 85 0.5 "" "$melody"
  sequence "$dir/shine.wav" $step triangle 60 200 90 0.5 "lowpass 4000" "$melody"
  sequence "$dir/bass.wav" $step triangle 85 150 70 0.6 "" "$bass"
  sequence "$dir/pad1.wav" $step sine 100 8000 40 0.5 "" "$low"
  sequence "$dir/pad2.wav" $step sine 100 8000 40 0.5 "" "$mid"
  sequence "$dir/pad3.wav" $step sine 100 8000 40 0.5 "" "$top"
  hits "$dir/drums.wav" $step "$drums"
  mix "$dir/mix.wav" 0.6 "$dir/lead.wav" 0.18 "$dir/shine.wav" 0.45 "$dir/bass.wav" \
    0.06 "$dir/pad1.wav" 0.06 "$dir/pad2.wav" 0.06 "$dir/pad3.wav" 0.35 "$dir/drums.wav"
  seamless_loop "$dir/mix.wav" "$WORK/BGM_Title.wav" "reverb 35 50 70"
}

# Lively: 144 bpm, a bouncy square lead, octave bass, off-beat chord stabs, full kit.
music_ingame() {
  local step=4594   # 44100 * 60 / 144 / 4 samples per sixteenth
  local dir=$WORK/ingame
  mkdir -p "$dir"
  local melody="C5:2 E5:2 G5:2 E5:2 C6:3 G5:1 E5:2 G5:2   D5:2 G5:2 B5:2 G5:2 D6:4 B5:4
                C6:2 B5:2 A5:2 E5:2 A5:3 B5:1 C6:4        A5:2 G5:2 F5:2 A5:2 C6:4 -:4
                E6:2 D6:2 C6:2 G5:2 E5:2 G5:2 C6:4        D6:2 C6:2 B5:2 G5:2 D5:2 G5:2 B5:4
                A5:2 C6:2 F6:3 E6:1 D6:2 C6:2 A5:4        B5:2 D6:2 G5:2 B5:2 D6:4 -:4"
  # Octave-jumping eighths on the root: C G Am F C G F G.
  local bass="" root
  for root in C G A F C G F G; do
    local lo=${root}2 hi=${root}3
    [ "$root" = C ] && lo=C3 && hi=C4
    bass+=" $(repeat 4 "$lo:2 $hi:2")"
  done
  # Stabs on the off-beats, one voice per chord tone.
  local s1="" s2="" s3="" chord a b c
  for chord in "E4 G4 C5" "D4 G4 B4" "E4 A4 C5" "F4 A4 C5" "E4 G4 C5" "D4 G4 B4" "F4 A4 C5" "D4 G4 B4"; do
    read -r a b c <<<"$chord"
    s1+=" $(repeat 4 "-:2 $a:2")"; s2+=" $(repeat 4 "-:2 $b:2")"; s3+=" $(repeat 4 "-:2 $c:2")"
  done
  local drums
  drums="$(repeat 7 "K - h - S - h - K - h K S - h h") K - h - S - h - K - S - S s S S"

  sequence "$dir/lead.wav" $step square 70 60 60 0.3 "lowpass 3500" "$melody"
  sequence "$dir/bass.wav" $step triangle 80 60 50 0.6 "" "$bass"
  sequence "$dir/stab1.wav" $step triangle 55 60 70 0.5 "" "$s1"
  sequence "$dir/stab2.wav" $step triangle 55 60 70 0.5 "" "$s2"
  sequence "$dir/stab3.wav" $step triangle 55 60 70 0.5 "" "$s3"
  hits "$dir/drums.wav" $step "$drums"
  mix "$dir/mix.wav" 0.5 "$dir/lead.wav" 0.5 "$dir/bass.wav" 0.12 "$dir/stab1.wav" \
    0.12 "$dir/stab2.wav" 0.12 "$dir/stab3.wav" 0.45 "$dir/drums.wav"
  seamless_loop "$dir/mix.wav" "$WORK/BGM_InGame.wav" "reverb 20 50 40"
}

# Gentle: 84 bpm, a music-box melody over a broken-chord accompaniment.
music_result() {
  local step=7875   # 44100 * 60 / 84 / 4 samples per sixteenth
  local dir=$WORK/result
  mkdir -p "$dir"
  local melody="A5:4 C6:4 A5:2 G5:2 F5:4  G5:4 E5:4 C5:8  C5:2 E5:2 A5:4 G5:4 E5:4  G5:4 F5:4 D5:4 -:4"
  # Broken chords in eighths: F C Am G.
  local arp="F3:2 A3:2 C4:2 A3:2 F3:2 A3:2 C4:2 A3:2  C3:2 G3:2 C4:2 G3:2 C3:2 G3:2 E4:2 G3:2
             A2:2 E3:2 A3:2 E3:2 A2:2 E3:2 C4:2 E3:2  G2:2 D3:2 G3:2 D3:2 G2:2 D3:2 B3:2 D3:2"
  local low="F3:16 E3:16 E3:16 D3:16" top="C4:16 C4:16 C4:16 B3:16"
  local drums
  drums=$(repeat 4 "k - - - h - - - - - h - h - - -")

  sequence "$dir/lead.wav" $step sine 95 100 90 0.5 "" "$melody"
  sequence "$dir/bell.wav" $step triangle 50 60 95 0.5 "highpass 600" "$melody"
  sequence "$dir/arp.wav" $step triangle 90 100 85 0.5 "" "$arp"
  sequence "$dir/pad1.wav" $step sine 100 12000 45 0.5 "" "$low"
  sequence "$dir/pad2.wav" $step sine 100 12000 45 0.5 "" "$top"
  hits "$dir/drums.wav" $step "$drums"
  mix "$dir/mix.wav" 0.55 "$dir/lead.wav" 0.15 "$dir/bell.wav" 0.35 "$dir/arp.wav" \
    0.12 "$dir/pad1.wav" 0.12 "$dir/pad2.wav" 0.25 "$dir/drums.wav"
  seamless_loop "$dir/mix.wav" "$WORK/BGM_Result.wav" "reverb 45 50 80"
}
