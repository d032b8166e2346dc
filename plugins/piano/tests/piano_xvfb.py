#!/usr/bin/env python3
"""The piano roll in ZepMain itself on a private X server (run under testing/xvfb.sh): a song made by
csvmidi opens, its block is selected and clicked and View > Piano Roll opens on it; the pencil, chosen
from the note pane's context menu (checked on the screen), draws a note,
a note is dragged up a row, another erased, the erasure undone and redone, four notes entered
by the step cursor from the keys; File > Save As writes a MIDI file whose midicsv dump differs from
the original's by exactly those edits. With
Setup > Default Window > Piano Roll a double click on the block opens the piano roll too.

Arguments: ZepMain, the screenshot folder, and "ja" for the Japanese interface. A missing tool
fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../main/shell/tests"))
import zepmain_xvfb as z  # noqa: E402
from zepmain_editing_xvfb import name_file  # noqa: E402

# One MIDI track at 480 ticks a quarter: 60 at 0, 62 at 960, 57 at 1920, an eighth note each.
CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Note_on_c, 0, 60, 90
2, 240, Note_off_c, 0, 60, 0
2, 960, Note_on_c, 0, 62, 90
2, 1200, Note_off_c, 0, 62, 0
2, 1920, Note_on_c, 0, 57, 90
2, 2160, Note_off_c, 0, 57, 0
2, 3840, End_track
0, 0, End_of_file
"""
# The song's own ticks per quarter and the roll's default zoom (ticks a pixel) and row height.
SONG_TPQ, FILE_TPQ, ZOOM, ROW = 960, 480, 8, 10
# The bar lines' blue; the background, the rows' and the grid's grey, the notes' outline.
BAR = (0, 0, 255)
NOTE_FILL_EXCLUDED = {(250, 250, 250), (192, 192, 192), BAR, (160, 160, 164), (0, 0, 0), (255, 255, 255)}


def song_ticks(file_ticks):
    return file_ticks * SONG_TPQ // FILE_TPQ


def read_notes(path):
    """(start, pitch, length) of every note of a MIDI file through midicsv, in ticks of 480 a
    quarter whatever the file's own division."""
    rows = subprocess.run(["midicsv", path], capture_output=True, text=True, check=True).stdout.splitlines()
    started, notes, division = {}, [], FILE_TPQ
    for r in rows:
        f = [x.strip() for x in r.split(",")]
        if len(f) >= 6 and f[2] == "Header":
            division = int(f[5])
        if len(f) < 6 or f[2] not in ("Note_on_c", "Note_off_c"):
            continue
        t, pitch, vel = int(f[1]) * FILE_TPQ // division, int(f[4]), int(f[5])
        if f[2] == "Note_on_c" and vel > 0:
            started[pitch] = t
        elif pitch in started:
            begin = started.pop(pitch)
            notes.append((begin, pitch, t - begin))
    return sorted(notes)


# The screen's pixels as the X server shows them (xwd dumps pop-up menus black).
screen_area = z.screen_area


def window_image(window):
    return z.xwd_rows(z.window_dump(window, check=True))


def window_shot(window, png):
    z.write_png(*window_image(window), png)
    print("screenshot:", png)


def pixel(rows, x, y):
    return tuple(rows[y][x * 3:x * 3 + 3])


def geometry(window):
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
    fields = dict(l.strip().split(":", 1) for l in info.splitlines() if ":" in l)
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


