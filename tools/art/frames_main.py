"""Frames of main_gameimage: the play field, its HUD, the continue popup, the pause menu
and the loading screen (the loading screen shows over the title, but the title's own
sheet goes away with the title, so nothing shared lives there)."""

import math

from balls import ball, ball_frame
from lettering import INK, text_svg
from registry import frame
from roster import NUMBERS
from scenery import cloud, hills, sky
from svgkit import (BLUE, GREEN, ORANGE, RED, WHITE, YELLOW, button, circle, coin,
                    darker, ellipse, face_centre, heart, icon_house, icon_pause, icon_play,
                    icon_video, path, poly, round_button, rrect, sparkle, star, star_points)

M = "main"

BALL_SIZE = 56  # drawn at half scale in play: a 28-point ball on the 320-point-high screen

for _n in NUMBERS:
    frame(M, f"main_ball_{_n}.png", BALL_SIZE, BALL_SIZE)(
        lambda n=_n: ball_frame(n, BALL_SIZE, uid=f"mb{n}"))


@frame(M, "main_back.png", 760, 320)
def main_back():
    # Calm sky behind the course: the corridor's white lines and patterned walls go on top.
    out = sky(760, 320, "#aee3ff", "#e6f7ff")
    for cx, cy, s, op in ((90, 60, 26, 0.9), (300, 40, 18, 0.8), (520, 78, 30, 0.9),
                          (700, 36, 20, 0.85), (200, 150, 14, 0.6), (640, 170, 16, 0.6),
                          (420, 200, 12, 0.5)):
        out += cloud(cx, cy, s, WHITE, op)
    out += hills(760, 320, 290, 10, ((3, 1.0), (7, 0.4)), "#cdeee0", phase=0.7)
    out += hills(760, 320, 306, 6, ((5, 1.0), (11, 0.3)), "#b5e5cf", phase=2.1)
    return out


@frame(M, "main_score.png", 260, 34)
def main_score():
    # Anchored top-left just off the corner, so only the bottom-right corner is rounded.
    out = rrect(-30, -30, 30 + 257.5, 30 + 31.5, 14, WHITE, INK, 2.4)
    out += rrect(-30, -30, 30 + 255, 30 + 27.5, 12, "#f4fbff")
    out += coin(15, 15.5, 9)
    for x in (0.37 * 260, 0.705 * 260):
        out += rrect(x - 0.8, 7, 1.6, 18, 0.8, INK, opacity=0.18)
    return out


@frame(M, "icon_heart_on.png", 16, 15)
def icon_heart_on():
    return heart(8, 7.9, 14.4, RED, INK, 1.6)


@frame(M, "icon_heart_off.png", 16, 15)
def icon_heart_off():
    return heart(8, 7.9, 14.4, "#d8d2cc", INK, 1.6, gloss=False)


@frame(M, "main_frame_pause.png", 36, 36)
def main_frame_pause():
    return round_button(36, BLUE, icon_pause(18, 16.8, 13, WHITE, 1.6))


@frame(M, "main_coin.png", 20, 20)
def main_coin():
    return coin(10, 10, 9.6)


@frame(M, "main_effectcircle.png", 96, 96)
def main_effectcircle():
    # Drawn white: the play field tints it and fades it at a stroke contact.
    return (circle(48, 48, 44, None, WHITE, 6) + circle(48, 48, 35, None, WHITE, 2, opacity=0.7)
            + circle(48, 48, 44, WHITE, opacity=0.18))


@frame(M, "main_burst_1.png", 80, 80)
def main_burst_1():
    out = poly(star_points(40, 40, 27, 15, 12, -90), YELLOW, INK, 2.2)
    out += poly(star_points(40, 40, 15, 9, 12, -75), WHITE)
    for i in range(6):
        a = math.radians(i * 60 + 30)
        out += circle(40 + 34 * math.cos(a), 40 + 34 * math.sin(a), 3, ORANGE, INK, 1.4)
    return out


@frame(M, "main_burst_2.png", 80, 80)
def main_burst_2():
    out = circle(40, 40, 26, None, WHITE, 3, opacity=0.7)
    for i in range(8):
        a = math.radians(i * 45 + 10)
        x, y = 40 + 30 * math.cos(a), 40 + 30 * math.sin(a)
        out += (star(x, y, 7, YELLOW, INK, 1.4) if i % 2 == 0
                else circle(x, y, 4, ORANGE, INK, 1.4))
    out += sparkle(40, 40, 10, WHITE, opacity=0.8)
    return out


@frame(M, "main_box.png", 48, 48)
def main_box():
    # The body is 28 points square: at the enemy's 0.75 scale that is close to the
    # collision box (the box sprite inset by 7.5 points a side); the spikes are extra.
    out = poly(star_points(24, 24, 23, 14, 8, -90), "#5b4b73", INK, 2)
    out += rrect(10, 10, 28, 28, 7, RED, INK, 2.2)
    out += rrect(12.5, 12, 23, 6, 3, WHITE, opacity=0.3)
    for ex in (18.5, 29.5):
        out += ellipse(ex, 25, 3.4, 3.8, WHITE, INK, 1.2) + circle(ex + (0.8 if ex < 24 else -0.8), 26, 1.7, INK)
    out += path("M14.5,19.5 L21.5,22.5 M33.5,19.5 L26.5,22.5", None, INK, 2)
    out += path("M20,33 Q24,30.5 28,33", None, INK, 1.6)
    return out


