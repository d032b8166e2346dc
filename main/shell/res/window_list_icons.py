#!/usr/bin/python3
"""Draws the window list's 16 x 16 32-bit .ico files beside this script: a song (a page with a
stave and a note), a window (a frame with a title bar, for plug-in windows without an icon of
their own) and the pin laid over a pinned window's entry. Run it again after changing a picture;
the .ico files are kept in the tree."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The icon writer the monitor windows' pictures use.
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "kadel", "ui", "res"))
from monitor_icons import save  # noqa: E402
PAPER, EDGE, INK, TITLE, HEAD, NEEDLE = (255, 255, 255), (64, 64, 64), (0, 0, 0), (40, 70, 160), (200, 0, 0), (90, 90, 90)


def song():
    px = [[None] * 16 for _ in range(16)]
    for y in range(1, 15):
        for x in range(2, 14):
            px[y][x] = EDGE if y in (1, 14) or x in (2, 13) else PAPER
    for y in (4, 6, 8, 10, 12):
        for x in range(3, 13):
            px[y][x] = EDGE
    for y in range(9, 12):
        for x in range(5, 8):
            px[y][x] = INK
    for y in range(3, 10):
        px[y][8] = INK
    return px


def window():
    px = [[None] * 16 for _ in range(16)]
    for y in range(2, 14):
        for x in range(1, 15):
            px[y][x] = EDGE if y in (2, 13) or x in (1, 14) else (TITLE if y in (3, 4) else PAPER)
    return px


def pin():
    px = [[None] * 16 for _ in range(16)]
    for y in range(0, 5):
        for x in range(1, 6):
            px[y][x] = HEAD
    for d in range(5):
        px[5 + d][3] = NEEDLE
    return px


if __name__ == "__main__":
    save("song.ico", song(), HERE)
    save("window.ico", window(), HERE)
    save("pin.ico", pin(), HERE)
