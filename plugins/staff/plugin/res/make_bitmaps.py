#!/usr/bin/env python3
"""Writes the staff window's bitmaps (24-bit BMP, 16 x 15 a button): the main tool bar, the
interval bar of the control sections, the zoom buttons' plus and minus faces and the
display-quantize box's notes (quarter to 64th, the grid box's pictures of them)."""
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
box = lambda x, y: 2 <= x <= 13 and 3 <= y <= 11 and (x in (2, 13) or y in (3, 11))
head = lambda x, y, cx=7, cy=10: (x - cx) ** 2 + 2 * (y - cy) ** 2 <= 8
tools = [
    lambda x, y: BLUE if (y == 7 and 3 <= x <= 12) or (abs(x - 4) + abs(y - 7) <= 3 and x <= 5) else None,   # undo
    lambda x, y: BLUE if (y == 7 and 3 <= x <= 12) or (abs(x - 11) + abs(y - 7) <= 3 and x >= 10) else None,  # redo
    lambda x, y: BLACK if 2 <= y <= 12 and 3 <= x <= 3 + (y - 2) * 2 // 3 else None,                          # arrow
    lambda x, y: BLUE if abs((14 - x) - y) <= 1 and 1 <= y <= 13 else None,                                   # pen
    lambda x, y: RED if 3 <= x <= 12 and 5 <= y <= 10 else None,                                              # eraser
    lambda x, y: GREEN if 4 <= x <= 11 and 3 <= y <= 12 and (x in (4, 11) or y == 12) else None,              # glue
    lambda x, y: BLUE if (6 <= x <= 9 and y <= 8) or (3 <= x <= 12 and 9 <= y <= 13) else None,               # brush
    lambda x, y: BLACK if (y == 7 and 3 <= x <= 12) or (x == 7 and 2 <= y <= 12) else None,                   # add section
    lambda x, y: BLACK if y == 7 and 3 <= x <= 12 else None,                                                  # delete section
    lambda x, y: BLACK if box(x, y) or (y == 7 and 4 <= x <= 11) else None,                                   # select track
    lambda x, y: GREEN if (y in (5, 9) and 2 <= x <= 13) or (x in (2, 13) and 5 <= y <= 9) else None,         # link
    lambda x, y: RED if abs(x - y) <= 0 or abs(x - (14 - y)) <= 0 or box(x, y) else None,                     # scroll off
    lambda x, y: BLACK if head(x, y) or (x == 9 and 2 <= y <= 10) else None,                                  # to score
    lambda x, y: BLUE if head(x, y) or (x == 9 and 2 <= y <= 10) or (y == 2 and 9 <= x <= 12) else None,      # articulation
    lambda x, y: GREEN if 3 <= x <= 12 and y in (4, 7, 10) else None,                                         # expand to MIDI
]
buttons = len(tools)
bmp('toolbar.bmp', 16 * buttons, 15, lambda x, y: tools[x // 16](x % 16, y) or GREY)
lanes = lambda i: lambda x, y: BLACK if 2 <= x <= 13 and y == 12 - 2 * i or (x == 2 + 2 * i and 3 <= y <= 12) else None
bmp('interval.bmp', 16 * 6, 15, lambda x, y: lanes(x // 16)(x % 16, y) or GREY)
plus = lambda x, y: (y == 7 and 3 <= x <= 11) or (x == 7 and 3 <= y <= 11)
minus = lambda x, y: y == 7 and 3 <= x <= 11
for name, shape, ink in (('zoomin.bmp', plus, BLACK), ('zoomout.bmp', minus, BLACK),
                         ('zoomin_off.bmp', plus, (128, 128, 128)), ('zoomout_off.bmp', minus, (128, 128, 128))):
    bmp(name, 15, 15, lambda x, y, s=shape, c=ink: c if s(x, y) else GREY)

# The display-quantize box shows the grid box's quarter to 64th notes (its images 2 to 6).
with open('../../../../main/shell/res/grid.bmp', 'rb') as f:
    grid = f.read()
offset, width, height = struct.unpack_from('<I', grid, 10)[0], *struct.unpack_from('<ii', grid, 18)
stride = (width * 3 + 3) // 4 * 4
quarter_to_64th = [grid[offset + (14 - y) * stride + 3 * x:offset + (14 - y) * stride + 3 * x + 3] for y in range(height) for x in range(width)]
bmp('quantize.bmp', 16 * 5, 15, lambda x, y: tuple(reversed(quarter_to_64th[y * width + 32 + x])))
