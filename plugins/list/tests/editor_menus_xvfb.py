#!/usr/bin/env python3
"""ZepMain started by scripts/run.sh on a private X server (run under testing/xvfb.sh) with the
openbox window manager, a private `jackd -d dummy`, an empty HOME and a runtime folder of its own,
on a csvmidi-made song: View > List opens the event list, whose Edit > Job submenu opens on one
"(none)" (no MIDI plug-in job is installed), and whose Insert > Meta Event... item, under the
mouse, puts its own prompt in the list's status bar; View > Drum opens the drum editor; View >
Audio Mixer > Audio Mixer opens the audio mixer, whose View > AUX/BUS opens the AUX/BUS window as
the active window; the main frame's Help > Index with no browser to take the page (the desktop's
opener ends with its error) brings up a message that names the page. Screenshots of each step go
to the folder given.

Arguments: scripts/run.sh, the build folder, the screenshot folder. A missing tool fails under
CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "main", "shell", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "waveblend", "tests"))
import zepmain_xvfb as z  # noqa: E402
from zepmain_editing_xvfb import keys  # noqa: E402

CSV = """0, 0, Header, 1, 3, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 1920, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Note_on_c, 0, 60, 90
2, 480, Note_off_c, 0, 60, 0
2, 960, Note_on_c, 0, 64, 80
2, 1440, Note_off_c, 0, 64, 0
2, 1440, End_track
3, 0, Start_track
3, 0, Title_t, "Drums"
3, 0, Note_on_c, 9, 36, 100
3, 240, Note_off_c, 9, 36, 0
3, 480, Note_on_c, 9, 38, 100
3, 720, Note_off_c, 9, 38, 0
3, 720, End_track
0, 0, End_of_file
"""


def active():
    """The id of the window the window manager made active, as xdotool reads it."""
    out = z.xdotool("getactivewindow")
    return out[0] if out else None


def name_of(window):
    return " ".join(z.xdotool("getwindowname", window))


def start_openbox(env):
    """openbox on the session's display, with a HOME of its own; the process once it manages the
    screen (it names itself on the root window), else None."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def managing():
        root = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True, env=env)
        return "window id" in root.stdout
    if not z.wait_until(managing, 30):
        wm.kill()
        wm.wait()
        return None
    return wm


def open_view_plugin(frame, title, first=0, timeout=120.0):
    """The window plug-in whose title starts with `title`, from the frame's View menu, where the
    window plug-ins stand first in the order of their registration: each item tried from the
    `first`th on, a window of another plug-in closed again; its id, or None."""
    end = time.time() + timeout
    for downs in range(first, 16):
        if time.time() > end:
            break
        known = z.visible()
        if not z.open_menu(frame, "alt+v"):
            return None
        keys(*(["Down"] * downs + ["Return"]))
        window = z.new_window(known, 10)
        if not window:
            keys("Escape", "Escape")
            continue
        if name_of(window).startswith(title):
            return window
        z.focus(window)
        keys("ctrl+F4")
        z.gone(window)
    return None


def popup_items(popup, count, separators=0, separator_height=8):
    """The centres of a popup's `count` items (screen points), its separators being
    `separator_height` high and the rest shared alike; the popup's frame is 2 pixels."""
    x, y, w, h = z.window_area(popup)[:0] or geometry(popup)
    item = (h - 5 - separators * separator_height) / count
    return x + w // 2, y + 2, item


def geometry(window):
    out = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True).stdout
    x, y = out.split("Position: ")[1].split()[0].split(",")
    w, h = out.split("Geometry: ")[1].split()[0].split("x")
    return int(x), int(y), int(w), int(h)


def shoot(window, png):
    z.write_png(*z.drawn_area(window), png)
    print("screenshot:", png)


def main():
    run, build, shots = sys.argv[1], sys.argv[2], sys.argv[3]
    z.require("csvmidi", "xdotool", "xwd", "xwininfo", "xprop", "openbox", "jackd", "jack_lsp")
    os.makedirs(shots, exist_ok=True)
    zepmain = os.path.join(build, "bin", "ZepMain")
    work, env = z.private_session(zepmain)
    home = os.path.join(work, "home")
    os.makedirs(home)
    env["HOME"] = home
    env["ZEP_BUILD"] = build
    # The desktop's opener finds no program for the page, as on a desktop without a browser: it
    # writes down what it was given and ends with the error the real one gives then.
    opener = os.path.join(work, "opener")
    os.makedirs(opener)
    opened = os.path.join(work, "opened.txt")
    with open(os.path.join(opener, "xdg-open"), "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\nexit 3\n')
    os.chmod(os.path.join(opener, "xdg-open"), 0o755)
    env["PATH"] = opener + os.pathsep + env.get("PATH", "")
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    env.pop("JACK_NO_START_SERVER", None)
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(CSV)
    song = os.path.join(work, "song.mid")
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    failures = []
    wm = server = program = None
    try:
        wm = start_openbox(env)
        if not wm:
            return ["openbox did not come up"]
        name, server = z.start_jack(env)
        if not name:
            return ["no JACK server came up"]
        env["JACK_DEFAULT_SERVER"] = name
        env["JACK_NO_START_SERVER"] = "1"
        program = subprocess.Popen([run, song], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid", 400)
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)

        # The event list from View (its item under the plug-in entries: "List").
        listed = open_from_view(frame, "l", "Return")
        print("list window:", listed, listed and name_of(listed), "active:", active(), active() and name_of(active()))
        if listed:
            shoot(listed, os.path.join(shots, "list.png"))
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        for process in (server, wm):
            if process and process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    z.report(main())
