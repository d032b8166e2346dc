#!/usr/bin/env python3
"""The staff pen's note heard on a JACK MIDI port: ZepMain on a private X server (run under
xvfb-run) and a private `jackd -d dummy`, its MIDI output to the MIDI recorder; the song of
staff_pane_xvfb.py opens in View > Staff, and the pen on the top line at the start of measure 2
sounds note 77 (note-on), then releases it with velocity 0.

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
sys.path.insert(0, os.path.join(HERE, "../../drum/tests"))
sys.path.insert(0, HERE)
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402
import drum_jack_xvfb as dump_reader  # noqa: E402
import staff_xvfb as s  # noqa: E402
import staff_pane_xvfb as pane  # noqa: E402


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
        bindir = os.path.dirname(zepmain)
        for module in ("staff/Staff.so", "ScoreData.so"):
            subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
        song = os.path.join(work, "song.mid")
        with open(os.path.join(work, "song.csv"), "w") as f:
            f.write(pane.CSV)
        subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        staff = s.open_staff(frame, "Staff")
        if not staff:
            return ["View > Staff opened no staff window"]
        where = pane.pane_geometry(staff)
        if not where:
            return ["the pane shows no measure lines or staff"]
        left, bar1, top, space = where
        before = len(dump_reader.messages(dump_file))
        p.key(staff, "p")
        p.click(bar1 + 24, top)
        heard = []
        for _ in range(50):
            heard = dump_reader.messages(dump_file)[before:]
            if len(heard) >= 2:
                break
            time.sleep(0.1)
        z.screenshot(os.path.join(shots, "staff_jack_pen.png"))
        if not heard or heard[0][0] & 0xF0 != 0x90 or heard[0][1] != 77 or heard[0][2] == 0:
            failures.append(f"the pen sent {heard[:1]}, not a note-on of 77")
        elif len(heard) < 2 or heard[1][1] != 77 or heard[1][2] != 0:
            failures.append(f"the pen's note was not released with velocity 0: {heard[1:2]}")
    finally:
        failures += z.end_jack_session(program, (dump, server), work)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
