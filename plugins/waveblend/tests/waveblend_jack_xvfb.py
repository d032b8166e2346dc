#!/usr/bin/env python3
"""The audio mixer's main page in ZepMain on a private X server (run under testing/xvfb.sh) with a
private `jackd -d dummy`: a csvmidi-made song opens; View > Audio Mixer > Audio Mixer shows the
strips; CH1's fader is dragged down, CH2's MUTE clicked, CH1 and CH2 made a pair (through the
Stereo Pair Control dialog, shot in both languages) and fxecho picked
from CH1's first insert menu, each seen on the page (and, in the song opened again, the mixer's
editor of fxecho opened by a double click on that insert); the send section's three modes are chosen
from the master column; amsynth, the one instrument of the VST folder, chosen from the page's
soft-synth menu gives its SYNTH strips after the channels; the song saved with File > Save As and
opened again shows the same strips. Screenshots in English and Japanese go to the folder given.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(HERE, "../../piano/tests"))
sys.path.insert(0, os.path.join(HERE, "../../playdeck/tests"))
sys.path.insert(0, os.path.join(HERE, "../../drum/tests"))
sys.path.insert(0, os.path.join(HERE, "../../partblend/tests"))
import zepmain_xvfb as z  # noqa: E402
import partblend_jack_xvfb as midimixer  # noqa: E402
import piano_xvfb as p  # noqa: E402
from zepmain_editing_xvfb import name_file  # noqa: E402

CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, End_track
2, 0, Start_track
2, 0, Note_on_c, 0, 60, 100
2, 960, Note_off_c, 0, 60, 0
2, 960, End_track
0, 0, End_of_file
"""

# The strip layout of the channel view (views/MixViews.cpp): strips 54 pixels apart from x 1.
STRIP = 54
BACKS = ((78, 80, 96), (96, 100, 124))  # a strip's background, and a selected strip's
NUMBER_BOX = (52, 54, 66)  # the box behind a strip's number, from (3, 19) of the view
THUMB = (200, 200, 210)
MUTE_ON, PAIR_ON, CAPTION_ON = (255, 90, 70), (255, 210, 80), (61, 255, 206)
SYNTH_BACK = (128, 134, 156)  # a SYNTH strip's background
TOOL_BLUE = (0, 60, 170)  # the blue of the tool bar's button faces (res/make_bitmaps.py)
INSTRUMENT = "/usr/lib/vst/amsynth_vst.so"
FADER_X, FADER_TOP, THUMB_HALF, TRAVEL = 9 + 7, 318, 15, 85
SECTION = 150  # how much higher the lower controls lie with the send section hidden


def focus_text(colour):
    """A pixel of a text field's green text while the keyboard cursor is on it (smoothed)."""
    r, g, b = colour
    return g > 150 and r < 60 and b < 60


