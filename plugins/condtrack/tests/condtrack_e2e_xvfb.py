#!/usr/bin/env python3
"""ZepMain itself on a private X server (run under xvfb-run) with the conductor-track section and
the ZW database registered as scripts/run.sh registers them, on a csvmidi-made song with tempo,
meter and markers: the first start shows the loop, tempo and time-signature lanes with their
labels (white on the lanes); View > Marker shows the marker lane, "Verse" dragged from measure 3
to 4 moves, "Intro" dragged with Ctrl from measure 1 to 2 is copied, a drag on the loop lane sets a loop over measures 5 and 6, Insert > "Insert Tempo..."
writes a tempo of 90 at the song position, and File > Save As a MIDI file: midicsv reads back
Tempo 666666 at tick 0 and the moved marker beside the song's own events. Saved again as a song and
reopened, the lanes show the loop and the moved marker; the marker lane hidden again and ZepMain
killed, the next start shows the lanes as they were at the kill. Showing the lane moves the track
list's column header down with no copy left at its old height. Then, in English and in Japanese
(ZEP_UI_LANG=ja), a loop dragged on the first start's lanes and the tempo, chord and marker-list
pages opened from the Insert menu and closed by Escape, each shot.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "main", "shell", "tests"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "main", "trackwin", "tests"))
import zepmain_xvfb as z  # noqa: E402
import trackwin_e2e_xvfb as tw  # noqa: E402  (the track window run's frame and Save As helpers)

CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, Marker_t, "Intro"
1, 3840, Tempo, 600000
1, 3840, Marker_t, "Verse"
1, 7680, Time_signature, 3, 2, 24, 8
1, 7680, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Note_on_c, 0, 60, 90
2, 1920, Note_off_c, 0, 60, 0
2, 1920, End_track
0, 0, End_of_file
"""
WHITE = (255, 255, 255)
LOOP = (255, 168, 46)  # the loop bar's fill
# In the frame: a measure of 4/4 is 60 pixels from x 365; the rows with the marker lane shown.
MEASURE_X = {1: 365, 2: 425, 3: 485, 4: 545, 5: 605, 7: 695}
MARKER_Y, LOOP_Y = 77, 121
CORNER, CORNER_X = (225, 225, 232), 122  # the track list's column-header corner


def found(at, colour, x0, x1, y0, y1):
    return any(at(x, y) == colour for y in range(y0, y1) for x in range(x0, x1))


def open_song(zepmain, env, path):
    program = subprocess.Popen([zepmain, path], env=env, stderr=subprocess.PIPE, text=True)
    window = z.wait_window(os.path.basename(path))
    if window:
        z.painted(window)
        z.settled(window)
    return program, window


def session(zepmain, extra):
    """A private session (with `extra` in its environment) with the section and the ZW database
    registered and the csvmidi-made song: its folder, environment and song file."""
    work, env = z.private_session(zepmain)
    env.update(extra)
    bindir = os.path.dirname(zepmain)
    for module in ("CondTrack.so", "ZWDatabase.so"):
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(CSV)
    song = os.path.join(work, "song.mid")
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    return work, env, song


