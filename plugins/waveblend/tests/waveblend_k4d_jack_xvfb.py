#!/usr/bin/env python3
"""The mixer played from a K4D surface in ZepMain (run under testing/xvfb.sh) on a private
`jackd -d dummy`: a scripted surface (zepk4dsend, the JACK client "k4d") is the remote device of
the stored settings ("Remote Mode" 2, its ports in "Remote\\K4D"), the tree's recorder listens on
the surface's output. The surface switches its strip buttons to AUTOMATION and presses CH1's
(READ to TOUCH); Space plays the song, the surface touches CH1's fader, moves it from 101 to 64
and lets go, then turns CH1's V-Pot five steps; Space stops. File > Save As a MIDI file: midicsv
shows CH1's "Audio Mixer Automation" track with controller 7 at 101 at tick 0 and the move after
it, falling to 64, and controller 10 from 64 to 69; the recorder heard the mixer's fader
positions, LEDs and the display's lines (the pan header, CH1's new pan).

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(HERE, "../../piano/tests"))
sys.path.insert(0, HERE)
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402
import waveblend_jack_xvfb as mix  # noqa: E402
import waveblend_insert_jack_xvfb as heard  # noqa: E402
import waveblend_record_jack_xvfb as recorded  # noqa: E402

SURFACE_SETUP = """REGEDIT4

[HKEY_CURRENT_USER\\Software\\VELTRA\\MERLUNE\\MIDI Setup]
"In"=dword:00000001
"Out"=dword:00000001

[HKEY_CURRENT_USER\\Software\\VELTRA\\MERLUNE\\MIDI Setup\\In Driver]
"0"="k4d:output"

[HKEY_CURRENT_USER\\Software\\VELTRA\\MERLUNE\\MIDI Setup\\Out Driver]
"0"="zepdump:input"

[HKEY_CURRENT_USER\\Software\\VELTRA\\MERLUNE\\Remote]
"Remote Mode"=dword:00000002

[HKEY_CURRENT_USER\\Software\\VELTRA\\MERLUNE\\Remote\\K4D]
"In Driver0"="k4d:output"
"Out Driver0"="zepdump:input"
"Main Index"=dword:00000000
"Time Out"=dword:000003e8
"""


def connected(env, port):
    """Whether a JACK port has a connection (jack_lsp -c lists them indented below it)."""
    lines = z.jack_run(["jack_lsp", "-c"], env, capture_output=True, text=True).stdout.splitlines()
    for i, line in enumerate(lines):
        if line == port:
            return i + 1 < len(lines) and lines[i + 1].startswith(" ")
    return False


def display_lines(dump_file):
    """The surface's display lines the recorder has heard so far, in order (the program's output
    leaves off a system-exclusive message's F0 for now: both forms are read)."""
    with open(dump_file) as f:
        heard_lines = [line.split(":", 1)[1].split() for line in f if ":" in line and not line.startswith("#")]
    lines = [b[1:] if b[0] == "f0" else b for b in heard_lines if b]
    return heard_lines, ["".join(chr(int(x, 16)) for x in b[6:-1]) for b in lines if b[:5] == ["7d", "10", "52", "09", "60"]]


