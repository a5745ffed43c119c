"""Images the game loads as files of their own rather than as sheet frames.

The line pieces get mipmaps, and the polygon pattern repeats, so all four keep
power-of-two pixel sizes.
"""

from registry import STANDALONE, frame
from svgkit import WHITE, circle

S = STANDALONE


@frame(S, "main_line_2_2.png", 8, 8)
def main_line_2_2():
    # A white bar 6 points thick across the full width (tinted per line; the outline copy
    # is the same bar scaled by 1.5). Full width so stretched segments join seamlessly.
    return f'<rect x="-1" y="1" width="10" height="6" fill="{WHITE}"/>'


@frame(S, "node.png", 8, 8)
def node():
    # A round joint as wide as the bar is thick, so corners of a polyline look rounded.
    return circle(4, 4, 3, WHITE)


@frame(S, "pattern_bg.png", 64, 64)
def pattern_bg():
    # Diagonal stripes whose period divides the tile, plus dots on a lattice: seamless.
    out = '<rect x="0" y="0" width="64" height="64" fill="#5fcb74"/>'
    for c in range(-64, 129, 32):
        out += (f'<polygon points="{c},0 {c + 12},0 {c + 12 - 64},64 {c - 64},64" '
                f'fill="#79d78b"/>')
    for x in (8, 40):
        for y in (8, 40):
            out += circle(x, y, 2.2, WHITE, opacity=0.35)
    for x in (24, 56):
        for y in (24, 56):
            out += circle(x, y, 1.4, "#2f8f48", opacity=0.35)
    return out


@frame(S, "player_effect.png", 32, 32)
def player_effect():
    # The trail texture: white (the streak is tinted per ball), soft across x, uniform
    # along y, so it reads as a soft band whichever way the streak stretches it.
    return ('<linearGradient id="band" x1="0" y1="0" x2="1" y2="0">'
            '<stop offset="0" stop-color="#ffffff" stop-opacity="0"/>'
            '<stop offset="0.3" stop-color="#ffffff" stop-opacity="0.75"/>'
            '<stop offset="0.5" stop-color="#ffffff" stop-opacity="1"/>'
            '<stop offset="0.7" stop-color="#ffffff" stop-opacity="0.75"/>'
            '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></linearGradient>'
            '<rect x="0" y="0" width="32" height="32" fill="url(#band)"/>')
