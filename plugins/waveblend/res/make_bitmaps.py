#!/usr/bin/env python3
"""Writes the mixer page's tool bar (24-bit BMP, 16 x 15 a button), in the bar's order: Setting,
Automation Read and Write, Get and Insert Parameters, Peak Hold, AUX/BUS, Send Section display and
Soft Synth Rack. Only Setting, AUX/BUS and Send Section display draw in blue: the mixer's Xvfb runs
find those three buttons by that colour."""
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
WHITE = (255, 255, 255)


def arrow(x, y, head_y, down):
    """A vertical arrow on column 7-8 whose head (5 rows) points down or up from head_y."""
    rows = range(head_y - 4, head_y + 1) if down else range(head_y, head_y + 5)
    if y in rows:
        half = head_y - y if down else y - head_y
        return 7 - half <= x <= 8 + half
    shaft = range(3, head_y - 4) if down else range(head_y + 5, 12)
    return y in shaft and 7 <= x <= 8


glyphs = [
    # Setting: a slider knob on two rails
    lambda x, y: BLACK if (y in (4, 10) and 2 <= x <= 13) else BLUE if (5 <= x <= 7 and 2 <= y <= 6) or (9 <= x <= 11 and 8 <= y <= 12) else None,
    # Automation Read: a play triangle over a moving line
    lambda x, y: GREEN if 4 <= x <= 11 and abs(y - 6) <= (11 - x) * 2 // 3 else BLACK if y == 12 - (x % 6 > 2) and 1 <= x <= 14 else None,
    # Automation Write: a record dot over a moving line
    lambda x, y: RED if (x - 7.5) ** 2 + (y - 6) ** 2 <= 12 else BLACK if y == 12 - (x % 6 > 2) and 1 <= x <= 14 else None,
    # Get Parameters: from the song (the line above) down into the strips
    lambda x, y: BLACK if y == 1 and 2 <= x <= 13 else GREEN if arrow(x, y, 13, True) else None,
    # Insert Parameters: from the strips up into the song (the line above)
    lambda x, y: BLACK if y == 1 and 2 <= x <= 13 else RED if arrow(x, y, 3, False) else None,
    # Peak Hold: a meter with its held peak on top
    lambda x, y: RED if 6 <= x <= 9 and y == 2 else GREEN if 6 <= x <= 9 and 6 <= y <= 13 else None,
    # AUX/BUS: two small strips
    lambda x, y: BLUE if (x in (3, 4, 10, 11) and 2 <= y <= 12) or (y == 8 and (2 <= x <= 5 or 9 <= x <= 12)) else None,
    # Send Section display: a knob row in a frame
    lambda x, y: BLACK if (2 <= x <= 13 and y in (2, 12)) or (x in (2, 13) and 2 <= y <= 12) else BLUE if ((x - 5) ** 2 + (y - 7) ** 2 <= 4) or ((x - 10) ** 2 + (y - 7) ** 2 <= 4) else None,
    # Soft Synth Rack: a keyboard
    lambda x, y: BLACK if (y in (3, 12) and 1 <= x <= 14) or (x in (1, 14) and 3 <= y <= 12) or (x in (4, 7, 10) and 4 <= y <= 11)
    or (x in (3, 5, 9, 11) and 4 <= y <= 8) else WHITE if 2 <= x <= 13 and 4 <= y <= 11 else None,
]


def toolbar(x, y):
    g = glyphs[x // 16](x % 16, y)
    return g if g else GREY


if __name__ == "__main__":
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    bmp(os.path.join(here, "toolbar.bmp"), 16 * len(glyphs), 15, toolbar)
