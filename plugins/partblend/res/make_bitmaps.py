#!/usr/bin/env python3
"""Writes the mixer's button faces (24-bit BMP): the strips' MUTE and SOLO (41 x 16) and the
master's ALL MUTE and ALL SOLO (84 x 16), each off, on and held down (the label is written over
the face), the faders' tracks and thumbs, the knobs' film strips and the meter."""
import os
import sys

# The piano roll's writer of 24-bit bitmaps.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../piano/res"))
from make_bitmaps import bmp  # noqa: E402

H = 16
PANEL = (60, 63, 74)
MUTE, SOLO = (220, 70, 60), (240, 200, 60)


def face(W, fill, pressed):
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


half = lambda c: tuple(v // 2 for v in c)
for prefix, W in (('', 41), ('all_', 84)):
    for name, lit in (('mute', MUTE), ('solo', SOLO)):
        bmp(prefix + name + '_off.bmp', W, H, face(W, PANEL, False))
        bmp(prefix + name + '_on.bmp', W, H, face(W, lit, False))
        bmp(prefix + name + '_down.bmp', W, H, face(W, half(lit), True))

# The faders (the control draws them): the track on the panel, 22 x 137 (the thumb's centre
# travels 127 rows from row 5), and on the selected strip's panel; the thumb, 22 x 10, with its
# mark at row 5, and the thumb of the current fader, marked in green.
FW, FH, TH = 22, 137, 10
TRACK = (20, 20, 24)
SELECTED = (80, 84, 100)
for name, back in (('fader.bmp', PANEL), ('fader_selected.bmp', SELECTED)):
    bmp(name, FW, FH, lambda x, y, back=back: TRACK if 9 <= x < 13 and TH // 2 <= y <= FH - TH // 2 else back)
bmp('thumb.bmp', FW, TH, lambda x, y: (255, 128, 64) if y == TH // 2 else (200, 200, 205))
bmp('thumb_focus.bmp', FW, TH, lambda x, y: (0, 255, 0) if y == TH // 2 else (230, 230, 235))

# The knobs (the control draws them): film strips of 31 pictures of 26 x 25, the top one turned
# furthest right (the largest values, at five o'clock), the last furthest left (seven o'clock):
# a face with its rim and its orange mark from the centre; on the strip's panel, on the selected
# strip's, and the current knob's (its rim green, on the selected strip).
import math  # noqa: E402
KW, KH, KN, KR = 26, 25, 31, 12
DIM, ACCENT = (130, 132, 140), (255, 128, 64)


def knob(back, rim):
    def pixel(x, y):
        f, y0 = y // KH, y % KH
        turned = (KN - 1 - f) / (KN - 1)
        angle = math.radians(225.0 - 270.0 * turned)
        dx, dy = x - 13, y0 - 12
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

# The level meter (4 x 96: 32 levels of 3 rows): lit, and unlit as the fader's track.
bmp('meter_lit.bmp', 4, 96, lambda x, y: (90, 220, 110))
bmp('meter_unlit.bmp', 4, 96, lambda x, y: TRACK)

# The master's set menu button (16 x 16): a face with a downward arrow, and held down.
SW = 16


def menu_button(pressed):
    edge = face(SW, PANEL, pressed)

    def pixel(x, y):
        # The arrow: rows 6..9, narrowing to its point.
        row = y - 6
        if 0 <= row <= 3 and abs(x - 7.5) <= 4 - row:
            return (225, 225, 230)
        return edge(x, y * H // SW)
    return pixel


bmp('set_menu.bmp', SW, SW, menu_button(False))
bmp('set_menu_down.bmp', SW, SW, menu_button(True))
