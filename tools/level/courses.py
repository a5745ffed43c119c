"""The three courses of level 1: corridor shape, buffer pads and enemies.

Everything is in play-field points with y up (the map stores twice these values in
pixels, y down). x is measured from the course's own start.

Why these numbers (ball physics at 60 frames a second):
- gravity is 3.5 points/s per frame, i.e. 210 points/s^2;
- a stroke of length L throws the ball up at G = L + 40 points/s (at most 260), so it
  rises G^2 / 420: 34 points for a 80-unit stroke, 86 for 150, 161 for the longest;
  sideways it moves at most 0.6 G;
- a buffer pad throws it up (or down) at 165 points/s: a rise of 65 points.
So a corridor of 200 leaves room for relaxed strokes, 130 to 140 asks for short,
controlled ones, and a buffer pad 20 to 24 above a floor never throws the ball into a
ceiling 130 or more above that floor.
"""

from dataclasses import dataclass, field

# Every course begins and ends at these heights, so the courses join in any order of
# the cycle 1, 2, 3, 1 (recycling moves them only in x). The start line closes the
# corridor's left end between them and the ball starts halfway.
# Course lengths are multiples of the background pattern's 64-point period: recycling
# moves a course by the whole lap, and the pattern must meet itself across the seams.
JUNCTION_FLOOR = 320
JUNCTION_CEILING = 480


@dataclass(frozen=True)
class Buffer:
    """An amber pad following a wall at `offset` points inside the corridor."""
    x0: float
    x1: float
    side: str            # "floor" or "ceiling"
    offset: float
    check_vertex: bool = False   # throw the ball straight back when it hits an end


@dataclass(frozen=True)
class PathEnemy:
    """A box shuttling between two points; f is the height share of the corridor
    (0 floor, 1 ceiling) at that x."""
    x0: float
    f0: float
    x1: float
    f1: float
    speed: float


@dataclass(frozen=True)
class RingEnemy:
    """A box orbiting the centre of ring `ring` (1 to 3) centred at x, share f."""
    ring: int
    x: float
    f: float
    speed: float         # negative turns it anticlockwise


@dataclass
class Course:
    length: float
    profile: list        # (x, centre height, corridor height) keys, eased between
    buffers: list = field(default_factory=list)
    enemies: list = field(default_factory=list)


MID = (JUNCTION_FLOOR + JUNCTION_CEILING) / 2
GATE = JUNCTION_CEILING - JUNCTION_FLOOR

# Enemies come in groups between revive points. A revived ball can get 312 units to
# either side within two seconds (see check_level.py), so no enemy lies within about 330
# of a save point, and save points are at most 960 apart: each group fits in the 300 or
# so between, at roughly 400-700, 1370-1670 and 2330-2630 of a course.

# Course 1: wide and gentle, slow enemies that cover only part of the corridor.
COURSE1 = Course(
    length=2432,
    profile=[(0, MID, GATE), (240, 400, 200), (600, 380, 220), (900, 330, 220),
             (1200, 350, 210), (1500, 430, 200), (1800, 450, 200), (2100, 420, 180),
             (2432, MID, GATE)],
    buffers=[Buffer(820, 1000, "floor", 24),
             Buffer(1760, 1940, "floor", 24, check_vertex=True)],
    enemies=[PathEnemy(560, 0.2, 560, 0.5, 1.0),
             PathEnemy(1400, 0.75, 1460, 0.75, 1.0),
             RingEnemy(1, 1604, 0.5, 1.0)],
)

# Course 2: deeper valleys and hills, a full-height gate and counter-turning rings.
COURSE2 = Course(
    length=2816,
    profile=[(0, MID, GATE), (300, 400, 190), (650, 350, 200), (950, 300, 170),
             (1250, 380, 170), (1550, 460, 180), (1850, 470, 170), (2150, 400, 160),
             (2450, 370, 170), (2816, MID, GATE)],
    buffers=[Buffer(860, 1040, "floor", 22),
             Buffer(1740, 1920, "ceiling", 22, check_vertex=True),
             Buffer(2350, 2530, "floor", 22)],
    enemies=[RingEnemy(2, 560, 0.5, 1.2),
             PathEnemy(1420, 0.15, 1420, 0.85, 1.5),
             RingEnemy(1, 1580, 0.5, -1.5),
             PathEnemy(2350, 0.5, 2480, 0.5, 1.5)],
)

# Course 3: narrow and steep, fast enemies, one wide chamber holding the big ring.
COURSE3 = Course(
    length=3200,
    profile=[(0, MID, GATE), (250, 400, 160), (500, 330, 150), (750, 280, 140),
             (1000, 360, 150), (1250, 440, 170), (1500, 430, 200), (1700, 400, 200),
             (1950, 470, 150), (2200, 380, 140), (2550, 380, 130), (2800, 450, 140),
             (3000, 400, 160), (3200, MID, GATE)],
    buffers=[Buffer(700, 880, "floor", 20, check_vertex=True),
             Buffer(1900, 2080, "ceiling", 20),
             Buffer(2740, 2920, "floor", 20, check_vertex=True)],
    enemies=[PathEnemy(450, 0.15, 450, 0.85, 2.0),
             RingEnemy(1, 600, 0.5, 2.0),
             RingEnemy(3, 1500, 0.5, 1.5),
             PathEnemy(2340, 0.5, 2420, 0.5, 2.0),
             RingEnemy(1, 2561, 0.5, -2.0)],
)

COURSES = [COURSE1, COURSE2, COURSE3]
