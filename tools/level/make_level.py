#!/usr/bin/env python3
"""Builds the level Resources/data/samplelc1.tmx from the course designs in courses.py.

    python3 tools/level/make_level.py [--out DIR]

Writes samplelc1.tmx, its tileset enemy_rings.tsx and the tile pictures Tiled shows
for the ring enemies. The output is deterministic: rerunning it on an unchanged
courses.py reproduces the committed files byte for byte.
"""

import argparse
import math
import os
import sys

from check_level import (arrangement_shift, ball_arrangements, boxes_meet, enemy_box_half,
                         enemy_extent, revive_reach)
from courses import COURSES, Buffer, PathEnemy, RingEnemy
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from png_image import Image, write_png  # noqa: E402

PX = 2                 # map pixels per play-field point (the game's content scale)
MAP_HEIGHT_PT = 832    # 13 pattern periods; the corridor keeps within 200..600
TILE_PX = 32
WALL_STEP = 40         # spacing of wall vertices; flat runs are merged up to WALL_MERGE
WALL_MERGE = 120
BUFFER_STEP = 60       # buffer segments must stay >= 50 to be sampled end to end

# Each course's own outlines cover everything outside its corridor from BG_BACK behind
# its start to BG_AHEAD past its end: more than a view shows behind and ahead of the
# ball (0.35 and 0.65 of a view up to 750 wide). The game also shows one or two
# outlines of the neighbouring courses, but which ones depends on the course (the
# second-to-last of course 2 next to course 3), so no course relies on them for its own
# surroundings; those picks carry the fillers of the space behind a course (`filler`).
PATTERN_PT = 64        # pattern_bg.png is 128 pixels: its period in points
BG_BACK = 5 * PATTERN_PT
BG_AHEAD = 8 * PATTERN_PT
BG_MAX_WIDTH = 1200    # an outline is shown within 3.5 views of its left end

RING_PX = {1: 160, 2: 240, 3: 320}   # the ring frames' pixel sizes; orbit radius is half
COIN_PX = 40
COIN_CLUSTER_EVERY = 400
# A lost ball comes back at the nearest save point behind it within 999 (straight
# distance, so the corridor's height counts too); 960 apart in x always leaves one.
SAVE_SPACING = 960
SAVE_FIRST = 80        # soon after each course's start, so a loss there has one behind it
SAVE_STEP = 10

DATA_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                        "Resources", "data")


def ease(a, b, t):
    return a + (b - a) * (1 - math.cos(math.pi * t)) / 2


def profile_at(profile, x):
    """(centre, corridor height) at x, eased between the profile keys."""
    for (x0, c0, g0), (x1, c1, g1) in zip(profile, profile[1:]):
        if x0 <= x <= x1:
            t = (x - x0) / (x1 - x0)
            return ease(c0, c1, t), ease(g0, g1, t)
    raise ValueError(f"x {x} outside the course profile")


def half_round(v):
    return round(v * 2) / 2


def merge_flat(points):
    """Drops vertices on a straight run while the merged segment stays short."""
    out = [points[0]]
    for i in range(1, len(points) - 1):
        a, b, c = out[-1], points[i], points[i + 1]
        cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
        if abs(cross) < 1e-6 and c[0] - a[0] <= WALL_MERGE:
            continue
        out.append(b)
    out.append(points[-1])
    return out


def interpolate(points, x):
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        if x0 <= x <= x1:
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0) if x1 > x0 else y0
    raise ValueError(f"x {x} outside the wall")


def seg_distance(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy)
                                              / (dx * dx + dy * dy)))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


