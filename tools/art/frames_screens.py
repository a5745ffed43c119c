"""Frames of the help card, the house advertisement, the gacha and ball selection
(select_gacha: both open over the title and the result screen, so they live in a sheet
that stays loaded) and the result screen (ending_gameimage)."""

import math

from balls import ball, ball_frame
from frames_main import main_box
from lettering import INK, text_svg
from registry import frame
from roster import NUMBERS
from scenery import cloud, confetti, hills, sky, sunburst
from svgkit import (BLUE, GOLD, GOLD_DARK, GREEN, ORANGE, PINK, PURPLE, RED, TEAL, WHITE,
                    YELLOW, button, circle, coin, darker, ellipse, face_centre, icon_arrow_left,
                    icon_arrow_right, icon_capsule, icon_check, icon_cross, icon_hand,
                    icon_house, icon_lock, icon_retry, icon_share, lighter, path, poly,
                    round_button, rrect, sparkle, star)


def _panel(w, h, header, colour, title):
    out = rrect(1.5, 1.5, w - 3, h - 3, 20, "#fff8e8", INK, 3)
    out += rrect(12, 12, w - 24, header, 14, colour, INK, 2.2)
    out += rrect(18, 15, w - 36, header * 0.3, header * 0.15, WHITE, opacity=0.28)
    out += text_svg(title, w / 2, 12 + header / 2, header * 0.42)
    return out


# --- help card (help_gameimage) -------------------------------------------------------

@frame("help", "help_bg.png", 380, 210)
def help_bg():
    # The start-card button sits over the bottom 45 points; the three steps stay above it.
    out = _panel(380, 210, 36, GREEN, "HOW TO PLAY")
    for i in range(3):
        x = 20 + i * 116
        out += rrect(x, 56, 108, 84, 12, "#e3f5ff", INK, 1.8)
    # 1: draw a line under the ball
    out += ball(1, 74, 78, 11, uid="h1")
    out += path("M36,118 L104,102", None, INK, 6) + path("M36,118 L104,102", None, WHITE, 3)
    out += f'<g transform="translate(88,104) scale(0.62)">{icon_hand(0, 0, 36, WHITE, 2.6)}</g>'
    # 2: the ball bounces off it
    out += path("M156,122 L220,108", None, INK, 6) + path("M156,122 L220,108", None, WHITE, 3)
    out += path("M160,64 Q172,90 184,112 Q196,86 208,76", None, INK, 2, opacity=0.5).replace(
        "/>", ' stroke-dasharray="3 3"/>')
    out += poly([(204, 72), (214, 70), (210, 80)], INK, opacity=0.5)
    out += ball(1, 216, 70, 10, uid="h2")
    out += star(184, 113, 5, YELLOW, INK, 1.2)
    # 3: avoid spikes, take coins
    out += f'<g transform="translate(256,66) scale(0.95)">{main_box()}</g>'
    out += coin(320, 86, 10) + coin(342, 100, 8)
    out += icon_cross(278, 126, 8, RED, 1.4)
    out += icon_check(331, 126, 10, GREEN, 1.4)
    for i, caption in enumerate(("DRAW A LINE", "BOUNCE", "AVOID + COLLECT")):
        out += text_svg(caption, 74 + i * 116, 152, 8.5, fill=WHITE, max_width=104)
    return out


@frame("help", "help_btn_next.png", 150, 32)
def help_btn_next():
    return button(150, 32, ORANGE, text_svg("TAP TO START", 75, face_centre(32), 11, max_width=128),
                  radius=16)


@frame("help", "tutorial_line.png", 120, 10)
def tutorial_line():
    return path("M5,5 L115,5", None, INK, 8) + path("M5,5 L115,5", None, WHITE, 4.5)


@frame("help", "tutorial_finger.png", 36, 44)
def tutorial_finger():
    # The finger tip is near the top, left of centre: the animation slides the sprite
    # along the line with the tip just below it.
    return icon_hand(19.5, 22, 36, WHITE, 2.2)


