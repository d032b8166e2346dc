#!/usr/bin/env python3
"""The arranger in ZepMain itself on a private X server (run under testing/xvfb.sh): a tune made
MIDI by abc2midi opens, its blocks are selected, View > StyleWeaver > Open shows the arranger
window, the Melody MIDI Block Setup button shows the Select Block tree (OK keeps the melody),
Auto-Arrangement runs the engine behind its progress dialog and lays out style blocks of a
shipped style, a chord box's drop zone lists its candidate rows, the pencil draws one more from its sections over measures 8 to 10, Expand to
MIDI Track writes that one into new part tracks, Edit > Repeat Style Block copies it once to
measure 10 (its lane there drawn), the context menu's Style Playback Setup shows its sheet, Setup > Style Block Color Setup its
sample blocks, the chord dialog, Create Style Block, the
Auto-Arrangement Setup and a block's properties are each shown and closed, and File > Save As writes the song to a new MIDI file: midicsv shows the chord
events (Sequencer_specific, 7, 67, 123, 1, root, type, 127, 127) at the measures the tune's
chords change and notes in tracks beyond the tune's own.

Arguments: ZepMain, the screenshot folder, and "ja" for the Japanese interface. A missing tool
fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../main/shell/tests"))
import zepmain_xvfb as z  # noqa: E402
from zepmain_editing_xvfb import name_file  # noqa: E402

# One bar each of C, A minor, F and G, as broken chords in quarter notes.
ABC = """X:1
T:Four Chords
M:4/4
L:1/4
Q:1/4=120
K:C
C E G c | A, C E A | F, A, C F | G, B, D G |
"""
# Where the chords change (abc2midi writes 480 ticks a quarter) and the chord bytes expected
# there: root (note 1..7 with the natural accidental 3 in the high half) and type.
EXPECTED = [(0, 0x31, 0), (1920, 0x36, 8), (3840, 0x34, 0), (5760, 0x35, 0)]


def window_shot(window, png):
    dump = z.window_dump(window, check=True)
    z.write_png(*z.xwd_rows(dump), png)
    print("screenshot:", png)


def click(window, x, y):
    """A click at a place of the window, given the keyboard first: the first click after a dialog
    closed can go to the window's activation."""
    z.focus(window)
    z.window_click(window, x, y)


def point(window, x, y):
    """The pointer moved to a place of a window, once the program has taken the move."""
    z.xdotool("mousemove", "--window", window, str(x), str(y))
    z.settled(window)


def note_tracks(path):
    """The numbers of the tracks of a MIDI file that hold notes."""
    tracks = set()
    for row in subprocess.run(["midicsv", path], capture_output=True, text=True, check=True).stdout.splitlines():
        f = [x.strip() for x in row.split(",")]
        if len(f) >= 6 and f[2] == "Note_on_c" and int(f[5]) > 0:
            tracks.add(int(f[0]))
    return tracks


def lane_pixel(window, x, y):
    """The colour the X server shows at a place of a window."""
    w, h, rows = z.window_area(window)
    return rows[y][3 * x:3 * x + 3] if 0 <= y < h and 0 <= x < w else b""


def open_arranger_menu(window, x):
    """A menu of the arranger's own menu bar opened by a click on its title at x; the first click
    after a dialog closed can go to the frame's activation, so it clicks again while none shows."""
    for _ in range(3):
        before = z.shown()
        click(window, x, 11)
        if z.wait_until(lambda: z.shown() - before, 3.0):
            return True
    return False


def pick_menu_row(window, x, y):
    """A row of an open menu, pointed at first so that the menu has it selected when the button goes."""
    for dx in (0, 4):
        point(window, x + dx, y)
    z.xdotool("mousedown", "1")
    z.settled(window)
    z.xdotool("mouseup", "1")


def popup_shot(act, png, failures, missing):
    """What `act` opens shown with the screen's popups as `png`, then closed with Escape; a
    failure named `missing` when nothing opened."""
    menus = z.popups(act, 5.0)
    if not menus:
        failures.append(missing)
    else:
        z.settled(menus)
        z.screen_with_popups(png)
    z.xdotool("key", "Escape")
    z.closed(menus)
    z.settled()


