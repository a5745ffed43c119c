"""Tests of the art pipeline's packer, name check and ball roster.

Run: python3 -m unittest discover -s tools/art -p 'test_*.py'
"""

import pathlib
import random
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "common"))

import balls  # noqa: E402
import check_names  # noqa: E402
import pack_sheets  # noqa: E402
import roster  # noqa: E402
from svginline import SvgFrame, read_frame  # noqa: E402

REPO = pathlib.Path(__file__).resolve().parents[2]


def tiny_png(width, height):
    """A valid, fully transparent RGBA PNG of the given size."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + b"\x00" * 4 * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def frame(name, w, h):
    return SvgFrame(name, w, h, f"0 0 {w} {h}", "")


class ShelfPackTest(unittest.TestCase):
    def test_frames_never_overlap_and_keep_their_padding(self):
        rng = random.Random(5)
        for trial in range(20):
            frames = [frame(f"f{i}.png", rng.randint(1, 200), rng.randint(1, 200))
                      for i in range(rng.randint(1, 40))]
            width, height, places = pack_sheets.best_layout(frames)
            self.assertLessEqual(width * pack_sheets.SCALE, pack_sheets.MAX_SIDE)
            self.assertLessEqual(height * pack_sheets.SCALE, pack_sheets.MAX_SIDE)
            pad = pack_sheets.PAD
            boxes = []
            for f in frames:
                x, y = places[f.name]
                self.assertGreaterEqual(x, pad)
                self.assertGreaterEqual(y, pad)
                self.assertLessEqual(x + f.width + pad, width)
                self.assertLessEqual(y + f.height + pad, height)
                # grown by the padding on every side, boxes must still be disjoint
                boxes.append((x - pad, y - pad, x + f.width + pad, y + f.height + pad))
            for i, a in enumerate(boxes):
                for b in boxes[i + 1:]:
                    disjoint = a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1]
                    self.assertTrue(disjoint, f"trial {trial}: {a} overlaps {b}")

    def test_a_frame_wider_than_the_limit_is_refused(self):
        with self.assertRaises(SystemExit):
            pack_sheets.best_layout([frame("huge.png", 1100, 10)])

    def test_plist_rectangles_are_in_pixels(self):
        frames = [frame("a.png", 10, 20), frame("b.png", 5, 5)]
        places = {"a.png": (1, 1), "b.png": (13, 1)}
        text = pack_sheets.plist(frames, places, "s.png", (40, 44))
        self.assertIn("<string>{{2,2},{20,40}}</string>", text)
        self.assertIn("<string>{{26,2},{10,10}}</string>", text)
        self.assertIn("<string>{40,44}</string>", text)
        self.assertIn("<integer>2</integer>", text)


class ExtrudeTest(unittest.TestCase):
    def test_the_space_around_a_frame_repeats_its_nearest_edge_pixel(self):
        from png_image import Image
        # Two frames side by side on one shelf, each pixel of them a different colour.
        frames = [frame("a.png", 2, 1), frame("b.png", 1, 2)]
        places = {"a.png": (1, 1), "b.png": (5, 1)}
        scale, margin = pack_sheets.SCALE, pack_sheets.PAD * pack_sheets.SCALE
        image = Image(8 * scale, 4 * scale)
        inside = {}
        for f in frames:
            x0, y0 = places[f.name][0] * scale, places[f.name][1] * scale
            for y in range(y0, y0 + f.height * scale):
                for x in range(x0, x0 + f.width * scale):
                    inside[x, y] = (x * 20, y * 20, len(inside), 255)
                    image.put(x, y, inside[x, y])
        pack_sheets.extrude(image, frames, places)

        def pixel(x, y):
            return tuple(image.rows[y][4 * x:4 * x + 4])

        for f in frames:
            x0, y0 = places[f.name][0] * scale, places[f.name][1] * scale
            x1, y1 = x0 + f.width * scale - 1, y0 + f.height * scale - 1
            for y in range(y0 - margin, y1 + margin + 1):
                for x in range(x0 - margin, x1 + margin + 1):
                    nearest = (min(max(x, x0), x1), min(max(y, y0), y1))
                    self.assertEqual(pixel(x, y), inside[nearest], (f.name, x, y))
        # Beyond the margins nothing is touched.
        self.assertEqual(pixel(8 * scale - 1, 0), (0, 0, 0, 0))
        self.assertEqual(pixel(0, 4 * scale - 1), (0, 0, 0, 0))


class CheckNamesTest(unittest.TestCase):
    def make_repo(self, sheets, code="", tmx=None, required="", tsx=None, ball_rows=None):
        """A throw-away repository: sheets maps plist name -> frame names; ball_rows, when
        given, is the body of its roster's kBalls table."""
        root = pathlib.Path(self.tmp.name)
        images = root / "Resources" / "images"
        images.mkdir(parents=True)
        for sheet, names in sheets.items():
            texture = sheet.replace(".plist", ".png")
            (images / texture).write_bytes(tiny_png(64, 16))
            frames = [frame(n, 4, 4) for n in names]
            places = {n: (1 + 5 * i, 1) for i, n in enumerate(names)}
            (images / sheet).write_text(pack_sheets.plist(frames, places, texture, (64, 16)))
        (images / "node.png").write_bytes(tiny_png(16, 16))
        (root / "Classes").mkdir()
        (root / "Classes" / "Game.cpp").write_text(code)
        if ball_rows is not None:
            (root / "Classes" / "Utils").mkdir()
            (root / "Classes" / "Utils" / "BallRoster.h").write_text(
                f"static constexpr Ball kBalls[] = {{\n{ball_rows}\n}};\n")
        if tmx is not None:
            (root / "Resources" / "data").mkdir()
            (root / "Resources" / "data" / "level.tmx").write_text(tmx)
        if tsx is not None:
            (root / "Resources" / "data" / "rings.tsx").write_text(tsx)
        req = root / "required.txt"
        req.write_text(required)
        return root, req

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.tmp.cleanup()

    def test_cases(self):
        ring = ('<tile id="0"><properties><property name="fileName" value="enemy_ring_1.png"/>'
                '</properties></tile>')
        inline = f'<map><tileset firstgid="1" name="r">{ring}</tileset></map>'
        external = '<map><tileset firstgid="1" source="rings.tsx"/></map>'
        tsx = f'<tileset name="r">{ring}</tileset>'
        cases = [
            # (what, sheets, code, tmx, required, names that must be reported)
            ("all present", {"main.plist": ["ball_1.png", "ball_2.png"]},
             'load("ball_1.png"); load("node.png");', None, "ball_1.png main.plist\n", []),
            ("numbered set expands over the required list",
             {"main.plist": ["ball_1.png"]}, 'fmt("ball_%d.png", n);', None,
             "ball_1.png main.plist\nball_2.png main.plist\n", ["ball_2.png"]),
            ("unlisted pattern needs at least number 1", {"main.plist": []},
             'fmt("burst_%02d.png", n);', None, "", ["burst_01.png"]),
            ("frame in the wrong sheet", {"main.plist": [], "title.plist": ["logo.png"]},
             "", None, "logo.png main.plist\n", ["logo.png"]),
            ("frame in two sheets", {"a.plist": ["x.png"], "b.plist": ["x.png"]}, "", None, "",
             ["x.png"]),
            ("comments, the screenshot and extension tests are not asset names",
             {"main.plist": []},
             '// load("gone.png")\n/* "gone2.png" */ save("result.png"); ends(".png");',
             None, "", []),
            ("literal in code with no provider", {"main.plist": []}, 'load("missing.png");',
             None, "", ["missing.png"]),
            ("ring named by the level", {"main.plist": []}, "", inline, "", ["enemy_ring_1.png"]),
            ("ring named by the level's external tileset", {"main.plist": []}, "", external, "",
             ["enemy_ring_1.png"], tsx),
            ("tileset file missing", {"main.plist": []}, "", external, "", ["Resources/data/level.tmx"]),
            ("ring provided", {"main.plist": ["enemy_ring_1.png"]}, "", external, "", [], tsx),
            ("required file", {"main.plist": []}, "", None, "pattern_bg.png file\n",
             ["pattern_bg.png"]),
        ]
        for what, sheets, code, tmx, required, expected, *tsx in cases:
            with self.subTest(what):
                self.tmp.cleanup()
                self.tmp = tempfile.TemporaryDirectory()
                root, req = self.make_repo(sheets, code, tmx, required, *tsx)
                problems = check_names.check(root, req)[0]
                reported = sorted({p.split(":")[0] for p in problems})
                self.assertEqual(reported, sorted(expected), problems)

    def test_per_ball_names_expand_over_the_roster(self):
        two = "{1, BallKind::Starter, {1, 2, 3}},\n{2, BallKind::Rare, {4, 5, 6}},"
        cases = [
            # (what, frames in the sheet, roster rows, sources of the problems reported)
            ("every ball has its frame", ["ball_1.png", "ball_2.png"], two, []),
            ("a ball without its frame", ["ball_1.png"], two, ["ball_2.png"]),
            ("no roster to expand over", ["ball_1.png"], None, ["required_names.txt"]),
            ("a roster that cannot be read", ["ball_1.png"], "{1, Starter}",
             ["Classes/Utils/BallRoster.h", "required_names.txt"]),
        ]
        for what, frames, rows, expected in cases:
            with self.subTest(what):
                self.tmp.cleanup()
                self.tmp = tempfile.TemporaryDirectory()
                root, req = self.make_repo({"main.plist": frames},
                                           required="ball_%d.png main.plist\n", ball_rows=rows)
                problems = check_names.check(root, req)[0]
                reported = sorted({p.split(":")[0] for p in problems})
                self.assertEqual(reported, sorted(expected), problems)

    def test_texture_size_must_match_the_plist(self):
        root, req = self.make_repo({"main.plist": ["a.png"]})
        (root / "Resources" / "images" / "main.png").write_bytes(tiny_png(8, 8))
        problems = check_names.check(root, req)[0]
        self.assertTrue(any("metadata says" in p for p in problems), problems)


