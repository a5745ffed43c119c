"""Shared drawing vocabulary of the game's art: palette, shapes, buttons and icons.

Every function returns an SVG fragment (a string) in points; a frame's SVG is one
`doc(width, height, body)`. The house style: flat bright fills, a dark outline in
rgb(26, 24, 23), a darker lip under buttons and a soft white gloss on top.
"""

import math

from lettering import INK, text_svg

WHITE = "#ffffff"
CREAM = "#fff8e8"
GREEN = "#50c127"     # also the colour of the score unit label
LIME = "#8fdc4a"
YELLOW = "#ffd23f"
AMBER = "#ffc100"     # buffer lines
ORANGE = "#ff9f1c"
RED = "#ff5d5d"
PINK = "#ff7eb6"
PURPLE = "#a678ff"
BLUE = "#44a8f5"
SKY = "#8fd9ff"
TEAL = "#2fd1b0"
GREY = "#b9b9c0"
GOLD = "#f7c331"
GOLD_DARK = "#c98a00"


def doc(width, height, body):
    """A complete SVG document of `width` x `height` points."""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n{body}\n</svg>\n')


def _hex(colour):
    colour = colour.lstrip("#")
    return [int(colour[i:i + 2], 16) for i in (0, 2, 4)]


def mix(a, b, t):
    """Colour `t` of the way from `a` to `b` (hex strings)."""
    ca, cb = _hex(a), _hex(b)
    return "#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(ca, cb))


def darker(colour, t=0.25):
    return mix(colour, "#000000", t)


def lighter(colour, t=0.4):
    return mix(colour, "#ffffff", t)


def attrs(fill=None, stroke=None, sw=None, opacity=None, extra=""):
    out = f' fill="{fill or "none"}"'
    if stroke:
        out += f' stroke="{stroke}" stroke-width="{sw if sw is not None else 2}"'
        out += ' stroke-linejoin="round" stroke-linecap="round"'
    if opacity is not None:
        out += f' opacity="{opacity}"'
    return out + extra


def rrect(x, y, w, h, r, fill=None, stroke=None, sw=None, opacity=None):
    r = min(r, w / 2, h / 2)
    return (f'<rect x="{x:.2f}" y="{y:.2f}" width="{w:.2f}" height="{h:.2f}" rx="{r:.2f}"'
            f'{attrs(fill, stroke, sw, opacity)}/>')


def circle(cx, cy, r, fill=None, stroke=None, sw=None, opacity=None):
    return f'<circle cx="{cx:.2f}" cy="{cy:.2f}" r="{r:.2f}"{attrs(fill, stroke, sw, opacity)}/>'


def ellipse(cx, cy, rx, ry, fill=None, stroke=None, sw=None, opacity=None, rotate=0):
    tr = f' transform="rotate({rotate} {cx:.2f} {cy:.2f})"' if rotate else ""
    return (f'<ellipse cx="{cx:.2f}" cy="{cy:.2f}" rx="{rx:.2f}" ry="{ry:.2f}"'
            f'{attrs(fill, stroke, sw, opacity)}{tr}/>')


def path(d, fill=None, stroke=None, sw=None, opacity=None):
    return f'<path d="{d}"{attrs(fill, stroke, sw, opacity)}/>'


def poly(points, fill=None, stroke=None, sw=None, opacity=None, closed=True):
    d = "M" + " L".join(f"{x:.2f},{y:.2f}" for x, y in points) + (" Z" if closed else "")
    return path(d, fill, stroke, sw, opacity)


