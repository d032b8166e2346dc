#!/usr/bin/env python3
"""Writes the lanes' drag cursors into this folder: the arrow over a box while events are
moved (move.cur) and the same with a plus while they are copied (copy.cur). The cursor format
is the arranger's: its writer is used as it stands."""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ARRANGE = os.path.join(HERE, "..", "..", "arrange", "ui", "res", "make_bitmaps.py")

ARROW = [
    "#...............",
    "##..............",
    "#.#.............",
    "#..#............",
    "#...#...........",
    "#....#..........",
    "#.....#.........",
    "#..####.........",
    "#.#.............",
    "##..............",
]
BOX = [
    "........########",
    "........#......#",
    "........#......#",
    "........#......#",
    "........#......#",
    "........########",
]
PLUS = [
    "........########",
    "........#..#...#",
    "........#.###..#",
    "........#..#...#",
    "........#......#",
    "........########",
]


def glyph(box):
    return ARROW + box


if __name__ == "__main__":
    spec = importlib.util.spec_from_file_location("arrange_art", ARRANGE)
    art = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(art)
    art.HERE = HERE
    art.write_cur("move.cur", glyph(BOX), 0, 0)
    art.write_cur("copy.cur", glyph(PLUS), 0, 0)