class BuiltCourse:
    """One course in absolute level coordinates (points, y up)."""

    def __init__(self, number, design, start):
        self.number, self.design, self.start = number, design, start
        self.end = start + design.length
        xs = list(range(0, int(design.length), WALL_STEP)) + [design.length]
        floor, ceiling = [], []
        for x in xs:
            centre, gap = profile_at(design.profile, x)
            floor.append((start + x, half_round(centre - gap / 2)))
            ceiling.append((start + x, half_round(centre + gap / 2)))
        self.floor, self.ceiling = merge_flat(floor), merge_flat(ceiling)
        self.buffers = [self._buffer(b) for b in design.buffers]
        self.paths, self.rings = [], []
        for e in design.enemies:
            if isinstance(e, PathEnemy):
                self.paths.append((self.at_share(e.x0, e.f0), self.at_share(e.x1, e.f1), e))
            else:
                self.rings.append((self.at_share(e.x, e.f), RING_PX[e.ring] / PX / 2, e))

    def at_share(self, x, share):
        lo, hi = interpolate(self.floor, self.start + x), interpolate(self.ceiling, self.start + x)
        return (self.start + x, half_round(lo + (hi - lo) * share))

    def _buffer(self, b: Buffer):
        n = max(1, round((b.x1 - b.x0) / BUFFER_STEP))
        points = []
        for i in range(n + 1):
            x = self.start + b.x0 + (b.x1 - b.x0) * i / n
            if b.side == "floor":
                points.append((x, half_round(interpolate(self.floor, x) + b.offset)))
            else:
                points.append((x, half_round(interpolate(self.ceiling, x) - b.offset)))
        return points, b.check_vertex

    def hazard_distance(self, p):
        """Distance from p to the nearest enemy's reach (path or orbit)."""
        d = [seg_distance(p, a, b) for a, b, _ in self.paths]
        d += [abs(math.hypot(p[0] - c[0], p[1] - c[1]) - r) for c, r, _ in self.rings]
        return min(d, default=math.inf)

    def buffer_distance(self, p):
        return min((seg_distance(p, a, b) for pts, _ in self.buffers
                    for a, b in zip(pts, pts[1:])), default=math.inf)

    def clear(self, p, hazard, buffer, wall):
        lo, hi = interpolate(self.floor, p[0]), interpolate(self.ceiling, p[0])
        return (lo + wall <= p[1] <= hi - wall and self.hazard_distance(p) >= hazard
                and self.buffer_distance(p) >= buffer)

    def coins(self):
        out = []
        x0 = 260
        while x0 + 135 < self.design.length - 150:
            for i, lift in enumerate((0.0, 0.12, 0.12, 0.0)):
                x = x0 + 45 * i
                centre, gap = profile_at(self.design.profile, x)
                p = (self.start + x, half_round(centre + lift * gap))
                if self.clear(p, hazard=45, buffer=30, wall=28):
                    out.append(p)
            x0 += COIN_CLUSTER_EVERY
        return out

    def enemy_shapes(self):
        """Every enemy as the validator sees it: (a, b, None) for a path, (centre, None,
        radius) for a ring."""
        return [(a, b, None) for a, b, _ in self.paths] + [(c, None, r) for c, r, _ in self.rings]

    def save_candidates(self, hazards):
        """For each x (SAVE_STEP apart), the first height (mid, then lower, then higher)
        clear of walls and pads from which no enemy can meet a revived ball."""
        out = []
        for x in range(60, int(self.design.length) - 59, SAVE_STEP):
            for share in (0.5, 0.35, 0.65):
                p = self.at_share(x, share)
                reach = revive_reach(p)
                if self.clear(p, hazard=0, buffer=40, wall=30) and \
                        not any(boxes_meet(h, reach) for h in hazards):
                    out.append(p)
                    break
        return out


