"""Geometric stroke lettering turned into SVG paths.

Captions are drawn as round-capped strokes so the art never depends on a font being
installed when rsvg-convert renders it. Glyphs live on a grid with the cap height 10
units, y pointing down; only capitals, digits and a little punctuation exist, which is
all the button captions need.
"""

INK = "#1a1817"

# Each glyph: (advance width in units, SVG path data in glyph units).
_GLYPHS = {
    "A": (7.0, "M0,10 L3.5,0 L7,10 M1.4,6.6 L5.6,6.6"),
    "B": (6.8, "M0,5 L0,0 L3.4,0 C5.4,0 6.2,1.1 6.2,2.5 C6.2,3.9 5.3,5 3.4,5 L0,5 L0,10 "
               "L3.8,10 C5.8,10 6.8,8.9 6.8,7.5 C6.8,6.1 5.8,5 3.8,5"),
    "C": (6.6, "M6.6,1.9 C5.8,0.7 4.7,0 3.5,0 C1.3,0 0,2.4 0,5 C0,7.6 1.3,10 3.5,10 "
               "C4.7,10 5.8,9.3 6.6,8.1"),
    "D": (7.0, "M0,0 L0,10 L2.6,10 C5.5,10 7,8 7,5 C7,2 5.5,0 2.6,0 Z"),
    "E": (6.0, "M6,0 L0,0 L0,10 L6,10 M0,5 L4.8,5"),
    "F": (5.8, "M5.8,0 L0,0 L0,10 M0,5 L4.6,5"),
    "G": (7.0, "M6.6,1.9 C5.8,0.7 4.7,0 3.5,0 C1.3,0 0,2.4 0,5 C0,7.6 1.3,10 3.5,10 "
               "C5.6,10 7,8.7 7,6.2 L7,5.6 L4.2,5.6"),
    "H": (7.0, "M0,0 L0,10 M7,0 L7,10 M0,5 L7,5"),
    "I": (0.0, "M0,0 L0,10"),
    "J": (5.2, "M5.2,0 L5.2,7 C5.2,9 4.1,10 2.6,10 C1.1,10 0,9 0,7.4"),
    "K": (6.6, "M0,0 L0,10 M6.4,0 L0,6.4 M2.3,4.2 L6.6,10"),
    "L": (5.6, "M0,0 L0,10 L5.6,10"),
    "M": (8.4, "M0,10 L0,0 L4.2,7 L8.4,0 L8.4,10"),
    "N": (7.0, "M0,10 L0,0 L7,10 L7,0"),
    "O": (7.6, "M3.8,0 C6.1,0 7.6,2.2 7.6,5 C7.6,7.8 6.1,10 3.8,10 C1.5,10 0,7.8 0,5 "
               "C0,2.2 1.5,0 3.8,0 Z"),
    "P": (6.8, "M0,10 L0,0 L3.8,0 C5.8,0 6.8,1.3 6.8,2.9 C6.8,4.5 5.8,5.8 3.8,5.8 L0,5.8"),
    "Q": (7.6, "M3.8,0 C6.1,0 7.6,2.2 7.6,5 C7.6,7.8 6.1,10 3.8,10 C1.5,10 0,7.8 0,5 "
               "C0,2.2 1.5,0 3.8,0 Z M4.8,7.2 L7.8,10.4"),
    "R": (6.9, "M0,10 L0,0 L3.8,0 C5.8,0 6.8,1.3 6.8,2.9 C6.8,4.5 5.8,5.8 3.8,5.8 L0,5.8 "
               "M3.6,5.8 L6.9,10"),
    "S": (6.6, "M6.2,1.7 C5.4,0.6 4.4,0 3.2,0 C1.5,0 0.3,1 0.3,2.6 C0.3,4.3 1.8,4.8 3.4,5.2 "
               "C5.2,5.6 6.6,6.3 6.6,7.7 C6.6,9.1 5.3,10 3.5,10 C2,10 0.8,9.4 0,8.3"),
    "T": (7.0, "M0,0 L7,0 M3.5,0 L3.5,10"),
    "U": (7.0, "M0,0 L0,6.5 C0,8.8 1.4,10 3.5,10 C5.6,10 7,8.8 7,6.5 L7,0"),
    "V": (7.2, "M0,0 L3.6,10 L7.2,0"),
    "W": (9.6, "M0,0 L2.4,10 L4.8,2.8 L7.2,10 L9.6,0"),
    "X": (6.8, "M0,0 L6.8,10 M6.8,0 L0,10"),
    "Y": (7.0, "M0,0 L3.5,5.2 L7,0 M3.5,5.2 L3.5,10"),
    "Z": (6.6, "M0,0 L6.6,0 L0,10 L6.6,10"),
    "0": (6.6, "M3.3,0 C5.4,0 6.6,2.2 6.6,5 C6.6,7.8 5.4,10 3.3,10 C1.2,10 0,7.8 0,5 "
               "C0,2.2 1.2,0 3.3,0 Z"),
    "1": (3.0, "M0.2,2.2 L3,0 L3,10"),
    "2": (6.6, "M0.3,2.4 C0.8,0.8 2,0 3.4,0 C5.2,0 6.4,1.2 6.4,2.9 C6.4,4.6 5.2,5.7 3.6,6.8 "
               "L0,10 L6.6,10"),
    "3": (6.6, "M0.3,1.3 C1,0.4 2,0 3.2,0 C5,0 6.2,1 6.2,2.6 C6.2,4.1 5,5 3.2,5 "
               "C5.2,5 6.6,6 6.6,7.5 C6.6,9.1 5.2,10 3.3,10 C2,10 0.8,9.5 0,8.6"),
    "4": (7.0, "M5,10 L5,0 L0,7 L7,7"),
    "5": (6.6, "M6.2,0 L1,0 L0.5,4.6 C1.3,4 2.3,3.8 3.3,3.8 C5.3,3.8 6.6,5 6.6,6.9 "
               "C6.6,8.8 5.2,10 3.3,10 C2,10 0.8,9.5 0,8.5"),
    "6": (6.5, "M5.8,0.8 C5.1,0.3 4.3,0 3.4,0 C1.2,0 0,2.4 0,5.5 C0,8.5 1.3,10 3.3,10 "
               "C5.2,10 6.5,8.7 6.5,6.8 C6.5,5 5.2,3.8 3.4,3.8 C1.8,3.8 0.5,4.8 0,6"),
    "7": (6.5, "M0,0 L6.5,0 L2.5,10"),
    "8": (6.6, "M3.3,5 C1.5,5 0.4,4 0.4,2.5 C0.4,1 1.6,0 3.3,0 C5,0 6.2,1 6.2,2.5 "
               "C6.2,4 5.1,5 3.3,5 C1.3,5 0,6 0,7.5 C0,9 1.3,10 3.3,10 C5.3,10 6.6,9 6.6,7.5 "
               "C6.6,6 5.3,5 3.3,5 Z"),
    "9": (6.5, "M0.7,9.2 C1.4,9.7 2.2,10 3.1,10 C5.3,10 6.5,7.6 6.5,4.5 C6.5,1.5 5.2,0 3.2,0 "
               "C1.3,0 0,1.3 0,3.2 C0,5 1.3,6.2 3.1,6.2 C4.7,6.2 6,5.2 6.5,4"),
    "!": (0.0, "M0,0 L0,6.4 M0,9.9 L0,10"),
    "?": (6.2, "M0,2.3 C0.5,0.8 1.7,0 3.2,0 C5,0 6.2,1.1 6.2,2.7 C6.2,4.2 5.2,4.9 4.2,5.5 "
               "C3.4,6 3.1,6.6 3.1,7.3 M3.1,9.9 L3.1,10"),
    ".": (0.0, "M0,9.9 L0,10"),
    "-": (4.0, "M0,5.6 L4,5.6"),
    "+": (6.0, "M0,5 L6,5 M3,2 L3,8"),
    "=": (5.6, "M0,3.6 L5.6,3.6 M0,6.6 L5.6,6.6"),
    "x": (5.0, "M0,2.8 L5,10 M5,2.8 L0,10"),
    " ": (3.0, ""),
}

