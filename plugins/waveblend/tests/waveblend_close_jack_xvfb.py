#!/usr/bin/env python3
"""The audio mixer's insert effects and the song's changes, in ZepMain on a private X server (run
under testing/xvfb.sh) with a private `jackd -d dummy`: a csvmidi-made song opens and View > Audio
Mixer > Audio Mixer shows its strips; CH1 and CH2 made a pair (fxecho takes two channels) and the
song saved. Opened again, File > Close closes it without a question; opened once more, fxecho
chosen from CH1's first insert menu, File > Close asks whether to save the change (answered
Cancel, the song stays open). Screenshots go to the folder given.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(HERE, "../../piano/tests"))
sys.path.insert(0, HERE)
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402
import waveblend_jack_xvfb as mix  # noqa: E402
from zepmain_editing_xvfb import menu  # noqa: E402


def close_asks(frame, png):
    """File > Close on the frame: the text of the question that came up before the song closed
    (shot into png, read by tesseract and answered Cancel); None when none came."""
    before = z.visible()
    menu(frame, "alt+f", "c")
    box = z.new_window(before, 10)
    if not box:
        return None
    z.write_png(*z.drawn_area(box), png)
    larger = png.replace(".png", "_4x.png")
    subprocess.run(["convert", png, "-resize", "400%", larger], check=True)
    text = subprocess.run(["tesseract", larger, "-", "--psm", "6"], capture_output=True, text=True).stdout
    z.focus(box)
    z.xdotool("key", "Escape")
    z.gone(box, 10)
    return " ".join(text.split())


def mixer_of(zepmain, env, song):
    """ZepMain on the song with the audio mixer's page shown and given the keyboard: (program,
    frame, mixer window, strips' origin) or a problem in place of the window."""
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    frame = z.wait_window(os.path.basename(song))
    if not frame:
        return program, None, "no frame titled by the file", None
    z.painted(frame)
    # A song file saved with the mixer open opens it again by itself.
    reopened = song.endswith(".amq")
    window = mix.open_mixer(frame, reopened)
    if not window:
        return program, frame, ("the song file's mixer did not open again" if reopened else
                                "View > Audio Mixer > Audio Mixer opened no mixer window"), None
    view = mix.origin(window)
    if not view:
        return program, frame, "the mixer window shows no strips", None
    z.focus(window)  # the popups' keys go to the focused window
    return program, frame, window, view


def ended(program):
    program.kill()
    program.wait()


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwd", "xwininfo", "jackd", "jack_lsp", "convert", "tesseract")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    # No VST plug-ins: the insert menu's DMO submenu holds the system's own effects.
    env["VST_PATH"] = os.path.join(work, "vst")
    os.makedirs(env["VST_PATH"])
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    env.pop("JACK_NO_START_SERVER", None)
    failures = []
    server = program = None
    try:
        server, song = mix.jack_song(zepmain, env, work, mix.CSV)
        if not server:
            return ["no JACK server came up"]
        # fxecho takes a stereo pair: CH1 joined with CH2 (the Stereo Pair Control dialog's first
        # choice), the song saved in the program's own format with the pair.
        program, frame, window, view = mixer_of(zepmain, env, song)
        if not view:
            return [window]
        if not mix.pair_dialog(window, view, os.path.join(shots, "waveblend_close_pair.png"), "Return"):
            return ["CH1's Pair opened no Stereo Pair Control dialog"]
        saved = os.path.join(work, "song.amq")
        if not mix.save_song(frame, saved):
            return ["File > Save As wrote no song"]
        ended(program)
        # Nothing changed: the song closes without a question.
        program, frame, window, view = mixer_of(zepmain, env, saved)
        if not view:
            return [window]
        z.focus(frame)
        asked = close_asks(frame, os.path.join(shots, "waveblend_close_unchanged.png"))
        if asked is not None:
            failures.append(f"File > Close asked to save a song nothing changed: {asked!r}")
        ended(program)
        # fxecho on CH1's first insert: File > Close asks to save the change.
        program, frame, window, view = mixer_of(zepmain, env, saved)
        if not view:
            return failures + [window]
        if not mix.put_fxecho(window, frame, view, os.path.join(shots, "waveblend_close_insert_menu.png")):
            return failures + ["fxecho from CH1's first insert menu did not light the insert"]
        p.window_shot(window, os.path.join(shots, "waveblend_close_insert.png"))
        z.focus(frame)
        asked = close_asks(frame, os.path.join(shots, "waveblend_close_asks.png"))
        if asked is None:
            failures.append("File > Close after an insert effect was chosen closed the song without asking to save")
        elif "save changes to song.amq" not in asked.lower():
            failures.append(f"File > Close asked something else than to save the song: {asked!r}")
        elif not z.wait_window("song.amq", 5):
            failures.append("the song did not stay open after Cancel")
    finally:
        failures += z.end_jack_session(program, [server], work, may_have_ended=True)
    return failures


if __name__ == "__main__":
    z.report(main())
