#!/usr/bin/env python3
"""amsynth played by a song in ZepMain (run under testing/xvfb.sh) on a private `jackd -d dummy`
chosen as the audio device: a csvmidi-made song of one MIDI track opens; View > Audio Mixer >
Audio Mixer shows the page, whose soft-synth menu adds amsynth (its SYNTH strips after the
channels); in the track window the track's Port button offers the song's MIDI ports, amsynth's
among the mixer's under "Automation", and the track is routed to it as a user does. Space plays the song while jack_rec
takes zep:out_1 and zep:out_2: before the routing the capture is silent, after it amsynth's notes
are heard (sox's RMS). Then the MASTER's Mixdown button asks the program for a mix-down: its
mix-down dialog comes up with the keys in its name field, the button left unlit; a name and Enter
play the song into that file, the button lit meanwhile and unlit after; the WAVE holds amsynth.
Last, a double click on the instrument's button of amsynth's first strip with Ctrl held opens the
mixer's own editor of its parameters in place of the plug-in's: 22 rows of its 41 fit the window;
closed, a double click without Ctrl opens amsynth's own editor, a window of the plug-in's inside.
Screenshots of the port menu, the page, the dialog and the editors go to the folder given.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import ctypes
import os
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(HERE, "../../piano/tests"))
sys.path.insert(0, HERE)
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402
import waveblend_jack_xvfb as mix  # noqa: E402
import waveblend_insert_jack_xvfb as ins  # noqa: E402

# Chords over four seconds: the capture hears them wherever the start falls under load.
CHORD = (48, 55, 60)
CSV = "0, 0, Header, 1, 2, 480\n1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n2, 0, Start_track\n" + "".join(
    "".join(f"2, {480 * b}, Note_on_c, 0, {n}, 110\n" for n in CHORD) +
    "".join(f"2, {480 * b + 400}, Note_off_c, 0, {n}, 0\n" for n in CHORD) for b in range(8)) + \
    "2, 3840, End_track\n0, 0, End_of_file\n"
PORT_BUTTON = (103, 195)  # the track information pane's Port button, in the frame
MIXDOWN = (27, 218, 61, 241)  # the MASTER's Mixdown button, from the column's corner
LIT = (255, 90, 70)  # its face while a mix-down runs
HEARD = 0.01  # RMS of a capture that holds the synthesizer's notes; silence is 0
# The chords' span in a capture of the whole song (3.5 s from the first to the last, then the
# last one's release): a moment of sound alone is not the song.
SONG_SECONDS = 3.0
ROW_LINE = (150, 150, 170)  # the line under each row of the mixer's parameter editor


def port_menu(frame, shot):
    """The current track's Port button: its menu shot, the instrument's port chosen. The mixer's
    ports (the song knows no instrument behind them) lie under the menu's last item,
    "Automation", the newest last: the instrument's, then its two SYNTH strips' automation ports."""
    wx, wy, _, _ = p.geometry(frame)
    menus = z.popups(lambda: z.click(wx + PORT_BUTTON[0], wy + PORT_BUTTON[1], window=frame), 5.0)
    if not menus:
        return False
    z.settled(menus)
    z.screen_with_popups(shot)
    for key in ("Up", "Right", "Up", "Up", "Up", "Return"):
        z.xdotool("key", key)
        z.settled(frame)
    return z.closed(menus, 5.0)


def master_left(window, view):
    """The master column's left edge in the window: the last strip background across a row, less
    the column's width without its scroll bar."""
    width, _, rows = mix.window_rows(window)
    for x in range(width - 1, 0, -1):
        if p.pixel(rows, x, view[1] + 200) in mix.BACKS:
            return x - 88
    return None


def lit(window, view, button):
    """Whether the Mixdown button shows its running face anywhere; None while the window cannot be
    read (the X server refuses to dump a window it does not show at that moment; the wait goes
    on, and a window that never comes back fails the wait)."""
    _, _, rows = mix.window_rows(window, 0)
    if not rows:
        return None
    return any(p.pixel(rows, view[0] + x, view[1] + y) == LIT for y in range(button[1], button[3])
               for x in range(button[0], button[2]))


