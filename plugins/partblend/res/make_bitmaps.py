#!/usr/bin/env python3
"""Writes the mixer's button faces (24-bit BMP, 41 x 16 each): MUTE and SOLO, off, on and held
down. The panes write the label over the face."""
import os
import sys

# The piano roll's writer of 24-bit bitmaps.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../piano/res"))
from make_bitmaps import bmp  # noqa: E402

W, H = 41, 16
PANEL = (60, 63, 74)
MUTE, SOLO = (220, 70, 60), (240, 200, 60)


def face(fill, pressed):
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
for name, lit in (('mute', MUTE), ('solo', SOLO)):
    bmp(name + '_off.bmp', W, H, face(PANEL, False))
    bmp(name + '_on.bmp', W, H, face(lit, False))
    bmp(name + '_down.bmp', W, H, face(half(lit), True))
