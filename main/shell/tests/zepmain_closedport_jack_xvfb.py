#!/usr/bin/env python3
"""A track whose port closes shows it: ZepMain on a private X server (run under testing/xvfb.sh)
and a private `jackd -d dummy`, a new user's empty profile and home, opens a csvmidi song of two
tracks on port 1. Right after the open, Edit's Undo and Redo are grey. Setup > MIDI > Device,
the MIDI recorder's port alone chosen under Out, OK: both tracks keep port 1, now closed, and
their Port cells show "----" where they named the port before. The recorder's port chosen in the
first track's Port menu, Space: the recorder hears that track's note-ons in order and none of the
other track's.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import zepmain_xvfb as z  # noqa: E402
from zepmain_audition_jack_xvfb import note_ons  # noqa: E402
from zepmain_editing_xvfb import exit_without_saving, item_bands, keys, window_shot  # noqa: E402
from zepmain_mididevice_jack_xvfb import choose_only_jack_port, current_track_row  # noqa: E402
from zepmain_settings_xvfb import open_setup_item  # noqa: E402

# Two tracks on the file's first port, on channels 1 and 2.
CSV = """0, 0, Header, 1, 3, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Lead"
2, 0, MIDI_port, 0
2, 0, Note_on_c, 0, 60, 90
2, 240, Note_off_c, 0, 60, 0
2, 960, Note_on_c, 0, 67, 80
2, 1200, Note_off_c, 0, 67, 0
2, 1920, End_track
3, 0, Start_track
3, 0, Title_t, "Bass"
3, 0, MIDI_port, 0
3, 480, Note_on_c, 1, 36, 70
3, 720, Note_off_c, 1, 36, 0
3, 1920, End_track
0, 0, End_of_file
"""
LEAD = [(0x90, 60, 90), (0x90, 67, 80)]


def rows(frame):
    """The two tracks' rows: (left, right, [middle y of each]) in the frame's coordinates, or None."""
    first = z.wait_until(lambda: current_track_row(frame), 20)
    if not first:
        return None
    left, top, right, bottom = first
    pitch = bottom - top + 2
    return left, right, [top + n * pitch + (bottom - top) // 2 for n in range(2)]


def port_text_width(frame, left, right, y):
    """How wide the Port cell's text is drawn on the row at y: the columns of the cell (the
    track list's Port column lies between a fifth and two thirds of its width) holding a pixel
    that is not the row's background, from the first to the last of them."""
    width, height, data = z.window_area(frame)
    pixel = lambda x, yy: tuple(data[yy][3 * x:3 * x + 3])  # noqa: E731
    x0, x1 = left + (right - left) * 22 // 100, left + (right - left) * 68 // 100
    band = range(max(0, y - 5), min(height, y + 6))
    counts = {}
    for yy in band:
        for x in range(x0, x1):
            counts[pixel(x, yy)] = counts.get(pixel(x, yy), 0) + 1
    background = max(counts, key=counts.get)
    inked = [x for x in range(x0, x1) if any(sum(abs(a - b) for a, b in zip(pixel(x, yy), background)) > 120 for yy in band)]
    return inked[-1] - inked[0] + 1 if inked else 0


