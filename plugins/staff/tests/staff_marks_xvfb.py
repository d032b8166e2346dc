#!/usr/bin/env python3
"""The staff pane's marks in ZepMain itself on a private X server (run under testing/xvfb.sh): a
csvmidi song opens, View > Staff shows its staff; the context menu's Clef Setting... at measure 2
writes a bass clef there, a mark of the score data drawn in navy; a click on it selects it (drawn
orange), Delete removes it (no navy left there) and Ctrl+Z brings it back. Then the palette's
second page gives a dynamic mark (cell 7), the pen puts it into measure 2, the staff window's
Edit > Undo takes it away and Edit > Redo brings it back, undone again the saved song is the one
saved before the pen; entered anew, the arrow drags it a beat earlier by its left part and
selects it, Ctrl+C copies it and, with the caret clicked to the start of measure 1, Ctrl+V pastes a
copy there that Ctrl+Z takes away, and Delete takes it out; the fifth page's text mark asks for its
text and shows it, and Score > change text... with the arrow on it writes a longer one.
Screenshots after each step.

Arguments: ZepMain, the screenshot folder, and "ja" for the Japanese interface. A missing tool fails
under CI=true, else skips (77).
"""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(here, "../../piano/tests"))
sys.path.insert(0, here)
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402
import staff_pane_xvfb as sp  # noqa: E402

NAVY, ORANGE, CHOSEN, BLACK = (0, 0, 128), (255, 106, 0), (255, 224, 160), (0, 0, 0)


def coloured(window, box, colour):
    """The screen points of the colour inside the box (screen x0, y0, x1, y1) of the window."""
    x0, y0, _, _ = p.geometry(window)
    width, height, rows = p.window_image(window)
    found = []
    for y in range(max(0, box[1] - y0), min(height, box[3] - y0)):
        for x in range(max(0, box[0] - x0), min(width, box[2] - x0)):
            if p.pixel(rows, x, y) == colour:
                found.append((x0 + x, y0 + y))
    return found


def edit_menu(staff, edit_x, menu_y, row):
    """The staff window's own Edit menu by the mouse (its menu bar at the screen's `menu_y`), its
    item on the row clicked (Undo and Redo carry the step's name, no letter): whether a menu
    opened."""
    p.key(staff)  # raised over the frame a save leaves on top
    x0, _, _, _ = p.geometry(staff)
    before = z.shown()
    for _ in range(3):  # a click can go to raising the window first
        p.click(x0 + edit_x, menu_y, window=staff)
        if z.wait_until(lambda: z.shown() - before, 3.0):
            p.click(x0 + edit_x + 30, menu_y + 24 + 20 * row, window=staff)
            return True
    return False


def listing(path):
    """midicsv's listing of a saved song, None when there is none."""
    if not path:
        return None
    return subprocess.run(["midicsv", path], capture_output=True, text=True).stdout


def undo_and_redo(staff, frame, work, shots, box, had, before, pen, edit_x, menu_y):
    """Edit > Undo takes the pened mark away and Edit > Redo brings it back; undone again, the
    saved song is the one saved before the pen (a save forgets the steps, so the pen then enters
    the mark anew, and that song has it). What went wrong."""
    if not before:
        return ["Save As wrote no MIDI file before the pen"]
    failures = []
    for row, shown, png, problem in ((0, False, "marks_pen_undone.png", "Edit > Undo left the pened mark drawn"),
                                        (1, True, "marks_pen_redone.png", "Edit > Redo did not bring the mark back"),
                                        (0, False, "marks_pen_undone_again.png", "a second Undo left the mark")):
        if not edit_menu(staff, edit_x, menu_y, row):
            return failures + ["a click on Edit opened no menu in the staff window"]
        drawn = z.wait_until(lambda: (len(coloured(staff, box, NAVY)) > had) == shown, 10)
        z.screenshot(os.path.join(shots, png))
        if not drawn:
            failures.append(problem)
    if listing(sp.save_as(frame, work, "pen_undone.mid")) != listing(before):
        failures.append("the song saved after Edit > Undo differs from the one saved before the pen")
    p.key(staff)
    pen()
    if not z.wait_until(lambda: len(coloured(staff, box, NAVY)) > had, 10):
        failures.append("the pen entered no mark after the save")
    pened = listing(sp.save_as(frame, work, "pened.mid"))
    if pened is None or pened == listing(before):
        failures.append("the song saved with the pened mark does not differ from the one before it")
    p.key(staff)
    return failures