def thumb_y(value):
    """The thumb's centre for a volume, from the view's top."""
    return FADER_TOP + (TRAVEL - TRAVEL * value // 127) + THUMB_HALF


def window_rows(window, timeout=60.0):
    """xwd's dump of `window` as (width, height, rows), taken again while the X server refuses it:
    it dumps only a window it shows at that moment, and a busy program can have one hidden for a
    while; no rows (0, 0, []) when it is not shown again within the time."""
    def dump():
        taken = z.window_dump(window)
        return z.xwd_rows(taken) if taken else None
    return z.wait_until(dump, timeout) or (0, 0, [])


def refound(window, name, timeout=60.0):
    """`window` while the X server shows it, else the shown window named `name` once there is one
    again (a frame the program hid or made anew on a busy machine); None when none comes."""
    def shown():
        if window in z.visible():
            return window
        named = [w for w in z.visible() if z.xdotool("getwindowname", w) == name.split()]
        return named[0] if named else None
    return z.wait_until(shown, timeout)


def origin(window):
    """The channel view's top left in the window, from the first strip's number box."""
    width, height, rows = window_rows(window)
    for y in range(height - 30):
        for x in range(min(width, 200)):
            # The box, not a pixel of the input caption's text above it.
            if all(p.pixel(rows, x + dx, y + dy) == NUMBER_BOX for dx, dy in ((0, 0), (0, 15), (8, 0), (8, 15))):
                return x - 3, y - 19
    return None


def seen(window, view, box, colour, timeout=30.0):
    """Whether any pixel in box (x0, y0, x1, y1 from the view's corner) has colour, looked at until
    it has or the time is over: the program repaints in its own time on a busy machine."""
    x0, y0, x1, y1 = box

    def shows():
        _, _, rows = window_rows(window)
        return bool(rows) and any(p.pixel(rows, view[0] + x, view[1] + y) == colour for y in range(y0, y1) for x in range(x0, x1))
    return bool(z.wait_until(shows, timeout))


def click_at(window, view, x, y, button="1"):
    wx, wy, _, _ = p.geometry(window)
    z.click(wx + view[0] + x, wy + view[1] + y, button, window)


def drag_at(window, view, x, y, to_y):
    midimixer.drag(window, view[0] + x, view[1] + y, view[1] + to_y)


def open_mixer(frame, reopened=False):
    """View > Audio Mixer > Audio Mixer, each step waited for: the page's window, moved to the
    corner and sized once its strips are drawn; None when it did not come up. With `reopened` the
    song is a song file saved with the mixer open, which opens the mixer again by itself: that
    window, where it stood, once it is stacked above the song's frame without being raised here
    and its strips are drawn."""
    if reopened:
        def restored():
            for w in z.xdotool("search", "--onlyvisible", "--name", " : "):
                if w != frame and z.stacked_above(w, [frame]) and origin(w):
                    return w
            return None
        return z.wait_until(restored, 30)
    known = set(z.xdotool("search", "--onlyvisible", "--name", " : "))
    menus = z.open_menu(frame, "alt+v")
    if not menus:
        return None
    opened = z.shown()
    z.xdotool("key", "Right")
    z.wait_until(lambda: z.shown() - opened, 5)  # the Audio Mixer submenu
    z.xdotool("key", "Return")
    fresh = z.wait_until(lambda: [w for w in z.xdotool("search", "--onlyvisible", "--name", " : ") if w not in known],
                         30)
    if not fresh:
        return None
    window = fresh[0]
    z.xdotool("windowmove", "--sync", window, "0", "0")
    z.xdotool("windowsize", "--sync", window, "1300", "680")
    return window if z.wait_until(lambda: origin(window), 20) else None


def pair_dialog(window, view, png, key):
    """CH1's Pair clicked: the Stereo Pair Control dialog, shot to png and answered with key;
    whether it came up."""
    before = z.visible()
    click_at(window, view, 1 + 50, 28)
    box = z.new_window(before, 10)
    if not box:
        return False
    # Read from the screen: xwd gives some top-level windows as black here.
    z.write_png(*z.drawn_area(box), png)
    z.focus(box)
    z.xdotool("key", key)
    return bool(z.gone(box))


def strips_shown(window, view, lift=0):
    """CH1's fader at 64, CH2 muted, CH1 and CH2 a pair, an effect on CH1's first insert: the
    failures. With the send section hidden, what lies below it is `lift` pixels higher."""
    out = []
    thumb = thumb_y(64) - lift
    if not seen(window, view, (1 + FADER_X - 2, thumb - 3, 1 + FADER_X + 2, thumb + 3), THUMB):
        out.append("CH1's fader is not at 64")
    if not seen(window, view, (STRIP + 10, 253 - lift, STRIP + 44, 262 - lift), MUTE_ON):
        out.append("CH2's MUTE is not lit")
    if not seen(window, view, (1 + 46, 21, 1 + 62, 35), PAIR_ON):
        out.append("CH1's Pair is not lit")
    # The lit LED of an insert that holds an effect.
    if not seen(window, view, (1 + 4, 43, 1 + 11, 50), CAPTION_ON):
        out.append("CH1's first insert holds no effect")
    return out


def put_fxecho(window, frame, view, png):
    """fxecho from CH1's first insert menu (the DMO submenu, the menu's last item, holds the
    system's effects), the open menus shot into `png`; whether the insert's lamp lit. Without a
    window manager the window is raised over the frame first; with one (`frame` None) it is
    given the focus, which keeps it above."""
    if frame is None:
        z.focus(window)
    elif not z.over(window, [frame]):
        return False
    menus = z.shown()
    wx, wy, _, _ = p.geometry(window)
    z.xdotool("mousemove", "--sync", str(wx + view[0] + 1 + 27), str(wy + view[1] + 46), "click", "3")
    if not z.wait_until(lambda: z.shown() - menus, 10):
        return False
    for key in ("Up", "Right"):
        z.xdotool("key", key)
        z.settled(window)
    z.wait_until(lambda: len(z.shown() - menus) > 1, 5)
    z.screen_with_popups(png)
    z.xdotool("key", "Return")
    return bool(z.wait_until(lambda: seen(window, view, (1 + 4, 43, 1 + 11, 50), CAPTION_ON), 20))


def open_insert_editor(window, view):
    """A double click on CH1's first insert: the window of its effect's editor, or None."""
    before = z.visible()
    wx, wy, _, _ = p.geometry(window)
    z.click(wx + view[0] + 27, wy + view[1] + 46, window=window, repeat=2)
    return z.new_window(before, 20)


def toolbar_button(window, which):
    """The centre of a tool bar button that draws in blue (Setting, AUX/BUS, Send Section: 0, 1, 2),
    found in the bar's row beside the menus; None when not seen."""
    width, _, rows = p.window_image(window)
    xs = sorted({x for y in range(0, 27) for x in range(width) if p.pixel(rows, x, y) == TOOL_BLUE})
    groups = []
    for x in xs:
        if groups and x - groups[-1][-1] <= 4:
            groups[-1].append(x)
        else:
            groups.append([x])
    if len(groups) <= which:
        return None
    ys = [y for y in range(0, 27) for x in groups[which] if p.pixel(rows, x, y) == TOOL_BLUE]
    return (groups[which][0] + groups[which][-1]) // 2, (min(ys) + max(ys)) // 2


def aux_bus_window(window, png, button=None):
    """The A key in the mixer's focused view, or a click at `button` (window offsets): the AUX/BUS
    window, shot to png; the window, or None when it did not come up."""
    before = z.visible()
    if button:
        wx, wy, _, _ = p.geometry(window)
        z.click(wx + button[0], wy + button[1], window=window)
    else:
        z.xdotool("key", "a")
    box = z.new_window(before, 10)
    if not box:
        return None
    z.write_png(*z.drawn_area(box), png)
    return box


def strip_runs(rows, width, y):
    """The strip backgrounds across row y of a window's picture, left to right: (x, length,
    colour) of each run of a background colour, inside the strips' edges."""
    runs, start = [], 0
    for x in range(1, width + 1):
        if x == width or p.pixel(rows, x, y) != p.pixel(rows, start, y):
            colour = p.pixel(rows, start, y)
            if colour in BACKS + (SYNTH_BACK,) and x - start >= 8:
                runs.append((start, x - start, colour))
            start = x
    return runs


def page_kinds(window, view):
    """The kinds of strip the page shows, left to right, from their backgrounds across a row where
    a strip shows nothing else: CH and SYNTH strips are 52 pixels wide inside their edges (SYNTH
    lighter), EFF returns 68, the MASTER's column 86; a strip the window cuts is left out."""
    width, _, rows = p.window_image(window)
    kinds = []
    for _, length, colour in strip_runs(rows, width, view[1] + 455):
        kind = {52: "SYNTH" if colour == SYNTH_BACK else "CH", 68: "EFF", 86: "MASTER"}.get(length)
        if kind:
            kinds.append(kind)
    return kinds


def aux_bus_kinds(box):
    """The AUX/BUS window's strips as (BUS, AUX) counts. The row crossing the most strips whole
    gives them; the AUX strips, which have only their MUTE and fader, are the ones at the right
    still whole across a row where the BUS strips left of them are cut by their pan knobs. Read
    from the screen, where the window lies on top (xwd gives it black at times)."""
    width, height, rows = z.window_area(box)
    whole = [[x for x, length, _ in strip_runs(rows, width, y) if length == 52] for y in range(height)]
    strips = max(whole, key=len)
    aux = max([k for k in range(1, len(strips)) if strips[-k:] in whole], default=0)
    return len(strips) - aux, aux


def synth_strips(window, view, lift=0):
    """How many SYNTH strips the channel view shows: runs of their background across a row
    below the knobs where a strip shows nothing else."""
    width, _, rows = window_rows(window)
    runs, n = 0, 0
    for x in range(view[0], width):
        n = n + 1 if p.pixel(rows, x, view[1] + 455 - lift) == SYNTH_BACK else 0
        runs += 1 if n == 40 else 0
    return runs


def menu_item(window, bar_item, entry):
    """An item of the page's menu bar and an entry of its popup, clicked at window offsets."""
    wx, wy, _, _ = p.geometry(window)
    z.popups(lambda: z.click(wx + bar_item[0], wy + bar_item[1], window=window))
    z.click(wx + entry[0], wy + entry[1], window=window)


def add_synth(window):
    """The page's soft-synth menu (the bar's fourth item) and its first entry, by the mouse."""
    menu_item(window, (205, 11), (214, 36))


MODULES = ("WaveBlend.so", "WaveBlendEngine.so", "PlugScan.so", "fxecho.so")


def click_changes_page(window, x, y, timeout=10.0):
    """A click at window offsets (x, y); whether the window's picture changed after it."""
    _, _, before = p.window_image(window)
    wx, wy, _, _ = p.geometry(window)
    z.xdotool("mousemove", "--sync", str(wx + x), str(wy + y))
    z.xdotool("click", "1")
    changed = z.wait_until(lambda: p.window_image(window)[2] != before, timeout)
    z.settled(window)  # the rest of the strips drawn
    return changed


def send_mode_shots(window, view, shots, suffix):
    """The master column's send mode buttons (shown with the send section): AUX, then routing,
    then EFF again, the page shot in each mode (waveblend_send_<mode><suffix>.png); the failures."""
    _, _, width, _ = p.geometry(window)
    master_x = None
    _, _, rows = p.window_image(window)
    for x in range(width - 1, 0, -1):
        if p.pixel(rows, x, view[1] + 200) in BACKS:
            master_x = x
            break
    if master_x is None:
        return [f"no master column beside the strips{suffix}"]
    failures = []
    for label, y in (("aux", 58), ("routing", 80), ("eff", 36)):
        # The column is 98 wide with its scroll bar; its buttons at x 64..84.
        if not click_changes_page(window, master_x - 88 + 74, view[1] + y + 10):
            failures.append(f"the master column's {label} send mode button changed nothing on the page{suffix}")
        p.window_shot(window, os.path.join(shots, f"waveblend_send_{label}{suffix}.png"))
    return failures


def jack_song(zepmain, env, work, csv, modules=MODULES):
    """A private JACK server for the session (env is told its name), the modules registered and
    song.mid written from csv: (server, song path), or (None, None) when no server came up."""
    name, server = z.start_jack(env)
    if not name:
        return None, None
    env["JACK_DEFAULT_SERVER"] = name
    env["JACK_NO_START_SERVER"] = "1"
    bindir = os.path.dirname(zepmain)
    for module in modules:
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(csv)
    song = os.path.join(work, "song.mid")
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    return server, song


def save_song(frame, path):
    """File > Save As in the program's own format; whether the file was written."""
    if not z.focus(frame):
        return False
    return name_file(frame, path, "alt+f", "a") and z.file_written(path)


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwd", "xwininfo", "jackd", "jack_lsp")
    if not os.path.exists(INSTRUMENT):
        z.missing(INSTRUMENT + " (scripts/packages/vst.txt)")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    vst = os.path.join(work, "vst")
    os.makedirs(vst)
    os.symlink(INSTRUMENT, os.path.join(vst, os.path.basename(INSTRUMENT)))
    env["VST_PATH"] = vst
    # The desktop's opener, which the manual goes to, writes down what it was given.
    opener = os.path.join(work, "opener")
    os.makedirs(opener)
    opened = os.path.join(work, "opened.txt")
    with open(os.path.join(opener, "xdg-open"), "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
    os.chmod(os.path.join(opener, "xdg-open"), 0o755)
    env["PATH"] = opener + os.pathsep + env.get("PATH", "")
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    env.pop("JACK_NO_START_SERVER", None)
    failures = []
    server = program = None
    try:
        server, song = jack_song(zepmain, env, work, CSV)
        if not server:
            return ["no JACK server came up"]
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)
        window = open_mixer(frame)
        if not window:
            return ["View > Audio Mixer > Audio Mixer opened no mixer window"]
        p.window_shot(window, os.path.join(shots, "waveblend_main.png"))
        view = origin(window)
        if not view:
            return ["the mixer window shows no strips"]

        # amsynth from the page's soft-synth menu: its two outputs, a stereo pair, as SYNTH strips
        # after the channels.
        add_synth(window)
        # The strips come once the instrument has loaded, which a busy machine makes slow.
        z.wait_until(lambda: synth_strips(window, view) == 2, 60)
        p.window_shot(window, os.path.join(shots, "waveblend_synth.png"))
        if synth_strips(window, view) != 2:
            failures.append(f"the soft-synth menu gave {synth_strips(window, view)} SYNTH strips, not amsynth's 2")
        # Every kind of strip of the page, the window widened to the screen for the channels, the
        # SYNTH strips, the four EFF returns and the MASTER's column at once.
        z.xdotool("windowsize", "--sync", window, "1400", "680")
        want = ["CH"] * 8 + ["SYNTH"] * 2 + ["EFF"] * 4 + ["MASTER"]
        kinds = z.wait_until(lambda: (lambda k: k if k == want else None)(page_kinds(window, view)), 20)
        if not kinds:
            failures.append(f"the page shows the strips {page_kinds(window, view)}, not 8 CH, 2 SYNTH, 4 EFF and the MASTER")
        p.window_shot(window, os.path.join(shots, "waveblend_strip_kinds.png"))
        z.xdotool("windowsize", "--sync", window, "1300", "680")
        z.wait_until(lambda: origin(window), 20)

        # The pair first: the Stereo Pair Control dialog asks which settings it takes (the setting
        # says "always open the dialog"); OK with its first choice, Reset both.
        if not pair_dialog(window, view, os.path.join(shots, "waveblend_stereo_pair.png"), "Return"):
            failures.append("CH1's Pair opened no Stereo Pair Control dialog")
        # CH1's fader (the keyboard cursor's from the start) from 100 down to 64.
        drag_at(window, view, 1 + FADER_X, thumb_y(100), thumb_y(64))
        # fxecho (stereo in and out, one of the system's own effects) is the menu's last item.
        # Each step waits for the program: the menu shown before its keys, closed before the next
        # click, which would otherwise only close it on a busy machine.
        before = z.shown()
        click_at(window, view, 1 + 27, 46, "3")
        menus = z.wait_until(lambda: z.shown() - before, 15) or set()
        z.screen_with_popups(os.path.join(shots, "waveblend_insert_menu.png"))
        z.xdotool("key", "Up")
        z.settled(window)
        z.xdotool("key", "Return")
        z.closed(menus)
        z.answers(window)
        click_at(window, view, STRIP + 27, 257)  # CH2's MUTE
        failures += strips_shown(window, view)
        # The keyboard cursor, on CH2's MUTE since the click: Right to CH3's, Ctrl+Up switches it on.
        # The keys go to the window that has the keyboard when they are sent, so they wait until
        # the program has taken the click (and with it the keyboard) on a busy machine.
        mute3 = (2 * STRIP + 10, 253, 2 * STRIP + 44, 262)

        def looks(box):
            _, _, rows = p.window_image(window)
            return [p.pixel(rows, view[0] + x, view[1] + y) for y in range(box[1], box[3]) for x in range(box[0], box[2])]
        z.answers(window)
        z.focus(window)
        unfocused = looks(mute3)
        # With the cursor on it CH3's MUTE takes its focused look: a Right the program has come
        # round to without it was lost and is sent again.
        for _ in range(2):
            z.xdotool("key", "Right")
            z.answers(window)
            if z.wait_until(lambda: looks(mute3) != unfocused, 10):
                break
        # A switch stays on under a further Ctrl+Up, so one the program did not show is sent again.
        for _ in range(3):
            z.xdotool("key", "ctrl+Up")
            z.answers(window)
            if seen(window, view, mute3, MUTE_ON, 10):
                break
        if not seen(window, view, mute3, MUTE_ON, 1):
            p.window_shot(window, os.path.join(shots, "waveblend_mute_keys.png"))
            failures.append("Right and Ctrl+Up from CH2's MUTE did not switch CH3's MUTE on")
        # CH4's output field: its menu lists "-----" and the device's ports, the MASTER's grayed (the
        # dummy device has only the MASTER's two); "-----" chosen, the keyboard cursor is on the
        # field, which shows it in its focus colour.
        menus = z.popups(lambda: click_at(window, view, 3 * STRIP + 27, 493, "3"))
        z.screen_with_popups(os.path.join(shots, "waveblend_output_menu.png"))
        for key in ("Down", "Return"):
            z.xdotool("key", key)
            z.settled(window)
        z.closed(menus)

        def field_focused():
            _, _, rows = p.window_image(window)
            return any(focus_text(p.pixel(rows, view[0] + x, view[1] + y)) for y in range(487, 501)
                       for x in range(3 * STRIP, 4 * STRIP))
        if not z.wait_until(field_focused, 10):
            failures.append("a choice from CH4's output menu did not put the cursor on its output field")
        p.window_shot(window, os.path.join(shots, "waveblend_edited.png"))

        # Help > Online Manual (the bar's fifth item, by the mouse as the soft-synth menu): the
        # manual beside the module goes to the desktop's opener.
        menu_item(window, (285, 11), (300, 36))
        if not z.wait_until(lambda: os.path.exists(opened), 10):
            failures.append("Help > Online Manual gave the desktop's opener nothing")
        else:
            with open(opened) as f:
                target = f.read().split("\n")[0]
            # The page's address: "file://" and the path.
            path = target[len("file://"):] if target.startswith("file://") else ""
            if not (path.endswith("WaveBlend.html") and os.path.exists(path)):
                failures.append(f"Help > Online Manual opened {target!r}, not the manual beside the module")
        # Setup > Shortcut Key...: the key dialog on the mixer's commands, shot, closed with Escape.
        before = z.visible()
        menu_item(window, (122, 11), (150, 58))
        box = z.new_window(before, 10)
        if not box:
            failures.append("Setup > Shortcut Key... opened no dialog")
        else:
            z.write_png(*z.drawn_area(box), os.path.join(shots, "waveblend_shortcut_keys.png"))
            z.focus(box)
            z.xdotool("key", "Escape")
            if not z.gone(box):
                failures.append("the Shortcut Key dialog did not close on Escape")
        failures += send_mode_shots(window, view, shots, "")

        # The AUX/BUS button of the page's tool bar opens the AUX/BUS window (the A key does in
        # the Japanese run).
        button = toolbar_button(window, 1)
        box = aux_bus_window(window, os.path.join(shots, "waveblend_aux_bus.png"), button) if button else None
        if not box:
            failures.append(f"the tool bar's AUX/BUS button (at {button}) opened no AUX/BUS window")
        elif not z.wait_until(lambda: aux_bus_kinds(box) == (4, 4), 20):
            failures.append(f"the AUX/BUS window shows (BUS, AUX) strips {aux_bus_kinds(box)}, not four of each")

        # View > Send Section display (the View menu's second item) hides the mixer's send section:
        # the song keeps that too.
        menu_item(window, (73, 11), (110, 58))

        # File > Save As the program's own song file; opened again it shows the same strips, the
        # send section hidden.
        saved = os.path.join(work, "mixer.amq")
        if not save_song(frame, saved):
            failures.append("Save As wrote no song file")
        z.quit_from_menu(frame)
        code = program.wait(timeout=20)
        if code not in (0, None):
            failures.append(f"ZepMain ended with {code}: {program.stderr.read()[-3000:]}")
        program = None
        # The page wrote the mixer's keys to its key file when it went.
        if not any("WaveBlendKey2.stg" in files for _, _, files in os.walk(work)):
            failures.append("no WaveBlendKey2.stg was written when the mixer page closed")
        if os.path.exists(saved):
            program = subprocess.Popen([zepmain, saved], env=env, stderr=subprocess.PIPE, text=True)
            frame = z.wait_window("mixer.amq")
            if not frame:
                return failures + ["the saved song did not open"]
            z.painted(frame)
            window = open_mixer(frame, reopened=True)
            view = origin(window) if window else None
            if not view:
                return failures + ["the saved song's mixer did not open again with its strips"]
            failures += [f"{f}, after the song was opened again" for f in strips_shown(window, view, SECTION)]
            if not z.wait_until(lambda: synth_strips(window, view, SECTION) == 2, 60):
                failures.append("the saved song's mixer lost amsynth's SYNTH strips")
            p.window_shot(window, os.path.join(shots, "waveblend_reopened.png"))
            # A double click on CH1's first insert opens the mixer's editor of fxecho, titled by the
            # effect, the strip and the slot. (Its pages are checked drawn by the editor's own tests.)
            editor = open_insert_editor(window, view)
            title = subprocess.run(["xdotool", "getwindowname", editor], capture_output=True,
                                   text=True).stdout.strip() if editor else ""
            if not title.endswith("[CH1: 1]"):
                failures.append(f"a double click on CH1's first insert opened no effect editor ({title!r})")
            elif editor:
                # The editor's bar (on/off, the effect's name, the preset list button) over its page.
                z.write_png(*z.drawn_area(editor), os.path.join(shots, "waveblend_fxecho_editor.png"))
            program.kill()
            program.wait(timeout=10)
            program = None

        # In Japanese, for the screenshots.
        program = subprocess.Popen([zepmain, song], env=dict(env, ZEP_UI_LANG="ja", ZEP_ACP="932"),
                                   stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if frame:
            z.painted(frame)
            window = open_mixer(frame)
            if window:
                p.window_shot(window, os.path.join(shots, "waveblend_main_ja.png"))
                view = origin(window)
                # Answered with its first choice: the pair takes fxecho below.
                if not view or not pair_dialog(window, view, os.path.join(shots, "waveblend_stereo_pair_ja.png"),
                                               "Return"):
                    failures.append("no Stereo Pair Control dialog in Japanese")
                p.key(window, "alt+v")
                z.screen_with_popups(os.path.join(shots, "waveblend_view_menu_ja.png"))
                z.xdotool("key", "Escape")
                z.settled(window)
                if view:
                    # The English run left the send section hidden, and a new song shows it as the
                    # last one left it: the tool bar's Send Section button shows it again.
                    button = toolbar_button(window, 2)
                    if not button or not click_changes_page(window, *button):
                        failures.append(f"the tool bar's Send Section button (at {button}) showed no send section")
                    failures += send_mode_shots(window, view, shots, "_ja")
                # fxecho's editor in Japanese: its bar and page.
                z.focus(window)
                editor = None
                if view and put_fxecho(window, frame, view, os.path.join(shots, "waveblend_insert_menu_ja.png")):
                    editor = open_insert_editor(window, view)
                if not editor:
                    failures.append("no editor of fxecho in Japanese")
                else:
                    z.write_png(*z.drawn_area(editor), os.path.join(shots, "waveblend_fxecho_editor_ja.png"))
                click_at(window, view, STRIP + 27, 257)  # CH2's MUTE: the view takes the keys
                if not aux_bus_window(window, os.path.join(shots, "waveblend_aux_bus_ja.png")):
                    failures.append("the A key on the mixer opened no AUX/BUS window in Japanese")
            else:
                failures.append("no mixer window in Japanese")
        else:
            failures.append("no frame titled by the file in Japanese")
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
