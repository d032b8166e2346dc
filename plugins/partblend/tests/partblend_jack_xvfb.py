#!/usr/bin/env python3
"""The MIDI mixer in ZepMain on a private X server (run under testing/xvfb.sh) with a private
`jackd -d dummy` whose MIDI goes to the MIDI recorder: a csvmidi-made song (channels 1 and 2 on one
port, volumes, program changes, a GM System On) opens; View > MIDI Mixer shows its values;
dragging channel 2's fader and turning its first knob send control changes 7 and 91 on it, and
the keys step the knob and the one below it, and, walked down to it, the fader; the fader's thumb
stands where the song's volume puts it and the pan knob, stepped to 20 and back, shows that
value's picture (both read from the window's pixels), and the status line names the fader and
the knob with their values (read by tesseract). With the data-entry database installed, a strip's
Packed Voice picks its device from the menu and opens the Voice List, where function keys play.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(HERE, "../../piano/tests"))
sys.path.insert(0, os.path.join(HERE, "../../playdeck/tests"))
sys.path.insert(0, os.path.join(HERE, "../../drum/tests"))
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402
import drum_xvfb as drum  # noqa: E402
import playdeck_xvfb as jack  # noqa: E402
from zepmain_editing_xvfb import events, exit_without_saving, keys, name_file  # noqa: E402


def notes(track, channel, pitch):
    """Sixteen eighth notes from the second beat on: two seconds of the song at its 120 bpm."""
    rows = []
    for k in range(16):
        at = 480 + 240 * k
        rows += [f"{track}, {at}, Note_on_c, {channel}, {pitch}, 100", f"{track}, {at + 200}, Note_off_c, {channel}, {pitch}, 0"]
    return "\n".join(rows + [f"{track}, {480 + 240 * 16}, End_track"]) + "\n"


CSV = ("""0, 0, Header, 1, 3, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, End_track
2, 0, Start_track
2, 0, System_exclusive, 5, 126, 127, 9, 1, 247
2, 0, Control_c, 0, 7, 110
2, 0, Program_c, 0, 24
""" + notes(2, 0, 60) + """3, 0, Start_track
3, 0, Control_c, 1, 7, 80
3, 0, Program_c, 1, 40
""" + notes(3, 1, 64) + "0, 0, End_of_file\n")

# The strip layout of the mixer's channel pane (ui/MixLayout.h): the strip's width, MUTE's top,
# the fader's window (left, top) and its thumb's travel, the level meter's column and rows.
STRIP, MUTE_TOP, FADER_LEFT, FADER_TOP, TRAVEL = 54, 209, 10, 275, 90
METER_LEFT, METER_TOP, METER_HEIGHT = 35, 286, 97
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
PANEL, METER = (60, 63, 74), (90, 220, 110)
# The mixer's own menu bar: where its Edit and Setup menus are.
EDIT_MENU, SETUP_MENU = (30, 11), (76, 11)


def pane_top(window, x):
    """The window row where the channel pane's strips begin, at column x."""
    _, height, rows = p.window_image(window)
    for y in range(height):
        if p.pixel(rows, x, y) == PANEL:
            return y
    return None


def messages(path):
    """The messages the MIDI recorder wrote, as byte tuples (two bytes for a program change)."""
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [tuple(m) for m in map(jack.dump_bytes, f) if len(m) >= 2]


def xruns(path):
    """How many late cycles the recorder has reported so far (in such a cycle a late client may
    have lost what was sent)."""
    count = 0
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                if line.startswith("# xruns "):
                    count = int(line.split()[2])
    return count


def heard(path, status, controller):
    return [m for m in messages(path) if m[0] == status and m[1] == controller]


def drag(window, x, y, to_y):
    x0, y0, _, _ = p.geometry(window)
    z.drag((x0 + x, y0 + y), (x0 + x, y0 + to_y), window, steps=5)


def lit(window, top, channel):
    """Whether channel's level meter (beside its fader) shows any light."""
    _, _, rows = p.window_image(window)
    x = channel * STRIP + METER_LEFT + 3
    return any(p.pixel(rows, x, y) == METER for y in range(top + METER_TOP, top + METER_TOP + METER_HEIGHT))


