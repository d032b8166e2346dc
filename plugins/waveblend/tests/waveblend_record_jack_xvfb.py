#!/usr/bin/env python3
"""Mixer moves recorded while the song plays, in ZepMain on a private X server (run under
testing/xvfb.sh) with a private `jackd -d dummy` chosen as the audio device: a csvmidi-made song
opens; CH1 is paired with CH2 and gets fxecho on its first insert and TOUCH from its automation
button's menu; Space plays the song, CH1's fader is dragged from 101 to 64 and, a moment later,
fxecho's switch on the insert is clicked off; Space stops. File > Save As a MIDI file: midicsv shows CH1's "Audio Mixer
Automation" track with controller 7 at its old value at tick 0 and the move after it, falling to
64, and controller 19 (the insert's switch) on at tick 0 and off later. The song saved as the
program's own file and opened again holds the same moves. Screenshots go to the folder given.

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
from zepmain_editing_xvfb import keys  # noqa: E402

# Sixteen beats of notes at 120 quarter notes a minute: eight seconds of song to record over.
CSV = "0, 0, Header, 1, 2, 480\n1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n2, 0, Start_track\n" + "".join(
    f"2, {480 * i}, Note_on_c, 0, 60, 100\n2, {480 * i + 240}, Note_off_c, 0, 60, 0\n" for i in range(16)) + \
    "2, 7680, End_track\n0, 0, End_of_file\n"

AUTOMATION_BUTTON = (1 + 27, 447)  # CH1's, from the view's corner
INSERT_SWITCH = (1 + 7, 47)  # the lamp of CH1's first insert


def automation_events(midi):
    """midicsv of a MIDI file: for each track named "Audio Mixer Automation", in order, its
    control changes as (tick, controller, channel, value)."""
    out = subprocess.run(["midicsv", midi], capture_output=True, text=True, check=True).stdout
    named, events = [], {}
    for line in out.splitlines():
        cells = [c.strip() for c in line.split(",")]
        if len(cells) < 3:
            continue
        track, tick, kind = int(cells[0]), int(cells[1]), cells[2]
        if kind == "Title_t" and "Audio Mixer Automation" in line:
            named.append(track)
        elif kind == "Control_c":
            events.setdefault(track, []).append((tick, int(cells[4]), int(cells[3]), int(cells[5])))
    return [events.get(t, []) for t in named]


def check_recorded(midi, when):
    """The failures of CH1's recorded moves in a saved MIDI file."""
    tracks = automation_events(midi)
    ch1 = [t for t in tracks if any(c == 7 for _, c, _, _ in t)]
    if not ch1:
        return [f"no \"Audio Mixer Automation\" track holds controller 7{when}: {tracks}"]
    events = ch1[0]
    volume = [(tick, v) for tick, c, ch, v in events if c == 7 and ch == 0]
    switch = [(tick, v) for tick, c, ch, v in events if c == 19 and ch == 0]
    out = []
    if not volume or volume[0][0] != 0 or not 99 <= volume[0][1] <= 103:
        out.append(f"CH1's volume does not start with its old value at tick 0{when}: {volume}")
    moved = [(tick, v) for tick, v in volume if tick > 0]
    if len(moved) < 2:
        out.append(f"the fader's move while playing left {len(moved)} events after tick 0{when}: {volume}")
    elif not 60 <= moved[-1][1] <= 68 or any(b[1] > a[1] for a, b in zip(moved, moved[1:])):
        out.append(f"the recorded move does not fall to 64{when}: {moved}")
    if not switch or switch[0] != (0, 127) or not any(tick > 0 and v == 0 for tick, v in switch):
        out.append(f"the insert's switch is not recorded on at tick 0 and off later{when}: {switch}")
    elif moved and min(t for t, v in switch if t > 0 and v == 0) <= moved[0][0]:
        out.append(f"the switch went off before the fader moved{when}: {switch} {moved}")
    return out


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo", "jackd", "jack_lsp")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    env["HOME"] = work
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    env.pop("JACK_NO_START_SERVER", None)
    with open(os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg"), "a") as f:
        f.write(heard.AUDIO_SETUP)
    failures = []
    server = program = None
    try:
        server, song = mix.jack_song(zepmain, env, work, CSV)
        if not server:
            return ["no JACK server came up"]
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.DEVNULL, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)
        if not z.wait_until(lambda: "zep:out_1" in z.jack_run(["jack_lsp"], env, capture_output=True,
                                                                    text=True).stdout, 20):
            return ["ZepMain made no ports on the JACK server"]
        window = mix.open_mixer(frame)
        view = mix.origin(window) if window else None
        if not view:
            return ["View > Audio Mixer > Audio Mixer showed no strips"]
        # fxecho takes a stereo pair: CH1 joined with CH2 (the Stereo Pair Control dialog's first
        # choice).
        if not mix.pair_dialog(window, view, os.path.join(shots, "waveblend_record_pair.png"), "Return"):
            failures.append("CH1's Pair opened no Stereo Pair Control dialog")
        if not mix.put_fxecho(window, frame, view, os.path.join(shots, "waveblend_record_dmo_menu.png")):
            failures.append("CH1's first insert holds no effect after the menu's fxecho")
        # The automation button's menu: OFF, READ, TOUCH, LATCH.
        menus = z.popups(lambda: mix.click_at(window, view, *AUTOMATION_BUTTON, "3"))
        if not menus:
            failures.append("CH1's automation button opened no menu")
        keys("Up", "Up", "Return")
        z.closed(menus)
        z.settled(window)
        p.window_shot(window, os.path.join(shots, "waveblend_record_touch.png"))

        z.focus(frame)
        z.xdotool("key", "--window", frame, "ctrl+KP_Decimal")  # the song position to the beginning
        z.xdotool("key", "--window", frame, "space")
        # The song plays a while before the fader moves, and again before the switch goes off:
        # each is recorded at a later position than the one before it, and the position shows
        # nowhere on the mixer to be waited for.
        time.sleep(1.5)
        if not z.over(window, [frame]):
            failures.append("the mixer window does not come up over the frame while playing")
        mix.drag_at(window, view, 1 + mix.FADER_X, mix.thumb_y(101), mix.thumb_y(64))
        time.sleep(1.0)
        mix.click_at(window, view, *INSERT_SWITCH)
        time.sleep(1.0)  # and the switch's change recorded before the stop
        p.window_shot(window, os.path.join(shots, "waveblend_record_moved.png"))
        z.focus(frame)
        z.xdotool("key", "--window", frame, "space")
        z.settled(frame)

        midi = p.save_as(frame, work, "recorded.mid")
        if not midi:
            return failures + ["File > Save As wrote no MIDI file"]
        failures += check_recorded(midi, "")

        saved = os.path.join(work, "recorded.amq")
        if not mix.save_song(frame, saved):
            return failures + ["Save As wrote no song file"]
        program.kill()
        program.wait(timeout=10)
        program = subprocess.Popen([zepmain, saved], env=env, stderr=subprocess.DEVNULL, text=True)
        frame = z.wait_window("recorded.amq")
        if not frame:
            return failures + ["the saved song did not open"]
        z.painted(frame)
        z.settled(frame)
        again = p.save_as(frame, work, "again.mid")
        if not again:
            return failures + ["File > Save As wrote no MIDI file from the song opened again"]
        failures += check_recorded(again, ", from the song opened again")
    finally:
        for proc in (program, server):
            if proc and proc.poll() is None:
                proc.kill()
                proc.wait(timeout=10)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAIL:", problem)
    sys.exit(1 if problems else 0)
