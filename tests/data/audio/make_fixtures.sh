#!/usr/bin/env bash
# Rebuilds the tiny sound fixtures of the audio tests (needs sox with its mp3 format).
# The files are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")"

# A short, loud tone: the playback tests look for its energy in the mixed output.
sox -n -r 22050 -c 1 -C 32 tone_effect.mp3 synth 0.4 sine 440 vol 0.5
# A longer, lower tone for the music channel.
sox -n -r 22050 -c 1 -C 32 tone_music.mp3 synth 1.5 sine 330 vol 0.5
# The same effect as WAV, for the decoder-independent paths.
sox -n -r 22050 -c 1 -b 16 tone_effect.wav synth 0.2 sine 440 vol 0.5
# Not a sound at all: decoding must fail cleanly.
printf 'this is not an mp3 file\n' > broken.mp3
