#!/usr/bin/env python3
"""The list's monitor heard on a JACK MIDI port: ZepMain on a private X server (run under
testing/xvfb.sh) with a private registry (the list registered by zepregsvr) and a private
`jackd -d dummy`, its MIDI output to the MIDI recorder. View > List on the song's MIDI block; the
cursor moved down onto the first note sounds it on its channel, and its note-off follows once
the note's length has passed (a quarter at 120 a minute: half a second); the next note moved
onto sounds in its turn, and so does the exclusive message after it, whole.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(HERE, "../../../plugins/playdeck/tests"))
import zepmain_xvfb as z  # noqa: E402
from list_xvfb import open_list, start_on_song  # noqa: E402
from playdeck_xvfb import dump_bytes  # noqa: E402

CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, End_track
2, 0, Start_track
2, 0, Note_on_c, 2, 60, 90
2, 480, Note_off_c, 2, 60, 0
2, 960, Note_on_c, 2, 64, 70
2, 1200, Note_off_c, 2, 64, 0
2, 1440, System_exclusive, 5, 126, 127, 9, 1, 247
2, 1920, End_track
0, 0, End_of_file
"""
RATE = 48000  # the private server's frames a second


def heard(path):
    """(frame time, status, key, velocity) of each note message the monitor heard."""
    out = []
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                m = dump_bytes(line)
                head = line.partition(":")[0].strip()
                if len(m) >= 3 and m[0] & 0xE0 == 0x80 and head.isdigit():
                    out.append((int(head), m[0], m[1], m[2]))
    return out


def exclusive(path):
    """The system exclusive messages the monitor heard, each its bytes."""
    out = []
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                m = dump_bytes(line)
                if m and m[0] == 0xF0:
                    out.append(m)
    return out


def keys(*names):
    for name in names:
        z.xdotool("key", name)


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwininfo", "jackd", "jack_lsp")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    failures = []
    server = dump = program = None
    try:
        server, dump, dump_file = z.midi_monitor(env, work)
        if not server:
            return ["no JACK server came up"]
        program = start_on_song(zepmain, env, work, CSV)
        listed, problem = open_list()
        if problem:
            return [problem]
        z.focus(listed)
        keys("Down")
        first = z.wait_until(lambda: (lambda h: h if len(h) >= 2 else None)(heard(dump_file)), 20)
        z.screenshot(os.path.join(shots, "list_monitor.png"))
        if not first:
            return [f"the cursor on the first note sounded {heard(dump_file)}, not its note and note-off"]
        on, off = first[0], first[1]
        if on[1:] != (0x92, 60, 90):
            failures.append(f"the first note sounded as {on[1:]}, not 92 3C 5A on channel 3")
        if off[1] & 0xF0 != 0x80 and not (off[1] & 0xF0 == 0x90 and off[3] == 0) or off[2] != 60:
            failures.append(f"the message after the note is {off[1:]}, not its note-off")
        elif off[0] - on[0] < RATE * 45 // 100:
            failures.append(f"the note-off came {(off[0] - on[0]) * 1000 // RATE} ms after the note, before its length")
        keys("Down")
        second = z.wait_until(lambda: (lambda h: h if len(h) >= 3 else None)(heard(dump_file)), 20)
        if not second or second[2][1:] != (0x92, 64, 70):
            failures.append(f"the cursor on the second note sounded {heard(dump_file)[2:]}, not 92 40 46")
        keys("Down")
        message = z.wait_until(lambda: exclusive(dump_file), 20)
        if message != [[0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7]]:
            failures.append(f"the cursor on the exclusive row sounded {message}, not F0 7E 7F 09 01 F7")
    finally:
        failures += z.end_jack_session(program, (dump, server), work)
    return failures


if __name__ == "__main__":
    z.report(main())
