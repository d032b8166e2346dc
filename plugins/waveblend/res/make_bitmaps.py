#!/usr/bin/env python3
"""Writes the mixer page's tool bar (24-bit BMP, 16 x 15 a button): Setting, Peak Hold, AUX/BUS
and Send Section display."""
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
    # Setting: a slider knob on two rails
    lambda x, y: BLACK if (y in (4, 10) and 2 <= x <= 13) else BLUE if (5 <= x <= 7 and 2 <= y <= 6) or (9 <= x <= 11 and 8 <= y <= 12) else None,
    # Peak Hold: a meter with its held peak on top
    lambda x, y: RED if 6 <= x <= 9 and y == 2 else GREEN if 6 <= x <= 9 and 6 <= y <= 13 else None,
    # AUX/BUS: two small strips
    lambda x, y: BLUE if (x in (3, 4, 10, 11) and 2 <= y <= 12) or (y == 8 and (2 <= x <= 5 or 9 <= x <= 12)) else None,
    # Send Section display: a knob row in a frame
    lambda x, y: BLACK if (2 <= x <= 13 and y in (2, 12)) or (x in (2, 13) and 2 <= y <= 12) else BLUE if ((x - 5) ** 2 + (y - 7) ** 2 <= 4) or ((x - 10) ** 2 + (y - 7) ** 2 <= 4) else None,
]


def toolbar(x, y):
    g = glyphs[x // 16](x % 16, y)
    return g if g else GREY


if __name__ == "__main__":
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    bmp(os.path.join(here, "toolbar.bmp"), 16 * len(glyphs), 15, toolbar)
