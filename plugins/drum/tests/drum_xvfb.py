#!/usr/bin/env python3
"""The drum editor in ZepMain itself on a private X server (run under testing/xvfb.sh): a song made by
csvmidi with a channel-10 kit track (bank select, program change, notes 36, 38 and 42) opens, its
block is selected and clicked and View > Drum opens on it; the pencil draws a hit in the row of
note 46 and drags another from the row of 44 to 48, the arrow drags the hit of 38 two rows down and,
with Ctrl, a copy of 36 one row down (each outlined where it would land while dragged), the eraser
erases 42; File > Save As writes
a MIDI file whose midicsv dump differs from the original's by exactly those edits; with Setup >
Default Window > Drum a double click on the block opens the drum editor too, and the pencil of
that second window, lying over the first, drags a hit into the song saved again. Screenshots of
the window and the layout box's Inst Layout menu go to the screenshot folder.

Arguments: ZepMain, the screenshot folder, and "ja" for the Japanese resources. A missing tool
fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(HERE, "../../piano/tests"))
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402

CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Kit"
2, 0, Control_c, 9, 0, 0
2, 0, Control_c, 9, 32, 0
2, 0, Program_c, 9, 0
2, 0, Note_on_c, 9, 36, 100
2, 120, Note_off_c, 9, 36, 0
2, 960, Note_on_c, 9, 38, 100
2, 1080, Note_off_c, 9, 38, 0
2, 1920, Note_on_c, 9, 42, 100
2, 2040, Note_off_c, 9, 42, 0
2, 3840, End_track
0, 0, End_of_file
"""
SONG_TPQ, FILE_TPQ, ZOOM, ROW, MARGIN = 960, 480, 8, 23, 20
HIT = (0, 0, 255)  # the default instrument colour


def x_of(origin, file_ticks):
    return origin[0] + file_ticks * SONG_TPQ // FILE_TPQ // ZOOM


def y_of(origin, note):
    """The middle of a note's row (rows in note order, as a first start has them)."""
    return origin[1] + (note - 36) * ROW


