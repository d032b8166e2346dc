#!/usr/bin/env python3
"""A shortcut key given in the staff window of ZepMain itself, on a private X server (run under
testing/xvfb.sh): Setup > Shortcut Key gives Setup > Staff setting... the key Shift+F12, which
then opens the staff setting dialog; the key file Staff2.stg in the user's settings folder holds
the key (python3-olefile reads its "Accel" storage), and after ZepMain is started again the key
still opens the dialog.

Arguments: ZepMain and the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(HERE, "../../piano/tests"))
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402
import piano_jack_xvfb as keys  # noqa: E402
import staff_xvfb as s  # noqa: E402

KEY = "shift+F12"
# The command as the key file keeps it: a flags byte (virtual key 0x01 and Shift 0x04 among
# them), the key (F12) and the command (Staff setting..., 32771), little-endian.
KEY_AND_COMMAND = (0x7B).to_bytes(2, "little") + (32771).to_bytes(2, "little")


def gives_key(data):
    """Whether a group's stream holds the command with the key Shift+F12."""
    at = data.find(KEY_AND_COMMAND, 1)
    while at > 0:
        if data[at - 1] & 0x05 == 0x05:
            return True
        at = data.find(KEY_AND_COMMAND, at + 1)
    return False
SETTING_TITLE = "staff setting"


def setup_menu(staff):
    """The staff window's Setup menu opened by a click on the menu bar: the menus shown, or None."""
    x0, y0, _, _ = p.geometry(staff)
    before = z.shown()
    for _ in range(3):
        p.click(x0 + 173, y0 + 11)
        menus = z.wait_until(lambda: z.shown() - before, 3.0)
        if menus:
            return menus
    return None


def assign_key(staff, shots):
    """Setup > Shortcut Key...: Setup > Staff setting... takes the key. What went wrong, or None."""
    before = z.visible()
    menus = setup_menu(staff)
    if not menus:
        return "a click on Setup opened no menu in the staff window"
    # Staff setting, Key/Time Signature, Clef, (a separator), Shortcut Key.
    z.xdotool("key", "--delay", "150", "Down", "Down", "Down", "Down", "Return")
    z.closed(menus)
    box = z.new_window(before)
    if not box:
        z.screenshot(os.path.join(shots, "keys_no_dialog.png"))
        return "Setup > Shortcut Key opened no dialog"
    return keys.key_to_command(box, "Setup", "Staff setting", KEY, os.path.join(shots, "keys_dialog.png"))


def key_opens_setting(staff, shots, png):
    """The key pressed in the staff window opens the staff setting dialog, closed again with
    Escape. What went wrong, or None."""
    p.key(staff, KEY)
    setting = z.wait_window(SETTING_TITLE, 15)
    if not setting:
        z.screenshot(os.path.join(shots, png))
        return f"{KEY} opened no staff setting dialog"
    z.settled(setting)
    z.screenshot(os.path.join(shots, png))
    p.key(setting, "Escape")
    if not z.closed([setting], 10):
        return "the staff setting dialog did not close with Escape"
    return None


def key_file_records(work):
    """The streams of Staff2.stg's "Accel" storage (name, bytes) read by olefile; None when no
    file was written."""
    found = [os.path.join(d, "Staff2.stg") for d, _, files in os.walk(work) if "Staff2.stg" in files]
    if not found:
        return None
    code = ("import olefile, sys\n"
            "ole = olefile.OleFileIO(sys.argv[1])\n"
            "for entry in ole.listdir():\n"
            "    print('/'.join(entry), ole.openstream(entry).read().hex())\n")
    out = subprocess.run(["/usr/bin/python3", "-c", code, found[0]], capture_output=True, text=True, check=True).stdout
    return found[0], [(line.split()[0], bytes.fromhex(line.split()[1]) if len(line.split()) > 1 else b"")
                      for line in out.splitlines()]


def start(zepmain, song, env):
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    frame = z.wait_window("song.mid")
    if frame:
        z.painted(frame)
    return program, frame


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwd", "xwininfo")
    if subprocess.run(["/usr/bin/python3", "-c", "import olefile"]).returncode != 0:
        z.missing("python3-olefile")
    work, env = z.private_session(zepmain)
    bindir = os.path.dirname(zepmain)
    for module in ("staff/Staff.so", "ScoreData.so"):
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    song = os.path.join(work, "song.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(s.CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = None
    try:
        program, frame = start(zepmain, song, env)
        if not frame:
            return ["no frame titled by the file"]
        staff = s.open_staff(frame, "Staff")
        if not staff:
            z.screenshot(os.path.join(shots, "keys_staff_not_opened.png"))
            return ["View > Staff opened no staff window"]
        if key_file_records(work) is not None:
            return ["Staff2.stg was written before any key was accepted"]
        problem = assign_key(staff, shots) or key_opens_setting(staff, shots, "keys_setting_opened.png")
        if problem:
            return [problem]
        read = key_file_records(work)
        if read is None:
            return ["OK in the Shortcut Key dialog wrote no Staff2.stg"]
        path, streams = read
        names = [name for name, _ in streams]
        groups = [name for name in names if name.startswith("Accel/")]
        expected = [f"Accel/{i}" for i in range(len(groups))]
        if sorted(groups, key=lambda n: int(n.split("/")[1])) != expected or not groups:
            failures.append(f"Staff2.stg's streams are {names}, not Accel/0 .. Accel/n")
        if not any(gives_key(data) for name, data in streams if name.startswith("Accel/")):
            failures.append(f"no group of {path} gives Staff setting... (32771) the key Shift+F12")
        # Started again, the program reads the key back from the file.
        if program.poll() is not None:
            return failures + [f"ZepMain ended with {program.returncode}"]
        program.kill()
        program.wait()
        program, frame = start(zepmain, song, env)
        if not frame:
            return failures + ["ZepMain started again shows no frame titled by the file"]
        staff = s.open_staff(frame, "Staff")
        if not staff:
            return failures + ["View > Staff opened no staff window after the restart"]
        problem = key_opens_setting(staff, shots, "keys_setting_after_restart.png")
        if problem:
            failures.append(f"after the restart: {problem}")
    finally:
        failures += z.end_jack_session(program, (), work, may_have_ended=True)
    return failures


if __name__ == "__main__":
    z.report(main())
