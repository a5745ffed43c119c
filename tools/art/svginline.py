"""Reads frame SVGs and nests them inside a larger SVG (a sheet or the contact sheet)."""

import pathlib
import re
from dataclasses import dataclass

_ROOT = re.compile(r"<svg\b([^>]*)>(.*)</svg>\s*$", re.S)


@dataclass
class SvgFrame:
    name: str      # frame name, "<stem>.png"
    width: int     # points
    height: int
    view_box: str
    body: str      # the content of the root element


def _attr(attrs, key):
    m = re.search(rf'\b{key}="([^"]*)"', attrs)
    return m.group(1) if m else None


def read_frame(svg_path: pathlib.Path) -> SvgFrame:
    text = svg_path.read_text()
    m = _ROOT.search(text)
    if not m:
        raise ValueError(f"{svg_path}: no <svg> root element")
    attrs, body = m.groups()
    try:
        width = float(_attr(attrs, "width"))
        height = float(_attr(attrs, "height"))
    except (TypeError, ValueError):
        raise ValueError(f"{svg_path}: width and height must be plain numbers (points)") from None
    if width != int(width) or height != int(height) or width <= 0 or height <= 0:
        raise ValueError(f"{svg_path}: width and height must be positive whole points")
    view_box = _attr(attrs, "viewBox") or f"0 0 {int(width)} {int(height)}"
    return SvgFrame(svg_path.stem + ".png", int(width), int(height), view_box, body)


def _prefix_ids(body, prefix):
    """Makes the ids of one frame unique inside the composite document."""
    for ident in set(re.findall(r'\bid="([^"]+)"', body)):
        new = f"{prefix}_{ident}"
        body = body.replace(f'id="{ident}"', f'id="{new}"')
        body = body.replace(f"url(#{ident})", f"url(#{new})")
        body = body.replace(f'href="#{ident}"', f'href="#{new}"')
    return body


def nested(frame: SvgFrame, x, y, prefix, scale=1.0):
    """The frame as a clipped nested <svg> at (x, y) points, optionally scaled."""
    w, h = frame.width * scale, frame.height * scale
    return (f'<svg x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" viewBox="{frame.view_box}" '
            f'overflow="hidden">{_prefix_ids(frame.body, prefix)}</svg>')


def document(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width:g}" height="{height:g}" '
            f'viewBox="0 0 {width:g} {height:g}">\n{body}\n</svg>\n')
