#!/usr/bin/env python3
"""The control section in ZepMain itself on a private X server (run under testing/xvfb.sh), its
module registered by zepregsvr with the data-entry database and the ZW database component: a song
made by csvmidi opens in the piano roll, whose section opens with its velocity row; the toolbar
adds a second row. With the pencil a line over the velocity lane sets the three notes'
velocities, the upper row is switched to controller 7 from its header's kind menu and a rising
line is penciled there; the arrow drags the second note's velocity bar down and one point of the
controller line sideways (that event alone moves in time); the upper row shows
system exclusive messages and one is typed in hexadecimal; then voices, and one is picked in the Voice List at the first note, on the data-entry database's voice page. After each edit one undo brings the saved file (midicsv) back to
what it was before the edit, and the edit made again is in the file: the velocities, the
Control_c 7 values, the System_exclusive bytes, Control_c 0 and 32 then Program_c before the first
note. A third row shows controller 7 with its points selected, then pitch bend, a rising line
penciled there and saved; back on controller 7, a double click on a point opens the event list
(the List window). Screenshots: the rows with their headers (the editor holds three: the
controller, voices and velocities, then pitch bend in the controller's place), the kind menu with
its four-column submenu, the Lyrics dialog with the ZW database's page.

Arguments: ZepMain, the screenshot folder, and "ja" for the Japanese run. A missing tool fails
under CI=true, else skips (77).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../piano/tests"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../partblend/tests"))
import piano_xvfb as p  # noqa: E402
from partblend_jack_xvfb import install_database, shot  # noqa: E402

z = p.z
LANE = (76, 78, 99)
HANDLE = (205, 205, 205)  # a point's handle, not selected


def dump(path):
    return subprocess.run(["midicsv", path], capture_output=True, text=True, check=True).stdout.splitlines()


def velocities(rows):
    out = []
    for r in rows:
        f = [x.strip() for x in r.split(",")]
        if len(f) >= 6 and f[2] == "Note_on_c" and int(f[5]) > 0:
            out.append(int(f[5]))
    return out


def controller(rows, number):
    out = []
    for r in rows:
        f = [x.strip() for x in r.split(",")]
        if len(f) >= 6 and f[2] == "Control_c" and int(f[4]) == number:
            out.append((int(f[1]), int(f[5])))
    return out


def lanes(window, column):
    """(top, bottom) of each lane row (window coordinates), top to bottom: runs of the lane
    colour in a column, grid lines inside a run allowed."""
    width, height, rows = p.window_image(window)
    runs, start, gap = [], None, 0
    for y in range(height):
        if p.pixel(rows, column, y) == LANE:
            if start is None:
                start = y
            last, gap = y, 0
        elif start is not None:
            gap += 1
            if gap > 3:
                if last - start > 30:
                    runs.append((start, last))
                start, gap = None, 0
    if start is not None and last - start > 30:
        runs.append((start, last))
    return runs


def pitch_bends(rows):
    out = []
    for r in rows:
        f = [x.strip() for x in r.split(",")]
        if len(f) >= 5 and f[2] == "Pitch_bend_c":
            out.append((int(f[1]), int(f[4])))
    return out


def sysex(rows):
    out = []
    for r in rows:
        f = [x.strip() for x in r.split(",")]
        if len(f) >= 4 and f[2] == "System_exclusive":
            out.append((int(f[1]), [int(b) for b in f[4:]]))
    return out


def voice_events(rows):
    """Bank selects and program changes in file order: (kind, tick, number or controller, value)."""
    out = []
    for r in rows:
        f = [x.strip() for x in r.split(",")]
        if len(f) >= 6 and f[2] == "Control_c" and int(f[4]) in (0, 32):
            out.append(("bank", int(f[1]), int(f[4]), int(f[5])))
        elif len(f) >= 5 and f[2] == "Program_c":
            out.append(("program", int(f[1]), int(f[4])))
        elif len(f) >= 6 and f[2] == "Note_on_c" and int(f[1]) == 0:
            out.append(("note", int(f[1]), int(f[4])))
    return out


def double_click_opens_list(piano, x, row, shots, suffix):
    """The arrow's double click on the point drawn in the row at screen x (found by its handle's
    colour in that column): a new window titled "<plug-in> : <song>" is the event list."""
    x0, y0, _, _ = p.geometry(piano)
    width, height, image = p.window_image(piano)
    ys = [y for y in range(row[0], row[1]) if p.pixel(image, x - x0, y) == HANDLE]
    if not ys:
        return [f"no point's handle at x {x} in the row {row}"]
    titled = lambda: set(z.xdotool("search", "--onlyvisible", "--name", " : "))  # noqa: E731
    known = titled()
    y = y0 + (ys[0] + ys[-1]) // 2
    for _ in range(3):  # a double click the program did not take yet is made again
        z.xdotool("mousemove", str(x), str(y), "click", "--repeat", "2", "--delay", "80", "1")
        listed = z.wait_until(lambda: titled() - known, 20)
        if listed:
            window = next(iter(listed))
            shot(window, os.path.join(shots, f"controllane_event_list{suffix}.png"))
            title = z.xdotool("getwindowname", window)
            if title[:1] not in (["List"], ["リスト"]):
                return [f"the double click opened the window {title}, not the event list"]
            return []
    return ["a double click on a controller point opened no event list"]


def kind_menu(piano, header_x, row_top, keys=(), shot=None):
    """Opens a row's kind menu from its header's name (a screenshot `shot` of it taken once shown)
    and walks it with keys, each handled before the next: the menus shown (the first, and a
    submenu that Right opened)."""
    p.key(piano)  # raised over the main frame that saved
    before = z.shown()
    p.click(header_x + 79, row_top + 26, window=piano)
    menus = set(z.wait_until(lambda: z.shown() - before, 10) or ())
    if shot:
        z.screen_with_popups(shot)
    for k in keys:
        z.xdotool("key", k)
        z.settled(piano)
        if k == "Right":
            menus |= z.shown() - before
    return menus


def choose_kind(piano, header_x, row_top, keys):
    """A row's kind chosen from its menu with keys (the last one chooses): returns once the menus
    closed and the program handled the choice."""
    z.closed(kind_menu(piano, header_x, row_top, keys))
    z.settled(piano)


def rows_of(piano, column, count, timeout=20.0):
    """The lanes (lanes()) once there are `count` of them, else those shown at the end."""
    return z.wait_until(lambda: (lambda r: r if len(r) >= count else None)(lanes(piano, column)), timeout) \
        or lanes(piano, column)


def save(frame, song):
    before = os.path.getmtime(song)
    p.key(frame, "alt+f")
    z.xdotool("key", "s")
    return bool(z.wait_until(lambda: os.path.getmtime(song) != before, 10)) and z.file_written(song)


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    japanese = len(sys.argv) > 3 and sys.argv[3] == "ja"
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo")
    work, env = z.private_session(zepmain, ("piano.so", "notepalette.so", "ControlLane.so", "ZWDatabase.so", "List.so"), japanese)
    suffix, voice_title, lyrics_title = "", "Voice List", "Lyrics"
    if japanese:
        p.TITLE = "ピアノロール"
        suffix, voice_title, lyrics_title = "_ja", "ボイスリスト", "歌詞"
    bindir = os.path.dirname(zepmain)
    # The data-entry database as the song's manager, its GM tables answering for the ports'
    # tone generator: the Voice List shows the database's voice page.
    install_database(env, bindir)
    song = os.path.join(work, "song.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(p.CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    try:
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        block = p.first_selected_block(frame)
        if not block:
            return ["the block is not drawn selected in the track window"]
        p.click(*block)
        piano = p.open_piano_from_view_menu(frame)
        if not piano:
            return ["View > Piano Roll opened no piano roll"]
        z.xdotool("windowsize", "--sync", piano, "1000", "700")
        origin = z.wait_until(lambda: p.locate_pane(piano))
        if not origin:
            z.screenshot(os.path.join(shots, f"controllane_lost{suffix}.png"))
            return ["the note pane's notes are not where the roll draws them"]
        x0, y0, _, _ = p.geometry(piano)
        # The section's pane grown by the splitter above it, so that both rows show whole (read
        # in a column clear of the bars and grid lines).
        width, height, image = p.window_image(piano)
        column = origin[0] - x0 + 330
        first = next((y for y in range(height) if p.pixel(image, column, y) == LANE), None)
        if first:
            p.drag((x0 + 500, y0 + first - 4), (x0 + 500, y0 + first - 260))
        # The section opens with its velocity row; the toolbar's Add Control Section (the
        # first button after the six tools) puts a second row above it.
        p.click(x0 + 216, y0 + 56, window=piano)
        rows = rows_of(piano, origin[0] - x0 + 330, 2)
        p.window_shot(piano, os.path.join(shots, f"controllane_opened{suffix}.png"))
        if len(rows) < 2:
            return [f"the piano roll shows the lanes {rows}, not two rows"]
        upper, velocity = rows[-2], rows[-1]
        # Bars of the three notes in the velocity lane, in the notes' own colour of bars.
        width, height, image = p.window_image(piano)
        bar_x = origin[0] - x0 + 2
        if not any(p.pixel(image, bar_x, y) == (255, 106, 0) for y in range(velocity[0], velocity[1])):
            failures.append("the velocity lane draws no bar where the first note starts")

        # The pencil from the piano roll's own tool key; a flat line near the top of the
        # velocity lane over the three notes.
        p.key(piano, "p")
        y = y0 + velocity[0] + 8
        # Drawn right to left and ended left of the lane, so that the line reaches back over
        # the first note's start.
        p.drag((origin[0] + p.song_ticks(2400) // p.ZOOM, y), (origin[0] - 20, y))
        # The upper row becomes controller 7 from its header's kind menu: the second item's
        # submenu (controllers 0-63), its eighth entry.
        header_x = origin[0] - 127
        z.closed(kind_menu(piano, header_x, y0 + upper[0], ["Down", "Down", "Right"] + ["Down"] * 7 + ["Return"],
                           os.path.join(shots, f"controllane_kind_menu{suffix}.png")))
        z.settled(piano)
        bottom, top = y0 + upper[1] - 8, y0 + upper[0] + 8
        line = ((origin[0], bottom), (origin[0] + p.song_ticks(1920) // p.ZOOM, top))
        p.drag(*line)
        p.window_shot(piano, os.path.join(shots, f"controllane_drawn{suffix}.png"))

        # One undo takes the controller line away, the velocities stay (saving ends the
        # song's undo history, so the undo comes first).
        original = dump(song)
        p.key(piano, "ctrl+z")
        if not save(frame, song):
            return ["File > Save wrote no file"]
        undone = dump(song)
        v = velocities(undone)
        if len(v) != 3 or velocities(original) != [90, 90, 90] or min(v) < 100:
            failures.append(f"the saved velocities are {v}, drawn near the top from {velocities(original)}")
        if controller(undone, 7):
            failures.append(f"after one undo the song still holds {controller(undone, 7)}")

        # Drawn again and saved, the line is in the file.
        p.key(piano, "p")
        p.drag(*line)
        if not save(frame, song):
            return ["File > Save wrote no file the second time"]
        saved = dump(song)
        cc = controller(saved, 7)
        values = [value for _, value in cc]
        if len(cc) < 3 or values != sorted(values) or values[-1] < 100 or values[0] > 30:
            failures.append(f"the saved controller 7 line is {cc}")
        if velocities(saved) != v:
            failures.append(f"the velocities changed to {velocities(saved)} with the controller line")

        def undone_then_again(name, edit, check):
            """The edit, one undo and the file as before it; the edit again and check on the file."""
            before = dump(song)
            edit()
            p.key(piano, "ctrl+z")
            if not save(frame, song):
                return [f"File > Save wrote no file after undoing the {name}"]
            problems = [] if dump(song) == before else [f"one undo did not take the {name} away"]
            edit()
            if not save(frame, song):
                return problems + [f"File > Save wrote no file after the {name}"]
            return problems + check(dump(song))

        # The arrow drags the second note's bar top half the lane down: only its velocity drops.
        second = origin[0] + p.song_ticks(960) // p.ZOOM
        p.key(piano)  # raised over the main frame that saved

        def bar_top_shown():
            width, height, image = p.window_image(piano)
            return next((y for y in range(velocity[0], velocity[1])
                         if p.pixel(image, second - x0 + 10, y) == (255, 106, 0)), None)
        bar_top = z.wait_until(bar_top_shown, 10)
        if bar_top is None:
            return failures + ["no velocity bar over the second note"]
        drop = (velocity[1] - velocity[0]) // 2

        def drag_bar():
            p.key(piano, "a")
            # The bar's value handle lies a few pixels under the top of a bar this high.
            p.drag((second, y0 + bar_top + 3), (second, y0 + bar_top + 3 + drop))
            p.window_shot(piano, os.path.join(shots, f"controllane_velocity_drag{suffix}.png"))

        def dragged(rows):
            w = velocities(rows)
            ok = len(w) == 3 and w[0] == v[0] and w[2] == v[2] and w[1] < v[1] - 30
            return [] if ok else [f"after the drag the velocities are {w}, from {v}"]
        failures += undone_then_again("velocity drag", drag_bar, dragged)

        # The arrow drags a point of the controller 7 line mostly sideways: that event alone
        # moves in time, by the ticks of the pixels dragged, its value kept. The line's first
        # and last events stand at its ends, so the saved times give each point's x, and the
        # point lies on the drawn line there (the line's y gave it its value).
        line_points = controller(dump(song), 7)
        (lx0, ly0), (lx1, ly1) = line
        t0, t1 = line_points[0][0], line_points[-1][0]
        ticks_per_pixel = (t1 - t0) / (lx1 - lx0)
        point_time, _ = line_points[len(line_points) // 2]
        point_x = lx0 + round((point_time - t0) / ticks_per_pixel)
        point_y = ly0 + (ly1 - ly0) * (point_x - lx0) // (lx1 - lx0)
        shift = 40
        shift_ticks = round(shift * ticks_per_pixel)

        def drag_point():
            p.key(piano, "a")
            p.drag((point_x, point_y), (point_x + shift, point_y + 2))
            p.window_shot(piano, os.path.join(shots, f"controllane_point_drag{suffix}.png"))

        def moved_in_time(rows):
            after = controller(rows, 7)
            gone = [e for e in line_points if e not in after]
            new = [e for e in after if e not in line_points]
            ok = (len(after) == len(line_points) and len(gone) == 1 and len(new) == 1
                  and new[0] == (gone[0][0] + shift_ticks, gone[0][1]))
            return [] if ok else [f"after the sideways drag controller 7 is {after}, from {line_points}"]
        failures += undone_then_again("point drag", drag_point, moved_in_time)

        # The upper row shows system exclusive messages (the kind menu's seventh item); a pencil
        # click at measure 2 opens the hexadecimal entry.
        choose_kind(piano, header_x, y0 + upper[0], ["Down"] * 7 + ["Return"])
        measure2 = origin[0] + p.song_ticks(1920) // p.ZOOM
        middle = y0 + (upper[0] + upper[1]) // 2

        def type_sysex():
            p.key(piano, "p")
            p.click(measure2 + 2, middle, window=piano)  # the entry opens with the keyboard
            z.xdotool("type", "--delay", "60", "43 10 4C 00 00 7E 00")
            z.xdotool("key", "Return")
            z.settled(piano)
            p.window_shot(piano, os.path.join(shots, f"controllane_sysex{suffix}.png"))

        def typed(rows):
            got = sysex(rows)
            want = [(p.song_ticks(1920), [67, 16, 76, 0, 0, 126, 0, 247])]
            return [] if got == want else [f"the saved system exclusive messages are {got}, not {want}"]
        failures += undone_then_again("system exclusive message", type_sysex, typed)

        # Voices (the fifth item): a pencil click at the first note opens the Voice List on the
        # database's voice page, where a voice is picked.
        choose_kind(piano, header_x, y0 + upper[0], ["Down"] * 5 + ["Return"])

        def pick_voice():
            p.key(piano, "p")
            p.click(origin[0], middle)
            dialog = z.wait_window(voice_title, 10)
            if not dialog:
                return
            z.settled(dialog)
            # The page's tree (rows 13 pixels apart, its root closed): the root opened by its
            # arrow, then the third row (the drum kits), its first kit (bank select 127,
            # program 1) clicked in the row below, then OK.
            dx, dy, _, _ = p.geometry(dialog)
            for at in ((12, 9), (33, 35), (80, 48)):
                p.click(dx + at[0], dy + at[1], window=dialog)
            z.screen_with_popups(os.path.join(shots, f"controllane_voice_list{suffix}.png"))
            z.xdotool("key", "Return")
            z.gone(dialog, 10)
            z.settled(piano)

        def picked(rows):
            got = voice_events(rows)
            # The voice event goes before the note of its tick: its bank select MSB comes first,
            # the LSB and the program change (the kit's, program 1 sent as 0) right after.
            banks = [e for e in got if e[0] == "bank"]
            programs = [e for e in got if e[0] == "program"]
            ok = (got[:1] == [("bank", 0, 0, 127)] and banks[1:2] == [("bank", banks[1][1], 32, 0)] if len(banks) > 1
                  else False) and [e[2] for e in programs] == [0] and programs[0][1] < 30
            return [] if ok else [f"the saved voice events at the first note are {got}"]
        failures += undone_then_again("voice", pick_voice, picked)
        p.key(piano)
        p.window_shot(piano, os.path.join(shots, f"controllane_voices{suffix}.png"))

        # A third row (the most a piano roll shows) shows controller 7 with its points selected
        # by a band, above the voices and the velocities.
        p.key(piano)
        p.click(x0 + 216, y0 + 56, window=piano)
        four = rows_of(piano, origin[0] - x0 + 330, 3)
        if len(four) < 3:
            failures.append(f"a third row gives the lanes {four}")
        else:
            choose_kind(piano, header_x, y0 + four[0][0], ["Down", "Down", "Right"] + ["Down"] * 7 + ["Return"])
            p.key(piano, "a")
            p.drag((origin[0] + 4, y0 + four[0][0] + 3), (origin[0] + p.song_ticks(960) // p.ZOOM, y0 + four[0][1] - 2))
            if program.poll() is not None:
                return failures + [f"ZepMain ended with {program.returncode} after the band in the third row"]
            p.window_shot(piano, os.path.join(shots, f"controllane_three_lanes{suffix}.png"))
            # The kind menu with the controllers' submenu of four columns open.
            menus = kind_menu(piano, header_x, y0 + four[0][0], ("Down", "Down", "Right"))
            z.screen_with_popups(os.path.join(shots, f"controllane_kind_submenu{suffix}.png"))
            z.xdotool("key", "Escape")
            z.xdotool("key", "Escape")
            z.closed(menus)
            z.settled(piano)
            # The fourth lane: pitch bend (the fourth item) in the top row, a line penciled from
            # its bottom to its top over the first measure, saved: the bends rise to the top.
            choose_kind(piano, header_x, y0 + four[0][0], ["Down"] * 4 + ["Return"])
            p.key(piano, "p")
            bend_line = ((origin[0], y0 + four[0][1] - 4), (origin[0] + p.song_ticks(1920) // p.ZOOM, y0 + four[0][0] + 4))
            p.drag(*bend_line)
            p.window_shot(piano, os.path.join(shots, f"controllane_pitch_bend{suffix}.png"))
            if not save(frame, song):
                failures.append("File > Save wrote no file after the pitch bend line")
            else:
                bends = pitch_bends(dump(song))
                values = [value for _, value in bends]
                if len(bends) < 3 or values != sorted(values) or values[0] > 4096 or values[-1] < 12288:
                    failures.append(f"the saved pitch bend line is {bends}")
            p.key(piano)
            # Lyrics (the eighth item) in the top row: the pencil opens the Lyrics dialog with
            # the ZW database's page.
            choose_kind(piano, header_x, y0 + four[0][0], ["Down"] * 8 + ["Return"])
            p.key(piano, "p")
            p.click(measure2 + 2, y0 + (four[0][0] + four[0][1]) // 2)
            dialog = z.wait_window(lyrics_title, 10)
            if not dialog:
                failures.append("the pencil in the lyrics lane opened no Lyrics dialog")
            else:
                z.settled(dialog)
                z.screen_with_popups(os.path.join(shots, f"controllane_lyrics{suffix}.png"))
                z.xdotool("key", "Escape")
                if not z.gone(dialog, 10):
                    failures.append("Escape left the Lyrics dialog open")
            # Controller 7 again in the top row: the arrow's double click on a point of the line
            # opens the event list, the List window plug-in, as the other editors do.
            choose_kind(piano, header_x, y0 + four[0][0], ["Down", "Down", "Right"] + ["Down"] * 7 + ["Return"])
            p.key(piano, "a")
            failures += double_click_opens_list(piano, origin[0] + p.song_ticks(line_points[1][0]) // p.ZOOM,
                                                four[0], shots, suffix)
    finally:
        failures += z.end_jack_session(program, (), work)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