# --- house advertisement (housead_image) ----------------------------------------------

@frame("housead", "ad_pop.png", 360, 220)
def ad_pop():
    # Bottom-left stays plain: the install label is laid over it.
    out = _panel(360, 220, 38, BLUE, "MORE GAMES")
    out += rrect(18, 58, 324, 108, 12, "#bfe9ff", INK, 2)
    out += '<clipPath id="art"><rect x="19" y="59" width="322" height="106" rx="11"/></clipPath>'
    out += '<g clip-path="url(#art)">'
    out += hills(360, 166, 150, 8, ((2, 1.0),), "#8fdc9c")
    out += cloud(70, 84, 12, WHITE) + cloud(290, 78, 10, WHITE)
    for i, (colour, x, y) in enumerate(((RED, 120, 126), (YELLOW, 150, 126), (BLUE, 135, 102),
                                        (GREEN, 190, 126), (PURPLE, 190, 102))):
        out += rrect(x, y, 28, 24, 5, colour, INK, 2)
        out += circle(x + 9, y + 10, 1.8, INK) + circle(x + 19, y + 10, 1.8, INK)
        out += path(f"M{x + 9},{y + 15} Q{x + 14},{y + 19} {x + 19},{y + 15}", None, INK, 1.4)
    out += "</g>"
    out += poly([(p[0], p[1]) for p in _burst_points(300, 118, 30, 22, 14)], YELLOW, INK, 2)
    out += text_svg("FREE!", 300, 118, 10)
    out += text_svg("TAP TO PLAY", 262, 190, 10, fill=ORANGE)
    return out


def _burst_points(cx, cy, r_out, r_in, n):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.pi * i / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


@frame("housead", "ad_btn_install.png", 120, 36)
def ad_btn_install():
    return button(120, 36, GREEN, text_svg("INSTALL", 60, face_centre(36), 13), radius=18)


@frame("housead", "ad_btn_close.png", 32, 32)
def ad_btn_close():
    return round_button(32, RED, icon_cross(16, 14.8, 9, WHITE, 1.4))


# --- gacha and ball selection (select_gacha) -----------------------------------------

G = "select_gacha"
FLOOR_Y = 240  # the machine's base stands here (its body is 200 high at 0.55 of the height)


@frame(G, "gacha_back.png", 760, 320)
def gacha_back():
    out = sky(760, 320, "#c3a6ff", "#ffd0ea")
    out += sunburst(380, 144, 520, 28, WHITE, opacity=0.16)
    out += confetti(760, 320, 60, [YELLOW, WHITE, PINK, TEAL], seed=3, y_range=(8, 230),
                    avoid=(250, 20, 510, 250))
    out += f'<rect x="-2" y="{FLOOR_Y}" width="764" height="90" fill="#f1e3ff"/>'
    out += f'<rect x="-2" y="{FLOOR_Y}" width="764" height="2.4" fill="{INK}"/>'
    for x in range(0, 760, 40):
        out += f'<rect x="{x}" y="{FLOOR_Y + 14}" width="20" height="3" rx="1.5" fill="#dcc6fb"/>'
    return out


@frame(G, "gacha_btn_back.png", 84, 40)
def gacha_btn_back():
    fc = face_centre(40)
    return button(84, 40, BLUE, icon_arrow_left(18, fc, 14, WHITE, 1.6)
                  + text_svg("BACK", 51, fc, 11))


@frame(G, "gacha_text_1.png", 36, 44)
def gacha_text_1():
    # Shown left of the machine: "tap" and an arrow pointing at it.
    return text_svg("TAP", 18, 10, 9, fill=YELLOW) + icon_arrow_right(18, 31, 24, YELLOW, 2)


