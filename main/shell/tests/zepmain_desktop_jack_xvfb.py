#!/usr/bin/env python3
"""ZepMain as a new user meets it on a desktop: a private X server (run under testing/xvfb.sh)
with a window manager (openbox), a private `jackd -d dummy -r 48000` named by JACK_DEFAULT_SERVER,
an empty home and profile and a runtime folder of its own, every built module registered as
scripts/run.sh registers them, and a csvmidi song. Setup > Audio opens on the JACK driver at
48 kHz (the first start chose it because the server answers); each editor opened from the View
menu in turn lies below the main frame's menu bar, inside the screen, without a menu row of the
host's above its page; Window > Tile Horizontally lays the main frame and the editors out in
rows, frame under frame; after File > New, the new song's Window menu makes the first song's
frame the active window; `kill -TERM` ends the program within 5 s with status 0, its JACK client
gone, and the profile keeps the JACK driver at 48 kHz. A screenshot of each step.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import glob
import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import zepmain_xvfb as z  # noqa: E402
from zepmain_xvfb import end_jack_session  # noqa: E402

# The View menu's editors by their place below its first item (the audio mixers' submenu), as
# their windows are titled.
EDITORS = [(1, "Piano Roll"), (2, "Phrasewise"), (3, "List"), (4, "Drum"), (5, "MIDI Mixer"), (6, "Staff"),
           (7, "Master Track")]
# The page size the piano roll, the list, the drum editor, the staff and the master track report
# on a first start: the frame's client area is that, with no menu row of the host's above it.
FIRST_START_PAGE = (500, 400)


def register_all(zepmain, env):
    """Every module beside ZepMain registered, as scripts/run.sh does (test modules answer 3)."""
    bindir = os.path.dirname(os.path.abspath(zepmain))
    for module in sorted(glob.glob(os.path.join(bindir, "*.so")) + glob.glob(os.path.join(bindir, "staff", "*.so"))):
        if os.path.basename(module).startswith("lib"):
            continue
        rc = subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", module], env=env).returncode
        if rc not in (0, 3):
            return f"zepregsvr {os.path.basename(module)} ended with {rc}"
    if os.path.exists(os.path.join(bindir, "EntryBank.so")):
        subprocess.run([os.path.join(bindir, "zepregkey"), "Software\\Veltra\\DatabaseManager",
                        "{9815CF9D-B24E-40E8-8450-9B63E8BF9C89}"], env=env, check=True)
    return None


def start_window_manager(env):
    """openbox on the test's display, once it manages windows (None when it did not come up)."""
    wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    managing = z.wait_until(lambda: "window id" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout, 30)
    if not managing:
        wm.kill()
        wm.wait()
        return None
    return wm


def desktop_session(zepmain):
    """A new user's desktop for ZepMain: a private session with an empty home, every module
    registered, openbox managing the display and a private JACK server at 48 kHz that the
    environment names: (work, env, window manager, server), or a problem's text when a part did
    not come up (what did come up is ended then)."""
    work, env = z.private_session(zepmain)
    env["HOME"] = os.path.join(work, "home")
    os.makedirs(env["HOME"])
    problem = register_all(zepmain, env)
    wm = server = None
    if not problem:
        wm = start_window_manager(env)
        problem = None if wm else "openbox did not come up"
    if not problem:
        name, server = z.start_jack(env)
        if name:
            env.update(JACK_DEFAULT_SERVER=name, JACK_NO_START_SERVER="1", JACK_NO_AUDIO_RESERVATION="1")
        else:
            problem = "no private JACK server came up"
    if problem:
        end_desktop(None, (work, env, wm, server))
        return problem
    return work, env, wm, server


def end_desktop(program, session):
    """The program (when still running), the JACK server and the window manager of a
    desktop_session ended and its folder removed."""
    work, _, wm, server = session
    end_jack_session(program if program is not None and program.poll() is None else None, [server], work)
    if wm is not None and wm.poll() is None:
        wm.terminate()
        wm.wait()


def open_audio_device_page(frame):
    """Setup > Audio > Device from the keyboard: the sheet's window once it shows (by the screen:
    xwd dumps a dialog black under the window manager), else None."""
    before = z.visible()
    z.open_menu(frame, "alt+s")
    for key in ("Down", "Right", "Return"):
        z.xdotool("key", "--delay", "60", key)
    sheet = z.new_window_named(before, "Audio")
    if sheet:
        z.drawn_area(sheet)
    return sheet