class RosterTest(unittest.TestCase):
    def test_every_ball_of_the_games_roster_can_be_drawn(self):
        # A ball added to the game's roster needs its drawing (and, if rare, its glints).
        self.assertEqual(set(balls.RARE_GLINT_COLOURS), set(roster.RARE_IDS))
        for number in roster.NUMBERS:
            with self.subTest(ball=number):
                self.assertTrue(balls.ball_frame(number, 56))

    def test_rows_it_cannot_read_are_errors_not_fewer_balls(self):
        def table(rows):
            return f"static constexpr Ball kBalls[] = {{\n{rows}\n    }};\n"
        good = ("  // a comment\n"
                "  {1, BallKind::Starter, {229, 255, 213}}, {2, BallKind::Rare, {1, 2, 3}},")
        self.assertEqual(roster.parse(table(good)), [roster.Ball(1, "Starter", (229, 255, 213)),
                                                     roster.Ball(2, "Rare", (1, 2, 3))])
        for what, text in [
            ("no table", "int x;"),
            ("empty table", table("")),
            ("a row in another shape", table("{1, BallKind::Starter, 0xffffff},")),
            ("an unknown kind", table("{1, BallKind::Legendary, {1, 2, 3}},")),
            ("a gap in the numbers", table("{1, BallKind::Starter, {1, 2, 3}},\n"
                                           "{3, BallKind::Rare, {1, 2, 3}},")),
        ]:
            with self.subTest(what):
                with self.assertRaises(roster.RosterError):
                    roster.parse(text)


