#!/usr/bin/env python3
"""ZepMain itself on a private X server (run under xvfb-run) with a csvmidi-made song of three
tracks, used through the mouse as a new user would: a block dragged one measure on, the sizing
cursor over another's right edge (asked of the X server), that edge dragged one measure out, Solo
pressed in the track information pane, Port's button seen pressed on the screen while its menu is
open, the track view widened, Piano's Trans raised by its spin arrow, a column edge sized and the
Drums row dragged by its number under Piano. File > Save As a MIDI file: midicsv reads back the
move, the transposition and the new track order. Then File > Import Audio takes a sox-made
"take.wav" that has a file of the user's own named "take.awc" beside it, which stays as it was
while the waveform is drawn; the pen on the new audio track imports the wave again where it is
pressed; a double click on an audio block starts the wave editor, a stub that logs its arguments. A
second run with the conductor section registered marks a time range by a drag along its ruler: the
block area shows it over every track, and the arrow's next press clears it. The screenshots show
the rest.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell", "tests"))
import zepmain_xvfb as z  # noqa: E402  (the shell's helpers for private sessions and screenshots)
from zepmain_editing_xvfb import name_file, typed  # noqa: E402  (file dialogs from the menus)

BACKGROUND = (79, 81, 104)  # the block area's own colour
# The names the toolkit gives a left-right sizing cursor under the X server's cursor themes.
SIZING_CURSORS = {"size_hor", "ew-resize", "sb_h_double_arrow", "h_double_arrow", "col-resize"}


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)), ("atom", ctypes.c_ulong),
                ("name", ctypes.c_char_p)]


def pointer_cursor():
    """The cursor the X server shows at the pointer: its name, hot spot and ARGB rows. A screen
    read never holds the pointer, so the cursor is asked of the server itself (XFixes)."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes") or "libXfixes.so.3")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        raise RuntimeError("no X display")
    try:
        major, minor = ctypes.c_int(6), ctypes.c_int(0)
        xfixes.XFixesQueryVersion(display, ctypes.byref(major), ctypes.byref(minor))
        image = xfixes.XFixesGetCursorImage(display)
        if not image:
            raise RuntimeError("the X server gives no cursor image")
        c = image.contents
        rows = [[c.pixels[j * c.width + i] & 0xFFFFFFFF for i in range(c.width)] for j in range(c.height)]
        cursor = ((c.name or b"").decode(), c.xhot, c.yhot, rows)
        xlib.XFree(image)
        return cursor
    finally:
        xlib.XCloseDisplay(display)


def cursor_picture(x, y, png):
    """The screen around the pointer at (x, y) with the cursor drawn on it, as the user sees it."""
    name, hx, hy, cursor = pointer_cursor()
    left, top, w, h = x - 60, y - 40, 120, 80
    rows = [bytearray(r) for r in z.screen_area(left, top, w, h)]
    for j, line in enumerate(cursor):
        for i, argb in enumerate(line):
            px, py = x - hx + i - left, y - hy + j - top
            if argb >> 24 and 0 <= px < w and 0 <= py < h:
                rows[py][3 * px:3 * px + 3] = bytes(((argb >> 16) & 255, (argb >> 8) & 255, argb & 255))
    z.write_png(w, h, [bytes(r) for r in rows], png)
    print("screenshot:", png)
    return name


class Frame:
    """Mouse and pictures in the frame's own coordinates."""

    def __init__(self, window):
        self.window = window
        out = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True).stdout
        self.x, self.y = (int(v) for v in out.split("Position: ")[1].split()[0].split(","))

    # Each step returns once the program has handled it (zepmain_xvfb.settled).
    def move(self, x, y):
        z.xdotool("mousemove", "--sync", str(self.x + x), str(self.y + y))
        z.settled(self.window)

    def click(self, x, y):
        z.click(self.x + x, self.y + y, window=self.window)

    def drag(self, x1, y1, x2, y2):
        z.drag((self.x + x1, self.y + y1), (self.x + x2, self.y + y2), self.window, steps=5)

    def picture(self, png, until=None, timeout=20.0):
        """The frame's pixels as a function of (x, y), saved to png; with `until`, taken again
        until until(pixels) holds or the time is over (what the program draws in its own time)."""
        end = time.time() + timeout
        while True:
            dump = z.window_dump(self.window)
            width, height, rows = z.xwd_rows(dump)
            at = lambda x, y, rows=rows: tuple(rows[y][x * 3:x * 3 + 3])  # noqa: E731
            if until is None or until(at) or time.time() >= end:
                break
            time.sleep(0.3)
        z.xwd_to_png(dump, png)
        print("screenshot:", png)
        return at


