#!/usr/bin/env python3
"""Writes the main frame's tool bar and zoom button bitmaps (24-bit BMP, 16 x 15 per button): simple glyphs;
the lit faces of the track information pane's Rec, Solo and Mute switches (26 x 15)."""
import struct, sys

def bmp(path, glyphs):
    w, h = 16 * len(glyphs), 15
    rows = [[(192, 192, 192)] * w for _ in range(h)]
    for i, g in enumerate(glyphs):
        for y, line in enumerate(g):
            for x, c in enumerate(line):
                if c != '.':
                    rows[y][i * 16 + x] = {'#': (0, 0, 0), 'r': (200, 0, 0), 'b': (0, 60, 170), 'g': (0, 130, 0), 'm': (128, 128, 128)}[c]
    pad = (4 - (w * 3) % 4) % 4
    data = b''.join(b''.join(struct.pack('BBB', b, g, r) for (r, g, b) in row) + b'\0' * pad for row in reversed(rows))
    head = b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, 'wb').write(head + info + data)

def shape(fn):
    return [''.join(fn(x, y) for x in range(16)) for y in range(15)]

page = shape(lambda x, y: '#' if (x in (3, 12) and 1 <= y <= 13) or (y in (1, 13) and 3 <= x <= 12) else '.')
folder = shape(lambda x, y: 'b' if 2 <= x <= 13 and 5 <= y <= 12 and (x in (2, 13) or y in (5, 12) or y == 7) else ('b' if 2 <= x <= 6 and y == 4 else '.'))
disk = shape(lambda x, y: '#' if 2 <= x <= 13 and 1 <= y <= 13 and (x in (2, 13) or y in (1, 13) or (5 <= x <= 10 and y == 4)) else '.')
play = shape(lambda x, y: 'g' if 4 <= x <= 12 and abs(y - 7) <= (x - 4) * 0 + (12 - x) * 6 // 8 else '.')
stop = shape(lambda x, y: '#' if 4 <= x <= 11 and 4 <= y <= 11 else '.')
rec = shape(lambda x, y: 'r' if (x - 7.5) ** 2 + (y - 7) ** 2 <= 16 else '.')
grid = shape(lambda x, y: '#' if 1 <= y <= 13 and 1 <= x <= 14 and (x % 4 == 1 or y % 4 == 1) else '.')
pen = shape(lambda x, y: 'b' if abs((14 - x) - y) <= 1 and 1 <= y <= 13 else '.')
line = shape(lambda x, y: '#' if y == 7 and 2 <= x <= 13 else '.')
def zoom(plus, colour):
    # Two pixels thick, so that the faces keep their strokes when made smaller than 16 x 15.
    return shape(lambda x, y: colour if (y in (6, 7) and 3 <= x <= 12) or (plus and x in (7, 8) and 2 <= y <= 11) else '.')
DIGITS = {'0': '111101101101111', '1': '010110010010111', '2': '111001111100111', '3': '111001111001111',
          '4': '101101111001001', '5': '111100111001111', '6': '111100111101111', '7': '111001001001001',
          '8': '111101111101111', '9': '111101111001111'}

def text(t, colour='#'):
    # Digits of 3 x 5 cells, two pixels each way, centred.
    w = len(t) * 4 - 1
    x0, y0 = (16 - w * 2 // 2 * 1 - w) // 2 + 1, 3
    def at(x, y):
        cx, cy = (x - x0) // 2 if len(t) == 1 else x - x0, (y - y0) // 2
        if len(t) == 1:
            if 0 <= cx < 3 and 0 <= cy < 5 and DIGITS[t[0]][cy * 3 + cx] == '1':
                return colour
            return '.'
        i, col = divmod(cx, 4)
        if 0 <= i < len(t) and col < 3 and 0 <= cy < 5 and DIGITS[t[i]][cy * 3 + col] == '1':
            return colour
        return '.'
    return shape(at)

def note(flags, filled=True, stem=True):
    # A head at the bottom left, a stem up its right side, `flags` flags from its top.
    def at(x, y):
        if (x - 5) ** 2 / 9 + (y - 11) ** 2 / 4 <= 1 and (filled or (x - 5) ** 2 / 4 + (y - 11) ** 2 / 1 > 1):
            return '#'
        if stem and x == 8 and 1 <= y <= 10:
            return '#'
        for f in range(flags):
            if 9 <= x <= 11 and y == 1 + 2 * f + (x - 9):
                return '#'
        return '.'
    return shape(at)

cross = shape(lambda x, y: 'r' if 3 <= x <= 12 and 2 <= y <= 12 and (x - 3 == y - 2 or x - 3 == 12 - y) else '.')
dot = shape(lambda x, y: '#' if (x - 5) ** 2 + (y - 11) ** 2 <= 4 or (x - 11) ** 2 + (y - 11) ** 2 <= 1 else '.')
notes = [note(0, False, False), note(0, False), note(0), note(1), note(2), note(3), note(4), cross]
kinds = [note(0), dot] + [text(str(n)) for n in range(3, 16)]

def splash(path, w=460, h=288):
    # A dark blue field brightening to the right, a stave of five lines and the name in large
    # digit-style strokes are enough for a start-up picture.
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            r, g, b = 20 + x * 40 // w, 30 + x * 60 // w, 70 + x * 110 // w
            if 60 <= x <= 400 and y in (150, 162, 174, 186, 198):
                r, g, b = 200, 210, 230
            row.append((r, g, b))
        rows.append(row)
    letters = {'Z': ['11111', '00010', '00100', '01000', '11111'], 'E': ['11111', '10000', '11110', '10000', '11111'],
               'P': ['11110', '10001', '11110', '10000', '10000']}
    for i, ch in enumerate('ZEP'):
        for gy, line in enumerate(letters[ch]):
            for gx, c in enumerate(line):
                if c == '1':
                    for yy in range(14):
                        for xx in range(14):
                            rows[40 + gy * 14 + yy][90 + i * 100 + gx * 14 + xx] = (240, 240, 250)
    pad = (4 - (w * 3) % 4) % 4
    data = b''.join(b''.join(struct.pack('BBB', b, g, r) for (r, g, b) in row) + b'\0' * pad for row in reversed(rows))
    head = b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, 'wb').write(head + info + data)

LETTERS = {'R': ['11110', '10001', '10001', '11110', '10100', '10010', '10001'],
           'S': ['01111', '10000', '10000', '01110', '00001', '00001', '11110'],
           'M': ['10001', '11011', '10101', '10101', '10001', '10001', '10001']}

def switch_face(path, fill, light, shade, letter, ink, w=26, h=15):
    # A lit switch of the track information pane: its colour, a one-pixel frame lit at the
    # bottom right and shaded at the top left, its letter in the middle.
    rows = [[fill] * w for _ in range(h)]
    for x in range(w):
        rows[0][x], rows[h - 1][x] = shade, light
    for y in range(h):
        rows[y][0], rows[y][w - 1] = shade, light
    x0, y0 = (w - 5) // 2, (h - 7) // 2
    for gy, line in enumerate(LETTERS[letter]):
        for gx, c in enumerate(line):
            if c == '1':
                rows[y0 + gy][x0 + gx] = ink
    pad = (4 - (w * 3) % 4) % 4
    data = b''.join(b''.join(struct.pack('BBB', b, g, r) for (r, g, b) in row) + b'\0' * pad for row in reversed(rows))
    head = b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, 'wb').write(head + info + data)

out = sys.argv[1] if len(sys.argv) > 1 else '.'
switch_face(out + '/rec_on.bmp', (255, 0, 0), (253, 192, 202), (115, 0, 4), 'R', (255, 255, 255))
switch_face(out + '/solo_on.bmp', (236, 97, 24), (255, 215, 192), (116, 46, 24), 'S', (255, 255, 255))
switch_face(out + '/mute_on.bmp', (229, 229, 229), (255, 255, 255), (104, 104, 104), 'M', (81, 86, 102))
splash(out + '/splash.bmp')
bmp(out + '/main.bmp', [page, folder, disk, play, stop, rec])
bmp(out + '/grid.bmp', notes)
bmp(out + '/tuplet.bmp', kinds)
bmp(out + '/edit.bmp', [pen, line, pen, line, pen, line])
for name, plus, colour in (('zoomin', True, '#'), ('zoomout', False, '#'), ('zoomin_off', True, 'm'), ('zoomout_off', False, 'm')):
    bmp(out + '/' + name + '.bmp', [zoom(plus, colour)])
