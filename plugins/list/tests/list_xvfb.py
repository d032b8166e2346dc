"""What the list's scripts under Xvfb share: ZepMain started on a csvmidi-made song with the list
modules registered by zepregsvr, the list opened on the song's MIDI block from the View menu, and
the colours of the texts its grid shows."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "main", "shell", "tests"))
import zepmain_xvfb as z  # noqa: E402


def start_on_song(zepmain, env, work, csv, modules=("List.so", "CondList.so")):
    """The modules registered in the session's registry, the song made by csvmidi from the text
    in the session's folder, and ZepMain started on it: the program."""
    bindir = os.path.dirname(zepmain)
    for module in modules:
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    text, song = os.path.join(work, "song.csv"), os.path.join(work, "song.mid")
    with open(text, "w") as f:
        f.write(csv)
    subprocess.run(["csvmidi", text, song], check=True)
    return subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)


# The grid lies below the list window's menu, tool bar and column header; the horizontal scroll
# bar and the status bar are at its foot.
GRID_TOP, GRID_BOTTOM_MARGIN = 90, 45


def grid_rows(window):
    """The RGB rows of the grid's area of a list window, as the X server shows it."""
    width, height, rows = z.window_area(window)
    return width, rows[GRID_TOP:max(GRID_TOP, height - GRID_BOTTOM_MARGIN)]


def grid_counts(window, colours):
    """How many pixels of the grid's area are exactly each of the colours ((r, g, b) each)."""
    width, rows = grid_rows(window)
    counts = dict.fromkeys(colours, 0)
    for row in rows:
        for x in range(0, 3 * width, 3):
            rgb = (row[x], row[x + 1], row[x + 2])
            if rgb in counts:
                counts[rgb] += 1
    return counts


def text_rows_in(window, colour):
    """How many rows of the grid show text in the colour: runs of pixel rows that hold it, a gap
    of less than 4 pixel rows inside a run (within one line of text) not ending it."""
    width, rows = grid_rows(window)
    wanted = bytes(colour)
    runs, last = 0, None
    for y, row in enumerate(rows):
        if any(row[x:x + 3] == wanted for x in range(0, 3 * width, 3)):
            runs += last is None or y - last > 4
            last = y
    return runs


def open_list():
    """The song's frame drawn, its MIDI track's block selected in the track window, then View >
    List (the first item after the mixer): (the list window drawn, None) or (None, the problem)."""
    frame = z.wait_window("song.mid")
    if not frame:
        return None, "no frame titled by the file"
    if not z.painted(frame):
        return None, "the frame was never drawn"
    z.focus(frame)
    z.xdotool("mousemove", "420", "170", "click", "1")
    before = z.shown()
    z.xdotool("key", "--delay", "150", "alt+v", "Down", "Return")
    opened = z.wait_until(lambda: z.shown() - before, 20)
    if not opened:
        return None, "View > List opened no list window"
    listed = str(int(sorted(opened)[0], 0))  # decimal, as xdotool names windows
    if not z.painted(listed):
        return None, "the list window was never drawn"
    return listed, None


def in_both_languages(run, tools):
    """The script's arguments (ZepMain, the screenshot folder) read, the tools looked for (a
    missing one fails under CI=true, else skips), and run(zepmain, shots, language) in English
    ("") and in Japanese ("ja"): the failures, each named by its language."""
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require(*tools)
    os.makedirs(shots, exist_ok=True)
    failures = []
    for language in ("", "ja"):
        failures += [f"{language or 'en'}: {f}" for f in run(zepmain, shots, language)]
    return failures