def run(zepmain, shots):
    failures = []
    work, env, song = session(zepmain, {})
    program, window = open_song(zepmain, env, song)
    try:
        if not window:
            return ["no frame titled by the file"]
        frame = tw.Frame(window)
        at = frame.picture(os.path.join(shots, "condtrack-opened.png"),
                           lambda at: any(at(CORNER_X, y) == CORNER for y in range(0, 300)))
        # The rows of the track list's column-header corner, left of its "Trk" label.
        corner_rows = [y for y in range(0, 300) if at(CORNER_X, y) == CORNER]
        if not corner_rows:
            failures.append("no column-header corner left of the conductor pane")
        # Some label of the lanes is white somewhere right of the track list.
        whites = [(x, y) for y in range(0, 200) for x in range(300, 900) if at(x, y) == WHITE]
        if not whites:
            failures.append("the conductor pane shows no labels")
        # View > Marker, by the mouse: the menu bar belongs to the frame, the item to the section.
        z.popups(lambda: frame.click(96, 8))
        z.screenshot(os.path.join(shots, "condtrack-view-menu.png"))
        frame.click(127, 143)
        at = frame.picture(os.path.join(shots, "condtrack-marker-lane.png"),
                           lambda at: found(at, WHITE, MEASURE_X[3], MEASURE_X[3] + 30, MARKER_Y - 5, MARKER_Y + 6))
        if not found(at, WHITE, MEASURE_X[3], MEASURE_X[3] + 30, MARKER_Y - 5, MARKER_Y + 6):
            return failures + ["View > Marker did not show the marker lane"]
        # The header moved down with the new lane; none of it stays at its old height.
        moved = [y for y in range(0, 300) if at(CORNER_X, y) == CORNER]
        if corner_rows and (len(moved) < len(corner_rows) or moved[-1] <= corner_rows[-1]):
            failures.append(f"the column header did not move down with the marker lane: {corner_rows} -> {moved}")
        elif corner_rows and moved[0] < moved[-1] - len(corner_rows) + 1:
            failures.append(f"the column header stays at its old height too: {corner_rows} -> {moved}")
        # "Verse" one measure on; a loop over measures 5 and 6.
        frame.drag(MEASURE_X[3] + 15, MARKER_Y, MEASURE_X[4] + 15, MARKER_Y)
        # "Intro" dragged with Ctrl held from measure 1 to 2: a copy, the first stays.
        ctrl_drag(frame, MEASURE_X[1] + 15, MARKER_Y, MEASURE_X[2] + 15, MARKER_Y)
        frame.drag(MEASURE_X[5], LOOP_Y, MEASURE_X[7], LOOP_Y)
        at = frame.picture(os.path.join(shots, "condtrack-moved-loop.png"),
                           lambda at: not found(at, WHITE, MEASURE_X[3], MEASURE_X[3] + 30, MARKER_Y - 5, MARKER_Y + 6)
                           and found(at, LOOP, MEASURE_X[5] + 2, MEASURE_X[7] - 2, LOOP_Y - 6, LOOP_Y + 6))
        if found(at, WHITE, MEASURE_X[3], MEASURE_X[3] + 30, MARKER_Y - 5, MARKER_Y + 6):
            failures.append("a marker is still at measure 3")
        if not found(at, LOOP, MEASURE_X[5] + 2, MEASURE_X[7] - 2, LOOP_Y - 6, LOOP_Y + 6):
            failures.append("the loop lane shows no loop after the drag")
        # Insert > Insert Tempo...: 90 at the song position (the start).
        z.xdotool("windowfocus", "--sync", window)
        insert_menu(window, "t")
        z.xdotool("key", "Return")
        dialog = z.wait_window("Insert Tempo", 10)
        if not dialog:
            return failures + ["Insert > Insert Tempo... showed no page"]
        z.focus(dialog)
        z.settled(dialog)
        page = tw.Frame(dialog)
        page.click(48, 88)  # the tempo field, below the position's
        z.xdotool("key", "ctrl+a")
        z.xdotool("type", "--delay", "120", "90")
        z.settled(dialog)
        z.screenshot(os.path.join(shots, "condtrack-insert-tempo.png"))
        z.xdotool("key", "Return")
        z.gone(dialog, 10)
        z.settled(window)
        saved = save_as(frame, work, "saved.mid")
        if not saved:
            return failures + ["File > Save As wrote no MIDI file"]
        text = subprocess.run(["midicsv", saved], capture_output=True, text=True, check=True).stdout
        division = int([l for l in text.splitlines() if "Header" in l][0].split(",")[5])
        # (tick, microseconds a quarter) of each saved tempo: 90 from the start (in place of the
        # song's 120 there), the song's 100 from measure 3 kept.
        tempos = sorted((int(l.split(",")[1]), int(l.split(",")[3])) for l in text.splitlines() if ", Tempo," in l)
        if tempos != [(0, 666666), (8 * division, 600000)]:
            failures.append(f"the saved tempos are {tempos}, not 90 from tick 0 and 100 from measure 3")
        markers = sorted((int(l.split(",")[1]), l.split(",")[3].strip().strip('"')) for l in text.splitlines() if "Marker_t" in l)
        if markers != [(0, "Intro"), (4 * division, "Intro"), (3 * 4 * division, "Verse")]:
            failures.append(f"the saved markers are {markers}: Verse not moved to measure 4 or Intro not copied to measure 2")
        # Saved as a song and reopened: the loop and the moved marker are kept.
        if not save_as(frame, work, "saved.amq"):
            return failures + ["File > Save As wrote no song file"]
        # File > Exit: the lanes shown are kept for the next start.
        z.quit_from_menu(window)
        try:
            program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            return failures + ["File > Exit did not end ZepMain"]
        program, window = open_song(zepmain, env, os.path.join(work, "saved.amq"))
        if not window:
            return failures + ["the saved song did not open"]
        frame = tw.Frame(window)
        # The same lanes as at the exit, the marker lane on top.
        loop_row, marker_row = (LOOP_Y - 6, LOOP_Y + 6), (MARKER_Y - 5, MARKER_Y + 6)
        at = frame.picture(os.path.join(shots, "condtrack-reopened.png"),
                           lambda at: found(at, LOOP, MEASURE_X[5] + 2, MEASURE_X[7] - 2, *loop_row) and
                           not found(at, LOOP, 370, MEASURE_X[5] - 4, *loop_row) and
                           found(at, WHITE, MEASURE_X[4], MEASURE_X[4] + 30, *marker_row) and
                           not found(at, WHITE, MEASURE_X[3] + 3, MEASURE_X[3] + 30, *marker_row))
        if not found(at, LOOP, MEASURE_X[5] + 2, MEASURE_X[7] - 2, *loop_row):
            failures.append("the reopened song shows no loop over measures 5 and 6")
        if found(at, LOOP, 370, MEASURE_X[5] - 4, *loop_row):
            failures.append("the reopened loop starts before measure 5")
        if not found(at, WHITE, MEASURE_X[4], MEASURE_X[4] + 30, *marker_row):
            failures.append("the reopened marker lane shows no marker at measure 4")
        if found(at, WHITE, MEASURE_X[3] + 3, MEASURE_X[3] + 30, *marker_row):
            failures.append("the reopened marker lane shows a marker at measure 3")
        # View > Marker hides it again, then ZepMain is killed: the next start shows the lanes
        # as they were at the kill, with no exit to store them.
        z.popups(lambda: frame.click(96, 8))
        frame.click(127, 143)
        at = frame.picture(os.path.join(shots, "condtrack-marker-hidden.png"),
                           lambda at: not found(at, WHITE, MEASURE_X[4], MEASURE_X[4] + 30, *marker_row))
        if found(at, WHITE, MEASURE_X[4], MEASURE_X[4] + 30, *marker_row):
            return failures + ["View > Marker did not hide the marker lane"]
        program.kill()
        program.wait()
        program, window = open_song(zepmain, env, os.path.join(work, "saved.amq"))
        if not window:
            return failures + ["the saved song did not open after the kill"]
        frame = tw.Frame(window)
        at = frame.picture(os.path.join(shots, "condtrack-after-kill.png"),
                           lambda at: not found(at, WHITE, MEASURE_X[4], MEASURE_X[4] + 30, *marker_row) and
                           found(at, LOOP, MEASURE_X[5] + 2, MEASURE_X[7] - 2, LOOP_Y - 21, LOOP_Y - 9))
        if found(at, WHITE, MEASURE_X[4], MEASURE_X[4] + 30, *marker_row):
            failures.append("after a kill the marker lane hidden before it is shown again")
        if not found(at, LOOP, MEASURE_X[5] + 2, MEASURE_X[7] - 2, LOOP_Y - 21, LOOP_Y - 9):
            failures.append("after a kill the loop lane is not where the three first-start lanes put it")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        shutil.rmtree(work, ignore_errors=True)
    return failures



