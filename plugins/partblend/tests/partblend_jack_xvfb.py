#!/usr/bin/env python3
"""The MIDI mixer in ZepMain on a private X server (run under testing/xvfb.sh) with a private
`jackd -d dummy` whose MIDI goes to jack_midi_dump: a csvmidi-made song (channels 1 and 2 on one
port, volumes, program changes, a GM System On) opens; View > MIDI Mixer shows its values;
dragging channel 2's fader and turning its first knob send control changes 7 and 91 on it.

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
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402
import drum_xvfb as drum  # noqa: E402

CSV = """0, 0, Header, 1, 3, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, End_track
2, 0, Start_track
2, 0, System_exclusive, 5, 126, 127, 9, 1, 247
2, 0, Control_c, 0, 7, 110
2, 0, Program_c, 0, 24
2, 480, Note_on_c, 0, 60, 100
2, 960, Note_off_c, 0, 60, 0
2, 960, End_track
3, 0, Start_track
3, 0, Control_c, 1, 7, 80
3, 0, Program_c, 1, 40
3, 480, Note_on_c, 1, 64, 100
3, 960, Note_off_c, 1, 64, 0
3, 960, End_track
0, 0, End_of_file
"""

# The strip layout of the mixer's channel pane (ui/MixPane.h).
STRIP, KNOB_TOP, KNOB_RADIUS, FADER_TOP = 53, 38, 12, 288
PANEL = (60, 63, 74)


def pane_top(window, x):
    """The window row where the channel pane's strips begin, at column x."""
    _, height, rows = p.window_image(window)
    for y in range(height):
        if p.pixel(rows, x, y) == PANEL:
            return y
    return None


def messages(path):
    """The messages jack_midi_dump wrote ("<time>: b1 07 50 control change ..."), as byte tuples."""
    out = []
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                head, _, rest = line.partition(":")
                words = rest.split()
                if head.strip().isdigit() and len(words) >= 3:
                    try:
                        out.append(tuple(int(w, 16) for w in words[:3]))
                    except ValueError:
                        pass
    return out


def heard(path, status, controller):
    return [m for m in messages(path) if m[0] == status and m[1] == controller]


def drag(window, x, y, to_y):
    x0, y0, _, _ = p.geometry(window)
    z.xdotool("mousemove", "--sync", str(x0 + x), str(y0 + y))
    time.sleep(0.2)
    z.xdotool("mousedown", "1")
    time.sleep(0.2)
    for step in range(1, 6):
        z.xdotool("mousemove", "--sync", str(x0 + x), str(y0 + y + (to_y - y) * step // 5))
        time.sleep(0.1)
    z.xdotool("mouseup", "1")
    time.sleep(0.5)


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    for tool in ("csvmidi", "xdotool", "xwd", "xwininfo", "jackd", "jack_midi_dump", "jack_lsp", "stdbuf"):
        if not z.shutil.which(tool):
            z.missing(tool)
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    env.pop("JACK_NO_START_SERVER", None)
    failures = []
    server = monitor = program = None
    try:
        server, monitor, dump_file = z.midi_monitor(env, work)
        if not server:
            return ["no JACK server came up"]
        bindir = os.path.dirname(zepmain)
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, "PartBlend.so")], env=env,
                       check=True)
        with open(os.path.join(work, "song.csv"), "w") as f:
            f.write(CSV)
        song = os.path.join(work, "song.mid")
        subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        time.sleep(1.5)
        window = drum.open_drum_from_view_menu(frame)
        if not window:
            return ["View > MIDI Mixer opened no mixer window"]
        z.xdotool("windowmove", "--sync", window, "0", "0")
        z.xdotool("windowsize", "--sync", window, "1000", "600")
        time.sleep(1.5)
        p.window_shot(window, os.path.join(shots, "partblend_mixer.png"))
        x = STRIP + STRIP // 2
        top = pane_top(window, x)
        if top is None:
            return ["the mixer window shows no channel strips"]
        # Channel 2's fader from its volume (80, read from the song) down to about 40.
        before = len(messages(dump_file))
        drag(window, x, top + FADER_TOP + 127 - 80, top + FADER_TOP + 127 - 40)
        drag(window, x, top + KNOB_TOP + KNOB_RADIUS, top + KNOB_TOP + KNOB_RADIUS - 30)
        volumes = heard(dump_file, 0xB1, 7)
        knobs = heard(dump_file, 0xB1, 91)
        for _ in range(30):
            if volumes and knobs:
                break
            time.sleep(0.1)
            volumes, knobs = heard(dump_file, 0xB1, 7), heard(dump_file, 0xB1, 91)
        p.window_shot(window, os.path.join(shots, "partblend_moved.png"))
        if len(messages(dump_file)) <= before or not volumes:
            failures.append("dragging channel 2's fader sent no control change 7 on channel 2")
        elif not 30 <= volumes[-1][2] <= 50:
            failures.append(f"the fader ended at volume {volumes[-1][2]}, not about 40")
        if not knobs:
            failures.append("turning channel 2's first knob sent no control change 91 on channel 2")
        elif knobs[-1][2] < 20:
            failures.append(f"the knob ended at {knobs[-1][2]}, not about 30")
        # Opened again, the same window comes forward.
        drum.p.key(frame, "alt+v")
        time.sleep(0.4)
        z.xdotool("key", "Down")
        z.xdotool("key", "Return")
        time.sleep(1.0)
        windows = z.xdotool("search", "--onlyvisible", "--name", " : ")
        if len(windows) != 1:
            failures.append(f"View > MIDI Mixer again shows {len(windows)} plug-in windows, not the one")
        # File > Exit: the mixer writes its settings back, with the port it showed.
        z.quit_from_menu(frame)
        code = program.wait(timeout=20)
        program = None
        settings = os.path.join(env["XDG_DATA_HOME"], "VELTRA", "MERLUNE Common", "PartBlender", "Ptmx.ini")
        if code != 0:
            failures.append(f"ZepMain ended with {code}")
        elif not os.path.exists(settings) or "OutPort=zepdump:input" not in open(settings).read():
            failures.append("the mixer's settings file does not name the port it showed")
        # In Japanese: the window and its set menu, for the screenshots.
        program = subprocess.Popen([zepmain, song], env=dict(env, ZEP_UI_LANG="ja", ZEP_ACP="932"),
                                   stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return failures + ["no frame titled by the file in Japanese"]
        time.sleep(1.5)
        window = drum.open_drum_from_view_menu(frame)
        if not window:
            return failures + ["View > MIDI Mixer opened no mixer window in Japanese"]
        z.xdotool("windowmove", "--sync", window, "0", "0")
        z.xdotool("windowsize", "--sync", window, "1000", "600")
        time.sleep(1.5)
        p.window_shot(window, os.path.join(shots, "partblend_mixer_ja.png"))
        x0, y0, width, _ = p.geometry(window)
        z.xdotool("mousemove", "--sync", str(x0 + width - 50), str(y0 + top + 10))
        z.xdotool("click", "1")
        time.sleep(1.0)
        z.screen_with_popups(os.path.join(shots, "partblend_set_menu_ja.png"))
        z.xdotool("key", "Escape")
    finally:
        if program is not None:
            if program.poll() is not None:
                failures.append(f"ZepMain ended with {program.returncode}: {program.stderr.read()[-3000:]}")
            else:
                program.kill()
                program.wait()
        for proc in (monitor, server):
            if proc is not None and proc.poll() is None:
                proc.kill()
                proc.wait()
        z.shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
