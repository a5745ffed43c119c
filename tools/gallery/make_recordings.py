#!/usr/bin/env python3
"""Writes the gallery's recordings, one per frame size, from a bot run of that size.

    python3 tools/gallery/make_recordings.py GAME OUT_DIR

GAME is the built executable. For each size the autoplay bot plays a first game from a
fixture settings file (a best score of 10, so the continue offer comes); its touches up
to the result screen are kept: the start button, the loading screen's OK, the strokes, the
declined offer. Then taps written here visit the gacha (a draw and its reveal), the ball
selection, and a new run that is paused. The taps are given in design points (the frame
is 320 points high) from the left edge, the centre or the right edge, times the device
scale where the screen scales its buttons by it, so one list serves every frame size.
"""

import os
import subprocess
import sys
import tempfile

SIZES = [(1136, 640), (2436, 1125), (2048, 1536), (1280, 800)]
HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "..", "tests", "data", "gallery", "settings.xml")
BOT_SEED = 7
BOT_SKILL = 0.3
# Touch downs of the bot's first game: start, OK, the start card, strokes.. the declined
# offer is the 8th, the result screen's replay the 9th (dropped: the tour goes on instead).
RESULT_DOWN = 8


def device_scale(w, h):
    # The buttons drawn for the 568 x 320 landscape design grow with the frame's width.
    return (w / h) / (568.0 / 320.0)


def tour(w, h, start):
    """(frame, x, y) taps in pixels from frame `start` (the result screen is up)."""
    k = h / 320.0
    vw = 320.0 * w / h
    s = device_scale(w, h)
    def at(anchor, dx, y):
        x = {"l": 0.0, "c": vw / 2, "r": vw}[anchor] + dx
        return (x * k, y * k)
    steps = [
        (0, at("r", -108, 277.5)),            # result: gacha
        (80, at("c", 0, 177.5)),              # gacha: the handle
        (450, at("r", -65.5 * s, 320 - 50 - 33 * s)),  # reveal: OK
        (500, at("l", 62.5 * s, 30 * s)),     # gacha: back
        (560, at("r", -172.5, 277.5)),        # result: balls
        (680, at("l", 62.5 * s, 30 * s)),     # selection: back
        (740, at("r", -140, 180)),            # result: replay
        (900, at("c", 0, 200)),               # play: the start card
        (960, at("r", -21.5, 21)),            # play: pause
    ]
    return [(start + f, x, y) for f, (x, y) in steps]


def main():
    game, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for w, h in SIZES:
        with tempfile.TemporaryDirectory() as folder:
            data = os.path.join(folder, "data")
            os.makedirs(data)
            with open(FIXTURE) as f, open(os.path.join(data, "UserDefault.xml"), "w") as g:
                g.write(f.read())
            bot = os.path.join(folder, "bot.rec")
            subprocess.run([game, "--headless", "--size", f"{w}x{h}", "--autoplay",
                            "--autoplay-skill", str(BOT_SKILL), "--seed", str(BOT_SEED),
                            "--frames", "3000", "--data-dir", data, "--record", bot],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            lines = open(bot).read().splitlines()
        downs = [int(l.split()[0]) for l in lines if " down " in l]
        cut = downs[RESULT_DOWN]
        kept = [l for l in lines if l.startswith(("seed", "size"))
                or (l[:1].isdigit() and int(l.split()[0]) < cut)]
        taps = tour(w, h, cut)
        for frame, x, y in taps:
            kept += [f"{frame} down {x:.9g} {y:.9g}", f"{frame + 2} up {x:.9g} {y:.9g}"]
        end = taps[-1][0] + 60
        kept.append(f"end {end}")
        shots = [(downs[0] - 1, "title"), (downs[0] + 30, "loading-filling"),
                 (downs[1] - 1, "loading-full"), (downs[2] - 1, "play-before-touch"),
                 (downs[3] + 20, "play-stroke-trail"), (downs[RESULT_DOWN - 1] - 1, "continue"),
                 (cut - 2, "result"), (cut + 70, "gacha-idle"), (cut + 440, "gacha-reveal"),
                 (cut + 670, "ball-selection"), (end - 10, "pause")]
        with open(os.path.join(out, f"tour-{w}x{h}.shots"), "w") as f:
            f.write("".join(f"{frame} {name}\n" for frame, name in shots))
        with open(os.path.join(out, f"house-ad-{w}x{h}.rec"), "w") as f:
            f.write(f"# the title under the house advertisement; played with --house-ad\n"
                    f"seed {BOT_SEED}\nsize {w} {h}\nend 120\n")
        header = ("# gallery tour, made by tools/gallery/make_recordings.py; "
                  f"the result screen is up from frame {cut}")
        with open(os.path.join(out, f"tour-{w}x{h}.rec"), "w") as f:
            f.write("\n".join([header] + kept[1:] if kept[0].startswith("#") else [header] + kept)
                    + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
