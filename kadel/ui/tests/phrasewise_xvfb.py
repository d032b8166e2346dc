#!/usr/bin/env python3
"""ZepMain itself on a private X server (run under testing/xvfb.sh), started from a folder of its
own, with KadelProc5.so registered by zepregsvr: a csvmidi-made guitar phrase, its block chosen,
View > Phrasewise; the panel comes up on its first type (guitar bend and stress), or the vibrato
type is picked from the type's menu button, the run button is pressed, and File > Save As writes a MIDI file that midicsv reads: the steps up by a tone are
played as bends of the note before (pitch bends instead of their own notes), velocities are
stressed. In a second session the panel's Window menu shows the run's note data in its monitor,
and Edit > Undo right after the run takes it back in one step: the phrase saves as it was. In English
and with ZEP_UI_LANG=ja; screenshots of the panel go to the screenshot folder. The undo session
also clicks the drawn page tabs (and scrolls the strip), drops the beat note list, and runs the
run's time range again with rule text of its own, whose rule monitor it shows.

Arguments: ZepMain, the screenshot folder, the language ("en" or "ja"; both when none is named). A
missing tool fails under CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "main", "shell", "tests"))
import zepmain_xvfb as z  # noqa: E402  (the shell's helpers for private sessions and screenshots)

CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 1920, End_track
2, 0, Start_track
2, 0, Title_t, "Guitar"
2, 0, Note_on_c, 0, 60, 90
2, 480, Note_off_c, 0, 60, 0
2, 480, Note_on_c, 0, 62, 80
2, 960, Note_off_c, 0, 62, 0
2, 960, Note_on_c, 0, 64, 70
2, 1440, Note_off_c, 0, 64, 0
2, 1440, Note_on_c, 0, 65, 60
2, 1920, Note_off_c, 0, 65, 0
2, 1920, End_track
0, 0, End_of_file
"""


def position(window):
    out = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True).stdout
    x, y = out.split("Position: ")[1].split()[0].split(",")
    return int(x), int(y)


def area(window):
    out = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True).stdout
    w, h = out.split("Geometry: ")[1].split()[0].split("x")
    return int(w) * int(h)


def shoot(window, png):
    dump = z.window_dump(window)
    if dump:
        z.xwd_to_png(dump, png)
        print("screenshot:", png)


def shoot_dialog(window, png):
    """A dialog's picture once it has drawn. Its own window can read back black from the server
    while the screen shows it drawn (seen with the preference dialog over the resized panel):
    then it is read from the screen once drawn there."""
    if z.painted(window, 0.1):
        shoot(window, png)
    else:
        z.write_png(*z.drawn_area(window, 5), png)
        print("screenshot:", png)


def save_as(frame, path):
    """File > Save As from the keyboard, the full path typed into the file dialog."""
    before = z.visible()
    z.open_menu(frame, "alt+f")
    z.xdotool("key", "a")
    dialog = z.new_window(before)
    if not dialog or not z.focus(dialog):
        return False
    z.xdotool("key", "ctrl+a")
    z.xdotool("type", "--delay", "60", path)
    z.xdotool("key", "Return")
    return z.file_written(path)


def note_channels(path):
    """The channels (0-15) of the song's note-ons."""
    text = subprocess.run(["midicsv", path], capture_output=True, text=True, check=True).stdout
    fields = ([p.strip() for p in line.split(",")] for line in text.splitlines())
    return {int(f[3]) for f in fields if len(f) >= 6 and f[2] == "Note_on_c" and int(f[5]) > 0}


def bend_values(path):
    """The value of each pitch bend in the file, in order."""
    text = subprocess.run(["midicsv", path], capture_output=True, text=True, check=True).stdout
    fields = ([p.strip() for p in line.split(",")] for line in text.splitlines())
    return [int(f[4]) for f in fields if len(f) >= 5 and f[2] == "Pitch_bend_c"]


def read_song(path):
    """Division, the (time in quarters, key, velocity) of each note-on and the pitch-bend count."""
    text = subprocess.run(["midicsv", path], capture_output=True, text=True, check=True).stdout
    division = int([l for l in text.splitlines() if "Header" in l][0].split(",")[5])
    ons, bends = [], 0
    for line in text.splitlines():
        f = [p.strip() for p in line.split(",")]
        if len(f) >= 6 and f[2] == "Note_on_c" and int(f[5]) > 0:
            ons.append((int(f[1]) / division, int(f[4]), int(f[5])))
        if len(f) >= 4 and f[2] == "Pitch_bend_c":
            bends += 1
    return ons, bends