def star_points(cx, cy, r_out, r_in, n=5, rotation=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rotation + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(cx, cy, r, fill=YELLOW, stroke=INK, sw=2, inner=0.48, n=5, rotation=-90):
    return poly(star_points(cx, cy, r, r * inner, n, rotation), fill, stroke, sw)


def sparkle(cx, cy, r, fill=WHITE, stroke=None, sw=1, opacity=None):
    """Four-pointed glint."""
    k = r * 0.28
    d = (f"M{cx:.2f},{cy - r:.2f} Q{cx + k:.2f},{cy - k:.2f} {cx + r:.2f},{cy:.2f} "
         f"Q{cx + k:.2f},{cy + k:.2f} {cx:.2f},{cy + r:.2f} "
         f"Q{cx - k:.2f},{cy + k:.2f} {cx - r:.2f},{cy:.2f} "
         f"Q{cx - k:.2f},{cy - k:.2f} {cx:.2f},{cy - r:.2f} Z")
    return path(d, fill, stroke, sw, opacity)


def heart_path(cx, cy, s):
    """Heart of width about `s` centred on (cx, cy)."""
    h = s / 2
    return (f"M{cx:.2f},{cy + 0.78 * h:.2f} "
            f"C{cx - 0.15 * h:.2f},{cy + 0.6 * h:.2f} {cx - h:.2f},{cy + 0.05 * h:.2f} "
            f"{cx - h:.2f},{cy - 0.38 * h:.2f} "
            f"C{cx - h:.2f},{cy - 0.82 * h:.2f} {cx - 0.62 * h:.2f},{cy - 0.98 * h:.2f} "
            f"{cx - 0.45 * h:.2f},{cy - 0.98 * h:.2f} "
            f"C{cx - 0.2 * h:.2f},{cy - 0.98 * h:.2f} {cx - 0.05 * h:.2f},{cy - 0.8 * h:.2f} "
            f"{cx:.2f},{cy - 0.6 * h:.2f} "
            f"C{cx + 0.05 * h:.2f},{cy - 0.8 * h:.2f} {cx + 0.2 * h:.2f},{cy - 0.98 * h:.2f} "
            f"{cx + 0.45 * h:.2f},{cy - 0.98 * h:.2f} "
            f"C{cx + 0.62 * h:.2f},{cy - 0.98 * h:.2f} {cx + h:.2f},{cy - 0.82 * h:.2f} "
            f"{cx + h:.2f},{cy - 0.38 * h:.2f} "
            f"C{cx + h:.2f},{cy + 0.05 * h:.2f} {cx + 0.15 * h:.2f},{cy + 0.6 * h:.2f} "
            f"{cx:.2f},{cy + 0.78 * h:.2f} Z")


def heart(cx, cy, s, fill=RED, stroke=INK, sw=2, gloss=True):
    out = path(heart_path(cx, cy, s), fill, stroke, sw)
    if gloss:
        out += ellipse(cx - 0.22 * s, cy - 0.2 * s, 0.1 * s, 0.07 * s, WHITE, opacity=0.75,
                       rotate=-35)
    return out


def coin(cx, cy, r, sw=None):
    """Gold coin with a star stamp."""
    sw = sw if sw is not None else max(1.2, r * 0.16)
    return (circle(cx, cy, r - sw / 2, GOLD, INK, sw)
            + circle(cx, cy, r * 0.66, None, GOLD_DARK, max(0.8, r * 0.1))
            + star(cx, cy + r * 0.03, r * 0.42, "#fff1a8", None, inner=0.5)
            + ellipse(cx - r * 0.38, cy - r * 0.42, r * 0.16, r * 0.1, WHITE, opacity=0.8,
                      rotate=-40))


# --- buttons -------------------------------------------------------------------------

def button(w, h, colour, content="", radius=None, sw=2.2, lip=None):
    """A raised button filling a w x h frame; `content` is drawn centred on its face.

    The face is the top part; the darker lip below it gives the button its depth, so the
    content is centred on the face, a little above the frame's centre.
    """
    m = sw / 2 + 0.5
    lip = lip if lip is not None else max(2.5, h * 0.09)
    r = radius if radius is not None else min(h / 2, 12)
    bw, bh = w - 2 * m, h - 2 * m
    out = rrect(m, m, bw, bh, r, darker(colour, 0.28), INK, sw)
    out += rrect(m + sw / 2, m + sw / 2, bw - sw, bh - sw - lip, max(0, r - sw / 2), colour)
    gloss_h = (bh - lip) * 0.38
    out += rrect(m + sw / 2 + r * 0.45, m + sw / 2 + 1.2, bw - sw - r * 0.9, gloss_h,
                 gloss_h / 2, WHITE, opacity=0.28)
    return out + content


def face_centre(h, sw=2.2, lip=None):
    """Vertical centre of a `button` face of height h."""
    m = sw / 2 + 0.5
    lip = lip if lip is not None else max(2.5, h * 0.09)
    return m + (h - 2 * m - lip) / 2


def round_button(d, colour, content="", sw=2.2):
    """A raised circular button of diameter d."""
    lip = d * 0.08
    r = d / 2 - sw / 2 - 0.5
    c = d / 2
    out = circle(c, c, r, darker(colour, 0.28), INK, sw)
    out += ellipse(c, c - lip / 2, r - sw / 2, r - sw / 2 - lip / 2, colour)
    out += ellipse(c, c - r * 0.45, r * 0.6, r * 0.28, WHITE, opacity=0.28)
    return out + content


def caption(text, cx, cy, cap, max_width=None, fill=WHITE):
    return text_svg(text, cx, cy, cap, fill=fill, max_width=max_width)


# --- icons (white with a dark outline unless stated; centred on cx, cy; size s) --------

def icon_play(cx, cy, s, fill=WHITE, sw=2):
    h = s / 2
    return poly([(cx - 0.55 * h, cy - h), (cx + h, cy), (cx - 0.55 * h, cy + h)], fill, INK, sw)


def icon_pause(cx, cy, s, fill=WHITE, sw=2):
    bw, bh = s * 0.28, s
    return (rrect(cx - s * 0.38, cy - bh / 2, bw, bh, bw * 0.35, fill, INK, sw)
            + rrect(cx + s * 0.1, cy - bh / 2, bw, bh, bw * 0.35, fill, INK, sw))


def icon_house(cx, cy, s, fill=WHITE, sw=2):
    h = s / 2
    roof = [(cx - h, cy - 0.05 * h), (cx, cy - h), (cx + h, cy - 0.05 * h)]
    body = [(cx - 0.7 * h, cy - 0.2 * h), (cx - 0.7 * h, cy + h), (cx + 0.7 * h, cy + h),
            (cx + 0.7 * h, cy - 0.2 * h)]
    door = rrect(cx - 0.2 * h, cy + 0.35 * h, 0.4 * h, 0.65 * h, 0.12 * h, darker(fill, 0.35))
    return (poly(body, fill, INK, sw) + door
            + poly(roof, None, INK, sw * 2.6, closed=False)
            + poly(roof, None, fill, sw * 1.1, closed=False))


def icon_speaker(cx, cy, s, on=True, fill=WHITE, sw=2):
    h = s / 2
    x = cx - 0.25 * h
    body = [(x - 0.7 * h, cy - 0.32 * h), (x - 0.25 * h, cy - 0.32 * h), (x + 0.3 * h, cy - 0.8 * h),
            (x + 0.3 * h, cy + 0.8 * h), (x - 0.25 * h, cy + 0.32 * h), (x - 0.7 * h, cy + 0.32 * h)]
    out = poly(body, fill, INK, sw)
    if on:
        for r in (0.45, 0.85):
            a = 0.6
            x0, y0 = x + 0.45 * h + r * h * math.cos(-a) * 0.6, cy + r * h * math.sin(-a)
            x1, y1 = x0, cy - r * h * math.sin(-a)
            d = f"M{x0:.2f},{y0:.2f} Q{x0 + r * h * 0.55:.2f},{cy:.2f} {x1:.2f},{y1:.2f}"
            out += path(d, None, INK, sw * 2.4) + path(d, None, fill, sw)
    else:
        x0 = x + 0.6 * h
        for d in (f"M{x0:.2f},{cy - 0.35 * h:.2f} L{x0 + 0.65 * h:.2f},{cy + 0.35 * h:.2f}",
                  f"M{x0 + 0.65 * h:.2f},{cy - 0.35 * h:.2f} L{x0:.2f},{cy + 0.35 * h:.2f}"):
            out += path(d, None, INK, sw * 2.4)
        for d in (f"M{x0:.2f},{cy - 0.35 * h:.2f} L{x0 + 0.65 * h:.2f},{cy + 0.35 * h:.2f}",
                  f"M{x0 + 0.65 * h:.2f},{cy - 0.35 * h:.2f} L{x0:.2f},{cy + 0.35 * h:.2f}"):
            out += path(d, None, RED, sw)
    return out


def icon_crown(cx, cy, s, fill=YELLOW, sw=2):
    h = s / 2
    pts = [(cx - h, cy + 0.6 * h), (cx - h, cy - 0.55 * h), (cx - 0.5 * h, cy - 0.05 * h),
           (cx, cy - 0.8 * h), (cx + 0.5 * h, cy - 0.05 * h), (cx + h, cy - 0.55 * h),
           (cx + h, cy + 0.6 * h)]
    out = poly(pts, fill, INK, sw)
    out += rrect(cx - h, cy + 0.35 * h, 2 * h, 0.3 * h, 0.1 * h, darker(fill, 0.15), INK, sw * 0.8)
    for x, y in ((cx - h, cy - 0.6 * h), (cx, cy - 0.85 * h), (cx + h, cy - 0.6 * h)):
        out += circle(x, y, 0.14 * h, WHITE, INK, sw * 0.7)
    return out


def icon_share(cx, cy, s, fill=WHITE, sw=2):
    h = s / 2
    a, b, c = (cx + 0.55 * h, cy - 0.6 * h), (cx - 0.55 * h, cy), (cx + 0.55 * h, cy + 0.6 * h)
    d = f"M{a[0]:.2f},{a[1]:.2f} L{b[0]:.2f},{b[1]:.2f} L{c[0]:.2f},{c[1]:.2f}"
    out = path(d, None, INK, sw * 2.6) + path(d, None, fill, sw)
    for x, y in (a, b, c):
        out += circle(x, y, 0.3 * h, fill, INK, sw)
    return out


def icon_capsule(cx, cy, s, top=RED, bottom=WHITE, sw=2):
    r = s / 2 - sw / 2
    return (path(f"M{cx - r:.2f},{cy:.2f} A{r:.2f},{r:.2f} 0 0 1 {cx + r:.2f},{cy:.2f} Z", top)
            + path(f"M{cx - r:.2f},{cy:.2f} A{r:.2f},{r:.2f} 0 0 0 {cx + r:.2f},{cy:.2f} Z", bottom)
            + path(f"M{cx - r:.2f},{cy:.2f} L{cx + r:.2f},{cy:.2f}", None, INK, sw * 0.8)
            + circle(cx, cy, r, None, INK, sw)
            + ellipse(cx - r * 0.4, cy - r * 0.5, r * 0.22, r * 0.14, WHITE, opacity=0.8, rotate=-35))


def icon_retry(cx, cy, s, fill=WHITE, sw=2):
    """A circular arrow turning clockwise."""
    r = s * 0.32
    a0, a1 = 200, 480  # degrees, growing clockwise on screen (y points down)
    pts = [(cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a)))
           for a in range(a0, a1 + 1, 10)]
    d = "M" + " L".join(f"{x:.2f},{y:.2f}" for x, y in pts)
    t = math.radians(a1)
    ex, ey = pts[-1]
    tx, ty = -math.sin(t), math.cos(t)      # direction of travel
    nx, ny = math.cos(t), math.sin(t)       # outward normal
    hw, hl = s * 0.24, s * 0.3
    tip = [(ex + nx * hw, ey + ny * hw), (ex + tx * hl, ey + ty * hl), (ex - nx * hw, ey - ny * hw)]
    band = s * 0.2
    return (path(d, None, INK, band + 2 * sw) + poly(tip, INK, INK, sw * 2)
            + path(d, None, fill, band) + poly(tip, fill))