@frame(G, "gacha_text_2.png", 130, 70)
def gacha_text_2():
    # Upper row: the coin total, a right-aligned label whose centre the screen puts one
    # label height (about 21.7 points at its 15-point size) above the plate's centre; its
    # digits then run from 9.5 to 19.5 points below the top, so the coin sits on that line
    # and the plate is tall enough to keep them clear of the border. Lower row: the price
    # label starts at 38 % of the width, a quarter of the height up from the bottom.
    out = rrect(1.2, 1.2, 127.6, 67.6, 12, WHITE, INK, 2.4)
    out += rrect(1.2 + 1.2, 34, 125.2, 33.6, 10.5, "#fff3c4")
    out += rrect(6, 32.6, 118, 1.6, 0.8, INK, opacity=0.2)
    out += coin(16, 14.5, 9)
    out += icon_capsule(16, 52.5, 17, RED, WHITE, 1.5)
    out += coin(104, 52.5, 7)
    return out


@frame(G, "gacha_text_3.png", 200, 40)
def gacha_text_3():
    return (text_svg("NEW BALL!", 100, 20, 20, fill=YELLOW)
            + sparkle(10, 10, 7, WHITE, INK, 1.2) + sparkle(190, 30, 6, WHITE, INK, 1.2))


CAPSULE_COLOURS = (RED, YELLOW, BLUE, GREEN, PINK, ORANGE, PURPLE, TEAL, RED)


def _machine(jiggle):
    """The capsule machine; `jiggle` rotates and shakes the capsules in the globe."""
    out = ""
    # base
    out += rrect(18, 96, 124, 100, 18, darker(RED, 0.25), INK, 3)
    out += rrect(19.5, 97.5, 121, 90, 16.5, RED)
    out += rrect(28, 106, 104, 10, 5, WHITE, opacity=0.25)
    out += star(34, 170, 6, YELLOW, INK, 1.3) + star(126, 170, 6, YELLOW, INK, 1.3)
    out += rrect(114, 116, 8, 20, 4, INK) + rrect(116, 118, 4, 16, 2, "#6b6b6b")
    out += circle(80, 134, 21, darker(RED, 0.35), INK, 2.4) + circle(80, 134, 16, "#ffd9d9", INK, 1.6)
    out += rrect(54, 162, 52, 26, 9, INK) + rrect(59, 167, 42, 16, 6, "#5a2a2a")
    # globe with capsules
    out += '<clipPath id="globe"><circle cx="80" cy="58" r="52"/></clipPath>'
    out += circle(80, 58, 52, "#e3f6ff")
    out += '<g clip-path="url(#globe)">'
    angle, dx = jiggle
    spots = [(52, 88), (80, 92), (108, 88), (40, 64), (66, 68), (94, 66), (120, 62),
             (56, 42), (84, 40), (108, 38), (70, 18), (96, 16)]
    inner = ""
    for i, (x, y) in enumerate(spots):
        colour = CAPSULE_COLOURS[i % len(CAPSULE_COLOURS)]
        inner += f'<g transform="rotate({(i * 47 + angle * 3) % 360} {x} {y})">'
        inner += icon_capsule(x, y, 24, colour, WHITE, 2)
        inner += "</g>"
    out += f'<g transform="translate({dx},{abs(dx) * 0.6}) rotate({angle} 80 58)">{inner}</g>'
    out += "</g>"
    out += path("M44,30 A44,44 0 0 1 86,12", None, WHITE, 5, opacity=0.75)
    out += circle(80, 58, 52, None, INK, 3)
    out += rrect(26, 92, 108, 14, 7, YELLOW, INK, 2.4)
    return out


for _i, _j in enumerate(((0, 0), (9, -2.5), (-8, 2.5)), start=1):
    frame(G, f"gacha_body_{_i}.png", 160, 200)(lambda j=_j: _machine(j))


@frame(G, "gacha_handle.png", 44, 44)
def gacha_handle():
    # Sits on the machine's socket and turns 90 degrees when a draw starts.
    return (circle(22, 22, 15, WHITE, INK, 2.4) + rrect(4, 16.5, 36, 11, 5.5, YELLOW, INK, 2.2)
            + circle(22, 22, 4.5, ORANGE, INK, 1.6))


