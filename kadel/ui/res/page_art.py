#!/usr/bin/python3
"""Draws the pictures of the articulation window's page controls into 8-bit .bmp files beside
this script: switches, number box, step arrows, slider tracks and thumbs, level bars, the
pattern editor's grids, cells and handles, the note selector's face and the swing picture's
notes. Run it again after changing a picture; the .bmp files are kept in the tree."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


class Picture:
    def __init__(self, w, h, fill=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = c

    def frame(self, x0, y0, x1, y1, light, dark):
        self.rect(x0, y0, x1, y0 + 1, light)
        self.rect(x0, y0, x0 + 1, y1, light)
        self.rect(x0, y1 - 1, x1, y1, dark)
        self.rect(x1 - 1, y0, x1, y1, dark)

    def disc(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.px[y][x] = c

    def triangle(self, up, x0, y0, w, h, c):
        for row in range(h):
            half = (row * w) // (2 * h) if up else ((h - 1 - row) * w) // (2 * h)
            mid = x0 + w // 2
            self.rect(mid - half, y0 + row, mid + half + 1, y0 + row + 1, c)

    def save(self, name):
        colours = sorted({c for row in self.px for c in row})
        assert len(colours) <= 256, name
        index = {c: i for i, c in enumerate(colours)}
        stride = (self.w + 3) & ~3
        bits = bytearray()
        for row in reversed(self.px):
            line = bytes(index[c] for c in row)
            bits += line + b"\0" * (stride - self.w)
        table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colours)
        table += b"\0" * (4 * 256 - len(table))
        offset = 14 + 40 + len(table)
        head = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 8, 0, len(bits), 2835, 2835, 256, 0)
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(head + info + table + bits)


PAGE = (38, 42, 50)
DARK = (12, 14, 18)
LIGHT = (120, 130, 150)
ORANGE = (255, 106, 0)
GREEN = (40, 220, 90)
STEEL = (170, 180, 195)


def switch(name, w, h, lamp, pressed=False):
    p = Picture(w, h, PAGE)
    p.rect(1, 1, w - 1, h - 1, (60, 66, 78) if not pressed else (30, 33, 40))
    p.frame(1, 1, w - 1, h - 1, DARK if pressed else LIGHT, LIGHT if pressed else DARK)
    p.disc(w // 2, h // 2, min(w, h) // 2 - 4, lamp)
    p.save(name)


def arrow(name, up, pressed):
    p = Picture(18, 11, (60, 66, 78) if not pressed else (30, 33, 40))
    p.frame(0, 0, 18, 11, DARK if pressed else LIGHT, LIGHT if pressed else DARK)
    p.triangle(up, 5, 3, 8, 5, ORANGE if not pressed else (255, 170, 90))
    p.save(name)


def track(name, w, h):
    p = Picture(w, h, PAGE)
    mid = h // 2
    p.rect(6, mid - 2, w - 6, mid + 3, DARK)
    p.frame(6, mid - 2, w - 6, mid + 3, DARK, LIGHT)
    for x in range(8, w - 8, max(1, (w - 16) // 10)):
        p.rect(x, mid + 5, x + 1, mid + 8, LIGHT)
    p.save(name)


def thumb(name, colour):
    p = Picture(9, 15, colour)
    p.frame(0, 0, 9, 15, (240, 240, 240), DARK)
    p.rect(4, 3, 5, 12, DARK)
    p.save(name)


def level(name, w, h, vertical, hue):
    p = Picture(w, h, DARK)
    n = h if vertical else w
    for i in range(n):
        t = i / max(1, n - 1)
        c = (int(hue[0] * (0.35 + 0.65 * t)), int(hue[1] * (0.35 + 0.65 * t)), int(hue[2] * (0.35 + 0.65 * t)))
        if vertical:
            p.rect(1, h - 1 - i, w - 1, h - i, c)
        else:
            p.rect(i, 1, i + 1, h - 1, c)
    p.save(name)


def grid(name, cells, first, spacing):
    p = Picture(557, 121, PAGE)
    p.rect(30, 20, 535, 46, DARK)
    for i in range(cells):
        x = first + spacing * i
        p.frame(x - 1, 26, x + 9, 36, LIGHT, (70, 75, 90))
    # the start and end track under the cells
    p.rect(40, 64, 523, 67, DARK)
    n = cells
    for i in range(n + 1):
        x = 40 + 482 * i // n
        p.rect(x, 60, x + 1, 70, LIGHT)
    p.save(name)


def note(image_name, mask_name, head):
    img = Picture(12, 39, (0, 0, 0))
    mask = Picture(12, 39, (255, 255, 255))
    for pic, c in ((img, head), (mask, (0, 0, 0))):
        pic.rect(9, 0, 11, 32, c)       # stem
        pic.disc(5, 33, 4, c)           # head
    img.save(image_name)
    mask.save(mask_name)


def main():
    switch("switch0_on.bmp", 19, 20, GREEN)
    switch("switch0_down.bmp", 19, 20, (20, 120, 50), True)
    switch("switch0_off.bmp", 19, 20, (50, 56, 64))
    switch("switch1_on.bmp", 19, 19, ORANGE)
    switch("switch1_down.bmp", 19, 19, (150, 70, 10), True)
    switch("switch1_off.bmp", 19, 19, (50, 56, 64))
    box = Picture(30, 13, (0, 0, 0))
    box.frame(0, 0, 30, 13, DARK, LIGHT)
    box.save("valuebox.bmp")
    arrow("step_up.bmp", True, False)
    arrow("step_up_down.bmp", True, True)
    arrow("step_dn.bmp", False, False)
    track("track0.bmp", 104, 22)
    track("track1.bmp", 256, 26)
    track("track2.bmp", 299, 26)
    thumb("thumb.bmp", STEEL)
    thumb("thumb_down.bmp", ORANGE)
    level("level_v.bmp", 13, 70, True, (255, 200, 40))
    level("level_top.bmp", 97, 13, False, (255, 110, 60))
    level("level_melo.bmp", 97, 13, False, (80, 230, 120))
    level("level_bass.bmp", 97, 13, False, (70, 150, 255))
    grid("pattern24.bmp", 24, 45, 20)
    grid("pattern16.bmp", 16, 50, 30)
    cell = Picture(7, 7, ORANGE)
    cell.save("cell_a.bmp")
    dot = Picture(6, 6, (255, 190, 120))
    dot.rect(0, 0, 2, 6, ORANGE)
    dot.save("cell_b.bmp")
    for name, w, h in (("handle_lt.bmp", 10, 16), ("handle_rt.bmp", 10, 16)):
        p = Picture(w, h, STEEL)
        p.frame(0, 0, w, h, (240, 240, 240), DARK)
        p.save(name)
    for name, flip in (("handle_ll.bmp", False), ("handle_rl.bmp", True)):
        p = Picture(10, 9, PAGE)
        p.triangle(True, 0, 1, 10, 8, STEEL)
        p.save(name)
    face = Picture(50, 20, (0, 0, 0))
    face.frame(0, 0, 50, 20, LIGHT, DARK)
    face.rect(32, 1, 49, 19, (60, 66, 78))
    face.triangle(False, 36, 7, 9, 5, ORANGE)
    face.save("note_face.bmp")
    back = Picture(617, 51, PAGE)
    back.rect(0, 46, 617, 47, LIGHT)
    back.save("swing_back.bmp")
    note("note1.bmp", "note1_mask.bmp", STEEL)
    note("note2s.bmp", "note2s_mask.bmp", (255, 150, 80))
    note("note2e.bmp", "note2e_mask.bmp", STEEL)
    note("note2l.bmp", "note2l_mask.bmp", (120, 200, 255))
    for name in ("beam_s.bmp", "beam_e.bmp", "beam_l.bmp"):
        Picture(40, 5, STEEL).save(name)


if __name__ == "__main__":
    main()
