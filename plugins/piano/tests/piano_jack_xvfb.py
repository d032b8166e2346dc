#!/usr/bin/env python3
"""Measure play in the piano roll heard on a JACK MIDI port: ZepMain on a private X server (run
under testing/xvfb.sh) and a private `jackd -d dummy`, its MIDI output to jack_midi_dump. Measure
play has no key of its own: the user gives it one in the piano roll's Setup > Shortcut Key
(Location > Measure Play), puts the step cursor in measure 2 with a right click and presses the
key: measure 2's three notes are heard from its start, the last in the measure's final 25 ms,
and nothing of measure 1 or of measure 3.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(HERE, "../../playdeck/tests"))
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402
import playdeck_xvfb as jack  # noqa: E402
from zepmain_setup_xvfb import click_dialog_units  # noqa: E402

# Three measures of 4/4 at 480 ticks a quarter: 60 in the first; 64, 67 and 69 in the second
# (69 twenty ticks, about 21 ms, before the bar line); 72 on the third's bar line.
CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Note_on_c, 0, 60, 90
2, 240, Note_off_c, 0, 60, 0
2, 1920, Note_on_c, 0, 64, 90
2, 2160, Note_off_c, 0, 64, 0
2, 2880, Note_on_c, 0, 67, 90
2, 3120, Note_off_c, 0, 67, 0
2, 3820, Note_on_c, 0, 69, 90
2, 3835, Note_off_c, 0, 69, 0
2, 3840, Note_on_c, 0, 72, 90
2, 4080, Note_off_c, 0, 72, 0
2, 5760, End_track
0, 0, End_of_file
"""
KEY = "shift+F12"


def assign_measure_play(piano, shots):
    """Setup > Shortcut Key: Location > Measure Play takes the key. What went wrong, or None."""
    before = z.visible()
    # The roll's own menu bar, clicked as a user does: Setup, then its first item.
    menus_before = z.shown()
    x0, y0, w, h = p.geometry(piano)
    p.click(x0 + 122, y0 + 50)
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
    z.focus(box)
    click_dialog_units(box, 300, 186, 50, 22)  # the categories
    z.xdotool("type", "--delay", "80", "Location")
    time.sleep(0.4)
    click_dialog_units(box, 300, 186, 190, 30)  # the commands
    z.xdotool("key", "Home")
    z.xdotool("type", "--delay", "80", "Measure")
    time.sleep(0.4)
    click_dialog_units(box, 300, 186, 154, 138)  # the key field, then the key pressed in it
    z.xdotool("key", KEY)
    time.sleep(0.4)
    z.write_png(*z.window_area(box), os.path.join(shots, "piano_measure_play_key.png"))
    click_dialog_units(box, 300, 186, 215, 172)  # OK
    if not z.gone(box):
        z.xdotool("key", "Escape")
        return "OK did not close the Shortcut Key dialog"
    return None


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    for tool in ("csvmidi", "xdotool", "xwd", "xwininfo", "jackd", "jack_midi_dump", "jack_lsp", "stdbuf"):
        if not z.shutil.which(tool):
            z.missing(tool)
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
        time.sleep(1.5)
        block = None
        for _ in range(10):
            block = p.selected_block(frame)
            if block:
                break
            time.sleep(0.5)
        if not block:
            return ["the block is not drawn selected in the track window"]
        p.click(*block)
        piano = p.open_piano_from_view_menu(frame)
        if not piano:
            return ["View > Piano Roll opened no piano roll"]
        z.xdotool("windowmove", "--sync", piano, "0", "0")
        z.xdotool("windowsize", "--sync", piano, "1000", "700")
        origin = None
        for _ in range(20):
            time.sleep(0.5)
            origin = p.locate_pane(piano)
            if origin:
                break
        if not origin:
            return ["the note pane's notes are not where the roll draws them"]
        problem = assign_measure_play(piano, shots)
        if problem:
            return [problem]
        # The step cursor to measure 2 (a right click moves it there; the menu it opens closed).
        p.click(*p.at(origin, 1920 + 120, 60), button="3")
        time.sleep(0.5)
        z.xdotool("key", "Escape")
        time.sleep(0.3)
        before = len(jack.note_ons(dump_file))
        p.key(piano, KEY)
        heard = []
        for _ in range(60):
            heard = jack.note_ons(dump_file)[before:]
            if len(heard) >= 3:
                time.sleep(1.5)  # anything past the measure would come within a beat
                heard = jack.note_ons(dump_file)[before:]
                break
            time.sleep(0.1)
        p.window_shot(piano, os.path.join(shots, "piano_measure_play.png"))
        # The song stops at the bar line itself: all of measure 2 and nothing of measure 3.
        if heard != [64, 67, 69]:
            failures.append(f"measure play sounded {heard}, not measure 2's 64, 67 and 69")
    finally:
        if program is not None:
            if program.poll() is not None:
                failures.append(f"ZepMain ended with {program.returncode}: {program.stderr.read()[-3000:]}")
            else:
                program.kill()
                program.wait()
        for proc in (dump, server):
            if proc is not None and proc.poll() is None:
                proc.kill()
                proc.wait()
        z.shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
