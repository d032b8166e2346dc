#!/usr/bin/env python3
"""A new user's first song on a desktop whose JACK server runs at 48 kHz: a private X server (run
under testing/xvfb.sh) with a window manager (openbox), a private `jackd -d dummy -r 48000` named
by JACK_DEFAULT_SERVER, an empty home and profile and a runtime folder of its own, every built
module registered as scripts/run.sh registers them. ZepMain starts with no file and plays through
the JACK server (the first start chose its driver); File > New makes a song whose audio tracks
name the JACK driver's ports (read from the track list by tesseract); Setup > Audio >
Device shows the JACK driver at 48 kHz (read from the page); File > Import Audio brings in a
second of a 1 kHz tone sox made at 48 kHz; File > Mixdown, its format left as the panel offers
it, writes a WAVE file that sox reads as 48000 Hz, not silent, the tone still at 1 kHz (a song
or device at another rate would shift it) and as long as the measures mixed. A stereo wave imported onto a mono track
asks how the pair is made, in a dialog whose buttons show (read by tesseract). `kill -TERM` ends
the program. A screenshot of each step.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import array
import os
import re
import subprocess
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import zepmain_xvfb as z  # noqa: E402
from zepmain_desktop_jack_xvfb import (cancel_sheet, desktop_session, end_desktop, frame_rect, jack_clients,  # noqa: E402
                                       open_audio_device_page, terminated)
from zepmain_editing_xvfb import dialog, keys, save_through_panel, soxi, typed  # noqa: E402

RATE = 48000
TONE_HZ = 1000
TONE_SECONDS = 1


def page_text(window, work, width=None, psm=6):
    """The text tesseract reads in `window`'s client area (its left `width` pixels when given) as
    the screen shows it, from a picture four times larger (smoothly enlarged: pixels merely
    repeated are misread). The place comes from xwininfo, which counts the window manager's frame."""
    x, y, w, h = frame_rect(window)[1]
    w = min(w, width or w)
    part, larger = os.path.join(work, "page.png"), os.path.join(work, "page4.png")
    z.write_png(w, h, z.screen_area(x, y, w, h), part)
    subprocess.run(["convert", part, "-resize", "400%", larger], check=True)
    return subprocess.run(["tesseract", larger, "-", "--psm", str(psm)], capture_output=True, text=True).stdout


def window_name(window):
    return subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout.strip()


def titled_song(window):
    """Whether `window` is a song's main frame ("Zep - Song<n>")."""
    return re.fullmatch(r"Zep - Song\d+", window_name(window)) is not None


def tone_of(path):
    """How long the sound of a 16-bit WAVE file's first channel lasts, from its first to its last
    sample above a tenth of its peak, and its frequency there by its zero crossings: (s, Hz)."""
    with wave.open(path) as w:
        channels, rate = w.getnchannels(), w.getframerate()
        data = w.readframes(w.getnframes())
    samples = array.array("h", data)[::channels]
    peak = max((abs(v) for v in samples), default=0)
    loud = [i for i, v in enumerate(samples) if abs(v) > peak / 10]
    if not loud:
        return 0.0, 0.0
    first, last = loud[0], loud[-1]
    crossings = sum(1 for a, b in zip(samples[first:last], samples[first + 1:last + 1]) if (a < 0) != (b < 0))
    span = (last - first + 1) / rate
    return span, crossings / 2 / span


