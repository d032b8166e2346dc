#!/usr/bin/env python3
"""ZepMain's transport and location bars end to end (run under testing/xvfb.sh): a private JACK server
on its dummy backend with JACK's MIDI monitor as the MIDI output, the bar module registered by
zepregsvr, a song made by csvmidi. Play clicked on the transport bar lights it, the monitor hears
the song's notes and the position on the location bar moves; Stop silences it. The keypad's "/"
opens the position's entry: "3:1:0" and Enter locate there (Play then sounds the note on it
first), and no shortcut takes the keys. Sync
clicked, stopped and then playing, lights the next mode. The tempo-mode button steps Abs, Rel,
Fix; 150.00 typed as the tempo and written to the tempo track, Save As MIDI holds one tempo of
400000 at tick 0 (midicsv). Dragged by its background the transport bar floats where it is
dropped, and a click on it leaves the song's frame active. Loop and punch points typed into the
bars are saved in the program's own format. After File > Exit the profile holds the last sync
mode asked for, and a new start on the saved song finds the bar floating where it was left and
the loop and punch points as they were. With the location bar floated too and a plug-in window
active, a double click on the floating bar's position opens its entry as a dialog over that
window; dragged by its floating frame's grip onto the bars' row the transport bar docks again. Screenshots of each step are saved, in the language
ZEP_UI_LANG names.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "main", "shell", "tests"))
from zepmain_editing_xvfb import name_file  # noqa: E402
import zepmain_xvfb as z  # noqa: E402
from zepmain_xvfb import file_written, midi_monitor, require, quit_from_menu, screen_with_popups, wait_window, window_dump, xdotool, xwd_rows, write_png  # noqa: E402

# Places on the docked bars, from the frame's top left: the transport bar's panel starts 71
# pixels down, the location bar's 98 (the menu bar and the main tool bar above them).
TRANSPORT, LOCATION = (0, 71), (0, 98)
PLAY = (183 + 21, 1 + 10)
STOP = (141 + 21, 1 + 10)
SYNC = (47 + 15, 1 + 10)
SYNC_INDICATOR = (1, 1, 46, 20)
POSITION = (34, 5, 81, 13)
# The transport panel's background between Sync and Top: the bar is dragged from there.
BACKGROUND = (81, 10)
# The band down the left of a floating frame by which it is dragged.
GRIP = 8
# The location panel's background right of the tempo's write button; the position field of
# its floating layout (its middle); the song's block, from the frame's top left.
LOCATION_BACKGROUND = (440, 10)
POSITION_LARGE, POSITION_LARGE_CORNER = (98, 15), (58, 9)
BLOCK = (420, 185)
# The location bar's tempo: mode button and indicator, the field and the write button; its
# loop points. The recording bar's punch points, with the transport bar floated (the recording
# bar then starts the transport bar's row).
TEMPO_MODE = (261 + 15, 1 + 10)
TEMPO_INDICATOR = (232, 1, 29, 20)
TEMPO = (324, 5, 53, 13)
WRITE_TEMPO = (397 + 6, 1 + 10)
LOOP_START, LOOP_END = (466, 5, 81, 13), (604, 5, 81, 13)
PUNCH_IN, PUNCH_OUT = (204, 5, 81, 13), (343, 5, 81, 13)

# Notes a quarter apart at 120 beats a minute over four seconds; then, by which the position
# 3:1:0 (tick 3840) is told from its neighbours, 71 a tick before it, 72 on it, 73 a beat on.
TUNE = ["0, 0, Header, 1, 2, 480", "1, 0, Start_track", "1, 0, Tempo, 500000", "1, 0, End_track",
        "2, 0, Start_track", '2, 0, Title_t, "Lead"']
for n in range(8):
    TUNE += [f"2, {n * 480}, Note_on_c, 0, {60 + n}, 100", f"2, {n * 480 + 240}, Note_off_c, 0, {60 + n}, 0"]
for tick, note in ((3839, 71), (3840, 72), (4320, 73)):
    TUNE += [f"2, {tick}, Note_on_c, 0, {note}, 100", f"2, {tick + 1 if note == 71 else tick + 240}, Note_off_c, 0, {note}, 0"]
TUNE += ["2, 4800, End_track", "0, 0, End_of_file"]


def grab():
    return xwd_rows(window_dump("root", check=True))


def window_place(window):
    geo = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True).stdout
    if "Position: " not in geo:
        raise RuntimeError(f"window {window} is gone: {geo.strip()}")
    return tuple(int(v) for v in geo.split("Position: ")[1].split(" ")[0].split(","))


def grab_with(windows):
    """The screen with the given top-level windows' own pictures laid over it (the root dump
    leaves frames over other windows black here)."""
    width, height, rows = grab()
    rows = [bytearray(r) for r in rows]
    for w in windows:
        ww, wh, wrows = xwd_rows(window_dump(w))
        x, y = window_place(w)
        for j in range(wh):
            if 0 <= y + j < height:
                x0, x1 = max(0, x), min(width, x + ww)
                if x1 > x0:
                    rows[y + j][3 * x0:3 * x1] = wrows[j][3 * (x0 - x):3 * (x1 - x)]
    return width, height, [bytes(r) for r in rows]


def drag(window, start, via, drop):
    """A drag with the left button from `start` through `via` to `drop`, each step sent once the
    program that owns `window` has handled the one before: a press it takes late would otherwise
    meet the moves already made, and the drag would never start."""
    xdotool("mousemove", "--sync", str(start[0]), str(start[1]), "mousedown", "1")
    z.settled(window)
    for point in (via, drop):
        xdotool("mousemove", "--sync", str(point[0]), str(point[1]))
        z.settled(window)
    xdotool("mouseup", "1")
    z.settled(window)


def floating_frames(pid, frame):
    return [w for w in xdotool("search", "--onlyvisible", "--pid", str(pid))
            if w != frame and subprocess.run(["xdotool", "getwindowname", w], capture_output=True,
                                             text=True).stdout.strip() != "Window List"]


def region(shot, x, y, w, h):
    _, _, rows = shot
    return [bytes(rows[y + j][3 * x:3 * (x + w)]) for j in range(h)]


def until(check, timeout=30.0):
    """Screenshots until one passes the check (the program may be slow: under a sanitizer on a
    loaded machine a step can take many seconds); the last one when none does."""
    end = time.time() + timeout
    while True:
        shot = grab()
        if check(shot) or time.time() > end:
            return shot
        time.sleep(0.2)


def save(shot, shots, name):
    write_png(*shot, os.path.join(shots, name))
    print("screenshot:", os.path.join(shots, name))


def green_in(shot, x, y, w, h):
    """Pixels of the lit Play button's green."""
    return sum(1 for row in region(shot, x, y, w, h) for i in range(0, len(row), 3)
               if row[i + 1] > 150 and row[i] < 100 and row[i + 2] < 120)