def box_of(panel, button_x):
    """The pixels of the box a menu button at frame x `button_x` fills (the 150 pixels left of it)."""
    _, _, rows = z.window_area(panel)
    return [bytes(r[3 * max(button_x - 150, 0):3 * button_x]) for r in rows[60:78]]


def pick_once(panel, x, y, button_x, downs, shot=None):
    """A menu button's menu (the button at frame x `button_x`), popped up at the mouse, walked
    down `downs` items and taken; `shot` takes a screenshot of the walked menu. False when no
    menu came up."""
    before = z.shown()
    z.xdotool("mousemove", "--sync", str(x + button_x), str(y + 49))
    z.xdotool("click", "1")
    menus = z.wait_until(lambda: z.shown() - before, 30)
    if not menus:
        # A busy machine may have taken the click for the window's activation.
        z.xdotool("click", "1")
        menus = z.wait_until(lambda: z.shown() - before, 30)
    if not menus:
        return False
    z.settled(panel)
    # Each key only once the program has handled the one before: on a busy machine keys sent at
    # once can outrun the menu that takes them.
    for _ in range(downs):
        z.answers(panel)
        z.xdotool("key", "Down")
    z.settled(panel)
    if shot:
        z.screenshot(shot)
    z.xdotool("key", "Return")
    z.closed(menus)
    z.settled(panel)
    return True


def pick(panel, x, y, button_x, downs, shot=None):
    """`pick_once`, made again until the box beside the button shows another choice than before,
    three times at most: a pick can miss (the keys meet the menu before it takes them, and the
    menu closes on nothing), which leaves the box as it was. False when no menu came up."""
    shown = box_of(panel, button_x)
    for _ in range(3):
        if not pick_once(panel, x, y, button_x, downs, shot):
            return False
        if z.wait_until(lambda: box_of(panel, button_x) != shown, 10):
            break
    return True


def on_top(panel, frame):
    """Whether the X server stacks the panel above the song's window once the program has handled
    what came before. There is no window manager here to raise a window that is clicked: a song
    window over the panel would take the clicks meant for the panel's controls."""
    z.answers(panel)
    order = [int(w, 16) for w, _ in z.top_levels()]  # the topmost first
    return int(panel) in order and int(frame) not in order[:order.index(int(panel))]


def range_monitor(panel, x, y, shots, suffix):
    """The run's time range run again from the list with rule text of its own: the rule-text
    type "Check" is picked by the instrument's menu button, the row's file button gives its rule
    file to the range, Go runs the range; the row is selected and Window > Expression Rules
    shows what the range's rules are. Positions are the frame's (the bars take 19 pixels above
    the panel; the range list starts at panel y 396)."""
    failures = []
    if not pick(panel, x, y, 166, 5):
        return ["the instrument's menu button showed no menu"]
    row_y = 451
    for name, at_x in (("file", 465), ("go", 544), ("select", 315)):
        # Each click once what the one before did is over: Go's run shows its progress until done.
        before = z.visible()
        z.click(x + at_x, y + row_y, window=panel)
        z.wait_until(lambda: not z.fresh_windows(before), 120)
        z.settled(panel)
    shoot(panel, os.path.join(shots, f"phrasewise-range-run{suffix}.png"))
    before, menus_before = z.visible(), z.shown()
    z.xdotool("mousemove", "--sync", str(x + 150), str(y + 11), "click", "1")
    if not z.wait_until(lambda: z.shown() - menus_before, 10):
        return failures + ["the panel's Window menu did not open for the range"]
    z.settled(panel)
    z.screenshot(os.path.join(shots, f"phrasewise-window-menu-range{suffix}.png"))
    z.xdotool("mousemove", "--sync", str(x + 170), str(y + 95), "click", "1")
    fresh = z.wait_until(lambda: z.fresh_windows(before), 20)
    if not fresh:
        z.xdotool("key", "Escape")
        return failures + ["Window > Expression Rules opened no monitor for the selected range"]
    return failures + monitor_shot(before, fresh, os.path.join(shots, f"phrasewise-monitor-rules{suffix}.png"), "rule")