def icon_arrow_left(cx, cy, s, fill=WHITE, sw=2):
    h = s / 2
    pts = [(cx - h, cy), (cx - 0.05 * h, cy - 0.85 * h), (cx - 0.05 * h, cy - 0.35 * h),
           (cx + h, cy - 0.35 * h), (cx + h, cy + 0.35 * h), (cx - 0.05 * h, cy + 0.35 * h),
           (cx - 0.05 * h, cy + 0.85 * h)]
    return poly(pts, fill, INK, sw)


def icon_arrow_right(cx, cy, s, fill=WHITE, sw=2):
    h = s / 2
    pts = [(cx + h, cy), (cx + 0.05 * h, cy - 0.85 * h), (cx + 0.05 * h, cy - 0.35 * h),
           (cx - h, cy - 0.35 * h), (cx - h, cy + 0.35 * h), (cx + 0.05 * h, cy + 0.35 * h),
           (cx + 0.05 * h, cy + 0.85 * h)]
    return poly(pts, fill, INK, sw)


def icon_cross(cx, cy, s, fill=WHITE, sw=2):
    h = s / 2
    d = f"M{cx - h:.2f},{cy - h:.2f} L{cx + h:.2f},{cy + h:.2f} M{cx + h:.2f},{cy - h:.2f} L{cx - h:.2f},{cy + h:.2f}"
    return path(d, None, INK, s * 0.3 + 2 * sw) + path(d, None, fill, s * 0.3)


