#!/usr/bin/env python3
"""The control section under ZepMain's drum editor on a private X server (run under
testing/xvfb.sh), its module registered by zepregsvr beside the drum editor: a kit song made by
csvmidi opens in View > Drum, whose section shows its velocity lane with one bar under each of
the three hits, each bar's value handle filled with its instrument's colour (the colour the editor
draws the hits in), the outlines in the lane's own colour. Screenshot: the drum window with the
lane.

Arguments: ZepMain, the screenshot folder, and "ja" for the Japanese run. A missing tool fails
under CI=true, else skips (77).
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "../../drum/tests"))
import controllane_e2e_xvfb as lanes  # noqa: E402
import drum_xvfb as drum_e2e  # noqa: E402

p, z = lanes.p, lanes.z
OWN_BAR = (255, 106, 0)


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    japanese = len(sys.argv) > 3 and sys.argv[3] == "ja"
    z.require("csvmidi", "xdotool", "xwd", "xwininfo")
    work, env = z.private_session(zepmain, ("drum.so", "notepalette.so", "ControlLane.so"), japanese)
    suffix = "_ja" if japanese else ""
    with open(os.path.join(env["ZEP_REGISTRY_DIR"], "user.reg"), "a") as f:
        f.write("REGEDIT4\n\n" + drum_e2e.WINDOW_SIZE)
    song = drum_e2e.write_song(work)
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    try:
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        _, window, problem = drum_e2e.open_on_block(frame)
        if problem:
            z.screenshot(os.path.join(shots, f"controllane_drum_not_opened{suffix}.png"))
            return [problem]
        z.xdotool("windowmove", "--sync", window, "0", "0")
        # The hits, and below the grid the bars in the same colour.
        drum_e2e.wait_hits(window, 4)
        x0, y0, _, _ = p.geometry(window)
        found = drum_e2e.locate_hits(window)
        rows = lanes.rows_of(window, found[0][0] - x0 + 200, 1) if found else []
        p.window_shot(window, os.path.join(shots, f"controllane_drum{suffix}.png"))
        if not rows:
            return ["the drum window shows no control section lane"]
        top, bottom = rows[-1]
        hits = [x - x0 for x, y in found if y - y0 < top]
        if len(hits) != 3:
            return [f"the drum grid shows the hits {hits}, not 3"]
        width, height, image = p.window_image(window)
        # Each bar's value handle filled with its instrument's colour, at its hit's start; the
        # bars' outlines keep the lane's own colour.
        # (read beside the second hit: the play line stands over the first)
        handle = next((y for y in range(top, bottom) if p.pixel(image, hits[1] + 1, y) == drum_e2e.HIT), None)
        # Runs of the colour on that row (a handle is centred on its hit), one a pixel or two
        # apart taken as one (the play line).
        handles, last = [], None
        for x in range(width if handle is not None else 0):
            if p.pixel(image, x, handle) == drum_e2e.HIT:
                if last is None or x - last > 3:
                    handles.append(x)
                last = x
        if len(handles) != 3 or any(abs(b - h) > 6 for b, h in zip(handles, hits)):
            failures.append(f"the velocity handles of the instrument's colour start at {handles}, the hits at {hits}")
        if not any(p.pixel(image, x, bottom - 4) == OWN_BAR for x in range(hits[0], hits[1])):
            failures.append("the first velocity bar's outline is not drawn in the lane's bar colour")
    finally:
        failures += z.end_jack_session(program, (), work, may_have_ended=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