def click_in(window, fx, fy):
    """A click at a place of a window given as fractions of its width and height."""
    geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                         check=True).stdout
    g = dict(line.split("=", 1) for line in geo.split())
    click(window, int(int(g["WIDTH"]) * fx), int(int(g["HEIGHT"]) * fy))


def dialog_shot(act, png, failures, what, close="Escape"):
    """The dialog `act` opens photographed as `png` and closed with the key `close`. A press the
    busy program did not take yet is made again once, the menus it opened closed first."""
    for attempt in range(2):
        before = z.visible()
        if act():
            window = z.new_window(before, 20)
            if window:
                break
        z.xdotool("key", "Escape")
        z.settled()
    else:
        failures.append(f"{what} showed no window")
        z.screenshot(png.replace(".png", "_missing.png"))
        return
    if not z.painted(window):
        failures.append(f"{what} never drew")
    z.settled(window)
    w, h, rows = z.window_area(window)
    z.write_png(w, h, rows, png)
    print("screenshot:", png)
    if not close_with(window, close):
        failures.append(f"{what} did not close")
    z.settled()


def close_with(window, key):
    """A dialog closed with a key, or with a click at a place given as fractions of its size,
    made again while the dialog has not taken it (the focus can still be on its way to the
    dialog); whether it went."""
    for _ in range(3):
        z.focus(window)
        if isinstance(key, tuple):
            click_in(window, *key)
        else:
            z.xdotool("key", key)
        if z.gone(window, 10):
            return True
    return False


def menu_key(window, x, key):
    """The arranger's menu at x opened and its item of the letter chosen."""
    def act():
        if not open_arranger_menu(window, x):
            return False
        z.xdotool("key", key)
        return True
    return act


