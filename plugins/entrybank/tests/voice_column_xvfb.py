#!/usr/bin/env python3
"""ZepMain started by scripts/run.sh on a private X server (run under testing/xvfb.sh), with its own
registry: the installation names EntryBank as the database manager, a song made by csvmidi
(bank selects and program changes; one track without a voice) opens, and a screenshot shows
the track window's Voice column with the GM names and an empty cell for that track; Setup > Tone
Generator lists the model EntryBank's registration describes (a second screenshot).

Arguments: scripts/run.sh, the build folder, the screenshot folder. A missing tool fails under
CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "main", "shell", "tests"))
from zepmain_xvfb import (drag, gone, painted, require, quit_from_menu, screenshot, wait_until, wait_window,  # noqa: E402
                          window_area, xdotool)
from zepmain_editing_xvfb import dialog, keys, window_shot  # noqa: E402

CSV = """0, 0, Header, 1, 4, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Control_c, 0, 0, 0
2, 0, Control_c, 0, 32, 0
2, 0, Program_c, 0, 0
2, 0, Note_on_c, 0, 60, 90
2, 1920, Note_off_c, 0, 60, 0
2, 1920, End_track
3, 0, Start_track
3, 0, Title_t, "Strings"
3, 0, Control_c, 1, 0, 0
3, 0, Control_c, 1, 32, 0
3, 0, Program_c, 1, 48
3, 0, Note_on_c, 1, 67, 90
3, 1920, Note_off_c, 1, 67, 0
3, 1920, End_track
4, 0, Start_track
4, 0, Title_t, "No voice"
4, 0, Note_on_c, 2, 48, 90
4, 1920, Note_off_c, 2, 48, 0
4, 1920, End_track
0, 0, End_of_file
"""


def model_text(width, height, rows):
    """Dark (text) pixels inside the dialog's model list: its right half below the list's label
    and above the Detail button. An empty list shows none there, its frame is light grey."""
    count = 0
    for y in range(int(height * 0.09), int(height * 0.7)):
        row = rows[y]
        for x in range(int(width * 0.54), int(width * 0.97)):
            if max(row[3 * x:3 * x + 3]) < 90:
                count += 1
    return count


def main():
    run, build, shots = sys.argv[1], sys.argv[2], sys.argv[3]
    require("csvmidi", "xdotool", "xwd")
    work = tempfile.mkdtemp(prefix="zep_entrybank_")
    os.chmod(work, 0o700)
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=work, XDG_DATA_HOME=os.path.join(work, "data"),
               ZEP_REGISTRY_DIR=os.path.join(work, "reg"), ZEP_BUILD=build)
    with open(os.path.join(work, "voices.csv"), "w") as f:
        f.write(CSV)
    song = os.path.join(work, "voices.mid")
    subprocess.run(["csvmidi", os.path.join(work, "voices.csv"), song], check=True)
    program = subprocess.Popen([run, song], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    failures = []
    try:
        # scripts/run.sh registers every built module before the program starts, one process each:
        # in the sanitizer tree on a busy machine that takes minutes, so the wait lasts as long as
        # the script works.
        frame = wait_until(lambda: wait_window("voices.mid", 1) or program.poll() is not None, 270)
        if not isinstance(frame, str):
            return ["no frame titled by the file" + (f" (the run ended with {program.returncode})"
                                                     if program.poll() is not None else "")]
        with open(os.path.join(work, "reg", "machine.reg")) as f:
            machine = f.read()
        if "DatabaseManager\\{9815CF9D-B24E-40E8-8450-9B63E8BF9C89}" not in machine:
            failures.append("the installation did not name EntryBank as the database manager")
        painted(frame)
        os.makedirs(shots, exist_ok=True)
        # The track list's splitter dragged to the right, so that the Voice column shows.
        geometry = dict(line.strip().split("=", 1) for line in
                        subprocess.run(["xdotool", "getwindowgeometry", "--shell", frame],
                                       capture_output=True, text=True).stdout.split() if "=" in line)
        x0, y0 = int(geometry.get("X", 0)), int(geometry.get("Y", 0))
        drag((x0 + 362, y0 + 460), (x0 + 862, y0 + 460), frame, steps=10)
        screenshot(os.path.join(shots, "entrybank_voice_column.png"))
        # Setup > Tone Generator (the seventh item) lists the models EntryBank's registration
        # describes.
        box = dialog(frame, "alt+s", *(["Down"] * 6), "Return")
        if not box:
            failures.append("no Tone Generator dialog")
        else:
            listed = wait_until(lambda: model_text(*window_area(box)) >= 50, 30)
            window_shot(box, os.path.join(shots, "entrybank_tone_generators.png"))
            if not listed:
                failures.append("the Tone Generator dialog lists no model")
            keys("Escape")
            if not gone(box):
                failures.append("Escape did not close the Tone Generator dialog")
        quit_from_menu(frame)
        try:
            program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            failures.append("File > Exit did not end the program")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
