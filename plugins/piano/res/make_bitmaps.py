#!/usr/bin/env python3
"""Writes the piano roll's bitmaps (24-bit BMP): the tool bar (16 x 15 a button), the interval
bar's pen shapes, the zoom buttons' plus and minus faces, normal and greyed, and the keyboard's
octave (127 x 120, B at the top down to C, 10 pixels a semitone)."""
import math
import struct


def bmp(path, w, h, pixel):
    pad = (4 - (w * 3) % 4) % 4
    rows = []
    for y in reversed(range(h)):
        rows.append(b''.join(struct.pack('BBB', *reversed(pixel(x, y))) for x in range(w)) + b'\0' * pad)
    data = b''.join(rows)
    head = b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, 'wb').write(head + info + data)


GREY, BLACK, BLUE, RED, GREEN = (192, 192, 192), (0, 0, 0), (0, 60, 170), (200, 0, 0), (0, 130, 0)
glyphs = [
    lambda x, y: BLUE if (y == 7 and 3 <= x <= 12) or (abs(x - 4) + abs(y - 7) <= 3 and x <= 5) else None,   # undo
    lambda x, y: BLUE if (y == 7 and 3 <= x <= 12) or (abs(x - 11) + abs(y - 7) <= 3 and x >= 10) else None,  # redo
    lambda x, y: BLACK if 2 <= y <= 12 and 3 <= x <= 3 + (y - 2) * 2 // 3 else None,                          # arrow
    lambda x, y: BLUE if abs((14 - x) - y) <= 1 and 1 <= y <= 13 else None,                                   # pencil
    lambda x, y: RED if 3 <= x <= 12 and 5 <= y <= 10 else None,                                              # eraser
    lambda x, y: BLACK if abs(x - y) <= 0 or abs(x - (14 - y)) <= 0 else None,                                # scissors
    lambda x, y: GREEN if 4 <= x <= 11 and 3 <= y <= 12 and (x in (4, 11) or y == 12) else None,              # glue
    lambda x, y: BLUE if (6 <= x <= 9 and y <= 8) or (3 <= x <= 12 and 9 <= y <= 13) else None,               # brush
    lambda x, y: BLACK if (y == 7 and 3 <= x <= 12) or (x == 7 and 2 <= y <= 12) else None,                   # add section
    lambda x, y: BLACK if y == 7 and 3 <= x <= 12 else None,                                                  # delete section
    lambda x, y: BLACK if 2 <= x <= 13 and 3 <= y <= 11 and (x in (2, 13) or y in (3, 11)) else None,         # select block
    lambda x, y: GREEN if ((x - 5) ** 2 + (y - 7) ** 2 in range(6, 12)) or ((x - 10) ** 2 + (y - 7) ** 2 in range(6, 12)) else None,  # link
    lambda x, y: RED if (x == 7 and 2 <= y <= 12) or (y == 7 and 2 <= x <= 12) or abs(x - y) == 0 else None,   # scroll off
]

# The control sections' pens: line, loop, concave and convex curves, wave, random.
RANDOM = [9, 3, 11, 6, 2, 12, 5, 8, 4, 10, 7, 3]
pens = [
    lambda x, y: BLUE if 2 <= x <= 13 and y == 12 - (x - 2) * 9 // 11 else None,
    lambda x, y: BLUE if 2 <= x <= 13 and y == 12 - ((x - 2) % 4) * 3 else None,
    lambda x, y: BLUE if 2 <= x <= 13 and y == 12 - (x - 2) ** 2 * 9 // 121 else None,
    lambda x, y: BLUE if 2 <= x <= 13 and y == 3 + (13 - x) ** 2 * 9 // 121 else None,
    lambda x, y: BLUE if 2 <= x <= 13 and y == round(7 - 4 * math.sin((x - 2) * math.pi / 5.5)) else None,
    lambda x, y: BLUE if 2 <= x <= 13 and RANDOM[x - 2] <= y <= 12 and x % 2 == 0 else None,
]


BLACK_KEYS = (1, 3, 6, 8, 10)
# Where the white keys meet at the right, past the black keys: seven keys over the octave, C at
# the bottom (pixel rows from the top).
WHITE_EDGES = [round(120 * k / 7) for k in range(1, 7)]


def octave(x, y):
    semitone = 11 - y // 10
    row = y % 10
    if x >= 126:
        return (128, 128, 128)
    if x < 80 and semitone in BLACK_KEYS:
        # A black key, lit along its upper edge and darker towards its tip.
        if row in (0, 9) or x == 79:
            return (0, 0, 0)
        return (70, 70, 78) if row == 1 and x < 76 else (28, 28, 32) if x < 72 else (12, 12, 14)
    if x < 80:
        # Left of the black keys the white keys meet flat only at E-F and B-C.
        if semitone in (5, 0) and row == 9:
            return (160, 160, 160)
        return (255, 255, 255)
    if y in WHITE_EDGES or y == 119:
        return (160, 160, 160)
    return (250, 250, 250) if x < 120 else (236, 236, 236)


def main():
    def toolbar(x, y):
        c = glyphs[x // 16](x % 16, y)
        return c if c else GREY

    bmp('toolbar.bmp', 16 * len(glyphs), 15, toolbar)
    bmp('interval.bmp', 16 * len(pens), 15, lambda x, y: pens[x // 16](x % 16, y) or GREY)
    for name, plus, colour in (('zoomin.bmp', True, BLACK), ('zoomout.bmp', False, BLACK),
                               ('zoomin_off.bmp', True, (128, 128, 128)), ('zoomout_off.bmp', False, (128, 128, 128))):
        bmp(name, 16, 16, lambda x, y, p=plus, c=colour: c if (y == 8 and 4 <= x <= 11) or (p and x == 8 and 4 <= y <= 11) else GREY)
    bmp('keys.bmp', 127, 120, octave)


if __name__ == '__main__':
    main()
