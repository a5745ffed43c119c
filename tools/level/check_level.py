#!/usr/bin/env python3
"""Checks a level file against the rules the game's course logic relies on.

    python3 tools/level/check_level.py FILE

    python3 tools/level/check_level.py FILE [--images DIR]

Prints one line per problem, naming the group and object (for example
"course2: object 57: walls not in increasing x"), and exits 1. Prints a one-line
summary and exits 0 when the level is sound. Exits 2 when the file cannot be read.
All distances are in play-field points (half a map pixel).

Frame sizes (rings, coin, background pattern) come from the game's images: the folder
"images" beside the level's folder, else the repository's Resources/images, or DIR.
Object positions are taken as the game places them, with the tile-map reader giving an
object's y as its lower edge in y-up points (map height - y - height); a tile object's
y in the file is already its lower edge, so it is reported one height lower, and the
game's "+ frame height" puts the ring's lower edge back where Tiled draws it.
"""

import math
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

from tmx_model import GID_FLIP_BITS, PX_PER_POINT, LevelFileError, load_level

HERE = os.path.dirname(os.path.abspath(__file__))
REPO_IMAGES = os.path.join(HERE, "..", "..", "Resources", "images")

COURSES = ("course1", "course2", "course3")
BACKGROUNDS = ("Background", "Background2", "Background3")
SAVE_POINTS = ("SavePoint1", "SavePoint2", "SavePoint3")
ENEMIES = ("Enemy1", "Enemy2", "Enemy3")
REQUIRED = BACKGROUNDS + ("start",) + COURSES + SAVE_POINTS + ENEMIES
NOT_LINE_GROUPS = set(BACKGROUNDS + SAVE_POINTS + ENEMIES + ("StartPoint",))

# The segment window is the longest segment of any line. It widens every line's culling
# range and the stretch of segments scanned around the ball 9 times a frame; at 160
# (half the design height) the death test still samples a wall every 3.2 units (2 % of
# a segment), closer than the contact radius of even a small ball.
MAX_SEGMENT = 160
# The buffer test samples (int)length steps of 2 %: a shorter segment is only partly felt.
MIN_BUFFER_SEGMENT = 50
# Room for the ball (up to about 32 units) plus a hop of a short stroke.
MIN_CORRIDOR = 100
# Course objects appear with their course: an enemy or buffer line closer than this to
# the course start pops up on a 568-wide view (0.65 of it lies ahead of the ball) when
# the ball enters, and one closer to the end stays drawn but harmless once it has left.
START_MARGIN = 400
END_MARGIN = 240
# The game shows an outline while its first vertex is within 3.5 views of the ball;
# for views down to 427 wide (4:3) that covers this much on either side of it.
MAX_OUTLINE_REACH = 1200
SAVE_RANGE = 999          # a save point further behind the ball is never chosen
# Views from 4:3 (2048 x 1536: 427) over 16:10 (1280 x 800: 512), 16:9 (1136 x 640: 568)
# and 2436 x 1125 (693) to 21:9 (750), at the 320-point design height. The ball starts 0.1
# of a view right of the start line and the camera keeps it 0.35 of a view from the left.
VIEW_WIDTHS = (427, 568, 750)
VIEW_HALF_HEIGHT = 160
BALL_RADIUS = 14          # a 56-point ball picture drawn at half scale
# Sheets loaded while a run is played (the title's sheet is gone by then).
PLAY_SHEETS = ("main_gameimage.plist", "help_gameimage.plist", "housead_image.plist",
               "select_gacha.plist")
DEFAULT_COIN_HEIGHT = 20
DEFAULT_PATTERN = 64
WALL_CLEARANCE = {"coin": 20, "save point": 24}
ENEMY_WALL_CLEARANCE = 12  # from an enemy's path or orbit to a wall: its box stays out of it
EPS = 0.01
# Between two enemies the ball needs room to hover on one stroke: three ball widths.
MIN_HAZARD_GAP = 80
# The ball crosses a ring through its middle while the box is away: the box's collision
# half-size subtracted, the ring must leave this much on each side of the ball.
RING_PASSAGE_MARGIN = 6
DEFAULT_BOX = 48
# After a revive the ball hangs at rest until the player's next stroke, then falls under
# gravity (3.5 points/s per frame at 60 frames a second). A stroke (at most 220 long)
# throws it at L + 40 points/s with at most 0.6 of that sideways; nothing moves it
# sideways faster. So within its first REVIVE_SECONDS it can fall 420 (more than any
# corridor is high), be thrown up to the ceiling and get 312 units to either side: no
# enemy may be able to meet it anywhere in the corridor within that reach.
REVIVE_SECONDS = 2.0
GRAVITY = 3.5 * 60                     # points/s^2
MAX_STROKE = 220
STROKE_EXTRA_SPEED = 40
STROKE_SIDE_SHARE = 0.6
MAX_THROW = MAX_STROKE + STROKE_EXTRA_SPEED                 # points/s
REVIVE_REACH = STROKE_SIDE_SHARE * MAX_THROW * REVIVE_SECONDS


