#!/usr/bin/env python3
"""ZepMain on a private X server as a new user sets it up from the menus: Ctrl+O opens the Open
dialog; Setup > Shortcut Key takes the key from File > Open (chosen in the lists with the
keyboard, Clear clicked), gives it Ctrl+K typed into the key field, OK clicked, and Ctrl+O then
opens nothing while Ctrl+K opens the dialog; Window > Layout > Set takes a
typed name with Enter, and the Layout submenu lists it; Edit > Repeat opens on the song
position's measure and closes with its OK.
Both end in the system store's file. Screenshots of the three dialogs go to the folder given, in
the language of ZEP_UI_LANG.

Arguments: ZepMain, the screenshot folder, the language tag for the screenshot names.
A missing tool fails under CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zepmain_xvfb as z  # noqa: E402
from zepmain_editing_xvfb import exit_without_saving, item_bands, keys, typed, window_shot  # noqa: E402


def dialog_from_menu(frame, menu_key, *sequence):
    """The dialog a menu item opens: the menu opened by `menu_key`, then `sequence`."""
    before = z.visible()
    menus = z.open_menu(frame, menu_key)
    if not menus:
        return None
    keys(*sequence)
    z.closed(menus)
    return new_dialog(before)


def new_dialog(before):
    """The dialog shown since the windows `before`, with the keyboard; None when none came. Of
    the new windows the dialog is the largest: on a busy machine a menu closing late or a tip can
    be new beside it."""
    fresh = z.wait_until(lambda: z.fresh_windows(before))
    box = max(fresh, key=area) if fresh else None
    if box:
        z.focus(box)
        # Keys sent before the program has taken the dialog's focus would meet the frame.
        z.answers(box)
    return box


# Edit's Repeat: after Undo, Redo, History, Cut, Copy, Paste and Delete.
EDIT_REPEAT_ROW = 7


def dialog_from_menu_row(frame, menu_key, row):
    """The dialog the item `row` (from 0, separators not counted) of a menu opens, clicked: the
    way to an item whose letter a grey item before it shares."""
    before = z.visible()
    menus = z.open_menu(frame, menu_key)
    if not menus:
        return None
    menu = sorted(menus)[-1]
    time.sleep(0.3)
    width, bands = item_bands(menu)
    if row >= len(bands):
        keys("Escape")
        z.closed(menus)
        return None
    top, bottom = bands[row]
    z.xdotool("mousemove", "--window", menu, str(width // 3), str((top + bottom) // 2), "click", "1")
    z.closed(menus)
    return new_dialog(before)


def size(window):
    """The window's width and height, (0, 0) when the tools cannot read them."""
    geometry = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True).stdout
    for line in geometry.splitlines():
        if "Geometry" in line:
            w, _, h = line.split()[-1].partition("x")
            if w.isdigit() and h.isdigit():
                return int(w), int(h)
    return 0, 0


def area(window):
    w, h = size(window)
    return w * h


def click_dialog_units(window, width_units, height_units, x, y):
    """A click at a point given in the template's dialog units, scaled by the window's size
    (the private server has no window manager, so the window is the dialog's client area),
    returned once the program has handled it."""
    w, h = size(window)
    z.xdotool("mousemove", "--window", window, str(x * w // width_units), str(y * h // height_units), "click", "1")
    z.settled(window)


def main():
    zepmain, shots, lang = sys.argv[1], sys.argv[2], sys.argv[3]
    z.require("csvmidi", "xdotool", "xwd")
    work, env = z.private_session(zepmain)
    env["ZEP_UI_LANG"] = lang
    song = os.path.join(work, "setup.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(z.CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    store = os.path.join(work, "data", "VELTRA", "MERLUNE", "system2.stg")
    os.makedirs(shots, exist_ok=True)
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    failures = []
    try:
        frame = z.wait_window("setup.mid")
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)

        def ctrl_o_opens(tries, key="ctrl+o"):
            """Whether the key (Ctrl+O) in the frame opens a dialog (closed again), sent up to
            `tries` times: a frame just shown may not have the keyboard yet."""
            for _ in range(tries):
                before = z.visible()
                z.focus(frame)
                keys(key)
                box = z.new_window(before, 5)
                if box:
                    z.focus(box)
                    keys("Escape")
                    z.gone(box)
                    return True
            return False

        if not ctrl_o_opens(3):
            failures.append("Ctrl+O opened no dialog before the change")
        # Setup: MIDI, Audio, Metronome, Record/Playback, Sync, then Shortcut Key.
        box = dialog_from_menu(frame, "alt+s", *(["Down"] * 5), "Return")
        if not box:
            return failures + ["no Shortcut Key dialog"]
        # The categories start at File; its second command is Open.
        keys("Tab", "Home", "Down")
        z.settled(box)
        click_dialog_units(box, 300, 186, 230, 138)  # Clear
        click_dialog_units(box, 300, 186, 154, 138)  # the key field, then a key typed into it
        keys("ctrl+k")
        z.settled(box)
        window_shot(box, os.path.join(shots, f"shortcut_key_{lang}.png"))
        click_dialog_units(box, 300, 186, 215, 172)  # OK
        if not z.gone(box):
            failures.append("OK did not close the Shortcut Key dialog")
            keys("Escape")
        elif not z.file_written(store):
            failures.append("the shortcut keys were not saved")
        if ctrl_o_opens(1):
            failures.append("Ctrl+O still opens a dialog after its key was cleared")
        if not ctrl_o_opens(2, "ctrl+k"):
            failures.append("Ctrl+K typed into the key field does not open the Open dialog")

        # Window: Cascade, two tilings, Close All, Window List, then Layout and its Set.
        saved = os.path.getmtime(store) if os.path.exists(store) else 0
        box = dialog_from_menu(frame, "alt+w", *(["Down"] * 5), "Right", "Return")
        if not box:
            failures.append("no Window Layout dialog")
        else:
            click_dialog_units(box, 220, 130, 77, 24)  # the name
            typed("Mine")
            window_shot(box, os.path.join(shots, f"window_layout_{lang}.png"))
            keys("Return")
            if not z.gone(box):
                failures.append("Enter in the name did not close the Window Layout dialog")
            elif not z.wait_until(lambda: os.path.exists(store) and os.path.getmtime(store) != saved):
                failures.append("the layout was not saved")
            # The Layout submenu lists it after "Set...".
            menus = z.open_menu(frame, "alt+w")
            keys(*(["Down"] * 5), "Right")
            z.screenshot(os.path.join(shots, f"layout_menu_{lang}.png"))
            keys("Escape", "Escape", "Escape")
            z.closed(menus)

        # Edit > Repeat (the grey "&Redo " before it shares its letter), taken with its OK.
        box = dialog_from_menu_row(frame, "alt+e", EDIT_REPEAT_ROW)
        if not box:
            failures.append("no Repeat dialog")
        else:
            window_shot(box, os.path.join(shots, f"repeat_{lang}.png"))
            keys("Return")
            if not z.gone(box):
                failures.append("OK did not close the Repeat dialog")
                keys("Escape")

        failures += exit_without_saving(frame, program)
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
