#!/usr/bin/env python3
"""Writes the lane header's pictures into this folder (24-bit BMP): the header's face with the
name and value displays and the unpressed kind and step buttons (header.bmp), the step buttons
pressed (up_down.bmp, down_down.bmp), the kind button pressed (kind_down.bmp) and the second
value's display with its unpressed step buttons (subvalue.bmp). The places are the header's
client coordinates; the bitmap writer is the arranger's."""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ARRANGE = os.path.join(HERE, "..", "..", "arrange", "ui", "res", "make_bitmaps.py")

PANEL = (185, 193, 200)
LIGHT, SHADOW, DARK = (236, 240, 244), (112, 118, 132), (58, 62, 78)
FACE, FACE_DOWN = (204, 210, 218), (164, 171, 182)
DISPLAY, DISPLAY_RIM = (30, 34, 48), (84, 90, 106)
MARK = (48, 52, 68)

# The header's width covered by its picture (wider headers continue in the panel colour) and
# the height above which it paints it.
WIDTH, HEIGHT = 256, 126
NAME_DISPLAY = (4, 19, 71, 34)
NAME_BUTTON = (71, 19, 88, 34)
VALUE_DISPLAY = (4, 47, 50, 67)
VALUE_UP, VALUE_DOWN = (50, 46, 67, 57), (50, 57, 67, 68)
SUB_AREA = (4, 74, 71, 99)
SUB_DISPLAY = (4, 75, 50, 95)
SUB_UP, SUB_DOWN = (50, 74, 67, 85), (50, 85, 67, 96)


def inside(x, y, r):
    return r[0] <= x < r[2] and r[1] <= y < r[3]


def button(x, y, r, pressed, mark):
    """A button's pixel at (x, y) inside r: raised, or sunken with its mark moved down right."""
    w, h = r[2] - r[0], r[3] - r[1]
    u, v = x - r[0], y - r[1]
    if u == w - 1 or v == h - 1:
        return LIGHT if pressed else DARK
    if u == 0 or v == 0:
        return DARK if pressed else LIGHT
    if u == w - 2 or v == h - 2:
        return FACE_DOWN if pressed else SHADOW
    shift = 1 if pressed else 0
    return MARK if mark(u - shift, v - shift, w, h) else (FACE_DOWN if pressed else FACE)


def up_mark(u, v, w, h):
    top = h // 2 - 2
    return top <= v <= top + 3 and abs(u - (w - 1) // 2) <= v - top


def down_mark(u, v, w, h):
    top = h // 2 - 2
    return top <= v <= top + 3 and abs(u - (w - 1) // 2) <= top + 3 - v


def display(x, y, r):
    if x in (r[0], r[2] - 1) or y in (r[1], r[3] - 1):
        return DISPLAY_RIM
    return DISPLAY


def header(x, y):
    if inside(x, y, NAME_BUTTON):
        return button(x, y, NAME_BUTTON, False, down_mark)
    for r, mark in ((VALUE_UP, up_mark), (VALUE_DOWN, down_mark)):
        if inside(x, y, r):
            return button(x, y, r, False, mark)
    for r in (NAME_DISPLAY, VALUE_DISPLAY):
        if inside(x, y, r):
            return display(x, y, r)
    # The panel, lit along its top (a taller header's panel goes on below the face), with a
    # groove under the name.
    if y == 0:
        return LIGHT
    if y == 40 and 3 <= x <= 88:
        return SHADOW
    if y == 41 and 3 <= x <= 88:
        return LIGHT
    return PANEL


def subvalue(x, y):
    # In the header's coordinates, from the area's top left corner.
    x, y = x + SUB_AREA[0], y + SUB_AREA[1]
    for r, mark in ((SUB_UP, up_mark), (SUB_DOWN, down_mark)):
        if inside(x, y, r):
            return button(x, y, r, False, mark)
    if inside(x, y, SUB_DISPLAY):
        return display(x, y, SUB_DISPLAY)
    return PANEL


def pressed(r, mark):
    return lambda x, y: button(x + r[0], y + r[1], r, True, mark)


def size(r):
    return r[2] - r[0], r[3] - r[1]


if __name__ == "__main__":
    spec = importlib.util.spec_from_file_location("arrange_art", ARRANGE)
    art = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(art)
    art.HERE = HERE
    art.write_bmp("header.bmp", WIDTH, HEIGHT, header)
    art.write_bmp("up_down.bmp", *size(VALUE_UP), pressed(VALUE_UP, up_mark))
    art.write_bmp("down_down.bmp", *size(VALUE_DOWN), pressed(VALUE_DOWN, down_mark))
    art.write_bmp("kind_down.bmp", *size(NAME_BUTTON), pressed(NAME_BUTTON, down_mark))
    art.write_bmp("subvalue.bmp", *size(SUB_AREA), subvalue)