# The control windows' pictures (res/make_bitmaps.py): a fader's thumb (31 rows) in grey with
# its mark's orange on its row 15; a knob's window (34 x 35) turning around its point (22, 19),
# its mark's orange. The five assignable knobs' windows from (18, 20), 37 rows apart; the pan
# knob's at (10, 238).
THUMB, THUMB_MARK, THUMB_COLOUR, MARK = 31, 15, (200, 200, 205), (255, 128, 64)
KNOB_CENTRE, PAN_ROW = (22, 19), 5


def knob_origin(row):
    return (18, 20 + 37 * row) if row < 5 else (10, 238)


def knob_point(window_top, channel, row):
    """The window point of a knob's centre."""
    left, knob_top = knob_origin(row)
    return channel * STRIP + left + KNOB_CENTRE[0], window_top + knob_top + KNOB_CENTRE[1]


def thumb_row(value):
    """The pane row of a fader's thumb's top for value: 127 at the top, 0 at TRAVEL rows lower."""
    return FADER_TOP + TRAVEL - value * TRAVEL // 127


def fader_x(channel):
    return channel * STRIP + FADER_LEFT + 7


def thumb_at(window, top, channel, value):
    """Whether channel's fader shows its thumb where value puts it (127 at its top, 0 at 90 rows
    lower)."""
    _, _, rows = p.window_image(window)
    x, y = channel * STRIP + FADER_LEFT + 3, top + thumb_row(value)
    return p.pixel(rows, x, y) == THUMB_COLOUR and p.pixel(rows, x, y + THUMB_MARK) == MARK


def knob_mark(window, top, channel, row, value):
    """Whether the knob's picture for value shows: its mark eight pixels from its centre
    at the angle of the picture the value falls in (31 pictures, the centre one at 64; the
    lowest at seven o'clock, the highest at five o'clock)."""
    thresholds = [0, 5, 10, 15, 19, 23, 27, 31, 35, 39, 43, 47, 51, 55, 59, 64, 65, 70, 75, 79, 83, 87, 91, 95, 99, 103,
                  107, 111, 115, 119, 123]
    frame = 30 - max(0, sum(1 for t in thresholds if t <= value) - 1)
    angle = math.radians(225.0 - 270.0 * (30 - frame) / 30)
    _, _, rows = p.window_image(window)
    cx, cy = knob_point(top, channel, row)
    return p.pixel(rows, cx + round(8 * math.cos(angle)), cy - round(8 * math.sin(angle))) == MARK


# The mixer window's status line: its bottom rows, from its left edge.
STATUS_ROWS, STATUS_WIDTH = 24, 400


def status_text(window, work):
    """The mixer's status line as the screen shows it, read by tesseract from a picture of it four
    times larger (smoothly enlarged: pixels merely repeated are misread), without its blanks
    ("Volume:80")."""
    width, height, rows = p.window_image(window)
    shown = min(width, STATUS_WIDTH)
    line, larger = os.path.join(work, "status.png"), os.path.join(work, "status4.png")
    z.write_png(shown, STATUS_ROWS, [bytes(row[:shown * 3]) for row in rows[height - STATUS_ROWS:]], line)
    subprocess.run(["convert", line, "-resize", "400%", larger], check=True)
    read = subprocess.run(["tesseract", larger, "-", "--psm", "7"], capture_output=True, text=True).stdout
    return "".join(read.split())


def status_reads(window, work, text):
    """Whether the status line comes to read text (blanks aside) within five seconds; what it
    read last otherwise."""
    want = "".join(text.split())
    seen = []
    if z.wait_until(lambda: seen.append(status_text(window, work)) or seen[-1] == want, 5):
        return None
    return seen[-1] if seen else ""


def note_ons(path, status, since=0):
    return [m for m in messages(path)[since:] if m[0] == status and m[2] > 0]