@frame(M, "main_maru.png", 12, 12)
def main_maru():
    return circle(6, 6, 4.6, WHITE, INK, 1.8) + circle(6, 6, 1.6, RED)


@frame(M, "enemy_line.png", 32, 6)
def enemy_line():
    # Stretched along the enemy's path, so nothing in it may depend on its length.
    return (f'<rect x="0" y="1.2" width="32" height="3.6" fill="{INK}" opacity="0.4"/>'
            f'<rect x="0" y="2.5" width="32" height="1" fill="{WHITE}" opacity="0.75"/>')


def _ring(d):
    c = d / 2
    return (circle(c, c, c - 1.5, RED, opacity=0.07)
            + circle(c, c, c - 1.5, None, INK, 2.4, opacity=0.45)
            .replace("/>", f' stroke-dasharray="{6 + d / 40:.1f} 5"/>')
            + circle(c, c, c * 0.55, None, INK, 1.2, opacity=0.15)
            + circle(c, c, 4, WHITE, INK, 1.6))


# Orbit tracks for circle enemies: the box circles at half the ring's width, so the
# track runs along the frame's edge. Sizes 80, 120 and 160 points.
for _i, _d in enumerate((80, 120, 160), start=1):
    frame(M, f"enemy_ring_{_i}.png", _d, _d)(lambda d=_d: _ring(d))


# --- continue popup ------------------------------------------------------------------

@frame(M, "pop_ad_bg.png", 320, 200)
def pop_ad_bg():
    # The buttons sit in the lower third (their row's centre is one button height above
    # the panel's bottom), so the message stays in the top two thirds.
    out = rrect(1.5, 1.5, 317, 197, 20, "#fff8e8", INK, 3)
    out += rrect(12, 12, 296, 40, 14, ORANGE, INK, 2.2)
    out += rrect(18, 15, 284, 12, 6, WHITE, opacity=0.28)
    out += text_svg("CONTINUE?", 160, 31, 18)
    out += icon_video(104, 90, 58, WHITE, 2.4)
    out += poly([(150, 80), (164, 90), (150, 100)], YELLOW, INK, 2)
    out += heart(204, 91, 50, RED, INK, 2.6)
    out += text_svg("+1", 240, 72, 14, fill=GREEN)
    out += text_svg("WATCH A VIDEO", 160, 126, 10, fill=WHITE)
    return out


@frame(M, "pop_btn_no.png", 110, 42)
def pop_btn_no():
    return button(110, 42, "#9aa5b8", text_svg("NO", 55, face_centre(42), 16))


@frame(M, "pop_btn_yes.png", 110, 42)
def pop_btn_yes():
    fc = face_centre(42)
    return button(110, 42, GREEN, icon_play(26, fc, 16, WHITE, 1.8) + text_svg("YES", 68, fc, 16))


# --- pause menu ----------------------------------------------------------------------

@frame(M, "pause_btn_title.png", 96, 96)
def pause_btn_title():
    return button(96, 96, ORANGE, icon_house(48, 38, 38, WHITE, 2.2) + text_svg("TITLE", 48, 73, 13),
                  radius=22)


@frame(M, "pause_btn_back.png", 96, 96)
def pause_btn_back():
    return button(96, 96, GREEN, icon_play(50, 38, 36, WHITE, 2.2) + text_svg("PLAY", 48, 73, 13),
                  radius=22)


# --- loading screen ------------------------------------------------------------------

@frame(M, "loading_gauge_1.png", 200, 24)
def loading_gauge_1():
    # The bar (192 x 16) is laid over the middle of this frame, 4 points in on every side.
    return rrect(1.2, 1.2, 197.6, 21.6, 10.8, WHITE, INK, 2.4) + rrect(4, 4, 192, 16, 8, "#e3e3ea")


@frame(M, "loading_gauge.png", 192, 16)
def loading_gauge():
    return (rrect(0, 0, 192, 16, 8, darker(GREEN, 0.15)) + rrect(0, 0, 192, 12.5, 6.25, GREEN)
            + rrect(6, 2.5, 180, 4, 2, WHITE, opacity=0.35))


def _loading_line():
    d = "M14,74 L106,60"
    return path(d, None, INK, 9) + path(d, None, WHITE, 5)


# The picture is no taller than its drawing: the caption sits one picture height above the
# picture's centre, so spare height here would push it off the top on wide phones.
@frame(M, "loading_img_1.png", 120, 84)
def loading_img_1():
    out = _loading_line()
    out += path("M52,48 L52,56 M60,50 L60,60 M68,48 L68,56", None, INK, 2.2, opacity=0.35)
    out += ball(1, 60, 22, 17, uid="ld1")
    return out


@frame(M, "loading_img_2.png", 120, 84)
def loading_img_2():
    out = _loading_line()
    for x0, y0, x1, y1 in ((28, 50, 20, 42), (92, 46, 100, 38), (60, 32, 60, 23)):
        out += path(f"M{x0},{y0} L{x1},{y1}", None, INK, 6) + path(
            f"M{x0},{y0} L{x1},{y1}", None, YELLOW, 3)
    squash = ball(1, 60, 52, 17, uid="ld2")
    return out + f'<g transform="translate(60,54) scale(1.22,0.8) translate(-60,-54)">{squash}</g>'


@frame(M, "loading_text.png", 170, 28)
def loading_text():
    return text_svg("GET READY", 85, 13.5, 16)


@frame(M, "loading_btn_ok.png", 110, 42)
def loading_btn_ok():
    return button(110, 42, GREEN, text_svg("OK", 55, face_centre(42), 17))