@frame(G, "gacha_effect.png", 260, 260)
def gacha_effect():
    # White-gold rays that fade outward; turned slowly behind the prize.
    out = ('<radialGradient id="glow" cx="130" cy="130" r="130" gradientUnits="userSpaceOnUse">'
           '<stop offset="0" stop-color="#fff6b0" stop-opacity="1"/>'
           '<stop offset="0.45" stop-color="#ffe27a" stop-opacity="0.75"/>'
           '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient>')
    rays = ""
    for i in range(16):
        a0 = math.radians(i * 22.5)
        a1 = a0 + math.radians(11)
        rays += poly([(130, 130), (130 + 140 * math.cos(a0), 130 + 140 * math.sin(a0)),
                      (130 + 140 * math.cos(a1), 130 + 140 * math.sin(a1))])
    rays = rays.replace(' fill="none"', "")
    out += f'<g fill="url(#glow)">{rays}</g>'
    out += circle(130, 130, 60, "url(#glow)")
    return out


GACHA_BALL_SIZE = 72  # shown full size inside the opened capsule

for _n in NUMBERS:
    frame(G, f"gacha_ball_{_n}.png", GACHA_BALL_SIZE, GACHA_BALL_SIZE)(
        lambda n=_n: ball_frame(n, GACHA_BALL_SIZE, uid=f"gb{n}"))


def _half(left, colour, rim, glints=False):
    # The capsule is a 100-point ball split down the middle; each half is 50 x 100, with
    # its straight edge on the frame's inner side so the two halves meet exactly.
    if left:
        shell = "M50,2 A48,48 0 0 0 50,98 Z"
        band = "M50,2 L50,98"
        gx = 24
    else:
        shell = "M0,2 A48,48 0 0 1 0,98 Z"
        band = "M0,2 L0,98"
        gx = 20
    out = path(shell, colour, INK, 3)
    out += path(band, None, rim, 6) + path(band, None, INK, 2.4)
    out += ellipse(gx, 26, 8, 5, WHITE, opacity=0.7, rotate=-40 if left else 40)
    if glints:
        out += sparkle(20, 62, 7, WHITE, INK, 1.1) + sparkle(34, 80, 4.5, WHITE, INK, 0.9)
    return out


@frame(G, "gacha_hit_1.png", 50, 100)
def gacha_hit_1():
    return _half(True, RED, darker(RED, 0.25))


@frame(G, "gacha_hit_2.png", 50, 100)
def gacha_hit_2():
    # The rare prizes (the roster's rare balls) come in a gold capsule.
    return _half(True, GOLD, GOLD_DARK, glints=True)


@frame(G, "gacha_hit_3.png", 50, 100)
def gacha_hit_3():
    return _half(False, "#eef6ff", "#c9d6e8")


@frame(G, "gacha_btn_close.png", 100, 42)
def gacha_btn_close():
    return button(100, 42, GREEN, text_svg("OK", 50, face_centre(42), 17))


@frame(G, "select_text.png", 200, 36)
def select_text():
    return text_svg("SELECT BALL", 100, 18, 15, max_width=190)


@frame(G, "select_choice.png", 32, 40)
def select_choice():
    # A pin whose tip is the sprite's anchor (0.65, 0.05): it points at a cell's corner.
    tip = (20.8, 38.0)
    cx, cy, r = 15.0, 14.5, 12.5
    # Tangents from the tip to the head make a smooth teardrop.
    dx, dy = tip[0] - cx, tip[1] - cy
    dist, towards = math.hypot(dx, dy), math.atan2(dy, dx)
    half = math.acos(r / dist)
    p1 = (cx + r * math.cos(towards + half), cy + r * math.sin(towards + half))
    p2 = (cx + r * math.cos(towards - half), cy + r * math.sin(towards - half))
    d = (f"M{tip[0]},{tip[1]} L{p1[0]:.2f},{p1[1]:.2f} "
         f"A{r},{r} 0 1 1 {p2[0]:.2f},{p2[1]:.2f} Z")
    return path(d, YELLOW, INK, 2.2) + icon_check(cx, cy, 11, WHITE, 1.5)


