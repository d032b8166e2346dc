#!/usr/bin/env python3
"""A tablature track split over its strings' channels in ZepMain itself on a private X server (run
under testing/xvfb.sh): a csvmidi song whose notes are on channels 1 and 4 (so that the track keeps
each event's own channel) opens, View > Staff shows it; Setup > Staff setting... turns the staff
into tablature, its Tab... dialog keeps the standard tuning with string n on channel n and ticks
"split", and OK on both fingers the notes: every note starts more than half a beat after the one
before, so each is played alone on the first string that holds it within frets 0 to 3 of the
lowest window it fits: C4 on the second string (channel 2), the others on the first (channel 1).
File > Save As writes a MIDI file whose midicsv listing shows those channels (0-based there).
Screenshots after each step.

Arguments: ZepMain and the screenshot folder. A missing tool fails under CI=true, else skips (77).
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
import staff_pane_xvfb as sp  # noqa: E402


CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 3840, End_track
2, 0, Start_track
2, 0, Title_t, "Guitar"
2, 0, Note_on_c, 0, 60, 90
2, 480, Note_off_c, 0, 60, 0
2, 960, Note_on_c, 0, 64, 90
2, 1440, Note_off_c, 0, 64, 0
2, 1920, Note_on_c, 3, 67, 90
2, 2400, Note_off_c, 3, 67, 0
2, 2880, Note_on_c, 0, 72, 90
2, 3360, Note_off_c, 0, 72, 0
2, 3840, End_track
0, 0, End_of_file
"""


def dialog_click(dialog, x, y, template):
    """A click at dialog units (x, y) of a dialog whose template is `template` (width, height)."""
    x0, y0, w, h = p.geometry(dialog)
    p.click(x0 + int(x * w / template[0]), y0 + int(y * h / template[1]), window=dialog)


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo")
    work, env = z.private_session(zepmain)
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
        staff = s.open_staff(frame, "Staff")
        if not staff:
            z.screenshot(os.path.join(shots, "tab_not_opened.png"))
            return ["View > Staff opened no staff window"]
        # Setup > Staff setting... from the window's menu bar.
        x0, y0, _, _ = p.geometry(staff)
        before = z.shown()
        menus = None
        for _ in range(3):
            p.click(x0 + 173, y0 + 11, window=staff)
            menus = z.wait_until(lambda: z.shown() - before, 3.0)
            if menus:
                break
        if not menus:
            return ["a click on Setup opened no menu in the staff window"]
        for k in ("Down", "Return"):
            z.xdotool("key", k)
            z.settled(staff)
        setting = z.wait_window("staff setting", 10)
        if not setting:
            return ["Setup > Staff setting... opened no dialog"]
        z.focus(setting)
        z.settled(setting)
        dialog_click(setting, 190, 108, (340, 228))  # "Tab": a tablature staff
        dialog_click(setting, 292, 107, (340, 228))  # "Tab..."
        tab = z.wait_window("Tab", 10)
        if not tab:
            z.screenshot(os.path.join(shots, "tab_dialog_failed.png"))
            return ["Tab... opened no dialog"]
        z.focus(tab)
        z.settled(tab)
        dialog_click(tab, 12, 155, (230, 170))  # "split"
        z.screenshot(os.path.join(shots, "tab_dialog.png"))
        p.key(tab, "Return")
        if not z.closed([tab], 5):
            return ["the Tab dialog did not close with OK"]
        z.settled(setting)
        z.screenshot(os.path.join(shots, "tab_setting.png"))
        p.key(setting, "Return")
        if not z.closed([setting], 5):
            return ["the staff setting dialog did not close with OK"]
        z.settled(staff)
        z.screenshot(os.path.join(shots, "tab_split.png"))
        saved = sp.save_as(frame, work, "saved.mid")
        z.settled(frame)
        z.screenshot(os.path.join(shots, "tab_saved.png"))
        if not saved:
            return failures + ["Save As wrote no MIDI file"]
        listing = subprocess.run(["midicsv", saved], capture_output=True, text=True).stdout
        channels = sorted({(int(f[4]), int(f[3])) for f in (line.split(",") for line in listing.splitlines())
                           if len(f) > 5 and f[2].strip() == "Note_on_c" and int(f[5]) > 0})
        expected = [(60, 1), (64, 0), (67, 0), (72, 0)]
        if channels != expected:
            failures.append(f"the saved notes' keys and channels are {channels}, not {expected}")
        if not z.wait_window("Staff", 1):
            failures.append("the staff window closed")
    finally:
        failures += z.end_jack_session(program, (), work, may_have_ended=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
