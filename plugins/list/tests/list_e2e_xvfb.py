#!/usr/bin/env python3
"""ZepMain itself on a private X server (run under testing/xvfb.sh) with the list modules registered by
zepregsvr: a csvmidi-made song, its MIDI block chosen, View > List; a velocity typed in place,
a whole note inserted with F2 after the cursor's note and the next row deleted from the keyboard;
with EntryBank installed as the run script installs it, Shift+V opens the Insert sheet on Packed
Voice, which shows EntryBank's voice page, and a voice picked there is inserted; File > Save As a
MIDI file, which midicsv reads back with the three changes and the picked voice as bank selects and
a program change. View > Master Track
opens the conductor list, whose tempo, time signature and marker rows give 120.00, 4/4 and Verse
as their values for typing (read back through the X server's selection), where a double click on
the value of a chord that the ZW database
component (registered too) recognises opens the component's chord page; Shift+M opens the Insert
sheet, whose Meta page offers the component's chord type and embeds its page, and a C major chord
inserted there is in the file saved again. Screenshots of the windows go to the screenshot folder,
in English and with ZEP_UI_LANG=ja.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "main", "shell", "tests"))
import zepmain_xvfb as z  # noqa: E402  (the shell's helpers for private sessions and screenshots)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from list_xvfb import in_both_languages, primary_selection, text_rows_in  # noqa: E402
from zepmain_editing_xvfb import menu  # noqa: E402

CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 960, Sequencer_specific, 7, 67, 123, 1, 49, 10, 127, 127
1, 1920, Marker_t, "Verse"
1, 1920, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Note_on_c, 0, 60, 90
2, 480, Note_off_c, 0, 60, 0
2, 960, Note_on_c, 0, 62, 80
2, 1440, Note_off_c, 0, 62, 0
2, 1920, Note_on_c, 0, 64, 70
2, 2400, Note_off_c, 0, 64, 0
2, 2400, End_track
0, 0, End_of_file
"""


# The conductor list's Insert sheet (its Meta page alone): the type list from the sheet's
# corner; Insert and Close from its right edge (the sheet grows to the right with the
# language's labels beside them).
SHEET_TYPE = (230, 61)
SHEET_INSERT = (138, 239)
SHEET_CLOSE = (50, 239)
# The chord page's chord type list, once the page shows in the sheet.
SHEET_CHORD_TYPE = (222, 115)


def geometry(window):
    out = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True).stdout
    x, y = out.split("Position: ")[1].split()[0].split(",")
    w, h = out.split("Geometry: ")[1].split()[0].split("x")
    return int(x), int(y), int(w), int(h)


def shoot(window, png):
    z.write_png(*z.window_area(window), png)
    print("screenshot:", png)


def new_window(known, timeout=30.0):
    """A shown window titled "<name> : <song>" that is not among the known ones."""
    end = time.time() + timeout
    while time.time() < end:
        for w in z.xdotool("search", "--onlyvisible", "--name", " : "):
            if w not in known:
                return w
        time.sleep(0.2)
    return None


def key(*keys):
    """Each key to the window that has the keyboard, handled before the next goes."""
    for k in keys:
        z.xdotool("key", k)
        z.settled()


def notes(csv_text):
    """(time, note, velocity) of each note-on with a velocity, and each note's length."""
    ons, lengths = [], {}
    open_at = {}
    for line in csv_text.splitlines():
        f = [p.strip() for p in line.split(",")]
        if len(f) < 6 or f[2] not in ("Note_on_c", "Note_off_c"):
            continue
        t, n, v = int(f[1]), int(f[4]), int(f[5])
        if f[2] == "Note_on_c" and v > 0:
            ons.append((t, n, v))
            open_at.setdefault(n, []).append(t)
        elif open_at.get(n):
            start = open_at[n].pop(0)
            lengths[(start, n)] = t - start
    return ons, lengths


def value_texts(listed, rows):
    """The value column's texts of a list's rows (indices from the top) as the list hands each to
    its text field: Down moves the cursor to the next row's value, Return opens it for typing,
    Shift+Home selects its text (the X server's PRIMARY selection then holds it, as it holds any
    selected text) and Escape leaves it unchanged. None for a text that could not be read."""
    z.xdotool("windowfocus", "--sync", listed)
    texts, row = [], -1
    for wanted in rows:
        while row < wanted:
            key("Down")
            row += 1
        key("Return")
        key("End", "shift+Home")
        texts.append(primary_selection())
        key("Escape")
    return texts


