#!/usr/bin/env python3
"""Fails when a frame or image the game asks for is missing from Resources/images/.

Three sources of names are checked:
  1. tools/art/required_names.txt: every name with the sheet it must be in (or "file"); a
     name with a %d, such as "main_ball_%d.png", stands for one frame per ball of the
     game's roster (Classes/Utils/BallRoster.h, read by roster.py);
  2. every ".png" / ".plist" string literal in Classes/ and engine/ sources, with printf
     patterns such as "main_ball_%d.png" expanded over the numbers the list above holds
     for them (or at least 1 when the list holds none);
  3. every "fileName" tile property (circle-enemy rings) in the level files and the
     external .tsx tilesets they refer to.
It also checks each sheet: frames inside the texture, the texture's size as declared,
and no frame name in two sheets (a screen that unloads its sheet removes frames by name).
Exit status 1 on any problem, with one line per problem.
"""

import argparse
import pathlib
import re
import struct
import sys
import xml.etree.ElementTree as ET

import roster

ROOT = pathlib.Path(__file__).resolve().parents[2]
REQUIRED = pathlib.Path(__file__).resolve().parent / "required_names.txt"
SOURCE_FOLDERS = ("Classes", "engine")
SOURCE_SUFFIXES = {".cpp", ".cc", ".h", ".hpp", ".inl"}

WRITTEN_BY_GAME = {"result.png"}  # the share screenshot: made at run time, not an asset

_LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*\.(?:png|plist))"')
_PRINTF = re.compile(r"%(0?\d*)[di]")
_ASSET_NAME = re.compile(r"(?:[A-Za-z0-9_\-]|%0?\d*[di])+\.(?:png|plist)")
_RECT = re.compile(r"\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\}")
_SIZE = re.compile(r"\{(\d+),(\d+)\}")


def _plist_dict(elem):
    """A plist <dict> as a Python dict of elements (values left as elements)."""
    children = list(elem)
    return {children[i].text: children[i + 1] for i in range(0, len(children) - 1, 2)}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def load_sheets(images, problems):
    """Maps each frame name to the list of sheets (plist names) holding it."""
    where = {}
    for plist in sorted(images.glob("*.plist")):
        try:
            top = _plist_dict(ET.parse(plist).getroot().find("dict"))
            frames = _plist_dict(top["frames"])
            meta = _plist_dict(top["metadata"])
        except (ET.ParseError, KeyError, AttributeError, TypeError):
            problems.append(f"{plist.name}: not a readable plist sprite sheet")
            continue
        texture = images / meta["textureFileName"].text
        actual = png_size(texture) if texture.exists() else None
        size = _SIZE.fullmatch(meta["size"].text or "")
        declared = tuple(int(v) for v in size.groups()) if size else None
        if actual is None:
            problems.append(f"{plist.name}: texture {texture.name} is missing or not a PNG")
        elif actual != declared:
            problems.append(f"{plist.name}: texture is {actual}, metadata says {declared}")
        for name, info in frames.items():
            where.setdefault(name, []).append(plist.name)
            rect_text = _plist_dict(info).get("frame")
            rect = _RECT.fullmatch(rect_text.text or "") if rect_text is not None else None
            if rect is None:
                problems.append(f"{plist.name}: frame {name} has no frame rectangle")
                continue
            x, y, w, h = (int(v) for v in rect.groups())
            if actual and (x < 0 or y < 0 or x + w > actual[0] or y + h > actual[1]):
                problems.append(f"{plist.name}: frame {name} lies outside the texture")
    for name, sheets in where.items():
        if len(sheets) > 1:
            problems.append(f"{name}: in more than one sheet ({', '.join(sheets)})")
    return where


def ball_numbers(root, problems):
    """The numbers of the balls in the roster of the repository at `root`; () without one."""
    header = root / "Classes" / "Utils" / "BallRoster.h"
    if not header.is_file():
        return ()
    try:
        balls = roster.parse(header.read_text(), str(header.relative_to(root)))
    except roster.RosterError as e:
        problems.append(str(e))
        return ()
    return tuple(b.number for b in balls)


