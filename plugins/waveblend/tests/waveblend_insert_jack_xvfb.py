#!/usr/bin/env python3
"""A VST effect put on a strip in ZepMain and heard through the mixer (run under testing/xvfb.sh):
on a private `jackd -d dummy` chosen as the audio device in the stored settings, a csvmidi-made
song gets a sox tone on an audio track through File > Import Audio; in the audio mixer's page
CH1's fader goes to 64 and Space plays the song: jack_rec's capture of ZepMain's outputs holds the
tone at that strip's gain on both sides and nothing after it. Then Debian's MaFreeverb, the one
effect of the VST folder, is chosen from CH1's first insert menu (VST submenu), its editor (the
mixer's rows: the plug-in has none of its own) opened with a double click, and the song played
again with Space pressed in that editor: the main window's keys work there, and the capture now
holds the reverb's tail after the tone. The editor's bar then opens its menu of banks and
programs, whose Load Program (chosen by its mnemonic, the same in both languages) opens the file
dialog, closed again. Screenshots go to the folder given; with "ja" the program runs on the
Japanese resources and its shots' names end in "_ja".

Arguments: ZepMain, the screenshot folder, and "ja" for the Japanese resources. A missing tool
fails under CI=true, else skips (77).
"""
import array
import math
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
from zepmain_editing_xvfb import keys, name_file  # noqa: E402

EFFECT = "/usr/lib/vst/MaFreeverb-vst.so"  # one channel in and out: it fits a mono CH strip
RATE = 48000
TONE_SECONDS, TONE_PEAK = 0.5, 0.5

AUDIO_SETUP = """REGEDIT4

[HKEY_CURRENT_USER\\Software\\VELTRA\\MERLUNE\\Audio Setup]
"I/O Mode"=dword:00000000
"Asio Device"="JACK Audio Driver"
"Asio In Ch Num"=dword:00000002
"Asio Out Ch Num"=dword:00000002
"Asio In ActiveCh0"=dword:00000003
"Asio Out ActiveCh0"=dword:00000003
"Sample Rate"=dword:0000bb80
"Mode"=dword:00000001
"""


def fader_gain(position):
    """The mixer's fader scale (engine/FaderScale.cpp): linear in decibels between its knees."""
    knees = [(1, -72), (6, -60), (14, -40), (24, -30), (35, -20), (57, -10), (101, 0), (127, 6)]
    for (a, da), (b, db) in zip(knees, knees[1:]):
        if a <= position <= b:
            return 10 ** ((da + (db - da) * (position - a) / (b - a)) / 20)
    return 0.0


