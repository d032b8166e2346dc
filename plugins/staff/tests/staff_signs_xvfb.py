#!/usr/bin/env python3
"""A score of four measures in ZepMain's staff window on a private X server (run under
testing/xvfb.sh): a csvmidi file with a dotted 8th and a 16th, a triplet of 8ths, F# then F in
one measure, a half tied over the bar line and a rest; View > Staff shows it, the window widened
and its beats narrowed until the four measures show; in the pane's pixels, found from its staff,
bar and beat lines: the dot after the dotted 8th, the triplet's 3 over its group, a sharp before
the F# and a natural before the F, the tie's arc below the E4s across the bar line and the quarter
rest on the staff's middle. File > Save As writes the song, and the saved song opened again in a
new ZepMain shows the same picture with the same signs. Screenshots of both.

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


class Score:
    """The staff pane's picture read as a score: its staff lines (y of the top line and the line
    space), its bar lines (blue, the pane's height) and beat lines (grey), and black ink."""

    def __init__(self, area):
        self.w, self.h, self.rows = area
        self.lines = [y for y in range(self.h) if sum(self.black(x, y) for x in range(0, self.w, 4)) > self.w // 8]
        self.top = self.lines[0] if self.lines else 0
        self.space = (self.lines[4] - self.lines[0]) // 4 if len(self.lines) >= 5 else 0
        self.lines = self.lines[:5]
        probe = [self.top - 3 * self.space, self.top + 7 * self.space, self.top + 5 * self.space // 2]
        self.bars = [x for x in range(self.w) if self.space and all(self.blue(x, y) for y in probe)
                     and not self.blue(x - 1, probe[0])]
        above = [self.top - 3 * self.space, self.top - 5 * self.space]
        self.beats = [x for x in range(self.w - 20) if self.space and all(self.grey(x, y) for y in above)]

    def pixel(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return tuple(self.rows[y][3 * x:3 * x + 3])
        return (255, 255, 255)

    def black(self, x, y):
        return max(self.pixel(x, y)) < 110

    def blue(self, x, y):
        r, g, b = self.pixel(x, y)
        return b > 200 and r < 80 and g < 80

    def grey(self, x, y):
        r, g, b = self.pixel(x, y)
        return 100 <= r <= 215 and abs(r - g) < 8 and b >= r

    def ink(self, x, y):
        """Black that is not a staff line's: on a line's row only where the rows beside it are black."""
        if not self.black(x, y):
            return False
        if y in self.lines:
            return self.black(x, y - 1) or self.black(x, y + 1)
        return True

    def y_of(self, step):
        """The y of a staff position in half spaces down from the top line (0 the top line's F5)."""
        return self.top + step * self.space // 2

    def beat_x(self, measure, beat):
        """The x of a beat (1..4) of a measure (1..4): the beat lines after the measure's bar line."""
        bar = self.bars[measure - 1]
        after = [x for x in self.beats if x > bar]
        return after[beat - 1] if len(after) >= beat else None

    def box(self, x0, x1, y0, y1):
        """The ink's bounding box (left, top, right, bottom) within the columns and rows, or None."""
        pts = [(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1) if self.ink(x, y)]
        if not pts:
            return None
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        return min(xs), min(ys), max(xs), max(ys)

    def head(self, x, step):
        """The box of the note head centred at x on a staff position: the run of ink through the
        head's middle (beside a line's row on a line) that reaches x, as high as the head."""
        y = self.y_of(step)
        row = y - 2 if y in self.lines else y
        near = [c for c in range(x - self.space // 2, x + self.space // 2 + 1) if self.ink(c, row)]
        if not near:
            return None
        left = right = min(near, key=lambda c: abs(c - x))
        # A beat line or the cursor drawn across the head (up to three coloured columns) does not end it.
        def reach(c, step):
            for k in range(1, 5):
                if self.ink(c + k * step, row):
                    return c + k * step
                if self.pixel(c + k * step, row) == (255, 255, 255):
                    return None
            return None
        while (n := reach(left, -1)) is not None:
            left = n
        while (n := reach(right, 1)) is not None:
            right = n
        return self.box(left, right, y - self.space // 2 + 1, y + self.space // 2 - 1)

    def piece(self, x, y, limit):
        """The box of the ink joined to (x, y) through its eight neighbours, at most `limit` pixels."""
        seen, todo = {(x, y)}, [(x, y)]
        while todo and len(seen) < limit:
            cx, cy = todo.pop()
            for n in ((cx + dx, cy + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                if n not in seen and self.ink(*n):
                    seen.add(n)
                    todo.append(n)
        xs, ys = [p[0] for p in seen], [p[1] for p in seen]
        return min(xs), min(ys), max(xs), max(ys)

    def strokes(self, left, right, y0, y1):
        """The vertical strokes in the columns: (top, bottom) of each run of columns whose ink runs
        at least 1.5 spaces down."""
        found, last = [], None
        for x in range(left, right + 1):
            ys = [y for y in range(y0, y1 + 1) if self.ink(x, y)]
            tall = ys and max(ys) - min(ys) >= 3 * self.space // 2
            if tall and last == x - 1:
                t, b = found[-1]
                found[-1] = (min(t, min(ys)), max(b, max(ys)))
            elif tall:
                found.append((min(ys), max(ys)))
            last = x if tall else last
        return found


def sign_problems(area, what):
    """Each sign of the score where the notation's rules place it, from the pane's pixels: the
    problems found (none when every sign is there)."""
    sc = Score(area)
    if sc.space < 6 or len(sc.bars) < 5:
        return [f"{what}: no staff of four measures in the pane ({len(sc.lines)} lines, {len(sc.bars)} bar lines)"]
    s, out = sc.space, []
    # The dotted 8th G4 on the second line from the bottom (position 6) at the first beat: its dot
    # stands a little more than a head's width right of the head's left edge, level with the head.
    x = sc.beat_x(1, 1)
    head = sc.head(x, 6)
    dot = head and sc.box(head[2] + 1, head[2] + s, sc.y_of(6) - s // 2, sc.y_of(6) + s // 2)
    if not head or not dot:
        out.append(f"{what}: no dot after the dotted 8th (head {head})")
    else:
        width = head[2] - head[0] + 1
        if not (head[0] + width <= dot[0] <= head[0] + 1.6 * width and dot[2] - dot[0] < s // 2 + 1
                and abs((dot[1] + dot[3]) / 2 - sc.y_of(6)) <= s / 2):
            out.append(f"{what}: the dotted 8th's dot stands at {dot}, its head at {head}")
    # The triplet C5 B4 A4 from the second measure's first beat, its stems up: the 3 above its
    # bracket, over the middle of the group, above the staff.
    first, last = sc.beat_x(2, 1), sc.beat_x(2, 1) + 2 * (sc.beat_x(2, 2) - sc.beat_x(2, 1)) // 3
    ink = sc.box(first - s, last + s, sc.top - 6 * s, sc.top - 1)
    top = ink and next(x for x in range(ink[0], ink[2] + 1) if sc.ink(x, ink[1]))
    digit = ink and sc.piece(top, ink[1], 40 * s * s)
    if not digit:
        out.append(f"{what}: no 3 over the triplet")
    elif not (abs((digit[0] + digit[2]) / 2 - (first + last) / 2) <= s and digit[3] - digit[1] >= s // 2
              and digit[2] - digit[0] <= 3 * s // 2 and digit[3] < sc.top - 2 * s):
        out.append(f"{what}: the triplet's 3 at {digit}, the group from {first} to {last}")
    # F#4 at the third measure's first beat and F4 at its second, in the first space (position 7):
    # a sharp (two strokes of one height) and a natural (its right stroke lower) just left of each.
    for beat, sign in ((1, "sharp"), (2, "natural")):
        x = sc.beat_x(3, beat)
        head = sc.head(x, 7)
        strokes = head and sc.strokes(head[0] - 2 * s, head[0] - 1, sc.y_of(7) - 2 * s, sc.y_of(7) + 2 * s)
        if not head or not strokes or len(strokes) != 2:
            out.append(f"{what}: no {sign} before the head at beat {beat} of measure 3 ({head}, {strokes})")
            continue
        (lt, lb), (rt, rb) = strokes
        natural = rt - lt >= 0.45 * s and rb - lb >= 0.45 * s
        sharp = abs(rt - lt) < 0.45 * s and abs(rb - lb) < 0.45 * s
        if not (sharp if sign == "sharp" else natural):
            out.append(f"{what}: the sign before the head at beat {beat} of measure 3 is no {sign}: {strokes}")
    # The half E4 on the bottom line (position 8) from the third beat of measure 3, tied to the E4
    # at the start of measure 4, stems up: the tie's arc runs below them across the bar line.
    bar, y = sc.bars[3], sc.y_of(8)
    start, end = sc.head(sc.beat_x(3, 3), 8), sc.head(sc.beat_x(4, 1), 8)
    if not start or not end:
        out.append(f"{what}: no tied E4 heads ({start}, {end})")
    else:
        sides = [sc.box(bar - 4, bar - 2, y + 1, y + 2 * s), sc.box(bar + 2, bar + 4, y + 1, y + 2 * s)]
        middle = sc.box((start[2] + end[0]) // 2 - 1, (start[2] + end[0]) // 2 + 1, y + 1, y + 2 * s)
        near = sc.box(start[2] + 2, start[2] + 3, y + 1, y + 2 * s)
        if not all(sides) or not middle or not near or middle[3] <= near[3]:
            out.append(f"{what}: no tie bowing below the E4s across the bar line "
                       f"(beside the bar {sides}, middle {middle}, near its start {near})")
    # The quarter rest at the fourth beat of measure 4: on the middle of the staff, about three
    # spaces tall.
    x = sc.beat_x(4, 4)
    rest = x and sc.box(x - s, x + s, sc.top - s, sc.top + 5 * s)
    if not rest:
        out.append(f"{what}: no rest at the last beat")
    elif not (rest[3] - rest[1] >= 2 * s and abs((rest[1] + rest[3]) / 2 - sc.y_of(4)) <= s):
        out.append(f"{what}: the rest at the last beat stands at {rest}, the staff's middle at {sc.y_of(4)}")
    return out


def pane_picture(staff):
    """The staff window's rows below its bars: what the stave headers and the staff pane show."""
    w, h, rows = z.window_area(staff)
    return w, rows[140:max(140, h - 140)]


def differing(a, b):
    """Pixels that differ between two pictures of one size; all of them when the sizes differ."""
    if a[0] != b[0] or len(a[1]) != len(b[1]):
        return a[0] * max(len(a[1]), len(b[1]))
    return sum(1 for ra, rb in zip(a[1], b[1]) for i in range(0, len(ra), 3) if ra[i:i + 3] != rb[i:i + 3])


def show(zepmain, env, song, shots, png, zoom):
    """ZepMain on the song, View > Staff on its block: the program, its frame, the staff window's
    picture (None when a step failed)."""
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    frame = z.wait_window(os.path.basename(song))
    staff = s.open_staff(frame, "Staff") if frame else None
    if not staff:
        z.screenshot(os.path.join(shots, "not_opened_" + png))
        return program, frame, None, None
    # The four measures side by side: the window as wide as the screen allows, and the first time
    # the beats narrowed (Alt+Left) until the fourth measure's closing bar line shows; the view
    # keeps that zoom for the next window. Both windows at one place, whatever bars the frame
    # showed when each opened below them.
    z.xdotool("windowmove", "--sync", staff, "0", "0")
    z.xdotool("windowsize", "--sync", staff, "1240", "800")
    z.settled(staff)
    for _ in range(8 if zoom else 0):
        if len(Score(z.window_area(staff)).bars) >= 5:
            break
        z.press(staff, "alt+Left")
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
        program, frame, staff, first = show(zepmain, env, song, shots, "1_opened.png", True)
        if not first:
            return ["View > Staff opened no staff window on the csvmidi file"]
        if s.staff_lines() < 5:
            failures.append("the staff window shows no staff")
        failures += sign_problems(z.window_area(staff), "opened")
        saved = os.path.join(work, "saved.mid")
        if not name_file(frame, saved, "alt+f", "a") or not z.file_written(saved):
            return failures + ["Save As wrote no saved.mid"]
        failures += exit_without_saving(frame, program)
        program, frame, staff, again = show(zepmain, env, saved, shots, "2_reopened.png", False)
        if not again:
            return failures + ["View > Staff opened no staff window on the saved song"]
        failures += sign_problems(z.window_area(staff), "reopened")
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