def lit_on_screen(corner, view, button):
    """Whether the Mixdown button shows its running face on the screen, the window's corner at
    `corner`: a read of the button's few pixels keeps up with the button while the machine is
    busy, where a dump of the whole window may take longer than the mix-down; None while the
    screen cannot be read."""
    x0, y0, x1, y1 = (corner[0] + view[0] + button[0], corner[1] + view[1] + button[1],
                      corner[0] + view[0] + button[2], corner[1] + view[1] + button[3])
    try:
        rows = z.screen_area(x0, y0, x1 - x0, y1 - y0)
    except RuntimeError:
        return None
    return any(p.pixel(rows, x, y) == LIT for y in range(y1 - y0) for x in range(x1 - x0))


def mixdown(window, view, wave, dialog_shot):
    """The MASTER's Mixdown button clicked: the program's mix-down dialog comes up (shot), with the
    button left unlit; the name typed and Enter: while the song plays into the file the button is
    lit, and unlit again once the file is written. Failure texts."""
    left = master_left(window, view)
    if left is None:
        return ["no master column on the page"]
    x0, y0, x1, y1 = MIXDOWN
    button = (left - view[0] + x0 + 2, y0 + 2, left - view[0] + x1 - 2, y1 - 2)
    before = z.visible()
    mix.click_at(window, view, left - view[0] + (x0 + x1) // 2, (y0 + y1) // 2)
    box = z.new_window(before, 20)
    if not box:
        return ["the MASTER's Mixdown button opened no mix-down dialog"]
    failures = []
    if lit(window, view, button):
        failures.append("the Mixdown button is lit though no mix-down runs yet")
    # Read from the screen: xwd gives the dialog black however long it is waited for.
    z.write_png(*z.drawn_area(box), dialog_shot)
    if z.xdotool("getwindowname", box) != ["Mixdown"]:
        return failures + [f"the Mixdown button opened {z.xdotool('getwindowname', box)}, not the mix-down dialog"]
    # The file name field has the keys.
    if not z.wait_until(lambda: z.xdotool("getwindowfocus") == [box], 20):
        return failures + ["the mix-down dialog did not take the keyboard focus"]
    z.xdotool("type", "--delay", "40", wave)
    before = z.visible()
    # The button is watched from the key on: on a loaded machine the short song can have played
    # into the file before the closed dialog is seen gone.
    seen, stop = threading.Event(), threading.Event()
    corner = p.geometry(window)[:2]

    def watch():
        while not stop.is_set() and not seen.is_set():
            if lit_on_screen(corner, view, button):
                seen.set()
            time.sleep(0.02)
    watcher = threading.Thread(target=watch, daemon=True)
    watcher.start()
    z.xdotool("key", "Return")
    if not z.gone(box, 20):
        stop.set()
        return failures + ["Enter in the mix-down dialog's name left it open"]
    if not seen.wait(30):
        z.screen_with_popups(os.path.join(os.path.dirname(dialog_shot), "waveblend_mixdown_unlit.png"))
        failures.append("the Mixdown button did not light while the song played into the file")
    stop.set()
    watcher.join()
    progress = z.wait_until(lambda: z.fresh_windows(before), 10)
    if progress and not z.gone(progress.pop(), 60):
        return failures + ["the mix-down's progress did not end"]
    if not z.file_written(wave, 30):
        return failures + ["the mix-down wrote no file"]
    if not z.wait_until(lambda: lit(window, view, button) is False, 20):
        failures.append("the Mixdown button stays lit after the mix-down")
    return failures


def synth_left(window, view):
    """The first SYNTH strip's left edge from the view's corner, or None."""
    width, _, rows = mix.window_rows(window)
    for x in range(view[0], width):
        if p.pixel(rows, x, view[1] + 455) == mix.SYNTH_BACK:
            return x - view[0]
    return None


def row_lines(window):
    """How many rows of the parameter editor a window shows: the lines under them, across most of
    a row's 400 pixels."""
    width, height, rows = mix.window_rows(window)
    n = 0
    for y in range(height):
        run = longest = 0
        for x in range(width):
            run = run + 1 if p.pixel(rows, x, y) == ROW_LINE else 0
            longest = max(longest, run)
        n += longest >= 300
    return n


def plugin_window(window):
    """The size of the largest window inside `window` that another X connection made (a plug-in
    draws its editor in a window of its own connection, set into the program's), or None."""
    tree = subprocess.run(["xwininfo", "-tree", "-id", window], capture_output=True, text=True).stdout
    # The X server gives each connection its own block of ids; xdotool names windows in decimal,
    # xwininfo in hex.
    client = int(window, 0) >> 21
    sizes = []
    for line in tree.splitlines()[1:]:
        parts = line.split()
        if not parts or not parts[0].startswith("0x") or int(parts[0], 16) >> 21 == client:
            continue
        size = next((f for f in parts if "x" in f and "+" in f and f[0].isdigit()), None)
        if size:
            w, h = size.split("+")[0].split("x")
            sizes.append((int(w) * int(h), int(w), int(h)))
    return max(sizes)[1:] if sizes and max(sizes)[0] > 1 else None


def close_window(window):
    """Asks a top-level window to close, as a window manager's close button does (WM_DELETE_WINDOW)."""
    xlib = z._xlib()
    xlib.XSetErrorHandler(z._X_ERROR_HANDLER)
    display = xlib.XOpenDisplay(None)
    if not display:
        return
    try:
        event = z._XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[:] = [xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0), 0, 0, 0, 0]
        xlib.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)


