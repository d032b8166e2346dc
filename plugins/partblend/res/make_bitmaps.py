#!/usr/bin/env python3
"""Writes the mixer's button faces (24-bit BMP): the strips' MUTE and SOLO (41 x 16) and the
master's ALL MUTE and ALL SOLO (84 x 16), each off, on and held down. The panes write the label
over the face."""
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