def ctrl_drag(frame, x1, y1, x2, y2):
    """A drag that holds Ctrl from its first step on (pressed after the button, as a press with
    Ctrl toggles the marker's selection)."""
    frame.move(x1, y1)
    z.xdotool("mousedown", "1")
    z.settled(frame.window)
    frame.move(x1 + (x2 - x1) // 5, y1 + (y2 - y1) // 5)
    z.xdotool("keydown", "ctrl")
    z.settled(frame.window)
    for i in range(2, 6):
        frame.move(x1 + (x2 - x1) * i // 5, y1 + (y2 - y1) * i // 5)
    z.xdotool("mouseup", "1")
    z.xdotool("keyup", "ctrl")
    z.settled(frame.window)


def insert_menu(window, key):
    """The Insert menu opened from the keyboard and the key (an item's letter) sent to it, handled."""
    z.open_menu(window, "alt+i")
    z.xdotool("key", key)
    z.settled(window)


def save_as(frame, work, name):
    """File > Save As, once more when the menu's dialog did not come up (a busy machine beside
    the other X server runs)."""
    saved = tw.save_as(frame, work, name)
    if not saved:
        z.settled(frame.window)
        saved = tw.save_as(frame, work, name)
    return saved

# The edit pages the Insert menu opens, by their unique mnemonic (Tempo shares T with Time
# Signature: the first T is chosen by Return), in both languages.
PAGES = (("tempo", "t", True), ("chord", "c", False), ("marker-list", "l", False))


def page_shots(zepmain, shots, japanese):
    """The first-start lanes with a loop dragged over measures 5 and 6 and the tempo, chord and
    marker-list pages from the Insert menu, each shown as a window of its own, in English or
    (ZEP_UI_LANG=ja) Japanese."""
    failures = []
    suffix = "_ja" if japanese else ""
    work, env, song = session(zepmain, {"ZEP_UI_LANG": "ja", "ZEP_ACP": "932"} if japanese else {})
    program, window = open_song(zepmain, env, song)
    try:
        if not window:
            return [f"no frame titled by the file{suffix}"]
        frame = tw.Frame(window)
        # The first start's lanes: loop on top, so its row is a lane higher than with markers.
        loop_y = LOOP_Y - 15
        frame.drag(MEASURE_X[5], loop_y, MEASURE_X[7], loop_y)
        at = frame.picture(os.path.join(shots, f"condtrack-lanes{suffix}.png"),
                           lambda at: found(at, LOOP, MEASURE_X[5] + 2, MEASURE_X[7] - 2, loop_y - 6, loop_y + 6))
        if not found(at, LOOP, MEASURE_X[5] + 2, MEASURE_X[7] - 2, loop_y - 6, loop_y + 6):
            failures.append(f"the loop lane shows no loop after the drag{suffix}")
        for name, key, confirm in PAGES:
            z.xdotool("windowfocus", "--sync", window)
            before = z.visible()
            insert_menu(window, key)
            if confirm:
                z.xdotool("key", "Return")
            dialog = z.new_window(before, 10)
            if not dialog:
                failures.append(f"Insert > the {name} page did not come up{suffix}")
                z.xdotool("key", "Escape")
                continue
            z.settled(dialog)
            z.screenshot(os.path.join(shots, f"condtrack-page-{name}{suffix}.png"))
            z.xdotool("windowfocus", "--sync", dialog)
            z.xdotool("key", "Escape")
            if not z.gone(dialog, 10):
                failures.append(f"Escape did not close the {name} page{suffix}")
    finally:
        z.end_session(program, work)
    return failures


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo")
    os.makedirs(shots, exist_ok=True)
    return run(zepmain, shots) + page_shots(zepmain, shots, False) + page_shots(zepmain, shots, True)


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