STROKE = 2.7  # stroke width in glyph units: chunky, friendly letters
SPACING = 1.4  # gap between the strokes of neighbouring glyphs, in glyph units


def _advance(ch):
    return _GLYPHS[ch][0] + STROKE + SPACING


def text_width(text, cap_height):
    """Width in points of `text` set at `cap_height` points, including stroke overhang."""
    units = sum(_advance(ch) for ch in text) - SPACING
    return units * cap_height / 10.0


def _glyph_paths(text):
    """Yields (x offset in units, path data) per visible glyph."""
    x = STROKE / 2
    for ch in text:
        if ch not in _GLYPHS:
            raise ValueError(f"lettering: no glyph for {ch!r} in {text!r}")
        width, path = _GLYPHS[ch]
        if path:
            yield x, path
        x += width + STROKE + SPACING


def text_svg(text, cx, cy, cap_height, fill="#ffffff", outline=INK, outline_width=None,
             shadow=True, fills=None, max_width=None):
    """SVG group drawing `text` centred on (cx, cy) in points.

    The letters are strokes of `fill` over a wider stroke of `outline` (a sticker look);
    `fills` gives one colour per visible glyph instead. `max_width` shrinks the cap height
    until the caption fits.
    """
    if max_width is not None and text_width(text, cap_height) > max_width:
        cap_height = cap_height * max_width / text_width(text, cap_height)
    k = cap_height / 10.0
    if outline_width is None:
        outline_width = max(1.6, cap_height * 0.16)
    x0 = cx - text_width(text, cap_height) / 2
    y0 = cy - cap_height / 2
    glyphs = list(_glyph_paths(text))
    out_w = STROKE + 2 * outline_width / k

    def layer(colour_of, width, dy=0.0, opacity=None):
        parts = []
        for i, (gx, d) in enumerate(glyphs):
            op = f' opacity="{opacity}"' if opacity is not None else ""
            parts.append(
                f'<path d="{d}" transform="translate({gx:.3f},{dy:.3f})" fill="none" '
                f'stroke="{colour_of(i)}" stroke-width="{width:.3f}" '
                f'stroke-linecap="round" stroke-linejoin="round"{op}/>')
        return "".join(parts)

    body = ""
    if shadow and outline:
        body += layer(lambda i: outline, out_w, dy=max(1.0, cap_height * 0.1) / k)
    if outline:
        body += layer(lambda i: outline, out_w)
    body += layer(lambda i: fills[i % len(fills)] if fills else fill, STROKE)
    return (f'<g transform="translate({x0:.3f},{y0:.3f}) scale({k:.4f})">{body}</g>')
