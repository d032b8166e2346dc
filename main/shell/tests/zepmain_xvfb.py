#!/usr/bin/env python3
"""ZepMain itself on a private X server (run under testing/xvfb.sh): a song made by csvmidi opens in a
frame titled by the file, a screenshot of the screen is saved, a second copy hands its file to
the first and ends, File > Exit ends the first with code 0.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import contextlib
import ctypes
import ctypes.util
import fcntl
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

CSV = """0, 0, Header, 1, 4, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Note_on_c, 0, 60, 90
2, 1920, Note_off_c, 0, 60, 0
2, 3840, Note_on_c, 0, 64, 90
2, 7680, Note_off_c, 0, 64, 0
2, 7680, End_track
3, 0, Start_track
3, 0, Title_t, "Bass"
3, 960, Note_on_c, 1, 36, 90
3, 5760, Note_off_c, 1, 36, 0
3, 5760, End_track
4, 0, Start_track
4, 0, Title_t, "Drums"
4, 0, Note_on_c, 9, 36, 100
4, 3840, Note_off_c, 9, 36, 0
4, 3840, End_track
0, 0, End_of_file
"""


def missing(what):
    print(f"{what} is missing (scripts/setup.sh installs it)")
    sys.exit(1 if os.environ.get("CI", "").lower() in ("true", "1") else 77)


def require(*tools):
    """Ends the run as `missing` does for the first of `tools` not on the PATH."""
    for tool in tools:
        if not shutil.which(tool):
            missing(tool)


def xdotool(*args):
    # A synchronous move to where the pointer already is waits for a move that never comes (about
    # 15 s, seen on a ZepMain window under Xvfb): such a move is made without the wait.
    if len(args) >= 4 and args[:2] == ("mousemove", "--sync") and args[2].isdigit() and args[3].isdigit():
        at = subprocess.run(["xdotool", "getmouselocation"], capture_output=True, text=True).stdout.split()
        if at[:2] == [f"x:{args[2]}", f"y:{args[3]}"]:
            args = (args[0],) + args[2:]
    # A search walks the display's whole window tree: a window destroyed during the walk (a
    # dialog or an editor closing) ends the walk with the X library's BadWindow error and nothing
    # found at all, so that every shown window looked gone, or new to the next search. Such a
    # search is made again; one that simply finds nothing says no error.
    for _ in range(10):
        r = subprocess.run(["xdotool", *args], capture_output=True, text=True)
        if args[:1] != ("search",) or "X Error" not in r.stderr:
            break
    return r.stdout.split()


def wait_until(check, timeout=20.0):
    """The first true value check() gives within `timeout` seconds, else None. The scripts wait on
    what the program shows or writes, never a fixed time, so a busy machine only makes them slower."""
    end = time.time() + timeout
    while True:
        value = check()
        if value or time.time() >= end:
            return value or None
        time.sleep(0.1)


def program_state(program):
    """How a program a run started stands, for a failure's message: running, or how it ended
    with the end of what it wrote to a captured standard error."""
    ended = program.poll()
    if ended is None:
        return "ZepMain runs"
    told = program.stderr.read()[-3000:] if program.stderr else ""
    return f"ZepMain ended with {ended}" + (f": {told}" if told else "")


def wait_window(name, timeout=60.0):
    """The first visible window whose name matches: a sanitizer build on a busy machine can take
    most of a minute to show its first frame."""
    ids = wait_until(lambda: xdotool("search", "--onlyvisible", "--name", name), timeout)
    return ids[0] if ids else None


def visible():
    return set(xdotool("search", "--onlyvisible", "--name", "."))


def still_shown(window, title):
    """`window` while it exists, else the shown window whose title holds `title`, said on the
    output, so that a run whose window was made anew goes on with the new one (None when there is
    none)."""
    if subprocess.run(["xwininfo", "-id", str(window)], capture_output=True).returncode == 0:
        return window
    for w in sorted(visible(), key=int):
        if title in " ".join(xdotool("getwindowname", w)):
            print(f"note: window {hex(int(window))} is gone; going on with {hex(int(w))}, titled as it was", flush=True)
            return w
    return None


def floating_lists():
    """The floating window list's ids: it hides while the program is inactive and shows again when
    a click activates it, so it is never the window a step opened."""
    return set(xdotool("search", "--name", "^Window List$"))


def fresh_windows(before):
    """The windows shown now that were not in `before`, the floating window list apart."""
    return visible() - before - floating_lists()


def new_window(before, timeout=20.0):
    """A window that came up since `before` was taken (a dialog): found by being new, as a
    Japanese title reads differently to the tools in each locale."""
    fresh = wait_until(lambda: fresh_windows(before), timeout)
    return fresh.pop() if fresh else None


def new_window_named(before, name, timeout=20.0):
    """The window named `name` that came up since `before` was taken: a dialog among other windows
    that may come up beside it (a new frame's bars, shown by a timer on a busy machine)."""
    def named():
        for w in fresh_windows(before):
            if subprocess.run(["xdotool", "getwindowname", w], capture_output=True, text=True).stdout.strip() == name:
                return w
        return None
    return wait_until(named, timeout)


def gone(window, timeout=20.0):
    """Whether `window` has closed within the time."""
    return bool(wait_until(lambda: window not in visible(), timeout))


def top_levels():
    """The shown top-level windows, top to bottom (as xwininfo lists them): (id, xwininfo's fields)."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    out = []
    for line in tree.splitlines():
        parts = line.split()
        if not parts or not parts[0].startswith("0x"):
            continue
        info = subprocess.run(["xwininfo", "-id", parts[0]], capture_output=True, text=True).stdout
        if "IsViewable" in info:
            fields = dict(l.strip().split(":", 1) for l in info.splitlines() if ":" in l)
            fields["override"] = "Override Redirect State: yes" in info
            out.append((parts[0], fields))
    return out


def shown():
    """The ids of the shown top-level windows (pop-up menus among them, which have no usable name)."""
    return {window for window, _ in top_levels()}


def still_running(program):
    """What a program that should have ended is doing: the names of the windows shown and, where
    gdb is installed, the stack of each of its threads, for the failure's message."""
    names = []
    for window, _ in top_levels():
        name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout.strip()
        names.append(name or window)
    text = "windows shown: " + (", ".join(names) or "none")
    if shutil.which("gdb") and program.poll() is None:
        try:
            stacks = subprocess.run(["gdb", "-p", str(program.pid), "-batch", "-nx", "-ex", "thread apply all bt 30"],
                                    capture_output=True, text=True, timeout=120).stdout
            text += "\nthreads:\n" + "\n".join(l for l in stacks.splitlines() if l.startswith(("Thread", "#")))
        except subprocess.TimeoutExpired:
            text += "\n(gdb did not answer)"
    return text


def closed(windows, timeout=20.0):
    """Whether every one of `windows` (pop-up menus, say) has closed within the time."""
    return wait_until(lambda: not (shown() & set(windows)), timeout) is not None


def focus(window, timeout=20.0):
    """Gives `window` the keyboard and waits until it has it, so keys sent next reach it."""
    def has():
        xdotool("windowfocus", "--sync", window)
        return xdotool("getwindowfocus") == [window]
    return bool(wait_until(has, timeout))


def open_menu(window, key, timeout=20.0):
    """A menu of the bar opened from the keyboard: the ids of the windows it showed (empty when none
    came up); the keys sent next go to the open menu. The frame can drop the first key it gets
    just after a file dialog closed, so the key goes again while no menu has come up; but only
    once the program has handled the key sent before (`answers`), so that on a busy machine a
    second key never meets the menu the first one is still opening, and closes it."""
    end = time.time() + timeout
    before = shown()
    while time.time() < end:
        focus(window, max(0.1, end - time.time()))
        answers(window, max(0.1, end - time.time()))
        xdotool("key", key)
        answers(window, max(0.1, end - time.time()))
        menus = wait_until(lambda: shown() - before, min(5.0, max(0.1, end - time.time())))
        if menus:
            return menus
    return set()


def _open_for_writing(path):
    """Whether a process of ours holds `path` open for writing. A writer on a busy machine can stall
    mid-file for longer than any size check waits; only its close says the file is whole."""
    target = os.path.realpath(path)
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            fds = os.listdir(f"/proc/{pid}/fd")
        except OSError:
            continue
        for fd in fds:
            try:
                if os.readlink(f"/proc/{pid}/fd/{fd}") != target:
                    continue
                with open(f"/proc/{pid}/fdinfo/{fd}") as info:
                    flags = next(int(l.split()[1], 8) for l in info if l.startswith("flags:"))
            except (OSError, StopIteration, ValueError):
                continue
            if flags & (os.O_WRONLY | os.O_RDWR):
                return True
    return False


def file_written(path, timeout=20.0):
    """Whether the program wrote `path` within the time: it exists, its size holds and no process
    has it open for writing any more."""
    sizes = []

    def settled():
        sizes.append(os.path.getsize(path) if os.path.exists(path) else -1)
        return (len(sizes) > 2 and sizes[-1] >= 0 and sizes[-1] == sizes[-2] == sizes[-3]
                and not _open_for_writing(path))
    return bool(wait_until(settled, timeout))


def xwd_rows(xwd):
    """Width, height and RGB rows of an xwd window dump (24/32 bits, TrueColor)."""
    h = struct.unpack(">25I", xwd[:100])
    header_size, depth, width, height = h[0], h[3], h[4], h[5]
    byte_order, bpp, bpl = h[7], h[11], h[12]
    masks = h[14:17]
    ncolors = h[19]
    if bpp not in (24, 32):
        raise ValueError(f"unsupported xwd: {bpp} bits per pixel, depth {depth}")
    data = xwd[header_size + 12 * ncolors:]
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    step = bpp // 8
    rows = []
    if all(m == 0xFF << s and s % 8 == 0 for m, s in zip(masks, shifts)):
        # Each colour a whole byte of the pixel (the X server's usual layout): the channels are
        # taken out of each line by slicing, not pixel by pixel. A 24-bit big-endian pixel is the
        # low three bytes of its 32-bit value.
        if byte_order == 0:
            at = [s // 8 for s in shifts]
        else:
            at = [(step if step == 4 else 3) - 1 - s // 8 for s in shifts]
        for y in range(height):
            line = data[y * bpl:y * bpl + width * step]
            out = bytearray(width * 3)
            for c, i in enumerate(at):
                out[c::3] = line[i::step]
            rows.append(bytes(out))
        return width, height, rows
    fmt = "<I" if byte_order == 0 else ">I"
    for y in range(height):
        line = data[y * bpl:y * bpl + width * step]
        out = bytearray(b"\0")
        for x in range(width):
            px = line[x * step:x * step + step]
            v = struct.unpack(fmt, px if step == 4 else px + b"\0")[0]
            out += bytes(((v & m) >> s) & 0xFF for m, s in zip(masks, shifts))
        rows.append(bytes(out[1:]))
    return width, height, rows


def write_png(width, height, rows, png):
    raw = zlib.compress(b"".join(b"\0" + r for r in rows), 6)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(png, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", raw) + chunk(b"IEND", b""))


def xwd_to_png(xwd, png):
    write_png(*xwd_rows(xwd), png)


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def _xlib():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XDefaultScreen.argtypes = [ctypes.c_void_p]
    xlib.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XGetImage.restype = ctypes.POINTER(_XImage)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                               ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XSetErrorHandler.argtypes = [_X_ERROR_TYPE]
    xlib.XSetErrorHandler.restype = ctypes.c_void_p
    xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XPending.argtypes = [ctypes.c_void_p]
    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
    return xlib


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]


# X errors (a window that closed meanwhile) are answered here instead of by Xlib's default
# handler, which would end the script.
_X_ERROR_TYPE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_X_ERROR_HANDLER = _X_ERROR_TYPE(lambda display, error: 0)
_pings = 0


def answers(window, timeout=20.0):
    """Whether the program that owns `window` has come round to its events within the time: a
    _NET_WM_PING sent to the window comes back to the root window once the program's event loop
    has read what reached it before (the keys sent so far), so a key sent next meets the program
    ready for it. `window` may be several windows of the program: a ping goes to each and the
    first answer counts (one that closed meanwhile never answers)."""
    global _pings
    windows = [window] if isinstance(window, (str, int)) else list(window)
    xlib = _xlib()
    xlib.XSetErrorHandler(_X_ERROR_HANDLER)
    display = xlib.XOpenDisplay(None)
    if not display:
        return False
    try:
        root = xlib.XDefaultRootWindow(display)
        xlib.XSelectInput(display, root, 1 << 17)  # StructureNotifyMask: where the answer goes
        protocols = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        ping = xlib.XInternAtom(display, b"_NET_WM_PING", 0)
        tokens = set()
        for each in windows:
            each = int(each, 0) if isinstance(each, str) else int(each)  # xwininfo's are in hex
            _pings += 1
            token = (os.getpid() << 16) + _pings
            tokens.add(token)
            event = _XEvent()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = each
            event.xclient.message_type = protocols
            event.xclient.format = 32
            event.xclient.data[:] = [ping, 0, each, token, 0]
            xlib.XSendEvent(display, each, 0, 0, ctypes.byref(event))
        xlib.XFlush(display)
        end = time.time() + timeout
        got = _XEvent()
        while True:
            while xlib.XPending(display):
                xlib.XNextEvent(display, ctypes.byref(got))
                if got.type == 33 and got.xclient.window == root and got.xclient.data[3] in tokens:
                    return True
            left = end - time.time()
            if left <= 0:
                return False
            select.select([xlib.XConnectionNumber(display)], [], [], min(left, 0.1))
    finally:
        xlib.XCloseDisplay(display)


def settled(window=None, timeout=20.0):
    """Whether the program has handled the input sent so far, and what that input posted to
    itself (a repaint among it), within the time: two pings answered one after the other. The
    toolkit reads a ping with the input that came before it in one pass and hands that input to
    its windows after the pass, so the first answer says the input was read; the second, sent
    after it, comes round once the input was handled and the events it posted were sent.
    The pings go to `window` (one or several) and to every window shown, the first answer
    counting: a run has one program on its display, and a window the input closed never
    answers. Work the program puts off to a timer is not covered: wait on what it shows."""
    windows = visible() | ({window} if isinstance(window, (str, int)) else set(window or ()))
    windows = windows or set(shown())
    end = time.time() + timeout
    return answers(windows, timeout) and answers(windows, max(0.1, end - time.time()))


# The time, place and button of the last click (click).
_last_click = (0.0, None)
# The toolkit takes a second press of a button within this time and a few pixels of the first as
# a double click, whatever came between (its interval is 400 ms).
_DOUBLE_CLICK = (0.5, 8)


def click(x, y, button="1", window=None, repeat=1):
    """A click at a screen point (`repeat` 2 a double click), returned once the program handled it
    (settled, `window` as there). A single click where the last one went is made only once the
    toolkit can no longer take the two for a double click."""
    global _last_click
    then, where = _last_click
    if repeat == 1 and where and where[2] == button and abs(where[0] - x) <= _DOUBLE_CLICK[1] \
            and abs(where[1] - y) <= _DOUBLE_CLICK[1]:
        time.sleep(max(0.0, then + _DOUBLE_CLICK[0] - time.time()))
    xdotool("mousemove", "--sync", str(x), str(y))
    if repeat > 1:
        xdotool("click", "--repeat", str(repeat), "--delay", "80", button)
    else:
        xdotool("click", button)
    _last_click = (time.time(), (x, y, button))
    return settled(window)


def on_screen(window, x, y):
    """The screen point of a point given from a window's corner."""
    info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True).stdout
    fields = dict(l.strip().split(":", 1) for l in info.splitlines() if ":" in l)
    return int(fields["Absolute upper-left X"]) + x, int(fields["Absolute upper-left Y"]) + y


def window_click(window, x, y, button="1", repeat=1):
    """click at a point given from a window's corner."""
    return click(*on_screen(window, x, y), button, window, repeat)


def drag(start, end, window=None, steps=6, button="1"):
    """A drag with the button from a screen point to another in `steps` moves, each handled by the
    program before the next (as a hand's drag, which the program sees move by move), the button
    released over `end`."""
    xdotool("mousemove", "--sync", str(start[0]), str(start[1]))
    xdotool("mousedown", button)
    settled(window)
    for i in range(1, steps + 1):
        xdotool("mousemove", str(start[0] + (end[0] - start[0]) * i // steps),
                str(start[1] + (end[1] - start[1]) * i // steps))
        settled(window)
    xdotool("mouseup", button)
    return settled(window)


def press(window, *keys):
    """Each key to `window`, raised and given the keyboard first (and drawn where it was covered),
    handled before the next goes."""
    xdotool("windowraise", window)
    focus(window)
    settled(window)
    for k in keys:
        xdotool("key", k)
        settled(window)


def popups(action, timeout=10.0):
    """The windows (a pop-up menu) that `action` (a click, say) brought up, once shown: an empty
    set when none came within the time."""
    before = shown()
    action()
    return wait_until(lambda: shown() - before, timeout) or set()


def screen_area(x=0, y=0, w=None, h=None):
    """The RGB rows the X server shows in a rectangle of the screen (the whole screen by default),
    read from the root window with GetImage. xwd is no judge here: it dumps pop-up menus and some
    top-level windows black although the server shows them."""
    xlib = _xlib()
    display = xlib.XOpenDisplay(None)
    if not display:
        raise RuntimeError("no X display")
    try:
        screen = xlib.XDefaultScreen(display)
        w = xlib.XDisplayWidth(display, screen) - x if w is None else w
        h = xlib.XDisplayHeight(display, screen) - y if h is None else h
        image = xlib.XGetImage(display, xlib.XDefaultRootWindow(display), x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise RuntimeError("GetImage refused")
        img = image.contents
        if img.bits_per_pixel != 32 or img.byte_order != 0:
            raise RuntimeError(f"unexpected image: {img.bits_per_pixel} bits, byte order {img.byte_order}")
        raw = ctypes.string_at(img.data, img.bytes_per_line * h)
        rows = []
        for j in range(h):
            line = raw[j * img.bytes_per_line:j * img.bytes_per_line + 4 * w]
            out = bytearray(3 * w)
            out[0::3], out[1::3], out[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(bytes(out))
        return rows
    finally:
        xlib.XCloseDisplay(display)


def window_area(window):
    """What the X server shows of a top-level window (it lies on top, as a dialog does): its rows
    from the screen, clipped to it. Its place is xwininfo's absolute one: under a window manager
    that frames windows, xdotool's geometry is off by the frame."""
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, check=True).stdout
    g = dict((k.strip(), v.strip()) for k, _, v in (line.partition(":") for line in info.splitlines()))
    x, y = int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"])
    w, h = int(g["Width"]), int(g["Height"])
    screen = screen_area()
    x0, y0 = max(x, 0), max(y, 0)
    x1, y1 = min(x + w, len(screen[0]) // 3), min(y + h, len(screen))
    return x1 - x0, y1 - y0, [r[3 * x0:3 * x1] for r in screen[y0:y1]]


def drawn_area(window, timeout=20.0):
    """window_area once the window shows something other than black (a dialog or editor that just
    came up has drawn), else what it shows at the end of the time."""
    return wait_until(lambda: (lambda a: None if _left_black(a[2], 0, 0, a[0], a[1]) else a)(window_area(window)),
                      timeout) or window_area(window)


def screen_with_popups(png):
    """The screen as the X server shows it, pop-up menus and every top-level window included."""
    rows = screen_area()
    write_png(len(rows[0]) // 3 if rows else 0, len(rows), rows, png)


def private_session(zepmain, modules=(), japanese=False):
    """A folder of its own (runtime, data, profile) and the environment that uses it, with the
    engine core and the audio drivers registered as scripts/run.sh does: ZepMain brings them up
    on the null devices (there is no sound server here). `modules` (paths under ZepMain's folder)
    are registered too; `japanese` gives the program the Japanese interface and code page."""
    work = tempfile.mkdtemp(prefix="zep_xvfb_")
    os.chmod(work, 0o700)
    bindir = os.path.dirname(os.path.abspath(zepmain))
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=work, XDG_DATA_HOME=os.path.join(work, "data"),
               ZEP_REGISTRY_DIR=os.path.join(work, "reg"), ZEP_BIN_DIR=bindir)
    if japanese:
        env["ZEP_UI_LANG"] = "ja"
        env["ZEP_ACP"] = "932"
    for module in ("EngineHub.so", "zepasio.so") + tuple(modules):
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    return work, env


def end_session(program, work):
    """The program killed when it is still running, and the session's folder removed."""
    if program.poll() is None:
        program.kill()
        program.wait()
    shutil.rmtree(work, ignore_errors=True)


# JACK server names shared with the C++ tests (platform/media/asio/tests/JackServer.h). The system
# keeps only eight server entries, and one left by a server that died without leaving is taken
# back only by a server of the same name: the tests reuse one set of names, never fresh ones, and
# the set holds every name they ever gave a server, so that a name's new server reclaims its entry.
JACK_NAMES = [f"zeptest-{k}" for k in range(6)] + [f"zepbars-{k}" for k in range(6)]


def _jack_name_lock(name):
    """A descriptor holding the lock of a JACK server name among this machine's tests, or None
    when another test holds it. The server inherits it, so the name stays taken exactly while
    that server runs, however it ends."""
    folder = os.path.join(os.environ.get("TMPDIR") or "/tmp", f"zep-jack-{os.getuid()}")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    fd = os.open(os.path.join(folder, name + ".lock"), os.O_RDWR | os.O_CREAT, 0o600)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        os.close(fd)
        return None
    return fd


def _jack_client_lock(name):
    """A descriptor holding, among this machine's processes, the lock of a JACK client name that
    the program's own clients take while they open (platform/media/JackClientOpen.h). A client's
    notification socket is named by the client alone for every server of the user: two opens of
    one name at once, each on a server of its own, take each other's socket and one fails."""
    folder = os.path.join(os.environ.get("TMPDIR") or "/tmp", f"zep-jack-{os.getuid()}")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    fd = os.open(os.path.join(folder, f"client-{name}.lock"), os.O_RDWR | os.O_CREAT, 0o600)
    fcntl.flock(fd, fcntl.LOCK_EX)
    return fd


@contextlib.contextmanager
def jack_name_held(name):
    """The lock of a JACK client name held for the block: a tool that keeps running (jack_rec's
    "jackrec") is started inside it and waited for until its client is there."""
    lock = _jack_client_lock(name)
    try:
        yield
    finally:
        os.close(lock)


# The client names JACK's command-line tools open (the others are locked by the tool's name, which
# only these scripts run).
_JACK_TOOL_CLIENTS = {"jack_lsp": "lsp"}


def jack_run(args, env, **kwargs):
    """subprocess.run of one of JACK's command-line tools (jack_lsp, say) under the lock of its
    client's name, so that a test beside this one running the same tool meets no open of ours."""
    tool = os.path.basename(args[0])
    lock = _jack_client_lock(_JACK_TOOL_CLIENTS.get(tool, tool))
    try:
        return subprocess.run(args, env=env, **kwargs)
    finally:
        os.close(lock)


def _jack_answers(env):
    return jack_run(["jack_lsp"], env, capture_output=True).returncode == 0


def _end_with_parent():
    # The server ends with the script, also when the script is killed at its time limit.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


# The servers this run started, whose own logs a failed run prints (report).
_jack_servers = []
# What ZepMain wrote on its standard error before end_jack_session ended it, for the same report.
_program_errors = []


def start_jack(env, period=256, timeout=60.0):
    """A private `jackd -d dummy` at 48 kHz and the period under a name no other test holds: (name,
    process), or (None, None) when none came up within the time (every name held meanwhile). The
    process's `log` holds what the server wrote."""
    end = time.time() + timeout
    while time.time() < end:
        for name in JACK_NAMES:
            lock = _jack_name_lock(name)
            if lock is None:
                continue
            probe = dict(env, JACK_DEFAULT_SERVER=name, JACK_NO_START_SERVER="1", JACK_NO_AUDIO_RESERVATION="1")
            try:
                if _jack_answers(probe):
                    continue  # a server without the lock: the user's own, say
                log = tempfile.TemporaryFile()
                # Synchronous (-S), as the C++ tests' servers: a client late on a busy machine
                # makes its cycle late instead of losing what its input port held in it.
                server = subprocess.Popen(["jackd", "-S", "-n", name, "-d", "dummy", "-r", "48000", "-p", str(period)],
                                          env=probe, stdout=log, stderr=subprocess.STDOUT,
                                          pass_fds=(lock,), preexec_fn=_end_with_parent)
                server.log = log
            finally:
                os.close(lock)
            for _ in range(100):
                if _jack_answers(probe):
                    _jack_servers.append(server)
                    return name, server
                if server.poll() is not None:
                    break
                time.sleep(0.1)
            server.kill()
            server.wait()
        time.sleep(0.5)
    return None, None


def midi_dump(env, work):
    """The tree's recorder (zepmidirec, beside ZepMain) on the port "zepdump:input" of the JACK
    server env names, writing every event it hears as a line "<frame>: <hex bytes>" (however many
    come in one cycle): (process, file), or (None, file) when it did not come up. It is up once it
    says so: the server runs its cycles, so what is sent to its port from then on is heard."""
    recorder = os.path.join(env["ZEP_BIN_DIR"], "zepmidirec")
    if not os.access(recorder, os.X_OK):
        missing(recorder + " (built with the tree)")
    dump_file = os.path.join(work, "dump.txt")
    dump = subprocess.Popen([recorder, "zepdump", dump_file], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, preexec_fn=_end_with_parent)
    # The recorder ends by itself within a minute when the server does not take it in.
    ready, _, _ = select.select([dump.stdout], [], [], 90.0)
    if not ready or dump.stdout.readline().strip() != b"ready":
        if dump.poll() is None:
            dump.kill()
        dump.wait()
        print("the MIDI recorder did not come up:", _unread(dump.stderr))
        return None, dump_file
    return dump, dump_file


def dump_xruns(dump_file):
    """The server's missed cycles the recorder of midi_dump has written so far (its last line
    "# xruns N"): a stretch with one may have lost what a late client sent in it."""
    count = 0
    if os.path.exists(dump_file):
        with open(dump_file) as f:
            for line in f:
                if line.startswith("# xruns "):
                    count = int(line.split()[2])
    return count


def midi_monitor(env, work):
    """A private dummy JACK server with the recorder of midi_dump on its port "zepdump:input",
    which the session's MIDI out 0 is set to (env then names that server): (server, recorder
    process or None when its port did not come up, dump file), or Nones without a server."""
    name, server = start_jack(env)
    if not name:
        return None, None, None
    env["JACK_DEFAULT_SERVER"] = name
    env["JACK_NO_START_SERVER"] = "1"
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    dump, dump_file = midi_dump(env, work)
    midi_out_to_recorder(env)
    return server, dump, dump_file


def midi_out_to_recorder(env):
    """The session's profile sets MIDI out 0 to the recorder's port "zepdump:input"."""
    os.makedirs(env["ZEP_REGISTRY_DIR"], exist_ok=True)
    with open(os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg"), "a") as f:
        f.write("REGEDIT4\n\n"
                "[HKEY_CURRENT_USER\\Software\\VELTRA\\MERLUNE\\MIDI Setup]\n"
                '"Out"=dword:00000001\n\n'
                "[HKEY_CURRENT_USER\\Software\\VELTRA\\MERLUNE\\MIDI Setup\\Out Driver]\n"
                '"0"="zepdump:input"\n\n')


def start_on_song(zepmain, env, work, csv, name):
    """ZepMain started on a song csvmidi makes of `csv` as `name` in the work folder: (the
    program, its frame titled by the file once drawn, or None when none came)."""
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(csv)
    song = os.path.join(work, name)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    frame = wait_window(name)
    if frame:
        painted(frame)
    return program, frame


def end_jack_session(program, peers, work, may_have_ended=False):
    """ZepMain (when started) and the peers (a JACK session's server and clients; none for a run
    without one) ended, in that order, the session's folder removed: a failure when the program had
    ended by itself (or, with `may_have_ended`, ended with a failure). A peer that reads commands
    from our pipe (fluidsynth's shell) gets its input closed and is asked to end first."""
    failures = []
    if program is not None:
        if program.poll() is not None and (not may_have_ended or program.returncode != 0):
            failures.append(f"ZepMain ended with {program.returncode}: {program.stderr.read()[-3000:]}")
        elif program.poll() is None:
            program.kill()
            program.wait()
            _program_errors.append(_unread(program.stderr))
    for proc in peers:
        if proc is None or proc.poll() is not None:
            continue
        if proc.stdin:
            proc.stdin.close()
            proc.terminate()
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    shutil.rmtree(work, ignore_errors=True)
    return failures


def _unread(stream, limit=3000):
    """The end of what a pipe holds now, without waiting: a child of the program may keep it open."""
    if stream is None:
        return ""
    os.set_blocking(stream.fileno(), False)
    try:
        text = stream.read() or ""
    except (OSError, TypeError):
        text = ""
    if isinstance(text, bytes):
        text = text.decode(errors="replace")
    return text[-limit:]


def _server_log(server, limit=3000):
    log = getattr(server, "log", None)
    if log is None:
        return ""
    log.seek(0)
    return log.read().decode(errors="replace")[-limit:]


def report(problems):
    """Each problem printed, then, when there were any, what the JACK servers and ZepMain wrote;
    the exit status of a run that had any is 1."""
    for p in problems:
        print("FAILED:", p)
    if problems:
        for server in _jack_servers:
            print(f"--- the JACK server's log (exit {server.poll()}):\n{_server_log(server)}")
        for text in _program_errors:
            if text.strip():
                print(f"--- ZepMain's standard error:\n{text}")
    sys.exit(1 if problems else 0)


def _left_black(rows, x, y, w, h):
    """Whether a dump holds nothing of a window: a grid of its pixels all black."""
    for j in range(y + h // 10, y + h, max(1, h // 5)):
        for i in range(x + w // 10, x + w, max(1, w // 5)):
            if 0 <= j < len(rows) and 0 <= i * 3 < len(rows[j]) and rows[j][i * 3:i * 3 + 3] != b"\0\0\0":
                return False
    return True


def window_dump(window, check=False):
    """The xwd dump of `window`, or of the whole screen for "root" (empty when it cannot be had).
    xwd reads the attributes of every
    window of the display to find the visuals under the one it dumps, so a window destroyed during
    the dump (a dialog or an editor closing) ends it with BadWindow: it is dumped again. With
    `check`, a dump that still fails raises, as a failed command does."""
    for _ in range(10):
        which = ["-root"] if window == "root" else ["-id", str(window)]
        r = subprocess.run(["xwd", *which, "-silent"], capture_output=True)
        if r.returncode == 0 or b"X Error" not in r.stderr:
            break
    if check and r.returncode:
        raise subprocess.CalledProcessError(r.returncode, r.args, r.stdout, r.stderr)
    return r.stdout


def painted(window, timeout=60.0):
    """Whether `window` shows something other than black within the time (it has drawn). A program
    under a sanitizer on a loaded machine can take most of a minute over its first frame."""
    def drawn():
        dump = window_dump(window)
        if not dump:
            return False
        w, h, rows = xwd_rows(dump)
        return not _left_black(rows, 0, 0, w, h)
    return bool(wait_until(drawn, timeout))


def screenshot(png):
    screen_with_popups(png)
    print("screenshot:", png)


def quit_from_menu(window, timeout=20.0):
    """File > Exit from the keyboard: whether the File menu opened and closed on the key (the
    program may still be ending, or asking to save)."""
    menus = open_menu(window, "alt+f", timeout)
    if not menus:
        return False
    xdotool("key", "x")
    return closed(menus, timeout)


def top_level_of(window):
    """The root's child that holds `window`: the window itself, or the frame a window manager
    put it in."""
    current = int(window)
    while True:
        tree = subprocess.run(["xwininfo", "-id", str(current), "-children"], capture_output=True, text=True).stdout
        parent = next((l.split(":", 1)[1].split()[0] for l in tree.splitlines() if "Parent window id" in l), None)
        if parent is None or "(the root window)" in tree.split("Parent window id", 1)[1].splitlines()[0]:
            return current
        current = int(parent, 16)


def stacked_above(window, others):
    """Whether the X server stacks `window` above each of `others` (those shown), with or without
    a window manager, read after the program has handled what came before."""
    answers(window, 5.0)
    order = [int(w, 16) for w, _ in top_levels()]  # the topmost first
    mine = top_level_of(window)
    if mine not in order:
        return False
    tops = [top_level_of(o) for o in others]
    return all(o not in order or order.index(o) > order.index(mine) for o in tops)


def over(window, others, timeout=20.0):
    """Raises `window` (there is no window manager to do it) until the X server stacks it above
    each of `others`, checked after the program has handled what came before: a window the
    program raises a moment later (the frame, once a dialog over it has gone) would take the
    pointer's presses and drags meant for this one."""
    def above():
        answers(window, 5.0)
        xdotool("windowraise", window)
        return stacked_above(window, others)
    return bool(wait_until(above, timeout))


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    require("csvmidi", "xdotool", "xwd", "xwininfo")
    work, env = private_session(zepmain)
    for name in ("three tracks.mid", "second.mid"):
        with open(os.path.join(work, "song.csv"), "w") as f:
            f.write(CSV.replace('"Piano"', '"Lead"') if name == "second.mid" else CSV)
        subprocess.run(["csvmidi", os.path.join(work, "song.csv"), os.path.join(work, name)], check=True)
    first = subprocess.Popen([zepmain, os.path.join(work, "three tracks.mid")], env=env, stderr=subprocess.PIPE, text=True)
    failures = []
    try:
        frame = wait_window("three tracks.mid")
        if not frame:
            failures.append("no frame titled by the file")
            return failures
        painted(frame)
        os.makedirs(shots, exist_ok=True)
        screenshot(os.path.join(shots, "zepmain_song.png"))

        # The Edit, Insert (tracks), View (the transport bars) and Setup menus open from the
        # keyboard; Ctrl+Insert inserts a track through the program's default shortcut keys.
        for key, name in (("alt+e", "edit"), ("alt+i", "insert"), ("alt+v", "view"), ("alt+s", "setup")):
            menus = open_menu(frame, key)
            if not menus:
                failures.append(f"{key} opened no menu")
            screen_with_popups(os.path.join(shots, f"zepmain_menu_{name}.png"))
            xdotool("key", "Escape")
            closed(menus)
            xdotool("key", "Escape")
        focus(frame)
        xdotool("key", "ctrl+Insert")
        screenshot(os.path.join(shots, "zepmain_inserted_track.png"))
        xdotool("key", "ctrl+z")  # undone: the song is as loaded again

        second = subprocess.run([zepmain, os.path.join(work, "second.mid")], env=env, timeout=30)
        if second.returncode != 0:
            failures.append(f"the second copy ended with {second.returncode}")
        if not wait_window("second.mid"):
            failures.append("the first copy did not open the handed-over file")
        if first.poll() is not None:
            failures.append("the first copy ended")
        screenshot(os.path.join(shots, "zepmain_handover.png"))

        if not quit_from_menu(wait_window("second.mid")):
            failures.append("the File menu did not open, or did not close on Exit's key")
        try:
            # The end under the sanitizers on a busy machine: the engine's devices closed, the
            # profile written and the leak check's scan of the process.
            code = first.wait(timeout=60)
            if code != 0:
                failures.append(f"quit ended with {code}")
        except subprocess.TimeoutExpired:
            failures.append("File > Exit did not end the program within 60 s; " + still_running(first))
        # Shut-down saved what the engine's devices gave: the MIDI ports' identities and the
        # audio set-up that opened.
        with open(os.path.join(work, "reg", "user.reg")) as f:
            profile = f.read()
        for text in ("MidiPortGuid", '"Loopback MIDI 1"', "Audio Setup", '"MME Out Device"'):
            if text not in profile:
                failures.append(f"the profile lacks {text} after quit")
        err = first.stderr.read() if first.poll() is not None else ""
        if "no engine core" in err or "Unable to find" in err:
            failures.append("the engine did not come up: " + err)

        # A file that is no song: the reason is given and a new song opens instead.
        bad = os.path.join(work, "notes.mid")
        with open(bad, "w") as f:
            f.write("these are words, not a song\n")
        third = subprocess.Popen([zepmain, bad], env=env, stderr=subprocess.PIPE, text=True)
        box = wait_window("^Zep$", 20)
        if not box:
            failures.append("no message box for a file that is no song")
        for _ in range(3):  # the file's own message, then the start-up's
            if not box:
                break
            focus(box)
            xdotool("key", "Return")
            gone(box)
            # The next message, or the new song when none is left.
            shown = wait_until(lambda: xdotool("search", "--onlyvisible", "--name", "^Zep$") or
                               (xdotool("search", "--onlyvisible", "--name", "Song") and [None]))
            box = shown[0] if shown else None
        song = wait_window("Song", 20)
        if not song:
            failures.append("no new song after the bad file")
        else:
            quit_from_menu(song)
        try:
            third.wait(timeout=20)
        except subprocess.TimeoutExpired:
            third.kill()
            failures.append("the copy started with a bad file did not end")
        err = third.stderr.read()
        if "notes.mid" not in err:
            failures.append("no line on the terminal about the bad file: " + err)
    finally:
        if first.poll() is None:
            first.kill()
            first.wait()
        shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)

