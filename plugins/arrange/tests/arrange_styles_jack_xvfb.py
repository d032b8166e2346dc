#!/usr/bin/env python3
"""Every shipped style arranged and heard in ZepMain itself, on a private X server (run under
testing/xvfb.sh) and a private `jackd -d dummy` with the tree's MIDI recorder on the song's port:
a csvmidi-made 12-bar blues melody in F opens, its blocks are selected, View > StyleWeaver > Open;
for each style of the view's style list in turn Auto-Arrangement lays its blocks out under the
chords it finds and Space plays the song from the start: the recorder hears the drums on channel
10 and the bass on channel 11 starting on F, the found first chord's root, and playing B flat,
the second's, before Space stops it. The last arrangement's blocks are all selected and expanded
into MIDI tracks; File > Save As writes a MIDI file in which midicsv finds each part's notes in a
track of its own.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../main/shell/tests"))
sys.path.insert(0, HERE)
import zepmain_xvfb as z  # noqa: E402
import arrange_jack_xvfb as rec  # noqa: E402  (the recorder's session and what it heard)
import arrange_xvfb as ui  # noqa: E402  (the arranger window's places and clicks)
from zepmain_editing_xvfb import name_file  # noqa: E402

STYLES = 6  # the entries of the view's style list
BLUES = [5, 10, 5, 5, 10, 10, 5, 5, 0, 10, 5, 0]  # the roots, one dominant seventh a measure
DRUMS_ON, BASS_ON = 0x99, 0x9A  # note on, channels 10 and 11


def melody_csv():
    """The blues as quarter notes of each chord's root, third, fifth and seventh, at 480 a quarter."""
    rows = ["0, 0, Header, 1, 2, 480", "1, 0, Start_track", "1, 0, Tempo, 500000", "1, 0, Time_signature, 4, 2, 24, 8",
            "1, 0, End_track", "2, 0, Start_track", '2, 0, Title_t, "Melody"']
    t = 0
    for root in BLUES:
        for step in (0, 4, 7, 10):
            key = 60 + (root + step) % 12
            rows += [f"2, {t}, Note_on_c, 0, {key}, 90", f"2, {t + 470}, Note_off_c, 0, {key}, 0"]
            t += 480
    rows += [f"2, {t}, End_track", "0, 0, End_of_file"]
    return "\n".join(rows) + "\n"


def part_tracks(path):
    """For each MIDI channel with notes, the tracks of the file that hold its notes."""
    tracks = {}
    for row in subprocess.run(["midicsv", path], capture_output=True, text=True, check=True).stdout.splitlines():
        f = [x.strip() for x in row.split(",")]
        if len(f) >= 6 and f[2] == "Note_on_c" and int(f[5]) > 0:
            tracks.setdefault(int(f[3]), set()).add(int(f[0]))
    return tracks


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo", "jackd", "jack_lsp")
    os.makedirs(shots, exist_ok=True)
    work, env = z.private_session(zepmain)
    failures = []
    server = dump = program = None
    try:
        server, dump, dump_file, problem = rec.start_recording(zepmain, env, work)
        if problem:
            return [problem]
        csv, song = os.path.join(work, "blues.csv"), os.path.join(work, "blues.mid")
        with open(csv, "w") as f:
            f.write(melody_csv())
        subprocess.run(["csvmidi", csv, song], check=True)
        program = subprocess.Popen([zepmain, song], env=env, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("blues.mid")
        if not frame:
            return ["no frame titled by the file"]
        arranger, problem = ui.open_arranger(frame, shots)
        if problem:
            return [problem]
        z.painted(arranger)
        z.xdotool("windowsize", "--sync", arranger, "900", "520")
        z.settled(arranger)
        for style in range(STYLES):
            # The style list opens over its face; Home, then Down to the style.
            menus = z.popups(lambda: ui.click(arranger, 500, 79))
            if not menus:
                failures.append(f"style {style + 1}: the style list did not open")
                continue
            z.xdotool("key", "Home")
            for _ in range(style):
                z.xdotool("key", "Down")
            z.xdotool("key", "Return")
            z.closed(menus)
            z.settled(arranger)
            before = z.visible()
            ui.click(arranger, 58, 87)
            z.wait_until(lambda: z.fresh_windows(before), 10)
            z.wait_until(lambda: not z.fresh_windows(before), 90)
            z.settled(arranger)
            ui.window_shot(arranger, os.path.join(shots, f"arrange_style{style + 1}_arranged.png"))
            # From the start: two measures and a little at 120 beats a minute.
            drums0, bass0 = len(rec.heard(dump_file, DRUMS_ON)), len(rec.heard(dump_file, BASS_ON))
            for attempt in range(3):
                xruns = z.dump_xruns(dump_file)
                z.focus(frame)
                z.xdotool("key", "ctrl+KP_Decimal")
                z.answers(frame)
                z.xdotool("key", "space")
                z.wait_until(lambda: 10 in [k % 12 for k in rec.heard(dump_file, BASS_ON)[bass0:]], 30)
                z.focus(frame)
                z.xdotool("key", "space")
                z.settled(frame)
                bass = rec.heard(dump_file, BASS_ON)[bass0:]
                drums = rec.heard(dump_file, DRUMS_ON)[drums0:]
                if (bass and bass[0] % 12 == 5 and 10 in [k % 12 for k in bass] and drums) or z.dump_xruns(dump_file) == xruns:
                    break
                print(f"style {style + 1}: the server missed cycles while it played: played again")
                drums0, bass0 = len(rec.heard(dump_file, DRUMS_ON)), len(rec.heard(dump_file, BASS_ON))
            if not drums:
                failures.append(f"style {style + 1}: no drums were heard on channel 10")
            if not bass or bass[0] % 12 != 5:
                failures.append(f"style {style + 1}: the bass did not start on F: {bass[:8]}")
            elif 10 not in [k % 12 for k in bass]:
                failures.append(f"style {style + 1}: the bass never played B flat: {bass[:16]}")
        # Every block of the last arrangement selected, expanded from a block's context menu.
        lane_y, measure = 351, 80
        z.focus(arranger)
        ui.click(arranger, 95 + measure // 2, lane_y)
        z.xdotool("key", "ctrl+a")
        z.settled(arranger)
        before = z.visible()
        ui.point(arranger, 95 + measure // 2, lane_y)
        z.popups(lambda: z.xdotool("click", "3"))
        z.xdotool("key", "m")
        report = z.new_window(before, 20)
        if not report:
            failures.append("Expand to MIDI Track reported no tracks")
        else:
            z.painted(report)
            ui.window_shot(report, os.path.join(shots, "arrange_styles_expanded.png"))
            z.xdotool("key", "Return")
            z.gone(report, 10)
        saved = os.path.join(work, "arranged.mid")
        if not name_file(frame, saved, "alt+f", "a") or not z.file_written(saved, 60):
            return failures + ["File > Save As wrote no MIDI file"]
        tracks = part_tracks(saved)
        # The drums, the bass and the chord parts, each in a track of its own beside the melody's.
        for channel in (9, 10, 11, 12, 13):
            if len(tracks.get(channel, ())) != 1:
                failures.append(f"channel {channel + 1}'s notes lie in tracks {sorted(tracks.get(channel, ()))}")
        owners = [next(iter(tracks[c])) for c in tracks if len(tracks[c]) == 1 and c >= 8]
        if len(owners) != len(set(owners)):
            failures.append(f"two parts share a track: {tracks}")
    finally:
        failures += z.end_jack_session(program, (dump, server), work)
    return failures


if __name__ == "__main__":
    problems = main()
    z.report(problems)
    sys.exit(1 if problems else 0)
