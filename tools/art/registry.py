"""The list of every frame the art pipeline produces, filled by the frames_* modules."""

from dataclasses import dataclass
from typing import Callable

# Folder under art/ -> what it becomes in Resources/images/.
SHEETS = {
    "main": "main_gameimage",
    "title": "title_gameimage",
    "housead": "housead_image",
    "help": "help_gameimage",
    "select_gacha": "select_gacha",
    "ending": "ending_gameimage",
}
STANDALONE = "standalone"  # each SVG here becomes its own PNG file


@dataclass
class Frame:
    folder: str        # a key of SHEETS, or STANDALONE
    name: str          # frame or file name, e.g. "main_ball_1.png"
    width: int         # points; rendered at twice this in pixels
    height: int
    draw: Callable[[], str]  # returns the SVG body


FRAMES: list[Frame] = []


def frame(folder, name, width, height):
    """Decorator registering a drawing function as one frame."""
    def register(fn):
        FRAMES.append(Frame(folder, name, width, height, fn))
        return fn
    return register
