#!/usr/bin/env python3
"""A note entered from the keyboard and given its velocity on the note page, in ZepMain itself on a
private X server (run under testing/xvfb.sh): a csvmidi song opens, View > Staff shows its staff; a
click with the arrow on the top line at the start of measure 2 puts the caret there, F6 picks the
quarter, a cursor step right and back, and Insert enters the note; the context menu on its head
opens Property > Note, where the velocity becomes 77; File > Save As writes a MIDI file whose
midicsv listing has the song's notes and the new F5 a quarter long with velocity 77. Screenshots
after each step.

Arguments: ZepMain, the screenshot folder, and "ja" for the Japanese interface. A missing tool fails
under CI=true, else skips (77).
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(here, "../../piano/tests"))
sys.path.insert(0, here)
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402
import staff_pane_xvfb as sp  # noqa: E402
import staff_marks_xvfb as sm  # noqa: E402
import staff_pen_xvfb as spen  # noqa: E402


def notes(listing):
    """The notes of a midicsv listing: (time, key, velocity, length), in time order."""
    on, found = {}, []
    for line in (listing or "").splitlines():
        f = [x.strip() for x in line.split(",")]
        if len(f) < 6 or f[2] not in ("Note_on_c", "Note_off_c"):
            continue
        t, key, velocity = int(f[1]), int(f[4]), int(f[5])
        if f[2] == "Note_on_c" and velocity > 0:
            on[key] = (t, velocity)
        elif key in on:
            start, v = on.pop(key)
            found.append((start, key, v, t - start))
    return sorted(found)


def velocity_field(sheet):
    """The screen point inside the note page's velocity field: the fifth of the white fields whose
    left edges line up (location, pitch, gate, channel, velocity, off velocity); None when the
    fields are not found. The sheet is read off the screen (a dialog's own image reads black)."""
    sx, sy, width, height = p.geometry(sheet)
    rows = z.screen_area(sx, sy, width, height)
    white = (255, 255, 255)
    lefts = {}
    for y in range(height):
        for x in range(width // 5, width):
            if p.pixel(rows, x, y) == white:
                lefts[x] = lefts.get(x, 0) + 1
                break
    if not lefts:
        return None
    column = max(lefts, key=lambda x: lefts[x]) + 1  # inside the field, left of its text
    runs, start = [], None
    for y in range(height):
        inside = p.pixel(rows, column, y) == white
        if inside and start is None:
            start = y
        elif not inside and start is not None:
            if y - start >= 8:  # a field, not a highlight line
                runs.append((start, y))
            start = None
    if len(runs) < 5:
        return None
    top, bottom = runs[4]
    return sx + column + 4, sy + (top + bottom) // 2


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo")
    japanese = len(sys.argv) > 3 and sys.argv[3] == "ja"
    work, env = z.private_session(zepmain)
    staff_title, page_title = "Staff", "Note's Properties"
    if japanese:
        env["ZEP_UI_LANG"] = "ja"
        env["ZEP_ACP"] = "932"
        staff_title, page_title = "譜面", "ノートのプロパティ"
    song = sp.song_for_staff(zepmain, env, work, ("staff/Staff.so", "ScoreData.so"))
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = None
    try:
        program, frame, staff, where, problem = sp.start_on_staff(zepmain, env, song, staff_title, shots, "notepage")
        if problem:
            return [problem]
        left, bar1, top, space = where
        beat = (bar1 - left - 24) // 4
        before = sp.save_as(frame, work, "before.mid")
        # The arrow's click takes the caret to the top line, F5, at the start of measure 2.
        p.key(staff, "a")
        p.click(bar1 + 24 + 2, top, window=staff)
        p.key(staff, "F6", "Right", "Left", "Insert")
        head = (bar1 + 24 + space // 2, top)
        band = (bar1 + 20, top - 2 * space, bar1 + 24 + beat, top + 2 * space)
        z.wait_until(lambda: spen.drawn(staff, band), 10)
        z.screenshot(os.path.join(shots, "notepage_inserted.png"))
        if not spen.drawn(staff, band):
            failures.append("Insert drew no note at the caret")
        # The context menu on the head: Property (its last entry) > Note.
        problem = sp.context_menu_choose(staff, head, ["Up", "Right"], os.path.join(shots, "notepage_menu.png"))
        sheet = None if problem else z.wait_window(page_title, 10)
        if problem or not sheet:
            z.screenshot(os.path.join(shots, "notepage_failed.png"))
            return failures + [problem or "Property > Note opened no note page"]
        z.settled(sheet)
        field = z.wait_until(lambda: velocity_field(sheet), 10)
        z.screenshot(os.path.join(shots, "notepage_opened.png"))
        if not field:
            return failures + ["the note page shows no velocity field"]
        p.click(*field)
        # The field's digits are cleared key by key once the page has taken the click (a select-all
        # sent before it would be lost under load, and the 77 typed after the old value).
        z.answers(sheet)
        z.xdotool("key", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
        z.answers(sheet)
        z.xdotool("type", "--window", sheet, "77")
        z.settled(sheet)
        z.screenshot(os.path.join(shots, "notepage_velocity.png"))
        p.key(sheet, "Return")
        if not z.closed([sheet], 5):
            return failures + ["the note page did not close with OK"]
        z.settled(staff)
        after = sp.save_as(frame, work, "velocity.mid")
        if not before or not after:
            return failures + ["Save As wrote no MIDI file"]
        q = spen.division(sm.listing(after))
        want = sorted(notes(sm.listing(before)) + [(4 * q, 77, 77, q)])
        got = notes(sm.listing(after))
        if got != want:
            failures.append(f"the saved song's notes are {got}, not the song's and the new one {want}")
        if not z.wait_window(staff_title, 1):
            failures.append("the staff window closed")
    finally:
        failures += z.end_jack_session(program, (), work, may_have_ended=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
