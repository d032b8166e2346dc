#!/usr/bin/env python3
"""VST effects chosen from an EFF strip's insert menus in ZepMain name themselves (run under
testing/xvfb.sh): on a private `jackd -d dummy` and an empty HOME, the VST folder holds Debian's
Dragonfly Room (dragonfly-reverb-vst), the 3-band EQ (dpf-plugins-vst), both two channels in and
out, and MaFreeverb, one channel. In View > Audio Mixer > Audio Mixer, EFF1's first insert menu
(right click, VST submenu, walked by keys) offers exactly the two stereo plug-ins; the first entry
goes into the first insert and the second into the second, and each insert's Edit... (the menu's
first item) opens its plug-in's own editor, whose title, read with xdotool, names that plug-in, the
strip and the slot ("<name> [EFF1: <slot>]", with " (delay <n>)" when it reports a latency). The
entry after the last is the first again (the menu holds no third). The song saved in the program's
own format and opened again gives the same titles. Screenshots go to the folder given.

Arguments: ZepMain and the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import re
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
import waveblend_synth_jack_xvfb as synth  # noqa: E402
from zepmain_editing_xvfb import keys  # noqa: E402

ROOM = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so"
EQ = "/usr/lib/vst/3BandEQ-vst.so"
MONO = "/usr/lib/vst/MaFreeverb-vst.so"  # one channel in and out: no EFF strip takes it
# What each stereo plug-in's scanner name holds.
STEREO = {"Dragonfly Room": "DragonflyRoom", "3-band EQ": "3BandEQ"}
TITLE = re.compile(r"^(.+) \[EFF1: (\d)\]( \(delay \d+\))?$")
# An insert slot's middle, from an EFF strip's left edge: the first and the second slot.
SLOT_X, SLOT_Y, SLOT_STEP = 34, 46, 18


def eff_strip(window, view):
    """The first EFF strip's left edge in the view (its background run is 68 pixels wide across a
    row where a strip shows nothing else); None when not seen."""
    width, _, rows = p.window_image(window)
    for x, length, _ in mix.strip_runs(rows, width, view[1] + 455):
        if length == 68:
            return x - view[0] - 1
    return None


def slot_point(window, view, eff, slot):
    wx, wy, _, _ = p.geometry(window)
    return wx + view[0] + eff + SLOT_X, wy + view[1] + SLOT_Y + SLOT_STEP * (slot - 1)


def insert_menu(window, view, eff, slot):
    """The slot's menu, opened by a right click; the popups it showed, or None."""
    menus = z.shown()
    x, y = slot_point(window, view, eff, slot)
    z.xdotool("mousemove", "--sync", str(x), str(y), "click", "3")
    opened = z.wait_until(lambda: z.shown() - menus, 10)
    return (menus, opened) if opened else None


def choose_vst(window, view, eff, slot, downs, shots):
    """The VST submenu's entry `downs` below its first (Up twice from the menu's end: VST is
    above DMO), chosen by keys; whether the submenu came up."""
    menu = insert_menu(window, view, eff, slot)
    if not menu:
        return False
    menus, opened = menu
    keys("Up", "Up", "Right")
    if not z.wait_until(lambda: len(z.shown() - menus) > len(opened), 5):
        return False
    for _ in range(downs):
        keys("Down")
    z.screen_with_popups(os.path.join(shots, f"waveblend_titles_menu_{slot}_{downs}.png"))
    keys("Return")
    z.settled(window)
    return True


def open_editor(window, view, eff, slot):
    """Edit..., the slot menu's first item: the editor window that comes up, or None."""
    before = z.visible()
    menu = insert_menu(window, view, eff, slot)
    if not menu:
        return None
    keys("Down", "Return")
    return z.new_window(before, 30)


def title_of(editor):
    return " ".join(z.xdotool("getwindowname", editor))


def close(editor):
    """The editor asked to close as a window manager's close button does; whether it went."""
    synth.close_window(editor)
    return bool(z.gone(editor, 20))


