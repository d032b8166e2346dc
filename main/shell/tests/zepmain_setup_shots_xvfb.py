#!/usr/bin/env python3
"""ZepMain's device and sync settings as a user opens them from the Setup menu, on a private X
server (run under testing/xvfb.sh), in one language: the MIDI and audio sheets, Metronome,
Record/Playback, Sync and Remote Control each open from the keyboard, are photographed as the
screen shows them and close with Escape, the program still running.

Arguments: ZepMain, the screenshot folder, the language ("en" or "ja"). A missing tool fails
under CI=true, else skips (77).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zepmain_xvfb as z  # noqa: E402
from zepmain_editing_xvfb import exit_without_saving, keys, window_shot  # noqa: E402
from zepmain_settings_xvfb import open_setup_item  # noqa: E402

# (picture, Down presses in Setup, the keys that choose): the two sheets are the first items of
# their popups.
ITEMS = [("midi_sheet", 0, ("Return", "Return")), ("audio_sheet", 1, ("Return", "Return")),
         ("metronome", 2, ("Return",)), ("rec_play", 3, ("Return",)), ("sync", 4, ("Return",)),
         ("remote", 7, ("Return",))]


def close_with_escape(box):
    """Whether Escape closes `box`. The key goes once the program has handled what reached the
    window before (a busy machine can still be filling the sheet); should the window keep the
    keyboard and stay, the program having handled the key, it goes again, twice at most."""
    for _ in range(3):
        z.focus(box)
        z.answers(box)
        keys("Escape")
        if z.gone(box, 30):
            return True
        if not z.answers(box):
            return False
    return False


def main():
    zepmain, shots, lang = sys.argv[1], sys.argv[2], sys.argv[3]
    z.require("csvmidi", "xdotool", "xwininfo")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    env["ZEP_UI_LANG"] = lang
    song = os.path.join(work, "shots.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(z.CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    failures = []
    try:
        frame = z.wait_window("shots.mid")
        if not frame or not z.painted(frame):
            return ["no frame titled by the file"]
        for name, downs, choose in ITEMS:
            before = z.visible()
            open_setup_item(frame, downs, choose)
            box = z.new_window(before, 30)
            if not box:
                failures.append(f"Setup opened no window for {name}")
                keys("Escape", "Escape")
                continue
            z.painted(box)
            window_shot(box, os.path.join(shots, f"setup_{name}_{lang}.png"))
            if not close_with_escape(box):
                failures.append(f"Escape did not close {name}")
                return failures
            if program.poll() is not None:
                return failures + [f"the program ended with {program.returncode} after {name}"]
        failures += exit_without_saving(frame, program)
    finally:
        z.end_session(program, work)
    return failures


if __name__ == "__main__":
    z.report(main())
