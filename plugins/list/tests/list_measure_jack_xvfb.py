#!/usr/bin/env python3
"""Measure play in the event list heard on a JACK MIDI port: ZepMain on a private X server (run
under testing/xvfb.sh) with a private registry and a private `jackd -d dummy`, its MIDI output to
the MIDI recorder. Measure play has no key of its own: the user gives it one in the list's
Setup > Shortcut Key (Location > Measure Play), puts the cursor on the row of the second
measure's last beat and presses the key: the whole second measure is heard from its first beat,
nothing of the first or the third, and the song stops at the bar line, so the same key plays the
measure again.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(HERE, "../../../plugins/playdeck/tests"))
sys.path.insert(0, os.path.join(HERE, "../../../plugins/piano/tests"))
import zepmain_xvfb as z  # noqa: E402
from list_xvfb import open_list, start_on_song  # noqa: E402
import playdeck_xvfb as jack  # noqa: E402
from piano_jack_xvfb import key_to_measure_play  # noqa: E402
from piano_xvfb import geometry  # noqa: E402

# 4/4 at 120 a minute, 480 ticks a quarter: 60 in the first measure; 64 on the second's second
# beat and 65 on its fourth (the cursor's row); 67 on the third's fourth beat, a second and a
# half after the bar line where measure play stops.
CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Note_on_c, 0, 60, 90
2, 240, Note_off_c, 0, 60, 0
2, 2400, Note_on_c, 0, 64, 90
2, 2640, Note_off_c, 0, 64, 0
2, 3360, Note_on_c, 0, 65, 90
2, 3600, Note_off_c, 0, 65, 0
2, 5280, Note_on_c, 0, 67, 90
2, 5520, Note_off_c, 0, 67, 0
2, 5760, End_track
0, 0, End_of_file
"""
KEY = "ctrl+shift+F12"


def open_key_dialog(listed, shots):
    """Setup > Shortcut Key... (its mnemonic S) from the list's own menu bar, Setup clicked as a
    user does: the dialog, or None."""
    z.focus(listed)
    x0, y0, _, _ = geometry(listed)
    before = z.visible()
    menus_before = z.shown()
    z.xdotool("mousemove", "--sync", str(x0 + 128), str(y0 + 11), "click", "1")
    menus = z.wait_until(lambda: z.shown() - menus_before, 10)
    if not menus:
        z.screenshot(os.path.join(shots, "list_no_setup_menu.png"))
        return None
    z.xdotool("key", "s")
    z.closed(menus)
    box = z.new_window(before)
    if not box:
        z.screenshot(os.path.join(shots, "list_no_key_dialog.png"))
    return box


def press_and_hear(listed, dump_file, count, seconds):
    """The measure play key pressed in the list: whether the monitor has heard `count` notes in
    all within `seconds` after it."""
    z.focus(listed)
    z.xdotool("key", KEY)
    return z.wait_until(lambda: len(jack.note_ons(dump_file)) >= count or None, seconds)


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
        program = start_on_song(zepmain, env, work, CSV)
        listed, problem = open_list()
        if problem:
            return [problem]
        box = open_key_dialog(listed, shots)
        if not box:
            return ["Setup > Shortcut Key opened no dialog in the list"]
        problem = key_to_measure_play(box, KEY, os.path.join(shots, "list_measure_play_key.png"))
        if problem:
            return [problem]
        # Down three rows to 65, each note sounded by the monitor as the cursor lands on it.
        z.focus(listed)
        for count in (1, 2, 3):
            z.xdotool("key", "Down")
            if not z.wait_until(lambda: len(jack.note_ons(dump_file)) >= count or None, 20):
                return [f"the cursor's row {count} sounded nothing: {jack.note_ons(dump_file)}"]
        before = len(jack.note_ons(dump_file))
        # Under load a key can reach the list before it has the keyboard again, and a note can
        # fall in a cycle the recorder missed: the key is pressed again until the measure is
        # heard. While the song runs a press is refused, so no press starts a second play early.
        first = z.wait_until(lambda: press_and_hear(listed, dump_file, before + 2, 4.0), 60)
        z.screenshot(os.path.join(shots, "list_measure_play.png"))
        if not first:
            return [f"measure play sounded {jack.note_ons(dump_file)[before:]}, not the measure's two notes"]
        # Once measure play has stopped the song at the bar line, the key plays the measure again.
        again = z.wait_until(lambda: press_and_hear(listed, dump_file, before + 3, 0.3), 40)
        heard = jack.note_ons(dump_file)[before:]
        if not again:
            failures.append(f"measure play did not stop for the key to play it again: heard {heard}")
        elif set(heard) != {64, 65}:
            failures.append(f"measure play sounded {heard}, not the second measure's 64 and 65 alone")
    finally:
        failures += z.end_jack_session(program, (dump, server), work)
    return failures


if __name__ == "__main__":
    z.report(main())
