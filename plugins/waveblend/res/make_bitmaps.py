#!/usr/bin/env python3
"""Writes the mixer page's tool bar (24-bit BMP, 16 x 15 a button), in the bar's order: Setting,
Automation Read and Write, Get and Insert Parameters, Peak Hold, AUX/BUS, Send Section display and
Soft Synth Rack. Only Setting, AUX/BUS and Send Section display draw in blue: the mixer's Xvfb runs
find those three buttons by that colour. Also the effect editors' window icons and the About box's icon."""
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


def ico(path, size, pixel):
    """A 32-bit icon of one size: pixel(x, y) gives (r, g, b) or None for a clear pixel."""
    rows, mask = [], []
    mask_row = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        row, bits = b'', bytearray(mask_row)
        for x in range(size):
            c = pixel(x, y)
            row += struct.pack('BBBB', c[2], c[1], c[0], 255) if c else b'\0\0\0\0'
            if not c:
                bits[x // 8] |= 0x80 >> (x % 8)
        rows.append(row)
        mask.append(bytes(bits))
    image = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0) + b''.join(rows) + b''.join(mask)
    head = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), 22)
    open(path, 'wb').write(head + image)


def editor_icon(accent, instrument):
    """The editors' frames: a panel with a knob and a fader in the accent colour; an instrument's
    has keys along its foot."""
    def pixel(x, y):
        if not (2 <= x <= 29 and 3 <= y <= 28):
            return None
        if x in (2, 29) or y in (3, 28):
            return BLACK
        if instrument and 20 <= y <= 27:
            return BLACK if x % 5 == 2 or (y <= 23 and x % 5 == 4) else WHITE
        if (x - 11) ** 2 + (y - 12) ** 2 <= 25:
            return accent if (x - 11) ** 2 + (y - 12) ** 2 >= 9 or (x == 11 and y < 12) else (40, 42, 52)
        if 21 <= x <= 23 and 6 <= y <= (18 if instrument else 25):
            return (200, 200, 210) if 11 <= y <= 14 else (30, 30, 40)
        return (78, 80, 96)
    return pixel


def mixer_icon(x, y):
    """The mixer's own: three fader strips on a dark panel, their knobs at three heights."""
    if not (2 <= x <= 29 and 2 <= y <= 29):
        return None
    if x in (2, 29) or y in (2, 29):
        return BLACK
    for column, knob in ((8, 10), (16, 18), (24, 13)):
        if column - 3 <= x <= column + 3 and knob - 2 <= y <= knob + 2:
            return (200, 200, 210)
        if column - 1 <= x <= column and 5 <= y <= 26:
            return (30, 30, 40)
    return (78, 80, 96)


def toolbar(x, y):
    g = glyphs[x // 16](x % 16, y)
    return g if g else GREY


if __name__ == "__main__":
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    bmp(os.path.join(here, "toolbar.bmp"), 16 * len(glyphs), 15, toolbar)
    # The editor frames' icons: a DMO effect's, a VST effect's, a VST instrument's.
    ico(os.path.join(here, "dmo_editor.ico"), 32, editor_icon((61, 255, 206), False))
    ico(os.path.join(here, "vst_editor.ico"), 32, editor_icon((255, 128, 64), False))
    ico(os.path.join(here, "vst_instrument.ico"), 32, editor_icon((255, 128, 64), True))
    # The About box's.
    ico(os.path.join(here, "mixer.ico"), 32, mixer_icon)
