#!/usr/bin/env python3
"""ZepMain's bars on a private X server (run under testing/xvfb.sh): the main tool bar and the grid bar
dragged off the frame by their grippers float where they were dropped, and the draw/edit bar
floats on a double click; after File > Exit and a new start all three float at the places they
were left. Then, on a private `jackd -d dummy` chosen as the audio device in the stored settings
(Setup > Audio's driver, its rate and channels), a played song makes the status bar's CPU pane
show a figure above 0 % (the peak load, which the engine's "show" key selects). Screenshots of the runs are saved.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zepmain_xvfb import (require, painted, private_session, quit_from_menu, screen_area, screenshot,  # noqa: E402
                          jack_run, start_jack, wait_until, wait_window, xdotool)

# Where the first bar's gripper lies in the frame (below the menu bar, left of the buttons).
GRIPPER = (4, 31)


def geometry(window):
    out = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True).stdout
    fields = dict(l.strip().split(": ", 1) for l in out.splitlines() if ": " in l)
    x, y = fields["Position"].split(" ")[0].split(",")
    w, h = fields["Geometry"].split("x")
    return int(x), int(y), int(w), int(h)


def window_name(window):
    return subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout.strip()


def floating_frames(pid, frame):
    """The visible windows of the program other than its song frame and the window list, by place."""
    return sorted(geometry(w) for w in xdotool("search", "--onlyvisible", "--pid", str(pid))
                  if w != frame and window_name(w) != "Window List")


def start(zepmain, env):
    program = subprocess.Popen([zepmain], env=env, stderr=subprocess.DEVNULL)
    frame = wait_window("Song1")
    if frame:
        painted(frame)
    return program, frame


def floating_count(pid, frame, count):
    """The floating frames once there are `count` of them (or what there is after the wait)."""
    wait_until(lambda: len(floating_frames(pid, frame)) == count)
    return floating_frames(pid, frame)


def finish(program, frame, failures, what):
    quit_from_menu(frame)
    try:
        if program.wait(timeout=20) != 0:
            failures.append(f"{what}: File > Exit ended with {program.returncode}")
    except subprocess.TimeoutExpired:
        failures.append(f"{what}: File > Exit did not end the program")


# The audio set-up a user makes in Setup > Audio for the JACK driver, as the profile keeps it.
AUDIO_SETUP = """REGEDIT4

