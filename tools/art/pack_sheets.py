#!/usr/bin/env python3
"""Packs the frame SVGs of each art/<folder>/ into one sprite sheet and renders it.

For every sheet it writes Resources/images/<sheet>.png and a format-2 plist beside it;
art/standalone/*.svg become single PNG files. Everything is rendered by rsvg-convert at
twice the point size (the game's content scale factor is 2), so a 56-point frame is 112
pixels. Frames are placed on shelves with 2 pixels of space around each, never rotated
or trimmed, and no sheet exceeds 2048 x 2048 pixels.

That space holds copies of each frame's outermost pixels, not clear pixels: a bilinear
sample next to a frame's edge also reads the texel beyond it, and a frame drawn edge to
edge with another (the title's scrolling landscape) would otherwise let the background
through as a thin dark seam at sub-pixel positions.
"""

import pathlib
import struct
import subprocess
import sys

from registry import SHEETS, STANDALONE
from svginline import document, nested, read_frame

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "common"))
from png_image import read_png, write_png  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
ART = ROOT / "art"
OUT = ROOT / "Resources" / "images"
WORK = ROOT / "build" / "art"

SCALE = 2          # pixels per point
PAD = 1            # points of clear space on each side of a frame (2 pixels)
MAX_SIDE = 2048    # pixels


def shelf_pack(frames, width):
    """Places frames (tallest first) left to right on shelves; returns (places, height)."""
    places = {}
    x = y = shelf_h = 0
    for f in sorted(frames, key=lambda f: (-f.height, -f.width, f.name)):
        w, h = f.width + 2 * PAD, f.height + 2 * PAD
        if w > width:
            return None, None
        if x + w > width:
            x, y, shelf_h = 0, y + shelf_h, 0
        places[f.name] = (x + PAD, y + PAD)
        x += w
        shelf_h = max(shelf_h, h)
    return places, y + shelf_h


def best_layout(frames):
    """The shelf layout of smallest area (then squarest) within the size limit."""
    best = None
    limit = MAX_SIDE // SCALE
    for width in range(64, limit + 1, 8):
        places, height = shelf_pack(frames, width)
        if places is None or height > limit:
            continue
        key = (width * height, abs(width - height))
        if best is None or key < best[0]:
            best = (key, width, height, places)
    if best is None:
        raise SystemExit("pack_sheets: frames do not fit in a 2048 x 2048 sheet")
    return best[1], best[2], best[3]


def render(svg_path, png_path):
    result = subprocess.run(["rsvg-convert", "--zoom", str(SCALE), "--format", "png",
                             "--output", str(png_path), str(svg_path)],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit(f"pack_sheets: rsvg-convert failed on {svg_path}: {result.stderr.strip()}")


def png_size(png_path):
    with open(png_path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise SystemExit(f"pack_sheets: {png_path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def extrude(image, frames, places):
    """Fills the space around every frame with copies of its edge pixels, corners included."""
    margin = PAD * SCALE
    for f in frames:
        x0, y0 = places[f.name][0] * SCALE, places[f.name][1] * SCALE
        w, h = f.width * SCALE, f.height * SCALE
        left, right = 4 * (x0 - margin), 4 * (x0 + w + margin)
        for y in range(y0, y0 + h):
            row = image.rows[y]
            row[left:4 * x0] = row[4 * x0:4 * x0 + 4] * margin
            row[4 * (x0 + w):right] = row[4 * (x0 + w - 1):4 * (x0 + w)] * margin
        for y in range(y0 - margin, y0):
            image.rows[y][left:right] = image.rows[y0][left:right]
        for y in range(y0 + h, y0 + h + margin):
            image.rows[y][left:right] = image.rows[y0 + h - 1][left:right]


def plist(frames, places, texture, size_px):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>",
             "    <key>frames</key>", "    <dict>"]
    for f in sorted(frames, key=lambda f: f.name):
        x, y = places[f.name]
        w, h = f.width * SCALE, f.height * SCALE
        lines += [f"        <key>{f.name}</key>", "        <dict>",
                  "            <key>frame</key>",
                  f"            <string>{{{{{x * SCALE},{y * SCALE}}},{{{w},{h}}}}}</string>",
                  "            <key>offset</key>", "            <string>{0,0}</string>",
                  "            <key>rotated</key>", "            <false/>",
                  "            <key>sourceColorRect</key>",
                  f"            <string>{{{{0,0}},{{{w},{h}}}}}</string>",
                  "            <key>sourceSize</key>", f"            <string>{{{w},{h}}}</string>",
                  "        </dict>"]
    lines += ["    </dict>", "    <key>metadata</key>", "    <dict>",
              "        <key>format</key>", "        <integer>2</integer>",
              "        <key>pixelFormat</key>", "        <string>RGBA8888</string>",
              "        <key>premultiplyAlpha</key>", "        <false/>",
              "        <key>realTextureFileName</key>", f"        <string>{texture}</string>",
              "        <key>size</key>", f"        <string>{{{size_px[0]},{size_px[1]}}}</string>",
              "        <key>textureFileName</key>", f"        <string>{texture}</string>",
              "    </dict>", "</dict>", "</plist>", ""]
    return "\n".join(lines)


def pack_sheet(folder, sheet):
    frames = [read_frame(p) for p in sorted((ART / folder).glob("*.svg"))]
    if not frames:
        raise SystemExit(f"pack_sheets: art/{folder}/ has no SVG")
    width, height, places = best_layout(frames)
    body = "".join(nested(f, *places[f.name], prefix=f"f{i}") for i, f in enumerate(frames))
    svg_path = WORK / f"{sheet}.svg"
    svg_path.write_text(document(width, height, body))
    png_path = OUT / f"{sheet}.png"
    render(svg_path, png_path)
    size_px = png_size(png_path)
    if size_px != (width * SCALE, height * SCALE):
        raise SystemExit(f"pack_sheets: {png_path.name} rendered at {size_px}, "
                         f"expected {(width * SCALE, height * SCALE)}")
    image = read_png(png_path)
    extrude(image, frames, places)
    write_png(png_path, image)
    (OUT / f"{sheet}.plist").write_text(plist(frames, places, png_path.name, size_px))
    used = sum((f.width + 2 * PAD) * (f.height + 2 * PAD) for f in frames)
    print(f"pack_sheets: {sheet}.png {size_px[0]}x{size_px[1]}, {len(frames)} frames, "
          f"{100 * used / (width * height):.0f}% used")


def render_standalone():
    for svg in sorted((ART / STANDALONE).glob("*.svg")):
        frame = read_frame(svg)
        png_path = OUT / frame.name
        render(svg, png_path)
        size_px = png_size(png_path)
        print(f"pack_sheets: {frame.name} {size_px[0]}x{size_px[1]}")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    WORK.mkdir(parents=True, exist_ok=True)
    try:
        for folder, sheet in SHEETS.items():
            pack_sheet(folder, sheet)
        render_standalone()
    except ValueError as e:
        sys.exit(f"pack_sheets: {e}")


if __name__ == "__main__":
    main()
