#!/usr/bin/env python3
"""The mixer's automation in ZepMain on a private X server (run under testing/xvfb.sh) with a
private `jackd -d dummy`: a csvmidi-made song opens; on the main page CH1 and CH2 are made a pair
(fxecho is a stereo effect) and fxecho picked for CH1's first insert from its menu, CH1's fader is
dragged to 64 and CH2's MUTE clicked (the pair mutes both); Edit > Insert Parameters... at 1:1:0
writes every strip's values into the song; File > Save As a MIDI file: midicsv shows the "Audio
Mixer Automation" tracks, CH1's with its four insert switches first (19 at 127 for fxecho's slot,
0 for the empty ones), controller 7 at 64 and 83 at 127, CH2's with 83 at 127.
The song saved as the program's own file and opened again still holds those tracks (Save As MIDI
once more). Setup > Remote Control... opens its dialog; a parameter chosen in its tree by the
keys, a scripted controller on JACK MIDI (zepk4dsend, the program's MIDI input) sends a control
change, which the open dialog shows, and OK writes it into the remote library as that
parameter's assignment (olefile reads it back). Setup > Setting... opens the Audio Mixer Setting
dialog, closed by Escape.
Screenshots of the dialogs and the page, English and Japanese, go to the folder given.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(HERE, "../../piano/tests"))
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402
import waveblend_jack_xvfb as wb  # noqa: E402

EDIT_MENU = (25, 11)  # the page's menu bar: Edit, at window offsets
INSERT_ENTRY = (90, 81)  # its third item, below Copy, Paste and a separator
SETUP_MENU = {"en": (105, 11), "ja": (152, 11)}  # Setup, after Edit and View
REMOTE_ENTRY = (65, 60)  # its third item, below Setting... and Shortcut Key..., from Setup
SETTING_ENTRY = (65, 22)  # its first item


def automation_tracks(midi):
    """midicsv of a MIDI file: {track number: [(controller, channel, value)]} of the tracks named
    "Audio Mixer Automation", in the order the tracks come."""
    out = subprocess.run(["midicsv", midi], capture_output=True, text=True, check=True).stdout
    named, events = set(), {}
    for line in out.splitlines():
        cells = [c.strip() for c in line.split(",", 4)]
        if len(cells) < 3:
            continue
        track, kind = int(cells[0]), cells[2]
        if kind == "Title_t" and "Audio Mixer Automation" in line:
            named.add(track)
        elif kind == "Control_c":
            channel, controller, value = (int(v) for v in line.split(",")[3:6])
            events.setdefault(track, []).append((controller, channel, value))
    return [events.get(t, []) for t in sorted(named)]


def insert_parameters(window, shot):
    """Edit > Insert Parameters... by the mouse and its dialog answered with Return at 1:1:0;
    whether the dialog came and went."""
    wx, wy, _, _ = p.geometry(window)
    z.popups(lambda: z.click(wx + EDIT_MENU[0], wy + EDIT_MENU[1], window=window))
    z.screen_with_popups(shot.replace(".png", "_menu.png"))
    before = z.visible()
    z.click(wx + INSERT_ENTRY[0], wy + INSERT_ENTRY[1], window=window)
    box = z.new_window(before, 10)
    if not box:
        return False
    z.write_png(*z.drawn_area(box), shot)
    z.focus(box)
    z.xdotool("key", "Return")
    return bool(z.gone(box))


# The program's MIDI input: a scripted controller (zepk4dsend, the JACK client "ctl").
CONTROLLER_SETUP = """REGEDIT4

[HKEY_CURRENT_USER\\Software\\VELTRA\\MERLUNE\\MIDI Setup]
"In"=dword:00000001

