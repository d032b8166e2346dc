#!/usr/bin/env python3
"""A score of four measures in ZepMain's staff window on a private X server (run under
testing/xvfb.sh): a csvmidi file with a dotted 8th and a 16th, a triplet of 8ths, F# then F in
one measure, a half tied over the bar line and a rest; View > Staff shows it, File > Save As
writes the song, and the saved song opened again in a new ZepMain shows the same picture.
Screenshots of both.

Arguments: ZepMain and the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(here, "../../piano/tests"))
sys.path.insert(0, here)
import zepmain_xvfb as z  # noqa: E402
from zepmain_editing_xvfb import exit_without_saving, name_file  # noqa: E402
import staff_xvfb as s  # noqa: E402

CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Signs"
2, 0, Note_on_c, 0, 67, 90
2, 360, Note_off_c, 0, 67, 0
2, 360, Note_on_c, 0, 69, 90
2, 480, Note_off_c, 0, 69, 0
2, 480, Note_on_c, 0, 71, 90
2, 960, Note_off_c, 0, 71, 0
2, 960, Note_on_c, 0, 72, 90
2, 1920, Note_off_c, 0, 72, 0
2, 1920, Note_on_c, 0, 72, 90
2, 2080, Note_off_c, 0, 72, 0
2, 2080, Note_on_c, 0, 71, 90
2, 2240, Note_off_c, 0, 71, 0
2, 2240, Note_on_c, 0, 69, 90
2, 2400, Note_off_c, 0, 69, 0
2, 2400, Note_on_c, 0, 67, 90
2, 3840, Note_off_c, 0, 67, 0
2, 3840, Note_on_c, 0, 66, 90
2, 4320, Note_off_c, 0, 66, 0
2, 4320, Note_on_c, 0, 65, 90
2, 4800, Note_off_c, 0, 65, 0
2, 4800, Note_on_c, 0, 64, 90
2, 6720, Note_off_c, 0, 64, 0
2, 6720, Note_on_c, 0, 60, 90
2, 7200, Note_off_c, 0, 60, 0
2, 7680, End_track
0, 0, End_of_file
"""


def pane_picture(staff):
    """The staff window's rows below its bars: what the stave headers and the staff pane show."""
    w, h, rows = z.window_area(staff)
    return w, rows[140:max(140, h - 140)]


def differing(a, b):
    """Pixels that differ between two pictures of one size; all of them when the sizes differ."""
    if a[0] != b[0] or len(a[1]) != len(b[1]):
        return a[0] * max(len(a[1]), len(b[1]))
    return sum(1 for ra, rb in zip(a[1], b[1]) for i in range(0, len(ra), 3) if ra[i:i + 3] != rb[i:i + 3])


def show(zepmain, env, song, shots, png):
    """ZepMain on the song, View > Staff on its block: the program, its frame, the staff window's
    picture (None when a step failed)."""
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    frame = z.wait_window(os.path.basename(song))
    staff = s.open_staff(frame, "Staff") if frame else None
    if not staff:
        z.screenshot(os.path.join(shots, "not_opened_" + png))
        return program, frame, None, None
    z.screenshot(os.path.join(shots, png))
    return program, frame, staff, pane_picture(staff)


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwd", "xwininfo")
    work, env = z.private_session(zepmain)
    bindir = os.path.dirname(zepmain)
    for module in ("staff/Staff.so", "ScoreData.so"):
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    song = os.path.join(work, "signs.mid")
    with open(os.path.join(work, "signs.csv"), "w") as f:
        f.write(CSV)
    subprocess.run(["csvmidi", os.path.join(work, "signs.csv"), song], check=True)
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = None
    try:
        program, frame, staff, first = show(zepmain, env, song, shots, "1_opened.png")
        if not first:
            return ["View > Staff opened no staff window on the csvmidi file"]
        if s.staff_lines() < 5:
            failures.append("the staff window shows no staff")
        saved = os.path.join(work, "saved.mid")
        if not name_file(frame, saved, "alt+f", "a") or not z.file_written(saved):
            return failures + ["Save As wrote no saved.mid"]
        failures += exit_without_saving(frame, program)
        program, frame, staff, again = show(zepmain, env, saved, shots, "2_reopened.png")
        if not again:
            return failures + ["View > Staff opened no staff window on the saved song"]
        changed = differing(first, again)
        if changed > len(first[1]) * first[0] // 200:
            failures.append(f"the saved song shows another picture: {changed} pixels differ")
    finally:
        failures += z.end_jack_session(program, (), work, may_have_ended=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