def tempo_rows(path):
    """midicsv's Tempo rows as (tick, microseconds a quarter)."""
    out = subprocess.run(["midicsv", path], capture_output=True, text=True, check=True).stdout
    return [(int(p[1]), int(p[3])) for p in (r.split(", ") for r in out.splitlines()) if p[2] == "Tempo"]


def dump_bytes(line):
    """The message bytes of a line of the MIDI recorder ("752592: 90 40 5a note on ..."): the hex pairs
    after the time, up to the text that names them (whose numbers can look like hex too)."""
    message = []
    for token in line.partition(":")[2].split():
        if len(token) != 2 or any(c not in "0123456789abcdefABCDEF" for c in token):
            break
        message.append(int(token, 16))
    return message


def note_ons(path):
    heard = []
    if not os.path.exists(path):
        return heard
    with open(path) as f:
        for line in f:
            m = dump_bytes(line)
            if len(m) >= 3 and m[0] & 0xF0 == 0x90 and m[2] > 0:
                heard.append(m[1])
    return heard


def profile_value(work, section, name):
    with open(os.path.join(work, "reg", "user.reg"), encoding="latin-1") as f:
        text = f.read()
    head = "[HKEY_CURRENT_USER\\Software\\VELTRA\\MERLUNE\\" + section + "]"
    if head not in text:
        return None
    block = text.split(head, 1)[1].split("\n[", 1)[0]
    for line in block.splitlines():
        if line.startswith(f'"{name}"='):
            return line.split("=", 1)[1]
    return None


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    require("xdotool", "xwd", "csvmidi", "jackd", "jack_lsp")
    os.makedirs(shots, exist_ok=True)
    import tempfile
    work = tempfile.mkdtemp(prefix="zep_playdeck_")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=work, XDG_DATA_HOME=os.path.join(work, "data"),
               ZEP_REGISTRY_DIR=os.path.join(work, "reg"), JACK_NO_AUDIO_RESERVATION="1",
               ZEP_BIN_DIR=os.path.dirname(os.path.abspath(zepmain)))
    env.pop("JACK_NO_START_SERVER", None)
    failures = []
    server = dump = program = None
    try:
        # The user's set-up: MIDI out to the monitor only (audio on the null devices).
        server, dump, dump_file = midi_monitor(env, work)
        if not server:
            return ["no JACK server came up"]
        bindir = os.path.dirname(zepmain)
        for module in ("EngineHub.so", "zepasio.so", "PlayDeck.so", "List.so"):
            subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env,
                           check=True)
        csv = os.path.join(work, "tune.csv")
        with open(csv, "w") as f:
            f.write("\n".join(TUNE) + "\n")
        song = os.path.join(work, "tune.mid")
        subprocess.run(["csvmidi", csv, song], check=True)

        # The program's own error output is kept: a sanitizer's report at exit is read from it.
        errors = os.path.join(work, "zepmain.err")
        program = subprocess.Popen([zepmain, song], env=env, stderr=open(errors, "w"))
        frame = wait_window("tune.mid")
        if not frame:
            return ["no frame titled by the song"]
        z.painted(frame)
        z.settled(frame)
        geo = subprocess.run(["xdotool", "getwindowgeometry", frame], capture_output=True, text=True).stdout
        fx, fy = (int(v) for v in geo.split("Position: ")[1].split(" ")[0].split(","))

        def at(bar, point):
            return fx + bar[0] + point[0], fy + bar[1] + point[1]

        def click(bar, point):
            x, y = at(bar, point)
            z.click(x, y, window=frame)

        def box(bar, rect):
            x, y = at(bar, rect[:2])
            return x, y, rect[2], rect[3]

        def enter(bar, rect, text):
            """A double click on the field opens its entry; the text typed replaces its own."""
            x, y = at(bar, (rect[0] + rect[2] // 2, rect[1] + rect[3] // 2))
            field = region(grab(), *box(bar, rect))
            z.click(x, y, window=frame, repeat=2)
            # The field opens its entry a moment after the double click (a timer of its own):
            # the keys go once the entry is drawn over it.
            until(lambda s: region(s, *box(bar, rect)) != field, 10)
            z.settled(frame)
            xdotool("key", "ctrl+a")
            xdotool("type", "--delay", "80", text)
            xdotool("key", "Return")
            z.settled(frame)

        def save_as(window, path):
            """File > Save As with `path` typed into its dialog, each step waiting on what the
            program shows or writes."""
            if name_file(window, path, "alt+f", "a"):
                file_written(path)

        before = grab()
        save(before, shots, "playdeck_docked.png")
        position_before = region(before, *box(LOCATION, POSITION))
        heard_before = len(note_ons(dump_file))
        px, py = at(TRANSPORT, (183, 1))
        click(TRANSPORT, PLAY)
        # Each sign is taken when it shows: on a loaded machine the monitor can hear the notes
        # only after the short song has played out and Play has gone dark again.
        lit = []

        def lit_and_moved(shot):
            if green_in(shot, px, py, 42, 20) >= 10:
                lit[:] = [shot]
            return bool(lit) and region(shot, *box(LOCATION, POSITION)) != position_before and \
                len(note_ons(dump_file)) >= heard_before + 3
        playing = until(lit_and_moved)
        save(lit[0] if lit else playing, shots, "playdeck_play_lit.png")
        if not lit:
            failures.append("Play did not light")
        if region(playing, *box(LOCATION, POSITION)) == position_before:
            failures.append("the position did not move while playing")
        heard = note_ons(dump_file)[heard_before:]
        if heard[:3] != [60, 61, 62]:
            failures.append(f"the monitor heard {heard[:3]} at first, not 60, 61, 62")
        click(TRANSPORT, STOP)
        until(lambda s: green_in(s, px, py, 42, 20) < 10)
        # The last position after the stop: the bar shows it on its refresh timer, with no sign
        # of having done so.
        time.sleep(0.5)
        stopped = grab()
        if green_in(stopped, px, py, 42, 20) >= 10:
            failures.append("Play stayed lit after Stop")
        quiet = len(note_ons(dump_file))
        time.sleep(1.0)  # a stretch after the stop in which nothing may be heard
        if len(note_ons(dump_file)) != quiet:
            failures.append("notes went on after Stop")

        # The keypad's "/" opens the position's entry; the typed position is located there.
        xdotool("windowfocus", "--sync", frame)
        xdotool("key", "KP_Divide")
        z.settled(frame)
        save(grab(), shots, "playdeck_entry.png")
        title_before = subprocess.run(["xdotool", "getwindowname", frame], capture_output=True, text=True).stdout
        xdotool("key", "--delay", "80", "3", "colon", "1", "colon", "0", "Return")
        still = region(stopped, *box(LOCATION, POSITION))
        located = until(lambda s: region(s, *box(LOCATION, POSITION)) not in (position_before, still))
        save(located, shots, "playdeck_located.png")
        if region(located, *box(LOCATION, POSITION)) in (position_before, region(stopped, *box(LOCATION, POSITION))):
            failures.append("the typed position was not located")
        title_after = subprocess.run(["xdotool", "getwindowname", frame], capture_output=True, text=True).stdout
        if title_after != title_before or len(note_ons(dump_file)) != quiet:
            failures.append("a typed key reached the frame's shortcuts")
        # Played from there, the first note heard is the one on 3:1:0, not the one a tick before
        # it nor the one a beat after; then back to the start by the same entry.
        click(TRANSPORT, PLAY)
        z.wait_until(lambda: len(note_ons(dump_file)) > quiet, 20)
        click(TRANSPORT, STOP)
        until(lambda s: green_in(s, px, py, 42, 20) < 10)
        from_there = note_ons(dump_file)[quiet:]
        if from_there[:1] != [72]:
            failures.append(f"played from the typed position the monitor heard {from_there[:2]} first, not 72 on 3:1:0")
        xdotool("windowfocus", "--sync", frame)
        xdotool("key", "KP_Divide")
        z.settled(frame)
        xdotool("key", "--delay", "80", "1", "colon", "1", "colon", "0", "Return")
        if region(until(lambda s: region(s, *box(LOCATION, POSITION)) == position_before), *box(LOCATION, POSITION)) != \
                position_before:
            failures.append("1:1:0 typed did not locate the start again")

        # Sync, stopped and then playing: each click asks the next mode, the song stopping first.
        sync_before = region(located, *box(TRANSPORT, SYNC_INDICATOR))
        click(TRANSPORT, SYNC)
        synced = until(lambda s: region(s, *box(TRANSPORT, SYNC_INDICATOR)) != sync_before)
        save(synced, shots, "playdeck_sync.png")
        sync_first = region(synced, *box(TRANSPORT, SYNC_INDICATOR))
        if sync_first == sync_before:
            failures.append("Sync clicked while stopped lit no other mode")
        click(TRANSPORT, PLAY)
        until(lambda s: green_in(s, px, py, 42, 20) >= 10)
        click(TRANSPORT, SYNC)
        resynced = until(lambda s: region(s, *box(TRANSPORT, SYNC_INDICATOR)) not in (sync_before, sync_first) and
                         green_in(s, px, py, 42, 20) < 10)
        for w in xdotool("search", "--onlyvisible", "--name", "^Zep$"):
            d = window_dump(w)
            write_png(*xwd_rows(d), os.path.join(shots, "playdeck_message.png"))
            failures.append("a message box came up at Sync")
        if region(resynced, *box(TRANSPORT, SYNC_INDICATOR)) in (sync_before, sync_first):
            failures.append("Sync clicked while playing lit no other mode")
        if green_in(resynced, px, py, 42, 20) >= 10:
            failures.append("the song still played after Sync")
        # The position's format menu, on a right click over the position.
        x, y = at(LOCATION, (POSITION[0] + 20, POSITION[1] + 6))
        menus = z.popups(lambda: z.click(x, y, "3", frame))
        screen_with_popups(os.path.join(shots, "playdeck_position_menu.png"))
        xdotool("key", "Escape")
        z.closed(menus)
        xdotool("key", "Escape")
        z.settled(frame)

        # The tempo mode from Abs to Rel, then Fix, each click showing the next indicator; 150.00
        # typed into the tempo and written to the tempo track: Save As MIDI holds that tempo alone.
        shown = [region(grab(), *box(LOCATION, TEMPO_INDICATOR))]
        for _ in range(2):
            click(LOCATION, TEMPO_MODE)
            step = until(lambda s: region(s, *box(LOCATION, TEMPO_INDICATOR)) not in shown)
            shown.append(region(step, *box(LOCATION, TEMPO_INDICATOR)))
        if len(set(map(tuple, shown))) != 3:
            failures.append("the tempo-mode button did not step through three modes in two clicks")
        tempo_before = region(grab(), *box(LOCATION, TEMPO))
        enter(LOCATION, TEMPO, "150.00")
        if region(until(lambda s: region(s, *box(LOCATION, TEMPO)) != tempo_before), *box(LOCATION, TEMPO)) == \
                tempo_before:
            failures.append("the typed tempo is not shown")
        click(LOCATION, WRITE_TEMPO)
        saved_midi = os.path.join(work, "saved.mid")
        save_as(frame, saved_midi)
        if not os.path.exists(saved_midi):
            failures.append("Save As wrote no MIDI file")
        elif tempo_rows(saved_midi) != [(0, 400000)]:
            failures.append(f"the saved MIDI file's tempos are {tempo_rows(saved_midi)}, not 400000 alone at 0")

        # Dragged by its background the transport bar floats where it was dropped; a click on
        # it leaves the song's frame the active window.
        bx, by = at(TRANSPORT, BACKGROUND)
        drop = (fx + 300, fy + 500)
        drag(frame, (bx, by), (bx + 100, by + 150), drop)
        end = time.time() + 30
        while len(floating_frames(program.pid, frame)) != 1 and time.time() < end:
            time.sleep(0.2)
        z.settled(frame)
        floating = floating_frames(program.pid, frame)
        save(grab_with(floating), shots, "playdeck_floating.png")
        if len(floating) != 1:
            failures.append(f"{len(floating)} floating frames after the drag, not 1")
        else:
            wx, wy = window_place(floating[0])
            if abs(wx - drop[0]) > 150 or abs(wy - drop[1]) > 80:
                failures.append(f"the bar floats at {wx},{wy}, not near the drop at {drop}")
            xdotool("windowfocus", "--sync", frame)
            z.settled(frame)
            # On the floating panel's background, left of the sync indicator; looked at once the
            # program has handled the click (and so asked for any activation it makes).
            z.click(wx + GRIP + 30, wy + 24, window=frame)
            # No window manager runs here: the X input focus tells the active window. Under a
            # loaded (sanitizer) build the focus can take a while to settle after the click.
            active = z.wait_until(lambda: (lambda w: w if w == frame else None)(
                subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True).stdout.strip()), 5)
            if active != frame:
                failures.append("a click on the floating bar took the activation from the song's frame")

        # Loop and punch points typed into the bars, saved in the program's own format; the
        # reopened song shows them again.
        points = [(LOCATION, LOOP_START, "2:1:0"), (LOCATION, LOOP_END, "5:1:0"),
                  (TRANSPORT, PUNCH_IN, "3:1:0"), (TRANSPORT, PUNCH_OUT, "4:1:0")]
        for bar, rect, text in points:
            field_before = region(grab(), *box(bar, rect))
            enter(bar, rect, text)
            if region(until(lambda s: region(s, *box(bar, rect)) != field_before), *box(bar, rect)) == field_before:
                failures.append(f"{text} typed at {bar}, {rect[:2]} is not shown")
        saved_song = os.path.join(work, "saved.amq")
        save_as(frame, saved_song)
        kept = grab()
        save(grab_with(floating_frames(program.pid, frame)), shots, "playdeck_points_saved.png")
        if not os.path.exists(saved_song):
            failures.append("Save As wrote no song file")
        shown_points = [region(kept, *box(bar, rect)) for bar, rect, _ in points]
        quit_from_menu(frame)
        try:
            if program.wait(timeout=60) != 0:
                with open(errors, errors="replace") as f:
                    report = f.read()[-3000:]
                failures.append(f"File > Exit ended with {program.returncode}; the program wrote:\n{report}")
        except subprocess.TimeoutExpired:
            failures.append("File > Exit did not end the program")
        mode = profile_value(work, "Sync", "Sync Mode")
        if mode != "dword:00000002":
            failures.append(f"the profile holds sync mode {mode}, not the last one asked for (2)")

        # A new start on the saved song finds the transport bar floating where it was left.
        program = subprocess.Popen([zepmain, saved_song], env=env, stderr=subprocess.DEVNULL)
        frame = wait_window("saved.amq")
        if not frame:
            return failures + ["no frame after the restart"]
        z.painted(frame)
        fx, fy = window_place(frame)
        reopened = until(lambda s: all(region(s, *box(bar, rect)) == was
                                       for (bar, rect, _), was in zip(points, shown_points)), 20)
        for (bar, rect, text), was in zip(points, shown_points):
            if region(reopened, *box(bar, rect)) != was:
                failures.append(f"{text} at {bar}, {rect[:2]} did not come back with the reopened song")
        floating = floating_frames(program.pid, frame)
        save(grab_with(floating), shots, "playdeck_restarted.png")
        # The floating bar's own picture: a frame that covers its floating bars leaves it black.
        for w in floating:
            _, _, own = xwd_rows(window_dump(w))
            pixels = b"".join(own)
            drawn = sum(1 for i in range(0, len(pixels), 3) if pixels[i:i + 3] != b"\0\0\0")
            if drawn * 10 < len(pixels) // 3:
                failures.append("after the restart the floating bar is not drawn (under the song's frame)")
        places = [window_place(w) for w in floating]
        if not any(abs(x - drop[0]) < 150 and abs(y - drop[1]) < 80 for x, y in places):
            failures.append(f"after the restart the bar floats at {places}, not near {drop}")

        # The location bar floated too and a plug-in window active (the song's block, View >
        # List): a double click on the floating bar's position opens its entry as a dialog over
        # the plug-in window.
        if len(floating) == 1:
            lx, ly = at(LOCATION, LOCATION_BACKGROUND)
            ldrop = (fx + 600, fy + 440)
            # The reopened frame may still be laying out its bars under load: the drag starts once
            # the bar's row has stopped changing, and a press the busy program lost is made again.
            row = (fx, fy + LOCATION[1], 600, 24)
            last = None
            settle = time.time() + 8
            while time.time() < settle:
                now = region(grab(), *row)
                if now == last:
                    break
                last = now
                time.sleep(0.3)
            for _ in range(2):
                drag(frame, (lx, ly), (lx - 100, ly + 150), ldrop)
                end = time.time() + 30
                while len(floating_frames(program.pid, frame)) != 2 and time.time() < end:
                    time.sleep(0.2)
                if len(floating_frames(program.pid, frame)) == 2:
                    break
            located = [w for w in floating_frames(program.pid, frame) if w not in floating]
            click((0, 0), BLOCK)
            known = set(xdotool("search", "--onlyvisible", "--name", " : "))
            if z.open_menu(frame, "alt+v"):
                for k in ("Down", "Return"):
                    xdotool("key", k)
                    z.settled(frame)
            end = time.time() + 30
            listed = []
            while not listed and time.time() < end:
                time.sleep(0.3)
                listed = [w for w in xdotool("search", "--onlyvisible", "--name", " : ") if w not in known]
            if len(located) != 1:
                failures.append("dragged by its background the location bar did not float")
            elif not listed:
                failures.append("View > List opened no plug-in window")
            else:
                # The list opens below the frame's bars, where it may cover the floating bar.
                xdotool("windowmove", "--sync", listed[0], "0", "0")
                xdotool("windowfocus", "--sync", listed[0])
                z.settled(listed[0])
                # The floating bars learn the active window from its activation, and which one
                # their entries belong to settles a moment after (a double click sent at once
                # gets the in-place entry): nothing on the screen tells when.
                time.sleep(0.8)
                before = set(floating_frames(program.pid, frame))
                lwx, lwy = window_place(located[0])
                xdotool("mousemove", "--sync", str(lwx + GRIP + POSITION_LARGE[0]), str(lwy + POSITION_LARGE[1]),
                        "click", "--repeat", "2", "--delay", "80", "1")
                end = time.time() + 30
                dialogs = []
                while not dialogs and time.time() < end:
                    time.sleep(0.3)
                    dialogs = [w for w in floating_frames(program.pid, frame) if w not in before]
                z.settled(dialogs or frame)
                save(grab_with(listed + floating_frames(program.pid, frame)), shots, "playdeck_entry_over_plugin.png")
                if not dialogs:
                    failures.append("with a plug-in window active the floating bar's entry opened no dialog")
                else:
                    # Over the field it edits (the field's corner), not centred on its owner.
                    dx, dy = window_place(dialogs[0])
                    field = (lwx + GRIP + POSITION_LARGE_CORNER[0], lwy + POSITION_LARGE_CORNER[1])
                    if abs(dx - field[0]) > 3 or abs(dy - field[1]) > 3:
                        failures.append(f"the entry dialog is at {dx},{dy}, not over its field at {field}")
                xdotool("key", "Escape")
                z.wait_until(lambda: not [w for w in floating_frames(program.pid, frame) if w not in before], 10)
                if [w for w in floating_frames(program.pid, frame) if w not in before]:
                    failures.append("Escape left the entry dialog open")

        # Taken by its floating frame's grip and dropped on the bars' row, the transport bar docks
        # again.
        if len(floating) == 1:
            xdotool("windowfocus", "--sync", frame)
            z.settled(frame)
            wx, wy = window_place(floating[0])
            gx, gy = wx + GRIP // 2, wy + 10
            row = (fx + 300, fy + TRANSPORT[1] + 4)
            drag(frame, (gx, gy), (gx - 50, gy - 100), row)
            end = time.time() + 30
            while floating[0] in floating_frames(program.pid, frame) and time.time() < end:
                time.sleep(0.2)
            z.settled(frame)
            save(grab_with(floating_frames(program.pid, frame)), shots, "playdeck_docked_again.png")
            if floating[0] in floating_frames(program.pid, frame):
                failures.append("dragged by its grip onto the bars' row, the transport bar still floats")

        quit_from_menu(frame)
        try:
            # A program under the sanitizers checks its memory as it ends: slow on a busy machine.
            program.wait(timeout=60)
        except subprocess.TimeoutExpired:
            failures.append("File > Exit did not end the restarted program")
        if len(floating) == 1 and profile_value(work, "TPToolBar0", "Float") != "dword:00000000":
            failures.append("after the bar docked again the profile still has it floating")
    finally:
        for p in (program, dump, server):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAIL:", p)
    sys.exit(1 if problems else 0)
