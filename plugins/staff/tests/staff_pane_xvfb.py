#!/usr/bin/env python3
"""Editing in the staff pane of ZepMain itself on a private X server (run under testing/xvfb.sh): a
csvmidi song (4/4, then 3/4 from measure 3) opens, View > Staff shows its staffs; the arrow selects two notes of the first stave, Delete removes each (their heads are gone) and Ctrl+Z twice brings
both back; E4 dragged up a step becomes F4; on the way its ghost shows where the pointer is; the pen enters note 77 on the top line at the start of measure 2; Ctrl+Insert
copies the latest note before the caret to it; the pane's
context menu in measure 2 opens Key/Time Signature Settings, where the meter becomes 3/4 and the key one sharp up; then a click on the
window's menu bar opens Setup, whose Staff setting... with "Both" gives the staff its second stave
(five staff lines more); File > Save As writes
a MIDI file whose midicsv listing has exactly the song's notes and the new one, and 3/4 in G major from measure 2.
Screenshots after each step.

Arguments: ZepMain, the screenshot folder, and "ja" for the Japanese interface. A missing tool fails under CI=true,
else skips (77).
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
import staff_xvfb as s  # noqa: E402
from zepmain_editing_xvfb import name_file  # noqa: E402

CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 3840, Time_signature, 3, 2, 24, 8
1, 3840, End_track
2, 0, Start_track
2, 0, Title_t, "Melody"
2, 0, Note_on_c, 0, 60, 90
2, 480, Note_off_c, 0, 60, 0
2, 480, Note_on_c, 0, 64, 90
2, 960, Note_off_c, 0, 64, 0
2, 960, Note_on_c, 0, 67, 90
2, 1440, Note_off_c, 0, 67, 0
2, 1440, Note_on_c, 0, 72, 90
2, 1920, Note_off_c, 0, 72, 0
2, 2880, Note_on_c, 0, 69, 90
2, 3360, Note_off_c, 0, 69, 0
2, 3360, Note_on_c, 0, 71, 90
2, 3840, Note_off_c, 0, 71, 0
2, 5280, End_track
0, 0, End_of_file
"""
SONG = [(0, 60, 480), (480, 64, 480), (960, 67, 480), (1440, 72, 480), (2880, 69, 480), (3360, 71, 480)]
BLUE = (0, 0, 255)


def pane_geometry(staff, timeout=20.0):
    """Screen x of the pane's left edge and of the measure line after measure 1, the y of the
    first staff's top line and the line space, from the pane's own colours, once the pane shows
    them (None when it did not within the time)."""
    return z.wait_until(lambda: pane_shown(staff), timeout)


def pane_shown(staff):
    """pane_geometry from what the window shows now, or None."""
    x0, y0, _, _ = p.geometry(staff)
    width, height, rows = p.window_image(staff)
    mid = height // 2
    lines = [x for x in range(width) if p.pixel(rows, x, mid) == BLUE]
    columns = []
    for x in lines:
        if not columns or x > columns[-1] + 2:
            columns.append(x)
    if len(columns) < 2:
        return None
    left, bar1 = columns[0], columns[1]
    staff_rows = []
    for y in range(60, height):
        run = best = 0
        for x in range(left + 2, min(width, left + 400)):
            run = run + 1 if p.pixel(rows, x, y) == (0, 0, 0) else 0
            best = max(best, run)
        if best >= 200:
            staff_rows.append(y)
        if len(staff_rows) == 2:
            return x0 + left, x0 + bar1, y0 + staff_rows[0], staff_rows[1] - staff_rows[0]
    return None