def samples(path):
    """The capture's two channels as floats (sox writes them raw)."""
    raw = subprocess.run(["sox", path, "-t", "f32", "-e", "floating-point", "-"], capture_output=True,
                         check=True).stdout
    data = array.array("f")
    data.frombytes(raw[:len(raw) // 8 * 8])
    return data[0::2], data[1::2]


def tone_span(channel, floor=0.02):
    """(first, last) sample index above the floor (a tenth of the tone's peak at the strip's gain),
    or None."""
    loud = [i for i, v in enumerate(channel) if abs(v) > floor]
    return (loud[0], loud[-1]) if loud else None


def rms(values):
    return math.sqrt(sum(v * v for v in values) / len(values)) if values else 0.0


# The frame's track pane over the song's first bars, from the frame's top left: the song
# position's line moves across it while the song plays.
TRACK_PANE = (370, 95, 600, 150)


def track_pane(frame):
    fx, fy, _, _ = p.geometry(frame)
    return z.screen_area(fx + TRACK_PANE[0], fy + TRACK_PANE[1], *TRACK_PANE[2:])


def playing(frame, span=1.5):
    """Whether the song position's line moves across the frame's track pane within `span` seconds
    (the pane stands still while the song is stopped)."""
    still = track_pane(frame)
    return bool(z.wait_until(lambda: track_pane(frame) != still, span))


def stop_playing(frame, space):
    """Space while the song still plays, until it stands. The song stops by itself a few bars past
    its last event, so a Space after a long capture would most often start it again: it would go
    on playing into the next step, and the next capture's Space would stop it. False when it
    does not stop."""
    for _ in range(3):
        if not playing(frame):
            return True
        space()
        z.answers(frame)
    return not playing(frame)


def play_and_capture(frame, env, work, name, keys_in=None):
    """Space with jack_rec on ZepMain's two outputs, the song stopped once the capture is over if it
    still plays: the capture's channels, or a failure text. Space goes to the window `keys_in`
    when given (it has the keyboard), else to the frame."""
    wave = os.path.join(work, name)
    # Long enough for a slow start under load: the checks find the tone wherever it lies.
    with z.jack_name_held("jackrec"):
        rec = subprocess.Popen(["jack_rec", "-f", wave, "-d", "20", "zep:out_1", "zep:out_2"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # jack_rec's ports are connected once its client is there.
        connected = z.wait_until(lambda: "jackrec:" in z.jack_run(["jack_lsp", "-c", "zep:out_2"], env,
                                                                  capture_output=True, text=True).stdout, 10)
    if not connected:
        rec.kill()
        return None, "jack_rec did not come up"
    z.focus(frame)
    z.answers(frame)  # on a busy machine the keys meet the program once it has come round
    z.xdotool("key", "--window", frame, "ctrl+KP_Decimal")  # the song position to the beginning
    if keys_in and not z.focus(keys_in):
        rec.kill()
        return None, "the effect's editor did not take the keyboard"
    space = (lambda: keys("space")) if keys_in else (lambda: z.xdotool("key", "--window", frame, "space"))
    z.answers(keys_in or frame)
    if keys_in:
        space()
    else:
        # The frame lies on top: its track pane shows the song position's line move once Space
        # has started the song. A Space the program did not take (the pane unchanged after it
        # has come round to it) is sent again: the song is not playing then.
        still = track_pane(frame)
        for _ in range(3):
            space()
            z.answers(frame)
            if z.wait_until(lambda: track_pane(frame) != still, 10):
                break
    try:
        rec.wait(timeout=45)
    except subprocess.TimeoutExpired:
        rec.kill()
        return None, "jack_rec did not end"
    if not stop_playing(frame, space):
        return None, "the song plays on after the capture, Space does not stop it"
    if not os.path.exists(wave):
        return None, "jack_rec wrote nothing"
    return samples(wave), None


def captured_tone(frame, env, work, name, level, keys_in=None):
    """`play_and_capture`, made again (three tries in all) while the capture holds no tone: on a
    loaded machine a play can start after the capture's 20 s or the Space meet the editor before
    it passes keys on; a program that never plays fails every try."""
    for _ in range(3):
        channels, wrong = play_and_capture(frame, env, work, name, keys_in)
        if wrong or tone_span(channels[0], level):
            break
    return channels, wrong


def check_dry(left, right, gain):
    """The tone at the strip's gain on both sides and silence after it."""
    out = []
    span = tone_span(left)
    if not span:
        return ["the capture holds no tone: the audio track did not reach the master"]
    first, last = span
    expected = TONE_PEAK * gain
    for side, channel in (("left", left), ("right", right)):
        peak = max(abs(v) for v in channel[first:last + 1])
        if abs(peak - expected) > 0.05 * expected:
            out.append(f"the {side} output's peak is {peak:.4f}, not the tone at CH1's gain ({expected:.4f})")
    after = rms(left[last + RATE // 10:last + RATE // 2])
    if after > 1e-4:
        out.append(f"the dry strip plays {after:.6f} after the tone")
    return out


def check_wet(left):
    """Sound where the dry strip was silent: from a tenth of a second after the tone to half a
    second after it."""
    span = tone_span(left, 1e-3)
    if not span:
        return ["with the reverb the capture holds no tone"]
    end = span[0] + int(TONE_SECONDS * RATE)
    tail = rms(left[end + RATE // 10:end + RATE // 2])
    # The dry strip stays under 1e-4 there; the reverb's level in that span depends on how much
    # of the tone reached it, which a loaded machine's late cycles can shorten.
    if tail < 3e-4:
        return [f"no reverb tail after the tone with MaFreeverb on CH1 ({tail:.6f})"]
    return []


def choose_vst_effect(window, frame, view, shots, suffix):
    """CH1's first insert's menu: VST (the item above DMO, the last) and its one entry. Whether
    the insert's lamp lit."""
    if not z.over(window, [frame]):
        return False
    menus = z.shown()
    wx, wy, _, _ = p.geometry(window)
    z.xdotool("mousemove", "--sync", str(wx + view[0] + 1 + 27), str(wy + view[1] + 46), "click", "3")
    opened = z.wait_until(lambda: z.shown() - menus, 10)
    if not opened:
        return False
    keys("Up", "Up", "Right")
    z.wait_until(lambda: len(z.shown() - menus) > len(opened), 5)
    z.screen_with_popups(os.path.join(shots, f"waveblend_insert_vst_menu{suffix}.png"))
    keys("Return")
    return bool(z.wait_until(lambda: mix.seen(window, view, (1 + 4, 43, 1 + 11, 50), mix.CAPTION_ON), 20))


def file_menu(editor, others, shots, suffix):
    """The editor's bar: its list button's menu of banks and programs, shot, and Load Program
    chosen by its mnemonic: the file dialog it opens, closed again. The failures."""
    # Raised again over the windows the song's playing brought up: the press is meant for it.
    if not z.over(editor, others) or not z.focus(editor):
        return ["the effect's editor did not come up over the mixer and the frame for its menu"]
    width = z.window_area(editor)[0]
    panel = width - 2  # the bar's panel, two pixels narrower than the frame
    field = 140 if panel < 250 else 140 + (panel - 250) if panel < 344 else 232
    ex, ey, _, _ = p.geometry(editor)
    menus = z.shown()
    # The press opens the menu; the release that follows can close it again at once. The press
    # leaves the bar with the keyboard, where Ctrl+Left opens the same menu.
    z.xdotool("mousemove", "--sync", str(ex + field + 89), str(ey + 16), "click", "1")
    if not z.wait_until(lambda: z.shown() - menus, 2):
        keys("ctrl+Left")
        if not z.wait_until(lambda: z.shown() - menus, 10):
            return ["the editor bar's list button opened no menu"]
    z.screen_with_popups(os.path.join(shots, f"waveblend_insert_vst_editor_menu{suffix}.png"))
    before = z.visible()
    keys("l")
    box = z.new_window(before, 20)
    if not box:
        return ["Load Program in the editor's menu opened no file dialog"]
    z.focus(box)
    z.xdotool("key", "Escape")
    return [] if z.gone(box) else ["Escape did not close the editor's file dialog"]


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    japanese = len(sys.argv) > 3 and sys.argv[3] == "ja"
    suffix = "_ja" if japanese else ""
    z.require("csvmidi", "sox", "xdotool", "xwd", "xwininfo", "jackd", "jack_lsp", "jack_rec")
    if not os.path.exists(EFFECT):
        z.missing(EFFECT + " (scripts/packages/vst.txt)")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    vst = os.path.join(work, "vst")
    os.makedirs(vst)
    os.symlink(EFFECT, os.path.join(vst, os.path.basename(EFFECT)))
    env["VST_PATH"] = vst
    env["HOME"] = work
    if japanese:
        env["ZEP_UI_LANG"] = "ja"
        env["ZEP_ACP"] = "932"
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    env.pop("JACK_NO_START_SERVER", None)
    with open(os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg"), "a") as f:
        f.write(AUDIO_SETUP)
    failures = []
    server = program = None
    try:
        name, server = z.start_jack(env)
        if not name:
            return ["no JACK server came up"]
        env["JACK_DEFAULT_SERVER"] = name
        env["JACK_NO_START_SERVER"] = "1"
        bindir = os.path.dirname(zepmain)
        for module in ("WaveBlend.so", "WaveBlendEngine.so", "PlugScan.so"):
            subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env,
                           check=True)
        with open(os.path.join(work, "song.csv"), "w") as f:
            f.write(mix.CSV)
        song = os.path.join(work, "song.mid")
        subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
        tone = os.path.join(work, "tone.wav")
        subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "1", "-b", "16", tone, "synth", str(TONE_SECONDS),
                        "sine", "440", "vol", str(TONE_PEAK), "pad", "0", "1.5"], check=True)
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)
        if not z.wait_until(lambda: "zep:out_1" in z.jack_run(["jack_lsp"], env, capture_output=True,
                                                                    text=True).stdout, 20):
            return ["ZepMain made no ports on the JACK server"]
        if not name_file(frame, tone, "alt+f", "i"):
            return ["the Import Audio dialog did not take the tone"]
        window = mix.open_mixer(frame)
        if not window:
            return ["View > Audio Mixer > Audio Mixer opened no mixer window"]
        view = mix.origin(window)
        if not view:
            return ["the mixer window shows no strips"]
        # The frame can come up over the mixer a moment after the import's dialog has gone.
        if not z.over(window, [frame]):
            return ["the mixer window does not come up over the frame"]
        mix.drag_at(window, view, 1 + mix.FADER_X, mix.thumb_y(100), mix.thumb_y(64))

        # The frame over the mixer: its track pane shows whether Space started the song.
        if not z.over(frame, [window]):
            return ["the frame does not come up over the mixer window"]
        channels, wrong = captured_tone(frame, env, work, "dry.wav", 0.02)
        if wrong:
            return [wrong]
        failures += check_dry(*channels, fader_gain(64) * fader_gain(101))

        if not choose_vst_effect(window, frame, view, shots, suffix):
            failures.append("CH1's first insert holds no effect after the VST menu's entry")
        p.window_shot(window, os.path.join(shots, f"waveblend_insert_vst{suffix}.png"))
        editor = mix.open_insert_editor(window, view) if z.over(window, [frame]) else None
        if not editor:
            return failures + ["a double click on CH1's first insert opened no editor of MaFreeverb"]
        # It comes up where the mixer lies: raised over it for the shot and the keys.
        if not z.over(editor, [window]):
            return failures + ["the effect's editor does not come up over the mixer"]
        # Its rows as the screen shows them (the window's own dump stays black here).
        def drawn():
            width, height, rows = z.window_area(editor)
            return not z._left_black(rows, 0, 0, width, height)
        if not z.wait_until(drawn, 30):
            return failures + ["the effect's editor drew nothing"]
        z.write_png(*z.window_area(editor), os.path.join(shots, f"waveblend_insert_vst_editor{suffix}.png"))
        channels, wrong = captured_tone(frame, env, work, "wet.wav", 1e-3, editor)
        if wrong:
            return failures + [wrong]
        if not tone_span(channels[0], 1e-3):
            return failures + ["Space pressed in the effect's editor did not play the song"]
        failures += check_wet(channels[0])
        failures += file_menu(editor, [frame, window], shots, suffix)
        program.kill()
        program.wait(timeout=10)
        program = None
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