class Level:
    def __init__(self, designs):
        self.courses, start = [], 0
        for i, d in enumerate(designs, 1):
            self.courses.append(BuiltCourse(i, d, start))
            start += d.length
        self.lap = start
        self.width_pt = self.lap + BG_AHEAD

    def _cyclic(self, wall_of, x_from, x_to):
        """Vertices of the walls chosen by wall_of over [x_from, x_to], continuing
        into the neighbouring courses as the recycling cycle places them."""
        pts = []
        for shift in (-self.lap, 0, self.lap):
            for c in self.courses:
                pts += [(x + shift, y) for x, y in wall_of(c)]
        pts = sorted(set(pts))
        inner = [p for p in pts if x_from < p[0] < x_to]
        return [(x_from, half_round(interpolate(pts, x_from)))] + inner + \
               [(x_to, half_round(interpolate(pts, x_to)))]

    def filler(self, course):
        """The outline that fills the space behind `course` when nothing lies there: the
        corridor's left end at the start of a run, and behind course 2 or 3 once the course
        before it has been moved a lap ahead (a revive near the start shows that space).
        It belongs to the course before, so it moves away with it when that course comes
        back, and the game shows it there (course 1 shows course 3's last outline, course
        2 course 1's last, course 3 course 2's second-to-last). It is placed where that
        course's recycling puts it: a lap earlier for courses 2 and 3."""
        shift = 0 if course.number == 1 else -self.lap
        xa, xb = course.start - BG_BACK, course.start
        walls = self._cyclic(lambda c: c.floor, xa, xb) + self._cyclic(lambda c: c.ceiling, xa, xb)
        low = math.floor(min(y for _, y in walls) / PATTERN_PT) * PATTERN_PT
        high = math.ceil(max(y for _, y in walls) / PATTERN_PT) * PATTERN_PT
        return [(xa + shift, low), (xb + shift, low), (xb + shift, high), (xa + shift, high)]

    def background_groups(self):
        """Each course's outlines in file order, with the fillers where the game picks
        them from its neighbours' lists."""
        own = [self.backgrounds(c) for c in self.courses]
        behind1, behind2, behind3 = (self.filler(c) for c in self.courses)
        return [own[0] + [behind2], own[1][:-1] + [behind3] + own[1][-1:], own[2] + [behind1]]

    def save_points(self, course):
        """The first save point as soon after the start as the enemies allow, then each
        one as far on as it can be within SAVE_SPACING of the one before, until the end
        is within SAVE_SPACING: revive points away from every enemy's reach, as few as
        the look-back allows."""
        k = course.number - 1
        box_half = enemy_box_half()
        hazards = []
        for j, other in enumerate(self.courses):
            for shift in {arrangement_shift(j, k, r) for r in ball_arrangements(k)}:
                for shape in other.enemy_shapes():
                    x0, x1, y0, y1 = enemy_extent(shape, box_half)
                    hazards.append((x0 + shift * self.lap, x1 + shift * self.lap, y0, y1))
        candidates = course.save_candidates(hazards)
        first = next((p for p in candidates if p[0] >= course.start + SAVE_FIRST), None)
        if first is None:
            raise SystemExit(f"make_level: course {course.number}: no revive point clear of "
                             "the enemies")
        out = [first]
        while course.end - out[-1][0] > SAVE_SPACING:
            reachable = [p for p in candidates if out[-1][0] < p[0] <= out[-1][0] + SAVE_SPACING]
            if not reachable:
                raise SystemExit(f"make_level: course {course.number}: enemies leave no revive "
                                 f"point within {SAVE_SPACING} after x {out[-1][0] - course.start:g}")
            out.append(reachable[-1])
        return out

    def backgrounds(self, course):
        """Outlines below the floor, then above the ceiling, each starting on the map's
        edge at a multiple of the pattern period: a filled polygon anchors its pattern
        at its first vertex, so all of them then continue one another's pattern."""
        span = (course.start - BG_BACK, course.end + BG_AHEAD)
        out = []
        for wall, edge in ((lambda c: c.floor, 0), (lambda c: c.ceiling, MAP_HEIGHT_PT)):
            a, b = span
            n = math.ceil((b - a) / BG_MAX_WIDTH)
            cuts = [a + round((b - a) * i / n / PATTERN_PT) * PATTERN_PT for i in range(n + 1)]
            for xa, xb in zip(cuts, cuts[1:]):
                side = merge_flat(self._cyclic(wall, xa, xb))
                out.append([(xa, edge)] + side + [(xb, edge)])
        return out


# ---------------------------------------------------------------- writing the TMX

def px(v):
    return f"{v:g}"


def to_px(p):
    """Level point (y up) -> map pixel (y down)."""
    return p[0] * PX, (MAP_HEIGHT_PT - p[1]) * PX


class TmxWriter:
    def __init__(self):
        self.lines, self.next_object, self.next_layer = [], 1, 1

    def group(self, name, colour, objects):
        self.lines.append(f' <objectgroup id="{self.next_layer}" name="{name}" color="{colour}">')
        self.next_layer += 1
        self.lines += objects
        self.lines.append(" </objectgroup>")

    def _id(self):
        self.next_object += 1
        return self.next_object - 1

    @staticmethod
    def _props(props):
        if not props:
            return []
        out = ["   <properties>"]
        for name, kind, value in props:
            out.append(f'    <property name="{name}" type="{kind}" value="{value}"/>')
        return out + ["   </properties>"]

    def polyline(self, name, points, props=()):
        ox, oy = to_px(points[0])
        rel = " ".join(f"{px(x - ox)},{px(y - oy)}" for x, y in map(to_px, points))
        attrs = f' name="{name}"' if name else ""
        return ([f'  <object id="{self._id()}"{attrs} x="{px(ox)}" y="{px(oy)}">']
                + self._props(props) + [f'   <polyline points="{rel}"/>', "  </object>"])

    def coin(self, p):
        x, y = to_px(p)
        h = COIN_PX / 2
        return [f'  <object id="{self._id()}" name="coin" x="{px(x - h)}" y="{px(y - h)}" '
                f'width="{COIN_PX}" height="{COIN_PX}">', "   <ellipse/>", "  </object>"]

    def ring(self, centre, enemy: RingEnemy):
        size = RING_PX[enemy.ring]
        x, y = to_px(centre)
        # A tile object's x, y is its bottom-left corner.
        return ([f'  <object id="{self._id()}" name="ring" gid="{enemy.ring}" '
                 f'x="{px(x - size / 2)}" y="{px(y + size / 2)}" width="{size}" height="{size}">']
                + self._props([("speed", "float", px(enemy.speed))]) + ["  </object>"])


