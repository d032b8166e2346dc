#!/usr/bin/env python3
"""Setup > MIDI > Device in ZepMain with a JACK MIDI port made after the program started: ZepMain
on a private X server (run under testing/xvfb.sh) and a private `jackd -d dummy`, a new user's
empty profile and home. ZepMain opens a csvmidi song; then the MIDI recorder starts; the device page
lists its port, the user chooses it alone under Out and confirms; the song's tracks keep the port
they had, now closed, so the user points each at the new one from its Port cell; Space: the
monitor hears the song's note-ons in order with their channels and velocities. ZepMain started
again opens the port from the profile and the song plays to it without the page.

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
from zepmain_xvfb import end_jack_session  # noqa: E402
from zepmain_editing_xvfb import exit_without_saving, keys, window_shot  # noqa: E402
from zepmain_settings_xvfb import open_setup_item  # noqa: E402

# One note a beat on three channels (1, 2 and 10 to the user), each with its own velocity.
CSV = """0, 0, Header, 1, 4, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Note_on_c, 0, 60, 90
2, 240, Note_off_c, 0, 60, 0
2, 1440, Note_on_c, 0, 64, 80
2, 1680, Note_off_c, 0, 64, 0
2, 1920, End_track
3, 0, Start_track
3, 0, Title_t, "Bass"
3, 480, Note_on_c, 1, 36, 70
3, 720, Note_off_c, 1, 36, 0
3, 1920, End_track
4, 0, Start_track
4, 0, Title_t, "Drums"
4, 960, Note_on_c, 9, 38, 100
4, 1200, Note_off_c, 9, 38, 0
4, 1920, End_track
0, 0, End_of_file
"""
EXPECTED = [(0x90, 60, 90), (0x91, 36, 70), (0x99, 38, 100), (0x90, 64, 80)]
WHITE, CURRENT = (255, 255, 255), (45, 185, 160)


def is_highlight(p):
    r, g, b = p
    return b > 150 and r < 120 and b - r > 60


def out_entries(sheet):
    """The Out list's entries from the top, as (centre y, chosen) in the sheet's coordinates,
    with the list's middle x; (None, []) when the list is not found. The list is the right one of
    the two white list boxes side by side in the page's middle third (read on a row that no
    entry's text crosses); its rows are as tall as a chosen entry's band of the selection colour."""
    width, height, rows = z.window_area(sheet)
    pixel = lambda x, y: tuple(rows[y][3 * x:3 * x + 3])  # noqa: E731

    def white_runs(y):
        runs, start = [], None
        for x in range(width):
            white = pixel(x, y) == WHITE
            if white and start is None:
                start = x
            elif not white and start is not None:
                if x - start > width // 3:
                    runs.append((start, x - 1))
                start = None
        return runs

    # The row where the right list shows widest: one below its entries.
    runs = max((r for r in map(white_runs, range(height // 3, 2 * height // 3)) if len(r) >= 2),
               key=lambda r: r[-1][1] - r[-1][0], default=[])
    if len(runs) < 2:
        return None, []
    left, right = runs[-1]
    inside = {y for y in range(height) if pixel(left + 1, y) == WHITE or is_highlight(pixel(left + 1, y))}
    chosen = sorted(y for y in inside if is_highlight(pixel(left + 1, y)))
    if not chosen:
        return None, []
    # The first chosen entry's band gives the row height and the rows' places; the list's
    # inside begins above it.
    pitch = 1
    while chosen[0] + pitch in chosen:
        pitch += 1
    top = chosen[0]
    while top - 1 in inside:
        top -= 1
    first = chosen[0] - (chosen[0] - top) // pitch * pitch
    entries = []
    for k in range(64):
        band = range(first + k * pitch, first + (k + 1) * pitch)
        if band[-1] >= height or band[0] not in inside:
            break
        lit = sum(is_highlight(pixel(left + 1, y)) for y in band) > pitch // 2
        text = any(sum(pixel(x, y)) < 300 for y in band for x in range(left + 2, right - 2))
        if not (lit or text):
            break
        entries.append((band[0] + pitch // 2, lit))
    return (left + right) // 2, entries


def choose_only_jack_port(sheet, shots):
    """The JACK port, the entry before the two loopbacks, alone chosen under Out. What went
    wrong, or None."""
    x, entries = out_entries(sheet)
    window_shot(sheet, os.path.join(shots, "midi_device_list.png"))
    if x is None or len(entries) < 3:
        return f"the Out list shows {entries}, not the JACK port and the two loopbacks"
    for y, chosen in entries:
        if chosen:  # a click turns a chosen entry off
            z.xdotool("mousemove", "--window", sheet, str(x), str(y), "click", "1")
    z.xdotool("mousemove", "--window", sheet, str(x), str(entries[-3][0]), "click", "1")
    wanted = [i == len(entries) - 3 for i in range(len(entries))]
    if not z.wait_until(lambda: [c for _, c in out_entries(sheet)[1]] == wanted, 20):
        return f"after the clicks the Out list reads {out_entries(sheet)[1]}, not only its JACK port chosen"
    window_shot(sheet, os.path.join(shots, "midi_device_jack.png"))
    return None


def current_track_row(frame):
    """The current track's row in the track list, drawn in its colour: (left, top, right,
    bottom) in the frame's coordinates, or None."""
    width, height, rows = z.window_area(frame)
    band = []
    for y in range(height):
        xs = [x for x in range(width // 2) if tuple(rows[y][3 * x:3 * x + 3]) == CURRENT]
        if len(xs) > width // 8:
            band.append((y, xs[0], xs[-1]))
    if not band:
        return None
    return min(b[1] for b in band), band[0][0], max(b[2] for b in band), band[-1][0]


def point_tracks_at_jack_port(frame, tracks, shots):
    """Each track's Port cell clicked (the rows below the current first track's, as tall as
    it) and the one port its menu offers chosen. What went wrong, or None."""
    z.focus(frame)
    first = z.wait_until(lambda: current_track_row(frame), 20)
    if not first:
        return "no current track drawn"
    left, top, right, bottom = first
    pitch = bottom - top + 2  # the band, and the lines between the rows
    for n in range(tracks):
        menus = z.shown()
        y = top + n * pitch + (bottom - top) // 2
        z.xdotool("mousemove", "--window", frame, str(left + (right - left) * 46 // 100), str(y), "click", "1")
        if not z.wait_until(lambda: z.shown() - menus, 20):
            return f"a click on track {n + 1}'s port opened no menu"
        if n == 0:
            z.screenshot(os.path.join(shots, "midi_device_track_port.png"))
        keys("Down", "Return")
        z.closed(z.shown() - menus, 20)
    return None


def play_heard(frame, dump_file):
    """Space from the song's start: the note-ons the monitor hears from then."""
    before = len(note_ons(dump_file))
    z.focus(frame)
    keys("ctrl+KP_Decimal")
    z.answers(frame)  # at the start before Space plays
    keys("space")
    if z.wait_until(lambda: len(note_ons(dump_file)) - before >= len(EXPECTED), 30):
        time.sleep(0.5)
    keys("space")
    return note_ons(dump_file)[before:]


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
        song = os.path.join(work, "song.mid")
        with open(os.path.join(work, "song.csv"), "w") as f:
            f.write(CSV)
        subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame or not z.painted(frame):
            return ["no frame titled by the file"]
        # The monitor's port comes after the program has listed the server's.
        dump, dump_file = z.midi_dump(env, work)
        if not dump:
            return ["the MIDI recorder made no port"]
        # Setup > MIDI > Device (the first item of the first popup).
        open_setup_item(frame, 0, ("Return", "Return"))
        sheet = z.wait_window("MIDI", 20)
        if not sheet:
            return ["Setup > MIDI > Device opened no sheet"]
        z.painted(sheet)
        problem = choose_only_jack_port(sheet, shots)
        if problem:
            return [problem]
        z.focus(sheet)
        keys("Return")
        if not z.gone(sheet):
            return ["Return did not close the MIDI sheet"]
        # The song's tracks keep the port they had (now closed): the user points them at the new one.
        problem = point_tracks_at_jack_port(frame, 3, shots)
        if problem:
            return [problem]
        heard = play_heard(frame, dump_file)
        if heard != EXPECTED:
            failures.append(f"after the page the monitor heard {heard}, not {EXPECTED}")
        ended = exit_without_saving(frame, program)
        if ended:
            return failures + ended
        # Started again: the profile opens the port, no page needed.
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame or not z.painted(frame):
            return failures + ["the second start showed no frame"]
        heard = play_heard(frame, dump_file)
        if heard != EXPECTED:
            failures.append(f"started again the program sounded {heard} on the monitor, not {EXPECTED}")
    finally:
        failures += end_jack_session(program, (dump, server), work, may_have_ended=True)
    return failures


if __name__ == "__main__":
    z.report(main())