def read_required(path, problems, balls=()):
    """(name, sheet) pairs; a name with %d gives one pair per number in `balls`."""
    required = []
    for n, line in enumerate(path.read_text().splitlines(), start=1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        parts = line.split()
        if len(parts) != 2:
            problems.append(f"required_names.txt:{n}: expected '<name> <sheet or file>'")
            continue
        name, sheet = parts
        if not _PRINTF.search(name):
            required.append((name, sheet))
        elif not balls:
            problems.append(f"required_names.txt:{n}: {name} is one frame per ball, "
                            "but no ball roster was found")
        else:
            required += [(_PRINTF.sub(str(ball), name), sheet) for ball in balls]
    return required


def _strip_comments(code):
    # Keeps string literals intact while dropping // and /* */ comments.
    token = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*.*?\*/', re.S)
    return token.sub(lambda m: m.group(0) if m.group(0)[0] in "\"'" else " ", code)


def code_literals(root):
    """(name, where) for every image or sheet literal in the game and engine sources."""
    found = []
    for folder in (root / f for f in SOURCE_FOLDERS):
        if not folder.is_dir():
            continue
        for src in sorted(folder.rglob("*")):
            if src.suffix not in SOURCE_SUFFIXES or not src.is_file():
                continue
            code = _strip_comments(src.read_text(errors="replace"))
            for m in _LITERAL.finditer(code):
                line = code.count("\n", 0, m.start()) + 1
                found.append((m.group(1).rsplit("/", 1)[-1], f"{src.relative_to(root)}:{line}"))
    return found


def _file_names_in(element):
    return [p.get("value") if p.get("value") is not None else (p.text or "").strip()
            for p in element.iter("property") if p.get("name") == "fileName"]


def level_names(root, problems=None):
    """Ring frame names ("fileName" tile properties) of every level, including those in
    the external .tsx tilesets a map refers to, which is where Tiled keeps them."""
    found = []
    levels = root / "Resources" / "data"
    if not levels.is_dir():
        return found
    for tmx in sorted(levels.rglob("*.tmx")):
        where = f"{tmx.relative_to(root)}"
        try:
            tree = ET.parse(tmx).getroot()
        except ET.ParseError as e:
            if problems is not None:
                problems.append(f"{where}: not readable XML ({e})")
            continue
        for tileset in tree.iter("tileset"):
            source = tileset.get("source")
            if not source:
                found += [(n, where) for n in _file_names_in(tileset)]
                continue
            tsx = tmx.parent / source
            try:
                names = _file_names_in(ET.parse(tsx).getroot())
            except (OSError, ET.ParseError):
                if problems is not None:
                    problems.append(f"{where}: tileset {source} cannot be read")
                continue
            found += [(n, f"{where} ({source})") for n in names]
    return found


def expand(pattern, known):
    """Names a printf pattern stands for: those of `known` it matches, else number 1."""
    regex = re.compile("^" + "".join(
        r"\d+" if _PRINTF.fullmatch(part) else re.escape(part)
        for part in re.split(r"(%0?\d*[di])", pattern)) + "$")
    matches = sorted(n for n in known if regex.match(n))
    if matches:
        return matches
    return [_PRINTF.sub(lambda m: f"{1:{m.group(1)}d}" if m.group(1) else "1", pattern)]


def check(root, required_path):
    """All problems found for the repository at `root`, one string each."""
    problems = []
    images = root / "Resources" / "images"
    frames = load_sheets(images, problems)
    files = {p.name for p in images.iterdir()} if images.is_dir() else set()
    required = read_required(required_path, problems, ball_numbers(root, problems))

    for name, sheet in required:
        if sheet == "file":
            if name not in files:
                problems.append(f"{name}: required as a file in Resources/images/, not found")
        elif sheet not in frames.get(name, []):
            held = ", ".join(frames.get(name, [])) or "no sheet"
            problems.append(f"{name}: required in {sheet}, found in {held}")

    # Patterns expand over the required list only: expanding over what the sheets hold
    # would make a missing frame of a numbered set impossible to notice.
    known = {name for name, _ in required}
    asked = code_literals(root) + level_names(root, problems)
    for literal, where in asked:
        if literal in WRITTEN_BY_GAME:
            continue
        if not _ASSET_NAME.fullmatch(literal):
            continue  # an extension test or a pattern with %s: no fixed name to check
        names = expand(literal, known) if _PRINTF.search(literal) else [literal]
        for name in names:
            if name not in frames and name not in files:
                problems.append(f"{name}: asked for at {where}, no sheet or file provides it")

    return problems, len(required), len(asked), len(frames)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path, default=ROOT,
                        help="repository to check (default: the one holding this script)")
    parser.add_argument("--required", type=pathlib.Path, default=REQUIRED,
                        help="list of required names (default: required_names.txt here)")
    args = parser.parse_args(argv)
    problems, n_required, n_asked, n_frames = check(args.root.resolve(), args.required)
    for p in problems:
        print(f"check_names: {p}")
    if problems:
        print(f"check_names: {len(problems)} problem(s)")
        return 1
    print(f"check_names: ok ({n_required} required names, {n_asked} names asked for by code "
          f"and levels, {n_frames} frames)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
