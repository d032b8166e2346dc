#!/usr/bin/env python3
"""The track window's audition tool heard on a JACK MIDI port: ZepMain on a private X server
(run under testing/xvfb.sh) and a private `jackd -d dummy`, its MIDI output to the MIDI recorder.
The user selects the Piano block alone, takes Audition from the block area's context menu and
clicks in the block before its third note: the Piano's notes from there are heard, on their
channel, and nothing of the Bass track; a left click ends it. Played from the start afterwards,
both tracks sound again: the audition gave every block and track its mute back.

Arguments: ZepMain, the screenshot folder and, optionally, "jack": the profile then plays the
audio through the JACK driver on the same server, as a first start does when a server answers,
and after the audition Setup > Audio > Device is confirmed three times while the song plays: the
program stays up, and the song played from the start afterwards sounds both tracks again.
A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "../../../plugins/playdeck/tests"))
import zepmain_xvfb as z  # noqa: E402
from zepmain_editing_xvfb import keys  # noqa: E402
from playdeck_xvfb import dump_bytes  # noqa: E402
from zepmain_bars_xvfb import AUDIO_SETUP  # noqa: E402
from zepmain_settings_xvfb import confirm, open_setup_item  # noqa: E402

# Two measures of 4/4 at 480 a quarter, 120 a minute: the Piano (channel 1) and the Bass
# (channel 2) each play a note every half measure.
CSV = """0, 0, Header, 1, 3, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Note_on_c, 0, 60, 90
2, 240, Note_off_c, 0, 60, 0
2, 960, Note_on_c, 0, 62, 91
2, 1200, Note_off_c, 0, 62, 0
2, 1920, Note_on_c, 0, 64, 92
2, 2160, Note_off_c, 0, 64, 0
2, 2880, Note_on_c, 0, 65, 93
2, 3120, Note_off_c, 0, 65, 0
2, 3840, End_track
3, 0, Start_track
3, 0, Title_t, "Bass"
3, 0, Note_on_c, 1, 36, 80
3, 240, Note_off_c, 1, 36, 0
3, 960, Note_on_c, 1, 38, 81
3, 1200, Note_off_c, 1, 38, 0
3, 1920, Note_on_c, 1, 40, 82
3, 2160, Note_off_c, 1, 40, 0
3, 2880, Note_on_c, 1, 41, 83
3, 3120, Note_off_c, 1, 41, 0
3, 3840, End_track
0, 0, End_of_file
"""
SELECTED = (0, 255, 213)


def note_ons(path):
    """(status, key, velocity) of every note-on the monitor heard."""
    heard = []
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                m = dump_bytes(line)
                if len(m) >= 3 and m[0] & 0xF0 == 0x90 and m[2] > 0:
                    heard.append(tuple(m[:3]))
    return heard


def selected_bands(frame):
    """The blocks drawn selected in the block area, top to bottom, as (left, top, right, bottom)
    in the frame's coordinates: runs of rows holding the selection colour right of the track
    columns."""
    width, height, rows = z.window_area(frame)
    bands, current = [], None
    for y in range(60, height - 20):
        xs = [x for x in range(width // 3, width - 20) if tuple(rows[y][3 * x:3 * x + 3]) == SELECTED]
        if xs and current is None:
            current = [min(xs), y, max(xs), y]
        elif xs:
            current[0], current[2], current[3] = min(current[0], min(xs)), max(current[2], max(xs)), y
        elif current is not None:
            bands.append(tuple(current))
            current = None
    if current is not None:
        bands.append(tuple(current))
    return bands


def click(frame, x, y, button="1"):
    z.xdotool("mousemove", "--window", frame, str(x), str(y))
    time.sleep(0.2)
    z.xdotool("click", button)
    time.sleep(0.4)


def heard_after(dump_file, before, count, settle, timeout=30.0):
    """The note-ons after the first `before`, once `count` came (or the time ran out) and `settle`
    seconds more passed."""
    if z.wait_until(lambda: len(note_ons(dump_file)) - before >= count, timeout):
        time.sleep(settle)
    return note_ons(dump_file)[before:]


def audition(frame, dump_file, shots):
    """What went wrong, as a list."""
    z.focus(frame)
    keys("ctrl+a")
    bands = z.wait_until(lambda: (lambda b: b if len(b) == 2 else None)(selected_bands(frame)), 20)
    if not bands:
        return [f"Edit > All Blocks drew {selected_bands(frame)} selected, not the two tracks' blocks"]
    piano, bass = bands
    # A click past the song's end clears the selection, a click on the Piano block selects it.
    click(frame, piano[2] + 60, (piano[1] + piano[3]) // 2)
    click(frame, piano[0] + 6, (piano[1] + piano[3]) // 2)
    only = z.wait_until(lambda: (lambda b: b if len(b) == 1 else None)(selected_bands(frame)), 20)
    if not only or abs(only[0][1] - piano[1]) > 2:
        return [f"a click on the Piano block left {selected_bands(frame)} selected"]
    # The context menu's tools end with Audition, before the three job and effect popups.
    menus = z.shown()
    click(frame, piano[0] + 6, (piano[1] + piano[3]) // 2, "3")
    if not z.wait_until(lambda: z.shown() - menus, 20):
        return ["a right click on the block opened no menu"]
    keys("Up", "Up", "Up", "Up")
    z.screenshot(os.path.join(shots, "block_menu_audition.png"))
    keys("Return")
    if not z.closed(z.shown() - menus, 20):
        return ["the context menu stayed open"]
    # Three eighths into the block: past the Piano's second note, before its third.
    x = piano[0] + (piano[2] - piano[0]) * 3 // 8
    before = len(note_ons(dump_file))
    click(frame, x, (piano[1] + piano[3]) // 2)
    heard = heard_after(dump_file, before, 2, 1.5)
    z.screenshot(os.path.join(shots, "block_audition.png"))
    click(frame, x, (piano[1] + piano[3]) // 2)  # the left button ends the audition
    failures = []
    if heard != [(0x90, 64, 92), (0x90, 65, 93)]:
        failures.append(f"the audition from the click sounded {heard}, not the Piano's 64 and 65 on channel 1 alone")
    # From the start again, everything plays: the flags are back.
    failures += both_tracks_from_the_start(frame, dump_file, "after the audition")
    return failures


def play_from_the_start(frame, dump_file):
    """Space from the song's start; the count of note-ons the monitor had heard before it. Each key
    goes once the program has handled what came before (the click that ended the audition, a
    dialog, then the move to the start). The count is taken before the key: on the JACK driver's
    clock the notes at the start are out within a cycle, before xdotool has returned."""
    z.focus(frame)
    z.answers(frame)
    keys("ctrl+KP_Decimal")
    z.answers(frame)
    before = len(note_ons(dump_file))
    keys("space")
    return before


def both_tracks_from_the_start(frame, dump_file, when):
    """Space from the song's start sounds the first two notes of both tracks, as a list of what
    went wrong."""
    heard = heard_after(dump_file, play_from_the_start(frame, dump_file), 4, 0.3)
    keys("space")
    if not {(0x90, 60, 90), (0x91, 36, 80), (0x90, 62, 91), (0x91, 38, 81)} <= set(heard):
        return [f"played from the start {when} the song sounded {heard}, not both tracks"]
    return []


def device_ok_while_playing(frame, dump_file, program):
    """Setup > Audio > Device confirmed three times, each while the song plays: the page lets the
    song's audio go and opens the device again. What went wrong, as a list."""
    for n in range(3):
        # From the start each time: the sheet stops the song where it was, and it is short.
        before = play_from_the_start(frame, dump_file)
        if not z.wait_until(lambda: len(note_ons(dump_file)) > before, 20):
            return [f"Space before the audio sheet's opening {n + 1} played nothing"]
        open_setup_item(frame, 1, ("Return", "Return"))
        problems = confirm("Audio", ("Return",), "the audio sheet")
        if program.poll() is not None:
            return [f"ZepMain ended at the audio sheet's OK {n + 1} while the song played"]
        if problems:
            return problems
        if z.wait_window("Setting Error", 1):
            return [f"OK on the audio sheet ({n + 1}) reported a setting error"]
    return both_tracks_from_the_start(frame, dump_file, "after the audio sheet's OKs")


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    jack_audio = sys.argv[3:] == ["jack"]
    z.require("csvmidi", "xdotool", "xwininfo", "jackd", "jack_lsp")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    failures = []
    server = dump = program = None
    try:
        server, dump, dump_file = z.midi_monitor(env, work)
        if not server:
            return ["no JACK server came up"]
        if jack_audio:
            with open(os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg"), "a") as f:
                f.write(AUDIO_SETUP.replace("REGEDIT4\n", ""))
        song = os.path.join(work, "song.mid")
        with open(os.path.join(work, "song.csv"), "w") as f:
            f.write(CSV)
        subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        z.xdotool("windowmove", "--sync", frame, "0", "0")
        z.xdotool("windowsize", "--sync", frame, "1100", "700")
        if not z.painted(frame):
            return ["the frame was never drawn"]
        failures += audition(frame, dump_file, shots)
        if jack_audio and not failures:
            failures += device_ok_while_playing(frame, dump_file, program)
    finally:
        failures += z.end_jack_session(program, (dump, server), work)
    return failures


if __name__ == "__main__":
    z.report(main())