def cancel_sheet(sheet):
    """Escape on a sheet: whether it closed. Cancelling opens the song's audio client again, which
    takes a while on a loaded machine; a key that met the sheet before the window manager gave it
    the keyboard is pressed again once."""
    for _ in range(2):
        z.focus(sheet)
        z.xdotool("key", "Escape")
        if z.gone(sheet, 30):
            return True
    return False


def terminated(program, timeout):
    """SIGTERM to the program: None when it ended within `timeout` seconds with status 0, else
    what went wrong."""
    program.send_signal(signal.SIGTERM)
    try:
        code = program.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return f"SIGTERM did not end the program within {timeout} s"
    return None if code == 0 else f"SIGTERM ended the program with {code}: {program.stderr.read()[-2000:]}"


def frame_rect(window):
    """The window's outer rectangle on the screen, the manager's frame included: (x, y, w, h) and
    its client's (x, y, w, h); None when the tools cannot read them."""
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
    fields = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    try:
        cx, cy = int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])
        cw, ch = int(fields["Width"]), int(fields["Height"])
    except (KeyError, ValueError):
        return None
    extents = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], capture_output=True, text=True).stdout
    left = right = top = bottom = 0
    if "=" in extents:
        left, right, top, bottom = (int(v) for v in extents.split("=", 1)[1].split(","))
    return (cx - left, cy - top, cw + left + right, ch + top + bottom), (cx, cy, cw, ch)


def titled(windows, title):
    """The first of `windows` whose title holds `title`, else None."""
    for w in windows:
        if title in subprocess.run(["xdotool", "getwindowname", w], capture_output=True, text=True).stdout:
            return w
    return None


def screen_size():
    line = [l for l in subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout.splitlines()
            if "-geometry" in l]
    w, _, rest = line[0].split()[-1].partition("x")
    return int(w), int(rest.split("+")[0])


def jack_clients(env):
    ports = subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True).stdout.split()
    return {p.split(":")[0] for p in ports}


def saved_audio_setup(work):
    """The "Audio Setup" values the profile kept, as the registry file writes them."""
    values, inside = {}, False
    try:
        with open(os.path.join(work, "reg", "user.reg")) as f:
            for line in f:
                line = line.strip()
                if line.startswith("["):
                    inside = line.endswith("\\Audio Setup]")
                elif inside and "=" in line:
                    key, _, value = line.partition("=")
                    values[key.strip('"')] = value
    except OSError:
        pass
    return values


def active_window():
    """The window the window manager keeps active, as xdotool reads it (None when none)."""
    active = z.xdotool("getactivewindow")
    return active[0] if active else None


