#!/usr/bin/env python3
"""The pen's tuplet in ZepMain itself on a private X server (run under testing/xvfb.sh): a csvmidi
song opens, View > Staff shows its staff; the note palette's second page gives the tuplet (its
second row's third cell), the pen pressed on the top line in the empty first beat of measure 2
asks for the tuplet (three quarters' triplet, as it opens) and OK puts three notes of the score
data there, drawn; Ctrl+Z takes all three away in one step; pened again, File > Save As writes a
MIDI file whose midicsv listing has exactly the song's notes and the triplet's three F5s, a third
of a quarter apart, from the beat's start. Then the ninth page's percussion item 2 enters that
group's note at the pen's grid time whatever the height of the press. Last, the staff made a
percussion staff and then a tablature, the pen held on each shows its note's ghost at the pointer.
Screenshots after each step.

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

CHOSEN = (255, 224, 160)


def notes(listing):
    """The note-ons of a midicsv listing: (time, key), in time order."""
    found = []
    for line in (listing or "").splitlines():
        f = [x.strip() for x in line.split(",")]
        if len(f) >= 6 and f[2] == "Note_on_c" and int(f[5]) > 0:
            found.append((int(f[1]), int(f[4])))
    return sorted(found)


def snare_notes(ini):
    """The drum notes of group 2 in the score data's percussion set of a new staff."""
    import configparser
    parser = configparser.ConfigParser()
    parser.read(ini)
    return {int(k) for k, v in parser["DRUM SET"].items() if v.split(",")[-1].strip() == "2"}


def division(listing):
    """The ticks per quarter of a midicsv listing's header, 480 when there is none."""
    for line in (listing or "").splitlines():
        f = [x.strip() for x in line.split(",")]
        if len(f) >= 6 and f[2] == "Header":
            return int(f[5])
    return 480


def drawn(window, box):
    """How many screen points inside the box (screen x0, y0, x1, y1) of the window are not white."""
    x0, y0, _, _ = p.geometry(window)
    width, height, rows = p.window_image(window)
    return sum(1 for y in range(max(0, box[1] - y0), min(height, box[3] - y0))
               for x in range(max(0, box[0] - x0), min(width, box[2] - x0)) if p.pixel(rows, x, y) != (255, 255, 255))


