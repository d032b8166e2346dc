#!/usr/bin/env python3
"""Writes the mixer's button faces (24-bit BMP): the strips' MUTE and SOLO (41 x 16) and the
master's ALL MUTE and ALL SOLO (84 x 16), each off, on and held down (the label is written over
the face), and the faders' tracks and thumbs."""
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
