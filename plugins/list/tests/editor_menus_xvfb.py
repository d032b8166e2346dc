#!/usr/bin/env python3
"""ZepMain started by scripts/run.sh on a private X server (run under testing/xvfb.sh) with the
openbox window manager, a private `jackd -d dummy`, an empty HOME and a runtime folder of its own,
on a csvmidi-made song: View > List opens the event list, whose Edit > Job submenu opens on one
"(none)" (no MIDI plug-in job is installed), and whose Insert > Meta Event... item, under the
mouse, puts its own prompt in the list's status bar; View > Drum opens the drum editor; View >
Audio Mixer > Audio Mixer opens the audio mixer, whose View > AUX/BUS opens the AUX/BUS window as
the active window, its four BUS and four AUX strips whole inside the window manager's frame; the
main frame's Help > Index with no browser to take the page (the desktop's opener ends with its
error) brings up a message that names the page. Screenshots of each step go to the folder given.

Arguments: scripts/run.sh, the build folder, the screenshot folder. A missing tool fails under
CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "main", "shell", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "waveblend", "tests"))
import zepmain_xvfb as z  # noqa: E402
from waveblend_jack_xvfb import aux_bus_kinds  # noqa: E402
from zepmain_editing_xvfb import keys  # noqa: E402

CSV = """0, 0, Header, 1, 3, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 1920, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Note_on_c, 0, 60, 90
2, 480, Note_off_c, 0, 60, 0
2, 960, Note_on_c, 0, 64, 80
2, 1440, Note_off_c, 0, 64, 0
2, 1440, End_track
3, 0, Start_track
3, 0, Title_t, "Drums"
3, 0, Note_on_c, 9, 36, 100
3, 240, Note_off_c, 9, 36, 0
3, 480, Note_on_c, 9, 38, 100
3, 720, Note_off_c, 9, 38, 0
3, 720, End_track
0, 0, End_of_file
"""


def active():
    """The id of the window the window manager made active, as xdotool reads it."""
    out = z.xdotool("getactivewindow")
    return out[0] if out else None


def name_of(window):
    return " ".join(z.xdotool("getwindowname", window))


def start_openbox(env):
    """openbox on the session's display, with a HOME of its own; the process once it manages the
    screen (it names itself on the root window), else None."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def managing():
        root = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True, env=env)
        return "window id" in root.stdout
    if not z.wait_until(managing, 30):
        wm.kill()
        wm.wait()
        return None
    return wm


# What each item of the frame's View menu opened in this run: a window's name, or None when no
# window came within the wait (a submenu, or a window slower than that).
view_items = {}


def open_view_plugin(frame, title, first=0, timeout=300.0):
    """The window plug-in whose title starts with `title`, from the frame's View menu, where the
    window plug-ins stand first in the order of their registration: each item tried from the
    `first`th on (those not tried yet first, then those that opened nothing in time; one known to
    open another plug-in's window is skipped), a window of another plug-in closed again; its id,
    or None."""
    end = time.time() + timeout
    before = z.visible()

    def came_late():
        # A window still on its way when its item's wait ended is looked for at every try.
        return next((w for w in z.visible() - before if name_of(w).startswith(title)), None)

    untried = [d for d in range(first, 16) if d not in view_items]
    slow = [d for d in range(first, 16) if d in view_items and view_items[d] is None]
    for downs in untried + slow:
        if time.time() > end:
            break
        late = came_late()
        if late:
            return late
        known = z.visible()
        if not z.open_menu(frame, "alt+v"):
            return came_late()
        keys(*(["Down"] * downs + ["Return"]))
        # A plug-in's first window can take long to come up on a loaded machine: waiting too
        # short moves on to the next item while the window is still on its way.
        window = z.new_window(known, 30)
        view_items[downs] = name_of(window) if window else None
        if not window:
            print(f"View item {downs}: no window within 30 s")
            keys("Escape", "Escape")
            continue
        print(f"View item {downs}: {view_items[downs]!r}")
        if view_items[downs].startswith(title):
            return window
        # Closed as its frame's close box closes it.
        z.focus(window)
        keys("alt+F4")
        z.gone(window)
    return came_late()


