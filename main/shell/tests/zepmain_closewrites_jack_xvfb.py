#!/usr/bin/env python3
"""What closing a window does to the user's profile, on a new user's desktop (a private X server
run under testing/xvfb.sh, openbox, a private `jackd -d dummy`, an empty home and profile, every
module registered) with strace recording the program's file calls: two songs open (the start's
and File > New's); Setup's dialogs each opened and closed with OK, an editor opened on the second
song (View > Piano Roll) and closed, Window > Tile Horizontally, and the second song closed with
File > Close each replace the profile file once at the most, synced before the rename and its
folder after it, and any other file they store (an ini file) once at the most too.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import zepmain_xvfb as z  # noqa: E402
from zepmain_desktop_jack_xvfb import desktop_session, end_desktop, titled  # noqa: E402
from zepmain_editing_xvfb import menu  # noqa: E402
from zepmain_exit_jack_xvfb import calls, profile_writes, traced  # noqa: E402
from zepmain_settings_xvfb import open_setup_item  # noqa: E402


def replaced_files(trace, start, end):
    """How often each file was replaced by a rename between the times `start` and `end`."""
    counts = {}
    for t, _, name, args, result in calls(trace):
        if name == "rename" and result == 0 and start <= t <= end:
            target = re.findall(r'"([^"]*)"', args)[1]
            counts[target] = counts.get(target, 0) + 1
    return counts


def counted(trace, profile, what, act, failures):
    """`act` done, then the program given two seconds to store what follows from it: the
    profile's replacements meanwhile checked (once at the most, each synced), and every other
    file's (an ini file's) once at the most; whether `act` succeeded."""
    begins = time.time()
    done = act()
    time.sleep(2.0)
    ends = time.time()
    for target, count in replaced_files(trace, begins, ends).items():
        if target != profile and count > 1:
            failures.append(f"{what} replaced {target} {count} times (once at the most)")
    writes = profile_writes(trace, profile, begins, ends)
    print(f"{what}: the profile replaced {len(writes)} times", flush=True)
    if len(writes) > 1:
        failures.append(f"{what} replaced the profile {len(writes)} times (once at the most)")
    for source, problems in writes:
        failures.extend(f"{what}'s profile replacement ({source}): {p}" for p in problems)
    return done


# Setup's dialogs that store their settings on OK: (the item's place below Setup's first, the keys
# that choose it, what it is).
DIALOGS = [
    (0, ("Right", "Return"), "Setup > MIDI > Device"),
    (0, ("Right", "Down", "Return"), "Setup > MIDI > Out Filter"),
    (1, ("Right", "Return"), "Setup > Audio > Device"),
    (1, ("Right", "Down", "Return"), "Setup > Audio > Others"),
    (2, ("Return",), "Setup > Metronome"),
    (3, ("Return",), "Setup > Record/Playback"),
    (4, ("Return",), "Setup > Sync Settings"),
]


def dialog_ok(frame, downs, keys):
    """The Setup item's dialog opened and closed with Return (its OK): whether it was."""
    z.focus(frame)
    before = z.visible()
    open_setup_item(frame, downs, keys)
    box = z.new_window(before, 20)
    if not box:
        z.xdotool("key", "Escape", "Escape")
        return False
    z.focus(box)
    time.sleep(0.5)
    z.xdotool("key", "Return")
    return bool(z.gone(box))


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("xdotool", "xwd", "xwininfo", "xprop", "openbox", "jackd", "jack_lsp", "strace")
    os.makedirs(shots, exist_ok=True)
    session = desktop_session(zepmain)
    if isinstance(session, str):
        return [session]
    work, env, _, _ = session
    trace = os.path.join(work, "close.trace")
    profile = os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg")
    failures = []
    program = traced(env, zepmain, trace)
    try:
        first = z.wait_window("Song1", 120)
        if not first or not z.painted(first):
            return ["no song frame came up: " + z.still_running(program)]
        if not menu(first, "alt+f", "n"):
            return ["File > New did not open"]
        second = z.wait_window("Song2", 60)
        if not second or not z.painted(second):
            return ["File > New opened no second song"]
        time.sleep(2.0)  # the notices after the frame showed

        def open_piano():
            z.focus(second)
            z.open_menu(second, "alt+v")
            for key in ("Down", "Return"):
                z.xdotool("key", "--delay", "80", key)
            return z.wait_until(lambda: titled(z.visible(), "Piano Roll :"), 60)

        for downs, keys, what in DIALOGS:
            if not counted(trace, profile, what + "'s OK", lambda: dialog_ok(second, downs, keys), failures):
                failures.append(f"{what} did not open, or its OK did not close it")

        editor = open_piano()
        if not editor:
            return ["View > Piano Roll opened no editor"]
        z.painted(editor)
        time.sleep(2.0)

        def close_editor():
            z.focus(editor)
            z.xdotool("key", "alt+F4")
            return z.gone(editor, 20)

        if not counted(trace, profile, "closing the Piano Roll", close_editor, failures):
            failures.append("alt+F4 did not close the Piano Roll")

        def tile():
            z.focus(second)
            return menu(second, "alt+w", "h")

        if not counted(trace, profile, "Window > Tile Horizontally", tile, failures):
            failures.append("Window > Tile Horizontally could not be chosen")

        def close_song():
            z.focus(second)
            return menu(second, "alt+f", "c") and z.gone(second, 20)

        if not counted(trace, profile, "File > Close of one of two songs", close_song, failures):
            failures.append("File > Close did not close the second song")
        z.screenshot(os.path.join(shots, "closewrites_end.png"))
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        end_desktop(None, session)
    return failures


if __name__ == "__main__":
    z.report(main())
