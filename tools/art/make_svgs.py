#!/usr/bin/env python3
"""Writes the game's art sources: one SVG per frame under art/<sheet folder>/.

Run from anywhere; paths are relative to the repository (two levels above this file).
SVGs no longer produced are removed, so art/ always matches the frame list.
"""

import pathlib
import sys

import frames_main  # noqa: F401  (each module registers its frames)
import frames_screens  # noqa: F401
import frames_standalone  # noqa: F401
import frames_title  # noqa: F401
from registry import FRAMES, SHEETS, STANDALONE
from svgkit import doc

ROOT = pathlib.Path(__file__).resolve().parents[2]
ART = ROOT / "art"


def main():
    seen = {}
    written = set()
    for f in FRAMES:
        if f.name in seen:
            sys.exit(f"make_svgs: {f.name} is defined twice ({seen[f.name]} and {f.folder})")
        seen[f.name] = f.folder
        out = ART / f.folder / (f.name[:-len(".png")] + ".svg")
        out.parent.mkdir(parents=True, exist_ok=True)
        text = doc(f.width, f.height, f.draw())
        if not out.exists() or out.read_text() != text:
            out.write_text(text)
        written.add(out)
    for folder in list(SHEETS) + [STANDALONE]:
        for stale in (ART / folder).glob("*.svg"):
            if stale not in written:
                stale.unlink()
    print(f"make_svgs: {len(written)} SVGs in art/")


if __name__ == "__main__":
    main()
