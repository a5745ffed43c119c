"""Background pieces: sky, clouds, rolling hills, sun rays and confetti."""

import math
import random

from lettering import INK
from svgkit import WHITE, circle, path, poly, rrect


def sky(w, h, top, bottom, gid="sky"):
    """A vertical gradient filling the frame."""
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
            f'</linearGradient><rect x="0" y="0" width="{w}" height="{h}" fill="url(#{gid})"/>')


def cloud(cx, cy, s, fill=WHITE, opacity=None, outline=False):
    """A puffy cloud about 2s wide and s tall, flat at the bottom."""
    parts = [(-0.55, 0.1, 0.42), (-0.1, -0.2, 0.55), (0.45, 0.0, 0.45), (0.85, 0.2, 0.3),
             (-0.9, 0.25, 0.28)]
    body = "".join(circle(cx + dx * s, cy + dy * s, r * s, fill) for dx, dy, r in parts)
    body += rrect(cx - 1.0 * s, cy + 0.1 * s, 2.0 * s, 0.42 * s, 0.2 * s, fill)
    if outline:
        ol = "".join(circle(cx + dx * s, cy + dy * s, r * s, INK) for dx, dy, r in parts)
        ol += rrect(cx - 1.0 * s, cy + 0.1 * s, 2.0 * s, 0.42 * s, 0.2 * s, INK)
        body = f'<g transform="translate(0,1.6)">{ol}</g>' + body
    op = f' opacity="{opacity}"' if opacity is not None else ""
    return f"<g{op}>{body}</g>"


def hills(w, h, base_y, amplitude, waves, fill, phase=0.0, outline=None, sw=2.0):
    """A band of rolling hills from base_y (the mean height) to the bottom.

    `waves` are (count across the width, relative amplitude) pairs; whole counts make the
    band tile seamlessly when the frame is repeated horizontally.
    """
    pts = []
    steps = 96
    for i in range(steps + 1):
        x = w * i / steps
        y = base_y
        for count, rel in waves:
            y -= amplitude * rel * math.sin(2 * math.pi * (count * x / w) + phase * count)
        pts.append((x, y))
    top = " L".join(f"{x:.2f},{y:.2f}" for x, y in pts)
    d = f"M-4,{pts[0][1]:.2f} L{top} L{w + 4},{pts[-1][1]:.2f} L{w + 4},{h + 4} L-4,{h + 4} Z"
    out = path(d, fill)
    if outline:
        out += path(f"M-4,{pts[0][1]:.2f} L{top} L{w + 4},{pts[-1][1]:.2f}", None, outline, sw)
    return out


def sunburst(cx, cy, radius, rays, colour, opacity=1.0, twist=0.0):
    """Alternating wedges around (cx, cy); the gaps show what lies beneath."""
    out = ""
    step = 2 * math.pi / rays
    for i in range(0, rays, 2):
        a0 = i * step + twist
        a1 = a0 + step
        out += poly([(cx, cy), (cx + radius * math.cos(a0), cy + radius * math.sin(a0)),
                     (cx + radius * math.cos(a1), cy + radius * math.sin(a1))], colour)
    return f'<g opacity="{opacity}">{out}</g>'


def confetti(w, h, count, colours, seed, y_range=None, size=4.0, avoid=None):
    """Scattered little rectangles and dots; `avoid` is an (x0, y0, x1, y1) box to keep clear."""
    rng = random.Random(seed)
    y0, y1 = y_range or (0, h)
    out = ""
    placed = 0
    while placed < count:
        x, y = rng.uniform(6, w - 6), rng.uniform(y0, y1)
        if avoid and avoid[0] < x < avoid[2] and avoid[1] < y < avoid[3]:
            continue
        c = colours[placed % len(colours)]
        if placed % 3 == 0:
            out += circle(x, y, size * 0.45, c)
        else:
            a = rng.uniform(0, 180)
            out += (f'<rect x="{x - size / 2:.2f}" y="{y - size / 4:.2f}" width="{size:.2f}" '
                    f'height="{size / 2:.2f}" rx="0.8" fill="{c}" '
                    f'transform="rotate({a:.1f} {x:.2f} {y:.2f})"/>')
        placed += 1
    return out
