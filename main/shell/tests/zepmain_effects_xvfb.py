#!/usr/bin/env python3
"""ZepMain on a private X server with the plug-in scanner, the system's echo and one VST folder
holding Debian's Dragonfly Room Reverb: a sox-made burst and silence imported with File > Import
Audio, Setup > Tone Generator opened and closed; the block clicked, then Effect > ECHO from its
context menu and OK: the block's new file has the source's rate, channels and length and the
echo where the source is silent, and Edit > Undo gives the block its source back (seen in the
song saved then); then Edit > All Blocks and Edit > Effect > VST > the reverb: its dialog shows the plug-in's own editor, OK renders the block, whose new file (read by sox)
has the source's rate, channels and length and the reverb's tail where the source is silent.
Screenshots of the block's menu and the dialogs go to the folder given, in the language of ZEP_UI_LANG.

Arguments: ZepMain, the screenshot folder, the language tag for the screenshot names.
A missing tool or plug-in fails under CI=true, else skips (77).
"""
import glob
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zepmain_xvfb as z  # noqa: E402
from zepmain_editing_xvfb import dialog, exit_without_saving, keys, menu, name_file, soxi, window_shot  # noqa: E402

REVERB = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so"


def level_after(path, seconds):
    """sox's RMS amplitude of the file from `seconds` on."""
    out = subprocess.run(["sox", path, "-n", "trim", str(seconds), "stat"], capture_output=True, text=True).stderr
    for line in out.splitlines():
        if line.startswith("RMS     amplitude:"):
            return float(line.split(":")[1])
    return -1.0


# The template's 50 x 14 unit buttons in pixels with the dialog font on the private server.
BUTTON = (90, 24)


