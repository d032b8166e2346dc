#!/usr/bin/env python3
"""ZepMain on a private X server as a new user repeats a csvmidi song's block from the menus:
Edit > All Blocks, Block > Rename Block names it "Riff"; Edit > Repeat copies measure 1 twice
from measure 3 on, and Edit > Undo takes the copies back in one step; Repeat again gives normal
copies at measures 3 and 4, then with "Insert as a Link Block" ticked link copies at measures 5
and 6. Each time File > Save As writes a MIDI file, where midicsv shows the block's notes again
at the copies, and a song file, which names normal copies "Riff" and link copies "*Riff".
Screenshots of the dialog go to the folder given, in the language of ZEP_UI_LANG.

Arguments: ZepMain, the screenshot folder, the language tag for the screenshot names.
A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zepmain_xvfb as z  # noqa: E402
from zepmain_editing_xvfb import events, exit_without_saving, keys, menu, name_file, typed, window_shot  # noqa: E402
from zepmain_setup_xvfb import EDIT_REPEAT_ROW, click_dialog_units, dialog_from_menu_row  # noqa: E402

CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Lead"
2, 0, Note_on_c, 0, 60, 90
2, 480, Note_off_c, 0, 60, 0
2, 960, Note_on_c, 0, 64, 90
2, 1440, Note_off_c, 0, 64, 0
2, 1440, End_track
0, 0, End_of_file
"""
MEASURE = 1920
NOTES = {(0, 60), (960, 64)}

# The dialog's template size and the centres of its fields, in dialog units.
DIALOG = (236, 122)
FIELDS = {
    "from": [(65, 22), (105, 22), (142, 22)],
    "to": [(65, 38), (105, 38), (142, 38)],
    "insert": [(65, 74), (105, 74), (142, 74)],
    "count": [(110, 102)],
}
LINK_BOX = (20, 115)


def note_ons(path):
    """{(time at 480 a quarter, key)} of the file's note-ons."""
    rows, division = events(path)
    return {(t * 480 // division, int(rest[1])) for (_, t, kind, rest) in rows
            if kind == "Note_on_c" and int(rest[2]) > 0}


def names_in(path, name):
    """How often the song file holds `name`, in UTF-8 or UTF-16, not preceded by "*"."""
    data = open(path, "rb").read() if os.path.exists(path) else b""
    plain = starred = 0
    for code in ("utf-8", "utf-16-le"):
        star, text = "*".encode(code), name.encode(code)
        at = data.find(text)
        while at >= 0:
            if data[max(0, at - len(star)):at] == star:
                starred += 1
            else:
                plain += 1
            at = data.find(text, at + 1)
    return plain, starred


def main():
    zepmain, shots, lang = sys.argv[1], sys.argv[2], sys.argv[3]
    z.require("csvmidi", "midicsv", "xdotool")
    work, env = z.private_session(zepmain)
    env["ZEP_UI_LANG"] = lang
    song = os.path.join(work, "repeat.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    os.makedirs(shots, exist_ok=True)
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    failures = []

    def save(name):
        path = os.path.join(work, name)
        if not name_file(frame, path, "alt+f", "a") or not z.file_written(path):
            failures.append(f"Save As wrote no {name}")
        return path

    def repeat(link, at, shot=None):
        """Edit > Repeat with measure 1 copied twice from measure `at` on; whether OK closed it."""
        menu(frame, "alt+e", "a", "Return")  # "All Blocks" before "Audio Plug-in Job"
        box = dialog_from_menu_row(frame, "alt+e", EDIT_REPEAT_ROW)  # the grey "&Redo " shares its letter
        if not box:
            failures.append("no Repeat dialog")
            return False
        values = {"from": ["1", "1", "0"], "to": ["2", "1", "0"], "insert": [at, "1", "0"], "count": ["2"]}
        for field, places in FIELDS.items():
            for (x, y), value in zip(places, values[field]):
                click_dialog_units(box, *DIALOG, x, y)
                keys("ctrl+a")
                typed(value)
        if link:
            click_dialog_units(box, *DIALOG, *LINK_BOX)
        if shot:
            window_shot(box, shot)
        keys("Return")
        if not z.gone(box):
            failures.append(f"OK did not close the Repeat dialog (link {link})")
            keys("Escape")
            return False
        return True

    try:
        frame = z.wait_window("repeat.mid")
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)
        menu(frame, "alt+e", "a", "Return")
        menu(frame, "alt+b", "r")  # "Rename Block", the one item of its letter
        typed("Riff")
        keys("Return")

        # Undo takes a repeat back in one step (saving a song forgets its steps, so first).
        if repeat(False, "3"):
            menu(frame, "alt+e", "u")
            notes = note_ons(save("undone.mid"))
            if notes != NOTES:
                failures.append(f"Undo after Repeat left the notes {sorted(notes)}")
        # Normal copies at measures 3 and 4, then link copies of measure 1 (the range holds only
        # the source) at measures 5 and 6.
        expected = set(NOTES)
        for link, at in ((False, 3), (True, 5)):
            kind = "link" if link else "normal"
            if not repeat(link, str(at), os.path.join(shots, f"repeat_{kind}_{lang}.png")):
                break
            expected |= {(t + k * MEASURE, n) for (t, n) in NOTES for k in (at - 1, at)}
            notes = note_ons(save(f"{kind}.mid"))
            if notes != expected:
                failures.append(f"after Repeat as {kind} blocks the notes are {sorted(notes)}")
            plain, starred = names_in(save(f"{kind}.amq"), "Riff")
            # The source and normal copies are "Riff", link copies "*Riff".
            if (starred > 0) != link or plain == 0:
                failures.append(f"after Repeat as {kind} blocks the names: {plain} \"Riff\", {starred} \"*Riff\"")

        failures += exit_without_saving(frame, program)
    finally:
        z.end_session(program, work)
    return failures


if __name__ == "__main__":
    z.report(main())
