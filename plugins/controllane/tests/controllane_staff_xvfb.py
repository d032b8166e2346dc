#!/usr/bin/env python3
"""The control section under the staff window in ZepMain itself on a private X server (run under
testing/xvfb.sh), its module registered by zepregsvr beside the staff window and the score data:
a song made by csvmidi opens, View > Staff shows the section's velocity lane under the staves
with the bars of the first track's notes; the pencil draws a line near the lane's top over them;
File > Save and midicsv show the melody's velocities raised, the other track's kept; one undo
brings the file back. Then the arrow drags the third note's bar top down, where the second note's
bar ends (a legato line): that note's velocity alone drops, and one undo brings it back.
Screenshots: the staff window with its velocity lane after the line and after the drag.

Arguments: ZepMain, the screenshot folder, and "ja" for the Japanese run. A missing tool fails
under CI=true, else skips (77).
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "../../staff/tests"))
import controllane_e2e_xvfb as lanes  # noqa: E402
import staff_xvfb as staff_e2e  # noqa: E402

p, z = lanes.p, lanes.z
BAR = (255, 106, 0)
# The staff window's arrow and pencil buttons, in the window.
ARROW = (80, 37)
PENCIL = (103, 37)


def bar_edges(image, width, row):
    """The columns where a velocity bar's side stands on one row of the window's picture."""
    return [x for x in range(1, width) if p.pixel(image, x, row) == BAR and p.pixel(image, x - 1, row) != BAR]


def lane_left(image, width, row):
    """The first column of the lane's colour on a row: where the lane starts right of its header."""
    return next((x for x in range(width) if p.pixel(image, x, row) == lanes.LANE), None)


def undone(frame, window, song, expected, what):
    """One undo, then File > Save: the problems when the file's velocities are not the expected."""
    p.key(window, "ctrl+z")
    if not lanes.save(frame, song):
        return [f"File > Save wrote no file after undoing the {what}"]
    got = lanes.velocities(lanes.dump(song))
    return [] if got == expected else [f"one undo of the {what} left the velocities {got}, not {expected}"]


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    japanese = len(sys.argv) > 3 and sys.argv[3] == "ja"
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo")
    work, env = z.private_session(zepmain, ("staff/Staff.so", "ScoreData.so", "ControlLane.so"), japanese)
    title, suffix = ("譜面", "_ja") if japanese else ("Staff", "")
    song = os.path.join(work, "song.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(staff_e2e.CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    try:
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        window = staff_e2e.open_staff(frame, title)
        if not window:
            z.screenshot(os.path.join(shots, f"controllane_staff_not_opened{suffix}.png"))
            return ["View > Staff opened no staff window"]
        x0, y0, _, _ = p.geometry(window)
        # The velocity lane: the lowest run of the lane colour in a column right of the headers.
        rows = lanes.rows_of(window, 600, 1)
        if not rows:
            p.window_shot(window, os.path.join(shots, f"controllane_staff_no_lane{suffix}.png"))
            return ["the staff window shows no control section lane"]
        top, bottom = rows[-1]
        width, height, image = p.window_image(window)
        bars = bar_edges(image, width, bottom - 4)
        left = lane_left(image, width, bottom - 4)
        # The four notes' bars side by side: five sides, the first under the play line.
        if len(bars) < 4 or left is None:
            p.window_shot(window, os.path.join(shots, f"controllane_staff_bars{suffix}.png"))
            return [f"the velocity lane from {left} shows bar sides at {bars}, not the melody's four bars"]
        before = lanes.dump(song)
        original = lanes.velocities(before)

        def pencil():
            # The toolbar's pencil (after the arrow), then a flat line near the lane's top drawn
            # right to left and ended left of the lane, over the melody's four notes.
            p.key(window)
            p.click(x0 + PENCIL[0], y0 + PENCIL[1], window=window)
            p.drag((x0 + bars[-1] + 20, y0 + top + 8), (x0 + left - 20, y0 + top + 8), window)

        pencil()
        p.window_shot(window, os.path.join(shots, f"controllane_staff_velocity{suffix}.png"))
        failures += undone(frame, window, song, original, "line")
        pencil()
        if not lanes.save(frame, song):
            return failures + ["File > Save wrote no file after the line"]
        after = lanes.velocities(lanes.dump(song))
        # The melody's four notes rise near the top, the bass note on the other track keeps its own.
        if len(after) != 5 or min(after[:4]) < 100 or after[4] != original[4]:
            failures.append(f"after the line the velocities are {after}, from {original}")
            return failures

        # The arrow on the third note's bar top, which stands where the second note's bar ends.
        p.key(window)
        p.click(x0 + ARROW[0], y0 + ARROW[1], window=window)

        def bar_column():
            width, height, image = p.window_image(window)
            return [y for y in range(top, bottom) if p.pixel(image, bars[1] + 3, y) == BAR]
        column = z.wait_until(bar_column, 10)
        if not column:
            p.window_shot(window, os.path.join(shots, f"controllane_staff_no_bar{suffix}.png"))
            return failures + ["no velocity bar over the third note after the line"]

        def drag_bar():
            p.drag((x0 + bars[1], y0 + column[0] + 2), (x0 + bars[1], y0 + column[0] + 2 + (bottom - top) // 2))

        # Dragged, undone at once (the file keeps the line's velocities), then dragged again.
        drag_bar()
        failures += undone(frame, window, song, after, "drag")
        p.key(window)  # raised over the main frame that saved
        drag_bar()
        p.window_shot(window, os.path.join(shots, f"controllane_staff_drag{suffix}.png"))
        if not lanes.save(frame, song):
            return failures + ["File > Save wrote no file after the drag"]
        dragged = lanes.velocities(lanes.dump(song))
        others = [i for i in range(5) if i != 2]
        if len(dragged) != 5 or dragged[2] > after[2] - 30 or [dragged[i] for i in others] != [after[i] for i in others]:
            failures.append(f"after the arrow's drag of the third bar the velocities are {dragged}, from {after}")
    finally:
        failures += z.end_jack_session(program, (), work, may_have_ended=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
