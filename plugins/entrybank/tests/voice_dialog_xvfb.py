#!/usr/bin/env python3
"""ZepMain itself on a private X server (run under testing/xvfb.sh) with EntryBank registered and
named as the database manager: a csvmidi-made song whose second track plays GM strings (bank 121,
program 48), that track made current by a click on its number, and a click on the Voice cell of
the track information pane: the Voice List dialog comes up on EntryBank's voice page with the track's voice
chosen, its row shown in the selection's colour within the tree. Screenshots go to the folder
given.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "main", "shell", "tests"))
import zepmain_xvfb as z  # noqa: E402

CSV = """0, 0, Header, 1, 3, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Control_c, 0, 0, 121
2, 0, Control_c, 0, 32, 0
2, 0, Program_c, 0, 0
2, 0, Note_on_c, 0, 60, 90
2, 1920, Note_off_c, 0, 60, 0
2, 1920, End_track
3, 0, Start_track
3, 0, Title_t, "Strings"
3, 0, Control_c, 1, 0, 121
3, 0, Control_c, 1, 32, 0
3, 0, Program_c, 1, 48
3, 0, Note_on_c, 1, 67, 90
3, 1920, Note_off_c, 1, 67, 0
3, 1920, End_track
0, 0, End_of_file
"""

ENTRYBANK = "{9815CF9D-B24E-40E8-8450-9B63E8BF9C89}"


def chosen_rows(width, height, rows):
    """The pixel rows of the dialog's tree (its upper part, above the buttons) that the chosen
    item's highlight fills across most of the tree's width: the toolkit's blue selection."""
    found = []
    for y in range(int(height * 0.7)):
        row = rows[y]
        blue = sum(1 for x in range(width) if row[3 * x + 2] > 150 and row[3 * x] < 90 and 110 < row[3 * x + 1] < 170)
        if blue > width // 2:
            found.append(y)
    return found


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwd")
    os.makedirs(shots, exist_ok=True)
    bindir = os.path.dirname(os.path.abspath(zepmain))
    work, env = z.private_session(zepmain, ("EntryBank.so",))
    subprocess.run([os.path.join(bindir, "zepregkey"), "Software\\Veltra\\DatabaseManager", ENTRYBANK], env=env, check=True)
    with open(os.path.join(work, "voices.csv"), "w") as f:
        f.write(CSV)
    song = os.path.join(work, "voices.mid")
    subprocess.run(["csvmidi", os.path.join(work, "voices.csv"), song], check=True)
    program = subprocess.Popen([zepmain, song], env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True)
    failures = []
    try:
        frame = z.wait_window("voices.mid")
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)
        # The second track's number (the rows are 80 pixels high below the 20-pixel header) makes
        # it current; the track information pane at the left then shows its voice.
        z.window_click(frame, 132, 212)
        z.settled(frame)
        z.screenshot(os.path.join(shots, "entrybank_voice_cells.png"))
        # The drop button of the information pane's Voice cell, its last row.
        before = z.visible()
        z.window_click(frame, 102, 501)
        dialog = z.new_window(before, 30)
        if not dialog:
            return ["a click on the Strings track's Voice cell in the information pane opened no dialog"]
        z.settled(dialog)
        z.screenshot(os.path.join(shots, "entrybank_voice_dialog.png"))
        width, height, rows = z.window_area(dialog)
        rows_chosen = chosen_rows(width, height, rows)
        if not 8 <= len(rows_chosen) <= 20:
            failures.append(f"the voice page's tree shows {len(rows_chosen)} rows in the selection's colour, not one row")
        z.focus(dialog)
        z.xdotool("key", "Escape")
        if not z.gone(dialog):
            failures.append("Escape did not close the Voice List dialog")
    finally:
        z.end_session(program, work)
    return failures


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