@frame(G, "select_frame_1.png", 72, 72)
def select_frame_1():
    return rrect(2, 2, 68, 68, 14, WHITE, INK, 2.6) + rrect(7, 7, 58, 58, 10, "#e6f4ff")


@frame(G, "select_frame_2.png", 72, 72)
def select_frame_2():
    return (rrect(2, 2, 68, 68, 14, "#cfcfd6", INK, 2.6) + rrect(7, 7, 58, 58, 10, "#c0c0c8")
            + icon_lock(36, 34, 30, "#8a8a94", 2))


# --- result screen (ending_gameimage) --------------------------------------------------

E = "ending"


@frame(E, "result_back.png", 760, 320)
def result_back():
    # The score and buttons sit on the right; the left shows a finish flag on a hill.
    out = sky(760, 320, "#4fbaf0", "#a8e4ff")
    out += sunburst(560, 150, 600, 32, WHITE, opacity=0.1)
    out += cloud(120, 60, 20, WHITE, 0.9) + cloud(400, 36, 14, WHITE, 0.7) + cloud(690, 290, 16, WHITE, 0.5)
    out += confetti(760, 320, 40, [YELLOW, WHITE, PINK, "#7dffb2"], seed=11, y_range=(10, 120),
                    size=5)
    out += ellipse(190, 360, 240, 110, "#6fcf4a", INK, 2.6)
    out += ellipse(190, 362, 226, 96, "#5fc23d")
    out += rrect(238, 150, 5, 110, 2.5, "#f4f4f4", INK, 2)
    squares = ""
    for row in range(4):
        for col in range(6):
            if (row + col) % 2 == 0:
                squares += f'<rect x="{243 + col * 8}" y="{152 + row * 8}" width="8" height="8" fill="{INK}"/>'
    out += f'<rect x="243" y="152" width="48" height="32" fill="{WHITE}"/>' + squares
    out += rrect(243, 152, 48, 32, 1, None, INK, 2)
    out += circle(240.5, 148, 5, YELLOW, INK, 1.8)
    out += ball(1, 168, 228, 30, uid="rb")
    out += star(110, 200, 8, YELLOW, INK, 1.6) + star(310, 228, 6, YELLOW, INK, 1.4)
    return out


def _result_button(colour, icon, text):
    return button(56, 56, colour, icon + text_svg(text, 28, 42, 7, max_width=46), radius=14)


@frame(E, "result_btn_title.png", 56, 56)
def result_btn_title():
    return _result_button(ORANGE, icon_house(28, 21, 22, WHITE, 1.8), "TITLE")


@frame(E, "result_btn_select.png", 56, 56)
def result_btn_select():
    return _result_button(BLUE, ball(3, 28, 21, 11, uid="rsel", outline=1.8), "BALLS")


@frame(E, "result_btn_gacha.png", 56, 56)
def result_btn_gacha():
    return _result_button(PURPLE, icon_capsule(28, 21, 22, RED, WHITE, 1.8), "GACHA")


@frame(E, "result_btn_share.png", 56, 56)
def result_btn_share():
    return _result_button(TEAL, icon_share(28, 21, 22, WHITE, 1.8), "SHARE")


@frame(E, "result_btn_replay.png", 200, 56)
def result_btn_replay():
    fc = face_centre(56)
    return button(200, 56, GREEN, icon_retry(40, fc, 30, WHITE, 1.8) + text_svg("RETRY", 120, fc, 20),
                  radius=18)


@frame(E, "result_icon_alert.png", 18, 18)
def result_icon_alert():
    return circle(9, 9, 8, RED, INK, 1.6) + text_svg("!", 9, 9, 9, shadow=False, outline_width=1.2)


@frame(E, "result_text.png", 150, 30)
def result_text():
    return text_svg("SCORE", 75, 14, 17, fill=YELLOW)


@frame(E, "ending_icon_coin.png", 14, 14)
def ending_icon_coin():
    return coin(7, 7, 6.8, 1.3)


__all__ = ["lighter"]
