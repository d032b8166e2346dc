#!/usr/bin/env python3
"""ZepMain itself on a private X server (run under testing/xvfb.sh) with the list modules
registered by zepregsvr: a csvmidi-made song whose MIDI block holds one event of each common
kind, View > List on it; the rows are drawn in their kinds' colours (notes black, control changes
blue, pitch bends green, program changes dark red, exclusive messages and aftertouch magenta,
meta events navy), looked for in the grid's pixels. Setup > Select Block then adds the conductor
track's block, which becomes the current block: its rows keep their colour and the MIDI block's
rows beside them are drawn in the grey of another block's rows. Screenshots go to the screenshot folder, in English and with ZEP_UI_LANG=ja.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from list_xvfb import grid_counts, in_both_languages, open_list, start_on_song, z  # noqa: E402

CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 1920, Marker_t, "Verse"
1, 1920, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Program_c, 0, 5
2, 0, Control_c, 0, 7, 100
2, 0, Note_on_c, 0, 60, 90
2, 480, Note_off_c, 0, 60, 0
2, 480, Pitch_bend_c, 0, 16383
2, 600, Text_t, "Intro"
2, 960, Poly_aftertouch_c, 0, 61, 33
2, 960, Note_on_c, 0, 62, 80
2, 1200, Note_off_c, 0, 62, 0
2, 1920, System_exclusive, 5, 126, 127, 9, 1, 247
2, 1920, End_track
0, 0, End_of_file
"""

# The colours of the kinds' rows (the event colour table's defaults) and of another block's rows.
KIND_COLOURS = {
    "note": (0, 0, 0),
    "control change": (0, 0, 255),
    "pitch bend": (0, 128, 0),
    "program change": (128, 0, 0),
    "exclusive and aftertouch": (255, 0, 255),
    "meta": (0, 0, 128),
}
OTHER_BLOCK = (160, 160, 164)


def geometry(window):
    g = dict(line.split("=", 1) for line in subprocess.run(
        ["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True, check=True).stdout.split())
    return tuple(int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def counts_of(window):
    """How many pixels of the grid are each kind's colour, counting the nearly covered pixels of the
    smoothed texts too (a narrow face covers few pixels whole), and another block's grey."""
    counts = grid_counts(window, set(KIND_COLOURS.values()), 40)
    # Another block's grey exactly: a black text's smoothed edges pass through greys.
    counts.update(grid_counts(window, {OTHER_BLOCK}))
    return counts


def shoot(window, png):
    z.write_png(*z.window_area(window), png)
    print("screenshot:", png)


def select_block_dialog(listed, language):
    """Setup > Select Block... from the list's own menu bar, Setup clicked as a user does (further
    right with the Japanese titles), then the item's mnemonic B: the dialog, or None."""
    z.focus(listed)
    x0, y0, _, _ = geometry(listed)
    before = z.visible()
    menus_before = z.shown()
    z.xdotool("mousemove", "--sync", str(x0 + (150 if language else 128)), str(y0 + 11), "click", "1")
    menus = z.wait_until(lambda: z.shown() - menus_before, 30)
    if not menus:
        return None
    z.xdotool("key", "b")
    z.closed(menus)
    return z.new_window(before, 30)


def run(zepmain, shots, language):
    failures = []
    suffix = "-ja" if language else "-en"
    work, env = z.private_session(zepmain, japanese=bool(language))
    program = start_on_song(zepmain, env, work, CSV)
    try:
        listed, problem = open_list()
        if problem:
            return [problem]
        # Every kind's colour in the grid, no grey of another block yet.
        counts = z.wait_until(lambda: (lambda c: c if all(c[v] >= 4 for v in KIND_COLOURS.values()) else None)(
            counts_of(listed)), 60) or counts_of(listed)
        shoot(listed, os.path.join(shots, f"list-kinds{suffix}.png"))
        for name, colour in KIND_COLOURS.items():
            if counts[colour] < 4:
                failures.append(f"no {name} row drawn in {colour}: {counts[colour]} pixels")
        if counts[OTHER_BLOCK]:
            failures.append(f"{counts[OTHER_BLOCK]} pixels in another block's grey with one block shown")

        dialog = select_block_dialog(listed, language)
        if not dialog:
            z.screenshot(os.path.join(shots, f"list-no-select-block{suffix}.png"))
            return failures + ["Setup > Select Block opened no dialog"]
        if not z.painted(dialog):
            return failures + ["the Select Block dialog was never drawn"]
        # The tree's first item is the conductor track: ticked with the space bar, then OK.
        z.focus(dialog)
        z.xdotool("key", "--delay", "200", "Home", "space")
        z.settled(dialog)
        shoot(dialog, os.path.join(shots, f"list-select-block{suffix}.png"))
        z.xdotool("key", "Return")
        if not z.closed([dialog]):
            return failures + ["the Select Block dialog did not close on Enter"]
        both = z.wait_until(lambda: (lambda c: c if c[OTHER_BLOCK] >= 4 else None)(counts_of(listed)), 60)
        shoot(listed, os.path.join(shots, f"list-other-block{suffix}.png"))
        # The block list's first entry, the conductor track's block, is the current block now:
        # its meta rows in their colour, every row of the MIDI block in grey.
        if not both:
            failures.append("no rows in another block's grey after the conductor track's block was added")
        else:
            if both[KIND_COLOURS["meta"]] < 4:
                failures.append("the conductor track's meta rows are not drawn in the meta colour")
            for name in ("control change", "pitch bend", "program change", "exclusive and aftertouch"):
                if both[KIND_COLOURS[name]]:
                    failures.append(f"the other block's {name} row is still drawn in its colour")
    finally:
        z.end_session(program, work)
    return failures


if __name__ == "__main__":
    z.report(in_both_languages(run, ("csvmidi", "xdotool", "xwd", "xwininfo")))