def locate_pane(window, bar_ticks=4 * FILE_TPQ):
    """The screen point of song tick 0 and the top of pitch 60's row in the note pane: the
    measure line of bar 2 (bar_ticks file ticks in) gives x, the first note's fill (pitch 60
    from tick 0) gives y."""
    x0, y0, w, h = geometry(window)
    width, height, rows = window_image(window)
    bar2 = song_ticks(bar_ticks) // ZOOM
    # A bar line runs down the whole note pane: blue in five places 7 pixels apart from a third of
    # the window's height down (a blue note lies in one key row of 10 pixels).
    places = [height // 3 + 7 * k for k in range(5)]
    xs = [x for x in range(width) if all(pixel(rows, x, y) == BAR for y in places)]
    if not xs:
        return None
    left = xs[0] - bar2
    column = left + 20
    top = next((y for y in range(height) if pixel(rows, column, y) in ((250, 250, 250), (192, 192, 192))), height)
    for y in range(top, height - 5):
        c = pixel(rows, column, y)
        if c not in NOTE_FILL_EXCLUDED and all(pixel(rows, column, y + k) == c for k in range(1, 5)):
            return x0 + left, y0 + y - 1
    return None


def save_as(frame, work, name):
    """File > Save As a MIDI file in the work folder, through the file dialog: its path, or None
    when none was written."""
    path = os.path.join(work, name)
    return path if name_file(frame, path, "alt+f", "a") and z.file_written(path) else None


def at(origin, file_ticks, pitch):
    """Screen point of a time and the middle of a pitch's row."""
    return origin[0] + song_ticks(file_ticks) // ZOOM, origin[1] - (pitch - 60) * ROW + ROW // 2


# A click, a drag and keys, each returned once the program has handled it (zepmain_xvfb.settled).
click, drag, key = z.click, z.drag, z.press


MENU_GREY, HIGHLIGHT = (240, 240, 240), (0, 120, 215)


def share(rows, colour):
    """The part of an image's pixels that have a colour."""
    want = bytes(colour)
    total = sum(len(r) // 3 for r in rows)
    return sum(1 for r in rows for i in range(0, len(r), 3) if r[i:i + 3] == want) / max(1, total)


def choose_from_context_menu(window, point, keys, png):
    """A right click at `point` opens the note pane's context menu: the screen must show its
    items as their owner draws them (menu grey, dark labels, not a black box), the keys move
    the highlight, drawn in the highlight colour, and the last key chooses. Returns what went
    wrong, or None."""
    key(window)  # raised and given the keys, as a user's click on the window would
    menus = z.popups(lambda: click(point[0], point[1], "3", window))
    if not menus:
        return "a right click in the note pane showed no menu"
    menu = menus.pop()
    x, y, w, h = geometry(menu)
    rows = z.wait_until(lambda: (lambda r: r if share(r, MENU_GREY) > 0.4 else None)(screen_area(x, y, w, h)), 5)
    if not rows:
        rows = screen_area(x, y, w, h)
        z.write_png(w, h, rows, png)
        return f"the context menu is not drawn on the screen: {share(rows, MENU_GREY):.0%} menu grey, " \
               f"{share(rows, (0, 0, 0)):.0%} black"
    if share(rows, (0, 0, 0)) < 0.005:
        return "the context menu shows no labels"
    for k in keys[:-1]:
        z.xdotool("key", k)
        z.settled(window)
    rows = screen_area(x, y, w, h)
    z.write_png(w, h, rows, png)
    print("screenshot:", png)
    if share(rows, HIGHLIGHT) < 0.02:
        return "the item the keys reached is not drawn highlighted"
    z.xdotool("key", keys[-1])
    if not z.closed([menu], 5):
        return "the context menu stayed open after the choice"
    z.settled(window)
    return None


def selected_block(frame):
    """A point inside the song's one block, selected (Ctrl+A), in the track window: the first
    pixel of the selection colour right of the track columns."""
    key(frame, "ctrl+a")
    x0, y0, w, h = geometry(frame)
    width, height, rows = window_image(frame)
    for y in range(60, height - 40):
        for x in range(width // 3, width - 40):
            if pixel(rows, x, y) == (0, 255, 213):
                return x0 + x + 20, y0 + y + 30
    return None


def first_selected_block(frame, timeout=30.0):
    """selected_block once the track window draws it (the frame's first paint can take a while
    under the sanitizers), or None."""
    return z.wait_until(lambda: selected_block(frame), timeout)


def opens_by_double_click(frame, block, count, menu_png):
    """Setup > Default Window's first entry chosen, then a double click on the block: whether a
    window more than before (by `count`) opened. The menu is the eighth item from the end of Setup
    (the items above it change their states as the program grows)."""
    shown = count()
    menus = z.open_menu(frame, "alt+s")
    for k in ["Up"] * 8 + ["Right"]:
        z.xdotool("key", k)
        z.settled(frame)
    z.screen_with_popups(menu_png)
    z.xdotool("key", "Return")
    z.closed(menus)
    click(block[0], block[1], window=frame, repeat=2)
    return bool(z.wait_until(lambda: count() > shown, 10))


TITLE = "Piano Roll"
LANE = (76, 78, 99)


def section_rows(window, column):
    """The rows of the control section's lanes (from the first to the last row of the lane
    colour in a column) as the window shows them, or None."""
    width, height, rows = window_image(window)
    ys = [y for y in range(height) if pixel(rows, column, y) == LANE]
    return rows[ys[0]:ys[-1] + 1] if ys else None


def section_follows_keys(piano, origin, shots):
    """The number keys choose what the first control section shows: 4 (volume) draws it anew,
    1 (velocity) as it was. Returns what went wrong, or None."""
    column = origin[0] - geometry(piano)[0] + 300
    key(piano, "1")
    velocity = section_rows(piano, column)
    if not velocity:
        return "the piano roll shows no control section"
    key(piano, "4")
    # The lane drawn anew, or what it showed when the drawing never changed.
    volume = z.wait_until(lambda: (lambda rows: rows if rows != velocity else None)(section_rows(piano, column)), 10)
    window_shot(piano, os.path.join(shots, "piano_section_volume.png"))
    if not volume:
        return "key 4 left the control section as it was"
    key(piano, "1")
    if not z.wait_until(lambda: section_rows(piano, column) == velocity, 10):
        return "key 1 did not bring the velocity lane back"
    return None


def open_piano_from_view_menu(frame):
    """View > Piano Roll: the menu opened once the program has taken the key, then its first
    item; the piano roll's frame, or None."""
    if not z.open_menu(frame, "alt+v"):
        return None
    z.xdotool("key", "Down")
    z.xdotool("key", "Return")
    return z.wait_window(TITLE, 30)


def main():
    global TITLE
    zepmain, shots = sys.argv[1], sys.argv[2]
    japanese = len(sys.argv) > 3 and sys.argv[3] == "ja"
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo")
    work, env = z.private_session(zepmain)
    if japanese:
        # Registered and shown in Japanese, in its code page.
        env["ZEP_UI_LANG"] = "ja"
        env["ZEP_ACP"] = "932"
        TITLE = "ピアノロール"
    bindir = os.path.dirname(zepmain)
    for module in ("piano.so", "notepalette.so", "ControlLane.so"):
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    song = os.path.join(work, "song.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    try:
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        block = first_selected_block(frame)
        if not block:
            z.screenshot(os.path.join(shots, "piano_no_block.png"))
            return ["the block is not drawn selected in the track window"]
        click(*block)
        piano = open_piano_from_view_menu(frame)
        if not piano:
            return ["View > Piano Roll opened no piano roll"]
        z.xdotool("windowsize", "--sync", piano, "1000", "700")
        origin = z.wait_until(lambda: locate_pane(piano))  # painted (slower builds take longer)
        if not origin:
            window_shot(piano, os.path.join(shots, "piano_lost.png"))
            return ["the note pane's notes are not where the roll draws them"]
        window_shot(piano, os.path.join(shots, "piano_opened.png"))
        problem = section_follows_keys(piano, origin, shots)
        if problem:
            failures.append(problem)

        # The pencil, chosen from the note pane's context menu (its second item), draws a
        # quarter note of pitch 55 at 2880; the arrow (A) drags 62 up a row from the middle of
        # the note (pitch only); the eraser (E) erases 57; Ctrl+Z undoes the erasure and Ctrl+Y
        # redoes it.
        problem = choose_from_context_menu(piano, at(origin, 2880, 55), ["Down", "Down", "Return"],
                                           os.path.join(shots, "piano_context_menu.png"))
        if problem:
            failures.append(problem)
        click(*at(origin, 2880, 55))
        key(piano, "a")
        start = at(origin, 960 + 120, 62)
        drag(start, (start[0], start[1] - ROW))
        key(piano, "e")
        click(*at(origin, 1920 + 60, 57))
        window_shot(piano, os.path.join(shots, "piano_edited.png"))
        key(piano, "ctrl+z")
        key(piano, "ctrl+y")
        window_shot(piano, os.path.join(shots, "piano_redone.png"))

        # Step entry from the palette (a quarter at velocity 88): the cursor, put by the arrow's
        # click on the empty row of pitch 60 at 2880 (each click above put it where it pressed,
        # and the moved note's selection brought it to 960), goes an octave up (Page Up); Insert
        # enters a note and moves on, twice; Up takes pitch 73 for a third; Return enters a
        # fourth where the cursor stays.
        key(piano, "a")
        click(*at(origin, 2880, 60))
        key(piano, "Prior", "Insert", "Insert", "Up", "Insert", "Return")
        window_shot(piano, os.path.join(shots, "piano_step_entry.png"))

        # File > Save As writes the song to a new MIDI file; the original is left as it was.
        original = read_notes(song)
        saved = save_as(frame, work, "saved.mid")
        if not saved:
            return ["File > Save As wrote no MIDI file"]
        if original != [(0, 60, 240), (960, 62, 240), (1920, 57, 240)]:
            failures.append(f"csvmidi's song holds {original}")
        want = sorted([(0, 60, 240), (960, 63, 240), (2880, 55, 480),
                       (2880, 72, 480), (3360, 72, 480), (3840, 73, 480), (4320, 73, 480)])
        got = read_notes(saved)
        if got != want:
            failures.append(f"the saved notes are {got}, not {want}")

        # Setup > Default Window > Piano Roll: a double click on the block opens another.
        def pianos():
            return len(z.xdotool("search", "--onlyvisible", "--name", TITLE))
        # The first piano roll moved off the block's row.
        z.xdotool("windowmove", "--sync", piano, "40", "320")
        z.settled(piano)
        if not opens_by_double_click(frame, block, pianos, os.path.join(shots, "piano_default_window_menu.png")):
            failures.append("a double click on the block opened no piano roll")
    finally:
        failures += z.end_jack_session(program, (), work)
    return failures


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
