#!/usr/bin/env python3
"""Draws the bars' pictures (skins, buttons, indicators, field backgrounds) as PNG files
beside this script. Run it again after changing a picture; the files are kept in the tree."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# A 3x5 pixel letter set: enough for the words and numbers the pictures carry.
FONT = {
    "A": "010101111101101", "B": "110101110101110", "C": "011100100100011", "D": "110101101101110",
    "E": "111100110100111", "F": "111100110100100", "G": "011100101101011", "H": "101101111101101",
    "I": "111010010010111", "K": "101101110101101", "L": "100100100100111", "M": "101111111101101",
    "N": "110101101101101", "O": "010101101101010", "P": "110101110100100", "R": "110101110101101",
    "S": "011100010001110", "T": "111010010010010", "U": "101101101101111", "V": "101101101101010",
    "W": "101101111111101", "X": "101101010101101", "Y": "101101010010010", " ": "000000000000000",
    "Q": "010101101110011", "J": "001001001101010", "Z": "111001010100111",
}

BLACK, WHITE = (0, 0, 0), (255, 255, 255)
FACE, DARK, LIGHT = (192, 192, 192), (64, 64, 72), (230, 230, 236)
PANEL, KEY = (48, 52, 60), (255, 0, 255)
ORANGE, GREEN, RED, BLUE = (255, 106, 0), (40, 200, 60), (220, 30, 30), (60, 110, 220)


class Picture:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, hi, lo):
        for x in range(x0, x1):
            self.put(x, y0, hi)
            self.put(x, y1 - 1, lo)
        for y in range(y0, y1):
            self.put(x0, y, hi)
            self.put(x1 - 1, y, lo)

    def text(self, s, c, cx=None, cy=None):
        width = len(s) * 4 - 1
        x0 = (self.w - width) // 2 if cx is None else cx
        y0 = (self.h - 5) // 2 if cy is None else cy
        for i, ch in enumerate(s.upper()):
            bits = FONT.get(ch, FONT[" "])
            for r in range(5):
                for k in range(3):
                    if bits[r * 3 + k] == "1":
                        self.put(x0 + i * 4 + k, y0 + r, c)

    def poly(self, points, c):
        # Filled polygon by scan lines (even-odd).
        ys = [p[1] for p in points]
        for y in range(min(ys), max(ys) + 1):
            xs = []
            for (xa, ya), (xb, yb) in zip(points, points[1:] + points[:1]):
                if (ya <= y < yb) or (yb <= y < ya):
                    xs.append(xa + (y - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(round(a)), int(round(b)) + 1):
                    self.put(x, y, c)

    def save(self, ident):
        raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in self.px)

        def chunk(tag, body):
            return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(os.path.join(HERE, f"{ident}.png"), "wb") as f:
            f.write(png)


def button(ident, w, h, draw, pressed=False, lit=False):
    p = Picture(w, h, DARK if pressed else FACE)
    if pressed:
        p.frame(0, 0, w, h, BLACK, LIGHT)
    else:
        p.frame(0, 0, w, h, WHITE, BLACK)
    draw(p, 1 if pressed else 0, lit)
    p.save(ident)


def glyph(kind):
    def draw(p, o, lit):
        c = (ORANGE if lit else BLACK) if kind not in ("rec",) else (RED if lit else (110, 20, 20))
        mx, my = p.w // 2 + o, p.h // 2 + o
        if kind == "play":
            p.poly([(mx - 4, my - 6), (mx + 6, my), (mx - 4, my + 6)], GREEN if lit else BLACK)
        elif kind == "stop":
            p.rect(mx - 5, my - 5, mx + 6, my + 6, c)
        elif kind == "rec":
            for y in range(-5, 6):
                for x in range(-5, 6):
                    if x * x + y * y <= 25:
                        p.put(mx + x, my + y, c)
        elif kind == "rew":
            p.poly([(mx, my - 5), (mx - 7, my), (mx, my + 5)], c)
            p.poly([(mx + 7, my - 5), (mx, my), (mx + 7, my + 5)], c)
        elif kind == "ff":
            p.poly([(mx - 7, my - 5), (mx, my), (mx - 7, my + 5)], c)
            p.poly([(mx, my - 5), (mx + 7, my), (mx, my + 5)], c)
        elif kind == "top":
            p.rect(mx - 6, my - 5, mx - 4, my + 6, c)
            p.poly([(mx + 5, my - 5), (mx - 3, my), (mx + 5, my + 5)], c)
        elif kind == "end":
            p.poly([(mx - 5, my - 5), (mx + 3, my), (mx - 5, my + 5)], c)
            p.rect(mx + 4, my - 5, mx + 6, my + 6, c)
        elif kind == "loop":
            p.frame(mx - 6, my - 4, mx + 7, my + 5, c, c)
            p.poly([(mx + 3, my - 7), (mx + 7, my - 4), (mx + 3, my - 1)], c)
        elif kind == "click":
            p.poly([(mx - 5, my + 6), (mx - 2, my - 6), (mx + 2, my - 6), (mx + 5, my + 6)], c)
            for i in range(7):
                p.put(mx - 1 + i // 2, my + 3 - i, WHITE if lit else FACE)
        elif kind == "up":
            p.poly([(mx - 4, my + 2), (mx, my - 2), (mx + 4, my + 2)], c)
        elif kind == "down":
            p.poly([(mx - 4, my - 2), (mx, my + 2), (mx + 4, my - 2)], c)
        elif kind == "dot":
            p.rect(mx - 2, my - 2, mx + 3, my + 3, c)
        elif kind == "pencil":
            for i in range(9):
                p.put(mx - 4 + i, my + 4 - i, c)
                p.put(mx - 3 + i, my + 4 - i, c)
        else:
            p.text(kind, c, p.w // 2 - (len(kind) * 4 - 1) // 2 + o, None)
    return draw


def indicator(ident, w, h, word, colour):
    p = Picture(w, h, BLACK)
    p.frame(0, 0, w, h, DARK, DARK)
    p.text(word, colour)
    p.save(ident)


def skin(ident, w, h, small, wells):
    p = Picture(w, h, KEY if small else PANEL)
    if small:
        # Rounded plate on the key colour: the corners show the bar's face.
        p.rect(2, 0, w - 2, h, PANEL)
        p.rect(0, 2, w, h - 2, PANEL)
    p.frame(0, 0, w, h, (90, 94, 104), (20, 22, 26))
    for (x, y, ww, hh) in wells:
        p.rect(x - 1, y - 1, x + ww + 1, y + hh + 1, (20, 20, 20))
    if small:
        for (cx, cy) in ((0, 0), (w - 2, 0), (0, h - 2), (w - 2, h - 2)):
            p.rect(cx, cy, cx + 2, cy + 2, KEY)
    p.save(ident)


def main():
    # Transport buttons: normal, pressed (and lit where the button has an on picture).
    for n, pr, on, w, kind in [(6021, 6022, None, 30, "sync"), (6037, 6039, None, 24, "top"),
                               (6042, 6041, None, 24, "rew"), (6045, 6044, None, 42, "stop"),
                               (6048, 6047, 6046, 42, "play"), (6051, 6050, 6049, 24, "rec"),
                               (6054, 6053, None, 24, "ff"), (6057, 6056, None, 24, "end"),
                               (6060, 6059, 6058, 24, "loop"), (6063, 6062, 6061, 24, "click")]:
        button(n, w, 20, glyph(kind))
        button(pr, w, 20, glyph(kind), pressed=True)
        if on:
            button(on, w, 20, glyph(kind), lit=True)
    for n, kind, w, h in [(6072, "mode", 30, 20), (6074, "type", 30, 20), (6076, "up", 15, 10),
                          (6078, "down", 15, 10), (6084, "dot", 13, 20), (6086, "pencil", 13, 20)]:
        button(n, w, h, glyph(kind))
        button(n + 1, w, h, glyph(kind), pressed=True)
    for n, word in [(6065, "int"), (6068, "mtc"), (6066, "midi"), (6092, "real"), (6093, "step"),
                    (6094, "ovdb"), (6095, "repl"), (6096, "punch"), (6097, "take")]:
        indicator(n, 46, 20, word, ORANGE)
    for n, word in [(6088, "abs"), (6089, "rel"), (6090, "fix")]:
        indicator(n, 29, 20, word, ORANGE)
    for n, w in [(6080, 81), (6081, 24), (6091, 53)]:
        p = Picture(w, 13, BLACK)
        p.frame(0, 0, w, 13, (40, 40, 40), (90, 90, 90))
        p.save(n)
    # Skins: the value fields' wells and the indicators' places, per layout.
    skin(6020, 490, 30, False, [(89, 5, 46, 20)])
    skin(6098, 378, 23, True, [(1, 1, 46, 20)])
    skin(6070, 490, 30, False, [(25, 5, 46, 20), (107, 5, 46, 20), (224, 9, 81, 13), (363, 9, 81, 13)])
    skin(6099, 444, 23, True, [(1, 1, 46, 20), (85, 1, 46, 20), (204, 5, 81, 13), (343, 5, 81, 13)])
    skin(6071, 754, 30, False, [(58, 9, 81, 13), (204, 9, 24, 13), (256, 5, 29, 20), (348, 9, 53, 13),
                                (490, 9, 81, 13), (628, 9, 81, 13)])
    skin(6100, 706, 23, True, [(34, 5, 81, 13), (180, 5, 24, 13), (232, 1, 29, 20), (324, 5, 53, 13),
                               (466, 5, 81, 13), (604, 5, 81, 13)])


if __name__ == "__main__":
    main()