def click_ok(box):
    """OK clicked where the effect dialogs' layout puts it: 10 pixels in from the right and 7 up
    from the bottom is Cancel, OK 5 pixels left of it (a button of the template's 50 x 14 units)."""
    geometry = subprocess.run(["xdotool", "getwindowgeometry", box], capture_output=True, text=True).stdout
    w, h = (int(v) for v in [l for l in geometry.splitlines() if "Geometry" in l][0].split()[-1].split("x"))
    bw, bh = BUTTON
    z.xdotool("mousemove", "--window", box, str(w - 10 - bw - 5 - bw // 2), str(h - 7 - bh // 2), "click", "1")


def renders(work, before):
    """The wave files made since `before` (a set of paths)."""
    return sorted(set(glob.glob(os.path.join(work, "**", "*.wav"), recursive=True)) - before)


def saved_song(frame, path):
    """File > Save As the song file `path`: its bytes (the blocks' wave paths among them), or None."""
    if not name_file(frame, path, "alt+f", "a") or not z.file_written(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def block_point(frame):
    """A point of the imported block's waveform in the frame (the block area's wave colour), or None."""
    width, height, rows = z.window_area(frame)
    for y in range(60, height - 40):
        for x in range(width // 3, width - 40):
            r, g, b = rows[y][3 * x:3 * x + 3]
            if g > 200 and b > 150 and r < 60:
                return x + 4, y
    return None


def echo_from_context_menu(frame, work, burst, lang, shots):
    """The block clicked and right-clicked, Effect > DMO > ECHO, OK; then Ctrl+Z."""
    point = z.wait_until(lambda: block_point(frame), 10)
    if not point:
        return ["no audio block drawn after the import"]
    before = set(glob.glob(os.path.join(work, "**", "*.wav"), recursive=True))
    z.xdotool("mousemove", "--window", frame, str(point[0]), str(point[1]), "click", "1")
    menus = z.shown()
    z.xdotool("click", "3")
    if not z.wait_until(lambda: z.shown() - menus, 10):
        return ["a right click on the block opened no menu"]
    # Effect is the menu's last item; in it the VST submenu comes first, then the system's own
    # effects (ECHO the one registered).
    keys("Up", "Right", "Down")
    z.screenshot(os.path.join(shots, f"block_menu_effect_{lang}.png"))
    shown = z.shown()
    keys("Return")
    fresh = z.wait_until(lambda: z.shown() - shown, 30)
    if not fresh:
        return ["Effect > DMO > ECHO opened no dialog"]
    box = fresh.pop()
    z.painted(box)
    window_shot(box, os.path.join(shots, f"dmo_effect_{lang}.png"))
    click_ok(box)
    if not z.wait_until(lambda: box not in z.shown(), 60):
        return ["OK did not close the effect dialog"]
    made = renders(work, before)
    if len(made) != 1:
        return [f"the echo made {made}"]
    rendered, failures = made[0], []
    for option in ("-r", "-c", "-s"):
        if soxi(rendered, option) != soxi(burst, option):
            failures.append(f"echo: soxi {option}: {soxi(rendered, option)} against {soxi(burst, option)}")
    if not level_after(rendered, 0.3) > 10 * level_after(burst, 0.3) + 1e-4:
        failures.append(f"no echo where the source is silent: {level_after(rendered, 0.3)}")
    # Saving resets the history, so Undo comes first: the song saved then names the source again.
    menu(frame, "alt+e", "u")
    undone = saved_song(frame, os.path.join(work, "undone.amq"))
    if undone is None:
        return failures + ["File > Save As did not write the song"]
    if rendered.encode() in undone or burst.encode() not in undone:
        failures.append("the song saved after Edit > Undo does not name the source alone")
    return failures


def main():
    zepmain, shots, lang = sys.argv[1], sys.argv[2], sys.argv[3]
    z.require("csvmidi", "sox", "soxi", "xdotool", "xwd")
    if not os.path.exists(REVERB):
        z.missing(REVERB + " (scripts/packages/vst.txt)")
    work, env = z.private_session(zepmain)
    bindir = os.path.dirname(zepmain)
    for module in ("PlugScan.so", "fxecho.so"):
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    vst = os.path.join(work, "vst")
    os.makedirs(vst)
    os.symlink(REVERB, os.path.join(vst, os.path.basename(REVERB)))
    env["VST_PATH"] = vst
    env["HOME"] = work
    env["ZEP_UI_LANG"] = lang
    song = os.path.join(work, "effects.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(z.CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    burst = os.path.join(work, "burst.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", burst, "synth", "0.2", "sine", "440",
                    "pad", "0", "0.8"], check=True)
    os.makedirs(shots, exist_ok=True)
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    failures = []
    try:
        frame = z.wait_window("effects.mid")
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)

        # Setup: MIDI, Audio, Metronome, Record/Playback, Sync, Shortcut Key, then Tone Generator.
        box = dialog(frame, "alt+s", *(["Down"] * 6), "Return")
        if not box:
            failures.append("no Tone Generator dialog")
        else:
            window_shot(box, os.path.join(shots, f"tone_generator_{lang}.png"))
            keys("Escape")
            if not z.gone(box):
                failures.append("Escape did not close the Tone Generator dialog")

        if not name_file(frame, burst, "alt+f", "i"):
            return failures + ["the Import Audio dialog did not take the wave"]
        failures += echo_from_context_menu(frame, work, burst, lang, shots)
        menu(frame, "alt+e", "a", "Return")  # All Blocks, before "Audio Plug-in Job"
        before_files = set(glob.glob(os.path.join(work, "**", "*.wav"), recursive=True))
        # Edit > Effect > VST > the one plug-in. The dialog is the new top-level window (the
        # plug-in's editor brings windows of its own inside it).
        before = z.shown()
        menu(frame, "alt+e", "e", "v", "Return")
        fresh = z.wait_until(lambda: z.shown() - before, 60)
        if not fresh:
            return failures + ["no VST effect dialog"]
        box = fresh.pop()
        z.painted(box)
        window_shot(box, os.path.join(shots, f"vst_effect_{lang}.png"))
        title = subprocess.run(["xdotool", "getwindowname", box], capture_output=True, text=True).stdout.strip()
        if "Dragonfly" not in title:
            failures.append(f"the dialog is titled {title!r}, not by the plug-in")
        click_ok(box)
        if not z.wait_until(lambda: box not in z.shown(), 60):
            failures.append("OK did not close the VST effect dialog")
            keys("Escape")
        made = sorted(set(glob.glob(os.path.join(work, "**", "*.wav"), recursive=True)) - before_files)
        if len(made) != 1:
            failures.append(f"the render made {made}")
        else:
            rendered = made[0]
            for option in ("-r", "-c", "-s"):
                if soxi(rendered, option) != soxi(burst, option):
                    failures.append(f"soxi {option}: {soxi(rendered, option)} against {soxi(burst, option)}")
            if not level_after(rendered, 0.3) > 10 * level_after(burst, 0.3) + 1e-4:
                failures.append(f"no reverb tail: {level_after(rendered, 0.3)}")
        failures += exit_without_saving(frame, program)
    finally:
        z.end_session(program, work)
    return failures


if __name__ == "__main__":
    z.report(main())