def play_muted(frame, window, top, dump_file, shots):
    """Channel 2 muted, the song played from its start: what went wrong."""
    failures = []
    z.xdotool("mousemove", "--window", window, str(STRIP + 27), str(top + MUTE_TOP + 5), "click", "1")
    before = len(messages(dump_file))
    z.focus(frame)
    z.xdotool("key", "space")
    # Channel 1's meter lights while its notes sound; channel 2's stays dark.
    if not z.wait_until(lambda: len(note_ons(dump_file, 0x90, before)) >= 2 and lit(window, top, 0), 30):
        failures.append("playing, channel 1's meter never lit")
    p.window_shot(window, os.path.join(shots, "partblend_playing.png"))
    if lit(window, top, 1):
        failures.append("the muted channel 2's meter lit")
    # The song's sixteen notes of channel 1 heard and ended, then the song stopped.
    offs = lambda status: [m for m in messages(dump_file)[before:]  # noqa: E731
                           if m[0] == status - 0x10 or (m[0] == status and m[2] == 0)]
    z.wait_until(lambda: len(note_ons(dump_file, 0x90, before)) >= 16 and len(offs(0x90)) >= 16, 15)
    z.focus(frame)
    z.xdotool("key", "space")
    ones, twos = note_ons(dump_file, 0x90, before), note_ons(dump_file, 0x91, before)
    if ones != [(0x90, 60, 100)] * 16:
        failures.append(f"the recorder heard {ones} on channel 1, not its 16 notes")
    if twos:
        failures.append(f"the muted channel 2 was heard: {twos[:4]}")
    # Unmuted again, for what follows.
    z.xdotool("mousemove", "--window", window, str(STRIP + 27), str(top + MUTE_TOP + 5), "click", "1")
    return failures


def mixer_menu(window, where, *sequence):
    """An item of the mixer's own menu bar, clicked as a user does, then chosen by keys."""
    before = z.shown()
    x0, y0, _, _ = p.geometry(window)
    p.click(x0 + where[0], y0 + where[1])
    menus = z.wait_until(lambda: z.shown() - before, 10)
    if not menus:
        return False
    z.focus(window)
    keys(*sequence)
    return z.closed(menus)


def insert_parameters(window):
    """Edit > Insert Parameters, OK at the offered 1:1:0: what went wrong, or None."""
    known = z.visible()
    if not mixer_menu(window, EDIT_MENU, "Down", "Return"):
        return "the mixer's Edit menu did not open"
    box = z.new_window(known)
    if not box:
        return "Edit > Insert Parameters opened no dialog"
    z.focus(box)
    keys("Return")
    return None if z.gone(box) else "OK did not close the Insert Parameter dialog"


def saved_values(frame, path):
    """File > Save As `path`: midicsv's control and program changes as (time, kind, values), or None."""
    if not name_file(frame, path, "alt+f", "a") or not z.file_written(path):
        return None
    rows, _ = events(path)
    return sorted((r[1], r[2], tuple(int(v) for v in r[3])) for r in rows if r[2] in ("Control_c", "Program_c"))


def inserted(work, frame, window, knob):
    """Insert Parameters into the song saved before and after; inserted again and Edit > Undo
    (saving empties the undo history), saved again: what went wrong."""
    before = saved_values(frame, os.path.join(work, "before.mid"))
    problem = insert_parameters(window)
    if problem:
        return [problem]
    after = saved_values(frame, os.path.join(work, "after.mid"))
    problem = insert_parameters(window)
    if problem:
        return [problem]
    # Edit > Undo from the frame's menu: the frame can drop the first key it gets after a file
    # dialog closed (a Ctrl+Z sent alone would be lost now and then), while the menu is opened
    # again until it shows; then wait until the program has handled the choice.
    menus = z.open_menu(frame, "alt+e")
    if not menus:
        return ["the frame's Edit menu did not open for Undo"]
    z.xdotool("key", "Return")
    z.closed(menus)
    z.answers(frame)
    undone = saved_values(frame, os.path.join(work, "undone.mid"))
    if before is None or after is None or undone is None:
        return ["File > Save As wrote no song"]
    added = list(after)
    for r in before:
        if r in added:
            added.remove(r)
    # Compared with the built-in values (pan 64, the rest 0): every channel's volume and first
    # knob, and the programs of channels 1 and 2 (the song's, which the mixer followed as it
    # played), one event interval apart, channel 1 first.
    values = [(r[2][0], r[1], r[2][1:]) for r in added]
    want = [(0, "Control_c", (7, 110)), (0, "Control_c", (91, 40)), (0, "Program_c", (24,)),
            (1, "Control_c", (7, 80)), (1, "Control_c", (91, knob)), (1, "Program_c", (40,))]
    for c in range(2, 16):
        want += [(c, "Control_c", (7, 100)), (c, "Control_c", (91, 40))]
    failures = []
    if sorted(values) != sorted(want):
        failures.append(f"Insert Parameters wrote {sorted(values)}, not {sorted(want)}")
    times = [r[0] for r in added]
    steps = {b - a for a, b in zip(times, times[1:])}
    if not times or times[0] != 0 or len(steps) != 1 or steps.pop() <= 0:
        failures.append(f"the inserted values lie at {times}, not one event interval apart from 1:1:0")
    elif [v[0] for v in values] != sorted(v[0] for v in values):
        failures.append(f"the inserted channels come in the order {[v[0] for v in values]}")
    if undone != after:
        extra = [r for r in undone if r not in after]
        lost = [r for r in after if r not in undone]
        failures.append("after a second Insert Parameters and Edit > Undo the saved song differs from the first: "
                        f"{len(extra)} events more ({extra[:4]}), {len(lost)} fewer ({lost[:4]})")
    return failures