class OutputsTest(unittest.TestCase):
    """The committed images themselves."""

    def test_art_and_sheet_layouts_match_their_generators(self):
        # A drawing edited in the scripts but not rebuilt, or an SVG added by hand without
        # repacking, leaves the committed sheets describing other frames than the art.
        import make_svgs  # noqa: F401  (importing it registers every frame)
        from registry import FRAMES, SHEETS
        from svgkit import doc
        for f in FRAMES:
            svg = REPO / "art" / f.folder / (f.name[:-len(".png")] + ".svg")
            with self.subTest(svg=f.name):
                self.assertTrue(svg.exists(), "run tools/art/build.sh")
                self.assertEqual(svg.read_text(), doc(f.width, f.height, f.draw()),
                                 "art/ is stale: run tools/art/build.sh")
        for folder, sheet in SHEETS.items():
            with self.subTest(sheet=sheet):
                frames = [read_frame(p) for p in sorted((REPO / "art" / folder).glob("*.svg"))]
                width, height, places = pack_sheets.best_layout(frames)
                size = (width * pack_sheets.SCALE, height * pack_sheets.SCALE)
                images = REPO / "Resources" / "images"
                self.assertEqual(pack_sheets.png_size(images / f"{sheet}.png"), size)
                self.assertEqual((images / f"{sheet}.plist").read_text(),
                                 pack_sheets.plist(frames, places, f"{sheet}.png", size),
                                 "sheet is stale: run tools/art/build.sh")

    def test_repository_outputs_pass_the_name_check(self):
        problems = check_names.check(REPO, check_names.REQUIRED)[0]
        self.assertEqual(problems, [])

    def test_standalone_images_have_power_of_two_sides(self):
        # Mipmapped line pieces and the repeating pattern need them under OpenGL ES 2.
        for name in ("main_line_2_2.png", "node.png", "pattern_bg.png", "player_effect.png"):
            with self.subTest(name):
                w, h = pack_sheets.png_size(REPO / "Resources" / "images" / name)
                self.assertEqual(w & (w - 1), 0)
                self.assertEqual(h & (h - 1), 0)


if __name__ == "__main__":
    unittest.main()