def build_tmx(level):
    w = TmxWriter()
    colours = {"bg": "#5c6b7a", "line": "#f4f1de", "save": "#57cc99", "enemy": "#ef476f"}
    for outlines, name in zip(level.background_groups(), ("Background", "Background2", "Background3")):
        w.group(name, colours["bg"], [l for o in outlines for l in w.polyline("", o)])
    c1 = level.courses[0]
    back_wall = [c1.ceiling[0], c1.floor[0]]   # first two vertices: the ball starts halfway
    w.group("start", colours["line"], w.polyline("start", back_wall))
    for c in level.courses:
        objs = w.polyline("floor", c.floor) + w.polyline("ceiling", c.ceiling)
        for pts, check in c.buffers:
            props = [("isBufferLine", "bool", "true")]
            if check:
                props.append(("isCheckVertex", "bool", "true"))
            objs += w.polyline("buffer", pts, props)
        for p in c.coins():
            objs += w.coin(p)
        w.group(f"course{c.number}", colours["line"], objs)
    for c in level.courses:
        w.group(f"SavePoint{c.number}", colours["save"], w.polyline("save", level.save_points(c)))
    for c in level.courses:
        objs = []
        for a, b, e in c.paths:
            objs += w.polyline("patrol", [a, b], [("speed", "float", px(e.speed))])
        for centre, _, e in c.rings:
            objs += w.ring(centre, e)
        w.group(f"Enemy{c.number}", colours["enemy"], objs)

    width_tiles = math.ceil(level.width_pt * PX / TILE_PX)
    head = ['<?xml version="1.0" encoding="UTF-8"?>',
            f'<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" '
            f'renderorder="right-down" width="{width_tiles}" '
            f'height="{MAP_HEIGHT_PT * PX // TILE_PX}" tilewidth="{TILE_PX}" '
            f'tileheight="{TILE_PX}" infinite="0" backgroundcolor="#1d2733" '
            f'nextlayerid="{w.next_layer}" nextobjectid="{w.next_object}">',
            " <properties>",
            '  <property name="DefaultLineWidth" type="float" value="5"/>',
            " </properties>",
            ' <tileset firstgid="1" source="enemy_rings.tsx"/>']
    return "\n".join(head + w.lines + ["</map>", ""])


def build_tsx():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<tileset version="1.8" tiledversion="1.8.2" name="enemy_rings" '
             f'tilewidth="{max(RING_PX.values())}" tileheight="{max(RING_PX.values())}" '
             f'tilecount="{len(RING_PX)}" columns="0">',
             ' <grid orientation="orthogonal" width="1" height="1"/>']
    for n, size in RING_PX.items():
        lines += [f' <tile id="{n - 1}">',
                  "  <properties>",
                  f'   <property name="fileName" value="enemy_ring_{n}.png"/>',
                  "  </properties>",
                  f'  <image width="{size}" height="{size}" source="{ring_picture_name(n)}"/>',
                  " </tile>"]
    return "\n".join(lines + ["</tileset>", ""])


def ring_picture_name(n):
    return f"tiled_enemy_ring_{n}.png"


def ring_picture(size):
    """Editor stand-in for a ring frame: the orbit, with the box where it starts."""
    img = Image(size, size)
    c, r, half_band = size / 2, size / 2 - 6, 3.0
    box = 14
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c)
            cover = max(0.0, min(1.0, half_band + 0.5 - abs(d - r)))
            if abs(x + 0.5 - (c + r)) <= box and abs(y + 0.5 - c) <= box:
                img.put(x, y, (250, 250, 250, 255))
            elif cover > 0:
                img.put(x, y, (239, 71, 111, int(255 * cover)))
    return img


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=DATA_DIR, help="output folder (default: Resources/data)")
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    level = Level(COURSES)
    with open(os.path.join(args.out, "samplelc1.tmx"), "w", encoding="utf-8", newline="\n") as f:
        f.write(build_tmx(level))
    with open(os.path.join(args.out, "enemy_rings.tsx"), "w", encoding="utf-8", newline="\n") as f:
        f.write(build_tsx())
    for n, size in RING_PX.items():
        write_png(os.path.join(args.out, ring_picture_name(n)), ring_picture(size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
