#!/usr/bin/env python3
"""The control section in ZepMain itself on a private X server (run under testing/xvfb.sh), its
module registered by zepregsvr: a song made by csvmidi opens in the piano roll, whose lower rows
are the section's lanes; with the pencil a line over the velocity lane sets the three notes'
velocities, the upper row is switched to controller 7 from its header's kind menu and a rising
line is penciled there; File > Save writes a MIDI file whose midicsv dump shows the velocities and
the Control_c 7 values; one undo takes the controller line away again.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../piano/tests"))
import piano_xvfb as p  # noqa: E402

z = p.z
LANE = (76, 78, 99)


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


def save(frame, song):
    before = os.path.getmtime(song)
    p.key(frame, "alt+f")
    z.xdotool("key", "s")
    for _ in range(50):
        if os.path.getmtime(song) != before:
            break
        time.sleep(0.2)
    time.sleep(0.5)
    return os.path.getmtime(song) != before


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    for tool in ("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo"):
        if not z.shutil.which(tool):
            z.missing(tool)
    work, env = z.private_session(zepmain)
    bindir = os.path.dirname(zepmain)
    for module in ("piano.so", "notepalette.so", "ControlLane.so"):
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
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
        time.sleep(1.5)
        block = None
        for _ in range(10):
            block = p.selected_block(frame)
            if block:
                break
            time.sleep(0.5)
        if not block:
            return ["the block is not drawn selected in the track window"]
        p.click(*block)
        piano = p.open_piano_from_view_menu(frame)
        if not piano:
            return ["View > Piano Roll opened no piano roll"]
        z.xdotool("windowsize", "--sync", piano, "1000", "700")
        origin = None
        for _ in range(20):
            time.sleep(0.5)
            origin = p.locate_pane(piano)
            if origin:
                break
        if not origin:
            z.screenshot(os.path.join(shots, "controllane_lost.png"))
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
        p.click(x0 + 216, y0 + 75)
        time.sleep(0.8)
        rows = []
        for _ in range(10):
            rows = lanes(piano, origin[0] - x0 + 330)
            if len(rows) >= 2:
                break
            time.sleep(0.5)
        p.window_shot(piano, os.path.join(shots, "controllane_opened.png"))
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
        p.click(header_x + 79, y0 + upper[0] + 26)
        time.sleep(0.5)
        z.screen_with_popups(os.path.join(shots, "controllane_kind_menu.png"))
        for k in ["Down", "Down", "Right"] + ["Down"] * 7 + ["Return"]:
            z.xdotool("key", k)
            time.sleep(0.2)
        time.sleep(0.8)
        bottom, top = y0 + upper[1] - 8, y0 + upper[0] + 8
        line = ((origin[0], bottom), (origin[0] + p.song_ticks(1920) // p.ZOOM, top))
        p.drag(*line)
        time.sleep(0.5)
        p.window_shot(piano, os.path.join(shots, "controllane_drawn.png"))

        # One undo takes the controller line away, the velocities stay (saving ends the
        # song's undo history, so the undo comes first).
        original = dump(song)
        p.key(piano, "ctrl+z")
        time.sleep(0.5)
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
        time.sleep(0.5)
        if not save(frame, song):
            return ["File > Save wrote no file the second time"]
        saved = dump(song)
        cc = controller(saved, 7)
        values = [value for _, value in cc]
        if len(cc) < 3 or values != sorted(values) or values[-1] < 100 or values[0] > 30:
            failures.append(f"the saved controller 7 line is {cc}")
        if velocities(saved) != v:
            failures.append(f"the velocities changed to {velocities(saved)} with the controller line")
    finally:
        failures += z.end_jack_session(program, (), work)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
