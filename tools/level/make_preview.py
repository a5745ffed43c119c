#!/usr/bin/env python3
"""Renders the level with Tiled's tmxrasterizer and writes a preview, one row per course.

    python3 tools/level/make_preview.py [--map FILE] [--scale S] [--out PNG] [--full PNG]

--full also writes the rendering at full size (for close inspection, e.g. to
build/level/samplelc1.png). Needs Debian's `tiled` package; runs headless.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from png_image import Image, read_png, write_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
ROW_GAP = 6
ROW_MARGIN_PX = 400   # map pixels shown beyond each course's ends


def rasterize(map_path, out_png, scale):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    cmd = ["tmxrasterizer", "--scale", str(scale), "--anti-aliasing", map_path, out_png]
    done = subprocess.run(cmd, env=env, capture_output=True, text=True)
    if done.returncode != 0 or not os.path.exists(out_png):
        sys.exit(f"make_preview: tmxrasterizer failed: {done.stderr.strip()}")


def map_colour(map_path):
    """The map's background colour, which tmxrasterizer leaves transparent."""
    text = ET.parse(map_path).getroot().get("backgroundcolor", "#000000").lstrip("#")[-6:]
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def flatten(image, rgb):
    out = Image(image.width, image.height)
    for y, row in enumerate(image.rows):
        line = out.rows[y]
        for i in range(0, len(row), 4):
            a = row[i + 3]
            for k in range(3):
                line[i + k] = (row[i + k] * a + rgb[k] * (255 - a)) // 255
            line[i + 3] = 255
    return out


def course_spans(map_path):
    """(first x, last x) in map pixels of each course's first wall."""
    spans = []
    for n in (1, 2, 3):
        group = ET.parse(map_path).getroot().find(f"objectgroup[@name='course{n}']")
        obj = group.find("object")
        xs = [float(p.split(",")[0]) for p in obj.find("polyline").get("points").split()]
        x0 = float(obj.get("x"))
        spans.append((x0 + min(xs), x0 + max(xs)))
    return spans


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--map", default=os.path.join(ROOT, "Resources", "data", "samplelc1.tmx"))
    ap.add_argument("--scale", type=float, default=0.12)
    ap.add_argument("--out", default=os.path.join(HERE, "preview.png"))
    ap.add_argument("--full", help="also write the full-size rendering here")
    args = ap.parse_args(argv)

    if args.full:
        os.makedirs(os.path.dirname(os.path.abspath(args.full)), exist_ok=True)
        rasterize(args.map, args.full, 1)
    with tempfile.TemporaryDirectory() as tmp:
        small = os.path.join(tmp, "small.png")
        rasterize(args.map, small, args.scale)
        image = read_png(small)
    rows = []
    for a, b in course_spans(args.map):
        x0 = int((a - ROW_MARGIN_PX) * args.scale)
        x1 = int((b + ROW_MARGIN_PX) * args.scale)
        rows.append(image.crop(x0, 0, x1 - x0, image.height))
    width = max(r.width for r in rows)
    sheet = Image(width, len(rows) * image.height + (len(rows) - 1) * ROW_GAP, (0, 0, 0, 255))
    backdrop = map_colour(args.map)
    for i, row in enumerate(rows):
        sheet.paste(flatten(row, backdrop), 0, i * (image.height + ROW_GAP))
    write_png(args.out, sheet)
    print(f"make_preview: {os.path.relpath(args.out)}: {sheet.width} x {sheet.height}, "
          f"{os.path.getsize(args.out) // 1024} KB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
