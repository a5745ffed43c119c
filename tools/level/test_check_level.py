#!/usr/bin/env python3
"""Tests of the level validator on the shipped level and on broken copies of it.

    python3 tools/level/test_check_level.py
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "Resources", "data")
LEVEL = os.path.join(DATA, "samplelc1.tmx")
DATA_FILES = ["samplelc1.tmx", "enemy_rings.tsx", "tiled_enemy_ring_1.png",
              "tiled_enemy_ring_2.png", "tiled_enemy_ring_3.png"]


def run_checker(path):
    done = subprocess.run([sys.executable, os.path.join(HERE, "check_level.py"), path],
                          capture_output=True, text=True)
    return done.returncode, done.stdout.splitlines(), done.stderr


def group(root, name):
    return root.find(f"objectgroup[@name='{name}']")


def obj(root, group_name, object_name):
    return group(root, group_name).find(f"object[@name='{object_name}']")


def points(o):
    return [tuple(float(v) for v in p.split(",")) for p in o.find("polyline").get("points").split()]


def set_points(o, pts):
    o.find("polyline").set("points", " ".join(f"{x:g},{y:g}" for x, y in pts))


def shift(o, dx=0, dy=0):
    o.set("x", f"{float(o.get('x')) + dx:g}")
    o.set("y", f"{float(o.get('y')) + dy:g}")


# --- mutations of the map: each takes the map root (and the data folder) -----------

def remove_wall(root, _):
    g = group(root, "course2")
    g.remove(obj(root, "course2", "ceiling"))


def reverse_wall(root, _):
    o = obj(root, "course2", "floor")
    set_points(o, points(o)[::-1])


def raise_course3_end(root, _):
    o = obj(root, "course3", "floor")
    pts = points(o)
    pts[-1] = (pts[-1][0], pts[-1][1] - 40)       # 20 units higher (y down in pixels)
    set_points(o, pts)


def gap_before_course2(root, _):
    for name in ("floor", "ceiling"):
        shift(obj(root, "course2", name), dx=40)


def swap_course_groups(root, _):
    c1, c2 = group(root, "course1"), group(root, "course2")
    children = list(root)
    i, j = children.index(c1), children.index(c2)
    root.remove(c1)
    root.insert(j, c1)


def drop_line_width(root, _):
    props = root.find("properties")
    props.remove(props.find("property[@name='DefaultLineWidth']"))


def misname_coin(root, _):
    obj(root, "course1", "coin").set("name", "Coin")


def strip_file_name(_, data_dir):
    path = os.path.join(data_dir, "enemy_rings.tsx")
    tree = ET.parse(path)
    tile = tree.getroot().find("tile[@id='0']")
    tile.remove(tile.find("properties"))
    tree.write(path, encoding="UTF-8", xml_declaration=True)


def long_segment(root, _):
    o = obj(root, "course1", "floor")
    pts = points(o)
    set_points(o, [pts[0]] + pts[6:])


def open_corridor(root, _):
    o = obj(root, "course1", "ceiling")
    set_points(o, points(o)[:-1])


def sink_buffer(root, _):
    shift(obj(root, "course1", "buffer"), dy=200)


def ring_into_wall(root, _):
    shift(obj(root, "Enemy3", "ring"), dy=-120)


def drop_save_points(root, _):
    root.remove(group(root, "SavePoint2"))


def background_into_corridor(root, _):
    shift(group(root, "Background2").find("object"), dy=-120)


def flatten_outline(root, _):
    o = group(root, "Background3").find("object")
    set_points(o, [(0, 0), (100, 0), (200, 0)])


def move_start_line(root, _):
    shift(obj(root, "start", "start"), dx=20)


def short_buffer_segments(root, _):
    o = obj(root, "course2", "buffer")
    pts = points(o)
    mid = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2) for a, b in zip(pts, pts[1:])]
    set_points(o, sorted(pts + mid))


def path_enemy_one_point(root, _):
    o = obj(root, "Enemy1", "patrol")
    set_points(o, points(o)[:1])


def edit_tileset(data_dir, change):
    path = os.path.join(data_dir, "enemy_rings.tsx")
    tree = ET.parse(path)
    change(tree.getroot().find("tile[@id='0']"))
    tree.write(path, encoding="UTF-8", xml_declaration=True)


def rename_ring_frame(_, data_dir):
    edit_tileset(data_dir, lambda t: t.find("properties/property").set("value", "enemy_ring_9.png"))


def enlarge_ring_tile(root, data_dir):
    # Tiled would show a bigger ring than the game's frame, and the orbit would differ.
    def grow(tile):
        tile.find("image").set("width", "192")
        tile.find("image").set("height", "192")
    edit_tileset(data_dir, grow)
    for o in root.iter("object"):
        if o.get("gid") == "1":
            o.set("width", "192")
            o.set("height", "192")


def first_upper_outline(root, group_name):
    # outlines above the ceiling start on the map's top edge (y 0 in pixels)
    return next(o for o in group(root, group_name).findall("object") if float(o.get("y")) == 0)


def hole_above_course3(root, _):
    group(root, "Background3").remove(first_upper_outline(root, "Background3"))


def drop_last_outline(group_name):
    def mutate(root, _):
        g = group(root, group_name)
        g.remove(g.findall("object")[-1])
    return mutate


def outline_off_pattern(root, _):
    shift(first_upper_outline(root, "Background2"), dx=10)


def slow_course3(root, _):
    for o in group(root, "Enemy3").findall("object"):
        o.find("properties/property[@name='speed']").set("value", "0.2")


def coin_in_floor(root, _):
    shift(obj(root, "course2", "coin"), dy=400)


def enemy_after_save_point(root, _):
    # 120 units on from course 1's second save point: a revived ball meets it at once
    save = points(obj(root, "SavePoint1", "save"))
    o = obj(root, "Enemy1", "patrol")
    shift(o, dx=float(group(root, "SavePoint1").find("object").get("x")) + save[1][0] + 240
          - float(o.get("x")))


def crowd_enemies(root, _):
    shift(obj(root, "Enemy1", "ring"), dx=-300)


# (name, mutation, group of the expected line, words the line must contain)
BROKEN = [
    ("missing wall", remove_wall, "course2", "has 1 walls, needs exactly 2"),
    ("walls out of order", reverse_wall, "course2", "walls not in increasing x"),
    ("course3 does not join course1", raise_course3_end, "course3",
     "but course1 (moved 8448 ahead) starts at 320/480"),
    ("gap between courses", gap_before_course2, "course2", "courses must follow one another"),
    ("course groups swapped", swap_course_groups, "map", "must come in the order"),
    ("no DefaultLineWidth", drop_line_width, "map", '"DefaultLineWidth" missing'),
    ("coin misnamed", misname_coin, "course1", 'coins must be named "coin"'),
    ("ring tile without fileName", strip_file_name, "Enemy", 'has no ring "fileName"'),
    ("segment too long", long_segment, "course1", "(longest allowed 160)"),
    ("wall ends early", open_corridor, "course1", "the corridor is open"),
    ("buffer line in the floor", sink_buffer, "course1", "buffer line leaves the corridor"),
    ("buffer segments too short", short_buffer_segments, "course2",
     "only its first part is tested"),
    ("ring enemy in the ceiling", ring_into_wall, "Enemy3", "enemy comes within 12 units of a wall"),
    ("path enemy with one vertex", path_enemy_one_point, "Enemy1",
     "path enemy needs at least 2 vertices"),
    ("save point group missing", drop_save_points, "map", 'group "SavePoint2" missing'),
    ("background over the corridor", background_into_corridor, "Background2",
     "outline enters the corridor"),
    ("background outline without area", flatten_outline, "Background3",
     "outline does not triangulate: 0 of 1 triangles"),
    ("start line moved", move_start_line, "start", "x must be 0"),
    ("ring frame the sheets lack", rename_ring_frame, "Enemy1",
     'ring "enemy_ring_9.png" is no frame of the sheets loaded during play'),
    ("ring tile larger than its frame", enlarge_ring_tile, "Enemy1",
     "shows 192x192 pixels in Tiled but the game's enemy_ring_1.png is 160x160"),
    ("hole in the background", hole_above_course3, "Background3",
     "above the ceiling while the ball is in course3"),
    # the space behind the start wall, and behind course 2 once course 1 has gone ahead
    ("sky behind the start wall", drop_last_outline("Background3"), "Background",
     "where no course lies (the last outline of Background3 is the one shown there) while "
     "the ball is in course1 with nothing behind it"),
    ("sky behind course 2", drop_last_outline("Background"), "Background2",
     "while the ball is in course2 with nothing behind it"),
    ("outline off the pattern grid", outline_off_pattern, "Background2",
     "off the 64-point pattern grid"),
    ("last course easier", slow_course3, "course3", "not harder than course2"),
    ("coin in the floor", coin_in_floor, "course2", "is not clear inside the corridor"),
    ("enemies crowded together", crowd_enemies, "Enemy1", "units after the enemy before it"),
    ("enemy just after a save point", enemy_after_save_point, "SavePoint1",
     "can meet a ball revived here within 2 s (it gets 312 units to either side)"),
]


class ShippedLevel(unittest.TestCase):
    def test_passes_with_one_summary_line(self):
        code, out, err = run_checker(LEVEL)
        self.assertEqual((code, err), (0, ""), out)
        self.assertEqual(len(out), 1)
        self.assertRegex(out[0], r"^samplelc1\.tmx: ok: 3 courses, lap 8448 units, .*"
                                 r"longest segment 160 \(at most 160\), mean corridor "
                                 r"\d+ > \d+ > \d+$")

    def test_generator_reproduces_committed_files(self):
        with tempfile.TemporaryDirectory() as tmp:
            done = subprocess.run([sys.executable, os.path.join(HERE, "make_level.py"),
                                   "--out", tmp], capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            for name in DATA_FILES:
                self.assertTrue(filecmp.cmp(os.path.join(tmp, name), os.path.join(DATA, name),
                                            shallow=False), f"{name} differs: rerun make_level.py")


class BrokenLevels(unittest.TestCase):
    def test_each_fault_is_reported_on_its_own_line(self):
        for name, mutate, where, words in BROKEN:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                for f in DATA_FILES:
                    shutil.copy(os.path.join(DATA, f), tmp)
                path = os.path.join(tmp, "samplelc1.tmx")
                tree = ET.parse(path)
                mutate(tree.getroot(), tmp)
                tree.write(path, encoding="UTF-8", xml_declaration=True)
                code, out, err = run_checker(path)
                self.assertEqual(code, 1, out)
                self.assertEqual(err, "")
                hits = [line for line in out if line.startswith(where) and words in line]
                self.assertTrue(hits, f"no line from {where} with {words!r} in:\n" + "\n".join(out))
                # every line names a group (or the map) and, for object faults, the object
                for line in out:
                    self.assertRegex(line, r"^[A-Za-z0-9]+: (object \d+: )?\S")

    def test_named_object_in_message(self):
        with tempfile.TemporaryDirectory() as tmp:
            for f in DATA_FILES:
                shutil.copy(os.path.join(DATA, f), tmp)
            path = os.path.join(tmp, "samplelc1.tmx")
            tree = ET.parse(path)
            wall_id = obj(tree.getroot(), "course2", "floor").get("id")
            reverse_wall(tree.getroot(), tmp)
            tree.write(path, encoding="UTF-8", xml_declaration=True)
            _, out, _ = run_checker(path)
            self.assertIn(f"course2: object {wall_id}: walls not in increasing x", out)


class UnreadableFiles(unittest.TestCase):
    CASES = [
        ("malformed XML", "<map><objectgroup></map>", "malformed XML"),
        ("not a map", "<tileset/>", "not a TMX map"),
        ("bad number", '<map height="x" tileheight="32"/>', "not a number"),
        ("infinite vertex", '<map height="2" tileheight="32"><objectgroup name="start">'
         '<object id="1" x="0" y="0"><polyline points="0,0 inf,nan"/></object>'
         '</objectgroup></map>', "not a finite number"),
    ]

    def test_one_line_and_exit_2(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name, text, words in self.CASES + [("missing file", None, "no such file")]:
                with self.subTest(name):
                    path = os.path.join(tmp, name.replace(" ", "_") + ".tmx")
                    if text is not None:
                        with open(path, "w") as f:
                            f.write(text)
                    code, out, err = run_checker(path)
                    self.assertEqual((code, err), (2, ""))
                    self.assertEqual(len(out), 1, out)
                    self.assertIn(words, out[0])


if __name__ == "__main__":
    unittest.main()