def send(surface, *lines, pause=0.15):
    for line in lines:
        surface.stdin.write(line + "\n")
        surface.stdin.flush()
        time.sleep(pause)


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo", "jackd", "jack_lsp")
    sender = os.path.join(os.path.dirname(zepmain), "zepk4dsend")
    if not os.access(sender, os.X_OK):
        z.missing(sender + " (built with the tree)")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    env["HOME"] = work
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    env.pop("JACK_NO_START_SERVER", None)
    with open(os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg"), "a") as f:
        f.write(heard.AUDIO_SETUP + "\n" + SURFACE_SETUP)
    failures = []
    server = program = surface = dump = None
    try:
        server, song = mix.jack_song(zepmain, env, work, recorded.CSV)
        if not server:
            return ["no JACK server came up"]
        dump, dump_file = z.midi_dump(env, work)
        if not dump:
            return ["the recorder's port did not come up"]
        surface = subprocess.Popen([sender, "k4d"], env=env, stdin=subprocess.PIPE, text=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not z.wait_until(lambda: "k4d:output" in z.jack_run(["jack_lsp"], env, capture_output=True,
                                                                   text=True).stdout, 10):
            return ["the scripted surface's port did not come up"]
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.DEVNULL, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)
        # The program's ports: its input from the surface, its output to the recorder.
        if not z.wait_until(lambda: connected(env, "k4d:output"), 20):
            failures.append("ZepMain did not connect to the surface's port")
        time.sleep(2.0)
        # AUTOMATION for the strip buttons, then CH1's: READ to TOUCH.
        send(surface, "90 49 7f", "90 49 00", "90 10 7f", "90 10 00")
        z.focus(frame)
        z.xdotool("key", "--window", frame, "ctrl+KP_Decimal")
        z.xdotool("key", "--window", frame, "space")
        time.sleep(1.5)
        # CH1's fader touched, moved from 101 to 64 and let go.
        send(surface, "90 68 7f", pause=0.2)
        send(surface, *[f"e0 00 {v:02x}" for v in (95, 88, 80, 72, 64)], pause=0.2)
        send(surface, "90 68 00", pause=0.5)
        # CH1's V-Pot (pan) five steps clockwise; the touch ends after the set time-out (1 s).
        # A loaded machine takes its time over the turn: the display showing CH1's new pan says
        # the mixer has it, and the touch's time-out runs from there.
        send(surface, "b0 10 05", pause=0.2)
        z.wait_until(lambda: any(t.startswith("R05") for t in display_lines(dump_file)[1]), 15)
        time.sleep(1.6)
        z.focus(frame)
        z.xdotool("key", "--window", frame, "space")
        time.sleep(1.0)
        z.screenshot(os.path.join(shots, "waveblend_k4d.png"))
        midi = p.save_as(frame, work, "surface.mid")
        if not midi:
            return failures + ["File > Save As wrote no MIDI file"]
        tracks = recorded.automation_events(midi)
        ch1 = [t for t in tracks if any(c == 7 for _, c, _, _ in t)]
        volume = [(tick, v) for tick, c, ch, v in (ch1[0] if ch1 else []) if c == 7 and ch == 0]
        moved = [(tick, v) for tick, v in volume if tick > 0]
        if not volume or volume[0] != (0, 101):
            failures.append(f"CH1's volume does not start with 101 at tick 0: {tracks}")
        elif len(moved) < 2 or moved[-1][1] != 64 or any(b[1] > a[1] for a, b in zip(moved, moved[1:])):
            failures.append(f"the surface's fader move is not recorded falling to 64: {volume}")
        pans = [(tick, v) for tick, c, ch, v in (ch1[0] if ch1 else []) if c == 10 and ch == 0]
        if not pans or pans[0] != (0, 64) or pans[-1][1] != 69:
            failures.append(f"the surface's V-Pot turn is not recorded from 64 to 69: {pans}")
        # The surface heard the mixer: fader positions (pitch bends), LEDs and its display's lines.
        dump.terminate()
        dump.wait(timeout=10)
        dump = None
        heard_lines, text = display_lines(dump_file)
        if not any(b[0] == "e0" for b in heard_lines):
            failures.append("the surface was sent no fader position")
        if not any(b[0] in ("90", "91") for b in heard_lines):
            failures.append("the surface was sent no LED")
        if not any(t.startswith("PAN") for t in text) or not any(t.startswith("R05") for t in text):
            failures.append(f"the display did not show the pan header and CH1's new pan: {text[-4:]}")
    finally:
        if surface and surface.poll() is None:
            surface.stdin.close()
            try:
                surface.wait(timeout=5)
            except subprocess.TimeoutExpired:
                surface.kill()
        for proc in (program, dump, server):
            if proc and proc.poll() is None:
                proc.kill()
                proc.wait(timeout=10)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAIL:", problem)
    sys.exit(1 if problems else 0)
