#!/usr/bin/env python3
"""ZepMain on a private X server as a new user edits a csvmidi song from the menus: Insert >
Insert Measure adds two measures of 3/4 before measure 1, Edit > All Blocks and Block > Move
Block move the blocks 480 ticks later, Block > Properties shows the block page and the track
page (whose Voice button opens the voice list), File > Import Audio brings in a sox-made wave,
Edit > History steps back before the import and forward to it again, and File > Save As writes
a MIDI file whose midicsv listing shows the 3/4 at 0, the 4/4 six quarters later and every note
shifted as much; File > Export Audio writes the imported wave's block and File > Mixdown plays
the song into a WAVE file and, with the MP3 module registered, into an MP3 file, read by soxi
and mpg123. Screenshots of the measure dialog, Move Block, the block and track pages, the
voice list, History, the export panel and the mix-down's go to the folder given, in the language of
ZEP_UI_LANG.

Arguments: ZepMain, the screenshot folder, the language tag for the screenshot names.
A missing tool fails under CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zepmain_xvfb import (answers, closed, drawn_area, file_written, focus, fresh_windows, gone, require,  # noqa: E402
                          new_window, new_window_named, open_menu, painted, private_session, quit_from_menu,
                          screenshot, still_running, visible, wait_until, wait_window, window_area, write_png,
                          xdotool)

CSV = """0, 0, Header, 1, 3, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Note_on_c, 0, 60, 90
2, 480, Note_off_c, 0, 60, 0
2, 1920, Note_on_c, 0, 64, 90
2, 2400, Note_off_c, 0, 64, 0
2, 2400, End_track
3, 0, Start_track
3, 0, Title_t, "Bass"
3, 960, Note_on_c, 1, 36, 90
3, 1440, Note_off_c, 1, 36, 0
3, 1440, End_track
0, 0, End_of_file
"""


def keys(*sequence):
    """Keys to the window that has the keyboard, in order (the program takes them as they come)."""
    for k in sequence:
        xdotool("key", "--delay", "60", k)


def typed(text):
    xdotool("type", "--delay", "60", text)


def menu(window, *sequence):
    """A menu item from the keyboard: a letter only one item has chooses it; where two share
    it, the letter moves to the next of them and Return chooses. Returns once the menus closed."""
    menus = open_menu(window, sequence[0])
    if not menus:
        return False
    keys(*sequence[1:])
    return closed(menus)


def dialog(window, *sequence, title=None):
    """The dialog a menu item opens, with the keyboard (the new window named `title` when given):
    None when none came up (the menus that stayed open, a greyed item's, closed again)."""
    before = visible()
    opened = menu(window, *sequence)
    timeout = 20.0 if opened else 2.0
    box = new_window_named(before, title, timeout) if title else new_window(before, timeout)
    if not box and not opened:
        keys("Escape", "Escape")
    if box:
        focus(box)
    return box


def click(window, x, y):
    xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")


def name_file(window, path, *sequence):
    """A file dialog the menu item opens, given `path` and Return: whether the dialog took it."""
    box = dialog(window, *sequence)
    if not box:
        return False
    keys("ctrl+a")
    typed(path)
    keys("Return")
    return gone(box)


def item_bands(menu, thinnest=4, edge=0):
    """An open popup menu's items from the top, as (first row, last row) of their text in the
    menu's coordinates: the runs of rows of its left half that hold ink of any shade (grey items
    too), at least `thinnest` rows high (separators, a pixel or two high, are left out), leaving
    out `edge` rows at the top and the bottom (the menu's frame). With the menu's width:
    (width, bands)."""
    width, height, data = window_area(menu)
    shade = lambda x, y: sum(data[y][3 * x:3 * x + 3]) // 3  # noqa: E731
    counts = {}
    for y in range(height):
        for x in range(4, width // 2):
            counts[shade(x, y)] = counts.get(shade(x, y), 0) + 1
    background = max(counts, key=counts.get)  # the menu's own colour
    inked = [y for y in range(edge, height - edge) if any(shade(x, y) < background - 30 for x in range(4, width // 2))]
    bands = []
    for y in inked:
        if bands and y == bands[-1][-1] + 1:
            bands[-1].append(y)
        else:
            bands.append([y])
    return width, [(b[0], b[-1]) for b in bands if len(b) >= thinnest]


def window_shot(window, png):
    """A screenshot of one window (a dialog over the frame)."""
    write_png(*window_area(window), png)
    print("screenshot:", png)


def events(path):
    """midicsv's rows as (track, time, kind, rest) tuples and the file's division."""
    out = subprocess.run(["midicsv", path], capture_output=True, text=True, check=True).stdout
    rows, division = [], 0
    for line in out.splitlines():
        parts = [p.strip() for p in line.split(",")]
        if parts[2] == "Header":
            division = int(parts[5])
        rows.append((int(parts[0]), int(parts[1]), parts[2], parts[3:]))
    return rows, division


def exit_without_saving(frame, program):
    """File > Exit, answering no when the program asks to save the changed song."""
    quit_from_menu(frame)
    for _ in range(3):
        # The question to save, or the end.
        ask = wait_until(lambda: (program.poll() is not None and ["ended"]) or
                         xdotool("search", "--onlyvisible", "--name", "^Zep$"))
        if not ask or ask == ["ended"]:
            break
        focus(ask[0])
        keys("n")
        gone(ask[0])
    try:
        program.wait(timeout=20)
    except subprocess.TimeoutExpired:
        return ["File > Exit did not end the program; " + still_running(program)]
    return []


def soxi(path, option):
    return subprocess.run(["soxi", option, path], capture_output=True, text=True).stdout.strip()


def save_through_panel(frame, keys_to_menu, path, shot, type_at=None, title=None):
    """A File menu item whose save dialog (named `title` when given) carries a format panel: the
    name typed, the panel's own choice kept (after choosing the second file type, MP3, when
    asked). The dialog that follows (the mix-down's progress, the encoding) is waited for."""
    before = visible()
    box = dialog(frame, *keys_to_menu, title=title)
    if not box:
        return [f"no file dialog after {keys_to_menu}"]
    # By the screen: xwd can dump a dialog black under a window manager although it shows.
    drawn_area(box)
    if type_at:
        # "Files of type", where the toolkit's dialog puts it above the panel, then its second entry.
        click(box, 300, type_at)
        keys("Down", "Return")
        click(box, 300, type_at - 30)  # back to the name
    window_shot(box, shot)
    keys("ctrl+a")
    typed(path)
    keys("Return")
    wait_until(lambda: not fresh_windows(before), 60)
    file_written(path, 60)
    return []


def export_and_mixdown(frame, work, shots, lang, song_end):
    failures = []
    # Edit > All Blocks, then File > Export Audio: the one audio block, a second of sox's wave,
    # as the panel offers first: 16-bit stereo at 44.1 kHz.
    menu(frame, "alt+e", "a", "Return")
    exported = os.path.join(work, "exported.wav")
    failures += save_through_panel(frame, ("alt+f", "e"), exported, os.path.join(shots, f"export_panel_{lang}.png"))
    if not os.path.exists(exported):
        failures.append("Export Audio wrote no file")
    elif (soxi(exported, "-c"), soxi(exported, "-r"), soxi(exported, "-s")) != ("2", "44100", "44100"):
        failures.append(f"exported {soxi(exported, '-c')} ch at {soxi(exported, '-r')} Hz, {soxi(exported, '-s')} frames")
    # File > Mixdown: measure 1 to the one after the song's end, played and captured.
    mixed = os.path.join(work, "mixed.wav")
    failures += save_through_panel(frame, ("alt+f", "m"), mixed, os.path.join(shots, f"mixdown_panel_{lang}.png"))
    if not os.path.exists(mixed):
        failures.append("Mixdown wrote no file")
    else:
        length = float(soxi(mixed, "-D") or 0)
        # Up to the start of the measure after the song's end: at most two 4/4 measures later.
        if not song_end <= length <= song_end + 4.5:
            failures.append(f"the mix-down lasts {length} s for a song ending at {song_end} s")
    # File > Mixdown again as MP3 (the module registered): decoded by mpg123, as long.
    mp3 = os.path.join(work, "mixed.mp3")
    failures += save_through_panel(frame, ("alt+f", "m"), mp3, os.path.join(shots, f"mixdown_mp3_panel_{lang}.png"),
                                   type_at=265)
    if not os.path.exists(mp3):
        failures.append("Mixdown wrote no MP3 file")
    else:
        decoded = os.path.join(work, "decoded.wav")
        subprocess.run(["mpg123", "-q", "-w", decoded, mp3], check=False)
        length = float(soxi(decoded, "-D") or 0) if os.path.exists(decoded) else 0
        if not song_end <= length <= song_end + 4.5:
            failures.append(f"the MP3 mix-down lasts {length} s for a song ending at {song_end} s")
    if [f for f in os.listdir(work) if f.endswith(".mix")]:
        failures.append("the mix-down's capture was left behind")
    return failures


def main():
    zepmain, shots, lang = sys.argv[1], sys.argv[2], sys.argv[3]
    require("csvmidi", "midicsv", "sox", "soxi", "mpg123", "xdotool", "xwd")
    work, env = private_session(zepmain)
    subprocess.run([os.path.join(os.path.dirname(zepmain), "zepregsvr"), "-s",
                    os.path.join(os.path.dirname(zepmain), "Mp3Codec.so")], env=env, check=True)
    env["ZEP_UI_LANG"] = lang
    song = os.path.join(work, "edit me.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    wave = os.path.join(work, "tone.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wave, "synth", "1", "sine", "440"], check=True)
    os.makedirs(shots, exist_ok=True)
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    failures = []
    try:
        frame = wait_window("edit me.mid")
        if not frame:
            return ["no frame titled by the file"]
        painted(frame)

        # Insert > Insert Measure: From 1, 3 beats of a quarter, 2 measures.
        box = dialog(frame, "alt+i", "Return")  # the first item
        if not box:
            return ["no measure dialog"]
        # The fields clicked where the dialog's template puts them: From, the beat's numerator,
        # the number of measures.
        for (x, y), text in (((100, 25), "1"), ((215, 35), "3"), ((55, 133), "2")):
            click(box, x, y)
            keys("ctrl+a")
            typed(text)
        window_shot(box, os.path.join(shots, f"measure_dialog_{lang}.png"))
        keys("Return")
        if not gone(box):
            failures.append("the measure dialog stayed open")

        # Edit > All Blocks, then Block > Move Block, Relative, 480.
        menu(frame, "alt+e", "a", "Return")  # "All Blocks" before "Audio Plug-in Job"
        box = dialog(frame, "alt+b", "m")
        if not box:
            return failures + ["no Move Block dialog"]
        # "Relative" and its amount clicked where the dialog's template puts them.
        click(box, 30, 60)
        click(box, 160, 60)
        keys("ctrl+a")
        typed("480")
        window_shot(box, os.path.join(shots, f"move_block_{lang}.png"))
        keys("Return")
        gone(box)

        # Block > Properties (the menu's last item, reached with Up) > Block, then > Track.
        for name, sequence in (("block_page", ("Return",)), ("track_page", ("Down", "Return"))):
            box = dialog(frame, "alt+b", "Up", "Right", *sequence)
            if not box:
                failures.append(f"Block > Properties opened no {name.replace('_', ' ')}")
                continue
            painted(box)
            window_shot(box, os.path.join(shots, f"{name}_{lang}.png"))
            if name == "track_page":
                # The Voice button, where the page's template puts it, opens the voice list.
                before = visible()
                click(box, 165, 313)
                voices = new_window(before)
                if not voices:
                    failures.append("the track page's Voice button opened no voice list")
                else:
                    painted(voices)
                    window_shot(voices, os.path.join(shots, f"voice_list_{lang}.png"))
                    keys("Escape")
                    if not gone(voices):
                        failures.append("Escape left the voice list open")
                    focus(box)
            keys("Escape")
            if not gone(box):
                failures.append(f"Escape left the {name.replace('_', ' ')} open")

        # File > Import Audio: the sox wave by name.
        box = dialog(frame, "alt+f", "i")
        if not box:
            failures.append("no Import Audio dialog")
        else:
            painted(box)
            window_shot(box, os.path.join(shots, f"import_dialog_{lang}.png"))
            keys("ctrl+a")
            typed(wave)
            keys("Return")
            if not gone(box):
                failures.append("the Import Audio dialog did not take the wave")

        # Edit > History: one step back (the import undone), then forward to the import again.
        # The item is offered once the song is free: a few tries, each once the program has
        # handled what came before.
        for key, shot in (("Up", f"history_{lang}.png"), ("Down", None)):
            box = None
            for attempt in range(3):
                answers(frame)
                box = dialog(frame, "alt+e", "h")
                if box:
                    break
                print(f"Edit > History opened no dialog on try {attempt + 1}")
            if not box:
                # The Edit menu as it stands (History offered or greyed); the rest of the run needs
                # the step, so it ends here.
                open_menu(frame, "alt+e")
                screenshot(os.path.join(shots, f"history_missing_{lang}.png"))
                keys("Escape", "Escape")
                return failures + [f"Edit > History opened no dialog ({'back' if key == 'Up' else 'forward'}) in 3 tries; "
                                   f"the program {'answers' if answers(frame, 5) else 'does not answer'} its window"]
            keys(key)
            if shot:
                window_shot(box, os.path.join(shots, shot))
            keys("Return")
            gone(box)

        # File > Save As a MIDI file.
        saved = os.path.join(work, "saved.mid")
        if not name_file(frame, saved, "alt+f", "a") or not file_written(saved):
            failures.append("Save As wrote no MIDI file")
        else:
            rows, d = events(saved)
            meters = [(t, r[:2]) for (_, t, k, r) in rows if k == "Time_signature"]
            if meters[:2] != [(0, ["3", "2"]), (6 * d, ["4", "2"])]:
                failures.append(f"meters {meters} at division {d}")
            # Every note shifted by six quarters and moved by 480 song ticks (half a quarter).
            shift = 6 * d + d // 2
            notes = sorted(t for (_, t, k, _) in rows if k == "Note_on_c")
            want = sorted(t * d // 480 + shift for t in (0, 1920, 960))
            if notes != want:
                failures.append(f"notes at {notes}, wanted {want}")

            # The song's last event, in seconds at its 120 bpm.
            song_end = max(t for (_, t, _, _) in rows) / d * 0.5
            failures += export_and_mixdown(frame, work, shots, lang, song_end)

        failures += exit_without_saving(frame, program)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