def open_list(title):
    """The frame of the song file with that name, its first track's block chosen and View > List
    opened (the first item after the mixer): the frame, the list window, the plug-in windows
    shown before it, and a problem or None."""
    frame = z.wait_window(title)
    if not frame:
        return None, None, set(), "no frame titled by the file"
    z.painted(frame)
    z.xdotool("windowfocus", "--sync", frame)
    z.click(420, 170, window=frame)
    # Plug-in windows are titled by the plug-in's name and the song's.
    known = set(z.xdotool("search", "--onlyvisible", "--name", " : "))
    menu(frame, "alt+v", "Down", "Return")
    listed = new_window(known)
    if not listed:
        return frame, None, known, "View > List opened no list window"
    z.settled(listed)
    return frame, listed, known, None


def pick_voice(listed, shots, suffix):
    """Shift+V in the list: the Insert sheet on Packed Voice with EntryBank's voice tree; the
    second program of the GM table picked from the keyboard, inserted, the sheet closed."""
    known = set(z.xdotool("search", "--onlyvisible", "--name", "."))
    key("shift+v")
    sheet = None
    end = time.time() + 10
    while time.time() < end and not sheet:
        for w in z.xdotool("search", "--onlyvisible", "--name", "."):
            if w not in known:
                sheet = w
        time.sleep(0.2)
    if not sheet:
        return ["Shift+V opened no Insert sheet"]
    z.settled(sheet)
    sx, sy, sw, sh = geometry(sheet)
    shoot(sheet, os.path.join(shots, f"insert-voice-page{suffix}.png"))
    # The tree's first row (the GM root; the sheet's twelve tabs take rows of 25 pixels, two
    # in English, three with the longer Japanese captions), then down the table to its second
    # program's voice.
    tab_rows = 3 if suffix == "-ja" else 2
    z.click(sx + 40, sy + 52 + 25 * (tab_rows - 1), window=sheet)
    for k in ("Home", "Right", "Down", "Right", "Down", "Down", "Right", "Down"):
        key(k)
    shoot(sheet, os.path.join(shots, f"insert-voice-picked{suffix}.png"))
    z.click(sx + sw - 150, sy + sh - 22, window=sheet)  # Insert
    key("Escape")
    return []


def save_as(frame, work, name, language, others):
    """File > Save As the song as a MIDI file; midicsv's text of it, or a problem."""
    z.xdotool("windowfocus", "--sync", frame)
    menu(frame, "alt+f", "a")

    def file_dialog():
        dialogs = z.xdotool("search", "--onlyvisible", "--name", "Save As" if not language else ".")
        dialog = None
        for d in dialogs:
            if d != frame and d not in others and "Save" in subprocess.run(["xdotool", "getwindowname", d],
                                                                           capture_output=True, text=True).stdout:
                dialog = d
        return dialog
    dialog = z.wait_until(file_dialog, 20)
    if not dialog:
        return None, "File > Save As opened no file dialog"
    z.focus(dialog)
    z.settled(dialog)
    z.xdotool("key", "ctrl+a")
    z.xdotool("type", "--delay", "120", name)
    z.settled(dialog)
    dx, dy, dw, dh = geometry(dialog)
    z.click(dx + dw - 50, dy + dh - 54, window=dialog)  # Save
    saved = os.path.join(work, name)
    if not z.file_written(saved, 30):
        return None, "Save As wrote no file"
    # Latin-1: a file's texts may hold bytes of any code page.
    return subprocess.run(["midicsv", saved], capture_output=True, check=True).stdout.decode("latin-1"), None


def chord_records(text):
    """The chord records of midicsv's text: the data of its sequencer-specific events that start
    with the chord record's two bytes."""
    records = [[f.strip() for f in l.split(",")[4:]] for l in text.splitlines()
               if l.split(",")[2:3] and l.split(",")[2].strip() == "Sequencer_specific"]
    return [r for r in records if r[:2] == ["67", "123"]]


