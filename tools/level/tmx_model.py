"""Reads the parts of a TMX level that the game uses into plain Python objects.

Coordinates are converted the way the game sees them: play-field points (half a map
pixel), y up from the bottom of the map.
"""

import math
import os
import xml.etree.ElementTree as ET
from dataclasses import dataclass, field

PX_PER_POINT = 2
GID_FLIP_BITS = 0xF0000000


class LevelFileError(Exception):
    """The file cannot be read as a level at all (one-line reason)."""


@dataclass
class MapObject:
    id: str
    name: str
    shape: str                 # polyline, polygon, ellipse, point, text, tile or rectangle
    x: float                   # map pixels, y down, as written
    y: float
    width: float
    height: float
    gid: str | None
    props: dict
    points: list | None        # polyline vertices in level points (y up), else None


@dataclass
class Group:
    name: str
    objects: list


@dataclass
class Tile:
    props: dict
    width: float
    height: float


@dataclass
class Level:
    path: str
    height_px: float
    props: dict
    groups: list
    tiles: dict = field(default_factory=dict)       # global id -> Tile
    problems: list = field(default_factory=list)    # tileset problems found while reading
    nested_layers: bool = False

    def to_points(self, x_px, y_px):
        return x_px / PX_PER_POINT, (self.height_px - y_px) / PX_PER_POINT


def _number(text, what):
    try:
        value = float(text)
    except (TypeError, ValueError):
        raise LevelFileError(f"{what}: not a number: {text!r}") from None
    if not math.isfinite(value):
        # "nan" and "inf" parse as floats but would slip through every comparison
        raise LevelFileError(f"{what}: not a finite number: {text!r}")
    return value


def _props(element):
    out = {}
    node = element.find("properties")
    if node is not None:
        for p in node.findall("property"):
            value = p.get("value")
            out[p.get("name", "")] = value if value is not None else (p.text or "")
    return out


def _shape(obj):
    for kind in ("polyline", "polygon", "ellipse", "point", "text"):
        if obj.find(kind) is not None:
            return kind
    return "tile" if obj.get("gid") is not None else "rectangle"


def _load_tileset(level, element, base_dir):
    first = int(_number(element.get("firstgid"), "tileset firstgid"))
    source = element.get("source")
    if source:
        path = os.path.join(base_dir, source)
        try:
            element = ET.parse(path).getroot()
        except (OSError, ET.ParseError) as e:
            level.problems.append(f"tileset {source}: cannot be read ({e})")
            return
    for tile in element.findall("tile"):
        image = tile.find("image")
        w = _number(image.get("width"), "tile image width") if image is not None else 0
        h = _number(image.get("height"), "tile image height") if image is not None else 0
        tid = int(_number(tile.get("id"), "tile id"))
        level.tiles[first + tid] = Tile(_props(tile), w, h)


def load_level(path):
    try:
        root = ET.parse(path).getroot()
    except FileNotFoundError:
        raise LevelFileError("no such file") from None
    except OSError as e:
        raise LevelFileError(f"cannot be read: {e.strerror or e}") from None
    except ET.ParseError as e:
        raise LevelFileError(f"malformed XML: {e}") from None
    if root.tag != "map":
        raise LevelFileError(f"not a TMX map (root element <{root.tag}>)")
    height_px = (_number(root.get("height"), "map height")
                 * _number(root.get("tileheight"), "map tileheight"))
    level = Level(path, height_px, _props(root), [])
    level.nested_layers = root.find("group") is not None
    for ts in root.findall("tileset"):
        _load_tileset(level, ts, os.path.dirname(path))
    for g in root.findall("objectgroup"):
        objects = []
        for o in g.findall("object"):
            oid = o.get("id", "?")
            what = f"{g.get('name', '')}: object {oid}"
            x, y = _number(o.get("x", "0"), what), _number(o.get("y", "0"), what)
            points = None
            line = o.find("polyline")
            if line is not None:
                points = []
                for pair in (line.get("points") or "").split():
                    vx, _, vy = pair.partition(",")
                    points.append(level.to_points(x + _number(vx, what), y + _number(vy, what)))
            objects.append(MapObject(oid, o.get("name", ""), _shape(o), x, y,
                                     _number(o.get("width", "0"), what),
                                     _number(o.get("height", "0"), what),
                                     o.get("gid"), _props(o), points))
        level.groups.append(Group(g.get("name", ""), objects))
    return level