def enemy_box_half(box_width=DEFAULT_BOX):
    """Half the side of an enemy's collision box: the box frame is drawn at 0.75 and tested
    7.5 points inside on each side."""
    return (box_width * 0.75 - 15) / 2


def enemy_extent(shape, box_half):
    """(x0, x1, y0, y1) swept by an enemy's box: a path (a, b, None) or an orbit
    (centre, None, radius), grown by the box's collision half-size."""
    a, b, radius = shape
    if radius is None:
        xs, ys = (a[0], b[0]), (a[1], b[1])
    else:
        xs, ys = (a[0] - radius, a[0] + radius), (a[1] - radius, a[1] + radius)
    return min(xs) - box_half, max(xs) + box_half, min(ys) - box_half, max(ys) + box_half


def revive_reach(p):
    """(x0, x1, y0, y1) a ball revived at rest at p can touch in its first REVIVE_SECONDS."""
    fall = 0.5 * GRAVITY * REVIVE_SECONDS ** 2
    rise = MAX_THROW * REVIVE_SECONDS
    return (p[0] - REVIVE_REACH - BALL_RADIUS, p[0] + REVIVE_REACH + BALL_RADIUS,
            p[1] - fall - BALL_RADIUS, p[1] + rise + BALL_RADIUS)


def boxes_meet(a, b):
    return a[0] < b[1] and b[0] < a[1] and a[2] < b[3] and b[2] < a[3]


def arrangement_shift(j, k, r):
    """Laps by which course j lies further on than in the file, seen from course k's
    objects, once the recycling has moved the first r courses (0 to 2) a lap ahead:
    the courses always lie as r+1, .., 3, 1, .., r, one after another."""
    return (j < r) - (k < r)


def ball_arrangements(k):
    """The arrangements in which the ball can be in course k: k preceded by the course
    before it, or k first (nothing lies behind it). k is never last: the first course
    is moved ahead once its walls are a view and a segment window behind the ball,
    long before the ball has crossed the whole course between."""
    return ((k + 2) % 3, k)


def seg_distance(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    den = dx * dx + dy * dy
    t = 0.0 if den == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / den))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


def longest_segment(points):
    return max((math.dist(a, b) for a, b in zip(points, points[1:])), default=0.0)


def increasing_x(points):
    return all(b[0] > a[0] for a, b in zip(points, points[1:]))


def height_at(points, x):
    """y of a polyline with increasing x at x, or None outside its range."""
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        if x0 - EPS <= x <= x1 + EPS:
            return y0 + (y1 - y0) * (min(max(x, x0), x1) - x0) / (x1 - x0)
    return None


def _orient(a, b, c):
    v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    return 0 if abs(v) < 1e-9 else (1 if v > 0 else -1)


def _on_segment(a, b, p):
    return min(a[0], b[0]) - EPS <= p[0] <= max(a[0], b[0]) + EPS and \
        min(a[1], b[1]) - EPS <= p[1] <= max(a[1], b[1]) + EPS


def segments_meet(a, b, c, d):
    o1, o2, o3, o4 = _orient(a, b, c), _orient(a, b, d), _orient(c, d, a), _orient(c, d, b)
    if o1 != o2 and o3 != o4:
        return True
    return any(o == 0 and _on_segment(*s) for o, s in
               ((o1, (a, b, c)), (o2, (a, b, d)), (o3, (c, d, a)), (o4, (c, d, b))))


def self_crossing(points):
    """First pair of non-neighbouring edges of the closed outline that meet, or None."""
    n = len(points)
    edges = [(points[i], points[(i + 1) % n]) for i in range(n)]
    for i in range(n):
        for j in range(i + 2, n):
            if i == 0 and j == n - 1:
                continue
            if segments_meet(*edges[i], *edges[j]):
                return edges[i][0]
    return None


def ear_clip_count(points):
    """Triangles the game's ear clipping gets from an outline, and whether it finished.

    Same procedure as the game's: a corner counts as an ear only when strictly convex
    and no other vertex lies inside or on it.
    """
    n = len(points)
    if n < 3:
        return 0, False

    def cross(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])

    area = sum(p[0] * q[1] - q[0] * p[1] for p, q in zip(points[-1:] + points[:-1], points))
    V = list(range(n)) if area > 0 else list(range(n - 1, -1, -1))
    nv, guard, v, triangles = n, 2 * n, n - 1, 0
    while nv > 2:
        if guard <= 0:
            return triangles, False
        u = v if v < nv else 0
        v = u + 1 if u + 1 < nv else 0
        w = v + 1 if v + 1 < nv else 0
        a, b, c = points[V[u]], points[V[v]], points[V[w]]
        ear = cross(a, b, c) >= 1e-10 and not any(
            cross(b, c, p) >= 0 and cross(a, b, p) >= 0 and cross(c, a, p) >= 0
            for k, p in enumerate(points[i] for i in V[:nv]) if k not in (u, v, w))
        if ear:
            triangles += 1
            del V[v]
            nv -= 1
            guard = 2 * nv
        else:
            guard -= 1
    return triangles, True