def top_level(window):
    """Whether `window` is a top-level window (a child of the root; the run has no window
    manager): a named window inside one (the plug-in's own, from its own connection) is not."""
    tree = subprocess.run(["xwininfo", "-tree", "-id", window], capture_output=True, text=True).stdout
    return any(line.strip().startswith("Parent window id:") and "(the root window)" in line for line in tree.splitlines())


def new_top_level(before, timeout):
    """The top-level window that came up since `before` was taken, or None."""
    return z.wait_until(lambda: next((w for w in z.fresh_windows(before) if top_level(w)), None), timeout)


def instrument_editor(window, view, left, ctrl):
    """A double click on the instrument's button (its name, right of the on/off lamp) of the SYNTH
    strip at `left`, with Ctrl held or not: the editor's top-level window that came up, or None.
    amsynth's own window inside the editor has a name of its own ("ZepMain") and shows up among the
    new windows too: on a busy machine the first look often finds both."""
    before = z.visible()
    wx, wy, _, _ = p.geometry(window)
    z.xdotool("mousemove", "--sync", str(wx + view[0] + left + 30), str(wy + view[1] + 9))
    if ctrl:
        z.xdotool("keydown", "ctrl")
    try:
        z.xdotool("click", "--repeat", "2", "--delay", "80", "1")
    finally:
        if ctrl:
            z.xdotool("keyup", "ctrl")
    return new_top_level(before, 30)


def instrument_editors(window, view, shots):
    """amsynth's editors from its button: with Ctrl the mixer's rows (22 of its 41 parameters fit),
    closed; without Ctrl the plug-in's own editor, which shows none of those rows. Shot to
    waveblend_amsynth_generic_editor.png and waveblend_amsynth_editor.png; failure texts."""
    # Found once: the click selects the strip, whose background then takes the selected colour,
    # and only the rack entry's first strip carries the instrument's button.
    left = synth_left(window, view)
    if left is None:
        return ["no SYNTH strip on the page"]
    editor = instrument_editor(window, view, left, True)
    if not editor:
        return ["Ctrl and a double click on amsynth's instrument button opened no editor"]
    z.painted(editor)
    shows = z.wait_until(lambda: row_lines(editor) == 22, 20)
    z.write_png(*z.window_area(editor), os.path.join(shots, "waveblend_amsynth_generic_editor.png"))
    if not shows:
        return [f"the editor Ctrl opened shows {row_lines(editor)} rows of parameters, not 22 of amsynth's 41"]
    close_window(editor)
    if not z.gone(editor):
        return ["the mixer's editor of amsynth did not close"]
    if not z.over(window, []):
        return ["the mixer does not come up again once the editor closed"]
    own = instrument_editor(window, view, left, False)
    if not own:
        return ["a double click on amsynth's instrument button opened no editor"]
    shown = z.wait_until(lambda: plugin_window(own), 30)
    z.painted(own)
    z.write_png(*z.window_area(own), os.path.join(shots, "waveblend_amsynth_editor.png"))
    if row_lines(own):
        return ["a double click without Ctrl opened the mixer's rows, not amsynth's own editor"]
    if not shown:
        return ["the editor a double click opened holds no window of amsynth's own"]
    return []