def run(zepmain, shots, language):
    failures = []
    work, env = z.private_session(zepmain)
    if language:
        env["ZEP_UI_LANG"] = language
    bindir = os.path.dirname(zepmain)
    for module in ("List.so", "CondList.so", "EntryBank.so", "ZWDatabase.so"):
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    subprocess.run([os.path.join(bindir, "zepregkey"), "Software\\Veltra\\DatabaseManager",
                    "{9815CF9D-B24E-40E8-8450-9B63E8BF9C89}"], env=env, check=True)
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(CSV)
    song = os.path.join(work, "song.mid")
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    suffix = "-ja" if language else "-en"
    try:
        frame, listed, known, problem = open_list("song.mid")
        if problem:
            return [problem]
        x, y, _, _ = geometry(listed)
        # The first note's velocity cell: row 1, column Value3.
        z.click(x + 370, y + 78, window=listed)
        z.xdotool("type", "--delay", "150", "64")
        z.settled(listed)
        shoot(listed, os.path.join(shots, f"list-valuebox{suffix}.png"))
        key("Return")
        key("F2")      # a whole note after the first note, its velocity copied
        key("Down")    # the second note of the file
        key("Delete")
        shoot(listed, os.path.join(shots, f"list{suffix}.png"))
        failures += pick_voice(listed, shots, suffix)

        # File > Save As a MIDI file.
        text, problem = save_as(frame, work, "saved.mid", language, (listed,))
        if problem:
            return failures + [problem]
        ons, lengths = notes(text)
        division = int([l for l in text.splitlines() if "Header" in l][0].split(",")[5])
        beat = division
        expected = [(0, 60, 64), (beat, 60, 64), (4 * beat, 64, 70)]
        if ons != expected:
            failures.append(f"the saved notes are {ons}, not {expected}")
        if lengths.get((beat, 60)) != 4 * beat:
            failures.append(f"the inserted note is not a whole note: {lengths}")
        # The picked voice, the second GM program, at the song's start on the first channel.
        voice = [l.split(",")[2:] for l in text.splitlines()
                 if l.split(",")[2:3] and l.split(",")[2].strip() in ("Control_c", "Program_c")]
        voice = [[f.strip() for f in v] for v in voice]
        wanted = [["Control_c", "0", "0", "121"], ["Control_c", "0", "32", "0"], ["Program_c", "0", "1"]]
        if voice != wanted:
            failures.append(f"the saved voice is {voice}, not {wanted}")

        # View > Master Track: the conductor list.
        z.xdotool("windowfocus", "--sync", frame)
        menu(frame, "alt+v", "Down", "Down", "Return")
        master = new_window(known | {listed}, 10)
        if not master:
            failures.append("View > Master Track opened no conductor list")
        else:
            z.settled(master)
            shoot(master, os.path.join(shots, f"masterlist{suffix}.png"))
            # The conductor track's tempo, time signature, chord and marker, each a row in the
            # meta colour.
            metas = z.wait_until(lambda: (lambda n: n if n == 4 else None)(text_rows_in(master, (0, 0, 128))), 60)
            if not metas:
                failures.append(f"the conductor list shows {text_rows_in(master, (0, 0, 128))} meta rows, not 4")
            # Their values as the list gives them for typing: the tempo, the time signature and the
            # marker (the chord's opens the component's page, below).
            texts = value_texts(master, [0, 1, 3])
            if texts != ["120.00", "4/4", "Verse"]:
                failures.append(f"the conductor list's tempo, time signature and marker read {texts}, not 120.00, 4/4 and Verse")
            # The third row is the C minor seventh chord: its value opens the component's page.
            mx, my, _, _ = geometry(master)
            before = z.visible()
            z.click(mx + 272, my + 114, window=master, repeat=2)
            page = z.new_window(before, 10)
            if not page:
                failures.append("a double click on the chord's value opened no chord page")
            else:
                z.settled(page)
                shoot(page, os.path.join(shots, f"masterlist-chord-page{suffix}.png"))
                key("Escape")
                z.gone(page, 10)
            # Shift+M: the Insert sheet on Meta Event, whose type list ends with the component's
            # chord; picked, the chord page stands in the value field's place and Insert adds a
            # C major chord at the cursor's row.
            z.xdotool("windowfocus", "--sync", master)
            before = z.visible()
            key("shift+m")
            sheet = z.new_window(before, 10)
            if not sheet:
                failures.append("Shift+M opened no Insert sheet in the conductor list")
            else:
                z.settled(sheet)
                sx, sy, sw, _ = geometry(sheet)
                z.click(sx + SHEET_TYPE[0], sy + SHEET_TYPE[1], window=sheet)
                key("End", "Return")
                # The page shows the component's chord as last edited; its first type, major, is picked.
                z.click(sx + SHEET_CHORD_TYPE[0], sy + SHEET_CHORD_TYPE[1], window=sheet)
                key("Home", "Return")
                shoot(sheet, os.path.join(shots, f"insert-chord{suffix}.png"))
                z.click(sx + sw - SHEET_INSERT[0], sy + SHEET_INSERT[1], window=sheet)
                z.click(sx + sw - SHEET_CLOSE[0], sy + SHEET_CLOSE[1], window=sheet)
                z.gone(sheet, 10)
                shoot(master, os.path.join(shots, f"masterlist-inserted{suffix}.png"))
                text, problem = save_as(frame, work, "chord.mid", language, (listed, master))
                if problem:
                    failures.append(problem)
                else:
                    chords = chord_records(text)
                    wanted = [["67", "123", "1", "49", "10", "127", "127"], ["67", "123", "1", "49", "0", "127", "127"]]
                    if sorted(chords) != sorted(wanted):
                        failures.append(f"the saved chords are {chords}, not {wanted}")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    problems = in_both_languages(run, ("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo"))
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
