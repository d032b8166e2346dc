#!/usr/bin/env python3
"""The main frame's keys and an editor's own menus from every editor, as a new user meets them: a
private X server (run under testing/xvfb.sh) with openbox, a private `jackd -d dummy` whose MIDI
port "zepdump:input" (the tree's recorder) is the song's MIDI output, every module registered as
scripts/run.sh registers them, and a csvmidi song of a note every eighth. Each editor of the View
menu (the Audio Mixer, the Piano Roll, the List, the Drum, the MIDI Mixer, the Staff, the Master
Track and StyleWeaver) is opened; after a click on its title bar, on its Pin button (pressed twice,
so that it ends unpinned), in its pane and, for the List and the Piano Roll, on a tool bar's empty
part, Space plays the song (its notes reach the recorder) and Space again stops it. In the Master
Track, the + key steps the tempo; then, with the focus on the frame after a click on its title
bar, Edit > Undo chosen with the mouse from the editor's own menu bar takes the step back: after
a second step the saved song's tempo is one step up, not two (read with midicsv). In the List,
Help > Online Manual (no program takes the page) brings up its message centred on the List, and
once it is answered the List is the active window again; so it is after its Event Color dialog. In the Piano Roll, Edit > Properties >
Block opens the block's sheet and View > Note Palette hides the palette bar. In StyleWeaver, just
opened and with no click in its view, Setup > Auto-Arrangement Setup... and Edit > Insert Chord
Event... open their dialogs and Setup > Zoom > Zoom-in widens the time line's measures. Each editor is closed
with Alt+F4 before the next opens. A screenshot of each editor.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "plugins", "piano", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "plugins", "playdeck", "tests"))
import zepmain_xvfb as z  # noqa: E402
import zepmain_desktop_jack_xvfb as desktop  # noqa: E402
import piano_xvfb as piano  # noqa: E402
import playdeck_xvfb as jack  # noqa: E402


def song_csv():
    """A conductor track (one tempo, 4/4) and a piano track with a note every eighth for 200 s."""
    lines = ["0, 0, Header, 1, 2, 480", "1, 0, Start_track", "1, 0, Tempo, 500000",
             "1, 0, Time_signature, 4, 2, 24, 8", "1, 0, End_track", "2, 0, Start_track", '2, 0, Title_t, "Piano"']
    for i in range(800):
        lines += [f"2, {i * 240}, Note_on_c, 0, {60 + i % 12}, 90", f"2, {i * 240 + 120}, Note_off_c, 0, {60 + i % 12}, 0"]
    return "\n".join(lines + ["2, 192000, End_track", "0, 0, End_of_file"]) + "\n"


# The View menu's editors: the keys that choose each, its window's title, and for some an empty
# part of a tool bar (from the client area's top left).
EDITORS = [(("Right", "Return"), "Audio Mixer", None), (("Down", "Return"), "Piano Roll", (255, 57)),
           (("Down",) * 3 + ("Return",), "List", (150, 37)), (("Down",) * 4 + ("Return",), "Drum", None),
           (("Down",) * 5 + ("Return",), "MIDI Mixer", None), (("Down",) * 6 + ("Return",), "Staff", None),
           (("Down",) * 7 + ("Return",), "Master Track", None), (("Down",) * 8 + ("Right", "Return"), "StyleWeaver", None)]
# The list's menu bar and rows (from the client area's top left): Edit, its first item (Undo), the
# first row's value (the tempo's); the tempo one step up as midicsv writes it.
LIST_EDIT, LIST_UNDO, LIST_TEMPO = (30, 13), (60, 37), (269, 78)
STEPPED_TEMPO = "1, 0, Tempo, 495867"  # 121 beats a minute


def open_editor(frame, keys, title):
    """The editor's window once View > ... opened it and it is drawn, else None."""
    for _ in range(2):  # a key can meet a window still coming up: the menu is asked again once
        z.focus(frame)
        z.open_menu(frame, "alt+v")
        for key in keys:
            z.xdotool("key", "--delay", "80", key)
        window = z.wait_until(lambda: desktop.titled(z.visible(), title + " :"), 60)
        if window:
            z.painted(window)
            return window
        z.xdotool("key", "Escape")
    return None


