# shellcheck shell=bash
# The sound effects, each short and shaped for its moment. Sourced by build.sh
# after lib.sh; each function leaves $WORK/<name>.wav, unlevelled. Every effect
# starts at once (a cue must not lag its action) and fades to zero at its end.

# finish IN OUT FADE_SECONDS [EFFECTS...]: optional time effects, then a fade-out.
finish() {
  local in=$1 out=$2 fade=$3; shift 3
  # Two passes: after echo sox no longer knows the length that fade needs.
  sox -R "$in" "${FLOAT[@]}" "$out.tail.wav" "$@"
  sox -R "$out.tail.wav" "${FLOAT[@]}" "$out" fade q 0 "$(soxi -s "$out.tail.wav")s" "$fade"
}

# Every button: a short, soft, falling blip.
effect_button() {
  synth_to "$WORK/SE_Button.wav" synth 0.1 sine 1250:650 vol 0.5 \
    synth 0.1 triangle mix 625:325 fade q 0.001 0.1 0.085
}

# A run starts: a quick rising major arpeggio, "off we go".
effect_gamestart() {
  local step dir=$WORK/gamestart
  step=$(samples 0.07)
  mkdir -p "$dir"
  sequence "$dir/lead.wav" "$step" square 92 60 85 0.4 "lowpass 5000" "C5 E5 G5 C6:6"
  sequence "$dir/body.wav" "$step" triangle 92 60 85 0.5 "" "C4 E4 G4 C5:6"
  mix "$dir/mix.wav" 0.5 "$dir/lead.wav" 0.5 "$dir/body.wav"
  finish "$dir/mix.wav" "$WORK/SE_Gamestart.wav" 0.05 pad 0 0.1 echo 0.8 0.7 90 0.25
}

# The ball springs off a stroke: a bright upward "boing"; heard often, so kept round.
effect_ball() {
  synth_to "$WORK/SE_Ball.wav" synth 0.2 sine 300:780 vol 0.5 \
    synth 0.2 triangle mix 150:390 fade q 0.002 0.2 0.16
}

# A buffer line catches the ball: a lower, softer cushioned bump with a breath of air.
effect_safe() {
  local dir=$WORK/safe
  mkdir -p "$dir"
  synth_to "$dir/tone.wav" synth 0.28 sine 520:200 vol 0.5 fade q 0.004 0.28 0.22
  synth_to "$dir/air.wav" synth 0.28 pinknoise vol 0.5 lowpass 1200 fade q 0.03 0.28 0.2
  mix "$WORK/SE_Safe.wav" 0.8 "$dir/tone.wav" 0.35 "$dir/air.wav"
}

# A coin: two bright chime notes, the second ringing on.
effect_coin() {
  local step dir=$WORK/coin
  step=$(samples 0.06)
  mkdir -p "$dir"
  sequence "$dir/chime.wav" "$step" square 100 30 90 0.4 "lowpass 7000" "B5 E6:5"
  sequence "$dir/ring.wav" "$step" sine 100 30 95 0.5 "" "B6 E7:5"
  mix "$WORK/SE_Coin.wav" 0.6 "$dir/chime.wav" 0.25 "$dir/ring.wav"
}

# The best score is passed: a short fanfare in two voices.
effect_hiscore() {
  local step dir=$WORK/hiscore
  step=$(samples 0.08)
  mkdir -p "$dir"
  sequence "$dir/top.wav" "$step" square 90 60 70 0.35 "lowpass 5000" "G5 C6 E6 G6:7"
  sequence "$dir/under.wav" "$step" triangle 90 60 70 0.5 "" "E5 G5 C6 E6:7"
  mix "$dir/mix.wav" 0.5 "$dir/top.wav" 0.5 "$dir/under.wav"
  finish "$dir/mix.wav" "$WORK/SE_Hiscore.wav" 0.08 pad 0 0.1 echo 0.8 0.7 80 0.2
}

# The ball bursts: a soft pop with a falling tone.
effect_dead() {
  local dir=$WORK/dead
  mkdir -p "$dir"
  synth_to "$dir/pop.wav" synth 0.15 noise vol 0.5 lowpass 2500 fade q 0.001 0.15 0.13 pad 0 0.3
  synth_to "$dir/fall.wav" synth 0.45 sine 760:70 vol 0.5 fade q 0.002 0.45 0.3
  mix "$WORK/SE_dead.wav" 0.5 "$dir/pop.wav" 0.7 "$dir/fall.wav"
}

# Game over: a drooping chromatic phrase, sad but not harsh.
effect_gameover() {
  local step dir=$WORK/gameover
  step=$(samples 0.17)
  mkdir -p "$dir"
  sequence "$dir/lead.wav" "$step" square 90 80 60 0.35 "lowpass 1800" "G4 F#4 F4 E4:2"
  sequence "$dir/body.wav" "$step" triangle 90 80 60 0.5 "" "G3 F#3 F3 E3:2"
  mix "$WORK/SE_Gameover.wav" 0.6 "$dir/lead.wav" 0.5 "$dir/body.wav"
}

# The capsule machine's handle turns: a ratchet of ticks ending on a click home.
effect_gacha_turn() {
  hits "$WORK/SE_GachaTurn.wav" "$(samples 0.055)" "T T T T C"
}

# The capsules tumble: irregular clacks over a low rumble.
effect_gacha_roll() {
  local dir=$WORK/gacha_roll
  mkdir -p "$dir"
  hits "$dir/clacks.wav" "$(samples 0.03)" \
    "C - c - - C - c c - C - - c - C c - - C - c - C - - c - c -"
  synth_to "$dir/rumble.wav" synth 0.9 brownnoise vol 0.5 lowpass 400 tremolo 11 60 \
    fade q 0.15 0.9 0.3
  mix "$WORK/SE_GachaRoll.wav" 0.7 "$dir/clacks.wav" 0.5 "$dir/rumble.wav"
}

# A new ball is revealed: a sparkling upward run over a bright chord.
effect_item() {
  local step dir=$WORK/item
  step=$(samples 0.055)
  mkdir -p "$dir"
  sequence "$dir/run.wav" "$step" sine 100 40 90 0.5 "" "C6 E6 G6 C7 E7:10"
  sequence "$dir/glint.wav" "$step" triangle 100 40 90 0.5 "highpass 1500" "C6 E6 G6 C7 E7:10"
  synth_to "$dir/chord.wav" synth 0.77 sine C5 vol 0.3 synth 0.77 sine mix E5 \
    synth 0.77 sine mix G5 fade q 0.05 0.77 0.5
  mix "$dir/mix.wav" 0.5 "$dir/run.wav" 0.2 "$dir/glint.wav" 0.45 "$dir/chord.wav"
  finish "$dir/mix.wav" "$WORK/SE_Item.wav" 0.1 pad 0 0.1 echo 0.8 0.7 70 0.25
}
