#!/usr/bin/env python3
"""The drum editor's row click heard on a JACK MIDI port: ZepMain on a private X server (run
under xvfb-run) and a private `jackd -d dummy`, its MIDI output to the MIDI recorder; the kit song
of drum_xvfb.py opens in View > Drum, and pressing and releasing the row of note 36 sends
note-on 36 with velocity 120 on channel 10, then its release with velocity 0.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(HERE, "../../piano/tests"))
sys.path.insert(0, os.path.join(HERE, "../../playdeck/tests"))
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402
import drum_xvfb as drum  # noqa: E402


def messages(path):
    """The three-byte messages the MIDI recorder wrote, as byte tuples."""
    heard = []
    if not os.path.exists(path):
        return heard
    with open(path) as f:
        for line in f:
            parts = line.replace(":", " ").split()
            hexes = [x for x in parts if len(x) == 2 and all(c in "0123456789abcdefABCDEF" for c in x)]
            if len(hexes) >= 3:
                heard.append(tuple(int(x, 16) for x in hexes[-3:]))
    return heard


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwd", "xwininfo", "jackd", "jack_lsp")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    env.pop("JACK_NO_START_SERVER", None)
    failures = []
    server = dump = program = None
    try:
        server, dump, dump_file = z.midi_monitor(env, work)
        if not server:
            return ["no JACK server came up"]
        # MIDI out to the monitor only; the drum window at a size that shows the kit's rows.
        with open(os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg"), "a") as f:
            f.write(drum.WINDOW_SIZE)
        bindir = os.path.dirname(zepmain)
        for module in ("drum.so", "notepalette.so"):
            subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
        song = drum.write_song(work)
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        block, window, problem = drum.open_on_block(frame)
        if problem:
            return [problem]
        z.xdotool("windowmove", "--sync", window, "0", "0")
        hits = drum.wait_hits(window)
        if len(hits) != 3:
            return [f"the grid shows {len(hits)} hits, not 3"]
        before = len(messages(dump_file))
        # The row of note 36 in the instrument pane, level with the first hit.
        x0, y0, w, h = p.geometry(window)
        z.xdotool("mousemove", "--sync", str(x0 + 40), str(hits[0][1]))
        z.xdotool("mousedown", "1")
        # Let go once the press's note is heard.
        z.wait_until(lambda: messages(dump_file)[before:], 5)
        z.xdotool("mouseup", "1")
        heard = []
        for _ in range(50):
            heard = messages(dump_file)[before:]
            if len(heard) >= 2:
                break
            time.sleep(0.1)
        p.window_shot(window, os.path.join(shots, "drum_jack_row.png"))
        if not heard or heard[0] != (0x99, 36, 120):
            failures.append(f"the press sent {heard[:1]}, not note-on 36 with velocity 120 on channel 10")
        elif len(heard) < 2 or heard[1] not in ((0x99, 36, 0), (0x89, 36, 0)):
            failures.append(f"the release sent {heard[1:2]}, not velocity 0 for 36 on channel 10")
    finally:
        failures += z.end_jack_session(program, (dump, server), work)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
