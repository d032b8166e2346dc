#!/usr/bin/env python3
"""Writes the mixer's control pictures (24-bit BMP): the MUTE and SOLO faces (34 x 11, the label
in the picture), each off, on and held down, the faders' tracks (14 x 121) and thumbs (14 x 31),
the knobs' film strips (31 pictures of 34 x 35), the meter (8 x 97), the set menu button, and the
pictures behind a strip (54 x 426, normal and selected) and behind the master section (90 x 442),
the port selector's box (281 x 23) with its arrow held down and let go (24 x 23), and the tool bar's
six images (16 x 15 each)."""
import os
import sys

# The piano roll's writer of 24-bit bitmaps.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../piano/res"))
from make_bitmaps import bmp  # noqa: E402

H = 11
PANEL = (60, 63, 74)
MUTE, SOLO = (220, 70, 60), (240, 200, 60)


def face(W, fill, pressed, H=H):
    light, dark = (tuple(min(255, c + 60) for c in fill), tuple(c // 3 for c in fill))
    if pressed:
        light, dark = dark, light

    def pixel(x, y):
        if x == 0 or y == 0:
            return light
        if x == W - 1 or y == H - 1:
            return dark
        return fill
    return pixel


# The labels, in capitals five pixels wide and seven high ('#' lit), a pixel apart.
GLYPHS = {
    'M': ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    'U': ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'T': ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    'E': ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    'S': [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    'O': [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'L': ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
}
W = 34


def labelled(label, fill, pressed, ink):
    edge = face(W, fill, pressed)
    width = 6 * len(label) - 1
    left, top = (W - width) // 2 + (1 if pressed else 0), (H - 7) // 2 + (1 if pressed else 0)

    def pixel(x, y):
        gx, gy = x - left, y - top
        if 0 <= gy < 7 and 0 <= gx < width and gx % 6 < 5 and GLYPHS[label[gx // 6]][gy][gx % 6] == '#':
            return ink
        return edge(x, y)
    return pixel


half = lambda c: tuple(v // 2 for v in c)
LABEL, DARK_LABEL = (225, 225, 230), (20, 20, 20)
for name, lit in (('mute', MUTE), ('solo', SOLO)):
    label = name.upper()
    bmp(name + '_off.bmp', W, H, labelled(label, PANEL, False, LABEL))
    bmp(name + '_on.bmp', W, H, labelled(label, lit, False, DARK_LABEL))
    bmp(name + '_down.bmp', W, H, labelled(label, half(lit), True, LABEL))

# The faders (the control draws them): the track on the panel, 14 x 121 (the thumb's centre
# travels 90 rows from row 15), and on the selected strip's panel; the thumb, 14 x 31, with its
# mark at row 15, and the thumb of the current fader, marked in green.
FW, FH, TH = 14, 121, 31
TRACK = (20, 20, 24)
SELECTED = (80, 84, 100)
for name, back in (('fader.bmp', PANEL), ('fader_selected.bmp', SELECTED)):
    bmp(name, FW, FH, lambda x, y, back=back: TRACK if 5 <= x < 9 and TH // 2 <= y <= FH - 1 - TH // 2 else back)
bmp('thumb.bmp', FW, TH, lambda x, y: (255, 128, 64) if y == TH // 2 else (200, 200, 205))
bmp('thumb_focus.bmp', FW, TH, lambda x, y: (0, 255, 0) if y == TH // 2 else (230, 230, 235))

# The knobs (the control draws them): film strips of 31 pictures of 34 x 35, the top one turned
# furthest right (the largest values, at five o'clock), the last furthest left (seven o'clock):
# a face with its rim and its orange mark from the centre; on the strip's panel, on the selected
# strip's, and the current knob's (its rim green, on the selected strip).
import math  # noqa: E402
KW, KH, KN, KR = 34, 35, 31, 11
# The point the knob turns around, as the control has it.
KX, KY = 22, 19
DIM, ACCENT = (130, 132, 140), (255, 128, 64)


def knob(back, rim):
    def pixel(x, y):
        f, y0 = y // KH, y % KH
        turned = (KN - 1 - f) / (KN - 1)
        angle = math.radians(225.0 - 270.0 * turned)
        dx, dy = x - KX, y0 - KY
        dist = math.hypot(dx, dy)
        # The mark: within a pixel of the line from the centre to two pixels inside the rim.
        tx, ty = math.cos(angle), -math.sin(angle)
        along = dx * tx + dy * ty
        if 0 <= along <= KR - 2 and abs(dx * ty - dy * tx) <= 1.0:
            return ACCENT
        if dist <= KR - 1:
            return PANEL
        if dist <= KR:
            return rim
        return back
    return pixel


for name, back, rim in (('knob.bmp', PANEL, DIM), ('knob_selected.bmp', SELECTED, DIM),
                        ('knob_focus.bmp', SELECTED, (0, 255, 0))):
    bmp(name, KW, KH * KN, knob(back, rim))

# The level meter (8 x 97: 32 levels of 3 rows, the lowest row lit with any level): lit, and
# unlit as the fader's track.
bmp('meter_lit.bmp', 8, 97, lambda x, y: (90, 220, 110))
bmp('meter_unlit.bmp', 8, 97, lambda x, y: TRACK)

# The master's set menu button (16 x 16): a face with a downward arrow, and held down.
SW = 16


def menu_button(pressed):
    edge = face(SW, PANEL, pressed, SW)

    def pixel(x, y):
        # The arrow: rows 6..9, narrowing to its point.
        row = y - 6
        if 0 <= row <= 3 and abs(x - 7.5) <= 4 - row:
            return (225, 225, 230)
        return edge(x, y)
    return pixel


bmp('set_menu.bmp', SW, SW, menu_button(False))
bmp('set_menu_down.bmp', SW, SW, menu_button(True))

# Behind a strip (54 x 426): its panel right of a one-pixel gap to the strip before; the selected
# strip's panel lighter.
GAP = (44, 46, 54)
for name, back in (('strip.bmp', PANEL), ('strip_selected.bmp', SELECTED)):
    bmp(name, 54, 426, lambda x, y, back=back: GAP if x == 0 else back)

# Behind the master section (90 x 442): its panel, with a dark title box for the set's name
# around (10, 13)-(68, 24).
TITLE = (24, 24, 28)
bmp('master.bmp', 90, 442, lambda x, y: TITLE if 8 <= x < 70 and 11 <= y < 26 else PANEL)

# The port selector: a dark box for the port's name, its arrow button at the right (24 x 23,
# from x 257), and the button alone held down and let go.
AW, AH, AX = 24, 23, 257
arrow_up, arrow_down = face(AW, PANEL, False, AH), face(AW, PANEL, True, AH)


def arrow(edge, pressed):
    def pixel(x, y):
        row = y - 9 - (1 if pressed else 0)
        if 0 <= row <= 3 and abs(x - 11.5 - (1 if pressed else 0)) <= 4 - row:
            return (225, 225, 230)
        return edge(x, y)
    return pixel


bmp('port_box.bmp', 281, AH, lambda x, y: arrow(arrow_up, False)(x - AX, y) if x >= AX else TITLE)
bmp('port_arrow_down.bmp', AW, AH, arrow(arrow_down, True))
bmp('port_arrow_up.bmp', AW, AH, arrow(arrow_up, False))

# The tool bar's images, 16 x 15 each on the button face's grey, drawn as shapes: Setting (two
# sliders), Automation Read (an arrow into a box), Automation Write (a pen over a line), Get (an
# arrow down to a line), Insert (a plus) and Transmit Parameters (an arrow to the right).
FACE, INK = (192, 192, 192), (0, 0, 0)


def arrow_right(x, y, tip=12, mid=7):
    return (x < tip - 4 and abs(y - mid) <= 1) or (tip - 4 <= x <= tip and abs(y - mid) <= tip - x)


SHAPES = [
    lambda x, y: y in (5, 11) or (6 <= x <= 7 and 3 <= y <= 7) or (10 <= x <= 11 and 9 <= y <= 13),
    lambda x, y: ((x in (2, 11) and 1 <= y <= 10) or (y in (1, 10) and 2 <= x <= 11)) or arrow_right(x, y, 9, 5),
    lambda x, y: y == 12 or (3 <= x <= 12 and 0 <= (x + y) - 12 <= 2 and y <= 10),
    lambda x, y: y == 13 or arrow_right(y, x, 11, 7),
    lambda x, y: (6 <= x <= 8 and 2 <= y <= 12) or (2 <= x <= 12 and 6 <= y <= 8),
    lambda x, y: arrow_right(x, y, 12, 7),
]
bmp('toolbar.bmp', 16 * len(SHAPES), 15, lambda x, y: INK if SHAPES[x // 16](x % 16, y) else FACE)
