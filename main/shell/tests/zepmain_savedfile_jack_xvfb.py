#!/usr/bin/env python3
"""What a user saves comes back whole, on a new user's desktop (a private X server run under
testing/xvfb.sh, openbox, a private `jackd -d dummy`, an empty home and profile, every module
registered) with the tree's MIDI recorder on MIDI out 0: a General MIDI file of two tracks (a
piano and a bass, each with its program) opens and Space plays it to the recorder. File > Save
As, the dialog on the MIDI file type, a name typed without an extension: the file written is
<name>.mid. The program ended and started on that file, Space: the recorder hears the same
notes. The audio mixer's CH1 and CH2 made a pair and fxecho chosen for CH1's first insert; saved
as a MIDI file again, File > Close asks to save (answered Cancel): the file holds nothing of the
mixer's. File > Save As with "Song Files" chosen and a bare name: <name>.amq, a compound file. Started on it,
Space: the recorder hears the notes again, and the mixer, open when the song was saved, opens
again by itself and shows fxecho on CH1's first insert.
Screenshots of each step go to the folder given.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "../../../plugins/waveblend/tests"))
sys.path.insert(0, os.path.join(HERE, "../../../plugins/piano/tests"))
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402
import waveblend_close_jack_xvfb as close  # noqa: E402
import waveblend_jack_xvfb as mix  # noqa: E402
from zepmain_audition_jack_xvfb import note_ons  # noqa: E402
from zepmain_desktop_jack_xvfb import desktop_session, end_desktop  # noqa: E402
from zepmain_editing_xvfb import dialog, keys, typed  # noqa: E402

# A piano on channel 1 and a bass on channel 2, each with its General MIDI program.
CSV = """0, 0, Header, 1, 3, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Program_c, 0, 0
2, 0, Note_on_c, 0, 60, 90
2, 240, Note_off_c, 0, 60, 0
2, 480, Note_on_c, 0, 64, 90
2, 720, Note_off_c, 0, 64, 0
2, 1920, End_track
3, 0, Start_track
3, 0, Title_t, "Bass"
3, 0, Program_c, 1, 33
3, 960, Note_on_c, 1, 36, 80
3, 1200, Note_off_c, 1, 36, 0
3, 1920, End_track
0, 0, End_of_file
"""
NOTES = sorted([(0x90, 60, 90), (0x90, 64, 90), (0x91, 36, 80)])


def started(zepmain, env, song):
    """ZepMain started on the song: (program, its frame once drawn, or None)."""
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    frame = z.wait_window(os.path.basename(song))
    if frame:
        z.painted(frame)
    return program, frame


def mixer(frame):
    """View > Audio Mixer > Audio Mixer: (its window, its strips' origin), None for either that
    did not come; the window given the keyboard, which the popups' keys go to."""
    window = mix.open_mixer(frame)
    view = mix.origin(window) if window else None
    if view:
        z.focus(window)
    return window, view


def ended(program):
    program.kill()
    program.wait()


def played(frame, dump_file):
    """Space from the song's start and Space again once its notes had their time: the note-ons
    the recorder heard in between, in order of their bytes."""
    before = len(note_ons(dump_file))
    z.focus(frame)
    keys("ctrl+KP_Decimal")  # to the song's start
    z.answers(frame)
    keys("space")
    z.wait_until(lambda: len(note_ons(dump_file)) - before >= len(NOTES), 20)
    time.sleep(1.0)
    keys("space")
    z.answers(frame)
    return sorted(note_ons(dump_file)[before:])


def started_and_played(zepmain, env, song, dump_file, shots):
    """ZepMain started on the song and the song played (a screenshot after): (program, frame or
    None, the note-ons heard)."""
    program, frame = started(zepmain, env, song)
    if not frame:
        return program, None, []
    heard = played(frame, dump_file)
    z.screenshot(os.path.join(shots, "savedfile_" + os.path.basename(song).replace(".", "_") + ".png"))
    return program, frame, heard


def save_as(frame, path, song_files=False):
    """File > Save As with `path` typed (after "Song Files", the list's first type, is chosen when
    asked: Tab from the name field reaches the type list): whether the dialog took the name."""
    z.focus(frame)
    box = dialog(frame, "alt+f", "a")
    if not box:
        return False
    if song_files:
        keys("Tab")
        keys("Home")
        keys("shift+Tab")
    keys("ctrl+a")
    typed(path)
    keys("Return")
    return bool(z.gone(box))


def is_compound_file(path):
    with open(path, "rb") as f:
        return f.read(8) == bytes([0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1])


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwininfo", "xwd", "xprop", "openbox", "jackd", "jack_lsp", "convert",
              "tesseract")
    os.makedirs(shots, exist_ok=True)
    session = desktop_session(zepmain)
    if isinstance(session, str):
        return [session]
    work, env, _, _ = session
    # No VST plug-ins: the insert menu's DMO submenu holds the system's own effects.
    env["VST_PATH"] = os.path.join(work, "vst")
    os.makedirs(env["VST_PATH"])
    failures = []
    program = dump = None
    try:
        dump, dump_file = z.midi_dump(env, work)
        if not dump:
            return ["the MIDI recorder did not come up"]
        z.midi_out_to_recorder(env)
        with open(os.path.join(work, "gm.csv"), "w") as f:
            f.write(CSV)
        source = os.path.join(work, "gm.mid")
        subprocess.run(["csvmidi", os.path.join(work, "gm.csv"), source], check=True)

        program, frame, heard = started_and_played(zepmain, env, source, dump_file, shots)
        if not frame:
            return ["no frame titled by the file"]
        if heard != NOTES:
            return [f"the file itself played {heard}, not {NOTES}"]

        # Saved as a MIDI file (the dialog opens on that type for a MIDI song), a bare name.
        again = os.path.join(work, "again.mid")
        if not save_as(frame, os.path.join(work, "again")) or not z.file_written(again):
            return [f"File > Save As with a bare name wrote no {again}: {sorted(os.listdir(work))}"]
        ended(program)
        program, frame, heard = started_and_played(zepmain, env, again, dump_file, shots)
        if not frame:
            return ["no frame titled by the saved MIDI file"]
        if heard != NOTES:
            failures.append(f"the MIDI file the program saved played {heard}, where the file it came from played {NOTES}")

        # An insert on CH1 (fxecho takes the pair CH1 and CH2), then saved as a song file.
        window, view = mixer(frame)
        if not view:
            return failures + ["View > Audio Mixer > Audio Mixer showed no strips"]
        if not mix.pair_dialog(window, view, os.path.join(shots, "savedfile_pair.png"), "Return"):
            return failures + ["CH1's Pair opened no Stereo Pair Control dialog"]
        z.focus(window)
        z.settled(window)
        # The window manager keeps the mixer's window above the frame once it has the focus.
        if not mix.put_fxecho(window, None, view, os.path.join(shots, "savedfile_insert_menu.png")):
            return failures + ["fxecho from CH1's first insert menu did not light the insert"]
        # A MIDI file holds nothing of the mixer's: after Save As as one, File > Close still asks.
        mixed = os.path.join(work, "mixed.mid")
        if not save_as(frame, os.path.join(work, "mixed")) or not z.file_written(mixed):
            return failures + [f"File > Save As wrote no {mixed}"]
        asked = close.close_asks(frame, os.path.join(shots, "savedfile_close_asks.png"))
        if asked is None:
            failures.append("File > Close after Save As as a MIDI file closed the song without asking to save "
                            "the mixer's insert effect")
        elif not z.wait_window("mixed.mid", 5):
            return failures + ["the song did not stay open after Cancel"]
        kept = os.path.join(work, "kept.amq")
        if not save_as(frame, os.path.join(work, "kept"), song_files=True) or not z.file_written(kept):
            return failures + [f"File > Save As with \"Song Files\" and a bare name wrote no {kept}: {sorted(os.listdir(work))}"]
        if not is_compound_file(kept):
            failures.append(f"{kept} is no song file")
        ended(program)
        program, frame, heard = started_and_played(zepmain, env, kept, dump_file, shots)
        if not frame:
            return failures + ["no frame titled by the saved song file"]
        if heard != NOTES:
            failures.append(f"the song file played {heard}, not {NOTES}")
        # The mixer was open when the song was saved: it opens again with the song, where it
        # stood, above the song's frame.
        window = mix.open_mixer(frame, reopened=True)
        view = mix.origin(window) if window else None
        if not view:
            return failures + ["the reopened song's mixer did not open again above the frame with its strips"]
        p.window_shot(window, os.path.join(shots, "savedfile_kept_mixer.png"))
        if not mix.seen(window, view, (1 + 4, 43, 1 + 11, 50), mix.CAPTION_ON):
            failures.append("the reopened song file's CH1 holds no insert effect")
    finally:
        end_desktop(program, session)
        if dump is not None and dump.poll() is None:
            dump.kill()
            dump.wait()
    return failures


if __name__ == "__main__":
    z.report(main())
