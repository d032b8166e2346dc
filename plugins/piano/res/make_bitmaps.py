#!/usr/bin/env python3
"""Writes the piano roll's bitmaps (24-bit BMP): the tool bar (16 x 15 a button), the interval
bar's pen shapes and the zoom buttons' plus and minus faces, normal and greyed."""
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


def main():
    def toolbar(x, y):
        c = glyphs[x // 16](x % 16, y)
        return c if c else GREY

    bmp('toolbar.bmp', 16 * len(glyphs), 15, toolbar)
    bmp('interval.bmp', 16 * len(pens), 15, lambda x, y: pens[x // 16](x % 16, y) or GREY)
    for name, plus, colour in (('zoomin.bmp', True, BLACK), ('zoomout.bmp', False, BLACK),
                               ('zoomin_off.bmp', True, (128, 128, 128)), ('zoomout_off.bmp', False, (128, 128, 128))):
        bmp(name, 16, 16, lambda x, y, p=plus, c=colour: c if (y == 8 and 4 <= x <= 11) or (p and x == 8 and 4 <= y <= 11) else GREY)


if __name__ == '__main__':
    main()
