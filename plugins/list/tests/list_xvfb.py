"""What the list's scripts under Xvfb share: ZepMain started on a csvmidi-made song with the list
modules registered by zepregsvr, the list opened on the song's MIDI block from the View menu, and
the colours of the texts its grid shows."""
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "main", "shell", "tests"))
import zepmain_xvfb as z  # noqa: E402


def start_on_song(zepmain, env, work, csv, modules=("List.so", "CondList.so")):
    """The modules registered in the session's registry, the song made by csvmidi from the text
    in the session's folder, and ZepMain started on it: the program."""
    bindir = os.path.dirname(zepmain)
    for module in modules:
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    text, song = os.path.join(work, "song.csv"), os.path.join(work, "song.mid")
    with open(text, "w") as f:
        f.write(csv)
    subprocess.run(["csvmidi", text, song], check=True)
    return subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)


# The grid lies below the list window's menu, tool bar and column header; the horizontal scroll
# bar and the status bar are at its foot.
GRID_TOP, GRID_BOTTOM_MARGIN = 71, 45


def grid_rows(window):
    """The RGB rows of the grid's area of a list window, as the X server shows it."""
    width, height, rows = z.window_area(window)
    return width, rows[GRID_TOP:max(GRID_TOP, height - GRID_BOTTOM_MARGIN)]


def grid_counts(window, colours, tolerance=0):
    """How many pixels of the grid's area are each of the colours ((r, g, b) each): exactly, or
    with `tolerance` each of red, green and blue within it (the nearly covered pixels of a
    smoothed text in the colour)."""
    width, rows = grid_rows(window)
    counts = dict.fromkeys(colours, 0)
    for row in rows:
        for x in range(0, 3 * width, 3):
            rgb = (row[x], row[x + 1], row[x + 2])
            if rgb in counts:
                counts[rgb] += 1
            elif tolerance:
                near = next((c for c in counts if all(abs(a - b) <= tolerance for a, b in zip(rgb, c))), None)
                if near:
                    counts[near] += 1
    return counts


def text_rows_in(window, colour):
    """How many rows of the grid show text in the colour: runs of pixel rows that hold it, a gap
    of less than 4 pixel rows inside a run (within one line of text) not ending it."""
    width, rows = grid_rows(window)
    wanted = bytes(colour)
    runs, last = 0, None
    for y, row in enumerate(rows):
        if any(row[x:x + 3] == wanted for x in range(0, 3 * width, 3)):
            runs += last is None or y - last > 4
            last = y
    return runs


def open_list():
    """The song's frame drawn, its MIDI track's block selected in the track window, then View >
    List (the first item after the mixer): (the list window drawn, None) or (None, the problem)."""
    frame = z.wait_window("song.mid")
    if not frame:
        return None, "no frame titled by the file"
    if not z.painted(frame):
        return None, "the frame was never drawn"
    z.focus(frame)
    z.xdotool("mousemove", "420", "170", "click", "1")
    before = z.shown()
    z.xdotool("key", "--delay", "150", "alt+v", "Down", "Return")
    opened = z.wait_until(lambda: z.shown() - before, 20)
    if not opened:
        return None, "View > List opened no list window"
    listed = str(int(sorted(opened)[0], 0))  # decimal, as xdotool names windows
    if not z.painted(listed):
        return None, "the list window was never drawn"
    return listed, None


def in_both_languages(run, tools):
    """The script's arguments (ZepMain, the screenshot folder) read, the tools looked for (a
    missing one fails under CI=true, else skips), and run(zepmain, shots, language) in English
    ("") and in Japanese ("ja"): the failures, each named by its language."""
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require(*tools)
    os.makedirs(shots, exist_ok=True)
    failures = []
    for language in ("", "ja"):
        failures += [f"{language or 'en'}: {f}" for f in run(zepmain, shots, language)]
    return failures


def primary_selection(timeout=5.0):
    """The text the X server's PRIMARY selection holds now (what a text field has selected), as
    its owner hands it over in UTF-8; None when no owner answers in time."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
    xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + \
        [ctypes.c_ulong] * 2
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
    xlib.XPending.argtypes = [ctypes.c_void_p]
    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        return None
    try:
        window = xlib.XCreateSimpleWindow(display, xlib.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
        primary = xlib.XInternAtom(display, b"PRIMARY", 0)
        utf8 = xlib.XInternAtom(display, b"UTF8_STRING", 0)
        into = xlib.XInternAtom(display, b"ZEP_SELECTION", 0)
        xlib.XConvertSelection(display, primary, utf8, into, window, 0)
        xlib.XFlush(display)
        event = (ctypes.c_long * 24)()
        end = time.time() + timeout
        while time.time() < end:
            if not xlib.XPending(display):
                time.sleep(0.01)
                continue
            xlib.XNextEvent(display, event)
            if ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0] != 31:  # SelectionNotify
                continue
            # XSelectionEvent: type, serial, send_event, display, requestor, selection, target,
            # property (0 when the owner refused), time.
            if event[7] == 0:
                return None
            kind, fmt, count, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
            data = ctypes.c_void_p()
            if xlib.XGetWindowProperty(display, window, into, 0, 65536, 1, 0, ctypes.byref(kind), ctypes.byref(fmt),
                                       ctypes.byref(count), ctypes.byref(left), ctypes.byref(data)) != 0:
                return None
            text = ctypes.string_at(data, count.value).decode("utf-8", "replace") if data else ""
            if data:
                xlib.XFree(data)
            return text
        return None
    finally:
        xlib.XDestroyWindow(display, window)
        xlib.XCloseDisplay(display)
