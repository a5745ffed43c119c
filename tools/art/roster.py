"""The balls the game knows, read from the game's own list (Classes/Utils/BallRoster.h), so
the art is drawn and checked for exactly those balls.

Each row of the header's `kBalls` table reads `{number, BallKind::Kind, {r, g, b}},`
(comments aside). Anything else inside the table, or a table that is missing, empty or not
numbered 1, 2, 3, ... in order, is an error: a roster the tools cannot read must not
quietly shrink.
"""

import pathlib
import re
from dataclasses import dataclass

HEADER = pathlib.Path(__file__).resolve().parents[2] / "Classes" / "Utils" / "BallRoster.h"

_TABLE = re.compile(r"kBalls\[\]\s*=\s*\{(.*?)\};", re.S)
_ROW = re.compile(r"\{\s*(\d+)\s*,\s*BallKind::(Starter|Ordinary|Rare)\s*,\s*"
                  r"\{\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\}\s*\}\s*,?")


class RosterError(Exception):
    pass


@dataclass(frozen=True)
class Ball:
    number: int
    kind: str      # "Starter", "Ordinary" or "Rare"
    trail: tuple   # (r, g, b)


def parse(text, where="BallRoster.h"):
    """The rows of the `kBalls` table in `text`, in order."""
    table = _TABLE.search(text)
    if not table:
        raise RosterError(f"{where}: no kBalls table")
    code = re.sub(r"//[^\n]*|/\*.*?\*/", " ", table.group(1), flags=re.S)
    balls = []
    for row in _ROW.finditer(code):
        number, kind, r, g, b = row.groups()
        balls.append(Ball(int(number), kind, (int(r), int(g), int(b))))
    left = _ROW.sub(" ", code).strip()
    if left:
        raise RosterError(f"{where}: kBalls holds something that is not a ball row: {left[:40]}")
    if not balls:
        raise RosterError(f"{where}: kBalls is empty")
    numbers = [b.number for b in balls]
    if numbers != list(range(1, len(balls) + 1)):
        raise RosterError(f"{where}: balls must be numbered 1, 2, 3, ... in order, not {numbers}")
    return balls


BALLS = parse(HEADER.read_text(), HEADER.name)
NUMBERS = tuple(b.number for b in BALLS)
RARE_IDS = tuple(b.number for b in BALLS if b.kind == "Rare")

__all__ = ["BALLS", "NUMBERS", "RARE_IDS", "Ball", "RosterError", "parse"]
