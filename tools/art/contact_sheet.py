#!/usr/bin/env python3
"""Draws every frame, labelled with its name, sheet by sheet: build/art/contact_sheet.png.

Also writes one contact_<sheet>.png per sheet at a larger scale for close review. These
are review aids only and are not committed.
"""

import pathlib

from pack_sheets import render
from registry import SHEETS, STANDALONE
from svginline import document, nested, read_frame

ROOT = pathlib.Path(__file__).resolve().parents[2]
ART = ROOT / "art"
WORK = ROOT / "build" / "art"

COLS = 8
CELL_W, CELL_H = 150, 124
BOX_W, BOX_H = 138, 92
HEADING = 30
FONT = 'font-family="DejaVu Sans, sans-serif"'

CHECKER = ('<pattern id="checker" width="12" height="12" patternUnits="userSpaceOnUse">'
           '<rect width="12" height="12" fill="#ffffff"/><rect width="6" height="6" fill="#e4e4e4"/>'
           '<rect x="6" y="6" width="6" height="6" fill="#e4e4e4"/></pattern>')


def section(title, frames, y0, prefix):
    out = (f'<text x="10" y="{y0 + 21}" {FONT} font-size="16" font-weight="bold" '
           f'fill="#1a1817">{title}</text>')
    y = y0 + HEADING
    for i, f in enumerate(frames):
        cx = (i % COLS) * CELL_W
        cy = y + (i // COLS) * CELL_H
        scale = min(2.0, BOX_W / f.width, BOX_H / f.height)
        w, h = f.width * scale, f.height * scale
        fx, fy = cx + 6 + (BOX_W - w) / 2, cy + 4 + (BOX_H - h) / 2
        out += (f'<rect x="{cx + 6}" y="{cy + 4}" width="{BOX_W}" height="{BOX_H}" '
                f'fill="url(#checker)" stroke="#cccccc"/>')
        out += nested(f, fx, fy, f"{prefix}{i}", scale)
        out += (f'<text x="{cx + 6 + BOX_W / 2}" y="{cy + BOX_H + 17}" {FONT} font-size="9.5" '
                f'text-anchor="middle" fill="#1a1817">{f.name}</text>')
        out += (f'<text x="{cx + 6 + BOX_W / 2}" y="{cy + BOX_H + 28}" {FONT} font-size="8" '
                f'text-anchor="middle" fill="#777777">{f.width}x{f.height} pt</text>')
    rows = (len(frames) + COLS - 1) // COLS
    return out, y + rows * CELL_H + 8


def main():
    WORK.mkdir(parents=True, exist_ok=True)
    groups = [(f"{sheet}.plist", folder) for folder, sheet in SHEETS.items()]
    groups.append(("standalone images", STANDALONE))
    body, y = "", 0
    for title, folder in groups:
        frames = [read_frame(p) for p in sorted((ART / folder).glob("*.svg"))]
        part, y = section(title, frames, y, f"c{len(body)}_")
        body += part
        single, h = section(title, frames, 0, "s")
        path = WORK / f"contact_{folder}.svg"
        path.write_text(document(COLS * CELL_W, h, CHECKER + '<rect width="100%" height="100%" '
                                 'fill="#f7f7f7"/>' + single))
        render(path, WORK / f"contact_{folder}.png")
    path = WORK / "contact_sheet.svg"
    path.write_text(document(COLS * CELL_W, y, CHECKER + '<rect width="100%" height="100%" '
                             'fill="#f7f7f7"/>' + body))
    render(path, WORK / "contact_sheet.png")
    print(f"contact_sheet: {WORK.relative_to(ROOT) / 'contact_sheet.png'}")


if __name__ == "__main__":
    main()