def sox_stat(path):
    """sox's `stat` figures of a file by name ("RMS amplitude", "Rough frequency", ...)."""
    out = subprocess.run(["sox", path, "-n", "stat"], capture_output=True, text=True).stderr
    figures = {}
    for line in out.splitlines():
        key, _, value = line.partition(":")
        try:
            figures[key.strip()] = float(value.split()[0])
        except (ValueError, IndexError):
            pass
    return figures


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("xdotool", "xwd", "xwininfo", "xprop", "openbox", "jackd", "jack_lsp", "sox", "soxi", "tesseract",
              "convert")
    os.makedirs(shots, exist_ok=True)
    session = desktop_session(zepmain)
    if isinstance(session, str):
        print(session)
        return 1
    work, env, _, _ = session
    failures = []
    program = None

    def shot(name):
        z.screenshot(os.path.join(shots, f"newsong_{name}.png"))

    try:
        tone = os.path.join(work, "tone.wav")
        subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "1", "-b", "16", tone, "synth", str(TONE_SECONDS), "sine",
                        str(TONE_HZ), "vol", "0.5"], check=True)

        # A first start: no profile, no file.
        program = subprocess.Popen([zepmain], env=env, stderr=subprocess.PIPE, text=True)
        first = z.wait_window("Song1")
        if not first:
            failures.append("no main frame with the first song")
            return z.report(failures)
        z.painted(first)
        if "zep" not in jack_clients(env):
            failures.append(f"the first start did not play through the JACK server: {sorted(jack_clients(env))}")
        shot("first_start")

        # File > New: a second song's frame, the one the rest of the run works in.
        before = z.visible()
        z.open_menu(first, "alt+f")
        keys("n")
        frame = z.wait_until(lambda: next((w for w in z.visible() - before if titled_song(w)), None), 60)
        if not frame:
            shot("no_new_song")
            failures.append("File > New made no song: windows " + ", ".join(window_name(w) for w in z.visible()))
            return z.report(failures)
        z.painted(frame)
        # Its audio tracks play on the JACK driver's outputs (the track list's Port column; the
        # current track's row, drawn light on dark, is read less surely than the others), read
        # once the screen shows the frame drawn (a sanitizer build draws it late).
        ports = []
        z.wait_until(lambda: ports.append(page_text(frame, work, 420).count("JACK Audio Dri")) or ports[-1] >= 4, 60)
        print(f"the new song's track list names the JACK driver's port on {ports[-1]} tracks")
        if ports[-1] < 4:
            failures.append(f"the new song's track list shows the JACK driver's port on {ports[-1]} tracks")
        shot("new_song")

        # Setup > Audio > Device: the JACK driver and the server's rate, as the page shows them.
        sheet = open_audio_device_page(frame)
        if not sheet:
            failures.append("Setup > Audio > Device opened nothing")
        else:
            wants = ("JACK Audio Driver", "Sampling Rate 48.000 kHz")
            read = []
            # A combo box's left edge between a label and its text reads as a bar.
            z.wait_until(lambda: read.append(" ".join(page_text(sheet, work).replace("|", " ").split())) or
                         all(want in read[-1] for want in wants), 30)
            print("the audio page reads:", read[-1])
            for want in wants:
                if want not in read[-1]:
                    failures.append(f"the audio page does not show {want!r}: {read[-1]}")
            shot("audio_setup")
            if not cancel_sheet(sheet):
                failures.append("Escape did not close the audio set-up")

        # File > Import Audio: the tone by name.
        box = dialog(frame, "alt+f", "i", title="Import Audio")
        if not box:
            failures.append("no Import Audio dialog")
        else:
            z.drawn_area(box)
            shot("import")
            keys("ctrl+a")
            typed(tone)
            keys("Return")
            if not z.gone(box):
                failures.append("the Import Audio dialog did not take the wave")
        z.answers(frame)
        shot("imported")

        # File > Mixdown with the format the panel offers.
        mixed = os.path.join(work, "mixed.wav")
        failures += save_through_panel(frame, ("alt+f", "m"), mixed, os.path.join(shots, "newsong_mixdown_panel.png"),
                                       title="Mixdown")
        shot("mixed")
        if not os.path.exists(mixed):
            failures.append("Mixdown wrote no file")
        else:
            print(subprocess.run(["sox", "--i", mixed], capture_output=True, text=True).stdout)
            if soxi(mixed, "-r") != str(RATE):
                failures.append(f"the mix-down is at {soxi(mixed, '-r')} Hz, not the song's {RATE}")
            rms = sox_stat(mixed).get("RMS     amplitude", 0.0)
            if rms < 0.05:
                failures.append(f"the mix-down is silent (RMS {rms})")
            length = float(soxi(mixed, "-D") or 0)
            # Measure 1 of 4/4 at 120 bpm, to the first look past its end (a 250 ms timer).
            if not 2.0 <= length <= 3.5:
                failures.append(f"the mix-down lasts {length} s for one measure of two seconds")
            span, hz = tone_of(mixed)
            print(f"the mix-down: {length} s, RMS {rms}, the tone {span:.3f} s at {hz:.1f} Hz")
            if abs(span - TONE_SECONDS) > 0.05 or abs(hz - TONE_HZ) > 20:
                failures.append(f"the tone sounds for {span:.3f} s at {hz:.0f} Hz in the mix-down, "
                                f"not {TONE_SECONDS} s at {TONE_HZ} Hz")

        # A stereo wave on a mono track asks how the pair is made: the dialog holds its buttons,
        # the window manager's frame coming around the client the template gives.
        stereo = os.path.join(work, "stereo.wav")
        subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "2", "-b", "16", stereo, "synth", "0.5", "sine", "440"],
                       check=True)
        box = dialog(frame, "alt+f", "i", title="Import Audio")
        if not box:
            failures.append("no Import Audio dialog for the stereo wave")
        else:
            before = z.visible()
            keys("ctrl+a")
            typed(stereo)
            keys("Return")
            pair = z.new_window_named(before, "Stereo Pair Control", 20.0)
            if not pair:
                failures.append("a stereo wave on a mono track asked nothing")
            else:
                z.drawn_area(pair)
                shot("stereo_pair")
                # Sparse text: the default button's frame hides its OK from tesseract, Cancel is read.
                read = page_text(pair, work, psm=11)
                print(f"the stereo pair dialog reads: {read!r}")
                for want in ("Always use the above setting", "Cancel"):
                    if want not in read:
                        failures.append(f"the stereo pair dialog does not show {want!r} whole: {read!r}")
                keys("Return")
                if not z.gone(pair):
                    failures.append("Return did not close the stereo pair dialog")

        ended = terminated(program, 20)
        if ended:
            failures.append(ended)
        return z.report(failures)
    finally:
        end_desktop(program, session)


if __name__ == "__main__":
    sys.exit(main())