def tracks(csv_text):
    """Per MIDI track after the conductor track: its title and its (time, note) note-ons."""
    out = {}
    for line in csv_text.splitlines():
        f = [p.strip() for p in line.split(",")]
        if len(f) < 3 or not f[0].isdigit() or int(f[0]) < 2:
            continue
        t = out.setdefault(int(f[0]), {"title": None, "notes": []})
        if f[2] == "Title_t":
            t["title"] = f[3].strip('"')
        elif f[2] == "Note_on_c" and int(f[5]) > 0:
            t["notes"].append((int(f[1]), int(f[4])))
    return [out[k] for k in sorted(out)]


def save_as(frame, work, name):
    """File > Save As with the name typed into its dialog: the file's path once the program has
    written it, else None. Each step waits on what the program shows or writes."""
    path = os.path.join(work, name)
    if not name_file(frame.window, name, "alt+f", "a"):
        return None
    return path if z.file_written(path) else None


def pen_import(frame, x, y, take):
    """The pen pressed at (x, y) on an audio track: the file dialog it opens takes the wave.
    Whether the dialog came up and closed on it."""
    before = z.visible()
    frame.click(x, y)
    box = z.new_window(before)
    if not box:
        return False
    z.focus(box)
    typed(take)
    z.xdotool("key", "Return")
    return z.gone(box)


