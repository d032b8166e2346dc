#!/usr/bin/python3
"""Draws the monitor windows' pictures into 16 x 16 32-bit .ico files beside this script: a page
of text (the windows' own icon) and pages marked with the letters S, I and SR (rule sets, init
sections, subroutines). Run it again after changing a picture; the .ico files are kept in the
tree."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# 3 x 5 letters, one string per row.
LETTERS = {
    "S": ["###", "#..", "###", "..#", "###"],
    "I": ["###", ".#.", ".#.", ".#.", "###"],
    "R": ["##.", "#.#", "##.", "#.#", "#.#"],
}
PAPER, EDGE, INK, LINE = (255, 255, 255), (64, 64, 64), (160, 0, 0), (120, 120, 200)


def page(letters):
    px = [[None] * 16 for _ in range(16)]
    for y in range(1, 15):
        for x in range(3, 13):
            px[y][x] = EDGE if y in (1, 14) or x in (3, 12) else PAPER
    if not letters:
        for y in (4, 6, 8, 10, 12):
            for x in range(5, 11):
                px[y][x] = LINE
    for n, letter in enumerate(letters):
        x0 = 4 + 4 * n if len(letters) > 1 else 6
        for row, bits in enumerate(LETTERS[letter]):
            for col, bit in enumerate(bits):
                if bit == "#":
                    px[5 + row][x0 + col] = INK
    return px


def save(name, px, folder=HERE):
    """Writes px (rows of (r, g, b) or None for clear) as the 16 x 16 icon `name` in folder."""
    size = 16
    xor = b"".join(
        bytes((c[2], c[1], c[0], 255)) if c else b"\0\0\0\0" for row in reversed(px) for c in row)
    mask = b""
    for row in reversed(px):
        bits = 0
        for x, c in enumerate(row):
            if c is None:
                bits |= 0x8000 >> x
        mask += struct.pack(">H", bits) + b"\0\0"
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    data = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22) + image
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    save("page_text.ico", page(""))
    save("page_s.ico", page("S"))
    save("page_i.ico", page("I"))
    save("page_sr.ico", page("SR"))
