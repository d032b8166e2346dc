#!/usr/bin/env python3
"""ZepMain's bars on a private X server (run under testing/xvfb.sh): the main tool bar and the grid bar
dragged off the frame by their grippers float where they were dropped, and the draw/edit bar
floats on a double click; after File > Exit and a new start all three float at the places they
were left. Screenshots of both runs are saved.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zepmain_xvfb import (missing, painted, private_session, quit_from_menu, screenshot, wait_until,  # noqa: E402
                          wait_window, xdotool)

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


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    for tool in ("xdotool", "xwd"):
        if not shutil.which(tool):
            missing(tool)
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