def run(zepmain, shots):
    failures = []
    work, env = z.private_session(zepmain)
    env["HOME"] = os.path.join(work, "home")  # a new user's: empty
    os.mkdir(env["HOME"])
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(z.CSV)  # Piano, Bass and Drums
    song = os.path.join(work, "song.mid")
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    take = os.path.join(work, "take.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "1", "-b", "16", take, "synth", "2", "sine", "440"], check=True)
    own = b"the user's own take.awc, not a peak file"
    with open(os.path.join(work, "take.awc"), "wb") as f:
        f.write(own)
    # The wave editor: a stub that writes down how it was started.
    stub, log = os.path.join(work, "editor.sh"), os.path.join(work, "editor.log")
    with open(stub, "w") as f:
        f.write(f'#!/bin/sh\necho "$@" >> "{log}"\n')
    os.chmod(stub, 0o755)
    with open(os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg"), "a") as f:
        f.write(f'\n[HKEY_CURRENT_USER\\Software\\VELTRA\\MERLUNE\\Wave Editor]\n"0"="{stub}"\n'
                '"Select WaveEditor"=dword:00000000\n')
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    try:
        window = z.wait_window("song.mid")
        if not window:
            return ["no frame titled by the file"]
        z.painted(window)
        frame = Frame(window)
        # The block area starts at x 365 below the ruler; a measure is 60 pixels, a row 80.
        at = frame.picture(os.path.join(shots, "trackwin-opened.png"),
                           lambda at: at(370, 330) == BACKGROUND and at(640, 130) == BACKGROUND)
        if at(370, 330) != BACKGROUND or at(640, 130) != BACKGROUND:
            failures.append("the block area is not where the layout puts it")
        # Bass's block one measure on by its body; Piano's right edge one measure out.
        frame.drag(450, 210, 510, 210)
        # Over Piano's right edge the sizing cursor shows; over its body it does not.
        frame.move(540, 150)
        body = pointer_cursor()[0]
        frame.move(601, 130)
        edge = cursor_picture(frame.x + 601, frame.y + 130, os.path.join(shots, "trackwin-edge-cursor.png"))
        if edge not in SIZING_CURSORS or body in SIZING_CURSORS:
            failures.append(f"the cursor over a block's edge is '{edge}' and over its body '{body}'")
        frame.drag(601, 130, 661, 130)
        # Solo on the information pane's picture of Piano, a MIDI track.
        frame.click(62, 252)
        at = frame.picture(os.path.join(shots, "trackwin-edited.png"),
                           lambda at: at(640, 150) != BACKGROUND and at(390, 230) == BACKGROUND and
                           at(590, 230) != BACKGROUND and at(62, 252) != at(32, 252))
        if at(640, 150) == BACKGROUND:
            failures.append("Piano's block did not grow by its right edge")
        if at(390, 230) != BACKGROUND or at(590, 230) == BACKGROUND:
            failures.append("Bass's block did not move one measure on")
        if at(62, 252) == at(32, 252):
            failures.append("Solo does not show pressed")
        # The Name field's dark well beside the name, and the Type field's small button.
        if at(106, 160) != (14, 22, 30) or at(100, 126) != (150, 158, 174):
            failures.append("the information pane's picture is not where its layout puts it")
        # Port's small button shows pressed on the screen while its menu is open (read from the
        # screen: xwd shows no menus), and raised again once the menu has gone.
        def port_face():
            rows = z.screen_area(frame.x + 100, frame.y + 190, 9, 3)
            return tuple(rows[0][0:3]), tuple(rows[2][24:27])  # (100, 190) and (108, 192)
        before = z.shown()
        frame.move(103, 195)
        z.xdotool("click", "1")
        menus = z.wait_until(lambda: z.shown() - before, 5.0)
        z.wait_until(lambda: port_face() == ((70, 78, 94),) * 2, 5.0)
        pressed = port_face()
        z.screen_with_popups(os.path.join(shots, "trackwin-port-menu.png"))
        print("screenshot:", os.path.join(shots, "trackwin-port-menu.png"))
        z.xdotool("key", "Escape")
        if not menus or not z.closed(menus, 5.0):
            failures.append("Port's button opened no menu, or Escape left it open")
        z.wait_until(lambda: port_face() == ((150, 158, 174),) * 2, 5.0)
        if pressed != ((70, 78, 94),) * 2:
            failures.append(f"Port's button does not show pressed while its menu is open: {pressed}")
        if port_face() != ((150, 158, 174),) * 2:
            failures.append(f"Port's button stays pressed after its menu: {port_face()}")

        # The track view widened by the splitter; Piano's Trans cell edited with its spin arrows.
        frame.drag(362, 400, 800, 400)
        frame.click(465, 132)
        if program.poll() is not None:
            return failures + ["ZepMain ended on the Trans cell: " + program.stderr.read()[-2000:]]
        frame.click(486, 104)  # the up arrow at the cell's right
        if program.poll() is not None:
            return failures + ["ZepMain ended on the Trans spin arrow: " + program.stderr.read()[-2000:]]
        at = frame.picture(os.path.join(shots, "trackwin-trans-spin.png"))
        z.xdotool("key", "Return")
        z.settled(frame.window)
        # The Port column one edge wider; the Drums row dragged by its number onto Piano's.
        frame.drag(291, 81, 321, 81)
        frame.drag(132, 292, 132, 120)
        frame.picture(os.path.join(shots, "trackwin-rows.png"))

        saved = save_as(frame, work, "saved.mid")
        if not saved:
            return failures + ["File > Save As wrote no MIDI file"]
        text = subprocess.run(["midicsv", saved], capture_output=True, text=True, check=True).stdout
        division = int([l for l in text.splitlines() if "Header" in l][0].split(",")[5])
        measure = 4 * division
        got = tracks(text)
        titles = [t["title"] for t in got]
        if titles != ["Piano", "Drums", "Bass"]:
            failures.append(f"the saved track order is {titles}")
        byname = {t["title"]: t["notes"] for t in got}
        scale = division / 480
        if byname.get("Piano") != [(0, 61), (int(3840 * scale), 65)]:
            failures.append(f"Piano is not one semitone up: {byname.get('Piano')}")
        if byname.get("Bass") != [(int(960 * scale) + measure, 36)]:
            failures.append(f"Bass did not move one measure: {byname.get('Bass')}")

        # File > Import Audio: the wave on a new audio track under the current one, Piano, made
        # current again by a click on its number (the drag by Drums's number made Drums current).
        frame.click(132, 132)
        if not name_file(frame.window, take, "alt+f", "i"):
            failures.append("the Import Audio dialog did not take the wave")
        at = frame.picture(os.path.join(shots, "trackwin-audio.png"), lambda at: at(815, 242) != BACKGROUND)
        with open(os.path.join(work, "take.awc"), "rb") as f:
            if f.read() != own:
                failures.append("take.awc beside take.wav was changed")
        if at(815, 242) == BACKGROUND:
            failures.append("no audio block where the wave was imported")
        # The pen (key P) on the audio track's empty space at measure 3 imports the wave there.
        # The key goes once the frame has handled getting the keyboard back from the dialog that
        # just closed: sent as soon as the server gave it the focus, it could be lost, and the
        # click then met the arrow and opened no dialog (seen on a full machine).
        z.press(frame.window, "p")
        if not pen_import(frame, 935, 215, take):
            failures.append("the pen on the audio track opened no file dialog, or it did not take the wave")
        z.press(frame.window, "a")
        at = frame.picture(os.path.join(shots, "trackwin-pen-audio.png"), lambda at: at(940, 242) != BACKGROUND)
        if at(940, 242) == BACKGROUND:
            failures.append("the pen on the audio track imported no wave at measure 3")
        # A double click on the first audio block: the wave editor on its file.
        frame.move(830, 215)
        z.xdotool("click", "--repeat", "2", "--delay", "80", "1")
        z.wait_until(lambda: os.path.exists(log) and z.file_written(log, 5), 6)
        started = open(log).read().strip() if os.path.exists(log) else ""
        if started != f"/o {take}":
            failures.append(f"the wave editor was started with '{started}', not '/o {take}'")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        shutil.rmtree(work, ignore_errors=True)
    return failures


TIME_CSV = """0, 0, Header, 1, 3, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Note_on_c, 0, 60, 90
2, 960, Note_off_c, 0, 60, 0
2, 960, End_track
3, 0, Start_track
3, 0, Title_t, "Bass"
3, 1920, Note_on_c, 1, 36, 90
3, 2880, Note_off_c, 1, 36, 0
3, 2880, End_track
0, 0, End_of_file
"""


def run_time_selection(zepmain, shots):
    """With the conductor section registered (as scripts/run.sh registers it): a drag along the
    section's position ruler from measure 2 to 4 marks that time on the block area over every
    track and below them; the arrow's next press on the block area takes it away."""
    failures = []
    work, env = z.private_session(zepmain)
    subprocess.run([os.path.join(os.path.dirname(zepmain), "zepregsvr"), "-s",
                    os.path.join(os.path.dirname(zepmain), "CondTrack.so")], env=env, check=True)
    with open(os.path.join(work, "marked.csv"), "w") as f:
        f.write(TIME_CSV)
    song = os.path.join(work, "marked.mid")
    subprocess.run(["csvmidi", os.path.join(work, "marked.csv"), song], check=True)
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    try:
        window = z.wait_window("marked.mid")
        if not window:
            return ["no frame titled by the file (conductor section)"]
        z.painted(window)
        frame = Frame(window)
        # The first start shows three lanes above the ruler (y 121); the rows start at y 138.
        at = frame.picture(os.path.join(shots, "trackwin-ruler.png"),
                           lambda at: at(500, 400) == BACKGROUND and at(700, 170) == BACKGROUND)
        if at(500, 400) != BACKGROUND or at(700, 170) != BACKGROUND:
            return failures + ["the block area with the conductor section is not where the layout puts it"]
        frame.drag(427, 121, 547, 121)
        at = frame.picture(os.path.join(shots, "trackwin-time-selection.png"),
                           lambda at: all(at(500, y) != BACKGROUND for y in (170, 250, 400)) and
                           at(700, 400) == BACKGROUND)
        for x, y, where in ((500, 170, "over Piano's row"), (500, 250, "over Bass's row"), (500, 400, "below the tracks")):
            if at(x, y) == BACKGROUND:
                failures.append(f"the time selection is not drawn {where}")
        if at(700, 400) != BACKGROUND:
            failures.append("the time selection reaches past measure 4")
        # The arrow on empty space of the block area: the marked time goes.
        frame.click(800, 400)
        at = frame.picture(os.path.join(shots, "trackwin-time-selection-cleared.png"),
                           lambda at: at(500, 400) == BACKGROUND)
        if at(500, 400) != BACKGROUND:
            failures.append("the arrow's press left the time selection")
    finally:
        z.end_session(program, work)
    return failures


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "sox", "xdotool", "xwd", "xwininfo")
    os.makedirs(shots, exist_ok=True)
    return run(zepmain, shots) + run_time_selection(zepmain, shots)


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
