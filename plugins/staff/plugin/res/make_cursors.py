#!/usr/bin/env python3
"""Writes the staff pane's cursor for the right end of a slanted line between two notes
(slide.cur): its end goes later or earlier and up or down, so four arrows meet at the hot spot.
The cursor format is the arranger's: its writer is used as it stands. Run in this folder."""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ARRANGE = os.path.join(HERE, "..", "..", "..", "arrange", "ui", "res", "make_bitmaps.py")

SLIDE_END = [
    ".......#........",
    "......###.......",
    ".....#####......",
    ".......#........",
    "..#....#....#...",
    ".##....#....##..",
    "###############.",
    ".##....#....##..",
    "..#....#....#...",
    ".......#........",
    ".....#####......",
    "......###.......",
    ".......#........",
]

if __name__ == "__main__":
    spec = importlib.util.spec_from_file_location("arrange_art", ARRANGE)
    art = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(art)
    art.HERE = HERE
    art.write_cur("slide.cur", SLIDE_END, 7, 6)
