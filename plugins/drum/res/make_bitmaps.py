#!/usr/bin/env python3
"""Writes the drum editor's bitmaps (24-bit BMP): the tool bar (16 x 15 a button), the grid's
context-menu images, the layout box and its pressed button."""
import os
import sys

# The piano roll's writer of 24-bit bitmaps.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../piano/res"))
from make_bitmaps import bmp  # noqa: E402


GREY, BLACK, BLUE, RED, GREEN = (192, 192, 192), (0, 0, 0), (0, 60, 170), (200, 0, 0), (0, 130, 0)
undo = lambda x, y: BLUE if (y == 7 and 3 <= x <= 12) or (abs(x - 4) + abs(y - 7) <= 3 and x <= 5) else None
redo = lambda x, y: BLUE if (y == 7 and 3 <= x <= 12) or (abs(x - 11) + abs(y - 7) <= 3 and x >= 10) else None
arrow = lambda x, y: BLACK if 2 <= y <= 12 and 3 <= x <= 3 + (y - 2) * 2 // 3 else None
pencil = lambda x, y: BLUE if abs((14 - x) - y) <= 1 and 1 <= y <= 13 else None
eraser = lambda x, y: RED if 3 <= x <= 12 and 5 <= y <= 10 else None
brush = lambda x, y: BLUE if (6 <= x <= 9 and y <= 8) or (3 <= x <= 12 and 9 <= y <= 13) else None
add = lambda x, y: BLACK if (y == 7 and 3 <= x <= 12) or (x == 7 and 2 <= y <= 12) else None
remove = lambda x, y: BLACK if y == 7 and 3 <= x <= 12 else None
select = lambda x, y: BLACK if 2 <= x <= 13 and 3 <= y <= 11 and (x in (2, 13) or y in (3, 11)) else None
link = lambda x, y: GREEN if ((x - 5) ** 2 + (y - 7) ** 2 in range(6, 12)) or ((x - 10) ** 2 + (y - 7) ** 2 in range(6, 12)) else None
scroll = lambda x, y: RED if (x == 7 and 2 <= y <= 12) or (y == 7 and 2 <= x <= 12) or abs(x - y) == 0 else None

cut = lambda x, y: BLACK if abs(x - y) <= 0 or abs(x - (14 - y)) <= 0 else None
copy = lambda x, y: BLACK if (2 <= x <= 9 and 2 <= y <= 9 and (x in (2, 9) or y in (2, 9))) or (6 <= x <= 13 and 6 <= y <= 13 and (x in (6, 13) or y in (6, 13))) else None
paste = lambda x, y: GREEN if 3 <= x <= 12 and 3 <= y <= 13 and (x in (3, 12) or y in (3, 13) or y == 6) else None
delete = lambda x, y: RED if abs(x - y) <= 1 or abs(x - (14 - y)) <= 1 else None
props = lambda x, y: BLACK if 3 <= x <= 12 and 2 <= y <= 13 and (x in (3, 12) or y in (2, 13) or (y in (5, 8, 11) and x < 10)) else None


def strip(path, glyphs):
    bmp(path, 16 * len(glyphs), 15, lambda x, y: glyphs[x // 16](x % 16, y) or GREY)


strip('toolbar.bmp', [undo, redo, arrow, pencil, eraser, brush, add, remove, select, link, scroll])
# The grid's context menu images.
strip('gridmenu.bmp', [arrow, pencil, eraser, brush, cut, copy, paste, delete, props])

# The layout box: a dark panel with the button at its right end; the pressed button.
bmp('layoutbox.bmp', 83, 18, lambda x, y: ((96, 96, 96) if 63 <= x else (32, 32, 48)) if 0 < y < 17 and 0 < x < 82 else BLACK)
bmp('layoutbutton.bmp', 17, 15, lambda x, y: (64, 64, 64) if 0 < x < 16 and 0 < y < 14 else BLACK)