[HKEY_CURRENT_USER\\Software\\VELTRA\\MERLUNE\\MIDI Setup\\In Driver]
"0"="ctl:output"
"""
LEARNED = (12, 102)  # the controller's change: channel 13, controller 102


def library_pairs(work):
    """(stream path, channel, controller) of every assignment in the LATEST set of the machine's
    remote library (wvblrc.stg), read by olefile."""
    code = ("import olefile, sys\n"
            "ole = olefile.OleFileIO(sys.argv[1])\n"
            "for e in ole.listdir():\n"
            "    if e[0] == 'LATEST' and 'DEVICE' not in e:\n"
            "        b = ole.openstream(e).read()\n"
            "        if len(b) >= 10: print('/'.join(e), b[8], b[9])\n")
    pairs = []
    for folder, _, files in os.walk(work):
        if "wvblrc.stg" in files:
            out = subprocess.run(["/usr/bin/python3", "-c", code, os.path.join(folder, "wvblrc.stg")],
                                 capture_output=True, text=True).stdout
            pairs += [(path, int(c), int(n)) for path, c, n in (line.split() for line in out.splitlines())]
    return pairs


def changes(box, key=None, send=None):
    """Whether the dialog's picture changes after a key or the controller's message."""
    first = z.window_area(box)[2]
    if key:
        z.xdotool("key", key)
    if send:
        send.stdin.write("%02x %02x 40\n" % (0xB0 | LEARNED[0], LEARNED[1]))
        send.stdin.flush()
    return bool(z.wait_until(lambda: z.window_area(box)[2] != first, 20))


def remote_control(window, shot, work, language="en", controller=None):
    """Setup > Remote Control... by the mouse, its screenshot, and OK by Return: whether the
    dialog came and went, and whether OK wrote the remote library (wvblrc.stg) of the machine.
    With a controller, a parameter is chosen in the dialog's tree by the keys first and the
    controller sends its change: what the dialog took ("" when it showed no change)."""
    wx, wy, _, _ = p.geometry(window)
    setup = SETUP_MENU[language]
    z.popups(lambda: z.click(wx + setup[0], wy + setup[1], window=window))
    z.screen_with_popups(shot.replace(".png", "_menu.png"))
    before = z.visible()
    z.click(wx + setup[0] + REMOTE_ENTRY[0], wy + setup[1] + REMOTE_ENTRY[1], window=window)
    box = z.new_window(before, 10)
    if not box:
        return False, False
    z.drawn_area(box)
    z.focus(box)
    z.settled(box)
    learned = None
    if controller:
        # The tree has the keys: the second strip, opened, its first parameter.
        learned = all(changes(box, key) for key in ("Down", "Right", "Down")) and changes(box, send=controller)
    z.write_png(*z.window_area(box), shot)
    z.xdotool("key", "Return")
    closed = bool(z.gone(box))
    written = z.wait_until(lambda: any("wvblrc.stg" in files for _, _, files in os.walk(work)), 10)
    return closed, written, learned


def setting_dialog(window, shot, language="en"):
    """Setup > Setting... by the mouse, its screenshot, and Escape: whether the dialog came and
    went."""
    wx, wy, _, _ = p.geometry(window)
    setup = SETUP_MENU[language]
    z.xdotool("mousemove", "--sync", str(wx + setup[0]), str(wy + setup[1]))
    menus = z.shown()
    z.xdotool("click", "1")
    if not z.wait_until(lambda: z.shown() - menus, 10):
        return False
    before = z.visible()
    z.click(wx + setup[0] + SETTING_ENTRY[0], wy + setup[1] + SETTING_ENTRY[1], window=window)
    box = z.new_window(before, 10)
    if not box:
        return False
    # Read from the screen: xwd gives this dialog black however long it is waited for.
    z.write_png(*z.drawn_area(box), shot)
    z.focus(box)
    z.xdotool("key", "Escape")
    return bool(z.gone(box))


def check_midi(frame, work, name, failures, when):
    """Save As MIDI and the automation tracks it holds: CH1's volume, CH2's mute."""
    midi = p.save_as(frame, work, name)
    if not midi:
        failures.append(f"File > Save As wrote no MIDI file{when}")
        return
    tracks = automation_tracks(midi)
    if len(tracks) < 2:
        failures.append(f"the MIDI file holds {len(tracks)} \"Audio Mixer Automation\" tracks{when}")
        return
    # CH1's fader dragged to 64 as near as the mouse gets it; its track is the first that has it.
    ch1 = [t for t in tracks if any(c == 7 and 60 <= v <= 68 for c, _, v in t)]
    if not ch1:
        volumes = [[v for c, ch, v in t if c == 7] for t in tracks]
        failures.append(f"no automation track holds controller 7 at 64 (CH1's fader){when}: volumes {volumes}")
        return
    first = ch1[0]
    if [c for c, _, _ in first][:4] != [19] * 4:
        failures.append(f"CH1's automation track does not start with its inserts' switches{when}: {first}")
    elif sorted(first[:4]) != [(19, 0, 127), (19, 1, 0), (19, 2, 0), (19, 3, 0)]:
        failures.append(f"CH1's insert switches are not fxecho's on and three off{when}: {first[:4]}")
    if (83, 0, 127) not in first:
        failures.append(f"CH1's automation track lacks the pair's MUTE at 127{when}: {first}")
    if not any((83, 0, 127) in t and t is not first for t in tracks):
        failures.append(f"no other automation track holds controller 83 at 127 (CH2's MUTE){when}")


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo", "jackd", "jack_lsp")
    sender = os.path.join(os.path.dirname(zepmain), "zepk4dsend")
    if not os.access(sender, os.X_OK):
        z.missing(sender + " (built with the tree)")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    env.pop("JACK_NO_START_SERVER", None)
    with open(os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg"), "a") as f:
        f.write(CONTROLLER_SETUP)
    failures = []
    server = program = controller = None
    try:
        server, song = wb.jack_song(zepmain, env, work, wb.CSV)
        if not server:
            return ["no JACK server came up"]
        controller = subprocess.Popen([sender, "ctl"], env=env, stdin=subprocess.PIPE, text=True,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not z.wait_until(lambda: "ctl:output" in subprocess.run(["jack_lsp"], env=env, capture_output=True,
                                                                   text=True).stdout, 10):
            return ["the scripted controller's port did not come up"]
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        # The program's input from the controller.
        if not z.wait_until(lambda: subprocess.run(["jack_lsp", "-c", "ctl:output"], env=env, capture_output=True,
                                                   text=True).stdout.count("\n") > 1, 20):
            failures.append("ZepMain did not connect to the controller's port")
        z.painted(frame)
        window = wb.open_mixer(frame)
        view = wb.origin(window) if window else None
        if not view:
            return ["View > Audio Mixer > Audio Mixer showed no strips"]
        z.focus(window)  # the popups' keys go to the focused window
        # fxecho takes a stereo pair: CH1 joined with CH2 (the Stereo Pair Control dialog's first
        # choice), then picked from CH1's first insert menu.
        if not wb.pair_dialog(window, view, os.path.join(shots, "waveblend_automation_pair.png"), "Return"):
            failures.append("CH1's Pair opened no Stereo Pair Control dialog")
        if not wb.put_fxecho(window, frame, view, os.path.join(shots, "waveblend_automation_dmo_menu.png")):
            failures.append("fxecho from CH1's first insert menu lit no lamp")
        z.focus(window)
        wb.drag_at(window, view, 1 + wb.FADER_X, wb.thumb_y(100), wb.thumb_y(64))
        wb.click_at(window, view, wb.STRIP + 27, 257)  # CH2's MUTE
        failures += [f for f in wb.strips_shown(window, view) if "MUTE" in f or "fader" in f]
        if not insert_parameters(window, os.path.join(shots, "waveblend_insert_parameters.png")):
            failures.append("Edit > Insert Parameters... opened no dialog, or it did not close on Return")
        window = z.still_shown(window, "Audio Mixer : ") or window
        try:
            p.window_shot(window, os.path.join(shots, "waveblend_automation.png"))
        except subprocess.CalledProcessError as e:
            # Seen under load: the window the steps above used was gone, another of the same name
            # shown. Say what was left of the program and its windows instead of ending on the
            # tool's error.
            return failures + [f"the mixer window could not be shot ({e.stderr.decode(errors='replace').strip()}); "
                               f"{z.program_state(program)}; windows: "
                               f"{[(hex(int(w)), ' '.join(z.xdotool('getwindowname', w))) for w in z.visible()]}"]
        if not setting_dialog(window, os.path.join(shots, "waveblend_setting.png")):
            failures.append("Setup > Setting... opened no dialog, or it did not close on Escape")
        if any((c, n) == LEARNED for _, c, n in library_pairs(work)):
            failures.append(f"the remote library holds channel {LEARNED[0] + 1}, controller {LEARNED[1]} before it is learned")
        closed, written, learned = remote_control(window, os.path.join(shots, "waveblend_remote_control.png"), work,
                                                  controller=controller)
        if not closed:
            failures.append("Setup > Remote Control... opened no dialog, or it did not close on Return")
        elif not written:
            failures.append("the Remote Control dialog's OK wrote no remote library (wvblrc.stg)")
        elif not learned:
            failures.append("the Remote Control dialog showed no change for the tree's keys or the controller's message")
        elif not any((c, n) == LEARNED for _, c, n in library_pairs(work)):
            failures.append(f"OK after the controller's change stored no assignment of channel {LEARNED[0] + 1}, "
                            f"controller {LEARNED[1]}: {library_pairs(work)[:4]}")
        if not z.focus(frame):
            failures.append("the song's frame took no focus")
        check_midi(frame, work, "automation.mid", failures, "")

        # The program's own song file keeps the tracks: opened again, saved as MIDI once more.
        saved = os.path.join(work, "automation.amq")
        if not wb.save_song(frame, saved):
            failures.append("Save As wrote no song file")
        program.kill()
        program.wait(timeout=10)
        program = None
        if os.path.exists(saved):
            program = subprocess.Popen([zepmain, saved], env=env, stderr=subprocess.PIPE, text=True)
            frame = z.wait_window("automation.amq")
            if not frame:
                return failures + ["the saved song did not open"]
            z.painted(frame)
            z.settled(frame)
            check_midi(frame, work, "again.mid", failures, ", from the song opened again")
            program.kill()
            program.wait(timeout=10)
            program = None

        # In Japanese, for the dialog's screenshot.
        program = subprocess.Popen([zepmain, song], env=dict(env, ZEP_UI_LANG="ja", ZEP_ACP="932"),
                                   stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        window = wb.open_mixer(frame) if frame else None
        if not window or not insert_parameters(window, os.path.join(shots, "waveblend_insert_parameters_ja.png")):
            failures.append("no Insert Parameters dialog in Japanese")
        elif not remote_control(window, os.path.join(shots, "waveblend_remote_control_ja.png"), work, "ja")[0]:
            failures.append("no Remote Control dialog in Japanese")
        elif not setting_dialog(window, os.path.join(shots, "waveblend_setting_ja.png"), "ja"):
            failures.append("no Audio Mixer Setting dialog in Japanese")
    finally:
        for proc in (program, controller, server):
            if proc and proc.poll() is None:
                proc.kill()
                proc.wait(timeout=10)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAIL:", problem)
    sys.exit(1 if problems else 0)
