#!/usr/bin/env python3
"""ZepMain on a private X server with EntryBank as the song's database manager and one more
tone-generator model installed ("Alpha Module", its set-up files "*.tgs", its installed file
factory.tgs in a folder that also holds two more set-up files and a text file). Setup > Tone
Generator lists the model; a port channel clicked, then the model: Detail is enabled and opens
the detail dialog, which lists the folder's three set-up files (not the text file) with the
installed one selected; another one picked with the keyboard and OK stores it as the model's
set-up file in the user's registry. Block > Properties > Track: the Generator button's menu
lists the model as a submenu of the same files, and the one picked there is stored likewise. Screenshots of both dialogs go to the folder given, in the
language of ZEP_UI_LANG.

Arguments: ZepMain, the screenshot folder, the language tag for the screenshot names.
A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zepmain_xvfb as z  # noqa: E402
from zepmain_editing_xvfb import click, dialog, exit_without_saving, keys, window_shot  # noqa: E402
from zepmain_setup_xvfb import click_dialog_units  # noqa: E402

MODEL_ID = "{7E570003-0000-0000-0000-000000000000}"
SET_UPS = ["factory.tgs", "strings.tgs", "brass.tgs"]


def install_model(env, bindir, folder):
    """EntryBank registered and named as the database manager; the model's key written into the
    machine's registry file as an installation would."""
    subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, "EntryBank.so")], env=env,
                   check=True)
    subprocess.run([os.path.join(bindir, "zepregkey"), "Software\\Veltra\\DatabaseManager",
                    "{9815CF9D-B24E-40E8-8450-9B63E8BF9C89}"], env=env, check=True)
    with open(os.path.join(env["ZEP_REGISTRY_DIR"], "machine.reg"), "a") as f:
        f.write("\n[HKEY_LOCAL_MACHINE\\Software\\Veltra\\CustomDB\\{7E570000-0000-0000-0000-0000000000AA}"
                "\\Alpha Module]\n")
        f.write(f'"DeviceID"="{MODEL_ID}"\n"Extension"="tgs"\n"SetupFile"="{folder}/factory.tgs"\n')


def list_rows(box, units):
    """The rows of the detail dialog's file list (template 7, 18, 126 x 80 units) as the screen
    shows them: (top of the selected row's band, its height, the lowest row holding text), in
    pixels from the list's top; None when no row is selected."""
    width, height, rows = z.window_area(box)
    x0, x1 = 7 * width // units[0] + 3, 133 * width // units[0] - 3
    y0, y1 = 18 * height // units[1] + 2, 98 * height // units[1] - 2
    band, text = [], -1
    for y in range(y0, y1):
        row = rows[y]
        coloured = dark = 0
        for x in range(x0, x1):
            r, g, b = row[3 * x:3 * x + 3]
            coloured += max(r, g, b) - min(r, g, b) > 60
            dark += max(r, g, b) < 90
        if coloured > (x1 - x0) // 2:
            band.append(y - y0)
        elif dark:
            text = y - y0
    if not band:
        return None
    return band[0], band[-1] - band[0] + 1, text


def track_page_files(frame, user, folder, listed, lang, shots):
    """Block > Properties > Track on the current MIDI track: its Generator button's menu holds
    the model as a submenu of its set-up files; picking one stores it as the model's set-up
    file."""
    box = dialog(frame, "alt+b", "Up", "Right", "Down", "Return")
    if not box:
        return ["Block > Properties > Track opened no track page"]
    z.painted(box)
    menus = z.shown()
    click(box, 165, 287)
    if not z.wait_until(lambda: z.shown() - menus, 10):
        keys("Escape")
        return ["the track page's Generator button showed no menu"]
    # "Others" (the models name no maker), then the model, whose submenu lists the files in the
    # file system's order.
    keys("Down", "Right", "Right")
    z.screen_with_popups(os.path.join(shots, f"track_page_setup_files_{lang}.png"))
    wanted = "strings.tgs"
    keys(*(["Down"] * listed.index(wanted)), "Return")
    stored = f'"SetupFile"="{folder}/{wanted}"'
    failures = []
    if not z.wait_until(lambda: stored in open(user, encoding="utf-8").read(), 10):
        failures.append(f"picking {wanted} on the track page did not store it")
    keys("Escape")
    if not z.gone(box):
        failures.append("Escape did not close the track page")
    return failures


def main():
    zepmain, shots, lang = sys.argv[1], sys.argv[2], sys.argv[3]
    z.require("csvmidi", "xdotool", "xwd")
    work, env = z.private_session(zepmain)
    env["ZEP_UI_LANG"] = lang
    folder = os.path.join(work, "tg")
    os.makedirs(folder)
    for name in SET_UPS + ["notes.txt"]:
        with open(os.path.join(folder, name), "w") as f:
            f.write("set-up\n")
    # The dialog lists the files in the order the file system gives them.
    listed = [n for n in os.listdir(folder) if n.endswith(".tgs")]
    install_model(env, os.path.dirname(zepmain), folder)
    song = os.path.join(work, "tones.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(z.CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    os.makedirs(shots, exist_ok=True)
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.DEVNULL)
    failures = []
    try:
        frame = z.wait_window("tones.mid")
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)
        # Setup: MIDI, Audio, Metronome, Record/Playback, Sync, Shortcut Key, then Tone Generator.
        box = dialog(frame, "alt+s", *(["Down"] * 6), "Return")
        if not box:
            return ["no Tone Generator dialog"]
        z.painted(box)
        click_dialog_units(box, 300, 210, 40, 22)  # the first port channel
        click_dialog_units(box, 300, 210, 200, 22)  # the first model: "Alpha Module" sorts first
        window_shot(box, os.path.join(shots, f"tone_generator_model_{lang}.png"))
        before = z.visible()
        click_dialog_units(box, 300, 210, 190, 178)  # Detail
        detail = z.new_window(before, 10)
        if not detail:
            keys("Escape")
            return ["Detail opened nothing for a model with a detail set-up"]
        z.painted(detail)
        window_shot(detail, os.path.join(shots, f"tone_generator_detail_{lang}.png"))
        rows = z.wait_until(lambda: list_rows(detail, (200, 150)), 5)
        if not rows:
            failures.append("the detail dialog selects no file")
        else:
            top, height, text = rows
            at = round(top / height)
            if at != listed.index("factory.tgs"):
                failures.append(f"row {at} selected, not the installed file's {listed.index('factory.tgs')}")
            if text >= len(listed) * height + 2:
                failures.append(f"text down to {text} px: more than the {len(listed)} set-up files listed")
        # Another set-up file, picked with the keyboard from the first row.
        wanted = "brass.tgs"
        click_dialog_units(detail, 200, 150, 40, 22)
        keys(*(["Down"] * listed.index(wanted)))
        click_dialog_units(detail, 200, 150, 103, 136)  # OK
        if not z.gone(detail):
            failures.append("OK did not close the detail dialog")
            keys("Escape")
        user = os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg")
        stored = f'"SetupFile"="{folder}/{wanted}"'

        def saved():
            return os.path.exists(user) and stored in open(user, encoding="utf-8").read()
        if not z.wait_until(saved, 10):
            failures.append(f"the user's registry does not hold {stored}")
        keys("Escape")
        if not z.gone(box):
            failures.append("Escape did not close the Tone Generator dialog")
        failures += track_page_files(frame, user, folder, listed, lang, shots)
        failures += exit_without_saving(frame, program)
    finally:
        z.end_session(program, work)
    return failures


if __name__ == "__main__":
    z.report(main())
