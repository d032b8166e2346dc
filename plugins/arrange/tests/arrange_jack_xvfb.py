#!/usr/bin/env python3
"""The arranger's style block heard from ZepMain on a JACK MIDI port: the hosted test saves
through the program's host a song with the chords C F G C, a bass track as the arranger's part
10 under a Main A block of a C arpeggio over the four measures, the loop over the last two and
the arrangement on the port the MIDI recorder listens on. ZepMain, on a private X server (run
under testing/xvfb.sh) and a private `jackd -d dummy`, opens it; Space plays it: the bass
arpeggio is heard on each chord, its downbeat included, and again on G and C after the loop
turns; Space stops it.

Arguments: ZepMain, arrange_hosted_tests, the screenshot folder. A missing tool fails under
CI=true, else skips (77).
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(HERE, "../../playdeck/tests"))
import zepmain_xvfb as z  # noqa: E402
import playdeck_xvfb as jack  # noqa: E402

# The arpeggio of each chord (the style's C arpeggio moved by the chord's root), in the order the
# song plays them: measures 1 to 4, then the loop's measures 3 and 4.
C, F, G = [48, 52, 55, 60], [53, 57, 60, 65], [55, 59, 62, 67]
EXPECTED = C + F + G + C + G + C
BASS_ON = 0x9A  # note on, channel 11: the bass part


def heard(dump_file, status=BASS_ON):
    """The keys of the recorder's note-ons of one status byte (the bass part's by default), in the
    order heard."""
    out = []
    if not os.path.exists(dump_file):
        return out
    with open(dump_file) as f:
        for line in f:
            m = jack.dump_bytes(line)
            if len(m) >= 3 and m[0] == status and m[2] > 0:
                out.append(m[1])
    return out


def bass(dump_file):
    return heard(dump_file)


def start_recording(zepmain, env, work):
    """The session's private JACK server with the MIDI recorder on its port and Arrange.so
    registered as scripts/run.sh registers it: (server, recorder, dump file, what went wrong)."""
    server, dump, dump_file = z.midi_monitor(env, work)
    if not server:
        return server, dump, dump_file, "no JACK server came up"
    if not dump:
        return server, dump, dump_file, "the MIDI recorder's port did not come up"
    bindir = os.path.dirname(zepmain)
    subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, "Arrange.so")], env=env, check=True)
    return server, dump, dump_file, None


def save_song(tests, path):
    """The hosted test writes the song: what went wrong, or None."""
    registry = tempfile.mkdtemp(prefix="zep_arrange_reg_")
    env = dict(os.environ, ZEP_ARRANGE_SONG=path, ZEP_REGISTRY_DIR=registry, ZEP_BIN_DIR=os.path.dirname(tests),
               QT_QPA_PLATFORM="offscreen")
    run = subprocess.run([tests, "--gtest_filter=Playback.ASongWithChordsAndAMainABlockIsSavedWithTheModulesInstance"],
                         env=env, capture_output=True, text=True)
    z.shutil.rmtree(registry, ignore_errors=True)
    if run.returncode != 0 or not os.path.exists(path):
        return "the hosted test did not save the song: " + run.stdout[-2000:]
    return None


def main():
    zepmain, tests, shots = sys.argv[1], sys.argv[2], sys.argv[3]
    z.require("csvmidi", "xdotool", "xwd", "xwininfo", "jackd", "jack_lsp")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    failures = []
    server = dump = program = None
    try:
        server, dump, dump_file, problem = start_recording(zepmain, env, work)
        if problem:
            return [problem]
        song = os.path.join(work, "arranged.amq")
        problem = save_song(tests, song)
        if problem:
            return [problem]
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("arranged.amq")
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)
        # A play the server missed cycles in (a loaded machine) may have lost notes on the way to
        # the recorder: it is played again from the start, a few times at most.
        for attempt in range(3):
            before, xruns = len(bass(dump_file)), z.dump_xruns(dump_file)
            z.focus(frame)
            z.xdotool("key", "ctrl+KP_Decimal")
            z.answers(frame)  # at the start before Space plays
            z.xdotool("key", "space")
            # Four measures and the loop's two at 120 beats a minute: twelve seconds, more under load.
            z.wait_until(lambda: len(bass(dump_file)) - before >= len(EXPECTED), 60)
            z.screenshot(os.path.join(shots, "arrange_playing.png"))
            z.focus(frame)
            z.xdotool("key", "space")
            heard = bass(dump_file)[before:]
            if heard[:len(EXPECTED)] == EXPECTED or z.dump_xruns(dump_file) == xruns:
                break
            print(f"the server missed cycles while the bass played {heard}: played again")
        if heard[:len(EXPECTED)] != EXPECTED:
            failures.append(f"the bass played {heard[:len(EXPECTED) + 4]}, not {EXPECTED}")
    finally:
        failures += z.end_jack_session(program, (dump, server), work)
    return failures


if __name__ == "__main__":
    problems = main()
    z.report(problems)
    sys.exit(1 if problems else 0)
