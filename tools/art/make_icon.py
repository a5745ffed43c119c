#!/usr/bin/env python3
"""Draws the application icon from the game's own art and renders it for the desktop.

The icon is ball 1 bouncing off a jump stroke under the play field's sky, on a rounded
tile. It writes art/icon/<app id>.svg (installed as the scalable icon) and one PNG per
hicolor size under platform/desktop/package/icons/hicolor/<n>x<n>/apps/. Small sizes
drop the clouds and thicken the outlines, so the ball and the stroke still read at 16
pixels. Needs rsvg-convert (librsvg2-bin).
"""

import pathlib
import subprocess
import sys

from balls import ball
from lettering import INK
from scenery import cloud, hills, sky
from svgkit import AMBER, WHITE, circle, doc, rrect

ROOT = pathlib.Path(__file__).resolve().parents[2]
APP_ID = "jp.korbastelin.Quindlevarsol"
SVG_OUT = ROOT / "art" / "icon" / f"{APP_ID}.svg"
PNG_ROOT = ROOT / "platform" / "desktop" / "package" / "icons" / "hicolor"
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
SIDE = 64  # points of the drawing; every size is this scaled


def icon(detailed=True):
    """The icon's SVG document; `detailed` adds the clouds and the trail."""
    outline = 2.2 if detailed else 3.2
    body = f'<clipPath id="tile"><rect x="2" y="2" width="60" height="60" rx="14"/></clipPath>'
    inner = sky(SIDE, SIDE, "#8fd9ff", "#e6f7ff", gid="iconsky")
    if detailed:
        inner += cloud(15, 15, 6, WHITE, 0.9) + cloud(52, 44, 5, WHITE, 0.8)
    inner += hills(SIDE, SIDE, 55, 2.5, ((1, 1.0), (2, 0.4)), "#7fd64a", phase=0.4)
    body += f'<g clip-path="url(#tile)">{inner}</g>'
    # The jump stroke: an amber bar with round ends and a dark edge, rising to the right.
    bar = '<path d="M10,49 L44,39" fill="none" stroke="{}" stroke-width="{}" stroke-linecap="round"/>'
    body += bar.format(INK, 7.5 + 2 * outline) + bar.format(AMBER, 7.5)
    if detailed:
        # The ball's way down to the stroke, fading behind it.
        for i, (x, y) in enumerate(((18, 12), (23, 17), (28, 22))):
            body += circle(x, y, 2.0 + i, WHITE, INK, 0.8, opacity=0.5 + 0.15 * i)
    body += ball(1, 38, 23, 14, uid="icon", outline=outline)
    body += rrect(2, 2, 60, 60, 14, None, INK, outline)
    return doc(SIDE, SIDE, body)


def render(svg_text, size, out):
    out.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(out)],
                   input=svg_text.encode(), check=True)


def main():
    SVG_OUT.parent.mkdir(parents=True, exist_ok=True)
    detailed = icon(True)
    SVG_OUT.write_text(detailed)
    for size in SIZES:
        render(detailed if size >= 48 else icon(False), size,
               PNG_ROOT / f"{size}x{size}" / "apps" / f"{APP_ID}.png")
    print(f"make_icon: {SVG_OUT.relative_to(ROOT)} and {len(SIZES)} PNG sizes")


if __name__ == "__main__":
    try:
        main()
    except (OSError, subprocess.CalledProcessError) as error:
        sys.exit(f"make_icon: {error}")
