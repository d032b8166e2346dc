#!/usr/bin/env python3
"""The staff window following the song in ZepMain on a private X server (run under
testing/xvfb.sh): View > Staff on the two tracks of a csvmidi song, then Insert > Delete Track
on the first: its staff goes and the page's track box shows the other track; the other track's
block renamed in the track window: the page's block box shows the new name (screenshots of
each step, and the boxes cut out of them).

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
from zepmain_editing_xvfb import keys, menu, typed  # noqa: E402
import staff_xvfb as s  # noqa: E402


def shown(staff):
    """The staff window's pixels on the screen, the window raised first: a menu of the main frame
    brings the frame up over it, as on any desktop."""
    subprocess.run(["xdotool", "windowraise", staff], check=False)
    z.settled(staff)
    return z.window_area(staff)


def staves(staff):
    """The staves the staff window shows: its rows with a black run of 200 pixels or more, five
    to a staff."""
    w, h, rows = shown(staff)
    lines = 0
    for row in rows:
        run = best = 0
        for x in range(w):
            run = run + 1 if row[3 * x:3 * x + 3] == b"\0\0\0" else 0
            best = max(best, run)
        lines += best >= 200
    return lines // 5


def bar_strip(staff, png):
    """The staff window's bars above its stave headers (where the track and block boxes stand),
    saved; their pixels."""
    w, h, rows = shown(staff)
    strip = rows[:min(h, 120)]
    z.write_png(w, len(strip), strip, png)
    return strip


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwd", "xwininfo")
    work, env = z.private_session(zepmain)
    bindir = os.path.dirname(zepmain)
    for module in ("staff/Staff.so", "ScoreData.so"):
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    song = os.path.join(work, "song.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(s.CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = None
    try:
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        staff = s.open_staff(frame, "Staff", every_block=True)
        if not staff:
            z.screenshot(os.path.join(shots, "staff_not_opened.png"))
            return ["View > Staff opened no staff window"]
        z.screenshot(os.path.join(shots, "1_two_tracks.png"))
        before = bar_strip(staff, os.path.join(shots, "1_boxes.png"))
        if staves(staff) != 2:
            failures.append(f"the staff window shows {staves(staff)} staves on two tracks")

        # Insert > Delete Track: the current track (the first, whose block was clicked) goes.
        menu(frame, "alt+i", "d", "d", "Return")  # "Delete Measure" before "Delete Track"
        gone = z.wait_until(lambda: staves(staff) == 1, 30)
        z.settled(staff)
        z.screenshot(os.path.join(shots, "2_track_deleted.png"))
        deleted = bar_strip(staff, os.path.join(shots, "2_boxes.png"))
        if not gone:
            failures.append(f"after Delete Track the staff window shows {staves(staff)} staves")
        if deleted == before:
            failures.append("the staff window's boxes show the same after Delete Track")
        if program.poll() is not None:
            return failures + ["ZepMain ended after Delete Track"]

        # Block > Rename Block on the other track's block, now the song's only one.
        menu(frame, "alt+e", "a", "Return")
        menu(frame, "alt+b", "r")  # "&Rename Block" alone has the letter
        typed("Chorus")
        keys("Return")
        z.wait_until(lambda: bar_strip(staff, os.path.join(shots, "3_boxes.png")) != deleted, 30)
        z.settled(staff)
        z.screenshot(os.path.join(shots, "3_block_renamed.png"))
        if bar_strip(staff, os.path.join(shots, "3_boxes.png")) == deleted:
            failures.append("the staff window's boxes show the same after Rename Block")
        if staves(staff) != 1:
            failures.append(f"after Rename Block the staff window shows {staves(staff)} staves")
        if program.poll() is not None:
            failures.append("ZepMain ended after Rename Block")
    finally:
        failures += z.end_jack_session(program, (), work, may_have_ended=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