def mixer_over(window, name, frame):
    """The mixer's window raised over the song's frame, found again by its name first: a busy
    program can have hidden it a while, or made it anew. None when it does not come up."""
    window = mix.refound(window, name)
    return window if window and z.over(window, [frame]) else None


def heard(frame, env, work, name):
    """A capture of the song played: the RMS over both channels and the seconds from its first
    sound to its last, or a failure text."""
    channels, wrong = ins.play_and_capture(frame, env, work, name)
    if wrong:
        return None, None, wrong
    spans = [ins.tone_span(c, 0.05) for c in channels]
    seconds = max(((last - first) / ins.RATE for first, last in filter(None, spans)), default=0.0)
    return max(ins.rms(list(c)) for c in channels), seconds, None


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "sox", "xdotool", "xwd", "xwininfo", "jackd", "jack_lsp", "jack_rec")
    if not os.path.exists(mix.INSTRUMENT):
        z.missing(mix.INSTRUMENT + " (scripts/packages/vst.txt)")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    vst = os.path.join(work, "vst")
    os.makedirs(vst)
    os.symlink(mix.INSTRUMENT, os.path.join(vst, os.path.basename(mix.INSTRUMENT)))
    env["VST_PATH"] = vst
    env["HOME"] = work
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    env.pop("JACK_NO_START_SERVER", None)
    with open(os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg"), "a") as f:
        f.write(ins.AUDIO_SETUP)
    failures = []
    server = program = None
    try:
        server, song = mix.jack_song(zepmain, env, work, CSV, ("WaveBlend.so", "WaveBlendEngine.so", "PlugScan.so"))
        if not server:
            return ["no JACK server came up"]
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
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
        name = " ".join(z.xdotool("getwindowname", window))
        mix.add_synth(window)
        # The strips come once the instrument has loaded, which a busy machine makes slow.
        if not z.wait_until(lambda: mix.synth_strips(window, view) == 2, 60):
            return [f"the soft-synth menu gave {mix.synth_strips(window, view)} SYNTH strips, not amsynth's 2"]
        z.write_png(*mix.window_rows(window), os.path.join(shots, "waveblend_synth_added.png"))

        # Still on its own port the track reaches no instrument of the mixer.
        level, _, wrong = heard(frame, env, work, "unrouted.wav")
        if wrong:
            return failures + [wrong]
        if level > HEARD / 10:
            failures.append(f"the capture before the routing is not silent (RMS {level:.4f})")

        if not z.over(frame, [window]):
            return failures + ["the song's frame does not come up over the mixer"]
        if not port_menu(frame, os.path.join(shots, "waveblend_synth_port_menu.png")):
            return failures + ["the track's Port button opened no menu, or its choice left it open"]
        # A capture without the song is taken again, three times at most: on a heavily loaded
        # machine the program's audio drops out (the status bar says so) and its outputs stay
        # silent for a while, though the mixer's meters show the instrument.
        for attempt in range(3):
            level, seconds, wrong = heard(frame, env, work, f"routed{attempt}.wav")
            if wrong:
                return failures + [wrong]
            print(f"capture RMS: {level:.4f} over {seconds:.2f} s routed to amsynth")
            if level >= HEARD and seconds >= SONG_SECONDS:
                break
            # What the screen shows after a play without the song, for finding out why.
            z.screen_with_popups(os.path.join(shots, f"waveblend_synth_silent{attempt}.png"))
        if level < HEARD or seconds < SONG_SECONDS:
            failures.append(f"amsynth does not play the routed track's song (RMS {level:.4f} over {seconds:.2f} s)")

        window = mixer_over(window, name, frame)
        if not window:
            return failures + ["the mixer does not come up over the song's frame"]
        mixed = os.path.join(work, "mixed.wav")
        failures += mixdown(window, view, mixed, os.path.join(shots, "waveblend_mixdown_dialog.png"))
        if os.path.exists(mixed):
            level = max(ins.rms(list(c)) for c in ins.samples(mixed))
            print(f"mix-down RMS: {level:.4f}")
            if level < HEARD:
                failures.append(f"the mix-down's file does not hold amsynth (RMS {level:.4f})")
        window = mixer_over(window, name, frame)
        if not window:
            return failures + ["the mixer does not come up over the song's frame"]
        editors = instrument_editors(window, view, shots)
        failures += editors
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
