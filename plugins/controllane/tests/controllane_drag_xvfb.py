#!/usr/bin/env python3
"""Events dragged from the lanes of one editor to the lanes of another, in ZepMain itself on a
private X server (run under testing/xvfb.sh) with the conductor-track and control sections
registered: a csvmidi-made song with a marker at measure 2 and a controller 7 event on its first
MIDI track opens; two piano rolls, one on each MIDI track's block, stand one above the other,
each showing its marker lane (its View menu) and controller 7 (key 4). With the mouse (xdotool)
the marker is dragged from the upper roll's marker lane to measure 3 of the lower one's, and the
controller point from the upper roll's lane, sideways and then down out of it, to the lower
roll's lane two measures further on; the upper roll's Insert menu opens the tempo page. File > Save As writes a MIDI file in which midicsv finds
the marker at both measures and the controller event on both tracks, the copy on the second
track where it was dropped, with its value.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../piano/tests"))
import piano_xvfb as p  # noqa: E402

z = p.z

CSV = """0, 0, Header, 1, 3, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, Time_signature, 4, 2, 24, 8
1, 1920, Marker_t, "Verse"
1, 1920, End_track
2, 0, Start_track
2, 0, Title_t, "Piano"
2, 0, Note_on_c, 0, 60, 90
2, 240, Note_off_c, 0, 60, 0
2, 480, Control_c, 0, 7, 100
2, 960, Note_on_c, 0, 62, 90
2, 1200, Note_off_c, 0, 62, 0
2, 3600, Note_on_c, 0, 64, 90
2, 3840, Note_off_c, 0, 64, 0
2, 3840, End_track
3, 0, Start_track
3, 0, Title_t, "Bass"
3, 0, Note_on_c, 1, 48, 90
3, 240, Note_off_c, 1, 48, 0
3, 1920, Note_on_c, 1, 45, 90
3, 2160, Note_off_c, 1, 45, 0
3, 3600, Note_on_c, 1, 43, 90
3, 3840, Note_off_c, 1, 43, 0
3, 3840, End_track
0, 0, End_of_file
"""
# Where things are in a roll 1280 pixels wide (window coordinates): song tick 0 at x 128, 8 song
# ticks (a file tick is two) a pixel; the marker lane's labels on row 77, controller 7's value
# 100 on row 300 of its lane; the View menu's Marker item.
TICK0_X, MARKER_Y, CC_Y, VIEW, MARKER_ITEM = 128, 77, 300, (73, 31), (97, 101)
# The Insert menu and its "Insert Tempo..." item.
INSERT, INSERT_TEMPO = (122, 31), (166, 95)
WHITE, SELECTED, LANE = (255, 255, 255), (0, 255, 213), (76, 78, 99)


def x_of(file_ticks):
    return TICK0_X + p.song_ticks(file_ticks) // p.ZOOM


def rows_of(path):
    """midicsv's rows of a file as field lists, times in ticks of 480 a quarter."""
    rows = subprocess.run(["midicsv", path], capture_output=True, text=True, check=True).stdout.splitlines()
    fields = [[x.strip() for x in r.split(",", 3)] for r in rows]
    division = next((int(f[3].split(",")[-1]) for f in fields if len(f) > 3 and f[2] == "Header"), 480)
    out = []
    for f in fields:
        if len(f) > 2 and f[1].isdigit():
            out.append([int(f[0]), int(f[1]) * 480 // division, f[2], f[3] if len(f) > 3 else ""])
    return out


def markers(rows):
    return sorted((t, text.strip('"')) for _, t, kind, text in rows if kind == "Marker_t")


def controllers(rows):
    """(track title, tick, value) of every controller 7 event."""
    titles = {track: text.strip('"') for track, _, kind, text in rows if kind == "Title_t"}
    out = []
    for track, t, kind, rest in rows:
        f = [x.strip() for x in rest.split(",")]
        if kind == "Control_c" and len(f) == 3 and int(f[1]) == 7:
            out.append((titles.get(track, str(track)), t, int(f[2])))
    return sorted(out)


def mouse_path(points):
    """The left button pressed at the first point, moved through the others, released at the last."""
    z.xdotool("mousemove", "--sync", str(points[0][0]), str(points[0][1]))
    z.xdotool("mousedown", "1")
    z.settled()
    for x, y in points[1:]:
        z.xdotool("mousemove", str(x), str(y))
        z.settled()
    z.xdotool("mouseup", "1")
    z.settled()


def shows(window, colours, x0, x1, y0, y1):
    """Whether a pixel of one of the colours lies in the window's rectangle."""
    _, _, image = p.window_image(window)
    return any(p.pixel(image, x, y) in colours for y in range(y0, y1) for x in range(x0, x1))


def open_roll(frame, block, before):
    """The block clicked in the track window and View > Piano Roll: the new roll's window."""
    p.key(frame)
    p.click(*block)
    z.open_menu(frame, "alt+v")
    z.xdotool("key", "Down")
    z.xdotool("key", "Return")
    return z.new_window(before, 20)


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo")
    work, env = z.private_session(zepmain, ("piano.so", "notepalette.so", "ControlLane.so", "CondTrack.so",
                                            "ZWDatabase.so"))
    song = os.path.join(work, "song.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
    try:
        frame = z.wait_window("song.mid")
        if not frame or not z.painted(frame):
            return ["no frame titled by the file drawn"]
        fx, fy, _, _ = p.geometry(frame)
        # The two blocks in the track window's rows, one track under the other.
        rolls = []
        for i, block in enumerate(((fx + 380, fy + 180), (fx + 380, fy + 257))):
            roll = open_roll(frame, block, z.visible())
            if not roll:
                return [f"View > Piano Roll opened no roll on the block of track {i + 1}"]
            z.xdotool("windowmove", "--sync", roll, "0", str(450 * i))
            z.xdotool("windowsize", "--sync", roll, "1280", "440")
            rolls.append(roll)
        for i, roll in enumerate(rolls):
            rx, ry, _, _ = p.geometry(roll)
            p.key(roll)
            p.click(rx + VIEW[0], ry + VIEW[1])
            z.screen_with_popups(os.path.join(shots, f"controllane_drag_view_menu_{i}.png"))
            p.click(rx + MARKER_ITEM[0], ry + MARKER_ITEM[1])
            p.key(roll, "4")
        upper, lower = rolls
        ux, uy, _, _ = p.geometry(upper)
        lx, ly, _, _ = p.geometry(lower)
        for roll in rolls:
            if not z.wait_until(lambda: shows(roll, (WHITE,), x_of(1920) + 2, x_of(1920) + 30, MARKER_Y - 5, MARKER_Y + 5), 20):
                p.window_shot(roll, os.path.join(shots, "controllane_drag_no_marker.png"))
                return ["View > Marker shows no \"Verse\" in a roll's marker lane"]
            if not z.wait_until(lambda: shows(roll, (LANE,), TICK0_X + 10, TICK0_X + 40, CC_Y - 20, CC_Y + 20), 20):
                return ["key 4 shows no controller lane under a roll's notes"]
        z.screenshot(os.path.join(shots, "controllane_drag_before.png"))

        # The marker from the upper roll to measure 3 of the lower one (a few pixels past its
        # start, on the grid there).
        p.key(upper, "a")
        p.key(lower, "a")
        p.key(upper)
        grab = (ux + x_of(1920) + 12, uy + MARKER_Y)
        drop = (lx + x_of(3840) + 4, ly + MARKER_Y)
        mouse_path([grab, (grab[0] + 6, grab[1]), (grab[0] + 14, grab[1]), (grab[0] + 30, grab[1] + 60),
                    ((grab[0] + drop[0]) // 2, (grab[1] + drop[1]) // 2), (drop[0] - 3, drop[1]), drop])
        # The copy's label, selected as a new event is.
        if not z.wait_until(lambda: shows(lower, (WHITE, SELECTED), x_of(3840) + 2, x_of(3840) + 30, MARKER_Y - 5,
                                          MARKER_Y + 5), 20):
            failures.append("the marker dropped at measure 3 of the lower roll is not shown there")

        # The controller point (value 100 at file tick 480) from the upper roll sideways, then
        # down out of its lane into the lower roll's, 480 pixels (two measures) further on.
        p.key(upper)
        grab = (ux + x_of(480), uy + CC_Y)
        drop = (lx + x_of(480) + 480, ly + CC_Y + 40)
        mouse_path([grab, (grab[0] + 10, grab[1]), (grab[0] + 25, grab[1] + 1), (grab[0] + 120, grab[1] + 40),
                    (grab[0] + 240, grab[1] + 200), (drop[0] - 20, drop[1] - 40), (drop[0] - 2, drop[1]), drop])
        z.screenshot(os.path.join(shots, "controllane_drag_after.png"))

        # The roll's Insert menu opens the conductor track's pages: "Insert Tempo..." shows the
        # tempo page, Escape closes it.
        p.key(upper)
        p.click(ux + INSERT[0], uy + INSERT[1])
        z.screen_with_popups(os.path.join(shots, "controllane_drag_insert_menu.png"))
        before = z.visible()
        p.click(ux + INSERT_TEMPO[0], uy + INSERT_TEMPO[1])
        page = z.new_window(before, 20)
        if not page:
            failures.append("Insert > Insert Tempo... in the roll opened no page")
        else:
            z.screenshot(os.path.join(shots, "controllane_drag_tempo_page.png"))
            z.focus(page)
            z.xdotool("key", "Escape")
            if not z.gone(page, 20):
                failures.append("Escape left the roll's tempo page open")

        saved = p.save_as(frame, work, "dragged.mid")
        if not saved:
            return failures + ["File > Save As wrote no MIDI file"]
        rows = rows_of(saved)
        got = markers(rows)
        if got != [(1920, "Verse"), (3840, "Verse")]:
            failures.append(f"the saved markers are {got}, not \"Verse\" at 1920 and its copy at 3840")
        got = controllers(rows)
        want = [("Bass", 2400, 100), ("Piano", 480, 100)]
        if got != want:
            failures.append(f"the saved controller 7 events are {got}, not {want}")
    finally:
        failures += z.end_jack_session(program, (), work)
    return failures


if __name__ == "__main__":
    z.report(main())
