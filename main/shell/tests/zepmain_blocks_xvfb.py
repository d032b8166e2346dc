#!/usr/bin/env python3
"""ZepMain on a private X server as a new user works on a csvmidi song's blocks from the menus:
Edit > All Blocks and Block > Un-mix Block part the two-channel block into one track a channel;
All Blocks and Block > Mix Block bring every note into one block again; Block > Rename Block
takes typed text (Delete in the field takes one character and leaves the blocks), kept in the
song file; Block > Create Link Block plays the block again after it and Convert to Normal keeps
those notes; Edit > Delete removes the selected blocks. After each step File > Save As writes a MIDI file, and midicsv shows
the notes where the step put them.

Arguments: ZepMain. A missing tool fails under CI=true, else skips (77).
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zepmain_xvfb import file_written, require, painted, private_session, wait_window  # noqa: E402
from zepmain_editing_xvfb import events, exit_without_saving, keys, menu, name_file, typed  # noqa: E402

# "Lead" plays on channels 1 and 3 (0 and 2 in the file), "Bass" on channel 2.
CSV = """0, 0, Header, 1, 3, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Lead"
2, 0, Note_on_c, 0, 60, 90
2, 480, Note_off_c, 0, 60, 0
2, 960, Note_on_c, 2, 67, 90
2, 1440, Note_off_c, 2, 67, 0
2, 1440, End_track
3, 0, Start_track
3, 0, Title_t, "Bass"
3, 480, Note_on_c, 1, 36, 90
3, 960, Note_off_c, 1, 36, 0
3, 960, End_track
0, 0, End_of_file
"""
NOTES = {(0, 60, "0"), (960, 67, "2"), (480, 36, "1")}


def notes_by_track(path):
    """{track: {(time at 480 a quarter, key, channel)}} of the file's note-ons."""
    rows, division = events(path)
    out = {}
    for track, t, kind, rest in rows:
        if kind == "Note_on_c" and int(rest[2]) > 0:
            out.setdefault(track, set()).add((t * 480 // division, int(rest[1]), rest[0]))
    return out


def main():
    zepmain = sys.argv[1]
    require("csvmidi", "midicsv", "xdotool")
    work, env = private_session(zepmain)
    song = os.path.join(work, "blocks.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    failures = []

    def save(name):
        path = os.path.join(work, name)
        if not name_file(frame, path, "alt+f", "a") or not file_written(path):
            failures.append(f"Save As wrote no {name}")
            return {}
        return notes_by_track(path) if name.endswith(".mid") else {}

    try:
        frame = wait_window("blocks.mid")
        if not frame:
            return ["no frame titled by the file"]
        painted(frame)

        # Un-mix: every track holds one channel, the notes are those of the file.
        menu(frame, "alt+e", "a", "Return")  # "All Blocks" before "Audio Plug-in Job"
        menu(frame, "alt+b", "u")
        tracks = save("unmixed.mid")
        if any(len({c for (_, _, c) in n}) != 1 for n in tracks.values()) or len(tracks) != 3:
            failures.append(f"after Un-mix the notes lie {tracks}")
        if set().union(*tracks.values()) != NOTES:
            failures.append(f"Un-mix changed the notes: {tracks}")

        # Mix: one track holds every note, each on its own channel still.
        menu(frame, "alt+e", "a", "Return")
        menu(frame, "alt+b", "x")
        tracks = save("mixed.mid")
        if list(tracks.values()) != [NOTES]:
            failures.append(f"after Mix the notes lie {tracks}")

        # Rename the one block: the typed text stays text; Delete in the field takes a character.
        menu(frame, "alt+e", "a", "Return")
        menu(frame, "alt+b", "r")  # "Rename Block", the one item of its letter
        typed("Bass")
        keys("Home", "Delete", "Return")
        tracks = save("renamed.mid")
        if list(tracks.values()) != [NOTES]:
            failures.append(f"typing a name changed the song: {tracks}")
        # A MIDI file keeps no block names: the song file does.
        save("renamed.amq")
        named = os.path.join(work, "renamed.amq")
        data = open(named, "rb").read() if os.path.exists(named) else b""
        if not any(re.search(rb"(?<!B)" + "ass".encode(code), data) for code in ("utf-8", "utf-16-le")):
            failures.append("the song file holds no block named \"ass\"")

        # Create Link Block: a link after the block plays its notes again, one block length on;
        # Convert to Normal makes it a block of its own with the same notes.
        menu(frame, "alt+e", "a", "Return")
        menu(frame, "alt+b", "l")
        linked = save("linked.mid")
        again = lambda got: (len(got) == 2 * len(NOTES) and NOTES <= got and
                             len({t2 - t for (t2, n2, c2) in got - NOTES for (t, n, c) in NOTES if (n, c) == (n2, c2)}) == 1
                             and min(t for (t, _, _) in got - NOTES) > 0)
        if len(linked) != 1 or not again(next(iter(linked.values()))):
            failures.append(f"after Create Link Block the notes lie {linked}")
        menu(frame, "alt+e", "a", "Return")
        menu(frame, "alt+b", "n")
        normal = save("normal.mid")
        if normal != linked:
            failures.append(f"Convert to Normal changed the notes: {normal}, linked {linked}")

        # Edit > Delete with the blocks selected: no note is left.
        menu(frame, "alt+e", "a", "Return")
        menu(frame, "alt+e", "d")
        tracks = save("deleted.mid")
        if tracks:
            failures.append(f"Edit > Delete left {tracks}")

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