def geometry(window):
    """A shown window's screen rectangle (x, y, width, height), from xwininfo."""
    info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True).stdout
    fields = dict(l.strip().split(":", 1) for l in info.splitlines() if ":" in l)
    return tuple(int(fields.get(k, "0")) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def open_bar_menu(window, x):
    """The page's menu whose title lies `x` pixels from the window's left, opened by a click on
    the page's menu bar at the top of the window (a second click when the first one went to the
    window's activation): the popups that came up, empty when none."""
    for _ in range(2):
        before = z.shown()
        z.window_click(window, x, 10)
        popup = z.wait_until(lambda: z.shown() - before, 5)
        if popup:
            return popup
        keys("Escape")
    return set()


def shoot(window, png):
    z.write_png(*z.drawn_area(window), png)
    print("screenshot:", png)


def main():
    run, build, shots = sys.argv[1], sys.argv[2], sys.argv[3]
    z.require("csvmidi", "xdotool", "xwd", "xwininfo", "xprop", "openbox", "jackd", "jack_lsp")
    os.makedirs(shots, exist_ok=True)
    zepmain = os.path.join(build, "bin", "ZepMain")
    work, env = z.private_session(zepmain)
    home = os.path.join(work, "home")
    os.makedirs(home)
    env["HOME"] = home
    env["ZEP_BUILD"] = build
    # The desktop's opener finds no program for the page, as on a desktop without a browser: it
    # writes down what it was given and ends with the error the real one gives then.
    opener = os.path.join(work, "opener")
    os.makedirs(opener)
    opened = os.path.join(work, "opened.txt")
    with open(os.path.join(opener, "xdg-open"), "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\nexit 3\n')
    os.chmod(os.path.join(opener, "xdg-open"), 0o755)
    env["PATH"] = opener + os.pathsep + env.get("PATH", "")
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    env.pop("JACK_NO_START_SERVER", None)
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(CSV)
    song = os.path.join(work, "song.mid")
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    failures = []
    wm = server = program = None
    try:
        wm = start_openbox(env)
        if not wm:
            return ["openbox did not come up"]
        name, server = z.start_jack(env)
        if not name:
            return ["no JACK server came up"]
        env["JACK_DEFAULT_SERVER"] = name
        env["JACK_NO_START_SERVER"] = "1"
        program = subprocess.Popen([run, song], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        frame = z.wait_until(lambda: program.poll() is not None or z.wait_window("song.mid", 0), 400)
        if frame is True or not frame:
            return [f"no frame titled by the file ({z.program_state(program)})"]
        z.painted(frame)

        # The piano track's block chosen in the track window, then View > List.
        z.click(425, 270, window=frame)
        listed = open_view_plugin(frame, "List")
        if not listed:
            return ["View > List opened no list window"]
        z.settled(listed)
        shoot(listed, os.path.join(shots, "list.png"))
        # Edit > Job: the submenu opens, on its one greyed "(none)".
        before = z.shown()
        if not open_bar_menu(listed, 30):
            failures.append("the list's Edit menu did not open")
        else:
            keys("j")
            job = z.wait_until(lambda: (lambda fresh: fresh if len(fresh) > 1 else None)(z.shown() - before), 10)
            z.screen_with_popups(os.path.join(shots, "list_job.png"))
            if not job:
                failures.append("Edit > Job did not open")
            elif min([int(f["Height"]) for w, f in z.top_levels() if w in job] or [0]) < 15:
                failures.append("Edit > Job opened empty")
            keys("Escape", "Escape", "Escape")
        # Insert > Meta Event... under the mouse: the list's status bar shows its prompt.
        z.settled(listed)
        popup = open_bar_menu(listed, 76)
        if not popup:
            failures.append("the list's Insert menu did not open")
        else:
            x, y, _, h = geometry(sorted(popup)[0])
            item = (h - 5 - 8) / 13  # twelve items, a separator, Audio
            for nudge in (0, 2):
                z.xdotool("mousemove", "--sync", str(x + 40 + nudge), str(int(y + 2 + 7.5 * item) + nudge))
                z.settled(listed)
            z.screen_with_popups(os.path.join(shots, "list_insert_meta_prompt.png"))
            keys("Escape", "Escape")

        # View > Drum.
        drum = open_view_plugin(frame, "Drum")
        if not drum:
            failures.append("View > Drum opened no drum window")
        else:
            z.settled(drum)
            shoot(drum, os.path.join(shots, "drum.png"))

        # View > Audio Mixer > Audio Mixer, then its View > AUX/BUS.
        known = z.visible()
        if not z.open_menu(frame, "alt+v"):
            return failures + ["the frame's View menu did not open"]
        keys("Right", "Return")
        mixer = z.new_window(known, 30)
        if not mixer:
            return failures + ["View > Audio Mixer opened no mixer window"]
        z.settled(mixer)
        shoot(mixer, os.path.join(shots, "audio_mixer.png"))
        known = z.visible()
        aux = None
        # On a loaded machine a click can reach the popup before it takes the mouse and only
        # close it: the menu is opened and the item chosen again once.
        for _ in range(2):
            popup = open_bar_menu(mixer, 73)
            if not popup:
                return failures + ["the mixer's View menu did not open"]
            x, y, _, _ = geometry(sorted(popup)[0])
            z.settled(mixer)
            z.click(x + 40, y + 12)  # its first item, AUX/BUS
            aux = z.new_window(known, 45)
            if aux:
                break
            z.screen_with_popups(os.path.join(shots, "aux_bus_not_opened.png"))
            keys("Escape", "Escape")
        if not aux:
            return failures + ["View > AUX/BUS opened no window"]
        z.settled(aux)

        def on_top():
            stacking = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], capture_output=True, text=True,
                                      env=env).stdout
            ids = [int(w, 16) for w in stacking.replace(",", " ").split() if w.startswith("0x")]
            # Above the mixer (the floating window list stays above every window).
            return active() == aux and int(aux) in ids and int(mixer) in ids and ids.index(int(aux)) > ids.index(int(mixer))
        if not z.wait_until(on_top, 10):
            failures.append(f"the AUX/BUS window is not the active window on top (active: {name_of(active())!r})")
        z.screenshot(os.path.join(shots, "aux_bus_on_top.png"))
        # Inside the window manager's frame the window still holds every strip whole.
        if not z.wait_until(lambda: aux_bus_kinds(aux) == (4, 4), 20):
            failures.append(f"the framed AUX/BUS window shows (BUS, AUX) strips {aux_bus_kinds(aux)}, not four of each")

        # The main frame's Help > Index with no browser for the page: a message names it.
        known = z.visible()
        if not z.open_menu(frame, "alt+h"):
            return failures + ["the frame's Help menu did not open"]
        keys("i")
        box = z.new_window(known, 30)
        told = z.wait_until(lambda: os.path.exists(opened) and open(opened).read().strip(), 10)
        page = "file://" + os.path.join(build, "bin", "help", "index.html") + "#index"
        if not told or told.split("\n")[0] != page:
            failures.append(f"Help > Index gave the opener {told!r}, not {page!r}")
        if not box:
            failures.append("Help > Index without a browser brought up no message")
        else:
            z.settled(box)
            z.screenshot(os.path.join(shots, "help_index_not_opened.png"))
            z.focus(box)
            keys("Return")
            if not z.gone(box):
                failures.append("the message did not close")
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        for process in (server, wm):
            if process and process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    z.report(main())