def plays_and_stops(dump_file, what):
    """Space plays the song (a note reaches the recorder) and Space again stops it: what went
    wrong, or None."""
    heard = lambda: len(jack.note_ons(dump_file))  # noqa: E731
    before = heard()
    z.xdotool("key", "space")
    if not z.wait_until(lambda: heard() > before, 5):
        return f"{what}: Space played nothing"
    z.xdotool("key", "space")
    time.sleep(0.5)  # a note sent before the stop may still come in
    stopped = heard()
    time.sleep(1.0)  # two notes' time
    return None if heard() == stopped else f"{what}: Space again did not stop the song"


def tempos(path):
    """The tempo events of a saved song, as midicsv writes them."""
    text = subprocess.run(["midicsv", path], capture_output=True, text=True).stdout
    return [line.strip() for line in text.splitlines() if line.split(",")[2:3] == [" Tempo"]]


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwininfo", "xprop", "openbox", "jackd", "jack_lsp")
    os.makedirs(shots, exist_ok=True)
    session = desktop.desktop_session(zepmain)
    if isinstance(session, str):
        print(session)
        return 1
    work, env, _, _ = session
    failures = []
    program = dump = None
    started = time.time()
    try:
        dump, dump_file = z.midi_dump(env, work)
        if not dump:
            failures.append("the MIDI recorder did not come up")
            return z.report(failures)
        z.midi_out_to_recorder(env)
        program, frame = z.start_on_song(zepmain, env, work, song_csv(), "keys.mid")
        if not frame:
            failures.append("no main frame")
            return z.report(failures)
        # The block selected, as a user picks what the editors show.
        block = piano.first_selected_block(frame)
        if block:
            z.click(*block)
        z.focus(frame)
        problem = plays_and_stops(dump_file, "the main frame")
        if problem:
            failures.append(problem)
            return z.report(failures)
        for keys, title, bar in EDITORS:
            window = open_editor(frame, keys, title)
            print(f"{time.time() - started:.0f} s: {title} open", flush=True)
            if not window:
                failures.append(f"View > {title} opened no window")
                continue
            rects = desktop.frame_rect(window)
            if not rects:
                failures.append(f"{title}: no geometry")
                continue
            if title == "StyleWeaver":  # before any click in its view
                failures += arranger_menu_commands(window, rects, shots)
            (x, y, w, _), (cx, cy, cw, ch) = rects
            pin = (cx + cw - 5, cy + ch - 5)
            clicks = [("its title bar", [(x + w // 2, y + 8)]), ("its Pin button", [pin, pin]),
                      ("its pane", [(cx + cw // 2, cy + ch // 2)])]
            if bar:
                clicks.append(("a tool bar", [(cx + bar[0], cy + bar[1])]))
            for what, points in clicks:
                for point in points:
                    z.click(*point, window=window)
                print(f"{time.time() - started:.0f} s: clicked {what}", flush=True)
                problem = plays_and_stops(dump_file, f"{title}, after a click on {what}")
                if problem:
                    failures.append(problem)
            z.screenshot(os.path.join(shots, "editorkeys_" + title.lower().replace(" ", "_") + ".png"))
            print(f"{time.time() - started:.0f} s: {title}", flush=True)
            if title == "Master Track":
                failures += undo_from_the_menu(frame, window, (x, y, w), (cx, cy), work, shots)
            if title == "List":
                failures += box_gives_the_activation_back(window, rects, shots)
            if title == "Piano Roll":
                failures += piano_menu_commands(window, rects, shots)
            # Closed from the window manager (Alt+F4), so that the next one opens over the main
            # frame alone.
            z.focus(window)
            z.xdotool("key", "alt+F4")
            if not z.gone(window, 20):
                failures.append(f"Alt+F4 did not close the {title} window")
        return z.report(failures)
    finally:
        if dump is not None and dump.poll() is None:
            dump.kill()
            dump.wait()
        desktop.end_desktop(program, session)


def undo_from_the_menu(frame, window, outer, client, work, shots):
    """In the Master Track: the + key steps the first row's tempo (120 to 121), Edit > Undo from
    the editor's own menu bar, chosen with the mouse while the frame holds the focus, takes the
    step back: the song saved then keeps its tempo; the same step again, saved, changes it. What
    went wrong, as a list."""
    (x, y, w), (cx, cy) = outer, client
    z.click(cx + LIST_TEMPO[0], cy + LIST_TEMPO[1], window=window)
    z.xdotool("key", "KP_Add")
    z.settled(window)
    z.screenshot(os.path.join(shots, "editorkeys_master_track_step.png"))
    z.click(x + w // 2, y + 8, window=window)  # the focus on the frame
    before = z.shown()
    z.click(cx + LIST_EDIT[0], cy + LIST_EDIT[1], window=window)
    if not z.wait_until(lambda: z.shown() - before, 5.0):
        return ["a click on the Master Track's Edit opened no menu"]
    z.screenshot(os.path.join(shots, "editorkeys_master_track_edit.png"))
    z.click(cx + LIST_UNDO[0], cy + LIST_UNDO[1], window=window)
    z.click(cx + LIST_TEMPO[0], cy + LIST_TEMPO[1], window=window)
    z.xdotool("key", "KP_Add")
    z.settled(window)
    z.focus(frame)
    saved = piano.save_as(frame, work, "stepped.mid")
    if not saved:
        return ["File > Save As wrote no song"]
    # The undone step and the one made after it: one step, not two.
    left = tempos(saved)
    return [] if left == [STEPPED_TEMPO] else [f"after a step, Edit > Undo and a step the Master Track's tempo is {left}, not {STEPPED_TEMPO}"]


def menu_item(window, outer, bar_item, item, shots, name):
    """After a click on the frame's title bar, the editor's own menu of `bar_item` opened with the
    mouse and `item` (a point, or two: the submenu's entry, then its item) chosen: what went
    wrong, or None."""
    x, y, w, _ = outer
    z.click(x + w // 2, y + 8, window=window)
    before = z.shown()
    z.click(*bar_item, window=window)
    menus = z.wait_until(lambda: z.shown() - before, 5.0)
    if not menus:
        return f"{name}: a click on its menu bar opened no menu"
    *entries, last = item
    for entry in entries:  # hovered: the submenu opens after its delay (a menu skips its first move)
        for dx in (0, 1):
            z.xdotool("mousemove", "--sync", str(entry[0] + dx), str(entry[1]))
            z.settled(window)
        if not z.wait_until(lambda: len(z.shown() - before) > len(menus), 5.0):
            z.screenshot(os.path.join(shots, "editorkeys_no_submenu.png"))
            return f"{name}: its submenu did not open"
    z.click(*last, window=window)
    return None


def box_gives_the_activation_back(window, rects, shots):
    """In the List: Help > Online Manual with no program to take the page brings up the message
    that says so, owned by the List's frame (centred on it); once it is answered the List is the
    active window again, not the main frame; the same after its Event Color dialog is cancelled.
    What went wrong, as a list."""
    (x, y, w, h), (cx, cy, _, _) = rects
    before = z.visible()
    problem = menu_item(window, (x, y, w, h), (cx + 176, cy + 13), [(cx + 200, cy + 37)], shots, "the List's Help")
    if problem:
        return [problem]
    box = z.new_window(before, 30)
    if not box:
        return ["the List's Help > Online Manual brought up no message"]
    z.painted(box)
    z.screenshot(os.path.join(shots, "editorkeys_list_help_box.png"))
    problems = []
    placed = desktop.frame_rect(box)
    if placed:
        bx, by, bw, bh = placed[0]
        if not (x <= bx + bw // 2 <= x + w and y <= by + bh // 2 <= y + h):
            problems.append(f"the List's message at {placed[0]} is not centred on the List at {(x, y, w, h)}")
    z.focus(box)
    z.xdotool("key", "Return")
    if not z.gone(box, 10):
        return problems + ["Return did not answer the List's message"]
    if not z.wait_until(lambda: z.xdotool("getactivewindow") == [window], 10):
        problems.append(f"after the List's message the active window is {z.xdotool('getactivewindow')}, not the List {window}")
    # A modal dialog of the List's: Setup > Event Color..., cancelled.
    before = z.visible()
    problem = menu_item(window, (x, y, w, h), (cx + 128, cy + 13), [(cx + 188, cy + 77)], shots, "the List's Setup")
    if problem:
        return problems + [problem]
    dialog = z.new_window(before, 10)
    if not dialog:
        return problems + ["the List's Setup > Event Color... opened nothing"]
    z.painted(dialog)
    z.focus(dialog)
    z.xdotool("key", "Escape")
    if not z.gone(dialog, 10):
        return problems + ["Escape did not close the List's Event Color dialog"]
    if not z.wait_until(lambda: z.xdotool("getactivewindow") == [window], 10):
        problems.append(f"after the List's Event Color dialog the active window is {z.xdotool('getactivewindow')}, "
                        f"not the List {window}")
    return problems


def piano_menu_commands(window, rects, shots):
    """In the Piano Roll, chosen with the mouse from its own menu bar after a click on its title
    bar: Edit > Properties > Block opens the block's property sheet, and View > Note Palette hides
    the note palette bar at the top of the frame (the menu bar moves up into its place). What went
    wrong, as a list."""
    (x, y, w, h), (cx, cy, _, _) = rects
    # The palette bar above the menu bar: the Edit menu, its Properties entry and its Block item.
    before = z.visible()
    problem = menu_item(window, (x, y, w, h), (cx + 30, cy + 32), [(cx + 65, cy + 273), (cx + 197, cy + 295)],
                        shots, "the Piano Roll's Edit")
    if problem:
        return [problem]
    sheet = z.new_window(before, 10)
    if not sheet:
        z.screenshot(os.path.join(shots, "editorkeys_piano_no_block_sheet.png"))
        return ["the Piano Roll's Edit > Properties > Block opened nothing"]
    z.painted(sheet)
    z.screenshot(os.path.join(shots, "editorkeys_piano_block_sheet.png"))
    z.focus(sheet)
    z.xdotool("key", "Escape")
    if not z.gone(sheet, 10):
        return ["Escape did not close the Piano Roll's block sheet"]
    top = lambda: piano.window_image(window)[2][:16]  # noqa: E731
    shown = top()
    problem = menu_item(window, (x, y, w, h), (cx + 73, cy + 32), [(cx + 112, cy + 221)], shots, "the Piano Roll's View")
    if problem:
        return [problem]
    if not z.wait_until(lambda: top() != shown, 5.0):
        z.screenshot(os.path.join(shots, "editorkeys_piano_palette_kept.png"))
        return ["the Piano Roll's View > Note Palette left the palette bar where it was"]
    return []



def arranger_menu_commands(window, rects, shots):
    """In StyleWeaver just opened, chosen with the mouse from its own menu bar after a click on its
    title bar and none in its view: Setup > Auto-Arrangement Setup... and Edit > Insert Chord
    Event... (its row over the canvas) open their dialogs, and Setup > Zoom > Zoom-in widens the
    measures of the time line. What went wrong, as a list."""
    (x, y, w, h), (cx, cy, _, ch) = rects
    edit, setup = (cx + 30, cy + 11), (cx + 76, cy + 11)
    for bar_item, row, name in ((setup, (cx + 120, cy + 35), "Setup > Auto-Arrangement Setup..."),
                                (edit, (cx + 80, cy + 207), "Edit > Insert Chord Event...")):
        before = z.visible()
        problem = menu_item(window, (x, y, w, h), bar_item, [row], shots, f"StyleWeaver's {name}")
        if problem:
            return [problem]
        dialog = z.new_window(before, 10)
        shot = "editorkeys_styleweaver_" + name.split("> ")[1].rstrip(".").lower().replace(" ", "_").replace("-", "_")
        if not dialog:
            z.screenshot(os.path.join(shots, shot + "_missing.png"))
            return [f"StyleWeaver's {name} opened nothing"]
        z.painted(dialog)
        z.screenshot(os.path.join(shots, shot + ".png"))
        z.focus(dialog)
        z.xdotool("key", "Escape")
        if not z.gone(dialog, 10):
            return [f"Escape did not close the dialog of StyleWeaver's {name}"]
    # The time line's measure grid, below the menu and tool bars.
    window = z.still_shown(window, "StyleWeaver :") or window
    grid = lambda: piano.window_image(window)[2][ch // 3:ch // 2]  # noqa: E731
    drawn = grid()
    problem = menu_item(window, (x, y, w, h), setup, [(cx + 120, cy + 140), (cx + 300, cy + 140)], shots,
                        "StyleWeaver's Setup")
    if problem:
        return [problem]
    if not z.wait_until(lambda: grid() != drawn, 5.0):
        z.screenshot(os.path.join(shots, "editorkeys_styleweaver_zoom_kept.png"))
        return ["StyleWeaver's Setup > Zoom > Zoom-in left the time line as it was"]
    z.screenshot(os.path.join(shots, "editorkeys_styleweaver_zoomed.png"))
    return []

if __name__ == "__main__":
    sys.exit(main())