def icon_check(cx, cy, s, fill=WHITE, sw=2):
    h = s / 2
    d = f"M{cx - 0.8 * h:.2f},{cy:.2f} L{cx - 0.2 * h:.2f},{cy + 0.6 * h:.2f} L{cx + 0.85 * h:.2f},{cy - 0.6 * h:.2f}"
    return path(d, None, INK, s * 0.28 + 2 * sw) + path(d, None, fill, s * 0.28)


def icon_lock(cx, cy, s, fill="#8a8a94", sw=2):
    h = s / 2
    shackle = (f"M{cx - 0.45 * h:.2f},{cy:.2f} L{cx - 0.45 * h:.2f},{cy - 0.4 * h:.2f} "
               f"A{0.45 * h:.2f},{0.45 * h:.2f} 0 0 1 {cx + 0.45 * h:.2f},{cy - 0.4 * h:.2f} "
               f"L{cx + 0.45 * h:.2f},{cy:.2f}")
    return (path(shackle, None, INK, 0.26 * h + 2 * sw) + path(shackle, None, "#d8d8de", 0.26 * h)
            + rrect(cx - 0.75 * h, cy - 0.1 * h, 1.5 * h, 1.05 * h, 0.2 * h, fill, INK, sw)
            + circle(cx, cy + 0.32 * h, 0.15 * h, INK)
            + rrect(cx - 0.05 * h, cy + 0.35 * h, 0.1 * h, 0.35 * h, 0.05 * h, INK))


