"""The balls the player can own (the game's roster, read by roster.py), drawn at any radius.

Today balls 1 to 9 are ordinary and 10 to 12 the rare prizes of the capsule machine (gold,
rainbow, starry sparkle); the rare ones carry glints in the frame's corners so they read
as special even at phone size. Every ball has a pattern that is not rotationally
symmetric, so the roll is visible. A ball added to the roster needs its pattern here (and
its glint colour when it is rare); test_art_tools.py fails until it has them.
"""

import math

from lettering import INK
from roster import RARE_IDS
from svgkit import (BLUE, GOLD, GOLD_DARK, WHITE, YELLOW, circle, darker, ellipse, lighter,
                    path, poly, sparkle, star, star_points)


def _stripe(cx, cy, r, y0, y1, fill, angle=0):
    """A horizontal band between y0 and y1 (relative to the centre), rotated by angle."""
    return (f'<rect x="{cx - r - 2:.2f}" y="{cy + y0:.2f}" width="{2 * r + 4:.2f}" '
            f'height="{y1 - y0:.2f}" fill="{fill}" transform="rotate({angle} {cx:.2f} {cy:.2f})"/>')


def _pattern(n, cx, cy, r):
    """Fill and inner pattern of ball n (clipped to the ball by the caller)."""
    if n == 1:  # lime ball with a white band
        return "#7fd64a", (_stripe(cx, cy, r, -0.22 * r, 0.22 * r, WHITE, -20)
                           + _stripe(cx, cy, r, -0.22 * r, -0.12 * r, "#c9f2a9", -20))
    if n == 2:  # pink polka dots
        dots = ""
        for dx, dy, k in ((-0.45, -0.35, 0.2), (0.3, -0.5, 0.16), (0.45, 0.2, 0.22),
                          (-0.15, 0.15, 0.14), (-0.5, 0.5, 0.17), (0.1, 0.65, 0.13)):
            dots += circle(cx + dx * r, cy + dy * r, k * r, WHITE)
        return "#ff8fc0", dots
    if n == 3:  # sky ball with a wave
        d = (f"M{cx - 1.2 * r:.2f},{cy + 0.1 * r:.2f} "
             f"Q{cx - 0.6 * r:.2f},{cy - 0.35 * r:.2f} {cx:.2f},{cy + 0.1 * r:.2f} "
             f"T{cx + 1.2 * r:.2f},{cy + 0.1 * r:.2f} L{cx + 1.2 * r:.2f},{cy + 1.2 * r:.2f} "
             f"L{cx - 1.2 * r:.2f},{cy + 1.2 * r:.2f} Z")
        return "#7fd0ff", path(d, "#2f8fe0") + path(
            f"M{cx - 1.2 * r:.2f},{cy + 0.1 * r:.2f} Q{cx - 0.6 * r:.2f},{cy - 0.35 * r:.2f} "
            f"{cx:.2f},{cy + 0.1 * r:.2f} T{cx + 1.2 * r:.2f},{cy + 0.1 * r:.2f}",
            None, WHITE, 0.12 * r)
    if n == 4:  # watermelon stripes
        out = ""
        for x in (-0.75, -0.25, 0.25, 0.75):
            d = (f"M{cx + x * r:.2f},{cy - 1.1 * r:.2f} "
                 f"Q{cx + (x + 0.18) * r:.2f},{cy - 0.5 * r:.2f} {cx + x * r:.2f},{cy:.2f} "
                 f"T{cx + x * r:.2f},{cy + 1.1 * r:.2f}")
            out += path(d, None, "#2c8c3c", 0.2 * r)
        return "#6fd15a", out
    if n == 5:  # tennis ball
        return "#e2f04a", (
            path(f"M{cx - 0.95 * r:.2f},{cy - 0.55 * r:.2f} Q{cx - 0.1 * r:.2f},{cy:.2f} "
                 f"{cx - 0.95 * r:.2f},{cy + 0.55 * r:.2f}", None, WHITE, 0.13 * r)
            + path(f"M{cx + 0.95 * r:.2f},{cy - 0.55 * r:.2f} Q{cx + 0.1 * r:.2f},{cy:.2f} "
                   f"{cx + 0.95 * r:.2f},{cy + 0.55 * r:.2f}", None, WHITE, 0.13 * r))
    if n == 6:  # moon with craters
        out = ""
        for dx, dy, k in ((-0.35, -0.3, 0.24), (0.38, -0.1, 0.16), (0.05, 0.45, 0.2),
                          (-0.55, 0.35, 0.11), (0.45, 0.55, 0.09)):
            out += circle(cx + dx * r, cy + dy * r, k * r, "#97a3c2")
            out += circle(cx + (dx + 0.03) * r, cy + (dy + 0.03) * r, k * r * 0.65, "#aab5d0")
        return "#c3cce0", out
    if n == 7:  # basketball
        ln = 0.07 * r
        return "#ff9a3c", (
            path(f"M{cx:.2f},{cy - 1.1 * r:.2f} L{cx:.2f},{cy + 1.1 * r:.2f}", None, INK, ln)
            + path(f"M{cx - 1.1 * r:.2f},{cy:.2f} L{cx + 1.1 * r:.2f},{cy:.2f}", None, INK, ln)
            + path(f"M{cx - 0.7 * r:.2f},{cy - 0.8 * r:.2f} Q{cx - 0.25 * r:.2f},{cy:.2f} "
                   f"{cx - 0.7 * r:.2f},{cy + 0.8 * r:.2f}", None, INK, ln)
            + path(f"M{cx + 0.7 * r:.2f},{cy - 0.8 * r:.2f} Q{cx + 0.25 * r:.2f},{cy:.2f} "
                   f"{cx + 0.7 * r:.2f},{cy + 0.8 * r:.2f}", None, INK, ln))
    if n == 8:  # mint ball with a star
        return "#34d6ad", (circle(cx, cy, 0.62 * r, "#7fe8cc")
                           + star(cx, cy + 0.04 * r, 0.5 * r, WHITE, INK, 0.06 * r))
    if n == 9:  # sunny smile
        return YELLOW, (
            ellipse(cx - 0.32 * r, cy - 0.2 * r, 0.1 * r, 0.16 * r, INK)
            + ellipse(cx + 0.32 * r, cy - 0.2 * r, 0.1 * r, 0.16 * r, INK)
            + circle(cx - 0.55 * r, cy + 0.18 * r, 0.14 * r, "#ff9f7a")
            + circle(cx + 0.55 * r, cy + 0.18 * r, 0.14 * r, "#ff9f7a")
            + path(f"M{cx - 0.3 * r:.2f},{cy + 0.2 * r:.2f} Q{cx:.2f},{cy + 0.5 * r:.2f} "
                   f"{cx + 0.3 * r:.2f},{cy + 0.2 * r:.2f}", None, INK, 0.08 * r))
    if n == 10:  # gold
        rays = ""
        for i in range(8):
            a = math.radians(i * 45 + 10)
            rays += poly([(cx, cy), (cx + 1.3 * r * math.cos(a - 0.16), cy + 1.3 * r * math.sin(a - 0.16)),
                          (cx + 1.3 * r * math.cos(a + 0.16), cy + 1.3 * r * math.sin(a + 0.16))],
                         "#ffe27a")
        return GOLD, (rays + circle(cx, cy, 0.62 * r, "#ffd54d", GOLD_DARK, 0.06 * r)
                      + star(cx, cy + 0.04 * r, 0.48 * r, "#fff4b8", GOLD_DARK, 0.05 * r))
    if n == 11:  # rainbow
        colours = ("#ff5d5d", "#ff9f1c", "#ffd23f", "#50c127", BLUE, "#a678ff")
        band = 2.2 * r / len(colours)
        out = ""
        for i, c in enumerate(colours):
            out += _stripe(cx, cy, r * 1.3, -1.1 * r + i * band, -1.1 * r + (i + 1) * band + 0.3, c, 30)
        return "#ff5d5d", out
    if n == 12:  # starry sparkle
        out = circle(cx + 0.25 * r, cy + 0.2 * r, 0.75 * r, "#6a4ee0", opacity=0.8)
        for dx, dy, k in ((-0.4, -0.35, 0.32), (0.4, 0.3, 0.24), (0.35, -0.45, 0.14),
                          (-0.3, 0.5, 0.16), (0.0, 0.0, 0.1)):
            out += sparkle(cx + dx * r, cy + dy * r, k * r, WHITE)
        for dx, dy in ((0.6, -0.1), (-0.65, 0.1), (0.1, 0.7), (-0.1, -0.7), (0.15, 0.3)):
            out += circle(cx + dx * r, cy + dy * r, 0.05 * r, "#fff3a0")
        return "#3b2a8f", out
    raise ValueError(f"no ball {n}")