[HKEY_CURRENT_USER\\Software\\VELTRA\\MERLUNE\\Audio Setup]
"I/O Mode"=dword:00000000
"Asio Device"="JACK Audio Driver"
"Asio In Ch Num"=dword:00000002
"Asio Out Ch Num"=dword:00000002
"Asio In ActiveCh0"=dword:00000003
"Asio Out ActiveCh0"=dword:00000003
"Sample Rate"=dword:0000bb80
"Mode"=dword:00000001
"""

CSV = """0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, End_track
2, 0, Start_track
2, 0, Note_on_c, 0, 60, 100
2, 38400, Note_off_c, 0, 60, 0
2, 38400, End_track
0, 0, End_of_file
"""


def cpu_pane(name):
    """The status bar's CPU pane of the song's frame as the screen shows it: the panes right of
    the stretching first one keep their widths, so the CPU pane starts 413 pixels left of the
    frame's right edge. The frame is looked up by its title each time, as the window layer may
    make its window anew while the program sets up (a window id can go stale)."""
    frame = wait_window(name, 10)
    if not frame:
        return None
    try:
        x, y, w, h = geometry(frame)
    except KeyError:
        return None
    return screen_area(x + w - 413 + 3, y + h - 18, 120, 14)


def load_run(zepmain, env, work, shots):
    """Space on a song over the JACK driver: the CPU pane leaves its "0 %" within a few seconds."""
    require("jackd", "jack_lsp", "csvmidi")
    env = dict(env, JACK_NO_AUDIO_RESERVATION="1")
    env.pop("JACK_NO_START_SERVER", None)
    # A short period, and the pane set (the engine's "show" key) to the peak share of a cycle
    # since its last read rather than the average: a one-note song takes well under 1 % of a
    # fast machine's time on average, which the pane rightly shows as "0 %", while the longest
    # of a few thousand cycles reaches a whole per cent.
    name, server = start_jack(env, period=16)
    if not name:
        return ["no JACK server came up"]
    env["JACK_DEFAULT_SERVER"] = name
    env["JACK_NO_START_SERVER"] = "1"
    with open(os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg"), "a") as f:
        f.write(AUDIO_SETUP)
    with open(os.path.join(env["ZEP_REGISTRY_DIR"], "merluneaudio.ini"), "w") as f:
        f.write("[debug]\nshow=1\n")
    with open(os.path.join(work, "load.csv"), "w") as f:
        f.write(CSV)
    song = os.path.join(work, "load.mid")
    subprocess.run(["csvmidi", os.path.join(work, "load.csv"), song], check=True)
    failures = []
    errors = os.path.join(work, "load_errors.txt")
    with open(errors, "w") as err:
        program = subprocess.Popen([zepmain, song], env=env, stderr=err)
    try:
        frame = wait_window("load.mid")
        if not frame:
            return ["no frame titled by the song"]
        painted(frame)
        connected = wait_until(lambda: "zep:out_1" in jack_run(["jack_lsp"], env, capture_output=True,
                                                                        text=True).stdout, 10)
        if not connected:
            failures.append("ZepMain made no ports on the JACK server")
        idle = wait_until(lambda: cpu_pane("load.mid"), 10)
        if idle is None:
            failures.append(f"the song's frame went away before it played (ZepMain's state: {program.poll()})")
        else:
            frame = wait_window("load.mid")
            xdotool("key", "--window", frame, "space")
            if not wait_until(lambda: cpu_pane("load.mid") not in (idle, None), 15):
                failures.append("the CPU pane kept its stopped figure while the song played")
            screenshot(os.path.join(shots, "zepmain_load_playing.png"))
            frame = wait_window("load.mid")
            xdotool("key", "--window", frame, "space")
            finish(program, frame, failures, "the JACK run")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        server.kill()
        server.wait()
        if failures:
            with open(errors) as err:
                print("ZepMain's error output in the JACK run:", err.read()[-4000:])
    return failures


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    require("xdotool", "xwd")
    os.makedirs(shots, exist_ok=True)
    work, env = private_session(zepmain)
    failures = []
    program = None
    try:
        program, frame = start(zepmain, env)
        if not frame:
            return ["no song frame"]
        fx, fy, fw, fh = geometry(frame)
        gx, gy = fx + GRIPPER[0], fy + GRIPPER[1]
        # Each bar that leaves the row gives its first place to the next one.
        drops = [(fx + 600, fy + fh + 70), (fx + fw + 40, fy + 150)]  # below and right of the frame
        for n, drop in enumerate(drops, 1):
            xdotool("mousemove", "--sync", str(gx), str(gy), "mousedown", "1", "sleep", "0.3", "mousemove", "--sync",
                    str(gx + 150), str(gy + 200), "sleep", "0.2", "mousemove", "--sync", str(drop[0]), str(drop[1]),
                    "sleep", "0.3", "mouseup", "1")
            floating = floating_count(program.pid, frame, n)
            near = [g for g in floating if abs(g[1] - drop[1]) < 60 and abs(g[0] - drop[0]) < 200]
            if len(floating) != n or not near:
                failures.append(f"dragged bar {n} does not float near {drop}: {floating}")
        xdotool("mousemove", "--sync", str(gx), str(gy), "click", "--repeat", "2", "--delay", "80", "1")
        left = floating_count(program.pid, frame, 3)
        if len(left) != 3:
            failures.append(f"the double-clicked bar does not float: {left}")
        screenshot(os.path.join(shots, "zepmain_bars_left.png"))
        finish(program, frame, failures, "first run")

        program, frame = start(zepmain, env)
        if not frame:
            return failures + ["no song frame after the new start"]
        back = floating_count(program.pid, frame, len(left))
        screenshot(os.path.join(shots, "zepmain_bars_restored.png"))
        if [g[:2] for g in back] != [g[:2] for g in left]:
            failures.append(f"the bars came back at {back}, they were left at {left}")
        finish(program, frame, failures, "second run")
        failures += load_run(zepmain, env, work, shots)
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for p in problems:
        print("FAILED:", p)
    sys.exit(1 if problems else 0)