def locate_hits(window):
    """The screen centres of the drawn hits (blobs of the instrument colour), left to right."""
    x0, y0, w, h = p.geometry(window)
    width, height, rows = p.window_image(window)
    seen, blobs = set(), []
    for y in range(height):
        for x in range(width):
            if (x, y) in seen or p.pixel(rows, x, y) != HIT:
                continue
            stack, points = [(x, y)], []
            seen.add((x, y))
            while stack:
                a, b = stack.pop()
                points.append((a, b))
                for c, d in ((a + 1, b), (a - 1, b), (a, b + 1), (a, b - 1)):
                    if 0 <= c < width and 0 <= d < height and (c, d) not in seen and p.pixel(rows, c, d) == HIT:
                        seen.add((c, d))
                        stack.append((c, d))
            if len(points) > 20:
                xs, ys = [q[0] for q in points], [q[1] for q in points]
                blobs.append([min(xs), min(ys), max(xs), max(ys)])
    # A circle the play line crosses is two pieces a pixel or two apart.
    merged = []
    for b in sorted(blobs):
        m = next((m for m in merged if b[0] <= m[2] + 3 and b[1] <= m[3] and b[3] >= m[1]), None)
        if m:
            m[:] = [min(m[0], b[0]), min(m[1], b[1]), max(m[2], b[2]), max(m[3], b[3])]
        else:
            merged.append(b)
    return sorted((x0 + (a + c) // 2, y0 + (b + d) // 2) for a, b, c, d in merged if (c - a) * (d - b) > 100)


def open_drum_from_view_menu(frame):
    """View > Drum (the only window plug-in registered here): the new window titled as plug-in
    windows are, by the plug-in's name and the song's."""
    known = set(z.xdotool("search", "--onlyvisible", "--name", " : "))
    if not z.open_menu(frame, "alt+v"):
        return None
    z.xdotool("key", "Down")
    z.xdotool("key", "Return")
    fresh = z.wait_until(lambda: [w for w in z.xdotool("search", "--onlyvisible", "--name", " : ") if w not in known],
                         10)
    return fresh[0] if fresh else None


# The window's size, and its grid's row above the control sections (680 pixels).
WINDOW_SIZE = ('[HKEY_CURRENT_USER\\Software\\VELTRA\\MERLUNE\\Drum\\DrumView Setup]\n'
               '"Window Width"=dword:0000044c\n"Window Height"=dword:00000370\n"PlugView Height"=dword:000002a8\n')


def write_song(work):
    """The kit song as csvmidi makes it; its path."""
    song = os.path.join(work, "song.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    return song


def open_on_block(frame):
    """The song's block selected and clicked in the track window, then View > Drum: (block
    point, drum window, None), or a failure text last."""
    block = p.first_selected_block(frame)
    if not block:
        return None, None, "the block is not drawn selected in the track window"
    p.click(*block)
    window = open_drum_from_view_menu(frame)
    if not window:
        return block, None, "View > Drum opened no drum window"
    return block, window, None


def wait_hits(window, count=3):
    """The hits drawn once the window has painted them (slower builds take longer)."""
    return z.wait_until(lambda: (lambda hits: hits if len(hits) == count else None)(locate_hits(window))) \
        or locate_hits(window)


def drag_showing_outline(start, end, outline, ctrl=False):
    """A drag from start to end that shows, before the button is let go, the dotted outline of the
    dropped circle (left, top, diameter, on the screen); with ctrl, Ctrl is held from after the
    press to the release. How many pixels of the outline the screen shows."""
    z.xdotool("mousemove", "--sync", str(start[0]), str(start[1]))
    z.xdotool("mousedown", "1")
    z.settled()
    if ctrl:
        z.xdotool("keydown", "ctrl")
    steps = 6
    for i in range(1, steps + 1):
        z.xdotool("mousemove", str(start[0] + (end[0] - start[0]) * i // steps),
                  str(start[1] + (end[1] - start[1]) * i // steps))
        z.settled()
    left, top, d = outline

    def outlined():
        rows = z.screen_area(left - 1, top - 1, d + 2, d + 2)
        # The outline inverts what lies under it: the grey band or the white between the bands.
        return sum(1 for r in rows for i in range(0, len(r), 3) if tuple(r[i:i + 3]) in ((63, 63, 63), (5, 5, 5)))
    seen = z.wait_until(lambda: (lambda n: n if n >= 10 else None)(outlined()), 10) or outlined()
    z.xdotool("mouseup", "1")
    if ctrl:
        z.xdotool("keyup", "ctrl")
    z.settled()
    return seen


def instrument_colours(drum, png, setup_x):
    """Setup's first item (Setup at setup_x in the window's menu bar) opens the Instrument Color
    dialog, shot to png and closed by its Cancel (Escape). What went wrong, or None."""
    before = z.visible()
    menus_before = z.shown()
    x0, y0, w, h = p.geometry(drum)
    menus = None
    for _ in range(3):  # a click can go to raising the window first
        p.click(x0 + setup_x, y0 + 31)
        menus = z.wait_until(lambda: z.shown() - menus_before, 3.0)
        if menus:
            break
    if not menus:
        z.screenshot(png.replace(".png", "_no_menu.png"))
        return "a click on Setup opened no menu in the drum window"
    for k in ("Down", "Return"):
        z.xdotool("key", k)
        z.settled(drum)
    z.closed(menus)
    box = z.new_window(before)
    if not box:
        return "Setup > Instrument Color opened no dialog"
    bw, bh, rows = z.drawn_area(box)
    z.write_png(bw, bh, rows, png)
    colours = {rows[y][3 * x:3 * x + 3] for y in range(0, bh, 4) for x in range(0, bw, 4)}
    z.xdotool("key", "Escape")
    if not z.gone(box):
        return "Escape did not close the Instrument Color dialog"
    if len(colours) < 4:
        return "the Instrument Color dialog is not painted"
    return None


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    japanese = len(sys.argv) > 3 and sys.argv[3] == "ja"
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo")
    work, env = z.private_session(zepmain)
    if japanese:
        env["ZEP_UI_LANG"] = "ja"
        env["ZEP_ACP"] = "932"  # the Japanese code page, in which the registered name is written
    bindir = os.path.dirname(zepmain)
    # The drum editor with what it embeds and asks as scripts/run.sh registers them: the
    # conductor-track section and the data-entry database (which knows no kit of the default
    # tone generator, so the rows keep their standard names).
    for module in ("drum.so", "notepalette.so", "CondTrack.so", "EntryBank.so"):
        if os.path.exists(os.path.join(bindir, module)):
            subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    if os.path.exists(os.path.join(bindir, "EntryBank.so")):
        subprocess.run([os.path.join(bindir, "zepregkey"), "Software\\Veltra\\DatabaseManager",
                        "{9815CF9D-B24E-40E8-8450-9B63E8BF9C89}"], env=env, check=True)
    # The window opens at a stored size that shows the rows of the edits (resizing it later
    # would give the room to the lower row).
    with open(os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg"), "a") as f:
        f.write("REGEDIT4\n\n" + WINDOW_SIZE)
    song = write_song(work)
    os.makedirs(shots, exist_ok=True)
    prefix = "drum_ja_" if japanese else "drum_"
    failures = []
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    try:
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        block, drum, problem = open_on_block(frame)
        if problem:
            z.screenshot(os.path.join(shots, prefix + "not_opened.png"))
            return [problem]
        # Titled by the name registered in the user's language.
        title = subprocess.run(["xdotool", "getwindowname", drum], capture_output=True, text=True).stdout.strip()
        if not title.startswith("ドラム :" if japanese else "Drum :"):
            failures.append(f"the drum window is titled {title!r}")
        z.xdotool("windowmove", "--sync", drum, "0", "0")
        hits = wait_hits(drum)
        p.window_shot(drum, os.path.join(shots, prefix + "opened.png"))
        if len(hits) != 3:
            return [f"the grid shows {len(hits)} hits of the default colour, not 3: {hits}"]
        # The first hit (note 36 at tick 0) is centred 20 pixels into the grid.
        origin = (hits[0][0], hits[0][1])
        for (x, y), (ticks, note) in zip(hits, [(0, 36), (960, 38), (1920, 42)]):
            if abs(x - x_of(origin, ticks)) > 1 or abs(y - y_of(origin, note)) > 1:
                failures.append(f"the hit of {note} at {ticks} is drawn at {(x, y)}")

        # Setup > Instrument Color, from the window's own menu bar by the mouse (its Alt keys reach
        # the main frame's menus; Setup stands right of Insert): the dialog lists the rows in their
        # colours; Cancel closes it.
        problem = instrument_colours(drum, os.path.join(shots, prefix + "instrument_color.png"), 208 if japanese else 174)
        if problem:
            failures.append(problem)

        # The pencil (P) draws a hit of note 46 at 2880, and one pressed in the row of 44 at 1440
        # and dragged lands where it is let go (48 at 2400); the arrow (A) drags 38 by its right
        # half two rows down (its time kept); the eraser (E) erases 42.
        p.key(drum, "p")
        p.click(x_of(origin, 2880), y_of(origin, 46))
        p.drag((x_of(origin, 1440), y_of(origin, 44)), (x_of(origin, 2400), y_of(origin, 48)))
        # While dragged, the hits are outlined where they would land (a velocity of 100: 21 pixels).
        # With Ctrl the arrow drags a copy of 36 a row down (its time kept by the drag's line).
        p.key(drum, "a")
        start = (x_of(origin, 960) + 5, y_of(origin, 38))
        centre = (x_of(origin, 960), y_of(origin, 40))
        if drag_showing_outline(start, (start[0], start[1] + 2 * ROW), (centre[0] - 10, centre[1] - 10, 21)) < 10:
            failures.append("no outline of the dragged hit where it would land")
        start = (x_of(origin, 0) + 5, y_of(origin, 36))
        centre = (x_of(origin, 0), y_of(origin, 37))
        if drag_showing_outline(start, (start[0], start[1] + ROW), (centre[0] - 10, centre[1] - 10, 21), ctrl=True) < 10:
            failures.append("no outline of the copy where it would land")
        p.key(drum, "e")
        p.click(x_of(origin, 1920), y_of(origin, 42))
        p.window_shot(drum, os.path.join(shots, prefix + "edited.png"))

        # The layout box's Inst Layout menu.
        z.xdotool("windowraise", drum)
        z.settled(drum)
        x0, y0, w, h = p.geometry(drum)
        width, height, rows = p.window_image(drum)
        box = None
        for y in range(height - 1, 0, -1):
            for x in range(0, 140):
                if p.pixel(rows, x, y) == (96, 96, 96) and p.pixel(rows, x + 1, y) == (96, 96, 96):
                    box = (x0 + x + 8, y0 + y - 4)
                    break
            if box:
                break
        if box:
            menus = z.popups(lambda: p.click(*box, window=drum))
            z.screen_with_popups(os.path.join(shots, prefix + "layout_menu.png"))
            z.xdotool("key", "Escape")
            z.closed(menus)
        else:
            failures.append("no layout box button in the window")
        # File > Save As writes the song to a new MIDI file; the original is left as it was.
        original = p.read_notes(song)
        saved = p.save_as(frame, work, "saved.mid")
        if not saved:
            return failures + ["File > Save As wrote no MIDI file"]
        if original != [(0, 36, 120), (960, 38, 120), (1920, 42, 120)]:
            failures.append(f"csvmidi's song holds {original}")
        want = sorted([(0, 36, 120), (0, 37, 120), (960, 40, 120), (2880, 46, 480), (2400, 48, 480)])
        got = p.read_notes(saved)
        if got != want:
            failures.append(f"the saved notes are {got}, not {want}")

        # Setup > Default Window > Drum (its first entry, the drum being the only window
        # plug-in here): a double click on the block opens another drum window.
        def windows():
            return len(z.xdotool("search", "--onlyvisible", "--name", " : "))
        z.xdotool("windowmove", "--sync", drum, "40", "420")
        z.settled(drum)
        known = set(z.xdotool("search", "--onlyvisible", "--name", " : "))
        if not p.opens_by_double_click(frame, block, windows, os.path.join(shots, prefix + "default_window_menu.png")):
            return failures + ["a double click on the block opened no drum window"]

        # The second window lies over the first; its pencil (chosen there: each window keeps its
        # own tool, a new one the arrow) drags a hit from the row of 44 at 1440 to 50 at 2400.
        second = next((w for w in z.xdotool("search", "--onlyvisible", "--name", " : ") if w not in known), None)
        if not second:
            return failures + ["the second drum window is not found"]
        shown = z.wait_until(lambda: locate_hits(second))
        if not shown:
            return failures + ["the second drum window shows no hits"]
        # Its leftmost hit is 36's at tick 0.
        there = min(shown)
        p.key(second, "p")
        p.drag((x_of(there, 1440), y_of(there, 44)), (x_of(there, 2400), y_of(there, 50)))
        p.window_shot(second, os.path.join(shots, prefix + "second_window.png"))
        # File > Save now writes the file the song was saved as.
        before = os.path.getmtime(saved)
        p.key(frame, "alt+f")
        z.xdotool("key", "s")
        if not z.wait_until(lambda: os.path.getmtime(saved) != before, 20.0) or not z.file_written(saved):
            return failures + ["File > Save wrote no file"]
        want = sorted(want + [(2400, 50, 480)])
        got = p.read_notes(saved)
        if got != want:
            failures.append(f"after the second window's pencil drag the saved notes are {got}, not {want}")
    finally:
        failures += z.end_jack_session(program, (), work)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