def monitor_shot(before, fresh, png, what):
    """The largest of the windows that came up (the monitor dialog) read from the screen into
    `png` (xwd dumps it black although the server shows it); Escape closes it."""
    failures = []
    monitor = max(z.fresh_windows(before), key=area, default=fresh.pop())
    w, h, rows = z.drawn_area(monitor)
    if not any(any(r) for r in rows):
        failures.append(f"the {what} monitor did not draw")
    z.write_png(w, h, rows, png)
    print("screenshot:", png)
    z.xdotool("key", "Escape")
    if not z.gone(monitor, 20):
        failures.append(f"Escape left the {what} monitor open")
    return failures


# The page tabs photographed: name, the tab's x in the strip, and the steps right that bring it
# into the strip from where the one before it left the strip.
PAGE_TABS = (("choking", 515, 0), ("vibrato", 175, 0), ("groove", 60, 0), ("scrolled", 515, 2), ("strokemute", 405, 4))


def shoot_pages(panel, x, y, shots, suffix, tabs, tail=""):
    """Each tab clicked (the strip's right button first as often as it says) and its page shot."""
    for name, tab_x, steps in tabs:
        for _ in range(steps):
            z.click(x + 634, y + 19 + 86, window=panel)
        z.click(x + tab_x, y + 19 + 86, window=panel)
        shoot(panel, os.path.join(shots, f"phrasewise-page-{name}{tail}{suffix}.png"))


def start(zepmain, language, csv):
    """ZepMain in a private session of its own folder (ZEP_UI_LANG=language unless empty) with
    KadelProc5.so registered, on song.mid made by csvmidi from `csv`: the folder and the program."""
    work, env = z.private_session(zepmain)
    if language:
        env["ZEP_UI_LANG"] = language
    bindir = os.path.dirname(zepmain)
    subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, "KadelProc5.so")], env=env, check=True)
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(csv)
    song = os.path.join(work, "song.mid")
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    return work, subprocess.Popen([zepmain, song], env=env, cwd=work, stderr=subprocess.PIPE, text=True)


def open_panel(frame):
    """The first track's block clicked in the track window, then View > Phrasewise (the item
    after the mixer): the panel's window, None when none came up."""
    z.painted(frame)
    z.xdotool("windowfocus", "--sync", frame)
    z.click(430, 175, window=frame)
    before = z.visible()
    z.open_menu(frame, "alt+v")
    z.xdotool("key", "Down", "Return")
    return z.new_window(before)


