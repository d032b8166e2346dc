#!/usr/bin/env python3
"""ZepMain itself on a private X server (run under xvfb-run) with the conductor-track section and
the ZW database registered as scripts/run.sh registers them, on a csvmidi-made song with tempo,
meter and markers: the first start shows the loop, tempo and time-signature lanes with their
labels (white on the lanes), Insert > "Insert Tempo..." writes a tempo of 90 at the song
position, and File > Save As a MIDI file: midicsv reads back Tempo 666666 beside the song's own
tempos and markers.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys
import time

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


def run(zepmain, shots):
    failures = []
    work, env = z.private_session(zepmain)
    bindir = os.path.dirname(zepmain)
    for module in ("CondTrack.so", "ZWDatabase.so"):
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(CSV)
    song = os.path.join(work, "song.mid")
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    try:
        window = z.wait_window("song.mid")
        if not window:
            return ["no frame titled by the file"]
        time.sleep(2)
        frame = tw.Frame(window)
        at = frame.picture(os.path.join(shots, "condtrack-opened.png"))
        # Some label of the lanes is white somewhere right of the track list.
        whites = [(x, y) for y in range(0, 200) for x in range(300, 900) if at(x, y) == WHITE]
        if not whites:
            failures.append("the conductor pane shows no labels")
        # Insert > Insert Tempo...: 90 at the song position (the start).
        z.xdotool("windowfocus", "--sync", window)
        z.xdotool("key", "--delay", "300", "alt+i", "t")
        time.sleep(0.5)
        z.xdotool("key", "Return")
        dialog = z.wait_window("Insert Tempo", 10)
        if not dialog:
            return failures + ["Insert > Insert Tempo... showed no page"]
        z.xdotool("windowfocus", "--sync", dialog)
        time.sleep(0.5)
        page = tw.Frame(dialog)
        page.click(48, 88)  # the tempo field, below the position's
        z.xdotool("key", "ctrl+a")
        z.xdotool("type", "--delay", "120", "90")
        time.sleep(0.3)
        z.screenshot(os.path.join(shots, "condtrack-insert-tempo.png"))
        z.xdotool("key", "Return")
        time.sleep(1)
        saved = tw.save_as(frame, work, "saved.mid")
        if not saved:
            return failures + ["File > Save As wrote no MIDI file"]
        text = subprocess.run(["midicsv", saved], capture_output=True, text=True, check=True).stdout
        tempos = [l for l in text.splitlines() if ", Tempo," in l]
        if not any(l.strip().endswith("666666") for l in tempos):
            failures.append(f"no tempo of 90 saved: {tempos}")
        if not any("Marker_t" in l and "Verse" in l for l in text.splitlines()):
            failures.append("the song's markers were not saved")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        shutil.rmtree(work, ignore_errors=True)
    return failures


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    for tool in ("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo"):
        if not shutil.which(tool):
            z.missing(tool)
    os.makedirs(shots, exist_ok=True)
    return run(zepmain, shots)


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
