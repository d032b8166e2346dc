#!/usr/bin/env python3
"""The staff window following the song in ZepMain on a private X server (run under
testing/xvfb.sh): View > Staff on the two tracks of a csvmidi song, then Insert > Delete Track
on the first: its staff goes and the page's track box shows the other track; the other track's
block renamed in the track window: the page's block box shows the new name (the boxes' text read
by tesseract from the boxes cut out of the screen; staves counted by their lines on the window's
light paper; screenshots of each step and of the boxes).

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


def light(pixel):
    return sum(pixel) >= 600


def staves(staff):
    """The staves the staff window shows: its staff lines, rows with a black run of 200 pixels or
    more on light paper (most of the pixels two rows above and two below the run light), five to
    a staff. A window drawn black shows none."""
    w, h, rows = shown(staff)
    lines = 0
    for y in range(2, h - 2):
        row = rows[y]
        run = best = end = 0
        for x in range(w):
            run = run + 1 if row[3 * x:3 * x + 3] == b"\0\0\0" else 0
            if run > best:
                best, end = run, x + 1
        if best < 200:
            continue
        paper = sum(light(r[3 * x:3 * x + 3]) for r in (rows[y - 2], rows[y + 2]) for x in range(end - best, end, 10))
        lines += paper * 10 > best
    return lines // 5


def bar_strip(staff, png):
    """The staff window's bars above its stave headers (where the track and block boxes stand),
    saved: its width, height and pixels."""
    w, h, rows = shown(staff)
    strip = rows[:min(h, 120)]
    z.write_png(w, len(strip), strip, png)
    return w, len(strip), strip


def edged(pixel):
    """A pixel of a box's grey frame."""
    return pixel[0] == pixel[1] == pixel[2] and 120 <= pixel[0] <= 200


def boxes(w, h, rows, least=100, most=400):
    """The boxes of 100 to 400 pixels across in the bars, left to right (the page's block box and
    track box), inside their grey frames and left of their drop-down arrows: (x, y, width, height).
    A box's frame is a grey run along its top and its bottom, in the same columns."""
    runs = {}
    for y in range(h):
        run = 0
        for x in range(w + 1):
            if x < w and edged(rows[y][3 * x:3 * x + 3]):
                run += 1
                continue
            if least <= run <= most:
                runs.setdefault((x - run, x), []).append(y)
            run = 0
    found = []
    for (x0, x1), ys in runs.items():
        top, bottom = ys[0], ys[-1]
        if 12 <= bottom - top <= 40:
            found.append((x0 + 3, top + 2, x1 - x0 - 24, bottom - top - 3))
    return sorted(found)


def box_texts(staff, work, png):
    """The texts tesseract reads in the page's block box and track box, in that order (lower case,
    letters and digits alone); the strip is saved."""
    w, h, rows = bar_strip(staff, png)
    texts = []
    for i, (x, y, bw, bh) in enumerate(boxes(w, h, rows)):
        part, larger = os.path.join(work, f"box{i}.png"), os.path.join(work, f"box{i}x4.png")
        z.write_png(bw, bh, [r[3 * x:3 * (x + bw)] for r in rows[y:y + bh]], part)
        subprocess.run(["convert", part, "-resize", "400%", larger], check=True)
        text = subprocess.run(["tesseract", larger, "-", "--psm", "7"], capture_output=True, text=True).stdout
        texts.append("".join(c for c in text.lower() if c.isalnum()))
    return texts


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwd", "xwininfo", "tesseract", "convert")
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
        before = box_texts(staff, work, os.path.join(shots, "1_boxes.png"))
        if len(before) != 2 or before[1] != "melody":
            failures.append(f"the block and track boxes read {before} on two tracks, not the first track's name")
        if staves(staff) != 2:
            failures.append(f"the staff window shows {staves(staff)} staves on two tracks")

        # Insert > Delete Track: the current track (the first, whose block was clicked) goes.
        menu(frame, "alt+i", "d", "d", "Return")  # "Delete Measure" before "Delete Track"
        gone = z.wait_until(lambda: staves(staff) == 1, 30)
        z.settled(staff)
        z.screenshot(os.path.join(shots, "2_track_deleted.png"))
        deleted = box_texts(staff, work, os.path.join(shots, "2_boxes.png"))
        if not gone:
            failures.append(f"after Delete Track the staff window shows {staves(staff)} staves")
        if len(deleted) != 2 or deleted[1] != "bass":
            failures.append(f"after Delete Track the block and track boxes read {deleted}, not the other track")
        if program.poll() is not None:
            return failures + ["ZepMain ended after Delete Track"]

        # Block > Rename Block on the other track's block, now the song's only one.
        menu(frame, "alt+e", "a", "Return")
        menu(frame, "alt+b", "r")  # "&Rename Block" alone has the letter
        typed("Chorus")
        keys("Return")
        strip = os.path.join(shots, "3_boxes.png")
        renamed = z.wait_until(lambda: (lambda t: t if t[:1] == ["chorus"] else None)(box_texts(staff, work, strip)), 30)
        z.settled(staff)
        z.screenshot(os.path.join(shots, "3_block_renamed.png"))
        renamed = box_texts(staff, work, strip)
        if renamed != ["chorus", "bass"]:
            failures.append(f"after Rename Block the block and track boxes read {renamed}, not the new name and the track")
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
