#!/usr/bin/env python3
"""A track whose port closes shows it, and its Port menu points it elsewhere: a new user's desktop
(a private X server run under testing/xvfb.sh, openbox, a private `jackd -d dummy`, an empty home
and profile, every built module registered as scripts/run.sh registers them, the audio mixer
among them) opens a csvmidi song of two tracks on port 1. Right after the open, Edit's Undo and
Redo are grey. Setup > MIDI > Device, the MIDI recorder's port alone chosen under Out, OK: both
tracks keep port 1, now closed, and their Port cells show "----" where they named the port
before. The first track's Port menu, read by tesseract: the recorder's device port first, "---"
after the ports of the instruments, and the mixer's "[A]" automation ports inside the last item,
"Automation". The recorder's port chosen by its name, Space: the recorder hears that track's
note-ons in order and none of the other track's. "---" chosen: the cell shows "----" and Space
sends the recorder nothing. A screenshot of each step.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import zepmain_xvfb as z  # noqa: E402
from zepmain_audition_jack_xvfb import note_ons  # noqa: E402
from zepmain_desktop_jack_xvfb import desktop_session  # noqa: E402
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


def menu_items(menu, work):
    """An open popup menu's items from the top as (text, middle row, dashes) in the menu's
    coordinates: each item's row read by tesseract from a picture four times larger, and whether
    it is a run of dashes ("---"), by the reading or by its ink, a line a few pixels high (this
    menu has no separators, so every run of inked rows is an item; the menu's frame is left out)."""
    width, bands = item_bands(menu, thinnest=1, edge=3)
    _, height, data = z.window_area(menu)
    half = max((bottom - top + 1 for top, bottom in bands), default=0) // 2 + 5
    items = []
    for n, (top, bottom) in enumerate(bands):
        middle = (top + bottom) // 2
        y0, y1 = max(0, middle - half), min(height, middle + half + 1)
        part, larger = os.path.join(work, f"item{n}.png"), os.path.join(work, f"item{n}x4.png")
        z.write_png(width, y1 - y0, data[y0:y1], part)
        subprocess.run(["convert", part, "-resize", "400%", larger], check=True)
        text = subprocess.run(["tesseract", larger, "-", "--psm", "7"], capture_output=True, text=True).stdout
        text = text.strip().strip("|").strip()
        items.append((text, middle, is_dashes(text) or bottom - top < 3))
    return items


def is_dashes(text):
    """Whether tesseract's reading of an item is a run of dashes ("---")."""
    return re.fullmatch(r"[-\u2010-\u2015_~=]+", text.replace(" ", "")) is not None


def open_port_menu(frame, left, right, y):
    """A click on the Port cell of the row at y: the ids of the menu windows it showed."""
    z.focus(frame)
    before = z.shown()
    z.xdotool("mousemove", "--window", frame, str(left + (right - left) * 46 // 100), str(y), "click", "1")
    return z.wait_until(lambda: z.shown() - before, 20) or set()


def read_port_menu(frame, menus, work, shots):
    """The open Port menu read: its items, and those of its "Automation" submenu (opened by the
    pointer resting on it), as ([(text, y)], [(text, y)], menu id); what went wrong instead."""
    menu = sorted(menus)[-1]
    time.sleep(0.3)
    window_shot(menu, os.path.join(shots, "closedport_menu.png"))
    items = menu_items(menu, work)
    print("the Port menu reads:", [t for t, _, _ in items])
    if not items or "utomation" not in items[-1][0]:
        return f"the Port menu's last item is not \"Automation\": {[t for t, _, _ in items]}"
    before = z.shown()
    z.xdotool("mousemove", "--window", menu, "30", str(items[-1][1]))
    sub = z.wait_until(lambda: z.shown() - before, 10)
    if not sub:
        return "the pointer on \"Automation\" opened no submenu"
    submenu = sorted(sub)[-1]
    time.sleep(0.3)
    z.screenshot(os.path.join(shots, "closedport_menu_automation.png"))
    inside = menu_items(submenu, work)
    print("its Automation submenu reads:", [t for t, _, _ in inside])
    return items, inside, menu


def check_port_menu(items, inside):
    """What the Port menu's reading shows wrong: the recorder's port first, "---" right before
    "Automation", and "[A]" ports of the mixer (and nothing else) inside it."""
    problems = []
    texts = [t for t, _, _ in items]
    if "zepdump" not in texts[0]:
        problems.append(f"the Port menu's first item is not the recorder's port: {texts}")
    if len(items) < 3 or not items[-2][2]:
        problems.append(f"the Port menu shows no \"---\" before \"Automation\": {texts}")
    if any("Audio Mixer" in t for t in texts):
        problems.append(f"the Port menu itself lists automation ports: {texts}")
    inner = [t for t, _, _ in inside]
    marked = [t for t in inner if re.search(r"[\[(|{]A[\]JI|)]", t) and "Audio Mixer" in t]
    if len(inner) < 2 or len(marked) != len(inner):
        problems.append(f"the Automation submenu holds other items than the mixer's \"[A]\" ports: {inner}")
    return problems


def choose_item(frame, menus, menu, items, wanted):
    """The Port menu's first item that `wanted` accepts (given its reading and whether it is
    dashes) clicked; whether there was one."""
    for text, y, dashes in items:
        if wanted(text, dashes):
            z.xdotool("mousemove", "--window", menu, "30", str(y), "click", "1")
            z.closed(z.shown() - menus, 20)
            z.closed(menus, 20)
            return True
    return False


def play_lead(frame, dump_file, expect_notes):
    """Space from the song's start and Space again once the lead's notes had their time: the
    note-ons the recorder heard in between."""
    heard_before = len(note_ons(dump_file))
    z.focus(frame)
    keys("ctrl+KP_Decimal")
    z.answers(frame)
    keys("space")
    if not expect_notes:
        time.sleep(3.0)  # past the bar that holds every note of the song
    elif z.wait_until(lambda: len(note_ons(dump_file)) - heard_before >= len(LEAD), 30):
        time.sleep(1.5)  # the bass would sound within the bar
    keys("space")
    z.answers(frame)
    return note_ons(dump_file)[heard_before:]


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwininfo", "xprop", "openbox", "jackd", "jack_lsp", "tesseract", "convert")
    os.makedirs(shots, exist_ok=True)
    session = desktop_session(zepmain)
    if isinstance(session, str):
        return [session]
    work, env, _, _ = session
    failures = []
    dump = program = None
    try:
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
        z.focus(sheet)  # the window manager may leave a new window without the keyboard
        problem = choose_only_jack_port(sheet, shots)
        if problem:
            z.screenshot(os.path.join(shots, "closedport_midi_sheet.png"))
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
        # The first track's Port menu read, the recorder's port chosen by its name.
        menus = open_port_menu(frame, left, right, ys[0])
        if not menus:
            return failures + ["a click on the first track's Port cell opened no menu"]
        read = read_port_menu(frame, menus, work, shots)
        if isinstance(read, str):
            return failures + [read]
        items, inside, menu = read
        failures += check_port_menu(items, inside)
        if not choose_item(frame, menus, menu, items, lambda t, _: "zepdump" in t):
            return failures + ["the Port menu names no recorder's port to choose"]
        time.sleep(0.3)
        z.screenshot(os.path.join(shots, "closedport_chosen.png"))
        chosen = port_text_width(frame, left, right, ys[0])
        if chosen < 45:
            failures.append(f"the first track's Port cell is {chosen} pixels wide after its port was chosen, not a name")
        heard = play_lead(frame, dump_file, True)
        if heard != LEAD:
            failures.append(f"the recorder heard {heard}, not the first track's {LEAD} alone")
        # "---": the track plays on no port.
        menus = open_port_menu(frame, left, right, ys[0])
        if not menus:
            return failures + ["a second click on the first track's Port cell opened no menu"]
        menu = sorted(menus)[-1]
        time.sleep(0.3)
        if not choose_item(frame, menus, menu, menu_items(menu, work), lambda _, dashes: dashes):
            return failures + ["the Port menu shows no \"---\" to choose"]
        time.sleep(0.3)
        z.screenshot(os.path.join(shots, "closedport_none.png"))
        none = port_text_width(frame, left, right, ys[0])
        if not 0 < none < 35:
            failures.append(f"the first track's Port cell is {none} pixels wide after \"---\" was chosen, not \"----\"")
        heard = play_lead(frame, dump_file, False)
        if heard:
            failures.append(f"the recorder heard {heard} from a song whose tracks play on no port")
        failures += exit_without_saving(frame, program)
    finally:
        wm, server = session[2], session[3]
        failures += z.end_jack_session(program, (dump, server), work, may_have_ended=True)
        if wm.poll() is None:
            wm.terminate()
            wm.wait()
    return failures


if __name__ == "__main__":
    z.report(main())
