"""Frames of title_gameimage: the scrolling landscape, the logo and the title's buttons."""

import random

import lettering
from balls import ball
from lettering import INK, text_svg
from registry import frame
from scenery import cloud, hills, sky
from svgkit import (BLUE, GREEN, GREY, ORANGE, PINK, PURPLE, RED, TEAL, WHITE, YELLOW,
                    button, circle, coin, face_centre, icon_capsule, icon_crown,
                    icon_play, icon_share, icon_speaker, round_button, star)

T = "title"
W, H = 760, 320
GROUND_Y = 264  # the title ball rests here: its centre is 50 + 0.65 x 40 points up


def _wrapped(x, fn):
    """Draws fn at x and at x +- W, so shapes crossing an edge continue on the next tile."""
    return fn(x) + fn(x - W) + fn(x + W)


@frame(T, "title_back.png", W, H)
def title_back():
    # Three copies scroll side by side, so every shape must continue across the edges.
    out = sky(W, H, "#8fd6ff", "#dff4ff")
    for cx, cy, s in ((80, 70, 24), (330, 46, 18), (560, 92, 28), (730, 40, 16)):
        out += _wrapped(cx, lambda x, cy=cy, s=s: cloud(x, cy, s, WHITE, 0.95))
    out += hills(W, H, 212, 22, ((2, 1.0), (5, 0.35)), "#b8ecc4", phase=0.4)
    out += hills(W, H, 236, 16, ((3, 1.0), (7, 0.3)), "#8fdc9c", phase=1.3)
    out += hills(W, H, GROUND_Y, 1.5, ((8, 1.0),), "#6fcf4a", outline=INK, sw=2.4)
    out += f'<rect x="-2" y="{GROUND_Y + 14}" width="{W + 4}" height="{H}" fill="#58b83a"/>'
    out += f'<rect x="-2" y="{GROUND_Y + 30}" width="{W + 4}" height="{H}" fill="#d9a066"/>'
    out += f'<rect x="-2" y="{GROUND_Y + 30}" width="{W + 4}" height="2.4" fill="{INK}"/>'
    rng = random.Random(7)
    for i in range(16):
        x = i * W / 16 + rng.uniform(0, 30)
        y = GROUND_Y + 38 + rng.uniform(0, 14)
        out += _wrapped(x, lambda x, y=y: circle(x, y, 2.2, "#b9824c"))
    for x in (60, 190, 300, 470, 610, 700):
        colour = (YELLOW, PINK, WHITE)[x % 3]
        out += _wrapped(x, lambda x, c=colour: circle(x, GROUND_Y + 8, 3, c, INK, 1.2)
                        + circle(x, GROUND_Y + 8, 1, ORANGE))
    return out


@frame(T, "title_ball.png", 40, 40)
def title_ball():
    return ball(1, 20, 20, 19.5, uid="tb")


@frame(T, "title_title.png", 356, 50)
def title_title():
    colours = [RED, ORANGE, YELLOW, GREEN, TEAL, BLUE, PURPLE]
    cap = 25
    word = "QUINDLEVARSOL"
    out = text_svg(word, 178, 24, cap, fills=colours, outline_width=3.6)
    # The O is a ball.
    k = cap / 10
    x0 = 178 - lettering.text_width(word, cap) / 2
    units = lettering.STROKE / 2 + sum(lettering._advance(c) for c in word[:11]) + 7.6 / 2
    ox = x0 + units * k
    out += ball(8, ox, 24, 16, uid="tt", outline=3.6)
    return out


def _menu_button(colour, icon, text):
    fc = face_centre(38)
    return button(160, 38, colour, icon(26, fc) + text_svg(text, 92, fc, 14, max_width=104))


@frame(T, "title_btn_start.png", 160, 38)
def title_btn_start():
    return _menu_button(GREEN, lambda x, y: icon_play(x + 1, y, 17, WHITE, 1.8), "START")


@frame(T, "title_btn_gacha.png", 160, 38)
def title_btn_gacha():
    return _menu_button(PURPLE, lambda x, y: icon_capsule(x, y, 20, RED, WHITE, 1.6), "GACHA")


@frame(T, "title_btn_select.png", 160, 38)
def title_btn_select():
    return _menu_button(BLUE, lambda x, y: ball(3, x, y, 10, uid="tsel", outline=1.6), "BALLS")


@frame(T, "title_icon_alert.png", 18, 18)
def title_icon_alert():
    return circle(9, 9, 8, RED, INK, 1.6) + text_svg("!", 9, 9, 9, shadow=False, outline_width=1.2)


@frame(T, "title_icon_coin.png", 14, 14)
def title_icon_coin():
    return coin(7, 7, 6.8, 1.3)


def _side(colour, content):
    return round_button(40, colour, content)


@frame(T, "title_btn_sound_on.png", 40, 40)
def title_btn_sound_on():
    return _side(TEAL, icon_speaker(21, 18.5, 20, True, WHITE, 1.6))


@frame(T, "title_btn_sound_off.png", 40, 40)
def title_btn_sound_off():
    return _side(GREY, icon_speaker(20, 18.5, 20, False, WHITE, 1.6))


@frame(T, "title_btn_rank.png", 40, 40)
def title_btn_rank():
    return _side(ORANGE, icon_crown(20, 19, 20, YELLOW, 1.6))


@frame(T, "title_btn_rebiew.png", 40, 40)
def title_btn_rebiew():
    return _side(PINK, star(20, 19, 11, YELLOW, INK, 1.8))


@frame(T, "title_btn_share.png", 40, 40)
def title_btn_share():
    return _side(BLUE, icon_share(20, 18.5, 20, WHITE, 1.6))