def named(title, slot):
    """Which stereo plug-in a title names for the slot (None when it is not a slot title)."""
    m = TITLE.match(title)
    if not m or m.group(2) != str(slot):
        return None
    hits = [plug for plug, part in STEREO.items() if part.lower() in m.group(1).lower()]
    return hits[0] if len(hits) == 1 else None


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwd", "xwininfo", "jackd", "jack_lsp")
    for plug, package in ((ROOM, "dragonfly-reverb-vst"), (EQ, "dpf-plugins-vst"), (MONO, "dpf-plugins-vst")):
        if not os.path.exists(plug):
            z.missing(f"{plug} ({package}, scripts/packages/vst.txt)")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    vst = os.path.join(work, "vst")
    os.makedirs(vst)
    for plug in (ROOM, EQ, MONO):
        os.symlink(plug, os.path.join(vst, os.path.basename(plug)))
    env["VST_PATH"] = vst
    env["HOME"] = work
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    env.pop("JACK_NO_START_SERVER", None)
    failures = []
    server = program = None
    try:
        server, song = mix.jack_song(zepmain, env, work, mix.CSV, ("WaveBlend.so", "WaveBlendEngine.so", "PlugScan.so"))
        if not server:
            return ["no JACK server came up"]
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.DEVNULL)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)
        window = mix.open_mixer(frame)
        if not window:
            return ["View > Audio Mixer > Audio Mixer opened no mixer window"]
        view = mix.origin(window)
        if not view or not z.over(window, [frame]):
            return ["the mixer window shows no strips over the frame"]
        eff = eff_strip(window, view)
        if eff is None:
            return ["the mixer window shows no EFF strip"]
        p.window_shot(window, os.path.join(shots, "waveblend_titles_mixer.png"))
        chosen = {}
        for slot, downs in ((1, 0), (2, 1)):
            if not choose_vst(window, view, eff, slot, downs, shots):
                failures.append(f"EFF1's insert {slot} showed no VST submenu")
                continue
            editor = open_editor(window, view, eff, slot)
            if not editor:
                failures.append(f"Edit... of EFF1's insert {slot} opened no editor")
                continue
            title = title_of(editor)
            print(f"EFF1 insert {slot}: {title!r}")
            # The plug-in draws its editor in its own time: shot once the window's area has
            # stopped changing.
            z.over(editor, [window])
            z.wait_until(lambda: z.drawn_area(editor)[2] == (time.sleep(1) or z.drawn_area(editor)[2]), 15)
            z.write_png(*z.drawn_area(editor), os.path.join(shots, f"waveblend_titles_editor_{slot}.png"))
            plug = named(title, slot)
            if not plug:
                failures.append(f"the editor of EFF1's insert {slot} is titled {title!r}, not after its plug-in and slot")
            else:
                chosen[slot] = plug
            if not close(editor):
                failures.append(f"the editor of EFF1's insert {slot} did not close")
        if len(chosen) == 2 and sorted(chosen.values()) != sorted(STEREO):
            failures.append(f"the two entries of EFF1's VST menu made {chosen}, not Dragonfly Room and the 3-band EQ")
        # Past the second entry the walk comes round to the first: the menu holds the two alone.
        if chosen.get(1) and choose_vst(window, view, eff, 1, 2, shots):
            editor = open_editor(window, view, eff, 1)
            title = title_of(editor) if editor else ""
            if named(title, 1) != chosen[1]:
                failures.append(f"the third step of EFF1's VST menu chose {title!r}, not its first entry again")
            print(f"EFF1 insert 1 again: {title!r}")
            if editor:
                close(editor)
        window = z.still_shown(window, "Audio Mixer : ") or window
        p.window_shot(window, os.path.join(shots, "waveblend_titles_mixer_after.png"))

        # The song saved in the program's own format and opened again: each insert's editor is
        # still titled after the plug-in that was put there.
        saved = os.path.join(work, "titles.amq")
        if not mix.save_song(frame, saved):
            return failures + ["Save As wrote no song file"]
        z.quit_from_menu(frame)
        program.wait(timeout=20)
        program = subprocess.Popen([zepmain, saved], env=env, stderr=subprocess.DEVNULL)
        frame = z.wait_window("titles.amq")
        if not frame:
            return failures + ["the saved song did not open"]
        z.painted(frame)
        window = mix.open_mixer(frame, reopened=True)
        view = mix.origin(window) if window else None
        if not view or not z.over(window, [frame]):
            return failures + ["the saved song's mixer did not open again with its strips"]
        eff = eff_strip(window, view)
        for slot, plug in sorted(chosen.items()):
            editor = open_editor(window, view, eff, slot) if eff is not None else None
            title = title_of(editor) if editor else ""
            print(f"EFF1 insert {slot} read from the song: {title!r}")
            if named(title, slot) != plug:
                failures.append(f"read from the song, EFF1's insert {slot} opens {title!r}, not the editor of {plug}")
            if editor:
                close(editor)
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