def png_size(path):
    try:
        with open(path, "rb") as f:
            head = f.read(24)
    except OSError:
        return None
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


_FRAME_SIZE = re.compile(r"\{\{-?\d+,-?\d+\},\{(\d+),(\d+)\}\}")


def sheet_frames(images):
    """Frame name -> (width, height) in pixels, over the sheets a run can use."""
    frames = {}
    for sheet in PLAY_SHEETS:
        try:
            top = ET.parse(os.path.join(images, sheet)).getroot().find("dict")
        except (OSError, ET.ParseError):
            continue
        kids = list(top) if top is not None else []
        table = dict(zip([k.text for k in kids[::2]], kids[1::2]))
        entries = list(table.get("frames", []))
        for key, info in zip(entries[::2], entries[1::2]):
            parts = list(info)
            fields = dict(zip([k.text for k in parts[::2]], parts[1::2]))
            rect = fields.get("frame", fields.get("textureRect"))
            m = _FRAME_SIZE.fullmatch(rect.text or "") if rect is not None else None
            if m:
                frames[key.text] = (int(m.group(1)), int(m.group(2)))
    return frames


def point_in_polygon(p, poly):
    inside = False
    x, y = p
    for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            inside = not inside
    return inside


class Course:
    """A course's corridor between its two walls (level points, y up)."""

    def __init__(self, name, walls):
        self.name = name
        a, b = walls
        self.floor, self.ceiling = (a, b) if a.points[0][1] < b.points[0][1] else (b, a)
        self.start, self.end = a.points[0][0], a.points[-1][0]

    def bounds(self, x):
        return height_at(self.floor.points, x), height_at(self.ceiling.points, x)

    def ends(self, which):
        i = 0 if which == "start" else -1
        return self.floor.points[i][1], self.ceiling.points[i][1]

    def contains(self, p, clearance=0.0):
        lo, hi = self.bounds(p[0])
        return lo is not None and hi is not None and lo + clearance < p[1] < hi - clearance


def find_images(level_path):
    beside = os.path.join(os.path.dirname(os.path.abspath(level_path)), "..", "images")
    return beside if os.path.isdir(beside) else REPO_IMAGES


def fmt(v):
    return f"{v:.6g}"


def fmt_point(p):
    return f"({fmt(p[0])}, {fmt(p[1])})"


