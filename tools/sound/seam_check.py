#!/usr/bin/env python3
"""Looks for a click or a gap where a decoded music loop meets its own start.

Usage: seam_check.py LOOP.wav   (16-bit PCM, as written by `lame --decode`)

Playing the loop twice puts its last sample right before its first one. A click
is a step there: the second difference across the seam stands out from the
second differences around it. A gap (encoder padding that a decoder kept) is a
run of silence at the seam between louder music. Prints one line; exits 1 on a
fault.
"""
import array
import sys
import wave

WINDOW = 2048          # samples looked at on each side of the seam
SILENCE = 1e-3         # full-scale fraction counted as silent
MAX_SILENT_RUN = 0.005  # seconds of silence tolerated at the seam
CLICK_RATIO = 1.5      # seam roughness allowed relative to its surroundings
CLICK_FLOOR = 0.01     # roughness below this is inaudible whatever the ratio


def read_mono(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            sys.exit(f"seam: {path}: expected 16-bit samples")
        channels, rate = w.getnchannels(), w.getframerate()
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    samples = [sum(data[i:i + channels]) / (channels * 32768.0)
               for i in range(0, len(data), channels)]
    return samples, rate


def second_differences(x):
    return [abs(x[i + 1] - 2 * x[i] + x[i - 1]) for i in range(1, len(x) - 1)]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    x, rate = read_mono(path)
    if len(x) < 4 * WINDOW:
        print(f"seam: {path}: too short to be a loop ({len(x)} samples)")
        return 1

    # The seam sits between index WINDOW - 1 and WINDOW of this joined stretch.
    joined = x[-WINDOW:] + x[:WINDOW]
    # rough[j] is centred on joined[j + 1]: j = WINDOW - 2 and WINDOW - 1 straddle the seam.
    rough = second_differences(joined)
    at_seam = max(rough[WINDOW - 2:WINDOW])
    around = max(rough[:WINDOW - 2] + rough[WINDOW:])
    jump = abs(x[0] - x[-1])

    run = 0
    for i in range(WINDOW - 1, -1, -1):   # silence ending at the seam
        if abs(joined[i]) >= SILENCE:
            break
        run += 1
    for i in range(WINDOW, 2 * WINDOW):   # and starting from it
        if abs(joined[i]) >= SILENCE:
            break
        run += 1
    loud_around = max(abs(v) for v in joined) >= 10 * SILENCE

    click = at_seam > CLICK_RATIO * around and at_seam > CLICK_FLOOR
    gap = loud_around and run / rate > MAX_SILENT_RUN
    verdict = "CLICK" if click else "GAP" if gap else "ok"
    print(f"seam {verdict}: jump {jump:.4f}, roughness {at_seam:.4f} at seam vs "
          f"{around:.4f} around, silent run {1000 * run / rate:.1f} ms")
    return 1 if click or gap else 0


if __name__ == "__main__":
    sys.exit(main())