def copy_and_paste(staff, shots, start_box, size, caret):
    """Ctrl+C on the selected forte alone; a click at `caret`, an empty place on the first beat,
    takes the caret there (the click that selected the forte left it on the forte), and Ctrl+V puts
    a second forte at the caret, the start of measure 1 (its points `start_box`); Ctrl+Z takes it
    away again; `size` is the forte's points. What went wrong."""
    def shown():
        return len(coloured(staff, start_box, NAVY)) + len(coloured(staff, start_box, ORANGE))
    had = shown()
    p.key(staff, "ctrl+c")
    p.click(*caret, window=staff)
    p.key(staff, "ctrl+v")
    pasted = z.wait_until(lambda: shown() >= had + size // 2, 10.0)
    z.screenshot(os.path.join(shots, "marks_forte_pasted.png"))
    if not pasted:
        return ["Ctrl+C and Ctrl+V on the selected forte drew no forte at the start of measure 1"]
    p.key(staff, "ctrl+z")
    if not z.wait_until(lambda: shown() <= had, 10.0):
        return ["Ctrl+Z left the pasted forte drawn"]
    z.screenshot(os.path.join(shots, "marks_forte_paste_undone.png"))
    return []


def change_text(staff, title, entered, text, box, score_x, menu_y, shots):
    """The arrow pointing at the pened text mark (its points `text`), Score > change text... opens
    its dialog; a longer text there is drawn in its place. What went wrong."""
    p.key(staff, "a")
    ys = sorted(y for _, y in text)
    row = [x for x, y in text if y == ys[len(ys) // 2]]
    z.xdotool("mousemove", "--sync", str(min(row) + 2), str(ys[len(ys) // 2]))
    z.settled(staff)
    x0, _, _, _ = p.geometry(staff)
    before = z.shown()
    p.click(x0 + score_x, menu_y, window=staff)
    if not z.wait_until(lambda: z.shown() - before, 3.0):
        return ["a click on Score opened no menu in the staff window"]
    p.click(x0 + score_x + 30, menu_y + 24 + 20 * 4, window=staff)  # change text..., the fifth row
    dialog = z.wait_window(title, 10)
    if not dialog:
        z.screenshot(os.path.join(shots, "marks_change_text_failed.png"))
        return ["Score > change text... opened no dialog for the pened text mark"]
    z.settled(dialog)
    z.focus(dialog)
    z.xdotool("key", "ctrl+a")
    z.xdotool("type", "--window", dialog, "dolce assai")
    z.settled(dialog)
    z.screenshot(os.path.join(shots, "marks_change_text_dialog.png"))
    p.key(dialog, "Return")
    if not z.closed([dialog], 5):
        return ["the change text dialog did not close with OK"]
    longer = z.wait_until(lambda: len(coloured(staff, box, BLACK)) > len(entered), 10)
    z.screenshot(os.path.join(shots, "marks_text_changed.png"))
    if not longer:
        return ["the changed text is not drawn longer than the one entered"]
    return []


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo")
    japanese = len(sys.argv) > 3 and sys.argv[3] == "ja"
    work, env = z.private_session(zepmain)
    staff_title, clef_title, text_title = "Staff", "Clef", "text"
    edit_x, score_x = 30, 76  # the menu bar's Edit and Score, from the window's left edge
    if japanese:
        env["ZEP_UI_LANG"] = "ja"
        env["ZEP_ACP"] = "932"
        staff_title, clef_title, text_title = "譜面", "音部記号", "テキスト"
        score_x = 96
    song = sp.song_for_staff(zepmain, env, work, ("staff/Staff.so", "ScoreData.so", "notepalette.so"))
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = None
    try:
        program, frame, staff, where, problem = sp.start_on_staff(zepmain, env, song, staff_title, shots, "marks")
        if problem:
            return [problem]
        left, bar1, top, space = where
        beat = (bar1 - left - 24) // 4
        # Where a clef at the start of measure 2 stands: from its bar line over its first beat.
        clef_box = (bar1 - 4, top - 3 * space, bar1 + 24 + beat, top + 7 * space)
        if coloured(staff, clef_box, NAVY):
            failures.append("navy drawn at measure 2 before any mark")

        # The context menu in measure 2: up from its end to Clef Setting... (the greyed items
        # passed over), the bass clef the entry after the treble.
        point = (bar1 + 24 + 2 * beat + beat // 2, top + 2 * space)
        problem = sp.context_menu_choose(staff, point, ["Up"] * 4, os.path.join(shots, "marks_context_menu.png"))
        dialog = None if problem else z.wait_window(clef_title, 10)
        if problem or not dialog:
            z.screenshot(os.path.join(shots, "marks_clef_failed.png"))
            return failures + [problem or "the context menu's Clef Setting... opened no dialog"]
        z.settled(dialog)
        p.key(dialog, "Down")
        z.screenshot(os.path.join(shots, "marks_clef_dialog.png"))
        p.key(dialog, "Return")
        if not z.closed([dialog], 5):
            return failures + ["the clef dialog did not close with OK"]
        navy = z.wait_until(lambda: coloured(staff, clef_box, NAVY), 10)
        z.screenshot(os.path.join(shots, "marks_clef_written.png"))
        if not navy:
            return failures + ["no clef mark drawn at measure 2"]
        xs, ys = sorted(x for x, _ in navy), sorted(y for _, y in navy)
        centre = (xs[len(xs) // 2], ys[len(ys) // 2])

        # The arrow's click selects the mark: it turns orange.
        p.key(staff, "a")
        p.click(*centre, window=staff)
        selected = z.wait_until(lambda: coloured(staff, clef_box, ORANGE), 10)
        z.screenshot(os.path.join(shots, "marks_selected.png"))
        if not selected:
            failures.append("the clicked clef mark is not drawn as selected")
        # Delete removes it; Ctrl+Z brings it back.
        p.key(staff, "Delete")
        cleared = z.wait_until(lambda: not (coloured(staff, clef_box, NAVY) or coloured(staff, clef_box, ORANGE)), 10)
        z.screenshot(os.path.join(shots, "marks_deleted.png"))
        if not cleared:
            failures.append("Delete left the selected clef mark drawn")
        p.key(staff, "ctrl+z")
        back = z.wait_until(lambda: coloured(staff, clef_box, NAVY), 10)
        z.screenshot(os.path.join(shots, "marks_undone.png"))
        if not back:
            failures.append("Ctrl+Z did not bring the clef mark back")
        # The palette: its first page button is drawn chosen at its top left.
        chosen = coloured(staff, (0, 0, 10000, 10000), CHOSEN)
        if not chosen:
            failures.append("no note palette shown")
        else:
            px, py = min(chosen, key=lambda pt: (pt[1], pt[0]))
            p.click(px - 1 + 2 * 16 + 8, py - 1 + 10, window=staff)  # the second page: marks 0 to 9
            p.click(px - 1 + 9 * 16 + 7 * 24 + 12, py - 1 + 10, window=staff)  # the forte
            z.screenshot(os.path.join(shots, "marks_palette_forte.png"))
            # The second half of measure 2, past the clef.
            forte_box = (bar1 + 24 + 2 * beat, top - 6 * space, bar1 + 24 + 4 * beat, top + 10 * space)
            had = len(coloured(staff, forte_box, NAVY))
            before = sp.save_as(frame, work, "before_pen.mid")

            def pen():
                p.key(staff, "p")
                p.click(bar1 + 24 + 2 * beat + beat // 2, top + 6 * space, window=staff)
            pen()
            navy = z.wait_until(lambda: (lambda pts: pts if len(pts) > had else None)(coloured(staff, forte_box, NAVY)),
                                10) or []
            z.screenshot(os.path.join(shots, "marks_pen_forte.png"))
            if len(navy) <= had:
                failures.append("the pen entered no forte in measure 2")
            else:
                # The menu bar lies under the palette's two rows of cells.
                failures += undo_and_redo(staff, frame, work, shots, forte_box, had, before, pen, edit_x, py + 50)
                navy = [pt for pt in coloured(staff, forte_box, NAVY)]
                xs, ys = sorted(x for x, _ in navy), sorted(y for _, y in navy)
                # The arrow drags the forte by its left part a beat earlier: it moves in time.
                p.key(staff, "a")
                p.drag((xs[0] + 1, ys[len(ys) // 2]), (xs[0] + 1 - beat, ys[len(ys) // 2]), window=staff)
                forte_box = (forte_box[0] - beat, forte_box[1], forte_box[2] - beat, forte_box[3])

                def moved_shown():
                    """The forte's points in the box a beat earlier, once drawn there (the box takes
                    in part of where it stood)."""
                    pts = coloured(staff, forte_box, NAVY)
                    return pts if pts and abs(xs[len(xs) // 2] - sorted(x for x, _ in pts)[len(pts) // 2] - beat) \
                        <= beat // 4 else None
                moved = z.wait_until(moved_shown, 10) or coloured(staff, forte_box, NAVY)
                z.screenshot(os.path.join(shots, "marks_pen_forte_dragged.png"))
                if not moved:
                    failures.append("the dragged forte is not drawn a beat earlier")
                    moved = navy
                else:
                    shift = xs[len(xs) // 2] - sorted(x for x, _ in moved)[len(moved) // 2]
                    if abs(shift - beat) > beat // 4 or abs(sorted(y for _, y in moved)[len(moved) // 2] - ys[len(ys) // 2]) > 1:
                        failures.append(f"the dragged forte moved {shift} px left (a beat is {beat}) or changed its height")
                xs, ys = sorted(x for x, _ in moved), sorted(y for _, y in moved)
                p.click(xs[len(xs) // 2], ys[len(ys) // 2], window=staff)
                selected = z.wait_until(lambda: coloured(staff, forte_box, ORANGE), 10)
                z.screenshot(os.path.join(shots, "marks_pen_forte_selected.png"))
                if not selected:
                    failures.append("the pen's forte is not drawn as selected")
                failures += copy_and_paste(staff, shots, (left, top - 6 * space, bar1 - 4, top + 10 * space), len(moved),
                                           (left + 24 + 2, top - 5 * space))
                p.click(xs[len(xs) // 2], ys[len(ys) // 2], window=staff)
                p.key(staff, "Delete")
                z.wait_until(lambda: not (coloured(staff, forte_box, ORANGE) or
                                          len(coloured(staff, forte_box, NAVY)) > had), 10)
                z.screenshot(os.path.join(shots, "marks_pen_forte_deleted.png"))
                if coloured(staff, forte_box, ORANGE) or len(coloured(staff, forte_box, NAVY)) > had:
                    failures.append("Delete left the pen's forte drawn")
            # A text mark: the fifth page's cell 23; the pen asks for its text.
            p.key(staff, "p")
            p.click(px - 1 + 4 * 16 + 8, py - 1 + 10, window=staff)
            p.click(px - 1 + 9 * 16 + 3 * 24 + 12, py - 1 + 10, window=staff)
            text_box = (left + 24 + 2 * beat, top - 6 * space, bar1 - 4, top + 10 * space)
            notes = coloured(staff, text_box, BLACK)
            had = len(notes)
            p.click(left + 24 + 2 * beat + beat // 2, top - 2 * space)
            dialog = z.wait_window(text_title, 10)
            if not dialog:
                z.screenshot(os.path.join(shots, "marks_text_failed.png"))
                failures.append("the pen's text mark asked for no text")
            else:
                z.settled(dialog)
                z.xdotool("type", "--window", dialog, "dolce")
                z.settled(dialog)
                z.screenshot(os.path.join(shots, "marks_text_dialog.png"))
                p.key(dialog, "Return")
                if not z.closed([dialog], 5):
                    failures.append("the text dialog did not close with OK")
                # The text's own colour.
                entered = z.wait_until(lambda: (lambda pts: pts if len(pts) > had else None)(
                    coloured(staff, text_box, BLACK)), 10) or coloured(staff, text_box, BLACK)
                z.screenshot(os.path.join(shots, "marks_text_entered.png"))
                if len(entered) <= had:
                    failures.append("the pen's text mark is not drawn")
                else:
                    text = sorted(set(entered) - set(notes))
                    failures += change_text(staff, text_title, entered, text, text_box, score_x, py + 50, shots)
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