def icon_video(cx, cy, s, fill=WHITE, sw=2):
    h = s / 2
    body = rrect(cx - h, cy - 0.55 * h, 1.35 * h, 1.1 * h, 0.22 * h, fill, INK, sw)
    lens = poly([(cx + 0.4 * h, cy - 0.15 * h), (cx + h, cy - 0.5 * h), (cx + h, cy + 0.5 * h),
                 (cx + 0.4 * h, cy + 0.15 * h)], fill, INK, sw)
    return lens + body + icon_play(cx - 0.33 * h, cy, 0.6 * h, RED, sw * 0.7)


def icon_hand(cx, cy, s, fill=WHITE, sw=2):
    """A pointing hand, index finger up; the finger tip is at the top, left of centre."""
    u = s / 10.0

    def p(x, y):
        return f"{cx + (x - 5) * u:.2f},{cy + (y - 6) * u:.2f}"
    d = (f"M{p(2.6, 1.2)} C{p(2.6, 0.2)} {p(4.4, 0.2)} {p(4.4, 1.2)} L{p(4.4, 5.6)} "
         f"C{p(4.6, 4.8)} {p(6.0, 4.8)} {p(6.1, 5.7)} C{p(6.3, 5.0)} {p(7.6, 5.0)} {p(7.7, 6.0)} "
         f"C{p(7.9, 5.4)} {p(9.2, 5.5)} {p(9.2, 6.6)} L{p(9.2, 8.6)} C{p(9.2, 10.6)} {p(8.0, 11.8)} "
         f"{p(6.2, 11.8)} L{p(4.6, 11.8)} C{p(3.4, 11.8)} {p(2.6, 11.2)} {p(1.9, 10.2)} "
         f"L{p(0.5, 8.0)} C{p(0.0, 7.2)} {p(0.9, 6.2)} {p(1.7, 6.9)} L{p(2.6, 7.8)} Z")
    nail = ellipse(cx + (3.5 - 5) * u, cy + (1.3 - 6) * u, 0.55 * u, 0.7 * u, "#ffd9e0")
    return path(d, fill, INK, sw) + nail
