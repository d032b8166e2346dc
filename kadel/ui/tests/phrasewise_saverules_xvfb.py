#!/usr/bin/env python3
"""ZepMain itself on a private X server (run under testing/xvfb.sh) with the openbox window
manager, started from a folder of its own with KadelProc5.so registered: a csvmidi-made phrase,
its block chosen, View > Phrasewise; the panel's File > Save Rules... brings up the file dialog,
which is cancelled. The panel is then the window manager's active window, stacked above the song's
window, and has the keyboard. Screenshots go to the folder given.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "main", "shell", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "plugins", "list", "tests"))
sys.path.insert(0, HERE)
import zepmain_xvfb as z  # noqa: E402
from editor_menus_xvfb import active, geometry, name_of, open_bar_menu, start_openbox  # noqa: E402
from phrasewise_xvfb import CSV, open_panel, start  # noqa: E402


def stacked_above(upper, lower):
    """Whether the window manager's stacking list (bottom to top) has `upper` above `lower`."""
    stacking = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], capture_output=True, text=True).stdout
    ids = [int(w, 16) for w in stacking.replace(",", " ").split() if w.startswith("0x")]
    return int(upper) in ids and int(lower) in ids and ids.index(int(upper)) > ids.index(int(lower))


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwd", "xwininfo", "xprop", "openbox")
    os.makedirs(shots, exist_ok=True)
    wm_home = tempfile.mkdtemp(prefix="zep_openbox_")
    failures = []
    wm = program = None
    work = None
    try:
        wm = start_openbox(dict(os.environ, HOME=wm_home))
        if not wm:
            return ["openbox did not come up"]
        work, program = start(zepmain, "", CSV)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        panel = open_panel(frame)
        if not panel:
            return ["View > Phrasewise opened no window"]
        z.settled(panel)
        if not z.wait_until(lambda: active() == panel, 10):
            failures.append(f"the panel was not active when it opened (active: {name_of(active())!r})")

        # File > Save Rules... (the second item of the panel's File menu); the file dialog cancelled.
        # Until the panel has read the chosen block's time ranges (long under the sanitizers, as
        # the type it loaded is read too) the command has nothing to save and shows nothing: the
        # menu is opened and the item chosen again until the dialog comes.
        dialog = None
        end = time.time() + 200
        while not dialog and time.time() < end:
            before = z.visible()
            popup = open_bar_menu(panel, 28)
            if not popup:
                continue
            z.settled(panel)
            z.screen_with_popups(os.path.join(shots, "phrasewise_file_menu.png"))
            x, y, _, _ = max((geometry(w) for w in popup), key=lambda g: g[3])  # the menu, not a tip
            # A row below Load Rules...: pointed at, then pressed and released as a hand does.
            z.xdotool("mousemove", "--sync", str(x + 40), str(y + 30))
            time.sleep(0.5)
            z.xdotool("mousedown", "1")
            time.sleep(0.2)
            z.xdotool("mouseup", "1")
            dialog = z.new_window(before, 10)
        if not dialog:
            z.screenshot(os.path.join(shots, "phrasewise_no_save_dialog.png"))
            return failures + ["File > Save Rules... brought up no file dialog"]
        z.settled(dialog)
        z.screenshot(os.path.join(shots, "phrasewise_save_rules.png"))
        z.focus(dialog)
        z.xdotool("key", "Escape")
        if not z.gone(dialog):
            return failures + ["Escape did not close the file dialog"]

        def back_on_top():
            return active() == panel and stacked_above(panel, frame)
        if not z.wait_until(back_on_top, 10):
            failures.append(f"after the dialog the panel is not the active window above the song's window "
                            f"(active: {name_of(active())!r})")
        z.screenshot(os.path.join(shots, "phrasewise_after_save_rules.png"))
        # The next keys go to the panel, without a click first.
        if not z.wait_until(lambda: z.xdotool("getwindowfocus") == [panel], 10):
            failures.append(f"after the dialog the keyboard is not the panel's (it is {name_of(z.xdotool('getwindowfocus')[0])!r})")
    finally:
        if program and program.poll() is None:
            program.kill()
            _, err = program.communicate()
            if failures:
                print(err[-3000:])
        if wm and wm.poll() is None:
            wm.kill()
            wm.wait()
        shutil.rmtree(wm_home, ignore_errors=True)
        if work:
            shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