def ball(n, cx, cy, r, uid="b", outline=None):
    """Ball n with radius r (outline included) centred on (cx, cy)."""
    sw = outline if outline is not None else max(1.5, r * 0.1)
    inner = r - sw / 2
    fill, pattern = _pattern(n, cx, cy, inner)
    clip = f"clip_{uid}"
    out = (f'<clipPath id="{clip}"><circle cx="{cx:.2f}" cy="{cy:.2f}" r="{inner:.2f}"/></clipPath>'
           f'<g clip-path="url(#{clip})">' + circle(cx, cy, inner, fill) + pattern
           # a soft shade on the lower right and a gloss on the upper left give volume
           + circle(cx + 0.35 * inner, cy + 0.35 * inner, inner, None, darker(fill, 0.2), 0.3 * inner,
                    opacity=0.35)
           + "</g>"
           + ellipse(cx - 0.38 * inner, cy - 0.42 * inner, 0.26 * inner, 0.15 * inner, WHITE,
                     opacity=0.75, rotate=-40)
           + circle(cx - 0.62 * inner, cy - 0.12 * inner, 0.06 * inner, WHITE, opacity=0.75)
           + circle(cx, cy, inner, None, INK, sw))
    return out


RARE_GLINT_COLOURS = {10: "#fff3a0", 11: WHITE, 12: "#d9ccff"}


def rare_glints(n, w, h):
    """Corner glints that mark a rare ball; empty for ordinary ones."""
    if n not in RARE_IDS:
        return ""
    colour = RARE_GLINT_COLOURS[n]
    s = min(w, h)
    return (sparkle(s * 0.13, s * 0.13, s * 0.12, colour, INK, s * 0.02)
            + sparkle(w - s * 0.1, h - s * 0.12, s * 0.09, colour, INK, s * 0.018)
            + sparkle(w - s * 0.1, s * 0.1, s * 0.06, colour, INK, s * 0.015))


def ball_frame(n, size, uid="b"):
    """Body of a square frame of `size` points showing ball n edge to edge."""
    return ball(n, size / 2, size / 2, size / 2 - 0.5, uid) + rare_glints(n, size, size)


__all__ = ["ball", "ball_frame", "rare_glints", "RARE_GLINT_COLOURS", "RARE_IDS", "lighter",
           "star_points"]
