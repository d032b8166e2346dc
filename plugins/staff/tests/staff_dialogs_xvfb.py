#!/usr/bin/env python3
"""The staff window's dialogs that its other runs leave alone, in ZepMain itself on a private X
server (run under testing/xvfb.sh): a csvmidi song of two tracks opens, View > Staff shows both
staffs; Setup > Select Track... with the first track's tick taken off leaves the second track's
staff alone; Edit > Repeat... with "Insert as a Link Block" ticked repeats the track's block whole
as a link block a measure on (File > Save As writes a MIDI file whose midicsv listing has the
track's notes twice over, the second time one measure later, its last note too, which lies outside
the repeated measure); Edit > Properties > Block shows the block page; Setup > Staff setting...'s
"Percussion..." shows the percussion setting with its two grids; Help > About... shows the About
box. Screenshots of each.

Arguments: ZepMain, the screenshot folder, and "ja" for the Japanese interface. A missing tool
fails under CI=true, else skips (77).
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
import staff_notepage_xvfb as sn  # noqa: E402
import staff_pen_xvfb as spen  # noqa: E402
import staff_xvfb as s  # noqa: E402

# The two tracks of the staff run's song ("Melody" and "Bass"), with a half note in measure 2 of
# "Melody", whose block ends with that measure.
CSV = s.CSV.replace("2, 3840, End_track", "2, 2880, Note_on_c, 0, 69, 90\n2, 3840, Note_off_c, 0, 69, 0\n2, 3840, End_track")

# Per language: the staff window, the dialogs' captions (the About box's is the same in both),
# and the x of Edit and Setup on the window's menu bar from its left edge.
TEXTS = {
    "en": dict(staff="Staff", select="^Select Track$", repeat="^Repeat$", block="^Block's Properties$",
               setting="^staff setting$", percussion="^Percussion setting$", about="^About$", edit_x=30, setup_x=173),
    "ja": dict(staff="譜面", select="^トラックの選択$", repeat="^リピート$", block="^ブロックのプロパティ$",
               setting="^譜表の設定$", percussion="^打楽器の設定$", about="^About$", edit_x=30, setup_x=212),
}


def menu_keys(staff, x, keys):
    """The staff window's own menu at `x` on its menu bar opened by a click, the keys pressed in
    it: whether a menu opened. The keys go one by one once the menu shows."""
    p.key(staff)  # raised over the frame a save leaves on top
    x0, y0, _, _ = p.geometry(staff)
    before = z.shown()
    menus = None
    for _ in range(3):  # a click can go to raising the window first
        p.click(x0 + x, y0 + 11)
        menus = z.wait_until(lambda: z.shown() - before, 3.0)
        if menus:
            break
    if not menus:
        return False
    for k in keys:
        z.xdotool("key", k)
        z.settled(staff)
    return True


def open_dialog(staff, x, keys, title, what, shots, name):
    """A dialog opened from the staff window's menu, the menu shot in dialogs_`name`_menu.png
    before its entry is chosen and the dialog in dialogs_`name`.png: (the dialog, None), or
    (None, what went wrong)."""
    if not menu_keys(staff, x, keys):
        return None, f"a click on the menu bar opened no menu for {what}"
    z.screenshot(os.path.join(shots, f"dialogs_{name}_menu.png"))
    z.xdotool("key", "Return")
    dialog = z.wait_window(title, 30)
    if not dialog:
        return None, f"{what} opened no dialog titled {title!r}"
    z.focus(dialog)
    z.settled(dialog)
    z.screenshot(os.path.join(shots, f"dialogs_{name}.png"))
    return dialog, None


def at_units(dialog, width, height, x, y):
    """The screen point of a dialog's point in its template's units (`width` x `height`)."""
    x0, y0, w, h = p.geometry(dialog)
    return x0 + int(x * w / width), y0 + int(y * h / height)


def close(dialog, key, what):
    p.key(dialog, key)
    return None if z.closed([dialog], 10) else f"the {what} did not close with {key}"


def varied(window):
    """Whether the window shows more than a few colours (its controls drawn, not a blank), read
    off the screen (a dialog's own image reads black)."""
    rows = z.screen_area(*p.geometry(window))
    colours = set()
    for row in rows[::4]:
        for x in range(0, len(row) // 3, 4):
            colours.add(tuple(row[3 * x:3 * x + 3]))
            if len(colours) > 6:
                return True
    return False


def staff_lines(staff):
    """How many rows of the staff window, raised, the screen shows black over a long stretch
    (the staff lines)."""
    p.key(staff)
    rows = z.screen_area(*p.geometry(staff))
    found = 0
    for row in rows[60:]:
        run = best = 0
        for x in range(40, min(len(row) // 3, 640)):
            run = run + 1 if row[3 * x:3 * x + 3] == b"\0\0\0" else 0
            best = max(best, run)
        found += best >= 200
    return found


def select_track(staff, t, shots):
    """Setup > Select Track... (the fifth entry) with the first track's tick taken off: OK leaves
    one staff of the two. What went wrong, or None."""
    # On a busy machine the raised window can take a while to come up over the others.
    lines = z.wait_until(lambda: staff_lines(staff) >= 10, 30) and staff_lines(staff)
    if lines < 10:
        return f"the staff window shows {lines} staff lines, not both tracks' staffs"
    dialog, problem = open_dialog(staff, t["setup_x"], ["Down"] * 5, t["select"], "Setup > Select Track...",
                                  shots, "select_track")
    if problem:
        return problem
    # The tree has the keys: the first track chosen, the space bar takes its tick off.
    p.key(dialog, "Home", "space")
    z.screenshot(os.path.join(shots, "dialogs_select_track_untick.png"))
    problem = close(dialog, "Return", "Select Track dialog")
    if problem:
        return problem
    shown = z.wait_until(lambda: staff_lines(staff) == lines // 2, 20)
    z.screenshot(os.path.join(shots, "dialogs_one_track.png"))
    if not shown:
        return f"after Select Track the staff window shows {staff_lines(staff)} staff lines, not {lines // 2}"
    return None


def repeat_as_link(staff, frame, work, t, shots):
    """Edit > Repeat... (the third entry from the end) with "Insert as a Link Block" ticked, OK:
    the saved song's first track holds its notes again a measure on, the whole block repeated.
    What went wrong, or None."""
    before = sp.save_as(frame, work, "before.mid")
    dialog, problem = open_dialog(staff, t["edit_x"], ["Up"] * 3, t["repeat"], "Edit > Repeat...", shots, "repeat")
    if problem:
        return problem
    # The box in the template's units (236 x 122): 14, 110, 150 x 10.
    p.click(*at_units(dialog, 236, 122, 20, 115), window=dialog)
    z.screenshot(os.path.join(shots, "dialogs_repeat_link.png"))
    problem = close(dialog, "Return", "Repeat dialog")
    if problem:
        return problem
    z.settled(staff)
    z.screenshot(os.path.join(shots, "dialogs_repeated.png"))
    after = sp.save_as(frame, work, "repeated.mid")
    if not before or not after:
        return "Save As wrote no MIDI file"
    had = sn.notes(sm.listing(before))
    bar = 4 * spen.division(sm.listing(before))
    melody = [n for n in had if n[1] != 48]
    want = sorted(had + [(start + bar, key, velocity, length) for start, key, velocity, length in melody])
    got = sn.notes(sm.listing(after))
    if got != want:
        return f"after Repeat as a link block the saved notes are {got}, not {want}"
    return None


def block_page(staff, t, shots):
    """Edit > Properties > Block: the block page shows; Escape closes it. What went wrong, or None."""
    dialog, problem = open_dialog(staff, t["edit_x"], ["Up", "Right", "Down"], t["block"], "Edit > Properties > Block",
                                  shots, "block_page")
    if problem:
        return problem
    drawn = z.wait_until(lambda: varied(dialog), 10)
    return close(dialog, "Escape", "block page") or (None if drawn else "the block page shows nothing")


def percussion(staff, t, shots):
    """Setup > Staff setting... with "Percussion" ticked: its "Percussion..." shows the
    percussion setting; Escape closes both. What went wrong, or None."""
    setting, problem = open_dialog(staff, t["setup_x"], ["Down"], t["setting"], "Setup > Staff setting...", shots,
                                   "setting")
    if problem:
        return problem
    # The box and the button in the template's units (340 x 228).
    p.click(*at_units(setting, 340, 228, 188, 43), window=setting)
    p.click(*at_units(setting, 340, 228, 292, 43), window=setting)
    dialog = z.wait_window(t["percussion"], 30)
    if not dialog:
        z.screenshot(os.path.join(shots, "dialogs_percussion_failed.png"))
        return "the staff setting's Percussion... opened no percussion setting"
    drawn = z.wait_until(lambda: varied(dialog), 10)
    z.screenshot(os.path.join(shots, "dialogs_percussion.png"))
    return (close(dialog, "Escape", "percussion setting") or close(setting, "Escape", "staff setting dialog") or
            (None if drawn else "the percussion setting shows nothing"))


def about(staff, t, shots):
    """Help > About... (the last entry of Help, the menu right of Setup). What went wrong, or None."""
    dialog, problem = open_dialog(staff, t["setup_x"], ["Down", "Right", "Up"], t["about"], "Help > About...", shots,
                                  "about")
    if problem:
        return problem
    return close(dialog, "Return", "About box")


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo")
    japanese = len(sys.argv) > 3 and sys.argv[3] == "ja"
    t = TEXTS["ja" if japanese else "en"]
    work, env = z.private_session(zepmain, japanese=japanese)
    song = sp.song_for_staff(zepmain, env, work, ("staff/Staff.so", "ScoreData.so"), CSV)
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = None
    try:
        program, frame, staff, _, problem = sp.start_on_staff(zepmain, env, song, t["staff"], shots, "dialogs",
                                                                 every_block=True)
        if problem:
            return [problem]
        z.screenshot(os.path.join(shots, "dialogs_opened.png"))
        for step in (lambda: about(staff, t, shots), lambda: block_page(staff, t, shots),
                     lambda: percussion(staff, t, shots), lambda: repeat_as_link(staff, frame, work, t, shots),
                     lambda: select_track(staff, t, shots)):
            problem = step()
            if problem:
                failures.append(problem)
                z.screenshot(os.path.join(shots, f"dialogs_failed_{len(failures)}.png"))
            if program.poll() is not None:
                return failures + [f"ZepMain ended with {program.returncode}"]
    finally:
        failures += z.end_jack_session(program, (), work, may_have_ended=True)
    return failures


if __name__ == "__main__":
    z.report(main())
