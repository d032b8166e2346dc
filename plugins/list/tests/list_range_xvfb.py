#!/usr/bin/env python3
"""ZepMain itself on a private X server (run under testing/xvfb.sh) with the list modules
registered by zepregsvr, on a real General MIDI file (a tune of the openttd-openmsx package): the
first instrument track's block chosen, View > List; a row clicked, the row four below it
Shift+clicked, Ctrl+X. File > Save As a MIDI file, which midicsv reads back: the track has lost
exactly the five events of the rows from the clicked one to the Shift+clicked one (the list shows
the track's events in the file's order), and nothing else of the song changed. Screenshots of
the range and of the list after the cut go to the screenshot folder.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import collections
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "main", "shell", "tests"))
import zepmain_xvfb as z  # noqa: E402  (the shell's helpers for private sessions and screenshots)
sys.path.insert(0, HERE)
from list_e2e_xvfb import geometry, open_list, save_as, shoot  # noqa: E402

SONG = "/usr/share/games/openttd/baseset/openmsx/midnight_snow_run.mid"
# The list's first row and the rows' height, from the list window's corner; the column clicked
# (the event's kind).
FIRST_ROW_Y, ROW_HEIGHT, KIND_X = 78, 17, 200
# The row clicked and the one Shift+clicked below it.
FIRST, LAST = 2, 6


def events(text, track):
    """The events of a track of midicsv's text, each its time in quarter notes, kind and values,
    in the file's order: note-offs (the list shows a note as one row), the track's name and end
    and the program's own records (sequencer-specific events) left out."""
    division = int([l for l in text.splitlines() if ", Header," in l][0].split(",")[5])
    out = []
    for line in text.splitlines():
        f = [p.strip() for p in line.split(",")]
        if len(f) < 3 or f[0] != str(track):
            continue
        if f[2] in ("Start_track", "End_track", "Title_t", "Note_off_c", "Sequencer_specific") or \
                (f[2] == "Note_on_c" and f[5] == "0"):
            continue
        out.append(tuple([int(f[1]) / division, f[2]] + f[3:]))
    return out


def run(zepmain, shots):
    if not os.path.exists(SONG):
        z.missing("the MIDI files of package openttd-openmsx")
    failures = []
    work, env = z.private_session(zepmain)
    bindir = os.path.dirname(zepmain)
    for module in ("List.so", "CondList.so"):
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    song = os.path.join(work, "tune.mid")
    shutil.copy(SONG, song)
    before = subprocess.run(["midicsv", song], capture_output=True, check=True).stdout.decode("latin-1")
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    try:
        # The first instrument track's block (the file's second track) in the list.
        frame, listed, _, problem = open_list("tune.mid")
        if problem:
            return [problem]
        x, y, _, _ = geometry(listed)
        z.click(x + KIND_X, y + FIRST_ROW_Y + FIRST * ROW_HEIGHT, window=listed)
        z.xdotool("keydown", "shift")
        z.click(x + KIND_X, y + FIRST_ROW_Y + LAST * ROW_HEIGHT, window=listed)
        z.xdotool("keyup", "shift")
        z.settled(listed)
        shoot(listed, os.path.join(shots, "list-range.png"))
        z.xdotool("key", "ctrl+x")
        z.settled(listed)
        shoot(listed, os.path.join(shots, "list-range-cut.png"))
        after, problem = save_as(frame, work, "saved.mid", None, (listed,))
        if problem:
            return failures + [problem]
        was, now = events(before, 2), events(after, 2)
        wanted = was[:FIRST] + was[LAST + 1:]
        removed = collections.Counter(was) - collections.Counter(now)
        added = collections.Counter(now) - collections.Counter(was)
        if collections.Counter(now) != collections.Counter(wanted):
            failures.append(f"the cut took {sorted(removed.elements())[:12]} ({sum(removed.values())} events) and "
                            f"added {sorted(added.elements())[:12]} ({sum(added.values())}), "
                            f"not the rows {FIRST} to {LAST}: {was[FIRST:LAST + 1]}")
        tracks = max(int(l.split(",")[0]) for l in before.splitlines() if l.strip())
        for other in range(3, tracks + 1):
            if collections.Counter(events(before, other)) != collections.Counter(events(after, other)):
                failures.append(f"track {other} changed")
    finally:
        z.end_session(program, work)
    return failures


if __name__ == "__main__":
    z.require("midicsv", "xdotool", "xwd", "xwininfo")
    os.makedirs(sys.argv[2], exist_ok=True)
    problems = run(os.path.abspath(sys.argv[1]), sys.argv[2])
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