def pen_ghosts(staff, setup, palette, where, shots):
    """The staff made a percussion staff, then a tablature, by Setup > Staff setting...; on each
    the pen pressed after beat 2 of measure 2 and held shows its note's ghost (the editing colour) where the
    pointer rests, a screenshot then; released, the percussion note goes in, the tablature's fret
    menu is closed unanswered. What went wrong."""
    title, setup_x, menu_y = setup
    px, py = palette
    bar1, top, space, beat = where
    failures = []
    for name, clicks in (("percussion", ((188, 43),)), ("tablature", ((188, 43), (188, 108)))):
        problem = sp.staff_setting(staff, title, setup_x, os.path.join(shots, f"pen_{name}_setting.png"), clicks, menu_y)
        if problem:
            return failures + [f"{name}: {problem}"]
        z.settled(staff)
        if name == "tablature":
            p.click(px - 1 + 8, py - 1 + 10, window=staff)  # the first page: its notes
            p.click(px - 1 + 9 * 16 + 2 * 24 + 12, py - 1 + 10, window=staff)
        p.key(staff, "p")
        # The middle line, or on a tablature its second string.
        at = (bar1 + 24 + beat + beat // 2, top + (2 if name == "percussion" else 8) * space)
        before = z.shown()
        if not sp.drag_showing_ghost(staff, (at[0] - 2, at[1] - 2), at, at, os.path.join(shots, f"pen_{name}_ghost.png")):
            failures.append(f"the pen pressed on the {name} staff showed no ghost where the pointer rested")
        if name == "tablature" and z.wait_until(lambda: z.shown() - before, 5.0):
            z.xdotool("key", "Escape")  # the fret menu, left unanswered
            z.wait_until(lambda: not (z.shown() - before), 5.0)
    return failures


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo")
    japanese = len(sys.argv) > 3 and sys.argv[3] == "ja"
    work, env = z.private_session(zepmain)
    staff_title, tuplet_title, setting_title = "Staff", "triplet", "staff setting"
    setup_x = 173  # the menu bar's Setup, from the window's left edge
    if japanese:
        env["ZEP_UI_LANG"] = "ja"
        env["ZEP_ACP"] = "932"
        staff_title, tuplet_title, setting_title = "譜面", "連符", "譜表の設定"
        setup_x = 212
    song = sp.song_for_staff(zepmain, env, work, ("staff/Staff.so", "ScoreData.so", "notepalette.so"))
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = None
    try:
        program, frame, staff, where, problem = sp.start_on_staff(zepmain, env, song, staff_title, shots, "pen")
        if problem:
            return [problem]
        left, bar1, top, space = where
        beat = (bar1 - left - 24) // 4
        chosen = sm.coloured(staff, (0, 0, 10000, 10000), CHOSEN)
        if not chosen:
            return ["no note palette shown"]
        px, py = min(chosen, key=lambda pt: (pt[1], pt[0]))
        p.click(px - 1 + 16 + 8, py - 1 + 10, window=staff)  # the second page
        p.click(px - 1 + 9 * 16 + 2 * 24 + 12, py - 1 + 20 + 10, window=staff)  # its second row: slur, tie, tuplet
        chosen_tuplet = z.wait_until(lambda: sm.coloured(staff, (px + 9 * 16 + 2 * 24, py + 20, px + 9 * 16 + 3 * 24 - 2,
                                                                 py + 38), CHOSEN), 10)
        z.screenshot(os.path.join(shots, "pen_palette_tuplet.png"))
        if not chosen_tuplet:
            failures.append("the palette's tuplet cell is not drawn chosen")
        # The first beat of measure 2, from above the staff to below it: black drawn there.
        band = (bar1 + 20, top - 3 * space, bar1 + 24 + beat + 4, top + 6 * space)
        empty = drawn(staff, band)
        before = sp.save_as(frame, work, "before.mid")

        def pen(png):
            """The pen on the top line, F5, in the empty first beat of measure 2; the tuplet
            dialog's OK. What went wrong."""
            p.key(staff, "p")
            p.click(bar1 + 24 + beat // 2, top)
            dialog = z.wait_window(tuplet_title, 10)
            if not dialog:
                z.screenshot(os.path.join(shots, "pen_tuplet_failed.png"))
                return ["the pen's tuplet asked for no count"]
            z.settled(dialog)
            z.screenshot(os.path.join(shots, png))
            p.key(dialog, "Return")
            if not z.closed([dialog], 5):
                return ["the tuplet dialog did not close with OK"]
            z.settled(staff)
            return []

        problems = pen("pen_tuplet_dialog.png")
        if problems:
            return failures + problems
        z.wait_until(lambda: drawn(staff, band) > empty, 10)
        z.screenshot(os.path.join(shots, "pen_tuplet_entered.png"))
        if drawn(staff, band) <= empty:
            failures.append("the triplet is not drawn in measure 2")
        # Ctrl+Z takes the three notes away in one step (a save would forget the steps).
        p.key(staff, "ctrl+z")
        z.wait_until(lambda: drawn(staff, band) == empty, 10)
        z.screenshot(os.path.join(shots, "pen_tuplet_undone.png"))
        if drawn(staff, band) != empty:
            failures.append("Ctrl+Z did not take the triplet away")
        problems = pen("pen_tuplet_dialog_again.png")
        if problems:
            return failures + problems
        after = sp.save_as(frame, work, "tuplet.mid")
        if not before or not after:
            return failures + ["Save As wrote no MIDI file"]
        # Measure 2 starts four quarters in; the file keeps its own ticks per quarter.
        q = division(sm.listing(after))
        want = sorted(notes(sm.listing(before)) + [(4 * q + i * (q // 3), 77) for i in range(3)])
        got = notes(sm.listing(after))
        if got != want:
            failures.append(f"the saved song's notes are {got}, not the song's and the triplet's {want}")
        # The ninth page's percussion items: item 2 (the snare group of a new staff) enters that
        # group's note wherever the pen is pressed, here on the top line at beat 2 of measure 2.
        p.key(staff, "p")
        p.click(px - 1 + 8 * 16 + 8, py - 1 + 10, window=staff)
        p.click(px - 1 + 9 * 16 + 2 * 17 + 8, py - 1 + 20 + 10, window=staff)
        z.screenshot(os.path.join(shots, "pen_palette_percussion.png"))
        p.click(bar1 + 24 + beat + 2, top, window=staff)
        z.screenshot(os.path.join(shots, "pen_percussion_entered.png"))
        drums = sp.save_as(frame, work, "drum.mid")
        added = sorted(set(notes(sm.listing(drums))) - set(got)) if drums else []
        group = snare_notes(os.path.join(os.path.dirname(zepmain), "perc.ini"))
        if len(added) != 1 or added[0][0] != 5 * q or added[0][1] not in group or added[0][1] == 77:
            failures.append(f"the percussion item entered {added}, not one note of group 2 {sorted(group)} at {5 * q}")
        failures += pen_ghosts(staff, (setting_title, setup_x, py + 50), (px, py), (bar1, top, space, beat), shots)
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
