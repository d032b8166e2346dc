#!/usr/bin/env python3
"""Measure play in the piano roll heard on a JACK MIDI port: ZepMain on a private X server (run
under testing/xvfb.sh) and a private `jackd -d dummy`, its MIDI output to the MIDI recorder. Measure
play has no key of its own: the user gives it one in the piano roll's Setup > Shortcut Key
(Location > Measure Play), puts the step cursor on measure 3's second beat with a right click and
presses the key: measure 3's three notes are heard from its start, the last in the measure's
final 25 ms, nothing of measures 2 or 4; then the song's position, drawn as the note pane's play
line, comes back to the step cursor's beat.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(HERE, "../../playdeck/tests"))
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402
import playdeck_xvfb as jack  # noqa: E402
from zepmain_setup_xvfb import click_dialog_units  # noqa: E402

# Four measures of 2/4 at 480 ticks a quarter, so that the roll shows them all: 60 in the first,
# 62 in the second; 64, 67 and 69 in the third (69 twenty ticks, about 21 ms, before the bar
# line); 72 on the fourth's bar line.
CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 2, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Note_on_c, 0, 60, 90
2, 240, Note_off_c, 0, 60, 0
2, 1200, Note_on_c, 0, 62, 90
2, 1440, Note_off_c, 0, 62, 0
2, 1920, Note_on_c, 0, 64, 90
2, 2160, Note_off_c, 0, 64, 0
2, 2400, Note_on_c, 0, 67, 90
2, 2640, Note_off_c, 0, 67, 0
2, 2860, Note_on_c, 0, 69, 90
2, 2875, Note_off_c, 0, 69, 0
2, 2880, Note_on_c, 0, 72, 90
2, 3120, Note_off_c, 0, 72, 0
2, 3840, End_track
0, 0, End_of_file
"""
BAR = 960
# Where the step cursor goes (measure 3, beat 2) and the row read for the play line: D2, a white
# key's row with no notes, away from the cursor's own row.
CURSOR, EMPTY_ROW = 2 * BAR + 480, 50
# The play line is two XOR columns; over the pane's background its second column is this colour.
PLAY_SHADOW = (0x85, 0x85, 0x91)
KEY = "shift+F12"


def assign_measure_play(piano, shots):
    """Setup > Shortcut Key: Location > Measure Play takes the key. What went wrong, or None."""
    before = z.visible()
    # The roll's own menu bar, clicked as a user does: Setup (right of Insert), then its first item.
    menus_before = z.shown()
    x0, y0, w, h = p.geometry(piano)
    p.click(x0 + 174, y0 + 31)
    menus = z.wait_until(lambda: z.shown() - menus_before, 5.0)
    if not menus:
        z.screenshot(os.path.join(shots, "piano_no_setup_menu.png"))
        return "a click on Setup opened no menu in the piano roll"
    z.xdotool("key", "--delay", "150", "Down", "Return")  # Shortcut Key..., the first item
    z.closed(menus)
    box = z.new_window(before)
    if not box:
        z.screenshot(os.path.join(shots, "piano_no_key_dialog.png"))
        return "Setup > Shortcut Key opened no dialog"
    return key_to_measure_play(box, KEY, os.path.join(shots, "piano_measure_play_key.png"))


def key_to_measure_play(box, key, png):
    """In an open Shortcut Key dialog, Location > Measure Play takes the key and OK closes the
    dialog (the dialog's shot to png). What went wrong, or None."""
    return key_to_command(box, "Location", "Measure", key, png)