def song_for_staff(zepmain, env, work, modules, csv=CSV):
    """The staff's modules (`modules`, beside ZepMain) registered in the session and the song of
    `csv` (CSV unless given) made by csvmidi: the song's path."""
    bindir = os.path.dirname(zepmain)
    for module in modules:
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    song = os.path.join(work, "song.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(csv)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    return song


def start_on_staff(zepmain, env, song, staff_title, shots, name, every_block=False):
    """ZepMain started on `song` and View > Staff opened (on every block of the song when asked,
    else on its first): (program, frame, staff window, the pane's (left, bar 1, top, space),
    failure), the failure text (and Nones for what did not come) when a step did not happen; a
    screenshot `name`_not_opened.png when the staff window did not open."""
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    frame = z.wait_window("song.mid")
    if not frame:
        return program, None, None, None, "no frame titled by the file"
    staff = s.open_staff(frame, staff_title, every_block)
    if not staff:
        z.screenshot(os.path.join(shots, name + "_not_opened.png"))
        return program, frame, None, None, "View > Staff opened no staff window"
    where = pane_geometry(staff)
    if not where:
        return program, frame, staff, None, "the pane shows no measure lines or staff"
    return program, frame, staff, where, None


def staff_line_rows(window):
    """The y of every pane row drawn black over a long stretch (the staff lines)."""
    _, _, rows = p.window_image(window)
    height, width = len(rows), len(rows[0]) // 3
    found = []
    for y in range(60, height):
        run = best = 0
        for x in range(40, min(width, 640)):
            run = run + 1 if p.pixel(rows, x, y) == (0, 0, 0) else 0
            best = max(best, run)
        if best >= 200:
            found.append(y)
    return found


def choose_two_staves(staff, title, setup_x, png):
    """Setup > Staff setting... with "Both" clicked, OK: what went wrong, or None."""
    return staff_setting(staff, title, setup_x, png, ((92, 43),))


def staff_setting(staff, title, setup_x, png, clicks, menu_y=None):
    """Setup > Staff setting... from the window's own menu bar by the mouse (its Alt keys reach
    the main frame's menus; the bar at the screen's `menu_y`, else at the window's top), its
    controls at `clicks` clicked, OK: what went wrong, or None. The controls stand at fixed
    dialog units of its 340 x 228 template."""
    p.key(staff)  # raised over the frame a save leaves on top
    x0, y0, _, _ = p.geometry(staff)
    before = z.shown()
    menus = None
    for _ in range(3):  # a click can go to raising the window first
        p.click(x0 + setup_x, menu_y if menu_y is not None else y0 + 11)
        menus = z.wait_until(lambda: z.shown() - before, 3.0)
        if menus:
            break
    if not menus:
        return "a click on Setup opened no menu in the staff window"
    for k in ("Down", "Return"):
        z.xdotool("key", k)
        z.settled(staff)
    dialog = z.wait_window(title, 10)
    if not dialog:
        return "Setup > Staff setting... opened no dialog"
    z.focus(dialog)
    z.settled(dialog)
    x0, y0, w, h = p.geometry(dialog)
    for x, y in clicks:
        p.click(x0 + int(x * w / 340), y0 + int(y * h / 228), window=dialog)
    z.screenshot(png)
    p.key(dialog, "Return")
    if not z.closed([dialog], 5):
        return "the staff setting dialog did not close with OK"
    return None


def ink(window, point):
    """Whether the screen point inside the window is drawn black (a note head)."""
    x0, y0, _, _ = p.geometry(window)
    _, _, rows = p.window_image(window)
    return p.pixel(rows, point[0] - x0, point[1] - y0) == (0, 0, 0)


EDITING = (255, 106, 0)


def drag_showing_ghost(window, start, via, end, png):
    """The arrow drags from start to end by way of `via`; while the pointer rests at `via` the
    dragged note's ghost (the editing colour) must show there before the drag goes on. Whether it
    showed."""
    x0, y0, _, _ = p.geometry(window)
    z.xdotool("mousemove", "--sync", str(start[0]), str(start[1]))
    z.xdotool("mousedown", "1")
    z.settled(window)

    def walk(a, b):
        for i in range(1, 7):
            z.xdotool("mousemove", str(a[0] + (b[0] - a[0]) * i // 6), str(a[1] + (b[1] - a[1]) * i // 6))
            z.settled(window)

    def ghost():
        _, _, rows = p.window_image(window)
        for y in range(via[1] - 8, via[1] + 9):
            for x in range(via[0] - 24, via[0] + 9):
                if p.pixel(rows, x - x0, y - y0) == EDITING:
                    return True
        return False

    walk(start, via)
    shown = z.wait_until(ghost, 30.0)
    z.screenshot(png)
    walk(via, end)
    z.xdotool("mouseup", "1")
    z.settled(window)
    return bool(shown)


def save_as(frame, work, name):
    """File > Save As a MIDI file in the work folder: its path, None when nothing was written."""
    path = os.path.join(work, name)
    return path if name_file(frame, path, "alt+f", "a") and z.file_written(path) else None


def context_menu_choose(window, point, keys, png):
    """A right click at `point` opens the pane's context menu, the keys move to an item (a
    screenshot then) and Return chooses it. What went wrong, or None."""
    p.key(window)
    if not z.popups(lambda: p.click(point[0], point[1], "3", window)):
        return "a right click in the staff pane showed no menu"
    for k in keys:
        z.xdotool("key", k)
        z.settled(window)
    z.screenshot(png)
    z.xdotool("key", "Return")
    return None


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo")
    japanese = len(sys.argv) > 3 and sys.argv[3] == "ja"
    work, env = z.private_session(zepmain)
    staff_title, key_time_title, setting_title = "Staff", "Key/Time Signature Settings", "staff setting"
    setup_x = 173  # the menu bar's Setup, from the window's left edge
    if japanese:
        env["ZEP_UI_LANG"] = "ja"
        env["ZEP_ACP"] = "932"
        staff_title, key_time_title, setting_title = "譜面", "調号・拍子の設定", "譜表の設定"
        setup_x = 212
    bindir = os.path.dirname(zepmain)
    for module in ("staff/Staff.so", "ScoreData.so"):
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    song = os.path.join(work, "song.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = None
    try:
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        staff = s.open_staff(frame, staff_title)
        if not staff:
            z.screenshot(os.path.join(shots, "pane_not_opened.png"))
            return ["View > Staff opened no staff window"]
        z.screenshot(os.path.join(shots, "pane_opened.png"))
        where = pane_geometry(staff)
        if not where:
            return ["the pane shows no measure lines or staff"]
        left, bar1, top, space = where
        beat = (bar1 - left - 24) // 4
        # The heads of G4 and C5 in measure 1: points inside them, half a head right of the beat
        # and clear of the staff lines.
        g4 = (left + 24 + 2 * beat + 3, top + 3 * space - 2)
        c5 = (left + 24 + 3 * beat + 3, top + 3 * space // 2 - 2)

        # Arrow: select a note, delete it; twice; then Ctrl+Z twice.
        p.key(staff, "a")
        for head in (g4, c5):
            p.click(*head)
            p.key(staff, "Delete")
        # A click above the staff in measure 2 takes the caret, which each press moves, off the
        # heads looked at.
        p.click(bar1 + 24 + 2 * beat, top - 4 * space)
        gone = z.wait_until(lambda: not any(ink(staff, head) for head in (g4, c5)), 10)
        z.screenshot(os.path.join(shots, "pane_deleted.png"))
        if not gone:
            failures.append("a deleted note's head is still drawn")
        p.key(staff, "ctrl+z")
        p.key(staff, "ctrl+z")
        back = z.wait_until(lambda: all(ink(staff, head) for head in (g4, c5)), 10)
        z.screenshot(os.path.join(shots, "pane_undone.png"))
        if not back:
            failures.append("Ctrl+Z did not bring the deleted notes back")

        # Arrow: E4 dragged up one step (half a line space) becomes F4; on the way, three line
        # spaces up, its ghost shows there.
        e4 = (left + 24 + beat + 3, top + 4 * space - 2)
        if not drag_showing_ghost(staff, e4, (e4[0], e4[1] - 3 * space), (e4[0], e4[1] - space // 2),
                                  os.path.join(shots, "pane_drag_ghost.png")):
            failures.append("the dragged note showed no ghost where the pointer took it")
        z.screenshot(os.path.join(shots, "pane_dragged.png"))

        # Pen: note 77 on the top line at the start of measure 2.
        p.key(staff, "p")
        p.click(bar1 + 24, top, window=staff)
        z.screenshot(os.path.join(shots, "pane_pen.png"))
        # The caret two grid steps on from the song's start, then Ctrl+Insert: Insert Same Note
        # copies the note of the latest start before the caret to it.
        p.key(staff, "Right", "Right")
        p.key(staff, "ctrl+Insert")
        z.screenshot(os.path.join(shots, "pane_insert_same.png"))
        # The context menu in measure 2: up from its end to Key/Time Signature Settings (the greyed
        # Change to Score passed over); 3/4 and the key one sharp up.
        point = (bar1 + 24 + 2 * beat + beat // 2, top + 2 * space)
        problem = context_menu_choose(staff, point, ["Up"] * 5, os.path.join(shots, "pane_context_menu.png"))
        dialog = None if problem else z.wait_window(key_time_title, 10)
        if problem or not dialog:
            z.screenshot(os.path.join(shots, "pane_context_menu_failed.png"))
            failures.append(problem or "the context menu's Key/Time Signature Settings opened no dialog")
        else:
            z.settled(dialog)
            p.key(dialog, "Down", "Tab", "ctrl+a", "3")
            z.screenshot(os.path.join(shots, "pane_key_time_dialog.png"))
            p.key(dialog, "Return")
            if not z.closed([dialog], 5):
                failures.append("the Key/Time Signature Settings dialog did not close with OK")
            z.settled(staff)
            z.screenshot(os.path.join(shots, "pane_key_changed.png"))
        # Setup > Staff setting... from the window's menu bar, after the context menu and the keys
        # the window took: the staff gets its second stave, five lines more.
        before = len(staff_line_rows(staff))
        problem = choose_two_staves(staff, setting_title, setup_x, os.path.join(shots, "pane_staff_setting.png"))
        if problem:
            z.screenshot(os.path.join(shots, "pane_staff_setting_failed.png"))
            failures.append(problem)
        else:
            z.wait_until(lambda: len(staff_line_rows(staff)) == before + 5, 10)
            z.screenshot(os.path.join(shots, "pane_two_staves.png"))
            after = len(staff_line_rows(staff))
            if after != before + 5:
                failures.append(f"the pane shows {after} staff lines after Both, not {before} + 5")
        saved = save_as(frame, work, "saved.mid")
        if saved:
            notes = p.read_notes(saved)
            starts = sorted((t, k) for (t, k, _) in notes)
            expected = sorted([(t, 65 if k == 64 else k) for (t, k, _) in SONG] + [(1920, 77)])
            # Insert Same Note's copy: the one note more, of the key that starts last before it.
            extra = [n for n in starts if n not in expected]
            if len(extra) != 1 or extra[0][0] <= 0 or \
                    extra[0][1] != max((e for e in expected if e[0] < extra[0][0]), default=(0, -1))[1]:
                failures.append(f"Insert Same Note made {extra}, not one copy of the latest note before the caret")
            starts = [n for n in starts if n not in extra]
            if starts != expected:
                failures.append(f"the saved notes are {notes}, not the song's with E4 moved to F4 and 77 at 1920")
            listing = subprocess.run(["midicsv", saved], capture_output=True, text=True).stdout
            division = int(next(line for line in listing.splitlines() if "Header" in line).split(",")[5])
            changes = [(int(line.split(",")[1]) * 480 // division, line.split(",")[2].strip(), int(line.split(",")[3]))
                       for line in listing.splitlines() if "Key_signature" in line or "Time_signature" in line]
            # The song's own 3/4 stays at the start of measure 3, now a 3/4 measure later.
            expected = [(0, "Time_signature", 4), (1920, "Key_signature", 1), (1920, "Time_signature", 3),
                        (3360, "Time_signature", 3)]
            if sorted(changes) != sorted(expected):
                failures.append(f"the saved signatures are {changes}, not 3/4 and G major from 1920")
        else:
            failures.append("Save As wrote no MIDI file")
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