def run(zepmain, shots, language, undo, pick_type=False):
    failures = []
    work, program = start(zepmain, language, CSV)
    suffix = ("-ja" if language else "-en") + ("-undo" if undo else "") + ("-vibrato" if pick_type else "")
    try:
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        panel = open_panel(frame)
        if not panel:
            return ["View > Phrasewise opened no window"]
        if not z.painted(panel):
            failures.append("the articulation window did not draw")
        z.settled(panel)
        shoot(panel, os.path.join(shots, f"phrasewise{suffix}.png"))
        x, y = position(panel)
        # The type's menu button pops the types up at the mouse; the third is taken.
        if pick_type and not pick(panel, x, y, 526, 3, os.path.join(shots, f"phrasewise-types{suffix}.png")):
            return failures + ["the type's menu button showed no menu"]
        if pick_type and not on_top(panel, frame):
            failures.append("the song's window came up over the panel after the type's pick")
        if undo:
            # The drawn page tabs: each shows its page's picture and controls (panel y 98 on, the
            # frame's bars take 19 pixels above the panel). The type offers all eleven pages:
            # after two steps right the strip shows pages 3 to 7, the fifth tab then Choking Long;
            # after four more, pages 7 to 11, the fourth tab Stroke Mute. The window is made tall
            # enough to show the time-range list under the page.
            z.xdotool("windowsize", "--sync", panel, "700", "720")
            z.settled(panel)
            shoot_pages(panel, x, y, shots, suffix, PAGE_TABS)
            # The beat note selector's arrow (panel 160, 56) drops its list of note pictures.
            menus_before = z.shown()
            z.xdotool("mousemove", "--sync", str(x + 167), str(y + 19 + 56), "click", "1")
            if not z.wait_until(lambda: z.shown() - menus_before, 10):
                failures.append("the beat note selector's arrow dropped no list")
            else:
                z.settled(panel)
                z.screenshot(os.path.join(shots, f"phrasewise-note-list{suffix}.png"))
            z.xdotool("key", "Escape")
            z.closed(z.shown() - menus_before)
            z.settled(panel)
        if not pick_type:
            # The page's Preference button opens the preference dialog.
            before_pref = z.visible()
            z.xdotool("mousemove", "--sync", str(x + 594), str(y + 19 + 376), "click", "1")
            pref = z.new_window(before_pref, 20)
            if not pref:
                failures.append("the Preference button opened no dialog")
            elif undo:
                # Escape closes it.
                shoot_dialog(pref, os.path.join(shots, f"phrasewise-preferences{suffix}.png"))
                z.xdotool("key", "Escape")
                if not z.gone(pref, 20):
                    failures.append("Escape left the preference dialog open")
            else:
                # "Show the channel settings dialog" (dialog units 22, 149 at 6 x 13 pixels a
                # base unit), then OK: the run below shows the channel dialog.
                z.answers(pref)
                px, py = position(pref)
                z.click(px + 40, py + 250, window=pref)
                shoot_dialog(pref, os.path.join(shots, f"phrasewise-preferences-channels{suffix}.png"))
                z.xdotool("key", "Return")
                if not z.gone(pref, 20):
                    failures.append("OK left the preference dialog open")
        before = z.visible()
        z.xdotool("mousemove", str(x + 598), str(y + 49), "click", "1")  # the run button
        # The run goes in the click's handler; its progress dialog winds down for three seconds
        # before it goes.
        progress = z.new_window(before, 60)
        if not progress:
            return failures + ["the run button showed no progress dialog"]
        channels = None
        # Only the first session ticks the preference that shows the channel dialog.
        dialog = not undo and not pick_type
        if dialog:
            # With the preference ticked the run stops at the channel dialog, which can come
            # up as soon as the progress dialog: of the two, the progress dialog is smaller.
            both = z.wait_until(lambda: (lambda fresh: fresh if len(fresh) >= 2 else None)(z.fresh_windows(before)), 60)
            if not both:
                return failures + ["the run showed no channel dialog"]
            ordered = sorted(both, key=area)
            progress, channels = ordered[0], ordered[-1]
        z.screenshot(os.path.join(shots, f"phrasewise-progress{suffix}.png"))
        if dialog:
            # OK in the channel dialog goes on.
            z.settled(channels)
            shoot(channels, os.path.join(shots, f"phrasewise-channels{suffix}.png"))
            # The basic part's channel, 1 as the track plays it, becomes 5.
            cx, cy = position(channels)
            # Each step once the program has handled the one before: on a busy machine the
            # click would otherwise meet a dialog not yet ready, and the keys a field without focus.
            # Under load the dialog can still be black (unpainted) here: a click then meets no field.
            if not z.painted(channels):
                return failures + ["the channel dialog drew nothing within a minute"]
            z.answers(channels)
            z.click(cx + 275, cy + 47, window=channels)
            z.focus(channels)
            z.xdotool("key", "ctrl+a")
            z.xdotool("type", "5")
            z.xdotool("key", "Tab")
            z.settled(channels)
            shoot(channels, os.path.join(shots, f"phrasewise-channels-changed{suffix}.png"))
            z.focus(channels)
            z.xdotool("key", "Return")
            if not z.gone(channels, 20):
                failures.append("OK left the channel dialog open")
        if not z.gone(progress, 120):
            name = " ".join(z.xdotool("getwindowname", progress))
            return failures + [f"the progress dialog ({name!r}, {progress}) stayed after two minutes; "
                               + z.still_running(program)]
        # The run left its time range in the list below the pages; the window is made tall
        # enough to show it.
        z.xdotool("windowsize", "--sync", panel, "700", "720")
        z.settled(panel)
        shoot(panel, os.path.join(shots, f"phrasewise-ranges{suffix}.png"))
        if undo:
            # The pages again, now over the run's time range in the list: the strip's left
            # button back to its first five tabs, then each page.
            for _ in range(6):
                z.click(x + 615, y + 19 + 86, window=panel)
            shoot_pages(panel, x, y, shots, suffix,
                        (("choking", 515, 0), ("vibrato", 175, 0), ("groove", 60, 0), ("strokemute", 405, 6)), "-ranges")
            # Window > Note Data on the panel's own menu bar: the run's note data by part and
            # voice, the root's lines shown; Escape closes it.
            before, menus_before = z.visible(), z.shown()
            z.xdotool("mousemove", "--sync", str(x + 150), str(y + 11), "click", "1")
            if not z.wait_until(lambda: z.shown() - menus_before, 10):
                failures.append("the panel's Window menu did not open")
            else:
                z.settled(panel)
                z.screenshot(os.path.join(shots, f"phrasewise-window-menu{suffix}.png"))
                z.xdotool("mousemove", "--sync", str(x + 170), str(y + 35), "click", "1")
                fresh = z.wait_until(lambda: z.fresh_windows(before), 20)
                if not fresh:
                    failures.append("Window > Note Data opened no monitor")
                else:
                    failures += monitor_shot(before, fresh, os.path.join(shots, f"phrasewise-monitor-notes{suffix}.png"),
                                             "note data")
            failures += range_monitor(panel, x, y, shots, suffix)
            # Edit > Undo takes the whole run back in one step.
            menus = z.open_menu(frame, "alt+e")
            z.xdotool("key", "Return")
            z.closed(menus)
            z.settled(frame)
            undone = os.path.join(work, "undone.mid")
            if not save_as(frame, undone):
                return failures + ["Save As wrote no file after Undo"]
            ons, bends = read_song(undone)
            if [(k, v) for _, k, v in ons] != [(60, 90), (62, 80), (64, 70), (65, 60)] or bends:
                failures.append(f"Undo left {ons} and {bends} pitch bends")
            return failures
        saved = os.path.join(work, "saved.mid")
        if not save_as(frame, saved):
            return failures + ["Save As wrote no file after the run"]
        ons, bends = read_song(saved)
        if pick_type:
            # The vibrato type is the default rules with the vibrato on, its hammer-ons among them,
            # which the first type turns off: the steps up from 60 are played as one note, the last
            # of them (64) struck at the first's time and bent up through the steps; the semitone
            # up to 65 stays a note of its own. The first type keeps 60. A run draws its random
            # numbers afresh each time, so the strike may lie a few ticks off that time, well
            # within a sixteenth.
            if [k for _, k, _ in ons] != [64, 65] or abs(ons[0][0]) > 0.25 or bends < 5:
                failures.append(f"the type picked from the menu button was not the one that ran: {ons}, "
                                f"{bends} pitch bends")
            return failures
        # The basic part's notes went out on the channel picked in the channel dialog, not on
        # the track's (layers keep theirs).
        channels = note_channels(saved)
        if 4 not in channels or 0 in channels:
            failures.append(f"the notes went out on channels {sorted(channels)}, not on 5")
        # A step up by a tone is played as a bend of the note before: that note is gone, the first
        # and the last (a semitone up, on the next string by the fingering) keep their own.
        keys = [k for _, k, _ in ons]
        if keys[:1] != [60] or keys[-1:] != [65] or len(keys) > 3 or not set(keys) <= {60, 62, 64, 65}:
            failures.append(f"the steps up are not played as bends: notes {ons}")
        if bends < 5:
            failures.append(f"the bend wrote {bends} pitch bends")
        # The bend's course: each step is reached by a bend that starts a tone below (200 cents at
        # the part's bend range of twelve semitones) and rises steadily onto the centre.
        values = bend_values(saved)
        courses, course = [], []
        for v in values:
            course.append(v)
            if v == 8192:
                courses.append(course)
                course = []
        if not courses or course or any(c[0] != 8192 - 1365 or c != sorted(c) for c in courses):
            failures.append(f"the bends do not rise from a tone below onto the steps: {values}")
        if [v for _, _, v in ons] == [90, 80, 60]:
            failures.append(f"the velocities were not stressed: {ons}")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        elif program.returncode:
            failures.append(f"ZepMain ended with {program.returncode}: {program.stderr.read()[-2000:]}")
        shutil.rmtree(work, ignore_errors=True)
    return failures


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    # One language a run ("en" or "ja"), both when none is named.
    languages = {"en": ("",), "ja": ("ja",)}.get(sys.argv[3] if len(sys.argv) > 3 else "", ("", "ja"))
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo")
    os.makedirs(shots, exist_ok=True)
    failures = []
    for language in languages:
        for undo in (False, True):
            failures += [f"{language or 'en'}{' undo' if undo else ''}: {f}" for f in run(zepmain, shots, language, undo)]
        failures += [f"{language or 'en'} vibrato: {f}" for f in run(zepmain, shots, language, False, True)]
    return failures


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