def key_to_command(box, category, command, key, png):
    """In an open Shortcut Key dialog, the command of the category (each typed as the start of
    its name) takes the key and OK closes the dialog (the dialog's shot to png). What went wrong,
    or None."""
    z.focus(box)
    click_dialog_units(box, 300, 186, 50, 22)  # the categories
    z.xdotool("type", "--delay", "80", category)
    z.settled(box)
    click_dialog_units(box, 300, 186, 190, 30)  # the commands
    z.xdotool("key", "Home")
    z.xdotool("type", "--delay", "80", command)
    z.settled(box)
    click_dialog_units(box, 300, 186, 154, 138)  # the key field, then the key pressed in it
    z.xdotool("key", key)
    z.settled(box)
    z.write_png(*z.window_area(box), png)
    click_dialog_units(box, 300, 186, 215, 172)  # OK
    if not z.gone(box):
        z.xdotool("key", "Escape")
        return "OK did not close the Shortcut Key dialog"
    return None


def play_line_x(window, y):
    """The screen x of the note pane's play line in the screen row y, None when not drawn there."""
    x0, y0, _, _ = p.geometry(window)
    width, height, rows = p.window_image(window)
    row = y - y0
    if not 0 <= row < height:
        return None
    xs = [x for x in range(1, width) if p.pixel(rows, x, row) == PLAY_SHADOW]
    return x0 + xs[0] - 1 if len(xs) == 1 else None


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwd", "xwininfo", "jackd", "jack_lsp")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    failures = []
    server = dump = program = None
    try:
        server, dump, dump_file = z.midi_monitor(env, work)
        if not server:
            return ["no JACK server came up"]
        bindir = os.path.dirname(zepmain)
        for module in ("piano.so", "notepalette.so"):
            subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
        song = os.path.join(work, "song.mid")
        with open(os.path.join(work, "song.csv"), "w") as f:
            f.write(CSV)
        subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        block = p.first_selected_block(frame)
        if not block:
            return ["the block is not drawn selected in the track window"]
        p.click(*block)
        piano = p.open_piano_from_view_menu(frame)
        if not piano:
            return ["View > Piano Roll opened no piano roll"]
        z.xdotool("windowmove", "--sync", piano, "0", "0")
        z.xdotool("windowsize", "--sync", piano, "1000", "700")
        origin = z.wait_until(lambda: p.locate_pane(piano, BAR))
        if not origin:
            return ["the note pane's notes are not where the roll draws them"]
        problem = assign_measure_play(piano, shots)
        if problem:
            return [problem]
        # The step cursor to measure 3's second beat (a right click moves it there, snapped to
        # the grid; the menu it opens closed).
        row_y = p.at(origin, 0, EMPTY_ROW)[1]
        start_x = play_line_x(piano, row_y)
        if start_x != origin[0]:
            return [f"before measure play the play line is at {start_x}, not at the song's start {origin[0]}"]
        menus_before = z.shown()
        cursor = p.at(origin, CURSOR, 60)
        p.click(cursor[0] + 2, cursor[1], button="3")
        menus = z.wait_until(lambda: z.shown() - menus_before, 5.0)
        z.xdotool("key", "Escape")
        if menus:
            z.closed(menus)
        before = len(jack.note_ons(dump_file))
        p.key(piano, KEY)
        z.wait_until(lambda: len(jack.note_ons(dump_file)) >= before + 3, 15.0)
        # Stopped at the bar line, the song's position goes back to where measure play began.
        back = cursor[0]
        returned = z.wait_until(lambda: play_line_x(piano, row_y) == back, 10.0)
        p.window_shot(piano, os.path.join(shots, "piano_measure_play.png"))
        if not returned:
            failures.append(f"after measure play the play line is at {play_line_x(piano, row_y)}, "
                            f"not back at the step cursor's {back}")
        # Anything past the bar line would have been sent before the stop; a moment for the dump.
        z.wait_until(lambda: len(jack.note_ons(dump_file)) > before + 3, 1.0)
        heard = jack.note_ons(dump_file)[before:]
        # The song stops at the bar line itself: all of measure 3 and nothing of measure 4.
        if heard != [64, 67, 69]:
            failures.append(f"measure play sounded {heard}, not measure 3's 64, 67 and 69")
    finally:
        failures += z.end_jack_session(program, (dump, server), work)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