def window_menu_activates_the_first_song(frame):
    """File > New from `frame` (the first song's), then the Window menu's first song item from
    the new song's frame: the problems seen (the first frame not active afterwards)."""
    name = subprocess.run(["xdotool", "getwindowname", frame], capture_output=True, text=True).stdout.strip()
    z.focus(frame)
    before = z.visible()
    menus = z.open_menu(frame, "alt+f")
    if not menus:
        return ["the File menu did not open"]
    z.xdotool("key", "n")
    z.closed(menus)
    second = z.wait_until(lambda: titled(z.fresh_windows(before), "Song"), 60)
    if not second:
        return ["File > New opened no second song"]
    z.painted(second)
    if not z.wait_until(lambda: active_window() == second, 20):
        return [f"the new song's frame {second} is not the active window ({active_window()} is)"]
    menus = z.open_menu(second, "alt+w")
    if not menus:
        return ["the new song's Window menu did not open"]
    z.xdotool("key", "1")
    z.closed(menus)
    if not z.wait_until(lambda: active_window() == frame, 20):
        return [f"Window > 1 {name} left {active_window()} the active window, not the first song's frame {frame}"]
    return []


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwininfo", "xprop", "openbox", "jackd", "jack_lsp")
    os.makedirs(shots, exist_ok=True)
    session = desktop_session(zepmain)
    if isinstance(session, str):
        print(session)
        return 1
    work, env, _, _ = session
    failures = []
    program = None

    def shot(name):
        path = os.path.join(shots, f"desktop_{name}.png")
        z.screenshot(path)

    try:
        program, frame = z.start_on_song(zepmain, env, work, z.CSV, "desktop.mid")
        if not frame:
            failures.append("no main frame")
            return z.report(failures)
        if "zep" not in jack_clients(env):
            failures.append(f"the first start did not play through the JACK server: {sorted(jack_clients(env))}")
        shot("main")

        # Setup > Audio > Device: the JACK driver at the server's rate (read back from the profile
        # at the end, where the program keeps what it opened).
        sheet = open_audio_device_page(frame)
        if not sheet:
            failures.append("Setup > Audio > Device opened nothing")
        else:
            shot("audio_setup")
            if not cancel_sheet(sheet):
                failures.append("Escape did not close the audio set-up")

        outer, client = frame_rect(frame)
        main_client_top = client[1]
        width, height = screen_size()
        editors = []
        for downs, title in EDITORS:
            window = None
            # A key can meet a window still coming up (a slow build): the menu is asked again once.
            for _ in range(2):
                before = z.visible()
                z.open_menu(frame, "alt+v")
                for key in ("Down",) * downs + ("Return",):
                    z.xdotool("key", "--delay", "60", key)
                # A plug-in frame is titled "<name> : " (a progress window of the editor may share
                # the name).
                window = z.wait_until(lambda: titled(z.visible(), title + " :"), 60)
                if window:
                    break
                z.xdotool("key", "Escape")
            if not window:
                failures.append(f"View > {title} opened no window")
                continue
            z.painted(window)
            rects = frame_rect(window)
            if not rects:
                failures.append(f"{title}: no geometry")
                continue
            (x, y, w, h), (cx, cy, cw, ch) = rects
            editors.append((title, window))
            # Below the main frame's menu bar (its client area begins under it) and its first bar.
            if y < main_client_top + 24:
                failures.append(f"{title} at y {y} covers the main frame's menu bar (its client area begins at {main_client_top})")
            if x < 0 or y < 0 or x + w > width or y + h > height:
                failures.append(f"{title} at {x},{y} {w}x{h} leaves the {width}x{height} screen")
            if title in ("Piano Roll", "List", "Drum", "Staff", "Master Track") and (cw, ch) != FIRST_START_PAGE:
                failures.append(f"{title}'s client area is {cw}x{ch}, not its page's {FIRST_START_PAGE}: a menu row of its own?")
            shot(title.lower().replace(" ", "_"))

        # Window > Tile Horizontally: rows across the screen, each frame under the one before.
        z.focus(frame)
        z.open_menu(frame, "alt+w")
        z.xdotool("key", "--delay", "60", "h")
        titles = ["desktop.mid"] + [title + " :" for title, _ in editors]

        def rows():
            placed = []
            for title in titles:
                # By title each time: the window layer may make a window anew (its id goes stale).
                window = titled(z.visible(), title)
                r = frame_rect(window) if window else None
                if not r:
                    return None
                placed.append(("main frame" if title == "desktop.mid" else title.rstrip(" :"), r[0]))
            placed.sort(key=lambda p: p[1][1])
            for (_, a), (_, b) in zip(placed, placed[1:]):
                if a[1] + a[3] > b[1] + 1:
                    return None
            if any(r[0] > 1 or r[2] < width - 2 or r[1] < 0 or r[1] + r[3] > height + 1 for _, r in placed):
                return None
            return placed

        placed = z.wait_until(rows, 20)
        shot("tiled")
        if not placed:
            failures.append("Tile Horizontally gave no rows: " + "; ".join(
                f"{t} {frame_rect(w)[0] if w and frame_rect(w) else None}" for t, w in
                ((t, titled(z.visible(), t)) for t in titles)))
        elif placed[0][0] != "main frame":
            failures.append(f"the main frame is not the top row: {placed}")

        # File > New: a second song in a frame of its own, the active window. Window > "&1
        # desktop.mid" there brings the first song's frame forward as the active window, which
        # the keys reach: raised alone, it would leave the new song's frame taking them.
        failures += window_menu_activates_the_first_song(frame)
        shot("window_menu_song")

        # SIGTERM: the end File > Exit gives, without asking, within 5 s.
        ended = terminated(program, 5)
        if ended:
            failures.append(ended)
        if program.poll() is not None:
            if "zep" in jack_clients(env):
                failures.append("the program's JACK client stayed after SIGTERM")
            setup = saved_audio_setup(work)
            if setup.get("I/O Mode") != "dword:00000000" or setup.get("Asio Device") != '"JACK Audio Driver"':
                failures.append(f"the profile does not keep the JACK driver: {setup}")
            if setup.get("Sample Rate") != "dword:0000bb80":
                failures.append(f"the profile's rate is not the server's 48 kHz: {setup.get('Sample Rate')}")
        return z.report(failures)
    finally:
        end_desktop(program, session)


if __name__ == "__main__":
    sys.exit(main())
