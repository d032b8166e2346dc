#!/usr/bin/env python3
"""Writes the staff window's 16 x 16 icons (32-bit, with their mask): the bold, italic and
underline buttons of the mark text dialogs and the tempo dialog's five beat notes. Run in this
folder; the icons it writes are kept beside it."""
import struct

BLACK = (0, 0, 0)


def ico(path, pixel):
    """An icon file of one 16 x 16 image; `pixel(x, y)` gives a colour or None (clear)."""
    w = h = 16
    colour, mask = b'', b''
    for y in reversed(range(h)):
        bits = 0
        for x in range(w):
            c = pixel(x, y)
            colour += struct.pack('BBBB', 0, 0, 0, 0) if c is None else struct.pack('BBBB', c[2], c[1], c[0], 255)
            if c is None:
                bits |= 1 << (31 - x)
        mask += struct.pack('>I', bits)  # rows of 32 bits, the first 16 used
    info = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = info + colour + mask
    head = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', w, h, 0, 0, 1, 32, len(image), 22)
    with open(path, 'wb') as f:
        f.write(head + image)


def glyph(rows):
    """A picture drawn as text rows, '#' inked."""
    return lambda x, y: BLACK if y < len(rows) and x < len(rows[y]) and rows[y][x] == '#' else None


BOLD = glyph([
    "",
    "",
    "  #########",
    "  ###    ###",
    "  ###    ###",
    "  ###    ###",
    "  ########",
    "  ###    ###",
    "  ###     ###",
    "  ###     ###",
    "  ###    ###",
    "  ##########",
])
ITALIC = glyph([
    "",
    "",
    "       #####",
    "        ##",
    "        ##",
    "       ##",
    "       ##",
    "      ##",
    "      ##",
    "     ##",
    "     ##",
    "   #####",
])
UNDERLINE = glyph([
    "",
    "",
    "   ##    ##",
    "   ##    ##",
    "   ##    ##",
    "   ##    ##",
    "   ##    ##",
    "   ##    ##",
    "   ##    ##",
    "    ######",
    "",
    "",
    "  ##########",
])


def note(filled, flag, dot):
    """A note of the beat: its head (filled or hollow) low on the left, its stem up, a flag and a
    dot when it has them."""
    def pixel(x, y):
        d = ((x - 5.0) / 3.6) ** 2 + ((y - 12.0) / 2.6) ** 2
        if d <= 1.0 and (filled or d >= 0.4):
            return BLACK
        if x == 8 and 1 <= y <= 11:
            return BLACK
        if flag and ((x == 9 and 2 <= y <= 4) or (x == 10 and 3 <= y <= 6) or (x == 11 and 5 <= y <= 8)):
            return BLACK
        if dot and 11 <= x <= 12 and 11 <= y <= 12:
            return BLACK
        return None
    return pixel


if __name__ == '__main__':
    ico('bold.ico', BOLD)
    ico('italic.ico', ITALIC)
    ico('underline.ico', UNDERLINE)
    ico('note_half.ico', note(False, False, False))
    ico('note_dotted_half.ico', note(False, False, True))
    ico('note_quarter.ico', note(True, False, False))
    ico('note_dotted_quarter.ico', note(True, False, True))
    ico('note_eighth.ico', note(True, True, False))