def undo_redo_grey(frame, shots):
    """Edit opened from the keyboard: whether its first two items (Undo, Redo) are drawn in a
    lighter ink than the darkest of the menu (the enabled items' text). What went wrong, or None."""
    menus = z.open_menu(frame, "alt+e")
    if not menus:
        return "Alt+E opened no menu"
    menu = sorted(menus)[-1]
    time.sleep(0.3)
    window_shot(menu, os.path.join(shots, "closedport_edit_menu.png"))
    width, bands = item_bands(menu)
    _, height, data = z.window_area(menu)
    shade = lambda x, y: sum(data[y][3 * x:3 * x + 3]) // 3  # noqa: E731
    keys("Escape")
    z.closed(menus, 20)
    if len(bands) < 4:
        return f"the Edit menu shows {len(bands)} items of text"
    ink_of = lambda band: min(shade(x, y) for y in range(band[0], band[1] + 1) for x in range(4, width // 2))  # noqa: E731
    darkest = min(ink_of(b) for b in bands)
    for name, band in (("Undo", bands[0]), ("Redo", bands[1])):
        ink = ink_of(band)
        if ink < darkest + 40:
            return (f"{name} is drawn in the enabled items' ink ({ink}, the menu's darkest {darkest}; "
                    f"item rows {bands})")
    return None


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwininfo", "jackd", "jack_lsp")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    env["HOME"] = os.path.join(work, "home")
    os.makedirs(env["HOME"])
    failures = []
    server = dump = program = None
    try:
        name, server = z.start_jack(env)
        if not name:
            return ["no JACK server came up"]
        env.update(JACK_DEFAULT_SERVER=name, JACK_NO_START_SERVER="1", JACK_NO_AUDIO_RESERVATION="1")
        song = os.path.join(work, "two.mid")
        with open(os.path.join(work, "two.csv"), "w") as f:
            f.write(CSV)
        subprocess.run(["csvmidi", os.path.join(work, "two.csv"), song], check=True)
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("two.mid")
        if not frame or not z.painted(frame):
            return ["no frame titled by the file"]
        problem = undo_redo_grey(frame, shots)
        if problem:
            failures.append("right after the open: " + problem)
        z.focus(frame)
        found = rows(frame)
        if not found:
            return failures + ["no current track drawn"]
        left, right, ys = found
        z.screenshot(os.path.join(shots, "closedport_before.png"))
        before = [port_text_width(frame, left, right, y) for y in ys]
        dump, dump_file = z.midi_dump(env, work)
        if not dump:
            return failures + ["the MIDI recorder made no port"]
        # Setup > MIDI > Device: the recorder's port alone under Out.
        open_setup_item(frame, 0, ("Return", "Return"))
        sheet = z.wait_window("MIDI", 20)
        if not sheet:
            return failures + ["Setup > MIDI > Device opened no sheet"]
        z.painted(sheet)
        problem = choose_only_jack_port(sheet, shots)
        if problem:
            return failures + [problem]
        z.focus(sheet)
        keys("Return")
        if not z.gone(sheet):
            return failures + ["Return did not close the MIDI sheet"]
        time.sleep(0.5)
        z.screenshot(os.path.join(shots, "closedport_after.png"))
        after = [port_text_width(frame, left, right, y) for y in ys]
        # "----" is far narrower than a port's name.
        for n in range(2):
            if not (before[n] > 45 and 0 < after[n] < 35):
                failures.append(f"track {n + 1}'s Port cell text is {before[n]} pixels wide before and {after[n]} after "
                                "the port closed, not a name and then \"----\"")
        # The first track's Port menu: the recorder's port, the one it offers.
        z.focus(frame)
        menus = z.shown()
        z.xdotool("mousemove", "--window", frame, str(left + (right - left) * 46 // 100), str(ys[0]), "click", "1")
        if not z.wait_until(lambda: z.shown() - menus, 20):
            return failures + ["a click on the first track's Port cell opened no menu"]
        z.screenshot(os.path.join(shots, "closedport_menu.png"))
        keys("Down", "Return")
        z.closed(z.shown() - menus, 20)
        time.sleep(0.3)
        z.screenshot(os.path.join(shots, "closedport_chosen.png"))
        chosen = port_text_width(frame, left, right, ys[0])
        if chosen < 45:
            failures.append(f"the first track's Port cell is {chosen} pixels wide after its port was chosen, not a name")
        heard_before = len(note_ons(dump_file))
        z.focus(frame)
        keys("ctrl+KP_Decimal")
        z.answers(frame)
        keys("space")
        if z.wait_until(lambda: len(note_ons(dump_file)) - heard_before >= len(LEAD), 30):
            time.sleep(1.5)  # the bass would sound within the bar
        keys("space")
        heard = note_ons(dump_file)[heard_before:]
        if heard != LEAD:
            failures.append(f"the recorder heard {heard}, not the first track's {LEAD} alone")
        failures += exit_without_saving(frame, program)
    finally:
        failures += z.end_jack_session(program, (dump, server), work, may_have_ended=True)
    return failures


if __name__ == "__main__":
    z.report(main())