# The data-entry database's model that the built-in GM voice tables answer for.
GM_MODEL = "{00000000-0000-0000-0000-000000000000}"


def install_database(env, bindir):
    """The data-entry database registered and named as the database manager, with a GM model
    installed beside its own, as an installation would."""
    subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, "EntryBank.so")], env=env,
                   check=True)
    subprocess.run([os.path.join(bindir, "zepregkey"), "Software\\Veltra\\DatabaseManager",
                    "{9815CF9D-B24E-40E8-8450-9B63E8BF9C89}"], env=env, check=True)
    with open(os.path.join(env["ZEP_REGISTRY_DIR"], "machine.reg"), "a") as f:
        # Listed first: the models come in the order of their keys.
        f.write("\n[HKEY_LOCAL_MACHINE\\Software\\Veltra\\CustomDB\\{00000000-0000-0000-0000-0000000000AB}"
                "\\GM Module]\n")
        f.write(f'"DeviceID"="{GM_MODEL}"\n')


def drawn(box, picture=None):
    """Whether the window shows more than a face and a frame colour (in its own dump, or in
    `picture`, a function giving (width, height, rows) of it)."""
    width, height, rows = (picture or p.window_image)(box)
    return len({p.pixel(rows, x, y) for x in range(0, width, 4) for y in range(0, height, 4)}) > 4


def shot(box, png):
    """The dialog's picture once its controls are drawn, else the screen (a dialog's own dump can
    stay black while the screen shows it, drawn)."""
    if z.wait_until(lambda: drawn(box) or drawn(box, z.window_area), 10) and drawn(box):
        p.window_shot(box, png)
    else:
        z.screen_with_popups(png)