class Checker:
    def __init__(self, level, images=None):
        self.level = level
        self.images = images or find_images(level.path)
        self.frames = sheet_frames(self.images)
        pattern = png_size(os.path.join(self.images, "pattern_bg.png"))
        self.pattern = pattern[0] / PX_PER_POINT if pattern else DEFAULT_PATTERN
        box = self.frames.get("main_box.png")
        self.box_half = enemy_box_half(box[0] / PX_PER_POINT if box else DEFAULT_BOX)
        coin = self.frames.get("main_coin.png")
        self.coin_height = coin[1] / PX_PER_POINT if coin else DEFAULT_COIN_HEIGHT
        self.problems = list(level.problems)
        self.groups = {}
        for g in level.groups:
            self.groups.setdefault(g.name, []).append(g)
        self.courses = {}
        self.stats = {"buffer lines": 0, "enemies": 0, "coins": 0, "save points": 0}
        self.longest = 0.0

    def report(self, where, text, obj=None):
        self.problems.append(f"{where}: object {obj.id}: {text}" if obj else f"{where}: {text}")

    def objects(self, name):
        return [o for g in self.groups.get(name, []) for o in g.objects]

    # ------------------------------------------------------------------ structure
    def check_structure(self):
        if self.level.nested_layers:
            self.report("map", "layers inside a group layer are not read by the game")
        for name in REQUIRED:
            count = len(self.groups.get(name, []))
            if count == 0:
                self.report("map", f'group "{name}" missing')
            elif count > 1:
                self.report("map", f'group "{name}" appears {count} times')
        order = [g.name for g in self.level.groups if g.name in ("start",) + COURSES]
        expected = [n for n in ("start",) + COURSES if n in order]
        if order != expected:
            self.report("map", f"groups {', '.join(order)} must come in the order "
                               f"{', '.join(expected)} (course lines are indexed by position)")
        width = self.level.props.get("DefaultLineWidth")
        if width is None:
            self.report("map", 'map property "DefaultLineWidth" missing')
        else:
            try:
                if float(width) <= 0:
                    raise ValueError
            except ValueError:
                self.report("map", f'"DefaultLineWidth" must be a positive number, not {width!r}')
        for g in self.level.groups:
            if g.name in NOT_LINE_GROUPS or g.name in COURSES:
                continue
            for o in g.objects:
                if o.name == "coin":
                    self.report(g.name, 'coin outside "course1".."course3" is never collected', o)
                elif (g.name != "start" and o.name != "enemy" and o.points
                      and "isBufferLine" not in o.props):
                    self.report(g.name, "line outside the course groups would shift the course"
                                        " line indices", o)

    # ------------------------------------------------------------------ lines
    def line_objects(self, group):
        """(walls, buffer lines) of a line group; reports objects the game skips."""
        walls, buffers = [], []
        for o in self.objects(group):
            if o.name == "coin" or o.name == "enemy":
                continue
            if o.name.lower().startswith("coin"):
                self.report(group, f'named "{o.name}"; coins must be named "coin"', o)
                continue
            if not o.points:
                self.report(group, f"{o.shape} without polyline vertices: the game skips it", o)
                continue
            segment = longest_segment(o.points)
            self.longest = max(self.longest, segment)
            if segment > MAX_SEGMENT + EPS:
                self.report(group, f"segment of {fmt(segment)} units (longest allowed "
                                   f"{MAX_SEGMENT})", o)
            (buffers if "isBufferLine" in o.props else walls).append(o)
        return walls, buffers

    def check_courses(self):
        for name in COURSES:
            walls, buffers = self.line_objects(name)
            self.stats["buffer lines"] += len(buffers)
            if name not in self.groups:
                continue
            if len(walls) != 2:
                self.report(name, f"has {len(walls)} walls, needs exactly 2")
                continue
            ok = True
            for w in walls:
                rel_x = w.points[0][0] - self.level.to_points(w.x, 0)[0]
                if len(w.points) < 2:
                    self.report(name, "wall needs at least 2 vertices", w)
                    ok = False
                    continue
                if not increasing_x(w.points):
                    self.report(name, "walls not in increasing x", w)
                    ok = False
                if abs(rel_x) > EPS:
                    self.report(name, "first vertex must be at the object's x (recycling "
                                      "places a wall by its x)", w)
                if abs(w.points[0][1] - w.points[-1][1]) > EPS:
                    self.report(name, "ends at another height than it starts (moving the course"
                                      " back uses the straight distance between its ends)", w)
            if not ok:
                continue
            a, b = walls
            if abs(a.points[0][0] - b.points[0][0]) > EPS:
                self.report(name, f"walls start at x {fmt(a.points[0][0])} and "
                                  f"{fmt(b.points[0][0])}: the corridor is open")
                continue
            if abs(a.points[-1][0] - b.points[-1][0]) > EPS:
                self.report(name, f"walls end at x {fmt(a.points[-1][0])} and "
                                  f"{fmt(b.points[-1][0])}: the corridor is open")
                continue
            course = Course(name, walls)
            self.check_corridor(course)
            self.courses[name] = course
            for o in buffers:
                self.check_buffer(course, o)
        self.check_joins()

    def check_corridor(self, c):
        xs = sorted({p[0] for p in c.floor.points + c.ceiling.points})
        for x in xs:
            lo, hi = c.bounds(x)
            if hi - lo < MIN_CORRIDOR - EPS:
                what = "walls cross" if hi <= lo else f"corridor only {fmt(hi - lo)} high"
                self.report(c.name, f"{what} at x {fmt(x)} (at least {MIN_CORRIDOR} needed)")
                return

    def check_buffer(self, c, o):
        if len(o.points) < 2:
            self.report(c.name, "buffer line needs at least 2 vertices", o)
            return
        if not increasing_x(o.points):
            self.report(c.name, "buffer line not in increasing x", o)
            return
        short = min(math.dist(a, b) for a, b in zip(o.points, o.points[1:]))
        if short < MIN_BUFFER_SEGMENT - EPS:
            self.report(c.name, f"buffer segment of {fmt(short)} units: under "
                                f"{MIN_BUFFER_SEGMENT} only its first part is tested", o)
        for p in o.points:
            if not c.contains(p):
                self.report(c.name, f"buffer line leaves the corridor at {fmt_point(p)}", o)
                break
        self.check_margins(c.name, c, o.points[0][0], o.points[-1][0], "buffer line", o)

    def check_margins(self, group, c, x0, x1, what, o):
        if x0 < c.start + START_MARGIN - EPS:
            self.report(group, f"{what} within {START_MARGIN} units of {c.name}'s start", o)
        elif x1 > c.end - END_MARGIN + EPS:
            self.report(group, f"{what} within {END_MARGIN} units of {c.name}'s end", o)

    def check_joins(self):
        names = [n for n in COURSES if n in self.courses]
        if len(names) != 3:
            return
        c = [self.courses[n] for n in names]
        lap = c[2].end - c[0].start
        for i in range(3):
            here, nxt = c[i], c[(i + 1) % 3]
            if i < 2 and abs(here.end - nxt.start) > EPS:
                self.report(nxt.name, f"starts at x {fmt(nxt.start)} but {here.name} ends at x "
                                      f"{fmt(here.end)}: courses must follow one another")
            end, start = here.ends("end"), nxt.ends("start")
            if any(abs(a - b) > EPS for a, b in zip(end, start)):
                shift = f" (moved {fmt(lap)} ahead)" if i == 2 else ""
                self.report(here.name, f"ends at heights {fmt(end[0])}/{fmt(end[1])} but "
                                       f"{nxt.name}{shift} starts at {fmt(start[0])}/"
                                       f"{fmt(start[1])}: the corridor would break there")

    def check_start(self):
        if "start" not in self.groups:
            return
        walls, buffers = self.line_objects("start")
        lines = walls + buffers       # in this group every line becomes the start line
        if len(lines) != 1:
            self.report("start", f"has {len(lines)} lines, needs exactly 1")
        if not lines:
            return
        s = lines[0]
        if len(s.points) < 2:
            self.report("start", "start line needs at least 2 vertices", s)
            return
        if abs(s.x) > EPS:
            self.report("start", "x must be 0 (the start line's x is scaled to the screen, "
                                 "the courses' x is not)", s)
        c1 = self.courses.get("course1")
        if c1 is None:
            return
        start_y = (s.points[0][1] + s.points[1][1]) / 2
        for w in VIEW_WIDTHS:
            # the ball hangs 0.1 of a view right of the start line until the first stroke
            lo, hi = c1.bounds(c1.start + 0.1 * w)
            if lo is None or not lo + BALL_RADIUS < start_y < hi - BALL_RADIUS:
                self.report("start", f"start height {fmt(start_y)} (mean of the first two "
                                     f"vertices) does not hold the ball inside course1 on a "
                                     f"{w}-point wide view", s)
                break
        for wall in (c1.floor, c1.ceiling):
            p = wall.points[0]
            if min(seg_distance(p, a, b) for a, b in zip(s.points, s.points[1:])) > 0.5:
                self.report("start", f"does not close course1's left end at {fmt_point(p)}", s)

    # ------------------------------------------------------------------ objects
    def check_coins(self):
        for name in COURSES:
            c = self.courses.get(name)
            for o in self.objects(name):
                if o.name != "coin":
                    continue
                self.stats["coins"] += 1
                # the game centres the coin at the object's x and one coin height above
                # its reported y, the lower edge (see the top of this file)
                x, y = self.level.to_points(o.x, o.y + o.height)
                y += self.coin_height
                if c and not c.contains((x, y), WALL_CLEARANCE["coin"]):
                    self.report(name, f"coin at {fmt_point((x, y))} is not clear inside the "
                                      "corridor", o)

    def enemy_reach(self, group, o):
        """Points the enemy's box passes through, or None (problem reported)."""
        if o.gid is None or o.gid.strip() in ("", "0"):
            if not o.points or len(o.points) < 2:
                self.report(group, "path enemy needs at least 2 vertices", o)
                return None
            a, b = o.points[0], o.points[1]
            n = max(1, math.ceil(math.dist(a, b) / 8))
            return [(a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n)
                    for i in range(n + 1)], (a, b, None)
        try:
            gid = int(o.gid)
        except ValueError:
            self.report(group, f"gid {o.gid!r} is not a number", o)
            return None
        if gid & GID_FLIP_BITS:
            self.report(group, "gid carries flip bits; the game reads the number as it is", o)
            return None
        tile = self.level.tiles.get(gid)
        name = tile.props.get("fileName") if tile else None
        if not name or name == "main_box.png":
            self.report(group, f'tile {gid} has no ring "fileName": the game skips this enemy', o)
            return None
        if tile.width and (abs(tile.width - o.width) > EPS or abs(tile.height - o.height) > EPS):
            self.report(group, f"drawn {fmt(o.width)}x{fmt(o.height)} but its tile is "
                               f"{fmt(tile.width)}x{fmt(tile.height)}", o)
        frame = self.frames.get(name)
        if self.frames and frame is None:
            self.report(group, f'ring "{name}" is no frame of the sheets loaded during play', o)
            return None
        fw, fh = frame if frame else (o.width, o.height)
        if (fw, fh) != (tile.width, tile.height) and tile.width:
            self.report(group, f"tile {gid} shows {fmt(tile.width)}x{fmt(tile.height)} pixels in "
                               f"Tiled but the game's {name} is {fw}x{fh}: the orbit differs", o)
        # the ring's lower-left corner lands on the object's lower edge when the tile
        # object is as tall as the frame; the orbit is centred on the ring
        left, bottom = self.level.to_points(o.x, o.y)
        bottom += fh / PX_PER_POINT - o.height / PX_PER_POINT
        centre = (left + fw / PX_PER_POINT / 2, bottom + fh / PX_PER_POINT / 2)
        radius = fw / PX_PER_POINT / 2
        ring = [(centre[0] + radius * math.cos(a * math.pi / 12),
                 centre[1] + radius * math.sin(a * math.pi / 12)) for a in range(24)]
        return ring, (centre, None, radius)

    def check_enemies(self):
        self.reaches = {n: [] for n in COURSES}
        self.speeds = {n: [] for n in COURSES}
        self.reach_objects = {n: [] for n in COURSES}
        for group, course_name in zip(ENEMIES, COURSES):
            c = self.courses.get(course_name)
            for o in self.objects(group):
                self.stats["enemies"] += 1
                speed = 1.0
                if "speed" in o.props:
                    try:
                        speed = float(o.props["speed"])
                    except ValueError:
                        self.report(group, f'"speed" {o.props["speed"]!r} is not a number', o)
                    if not math.isfinite(speed):
                        self.report(group, f'"speed" {o.props["speed"]!r} is not finite', o)
                        speed = 1.0
                found = self.enemy_reach(group, o)
                if found is None or c is None:
                    continue
                points, shape = found
                self.reaches[course_name].append(shape)
                self.speeds[course_name].append(abs(speed))
                self.reach_objects[course_name].append(o)
                outside = next((p for p in points if not c.contains(p, ENEMY_WALL_CLEARANCE)), None)
                if outside:
                    self.report(group, f"enemy comes within {ENEMY_WALL_CLEARANCE} units of a "
                                       f"wall at {fmt_point(outside)}", o)
                xs = [p[0] for p in points]
                self.check_margins(group, c, min(xs), max(xs), "enemy", o)

    def check_hazard_spacing(self):
        for group, course_name in zip(ENEMIES, COURSES):
            spans = []
            for (a, b, r), o in zip(self.reaches[course_name], self.reach_objects[course_name]):
                if r is None:
                    spans.append((min(a[0], b[0]) - self.box_half, max(a[0], b[0]) + self.box_half, o))
                else:
                    spans.append((a[0] - r - self.box_half, a[0] + r + self.box_half, o))
                    if r - self.box_half < BALL_RADIUS + RING_PASSAGE_MARGIN:
                        self.report(group, f"ring of radius {fmt(r)} leaves no way through its "
                                           f"middle for a {2 * BALL_RADIUS}-point ball", o)
            spans.sort(key=lambda s: s[0])
            for (_, end, _), (start, _, o) in zip(spans, spans[1:]):
                if start - end < MIN_HAZARD_GAP - EPS:
                    self.report(group, f"only {fmt(max(0.0, start - end))} units after the "
                                       f"enemy before it (at least {MIN_HAZARD_GAP})", o)

    def enemy_meeting(self, k, reach):
        """The first enemy (group, object) whose range meets `reach` around a point of
        course k, with every course placed as it can lie while the ball is in k."""
        lap = self.lap() if len(self.courses) == 3 else 0
        for j, name in enumerate(COURSES):
            shifts = {arrangement_shift(j, k, r) for r in ball_arrangements(k)}
            for shape, o in zip(self.reaches.get(name, []), self.reach_objects.get(name, [])):
                x0, x1, y0, y1 = enemy_extent(shape, self.box_half)
                for shift in sorted(shifts) if lap else [0]:
                    if boxes_meet((x0 + lap * shift, x1 + lap * shift, y0, y1), reach):
                        return ENEMIES[j], o
        return None

    def check_save_points(self):
        for group, course_name in zip(SAVE_POINTS, COURSES):
            c = self.courses.get(course_name)
            points = []
            for o in self.objects(group):
                if not o.points:
                    self.report(group, f"{o.shape} without polyline vertices: the game skips it", o)
                    continue
                for p in o.points:
                    points.append(p)
                    if c is None:
                        continue
                    if not c.contains(p, WALL_CLEARANCE["save point"]):
                        self.report(group, f"save point {fmt_point(p)} is not clear inside "
                                           f"{course_name}", o)
                    elif meeting := self.enemy_meeting(COURSES.index(course_name), revive_reach(p)):
                        where, enemy = meeting
                        self.report(group, f"save point {fmt_point(p)}: {where} object {enemy.id} "
                                           f"can meet a ball revived here within "
                                           f"{fmt(REVIVE_SECONDS)} s (it gets {fmt(REVIVE_REACH)} "
                                           "units to either side)", o)
            self.stats["save points"] += len(points)
            if group in self.groups and not points:
                self.report(group, "has no save points")
            if c and points:
                xs = sorted([c.start] + [p[0] for p in points] + [c.end])
                gap = max(b - a for a, b in zip(xs, xs[1:]))
                if gap > SAVE_RANGE:
                    self.report(group, f"a stretch of {fmt(gap)} units has no save point "
                                       f"(a lost ball looks back {SAVE_RANGE} at most)")

    def lap(self):
        c = [self.courses[n] for n in COURSES]
        return c[2].end - c[0].start

    def corridor_at(self, k, r, x, ends=True):
        """(floor, ceiling) at x in arrangement r, seen from course k, or (None, None)
        where no course lies; `ends` False leaves out a course's first and last x, where
        its corridor is closed or goes on into the next."""
        lap = self.lap()
        margin = EPS if ends else -EPS
        for j, name in enumerate(COURSES):
            course = self.courses[name]
            xx = x - lap * arrangement_shift(j, k, r)
            if course.start - margin <= xx <= course.end + margin:
                return course.bounds(xx)
        return None, None

    def check_backgrounds(self):
        joined = len(self.courses) == 3 and not any(
            "courses must follow" in p or "corridor would break" in p for p in self.problems)
        for group in BACKGROUNDS:
            for o in self.objects(group):
                if not o.points or len(o.points) < 3:
                    self.report(group, "outline needs a polyline of at least 3 vertices", o)
                    continue
                first = o.points[0][0]
                reach = max(abs(p[0] - first) for p in o.points)
                if reach > MAX_OUTLINE_REACH + EPS:
                    self.report(group, f"outline reaches {fmt(reach)} units from its first "
                                       f"vertex (at most {MAX_OUTLINE_REACH}, or it is hidden "
                                       "while on screen)", o)
                crossing = self_crossing(o.points)
                if crossing:
                    self.report(group, f"outline crosses itself near {fmt_point(crossing)}", o)
                else:
                    triangles, done = ear_clip_count(o.points)
                    if not done:
                        self.report(group, f"outline does not triangulate: {triangles} of "
                                           f"{len(o.points) - 2} triangles, the rest is not "
                                           "drawn", o)
                if joined:
                    self.check_outline_outside(group, o)
                self.check_pattern_anchor(group, o)
        if joined:
            self.check_lap_pattern()
            for i in range(3):
                self.check_coverage(i)

    def check_pattern_anchor(self, group, o):
        # A filled polygon anchors its repeating pattern at its first vertex; outlines
        # anchored off the pattern's grid show seams where they meet or overlap.
        first = o.points[0]
        if any(abs(v / self.pattern - round(v / self.pattern)) * self.pattern > EPS for v in first):
            self.report(group, f"first vertex {fmt_point(first)} is off the "
                               f"{fmt(self.pattern)}-point pattern grid: its pattern shows a seam "
                               "against the next outline", o)

    def check_lap_pattern(self):
        c = [self.courses[n] for n in COURSES]
        lap = c[2].end - c[0].start
        if abs(lap / self.pattern - round(lap / self.pattern)) * self.pattern > EPS:
            self.report("map", f"lap of {fmt(lap)} units is no multiple of the "
                               f"{fmt(self.pattern)}-point pattern: a recycled course's "
                               "background no longer meets its neighbours' pattern")

    def visible_outlines(self, i, r):
        """Outlines the game shows while the ball is in course i+1, placed as they lie in
        arrangement r: its own, plus the neighbours' picks of the objects pass (the first
        of the next course, and behind it the last of course 3 for course 1, the last of
        course 1 for course 2, the second-to-last of course 2 for course 3)."""
        lap = self.lap()

        def outlines(j):
            return [o.points for o in self.objects(BACKGROUNDS[j]) if o.points and len(o.points) >= 3]

        def placed(j, points):
            dx = lap * arrangement_shift(j, i, r)
            return [(x + dx, y) for x, y in points]

        picks = outlines(i)
        nxt, prev = (i + 1) % 3, (i + 2) % 3
        if outlines(nxt):
            picks.append(placed(nxt, outlines(nxt)[0]))
        behind = outlines(prev)
        pick = -2 if i == 2 else -1
        if len(behind) >= -pick:
            picks.append(placed(prev, behind[pick]))
        return picks

    def check_coverage(self, i):
        """Everything a view can show outside the corridor is filled by an outline, with
        the course preceded by the one before it and with nothing behind it (at the start
        of a run, and after the course behind was moved ahead: a revive near the start
        then shows the space behind it)."""
        for r in ball_arrangements(i):
            if not self.check_coverage_in(i, r):
                return

    def check_coverage_in(self, i, r):
        course = self.courses[COURSES[i]]
        polys = [(min(p[0] for p in q), max(p[0] for p in q), min(p[1] for p in q),
                  max(p[1] for p in q), q) for q in self.visible_outlines(i, r)]
        wide = max(VIEW_WIDTHS)
        step = 16
        where = "with nothing behind it" if r == i else "after " + COURSES[(i + 2) % 3]

        def covered(p):
            return any(x0 <= p[0] <= x1 and y0 <= p[1] <= y1 and point_in_polygon(p, q)
                       for x0, x1, y0, y1, q in polys)

        balls = [course.start + k * step for k in range(int((course.end - course.start) / step) + 1)]
        ball_bounds = [course.bounds(x) for x in balls]
        x = course.start - 0.35 * wide
        while x <= course.end + 0.65 * wide:
            seen = [b for px, b in zip(balls, ball_bounds) if x - 0.65 * wide <= px <= x + 0.35 * wide]
            if not seen:
                x += step
                continue
            bottom = min(b[0] for b in seen) + BALL_RADIUS - VIEW_HALF_HEIGHT
            top = max(b[1] for b in seen) - BALL_RADIUS + VIEW_HALF_HEIGHT
            lo, hi = self.corridor_at(i, r, x)
            if lo is None:
                prev = (i + 2) % 3
                pick = "second-to-last" if i == 2 else "last"
                runs = ((f"where no course lies (the {pick} outline of {BACKGROUNDS[prev]} is "
                         "the one shown there)", bottom, top, 1),)
            else:
                runs = (("below the floor", lo - 3, bottom, -1), ("above the ceiling", hi + 3, top, 1))
            for side, start, end, sign in runs:
                y = start
                while sign * (y - end) <= 0:
                    if not covered((x, y)):
                        self.report(BACKGROUNDS[i], f"nothing fills {fmt_point((x, y))} {side} "
                                                    f"while the ball is in {course.name} {where}")
                        return False
                    y += sign * 24
            x += step
        return True

    def check_outline_outside(self, group, o):
        # An outline moves with its course; wherever the recycling can put the others
        # (an outline filling the space behind course 1's start lies in course 3's own
        # corridor a lap earlier, where course 3 never is then), it stays out of them.
        k = BACKGROUNDS.index(group)
        pts = o.points
        for a, b in zip(pts, pts[1:] + pts[:1]):
            n = max(1, math.ceil(math.dist(a, b) / 8))
            for i in range(n + 1):
                p = (a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n)
                for r in range(3):
                    lo, hi = self.corridor_at(k, r, p[0], ends=False)
                    if lo is not None and lo + 1 < p[1] < hi - 1:
                        self.report(group, f"outline enters the corridor at {fmt_point(p)}", o)
                        return

    def difficulty(self, name):
        """(mean corridor height, narrowest corridor, enemy speed per 1000 units)."""
        c = self.courses[name]
        xs = [c.start + k * 16 for k in range(int((c.end - c.start) / 16) + 1)]
        heights = [hi - lo for lo, hi in map(c.bounds, xs)]
        pressure = 1000 * sum(self.speeds.get(name, [])) / max(c.end - c.start, EPS)
        return sum(heights) / len(heights), min(heights), pressure

    def check_difficulty(self):
        # Along a lap the corridor may only narrow and the enemies only grow faster or
        # denser; each course must be harder than the one before in at least one way.
        if len(self.courses) != 3:
            return
        for easy, hard in zip(COURSES, COURSES[1:]):
            (m0, n0, p0), (m1, n1, p1) = self.difficulty(easy), self.difficulty(hard)
            easier = m1 > m0 + EPS or n1 > n0 + EPS or p1 < p0 - EPS
            harder = m1 < m0 - EPS or n1 < n0 - EPS or p1 > p0 + EPS
            if easier or not harder:
                self.report(hard, f"not harder than {easy}: mean corridor {fmt(m1)} vs "
                                  f"{fmt(m0)}, narrowest {fmt(n1)} vs {fmt(n0)}, enemy speed "
                                  f"{fmt(p1)} vs {fmt(p0)} per 1000 units")

    def run(self):
        self.check_structure()
        self.check_courses()
        self.check_start()
        self.check_coins()
        self.check_enemies()
        self.check_hazard_spacing()
        self.check_save_points()
        self.check_backgrounds()
        self.check_difficulty()
        return self.problems

    def summary(self):
        c = [self.courses[n] for n in COURSES]
        s = self.stats
        rising = " > ".join(fmt(round(self.difficulty(n)[0])) for n in COURSES)
        return (f"{os.path.basename(self.level.path)}: ok: 3 courses, lap {fmt(c[2].end - c[0].start)}"
                f" units, {s['buffer lines']} buffer lines, {s['enemies']} enemies, "
                f"{s['coins']} coins, {s['save points']} save points, longest segment "
                f"{fmt(self.longest)} (at most {MAX_SEGMENT}), mean corridor {rising}")


def main(argv):
    args = argv[1:]
    images = None
    if len(args) == 3 and args[1] == "--images":
        images = args[2]
        args = args[:1]
    if len(args) != 1:
        print("usage: check_level.py FILE [--images DIR]", file=sys.stderr)
        return 2
    if images is not None and not os.path.isdir(images):
        print(f"{images}: no such folder of images", file=sys.stderr)
        return 2
    path = args[0]
    try:
        level = load_level(path)
    except LevelFileError as e:
        print(f"{path}: {e}")
        return 2
    checker = Checker(level, images)
    problems = checker.run()
    for p in problems:
        print(p)
    if problems:
        return 1
    print(checker.summary())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
