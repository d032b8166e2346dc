#!/usr/bin/env python3
"""The staff window in ZepMain itself on a private X server (run under testing/xvfb.sh): a song
made by csvmidi opens, its blocks are selected and clicked and View > Staff opens the staff
window on them with its stave headers and staves (a screenshot).

Arguments: ZepMain, the screenshot folder, and "ja" for the Japanese interface. A missing tool
fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(here, "../../piano/tests"))
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402

# Two MIDI tracks at 480 ticks a quarter: a rising line on the first, one low note on the second.
CSV = """0, 0, Header, 1, 3, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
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
2, 3840, End_track
3, 0, Start_track
3, 0, Title_t, "Bass"
3, 0, Note_on_c, 1, 48, 90
3, 1920, Note_off_c, 1, 48, 0
3, 3840, End_track
0, 0, End_of_file
"""
def staff_lines():
    """Rows of the screen with a black run of at least 200 pixels: the staves' lines."""
    dump = z.window_dump("root", check=True)
    width, height, rows = z.xwd_rows(dump)
    found = 0
    for y in range(height):
        run = best = 0
        for x in range(width):
            run = run + 1 if p.pixel(rows, x, y) == (0, 0, 0) else 0
            best = max(best, run)
        found += best >= 200
    return found


def open_staff(frame, title, every_block=False):
    """View > Staff on the song's first block, or on every block of the song (Ctrl+A again once
    the click gave the track window the keyboard): the staff window, or None."""
    block = p.first_selected_block(frame)
    if not block:
        return None
    p.click(*block)
    if every_block:
        p.key(frame, "ctrl+a")
    # Each key once the program has shown what the one before asked for: on a loaded machine
    # the menu and the staff's first window can take many seconds.
    menu = z.open_menu(frame, "alt+v")
    if not menu:
        return None
    z.xdotool("key", "Down")
    z.xdotool("key", "Return")
    z.closed(menu, 30)
    staff = z.wait_window(title, 60)
    if staff:
        z.xdotool("windowsize", "--sync", staff, "1000", "700")
        z.settled(staff)  # drawn at the new size
    return staff


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    japanese = len(sys.argv) > 3 and sys.argv[3] == "ja"
    z.require("csvmidi", "xdotool", "xwd", "xwininfo")
    work, env = z.private_session(zepmain)
    title = "Staff"
    if japanese:
        env["ZEP_UI_LANG"] = "ja"
        env["ZEP_ACP"] = "932"
        title = "譜面"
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
        staff = open_staff(frame, title)
        if not staff:
            z.screenshot(os.path.join(shots, "staff_not_opened.png"))
            return ["View > Staff opened no staff window"]
        z.screenshot(os.path.join(shots, "staff_opened.png"))
        if staff_lines() < 5:
            failures.append("the staff window shows no staff lines")
    finally:
        failures += z.end_jack_session(program, (), work, may_have_ended=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
