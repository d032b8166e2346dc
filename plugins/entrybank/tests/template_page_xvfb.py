#!/usr/bin/env python3
"""ZepMain itself on a private X server (run under testing/xvfb.sh) with the list modules and
EntryBank registered and EntryBank named as the database manager: a csvmidi-made song, its MIDI
block chosen, View > List, Shift+E opens the Insert sheet on System Exclusive with EntryBank's
template page; Master Volume is picked from the universal messages, its value's high digit
overtyped (the marked digits drawn in red), the message inserted; File > Save As a MIDI file,
which midicsv reads back with that message. A double click on the message's value in the list
opens EntryBank's data selection page for it; the value picked there is in the next saved file.
Screenshots in English and with ZEP_UI_LANG=ja.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "main", "shell", "tests"))
from zepmain_xvfb import (answers, click, end_session, file_written, focus, gone, require, new_window, painted,  # noqa: E402
                          private_session, settled, visible, wait_until, wait_window, window_area, window_click, xdotool)
from zepmain_editing_xvfb import keys, menu, typed, window_shot  # noqa: E402


CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Note_on_c, 0, 60, 90
2, 480, Note_off_c, 0, 60, 0
2, 1920, Note_on_c, 0, 64, 70
2, 2400, Note_off_c, 0, 64, 0
2, 2400, End_track
0, 0, End_of_file
"""

# The message the page stores: Master Volume with its value's high digit overtyped by 5.
WANTED = [127, 127, 4, 1, 0, 95, 247]
# Then the value picked on the database's page for the message: the list's fourth value.
PICKED = [127, 127, 4, 1, 0, 3, 247]


def red_digits(width, height, rows):
    """Pure red pixels in the lower half of the sheet: the marked digits of the byte entry."""
    count = 0
    for y in range(height // 2, height):
        row = rows[y]
        for x in range(width):
            r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            if r > 200 and g < 60 and b < 60:
                count += 1
    return count


def saved_messages(path):
    out = subprocess.run(["midicsv", path], capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        parts = [p.strip() for p in line.split(",")]
        if len(parts) > 3 and parts[2] == "System_exclusive":
            found.append([int(p) for p in parts[4:]])
    return found


def save_and_check(frame, saved, wanted):
    """File > Save As a MIDI file, read back by midicsv: the failures."""
    xdotool("windowfocus", "--sync", frame)
    before = visible()
    keys("alt+f", "a")
    box = new_window(before, 40)
    if not box:
        return ["File > Save As opened no file dialog"]
    focus(box)
    settled(box)
    keys("ctrl+a")
    typed(saved)
    keys("Return")
    if not file_written(saved):
        return ["Save As wrote no file"]
    messages = saved_messages(saved)
    if wanted not in [m[1:] if m and m[0] == len(m) - 1 else m for m in messages]:
        return [f"{os.path.basename(saved)} holds {messages}, not {wanted}"]
    return []


def run(zepmain, shots, language):
    work, env = private_session(zepmain)
    if language:
        env["ZEP_UI_LANG"] = language
    bindir = os.path.dirname(zepmain)
    for module in ("List.so", "CondList.so", "EntryBank.so"):
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    subprocess.run([os.path.join(bindir, "zepregkey"), "Software\\Veltra\\DatabaseManager",
                    "{9815CF9D-B24E-40E8-8450-9B63E8BF9C89}"], env=env, check=True)
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(CSV)
    song = os.path.join(work, "song.mid")
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.DEVNULL)
    suffix = "_ja" if language else "_en"
    failures = []
    try:
        frame = wait_window("song.mid", 120)
        if not frame:
            return ["no frame titled by the file"]
        painted(frame)
        # The MIDI track's block, then View > List.
        xdotool("windowfocus", "--sync", frame)
        click(420, 170, window=frame)
        before = visible()
        menu(frame, "alt+v", "Down", "Return")
        listed = new_window(before)
        if not listed:
            return ["View > List opened no list window"]
        settled(listed)
        xdotool("windowfocus", "--sync", listed)
        window_click(listed, 60, 97)  # the first row
        before = visible()
        keys("shift+e")
        sheet = new_window(before, 40)
        if not sheet:
            return ["Shift+E opened no Insert sheet"]
        painted(sheet)
        settled(sheet)
        geo = dict(line.split("=", 1) for line in
                   subprocess.run(["xdotool", "getwindowgeometry", "--shell", sheet], capture_output=True,
                                  text=True, check=True).stdout.split())
        sw, sh = int(geo["WIDTH"]), int(geo["HEIGHT"])
        window_shot(sheet, os.path.join(shots, f"template_sheet{suffix}.png"))
        # The tree's first root (the universal real-time messages), opened, its first message.
        # The Japanese tab captions, in faces of their own widths, take two rows as the English
        # ones do: the page starts at the same place in both.
        window_click(sheet, TREE_X, TREE_Y)
        keys("Home", "Right", "Down")
        settled(sheet)
        # The byte entry: the caret to the value's high digit (index 15), a 5 typed over it.
        # Shift+Right selects nothing and moves nothing, Delete removes nothing: the 5 lands on
        # the high digit (it would land on the low one after a move).
        window_click(sheet, EDIT_X, EDIT_Y)
        keys("Home", *(["Right"] * 15), "shift+Right", "Delete")
        typed("5")
        if not wait_until(lambda: red_digits(*window_area(sheet)) >= 20, 20):
            failures.append("the byte entry shows no red digits")
        window_shot(sheet, os.path.join(shots, f"template_picked{suffix}.png"))
        window_click(sheet, sw - 150, sh - 22)  # Insert
        keys("Escape")
        gone(sheet, 10)
        settled(listed)
        window_shot(listed, os.path.join(shots, f"template_list{suffix}.png"))
        failures += save_and_check(frame, os.path.join(work, "saved.mid"), WANTED)

        # The message's value in the list (its second row, Value1): a double click opens the
        # database's page for it; the fourth value picked there replaces it.
        # Under load the list may still be busy with the saved file's dialog when the clicks come:
        # the double click goes again, after the program has handled what came before it, while
        # no page has opened.
        before = visible()
        page = None
        for _ in range(3):
            xdotool("windowfocus", "--sync", listed)
            answers(listed)
            xdotool("mousemove", "--window", listed, str(VALUE_X), str(VALUE_Y), "click", "--repeat", "2", "1")
            page = new_window(before, 20)
            if page:
                break
        if not page:
            return failures + ["a double click on the message's value opened no page"]
        painted(page)
        settled(page)
        window_click(page, 40, 12)  # the list's first value
        keys("Down", "Down", "Down")
        settled(page)
        window_shot(page, os.path.join(shots, f"data_page{suffix}.png"))
        keys("Return")  # OK
        gone(page, 10)
        settled(listed)
        failures += save_and_check(frame, os.path.join(work, "picked.mid"), PICKED)
    finally:
        end_session(program, work)
    return failures


# The sheet's twelve tabs take two rows in English: its pages start one tab row lower.
TAB_ROW = 25
TREE_X, TREE_Y = 60, 104 + TAB_ROW
EDIT_X, EDIT_Y = 30, 192 + TAB_ROW
VALUE_X, VALUE_Y = 272, 115


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    require("csvmidi", "midicsv", "xdotool", "xwd")
    os.makedirs(shots, exist_ok=True)
    failures = []
    for language in ("", "ja"):
        failures += [f"{language or 'en'}: {f}" for f in run(zepmain, shots, language)]
    return failures


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
