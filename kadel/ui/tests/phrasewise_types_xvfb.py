#!/usr/bin/env python3
"""ZepMain itself on a private X server (run under testing/xvfb.sh), one session per preset type:
a csvmidi-made song, its block chosen, View > Phrasewise, the instrument and type picked with
their menu buttons, the run button pressed, File > Save As, and midicsv reads what the type did:
- Check (rule text): every velocity 20 up and every length halved, nothing random; in a
  session of its own Edit > Undo right after the run gives the phrase back exactly;
- Piano Pedal: the sustain pedal (controller 64) pressed and let go around the chords;
- Guitar Strum: a chord's notes start one after another, string by string;
- Guitar Vibrato: the long notes get pitch bends from the library's curve, their keys stay.
Screenshots of the panel after each pick go to the screenshot folder.

Arguments: ZepMain, the screenshot folder, the language ("en" or "ja"). A missing tool fails
under CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "main", "shell", "tests"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zepmain_xvfb as z  # noqa: E402  (the shell's helpers for private sessions and screenshots)
import phrasewise_xvfb as p  # noqa: E402  (the panel's places, Save As, the guitar phrase)


def song_csv(title, notes):
    """A song of 480 ticks to the quarter: the conductor, then one track of (time, key, velocity,
    length) notes on channel 0."""
    end = max(t + d for t, _, _, d in notes)
    lines = ["0, 0, Header, 1, 2, 480", "1, 0, Start_track", "1, 0, Tempo, 500000",
             "1, 0, Time_signature, 4, 2, 24, 8", f"1, {end}, End_track", "2, 0, Start_track", f'2, 0, Title_t, "{title}"']
    events = []
    for t, k, v, d in notes:
        events.append((t, 1, f"2, {t}, Note_on_c, 0, {k}, {v}"))
        events.append((t + d, 0, f"2, {t + d}, Note_off_c, 0, {k}, 0"))
    lines += [e for _, _, e in sorted(events)]
    lines += [f"2, {end}, End_track", "0, 0, End_of_file"]
    return "\n".join(lines) + "\n"


PHRASE = [(0, 60, 90, 480), (480, 62, 80, 480), (960, 64, 70, 480), (1440, 65, 60, 480)]
CHORDS = [(t, k, 80, 900) for t in (0, 960, 1920, 2880) for k in ((48, 52, 55) if t % 1920 == 0 else (53, 57, 60))]
STRUM = [(t, k, 90, 900) for t in (0, 960) for k in (40, 47, 52, 56, 59, 64)]
LONG = [(0, 60, 90, 1800), (1920, 64, 90, 1800)]


def midi_rows(path):
    text = subprocess.run(["midicsv", path], capture_output=True, text=True, check=True).stdout
    return [[f.strip() for f in line.split(",")] for line in text.splitlines()]


def notes_of(path):
    """The (start, key, velocity, length) of each note, in ticks at 480 to the quarter (the
    program saves at its own division)."""
    rows = midi_rows(path)
    division = int([f for f in rows if len(f) > 5 and f[2] == "Header"][0][5])
    open_notes, notes = {}, []
    for f in rows:
        if len(f) < 6 or f[2] not in ("Note_on_c", "Note_off_c"):
            continue
        t, ch, k, v = int(f[1]) * 480 // division, int(f[3]), int(f[4]), int(f[5])
        if f[2] == "Note_on_c" and v > 0:
            open_notes[(ch, k)] = (t, v)
        elif (ch, k) in open_notes:
            start, vel = open_notes.pop((ch, k))
            notes.append((start, k, vel, t - start))
    return sorted(notes)


def check_accent(path):
    # The program's default preferences level the velocities at 64 before the rules add 20;
    # the lengths are halved; nothing is random.
    got = notes_of(path)
    want = [(t, k, 84, d // 2) for t, k, _, d in PHRASE]
    return [] if got == want else [f"the check type wrote {got}, not {want}"]


def check_pedal(path):
    pedal = [int(f[5]) for f in midi_rows(path) if len(f) >= 6 and f[2] == "Control_c" and int(f[4]) == 64]
    if not any(v >= 64 for v in pedal) or not any(v < 64 for v in pedal):
        return [f"the pedal type wrote controller 64 values {pedal}"]
    return []


def check_strum(path):
    # The second chord's notes (the first, at the song's start, cannot start earlier than 0).
    second = sorted(t for t, _, _, _ in notes_of(path) if 480 <= t < 1440)
    if len(second) != 6 or len(set(second)) < 4:
        return [f"the strum type started the second chord's notes at {second}"]
    return []


def bends_of(path):
    """The (time, value) of each pitch bend, times in ticks at 480 to the quarter."""
    rows = midi_rows(path)
    division = int([f for f in rows if len(f) > 5 and f[2] == "Header"][0][5])
    return [(int(f[1]) * 480 // division, int(f[4])) for f in rows if len(f) >= 5 and f[2] == "Pitch_bend_c"]


def check_vibrato(path):
    notes = notes_of(path)
    keys = [k for _, k, _, _ in notes]
    bends = bends_of(path)
    failures = []
    if keys != [60, 64]:
        failures.append(f"the vibrato type changed the keys to {keys}")
    if len(bends) < 10:
        failures.append(f"the vibrato type wrote {len(bends)} pitch bends")
    # The library's curve over each long note: the pitch slides up from below onto the note, then
    # swings up and down around the centre, over and over and wider and wider, and is left on
    # the centre.
    for start, key, _, length in notes:
        values = [v for t, v in bends if start <= t < start + length]
        on = values.index(8192) if 8192 in values else len(values)
        slide, swing = values[:on + 1], [v - 8192 for v in values[on:] if v != 8192]
        turns = sum(1 for a, b in zip(swing, swing[1:]) if (a > 0) != (b > 0))
        half = len(swing) // 2
        if not slide or slide[0] >= 8192 or slide != sorted(slide):
            failures.append(f"the bends over note {key} do not slide up onto it: {values}")
        elif turns < 4 or max(map(abs, swing[half:])) <= max(map(abs, swing[:half])):
            failures.append(f"the bends over note {key} do not swing ever wider around it: {values}")
    if bends and bends[-1][1] != 8192:
        failures.append(f"the vibrato left the pitch bent at {bends[-1][1]}")
    return failures


def check_undone(path):
    # Edit > Undo straight after the run gives the phrase back note for note.
    got = notes_of(path)
    return [] if got == sorted(PHRASE) else [f"after Undo the song holds {got}, not {sorted(PHRASE)}"]


# Name, track title, notes, picks (menu button x in the frame, Down presses), check; the
# "undo" session takes the run back with Edit > Undo before it saves.
SESSIONS = [
    ("check", "Guitar", PHRASE, [(166, 5)], check_accent),
    ("undo", "Guitar", PHRASE, [(166, 5)], check_undone),
    ("pedal", "Piano", CHORDS, [(166, 2)], check_pedal),
    ("strum", "Guitar", STRUM, [(526, 2)], check_strum),
    ("vibrato", "Guitar", LONG, [(526, 3)], check_vibrato),
]


def session(zepmain, shots, language, name, title, notes, picks, check):
    work, program = p.start(zepmain, "ja" if language == "ja" else "", song_csv(title, notes))
    try:
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        panel = p.open_panel(frame)
        if not panel:
            return ["View > Phrasewise opened no window"]
        if not z.painted(panel):
            return ["the articulation window did not draw"]
        z.settled(panel)
        x, y = p.position(panel)
        for button_x, downs in picks:
            if not p.pick(panel, x, y, button_x, downs):
                return ["a menu button showed no menu"]
        # The picks leave the panel over the song's window, and the screen shows it there.
        z.settled(panel)
        if not p.on_top(panel, frame):
            return ["the song's window came up over the panel after the picks"]
        w, h, rows = z.window_area(panel)
        z.write_png(w, h, rows, os.path.join(shots, f"phrasewise-type-{name}-{language}.png"))
        before = z.visible()
        z.xdotool("mousemove", str(x + 598), str(y + 49), "click", "1")  # the run button
        progress = z.new_window(before, 30)
        if progress and not z.gone(progress, 120):
            return ["the progress dialog stayed after two minutes"]
        z.settled(frame)
        if name == "undo":
            menus = z.open_menu(frame, "alt+e")
            z.xdotool("key", "Return")
            z.closed(menus)
            z.settled(frame)
        saved = os.path.join(work, "saved.mid")
        if not p.save_as(frame, saved):
            return ["Save As wrote no file after the run"]
        return check(saved)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    zepmain, shots, language = sys.argv[1], sys.argv[2], sys.argv[3]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo")
    os.makedirs(shots, exist_ok=True)
    failures = []
    for name, title, notes, picks, check in SESSIONS:
        failures += [f"{language} {name}: {f}" for f in session(zepmain, shots, language, name, title, notes, picks, check)]
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
