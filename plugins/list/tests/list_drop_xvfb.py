#!/usr/bin/env python3
"""A note dragged from the piano roll onto the event list, in ZepMain itself on a private X server
(run under testing/xvfb.sh) with a private registry: the piano roll and the list open on the song's
one block, one above the other; the first note dragged from the roll and dropped on the list's rows
asks for the location; measure 2 typed and OK puts a copy of the note there, the roll's note staying
where it was. File > Save As
writes a MIDI file that midicsv reads back with the copy.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(HERE, "../../../plugins/piano/tests"))
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402

# The piano roll's own song: 60 at 0, 62 at 960, 57 at 1920, an eighth note each.
CSV = p.CSV


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    bindir = os.path.dirname(zepmain)
    for module in ("List.so", "CondList.so", "piano.so", "notepalette.so"):
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    song = os.path.join(work, "song.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    failures = []
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    try:
        frame = z.wait_window("song.mid")
        if not frame or not z.painted(frame):
            return ["no frame titled by the file drawn"]
        block = z.wait_until(lambda: p.selected_block(frame), 20)
        if not block:
            return ["the block is not drawn selected in the track window"]
        p.click(*block)
        piano = p.open_piano_from_view_menu(frame)
        if not piano:
            return ["View > Piano Roll opened no piano roll"]
        z.xdotool("windowmove", "--sync", piano, "0", "0")
        z.xdotool("windowsize", "--sync", piano, "1000", "480")
        origin = z.wait_until(lambda: p.locate_pane(piano), 20)
        if not origin:
            return ["the note pane's notes are not where the roll draws them"]
        # View > List on the same block, below the roll.
        known = set(z.shown())
        p.click(*block)
        z.focus(frame)
        z.open_menu(frame, "alt+v")
        for k in ("Down", "Down", "Return"):
            z.xdotool("key", k)
            z.settled(frame)
        opened = z.wait_until(lambda: set(z.shown()) - known, 20)
        if not opened:
            return ["View > List opened no list window"]
        listed = str(int(sorted(opened)[0], 0))
        z.xdotool("windowmove", "--sync", listed, "0", "500")
        z.xdotool("windowsize", "--sync", listed, "800", "360")
        if not z.painted(listed):
            return ["the list window was never drawn"]
        # The arrow (A) drags the first note out of the roll onto the list's rows.
        p.key(piano, "a")
        lx, ly, lw, lh = p.geometry(listed)
        before = z.visible()
        p.drag(p.at(origin, 120, 60), (lx + lw // 2, ly + lh // 2))
        asked = z.new_window(before, 20)
        z.screenshot(os.path.join(shots, "list_drop_location.png"))
        if not asked:
            return ["the drop on the list asked for no location"]
        # The location offered is the cursor row's (the dragged note's, which the press selected);
        # measure 2 typed over it, where 57 is.
        z.focus(asked)
        z.xdotool("key", "ctrl+a")
        z.xdotool("type", "2")
        z.xdotool("key", "Return")
        if not z.gone(asked):
            return ["OK did not close the location dialog"]
        p.window_shot(listed, os.path.join(shots, "list_dropped.png"))
        saved = p.save_as(frame, work, "dropped.mid")
        if not saved:
            return ["File > Save As wrote no MIDI file"]
        want = sorted([(0, 60, 240), (960, 62, 240), (1920, 57, 240), (1920, 60, 240)])
        got = p.read_notes(saved)
        if got != want:
            failures.append(f"the saved notes are {got}, not {want} (a copy of 60 at the cursor row's 1920)")
    finally:
        failures += z.end_jack_session(program, (), work)
    return failures


if __name__ == "__main__":
    z.report(main())
