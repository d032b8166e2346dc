#!/usr/bin/env python3
"""ZepMain's settings on a private X server (run under testing/xvfb.sh): Setup > Audio > Device opened and
confirmed with Return; Setup > Metronome opened from the keyboard, the first open MIDI output chosen
for the click and confirmed, and the choice found in the profile after File > Exit.

Arguments: ZepMain. A missing tool fails under CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zepmain_xvfb as z  # noqa: E402


def open_setup_item(frame, downs, keys=("Return",)):
    """Setup's item `downs` steps below its first, chosen with the arrow keys and `keys`."""
    z.open_menu(frame, "alt+s")
    for key in ("Down",) * downs + tuple(keys):
        z.xdotool("key", "--delay", "60", key)


def confirm(title, keys, what):
    """The dialog titled `title` is open, takes `keys` and is closed by them."""
    dialog = z.wait_window(title, 20)
    if not dialog:
        return [f"the menu did not open {what}"]
    z.focus(dialog)
    for key in keys:
        z.xdotool("key", "--delay", "60", key)
    return [] if z.gone(dialog) else [f"{keys[-1]} did not close {what}"]


def main():
    zepmain = sys.argv[1]
    z.require("csvmidi", "xdotool", "xwd", "xwininfo")
    work, env = z.private_session(zepmain)
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(z.CSV)
    song = os.path.join(work, "settings.mid")
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    app = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    failures = []
    try:
        frame = z.wait_window("settings.mid")
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)
        # Setup > Audio > Device: Return in the sheet's page is the sheet's OK.
        open_setup_item(frame, 1, ("Return", "Return"))
        failures += confirm("Audio", ("Return",), "the audio sheet")
        if z.wait_window("Setting Error", 1):
            failures.append("OK on the unchanged audio sheet reported a setting error")
        # Setup: MIDI, Audio, then Metronome. In the device list: "---", then the first open port.
        open_setup_item(frame, 2)
        failures += confirm("Metronome", ("Down", "Return"), "the Metronome dialog")
        z.quit_from_menu(z.wait_window("settings.mid"))
        try:
            if app.wait(timeout=20) != 0:
                failures.append("quit ended with a failure")
        except subprocess.TimeoutExpired:
            failures.append("File > Exit did not end the program")
        with open(os.path.join(work, "reg", "user.reg")) as f:
            profile = f.read()
        section = profile[profile.find("Metronome]"):]
        if '"Driver"="Loopback MIDI 1"' not in section[:section.find("\n[")]:
            failures.append("the profile lacks the metronome's port after quit")
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
        shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
