#!/usr/bin/env python3
"""The arranger in ZepMain itself on a private X server (run under testing/xvfb.sh): a tune made
MIDI by abc2midi opens, its melody block is selected, View > StyleWeaver > Open shows the
arranger window, Auto-Arrangement (Ctrl+R) runs the engine behind its progress dialog, and
File > Save writes the song back: midicsv shows the chord events (Sequencer_specific, 7, 67, 123,
1, root, type, 127, 127) at the measures the tune's chords change.

Arguments: ZepMain, the screenshot folder, and "ja" for the Japanese interface. A missing tool
fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../main/shell/tests"))
import zepmain_xvfb as z  # noqa: E402

# One bar each of C, A minor, F and G, as broken chords in quarter notes.
ABC = """X:1
T:Four Chords
M:4/4
L:1/4
Q:1/4=120
K:C
C E G c | A, C E A | F, A, C F | G, B, D G |
"""
# Where the chords change (abc2midi writes 480 ticks a quarter) and the chord bytes expected
# there: root (note 1..7 with the natural accidental 3 in the high half) and type.
EXPECTED = [(0, 0x31, 0), (1920, 0x36, 8), (3840, 0x34, 0), (5760, 0x35, 0)]


def window_shot(window, png):
    dump = subprocess.run(["xwd", "-id", window, "-silent"], capture_output=True, check=True).stdout
    z.write_png(*z.xwd_rows(dump), png)
    print("screenshot:", png)


def chord_events(path):
    """(tick at 480 a quarter, root, type) of every chord event of a MIDI file through midicsv."""
    out, division = [], 480
    for row in subprocess.run(["midicsv", path], capture_output=True, text=True, check=True).stdout.splitlines():
        f = [x.strip() for x in row.split(",")]
        if len(f) >= 6 and f[2] == "Header":
            division = int(f[5])
        if len(f) >= 11 and f[2] == "Sequencer_specific" and f[3:7] == ["7", "67", "123", "1"]:
            out.append((int(f[1]) * 480 // division, int(f[7]), int(f[8])))
    return out


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    japanese = len(sys.argv) > 3 and sys.argv[3] == "ja"
    for tool in ("abc2midi", "midicsv", "xdotool", "xwd", "xwininfo"):
        if not z.shutil.which(tool):
            z.missing(tool)
    work, env = z.private_session(zepmain)
    title = "StyleWeaver"
    if japanese:
        env["ZEP_UI_LANG"] = "ja"
        env["ZEP_ACP"] = "932"
    bindir = os.path.dirname(zepmain)
    # As scripts/run.sh registers it.
    subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, "Arrange.so")], env=env, check=True)
    tune = os.path.join(work, "tune.mid")
    with open(os.path.join(work, "tune.abc"), "w") as f:
        f.write(ABC)
    subprocess.run(["abc2midi", os.path.join(work, "tune.abc"), "-o", tune], check=True, capture_output=True)
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = subprocess.Popen([zepmain, tune], env=env, stderr=subprocess.PIPE, text=True)
    try:
        frame = z.wait_window("tune.mid")
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)
        # Every block selected: the melody's is the one with notes.
        z.focus(frame)
        z.xdotool("key", "ctrl+a")
        time.sleep(0.5)
        before = z.visible()
        # View's first entry is the arranger's popup: Open.
        menus = z.open_menu(frame, "alt+v")
        if not menus:
            return ["the View menu did not open"]
        z.xdotool("key", "Down")
        z.xdotool("key", "Right")
        time.sleep(0.3)
        z.screen_with_popups(os.path.join(shots, "arrange_view_menu.png"))
        z.xdotool("key", "Return")
        arranger = z.new_window(before, 20)
        if not arranger:
            z.screenshot(os.path.join(shots, "arrange_not_opened.png"))
            return ["View > StyleWeaver > Open showed no window"]
        z.xdotool("windowsize", "--sync", arranger, "900", "520")
        z.painted(arranger)
        time.sleep(1.0)
        window_shot(arranger, os.path.join(shots, "arrange_window.png"))
        # Auto-Arrangement from its key; the chords come back as one undo step.
        z.focus(arranger)
        z.xdotool("key", "ctrl+r")
        time.sleep(3.0)
        window_shot(arranger, os.path.join(shots, "arrange_after_run.png"))
        # File > Save writes the song back to its MIDI file.
        stamp = os.path.getmtime(tune)
        z.open_menu(frame, "alt+f")
        z.xdotool("key", "s")
        if not z.wait_until(lambda: os.path.getmtime(tune) != stamp, 20):
            return ["File > Save wrote no file"]
        time.sleep(0.5)
        got = chord_events(tune)
        if got != EXPECTED:
            failures.append(f"the saved chord events are {got}, not {EXPECTED}")
    finally:
        if program.poll() is not None:
            failures.append(f"ZepMain ended with {program.returncode}: {program.stderr.read()[-3000:]}")
        if program.poll() is None:
            program.kill()
            program.wait()
        z.shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