def chord_events(path):
    """(tick at 480 a quarter, root, type) of every chord event of a MIDI file through midicsv."""
    out, division = [], 480
    for row in subprocess.run(["midicsv", path], capture_output=True, text=True, check=True).stdout.splitlines():
        f = [x.strip() for x in row.split(",")]
        if len(f) >= 6 and f[2] == "Header":
            division = int(f[5])
        if len(f) >= 11 and f[2] == "Sequencer_specific" and f[3:7] == ["7", "67", "123", "1"]:
            out.append((int(f[1]) * 480 // division, int(f[7]), int(f[8])))
    return out


def open_arranger(frame, shots):
    """Every block of the song selected (the melody's is the one with notes), then View >
    StyleWeaver > Open: (the arranger window, None), or (None, what went wrong)."""
    z.painted(frame)
    # A busy frame can drop the first key it gets; selecting all again changes nothing.
    for _ in range(2):
        z.focus(frame)
        z.xdotool("key", "ctrl+a")
        z.settled(frame)
    before = z.visible()
    # View's first entry is the arranger's popup: Open.
    menus = z.open_menu(frame, "alt+v")
    if not menus:
        return None, "the View menu did not open"
    z.xdotool("key", "Down")
    z.xdotool("key", "Right")
    z.settled(frame)
    z.screen_with_popups(os.path.join(shots, "arrange_view_menu.png"))
    z.xdotool("key", "Return")
    arranger = z.new_window(before, 20)
    if not arranger:
        z.screenshot(os.path.join(shots, "arrange_not_opened.png"))
        return None, "View > StyleWeaver > Open showed no window"
    return arranger, None


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    japanese = len(sys.argv) > 3 and sys.argv[3] == "ja"
    z.require("abc2midi", "midicsv", "xdotool", "xwd", "xwininfo")
    work, env = z.private_session(zepmain)
    if japanese:
        env["ZEP_UI_LANG"] = "ja"
        env["ZEP_ACP"] = "932"
    bindir = os.path.dirname(zepmain)
    # As scripts/run.sh registers it.
    subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, "Arrange.so")], env=env, check=True)
    tune = os.path.join(work, "tune.mid")
    with open(os.path.join(work, "tune.abc"), "w") as f:
        f.write(ABC)
    subprocess.run(["abc2midi", os.path.join(work, "tune.abc"), "-o", tune], check=True, capture_output=True)
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = subprocess.Popen([zepmain, tune], env=env, stderr=subprocess.PIPE, text=True)
    try:
        frame = z.wait_window("tune.mid")
        if not frame:
            return ["no frame titled by the file"]
        arranger, problem = open_arranger(frame, shots)
        if problem:
            return [problem]
        # First at the size the page measured for itself: the whole form under the bars.
        z.painted(arranger)
        z.settled(arranger)
        window_shot(arranger, os.path.join(shots, "arrange_window_own_size.png"))
        z.xdotool("windowsize", "--sync", arranger, "900", "520")
        z.settled(arranger)
        window_shot(arranger, os.path.join(shots, "arrange_window.png"))
        # Melody MIDI Block Setup from its toolbar button: the Select Block tree, OK.
        before = z.visible()
        click(arranger, 204, 38)
        select = z.new_window(before, 20)
        if not select:
            failures.append("Melody MIDI Block Setup showed no Select Block dialog")
        else:
            z.painted(select)
            window_shot(select, os.path.join(shots, "arrange_select_block.png"))
            z.focus(select)
            z.xdotool("key", "Return")
            if not z.gone(select, 20):
                failures.append("Select Block did not close on Return")
        # The characteristics face opens its list in place; Return keeps "Standard" (the
        # chords the run is checked for) and brings the face back.
        z.popups(lambda: click(arranger, 244, 80))
        # The whole screen: the open list is a window of its own.
        z.screenshot(os.path.join(shots, "arrange_characteristics.png"))
        before = z.visible()
        z.xdotool("key", "Return")
        # The choice opens the style library of the characteristic: the shipped categories, the
        # first ("Basic") shown; OK keeps its first style ("8 Beat"), the one the run lays out.
        setup = z.new_window(before, 20)
        if not setup:
            failures.append("choosing a characteristic showed no Style Setup dialog")
        else:
            z.painted(setup)
            z.settled(setup)
            window_shot(setup, os.path.join(shots, "arrange_style_setup.png"))
            z.focus(setup)
            z.xdotool("key", "Return")
            if not z.gone(setup, 20):
                failures.append("Style Setup did not close on Return")
        z.settled(arranger)
        # Auto-Arrangement from its button; the chords come back as one undo step. The run
        # dialog stays while the engine works, longer on a loaded machine.
        lane_y, measure = 351, 80  # the style lane's row, a measure's width
        empty_start = lane_pixel(arranger, 95 + measure // 2, lane_y)
        before = z.visible()
        click(arranger, 58, 87)
        # The run's dialog, or on a quick run the first of the blocks it lays out in the style lane;
        # then the dialog gone.
        z.wait_until(lambda: z.fresh_windows(before) or lane_pixel(arranger, 95 + measure // 2, lane_y) != empty_start,
                     10)
        z.wait_until(lambda: not z.fresh_windows(before), 60)
        z.settled(arranger)
        window_shot(arranger, os.path.join(shots, "arrange_after_run.png"))
        # The four-measure box's drop zone, its right end, lists its candidate rows over it.
        popup_shot(lambda: click(arranger, 407, 174), os.path.join(shots, "arrange_row_list.png"), failures,
                   "the chord box's drop zone opened no list of its rows")
        # The run laid out blocks of the first shipped style up to its ending; the pencil over the
        # empty measures 8 to 10 of the style lane offers that style's sections.
        click(arranger, 104, 38)
        z.focus(arranger)
        point(arranger, 95 + 7 * measure + 10, lane_y)
        z.xdotool("mousedown", "1")
        point(arranger, 95 + 9 * measure + measure // 3, lane_y)
        menus = z.popups(lambda: z.xdotool("mouseup", "1"))
        z.screen_with_popups(os.path.join(shots, "arrange_style_menu.png"))
        # Past "Select Style..." to the first section.
        z.xdotool("key", "Down")
        z.xdotool("key", "Down")
        z.xdotool("key", "Return")
        z.closed(menus)
        z.settled(arranger)
        window_shot(arranger, os.path.join(shots, "arrange_block_drawn.png"))
        # The block's context menu: Expand to MIDI Track, then its report.
        before = z.visible()
        z.focus(arranger)
        point(arranger, 95 + 8 * measure, lane_y)
        z.popups(lambda: z.xdotool("click", "3"))
        z.screen_with_popups(os.path.join(shots, "arrange_context_menu.png"))
        z.xdotool("key", "m")
        report = z.new_window(before, 20)
        if not report:
            failures.append("Expand to MIDI Track reported no tracks")
        else:
            z.painted(report)
            window_shot(report, os.path.join(shots, "arrange_expanded.png"))
            z.xdotool("key", "Return")
            z.gone(report, 10)
        # The drawn block is still selected: Edit > Repeat Style Block over its measures, pasted
        # once at the stretch's end (the dialog's OK; Enter only tidies its fields).
        empty_lane = lane_pixel(arranger, 95 + 9 * measure + measure // 2, lane_y)
        if not open_arranger_menu(arranger, 30):
            failures.append("the arranger's Edit menu did not open")
        z.screen_with_popups(os.path.join(shots, "arrange_edit_menu.png"))
        before = z.visible()
        # Its row "Repeat Style Block..." (the thirteenth, the same in both languages).
        pick_menu_row(arranger, 80, 287)
        repeat = z.new_window(before, 20)
        if not repeat:
            failures.append("Repeat Style Block showed no dialog")
        else:
            z.painted(repeat)
            w, h, rows = z.window_area(repeat)
            z.write_png(w, h, rows, os.path.join(shots, "arrange_repeat_dialog.png"))
            click_in(repeat, 96 / 185, 173 / 189)
            if not z.gone(repeat, 20):
                failures.append("the Repeat dialog did not close on OK")
            z.wait_until(lambda: lane_pixel(arranger, 95 + 9 * measure + measure // 2, lane_y) != empty_lane, 10)
            window_shot(arranger, os.path.join(shots, "arrange_repeated.png"))
            if lane_pixel(arranger, 95 + 9 * measure + measure // 2, lane_y) == empty_lane:
                failures.append("no block was drawn in measure 10 after the repeat")
        # The context menu's last row, Style Playback Setup: the style parts' tracks, then Cancel.
        z.focus(arranger)
        point(arranger, 95 + 6 * measure + measure // 2, lane_y)
        z.popups(lambda: z.xdotool("click", "3"))
        before = z.visible()
        z.xdotool("key", "Up")
        z.xdotool("key", "Return")
        playback = z.new_window(before, 20)
        if not playback:
            failures.append("Style Playback Setup showed no sheet")
        else:
            z.painted(playback)
            w, h, rows = z.window_area(playback)
            z.write_png(w, h, rows, os.path.join(shots, "arrange_playback_setup.png"))
            z.focus(playback)
            z.xdotool("key", "Escape")
            if not z.gone(playback, 20):
                failures.append("Style Playback Setup did not close on Escape")
        # A right click on the form left of the style lane opens the canvas's context menu too.
        z.focus(arranger)
        point(arranger, 40, lane_y)
        popup_shot(lambda: z.xdotool("click", "3"), os.path.join(shots, "arrange_form_menu.png"), failures,
                   "a right click on the form opened no context menu")
        # Shift+F10 asks for the same menu from the keyboard, at the canvas's corner.
        popup_shot(lambda: z.xdotool("key", "shift+F10"), os.path.join(shots, "arrange_key_menu.png"), failures,
                   "Shift+F10 opened no context menu")
        # Setup > Style Block Color Setup: a sample block per section kind in a list with images,
        # shown open, then closed and the dialog left with OK.
        if not open_arranger_menu(arranger, 76):
            failures.append("the arranger's Setup menu did not open")
        z.screen_with_popups(os.path.join(shots, "arrange_setup_menu.png"))
        before = z.visible()
        # Its last row, the ninth (the same in both languages).
        pick_menu_row(arranger, 120, 201)
        colours = z.new_window(before, 20)
        if not colours:
            failures.append("Style Block Color Setup showed no dialog")
        else:
            z.painted(colours)
            z.settled(colours)
            w, h, rows = z.window_area(colours)
            z.write_png(w, h, rows, os.path.join(shots, "arrange_colour_setup.png"))
            # The list drops down below its field (the list's middle, a third from the top).
            dropped = z.popups(lambda: click_in(colours, 0.45, 0.36))
            z.screen_with_popups(os.path.join(shots, "arrange_colour_list.png"))
            z.xdotool("key", "Escape")
            z.closed(dropped)
            z.settled(colours)
            if not close_with(colours, "Return"):
                failures.append("Style Block Color Setup did not close on Return")
        # A double click in the chord lane on a beat without a chord: the chord dialog inserting
        # one there, its root page.
        def chord_lane():
            z.focus(arranger)
            z.window_click(arranger, 95 + measure + measure // 2, 123, repeat=2)
            return True
        dialog_shot(chord_lane, os.path.join(shots, "arrange_chord_dialog.png"), failures,
                    "a double click in the chord lane")
        # Edit > Create Style Block: the style folder's tabs, the styles and their sections.
        # Enter and Escape only tidy its times: its Cancel button closes it.
        dialog_shot(menu_key(arranger, 30, "b"), os.path.join(shots, "arrange_create_style_block.png"), failures,
                    "Edit > Create Style Block", close=(463 / 525, 325 / 348))
        # Setup > Auto-Arrangement Setup: the chord choice, the key and the blocks kept.
        dialog_shot(menu_key(arranger, 76, "a"), os.path.join(shots, "arrange_setup_dialog.png"), failures,
                    "Setup > Auto-Arrangement Setup")
        # A double click on the run's first block: its properties, the style block page.
        def properties():
            z.focus(arranger)
            z.window_click(arranger, 95 + measure // 2, lane_y, repeat=2)
            return True
        dialog_shot(properties, os.path.join(shots, "arrange_block_properties.png"), failures,
                    "a double click on a style block", close=(297 / 436, 384 / 407))
        # That block is selected now: Edit > Replace Style > Select Style..., the style folder's
        # dialog choosing the style and section that replace it; its Cancel button closes it.
        def replace_style():
            if not open_arranger_menu(arranger, 30):
                return False
            # Its "Replace Style" row (the sixteenth, the same in both languages), pointed at;
            # Right opens its popup on the first item.
            for dx in (0, 4):
                point(arranger, 80 + dx, 333)
            z.xdotool("key", "Right")
            z.settled(arranger)
            z.xdotool("key", "Return")
            return True
        dialog_shot(replace_style, os.path.join(shots, "arrange_replace_style.png"), failures,
                    "Edit > Replace Style > Select Style...", close=(463 / 525, 325 / 348))
        # Help > About, closed with its OK button (the Help title lies further right in Japanese).
        dialog_shot(menu_key(arranger, 150 if japanese else 125, "a"), os.path.join(shots, "arrange_about.png"),
                    failures, "Help > About", close="Return")
        # File > Save As to a new MIDI file.
        saved = os.path.join(work, "arranged.mid")
        if not name_file(frame, saved, "alt+f", "a") or not z.file_written(saved, 60):
            return failures + ["File > Save As wrote no MIDI file"]
        got = chord_events(saved)
        if got != EXPECTED:
            failures.append(f"the saved chord events are {got}, not {EXPECTED}")
        # The tune's own notes are in track 2 of the file; the expanded parts beyond it.
        played = note_tracks(saved)
        if not any(t > 2 for t in played):
            failures.append(f"no expanded part track holds notes (note tracks {sorted(played)})")
    finally:
        failures += z.end_jack_session(program, (), work)
    return failures


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