def click_at(box, units, at):
    """A click at a point given in the dialog's units (its template's size `units`)."""
    x0, y0, width, height = p.geometry(box)
    z.click(x0 + at[0] * width // units[0], y0 + at[1] * height // units[1], window=box)


def voice_list(window, top, dump_file, shots, suffix):
    """Channel 3's Packed Voice: the first device of the database's menu names the voice and
    enables List, which opens the Voice List on the database's voice page; there F1 and F3 held
    sound notes 60 and 64 on channel 3, each ended when let go, and a voice picked in the page is
    sent with its click note; OK in both dialogs makes it the strip's. What went wrong."""
    known = z.visible()
    z.xdotool("mousemove", "--window", window, str(2 * STRIP + STRIP // 2), str(top + 405), "click", "--repeat", "2",
              "--delay", "80", "1")
    box = z.new_window(known)
    if not box:
        return ["a double click on channel 3's program display opened no dialog"]
    z.wait_until(lambda: drawn(box) or drawn(box, z.window_area), 10)
    failures = []
    # The device button (template 13006 is 200 x 118 units; the button at 14, 68, 110 x 12).
    menus = z.shown()
    click_at(box, (200, 118), (69, 74))
    menu = z.wait_until(lambda: z.shown() - menus, 10)
    if not menu:
        failures.append("the device button opened no menu")
    else:
        menu = menu.pop()
        mx, my, mw, _ = p.geometry(menu)
        z.screen_with_popups(os.path.join(shots, f"partblend_device_menu{suffix}.png"))
        z.click(mx + mw // 2, my + 10, window=box)
        z.closed({menu})
    z.settled(box)
    known = z.visible()
    click_at(box, (200, 118), (158, 74))
    listing = z.new_window(known, 10)
    chosen = None
    if not listing:
        failures.append("List opened no Voice List dialog")
    else:
        z.wait_until(lambda: drawn(listing) or drawn(listing, z.window_area), 10)
        before = len(messages(dump_file))
        z.focus(listing)
        for action, k in (("keydown", "F1"), ("keydown", "F3"), ("keyup", "F3"), ("keyup", "F1")):
            z.xdotool(action, k)
            z.settled(listing)
        # A note-off may come as a note-on of velocity 0.
        played = lambda: [(0x92, m[1], 0) if m[0] == 0x82 else m for m in messages(dump_file)[before:]  # noqa: E731
                          if m[0] in (0x82, 0x92)]
        want = [(0x92, 60, 90), (0x92, 64, 90), (0x92, 64, 0), (0x92, 60, 0)]
        if z.wait_until(lambda: played() == want, 10) is None:
            failures.append(f"F1 and F3 in the Voice List played {played()} on channel 3, not {want}")
        # A voice picked in the page's tree (its first row, opened, then down past the channel's
        # program 1 to another voice) is sent and clicked: bank select, program change, then note
        # 60 for about 800 ms.
        before = len(messages(dump_file))
        x0, y0, _, _ = p.geometry(listing)
        z.click(x0 + 40, y0 + 9, window=listing)
        programs = lambda: [m for m in messages(dump_file)[before:] if m[0] == 0xC2 and m[1] > 0]  # noqa: E731
        for _ in range(8):
            keys("Right", "Down")
            if z.wait_until(programs, 1):
                break

        def click_note_heard():
            """What came after the last program change, once it holds the click note and its end."""
            sent = messages(dump_file)[before:]
            last = max((k for k, m in enumerate(sent) if m[0] == 0xC2), default=None)
            return last is not None and len([m for m in sent[last + 1:] if m[0] in (0x82, 0x92)]) >= 2
        z.wait_until(click_note_heard, 10)
        sent = messages(dump_file)[before:]
        last = max((k for k, m in enumerate(sent) if m[0] == 0xC2), default=None)
        chosen = sent[last][1] if last is not None else None
        tail = [(0x92, m[1], 0) if m[0] == 0x82 else m for m in sent[last + 1:]] if last is not None else []
        if last is None or last < 2 or [m[:2] for m in sent[last - 2:last]] != [(0xB2, 0), (0xB2, 32)]:
            failures.append(f"a voice picked in the Voice List sent {sent}, not bank select and a program change")
        elif tail != [(0x92, 60, 90), (0x92, 60, 0)]:
            failures.append(f"after the voice picked the Voice List sent {tail}, not the click note 60")
        shot(listing, os.path.join(shots, f"partblend_voice_list{suffix}.png"))
        z.focus(listing)
        keys("Return")
        if not z.gone(listing):
            failures.append("Return did not close the Voice List dialog")
    shot(box, os.path.join(shots, f"partblend_packed_voice{suffix}.png"))
    if listing and chosen is not None:
        # OK: the voice picked is the strip's, sent once more.
        before = len(messages(dump_file))
        z.focus(box)
        keys("Return")
        if not z.gone(box):
            failures.append("Return did not close the Packed Voice dialog")
        elif z.wait_until(lambda: (0xC2, chosen) in messages(dump_file)[before:], 5) is None:
            failures.append(f"OK in Packed Voice did not send program {chosen} picked in the Voice List")
        return failures
    z.focus(box)
    keys("Escape")
    if not z.gone(box):
        failures.append("Escape did not close the Packed Voice dialog")
    return failures


def zep_output(env):
    """ZepMain's JACK MIDI port that feeds the dump."""
    listing = z.jack_run(["jack_lsp", "-c"], env, capture_output=True, text=True).stdout.splitlines()
    for k, line in enumerate(listing):
        if not line.startswith(" ") and not line.startswith("zepdump"):
            connected = []
            for other in listing[k + 1:]:
                if not other.startswith(" "):
                    break
                connected.append(other.strip())
            if "zepdump:input" in connected:
                return line.strip()
    return None


def transmitted(env, window, synth, synth_file, dump_file, knob):
    """Setup > Transmit Parameters with fluidsynth joined to the mixer's port, channel 2's first knob
    at `knob`: what went wrong."""
    port = z.wait_until(lambda: zep_output(env), 10)
    if not port or z.jack_run(["jack_connect", port, "zepsynth:midi_00"], env).returncode != 0:
        return ["the synthesizer could not be joined to ZepMain's MIDI port"]
    # Every strip in turn: its five knobs, pan, volume, bank MSB and LSB, then its program; the
    # values the song left (volumes 110 and 80, programs 24 and 40, channel 2's knob turned).
    want = []
    for c in range(16):
        volume, program = {0: (110, 24), 1: (80, 40)}.get(c, (100, 0))
        cc = [(91, knob if c == 1 else 40), (93, 0), (94, 0), (74, 0), (71, 0), (10, 64), (7, volume), (0, 0), (32, 0)]
        want += [(0xB0 | c, n, v) for n, v in cc] + [(0xC0 | c, program)]
    failures = []
    # Sent again when the server reported late cycles meanwhile: what the recorder heard then
    # says nothing of what was sent.
    for _ in range(3):
        before, late = len(messages(dump_file)), xruns(dump_file)
        # The fourth item of Setup: Setting, Shortcut Key, Get Parameters, Transmit Parameters.
        if not mixer_menu(window, SETUP_MENU, "Down", "Down", "Down", "Down", "Return"):
            return ["the mixer's Setup menu did not open"]
        if not z.wait_until(lambda: any(m[0] == 0xCF for m in messages(dump_file)[before:]), 30):
            return ["Transmit Parameters sent no program change on channel 16"]
        z.wait_until(lambda: len(messages(dump_file)) - before >= len(want), 5)
        sent = messages(dump_file)[before:]
        if sent == want or xruns(dump_file) == late:
            break
        print(f"Transmit Parameters heard {len(sent)} of 160 messages over late cycles: sent again")
    if sent != want:
        wrong = next((k for k, (a, b) in enumerate(zip(sent, want)) if a != b), min(len(sent), len(want)))
        failures.append(f"Transmit Parameters sent {len(sent)} messages, not the 160 expected; first difference "
                        f"at {wrong}: {sent[wrong:wrong + 3]} against {want[wrong:wrong + 3]}")
    synth.stdin.write("channels -verbose\n")
    synth.stdin.flush()
    listing = z.wait_until(lambda: "chan 15," in open(synth_file).read() and open(synth_file).read(), 10) or ""
    presets = {}
    for line in listing.splitlines():
        line = line.lstrip("> ")
        if line.startswith("chan ") and "preset " in line:
            fields = dict(f.strip().split(" ", 1) for f in line.split(",")[:4])
            presets[int(fields["chan"])] = int(fields["preset"])
    want = {c: 24 if c == 0 else 40 if c == 1 else 0 for c in range(16)}
    if presets != want:
        failures.append(f"after Transmit Parameters fluidsynth's channels hold presets {presets}, not {want}")
    return failures


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo", "jackd", "jack_lsp",
              "jack_connect", "fluidsynth", "tesseract", "convert")
    if not os.path.exists(SOUNDFONT):
        z.missing(SOUNDFONT + " (package fluid-soundfont-gm)")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    env.pop("JACK_NO_START_SERVER", None)
    failures = []
    server = monitor = program = synth = None
    try:
        server, monitor, dump_file = z.midi_monitor(env, work)
        if not server:
            return ["no JACK server came up"]
        # The synthesizer takes its commands from our pipe; joined to nothing until it is wanted.
        name = env["JACK_DEFAULT_SERVER"]
        synth_file = os.path.join(work, "synth.txt")
        synth = subprocess.Popen(["fluidsynth", "-a", "jack", "-m", "jack", "-o", "audio.jack.server=" + name,
                                  "-o", "midi.jack.server=" + name, "-o", "audio.jack.id=zepsynth",
                                  "-o", "midi.jack.id=zepsynth", "-o", "audio.jack.autoconnect=0",
                                  "-o", "midi.autoconnect=0", SOUNDFONT],
                                 env=env, stdin=subprocess.PIPE, stdout=open(synth_file, "w"),
                                 stderr=subprocess.STDOUT, text=True)
        bindir = os.path.dirname(zepmain)
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, "PartBlend.so")], env=env,
                       check=True)
        install_database(env, bindir)
        with open(os.path.join(work, "song.csv"), "w") as f:
            f.write(CSV)
        song = os.path.join(work, "song.mid")
        subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)
        window = drum.open_drum_from_view_menu(frame)
        if not window:
            return ["View > MIDI Mixer opened no mixer window"]
        z.xdotool("windowmove", "--sync", window, "0", "0")
        z.xdotool("windowsize", "--sync", window, "1000", "600")
        # The song's frame below it, where raising it for the keyboard hides nothing of the mixer.
        z.xdotool("windowmove", "--sync", frame, "0", "620")
        x = fader_x(1)
        top = z.wait_until(lambda: pane_top(window, x), 20)
        if top is None:
            return ["the mixer window shows no channel strips"]
        p.window_shot(window, os.path.join(shots, "partblend_mixer.png"))
        # Channel 2's fader shows the song's volume 80 and its pan knob the centre's picture.
        if not z.wait_until(lambda: thumb_at(window, top, 1, 80), 10):
            failures.append("channel 2's fader does not show its thumb at the song's volume 80")
        if not knob_mark(window, top, 1, PAN_ROW, 64):
            failures.append("channel 2's pan knob does not show the centre's picture")
        # A press on channel 2's fader makes it current without moving it: the status line names
        # it with the song's volume. (On its thumb's top row: the drag below starts on its mark,
        # far enough away not to make the two presses one double click.)
        x0, y0, _, _ = p.geometry(window)
        z.xdotool("mousemove", "--sync", str(x0 + x), str(y0 + top + thumb_row(80) + 1))
        z.xdotool("click", "1")
        read = status_reads(window, work, "Volume : 80")
        if read is not None:
            failures.append(f"with channel 2's fader current the status line reads {read!r}, not 'Volume : 80'")
        p.window_shot(window, os.path.join(shots, "partblend_fader_status.png"))
        # Channel 2's fader from its volume (80, read from the song) down to about 40.
        before = len(messages(dump_file))
        drag(window, x, top + thumb_row(80) + THUMB_MARK, top + thumb_row(40) + THUMB_MARK)
        kx, ky = knob_point(top, 1, 0)
        drag(window, kx, ky, ky - 30)
        z.wait_until(lambda: heard(dump_file, 0xB1, 7) and heard(dump_file, 0xB1, 91), 5)
        volumes, knobs = heard(dump_file, 0xB1, 7), heard(dump_file, 0xB1, 91)
        p.window_shot(window, os.path.join(shots, "partblend_moved.png"))
        if len(messages(dump_file)) <= before or not volumes:
            failures.append("dragging channel 2's fader sent no control change 7 on channel 2")
        elif not 30 <= volumes[-1][2] <= 50:
            failures.append(f"the fader ended at volume {volumes[-1][2]}, not about 40")
        if not knobs:
            failures.append("turning channel 2's first knob sent no control change 91 on channel 2")
        elif knobs[-1][2] < 20:
            failures.append(f"the knob ended at {knobs[-1][2]}, not about 30")
        # The knob just turned is the current control: Shift+Up adds 10 to it, Down then Ctrl+Up
        # moves to Ctrl2 below and adds 1 there.
        if knobs:
            before = len(messages(dump_file))
            z.focus(window)
            # One key at a time, each once the program has handled the one before (a busy
            # machine would otherwise find the mixer still at the knob's last step).
            for key in ("shift+Up", "Down", "ctrl+Up"):
                z.answers(window)
                keys(key)
            z.answers(window)
            sent = lambda: [m[1:] for m in messages(dump_file)[before:] if m[0] == 0xB1]  # noqa: E731
            want = [(91, min(127, knobs[-1][2] + 10)), (93, 1)]
            if z.wait_until(lambda: sent() == want, 10) is None:
                failures.append(f"Shift+Up, Down, Ctrl+Up sent {sent()} on channel 2, not {want}")
            # Down the strip past Ctrl3, Ctrl4, Ctrl5, MUTE, SOLO and Pan to the fader: Ctrl+Up
            # there raises the volume by one.
            elif volumes:
                before = len(messages(dump_file))
                for key in ["Down"] * 7 + ["ctrl+Up"]:
                    z.answers(window)
                    keys(key)
                z.answers(window)
                want = [(7, min(127, volumes[-1][2] + 1))]
                if z.wait_until(lambda: sent() == want, 10) is None:
                    failures.append(f"seven Downs and Ctrl+Up sent {sent()} on channel 2, not the fader's {want}")
                # Up to the pan knob, 44 to the left (four tens, four ones): its picture for 20, then
                # back to the centre.
                before = len(messages(dump_file))
                for key in ["Up"] + ["shift+Down"] * 4 + ["ctrl+Down"] * 4:
                    z.answers(window)
                    keys(key)
                z.answers(window)
                if z.wait_until(lambda: sent()[-1:] == [(10, 20)], 10) is None:
                    failures.append(f"the pan steps sent {sent()} on channel 2, not down to 20")
                elif not z.wait_until(lambda: knob_mark(window, top, 1, PAN_ROW, 20), 10):
                    failures.append("channel 2's pan knob at 20 does not show that value's picture")
                else:
                    read = status_reads(window, work, "Pan : L44")
                    if read is not None:
                        failures.append(f"with channel 2's pan knob at 20 the status line reads {read!r}, "
                                        "not 'Pan : L44'")
                p.window_shot(window, os.path.join(shots, "partblend_pan20.png"))
                for key in ["shift+Up"] * 4 + ["ctrl+Up"] * 4:
                    z.answers(window)
                    keys(key)
                z.answers(window)
                if z.wait_until(lambda: sent()[-1:] == [(10, 64)], 10) is None:
                    failures.append(f"the pan steps back sent {sent()} on channel 2, not up to 64")
        failures += play_muted(frame, window, top, dump_file, shots)
        # Playing reset the knob with the song's GM System On: turned again, it goes into the song.
        before = len(messages(dump_file))
        drag(window, kx, ky, ky - 30)
        turned = lambda: [m for m in messages(dump_file)[before:] if m[0] == 0xB1 and m[1] == 91]  # noqa: E731
        knobs = z.wait_until(turned, 5) and turned()
        if knobs:
            failures += inserted(work, frame, window, knobs[-1][2])
        else:
            failures.append("turning channel 2's first knob after playing sent nothing")
        failures += transmitted(env, window, synth, synth_file, dump_file, knobs[-1][2] if knobs else 40)
        failures += voice_list(window, top, dump_file, shots, "")
        # Opened again, the same window comes forward.
        known = z.shown()
        drum.p.key(frame, "alt+v")
        z.xdotool("key", "Down")
        z.xdotool("key", "Return")
        z.closed(z.shown() - known)
        windows = z.xdotool("search", "--onlyvisible", "--name", " : ")
        if len(windows) != 1:
            failures.append(f"View > MIDI Mixer again shows {len(windows)} plug-in windows, not the one")
        # File > Exit (the song unsaved since the undo): the mixer writes its settings back, with
        # the port it showed.
        failures += exit_without_saving(frame, program)
        code = program.returncode
        program = None
        settings = os.path.join(env["XDG_DATA_HOME"], "VELTRA", "MERLUNE Common", "PartBlender", "Ptmx.ini")
        if code != 0:
            failures.append(f"ZepMain ended with {code}")
        elif not os.path.exists(settings) or "OutPort=zepdump:input" not in open(settings).read():
            failures.append("the mixer's settings file does not name the port it showed")
        # In Japanese: the window and its set menu, for the screenshots.
        program = subprocess.Popen([zepmain, song], env=dict(env, ZEP_UI_LANG="ja", ZEP_ACP="932"),
                                   stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return failures + ["no frame titled by the file in Japanese"]
        z.painted(frame)
        window = drum.open_drum_from_view_menu(frame)
        if not window:
            return failures + ["View > MIDI Mixer opened no mixer window in Japanese"]
        z.xdotool("windowmove", "--sync", window, "0", "0")
        z.xdotool("windowsize", "--sync", window, "1000", "600")
        top = z.wait_until(lambda: pane_top(window, x), 20)
        p.window_shot(window, os.path.join(shots, "partblend_mixer_ja.png"))
        x0, y0, width, _ = p.geometry(window)
        known = z.shown()
        # The set menu button right of the set's name (pane columns 70-85, rows 4-19), the
        # master pane 90 pixels wide at the window's right edge.
        z.xdotool("mousemove", "--sync", str(x0 + width - 90 + 78), str(y0 + (top or 0) + 12))
        z.xdotool("click", "1")
        menus = z.wait_until(lambda: z.shown() - known, 10) or set()
        if not menus:
            failures.append("the set menu button opened no menu")
        z.screen_with_popups(os.path.join(shots, "partblend_set_menu_ja.png"))
        z.xdotool("key", "Escape")
        z.closed(menus)
        if top is not None:
            failures += [f + " in Japanese" for f in voice_list(window, top, dump_file, shots, "_ja")]
    finally:
        failures += z.end_jack_session(program, (synth, monitor, server), work)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
