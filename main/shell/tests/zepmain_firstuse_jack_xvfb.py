#!/usr/bin/env python3
"""Three windows as a new user meets them, in ZepMain on a private X server (run under
testing/xvfb.sh) with openbox, a private `jackd -d dummy` whose MIDI port "zepdump:input" (the
tree's recorder) is the song's MIDI output and every module registered as scripts/run.sh registers
them, on a csvmidi song of three tracks with a note every quarter (Piano 60, Bass 48, Lead 72):

- the track window: a click on Lead's number cell, then the information pane's M: the song
  played hears Piano and Bass, never Lead (the pane acted on the track whose number was clicked);
- the List (View > List, on Piano's block): its note column shows "C3 [60]" whole, and a click in
  its vertical scroll bar's track pages the rows on: the first row tesseract reads is no longer in
  measure 1; the Master Track's value column shows the tempo "120.00" whole;
- the audio mixer: CHORUS put into CH1's first insert from its DMO menu and its editor opened by a
  double click on the insert; the insert's Remove closes the editor; put in again and opened,
  another effect put into the slot closes it too, and the program is still running.

Arguments: ZepMain, the screenshot folder. A missing tool fails under CI=true, else skips (77).
"""
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "plugins", "piano", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "plugins", "playdeck", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "plugins", "waveblend", "tests"))
import zepmain_xvfb as z  # noqa: E402
import zepmain_desktop_jack_xvfb as desktop  # noqa: E402
import zepmain_editor_keys_jack_xvfb as editors  # noqa: E402
import zepmain_newsong_jack_xvfb as newsong  # noqa: E402
import piano_xvfb as piano  # noqa: E402
import playdeck_xvfb as jack  # noqa: E402
import waveblend_jack_xvfb as mix  # noqa: E402
import waveblend_synth_jack_xvfb as synth  # noqa: E402

PIANO, BASS, LEAD = 60, 48, 72
# The track window's layout from the frame's client corner: the number cell of the third row, the
# information pane's M beside R and S, and the first row's block.
LEAD_NUMBER = (133, 391)
MUTE = (93, 306)
PIANO_BLOCK = (660, 220)
# CH1's first insert, from the channel view's corner.
INSERT = (1 + 27, 46)


def song_csv():
    """The conductor track and three tracks of a note every quarter for 100 s, one pitch each."""
    lines = ["0, 0, Header, 1, 4, 480", "1, 0, Start_track", "1, 0, Tempo, 500000",
             "1, 0, Time_signature, 4, 2, 24, 8", "1, 0, End_track"]
    for track, (title, channel, pitch) in enumerate((("Piano", 0, PIANO), ("Bass", 1, BASS), ("Lead", 2, LEAD)), 2):
        lines += [f"{track}, 0, Start_track", f'{track}, 0, Title_t, "{title}"']
        for i in range(200):
            lines += [f"{track}, {i * 480}, Note_on_c, {channel}, {pitch}, 90",
                      f"{track}, {i * 480 + 240}, Note_off_c, {channel}, {pitch}, 0"]
        lines.append(f"{track}, 96000, End_track")
    return "\n".join(lines + ["0, 0, End_of_file"]) + "\n"


def client_click(window, point, repeat=1):
    _, (cx, cy, _, _) = desktop.frame_rect(window)
    z.click(cx + point[0], cy + point[1], window=window, repeat=repeat)


def mute_after_number_click(frame, dump_file, shots):
    client_click(frame, LEAD_NUMBER)
    client_click(frame, MUTE)
    z.screenshot(os.path.join(shots, "firstuse_lead_muted.png"))
    z.focus(frame)
    heard_before = len(jack.note_ons(dump_file))
    z.xdotool("key", "space")
    if not z.wait_until(lambda: len(jack.note_ons(dump_file)) > heard_before + 6, 15):
        return ["Space played nothing after the mute"]
    time.sleep(2.0)
    z.xdotool("key", "space")
    time.sleep(0.5)
    heard = set(jack.note_ons(dump_file)[heard_before:])
    print("heard after Lead's number and M:", sorted(heard))
    if heard != {PIANO, BASS}:
        return [f"after a click on Lead's number and M the song played {sorted(heard)}, not Piano's {PIANO} and "
                f"Bass's {BASS} alone"]
    return []


def first_measure(window, work):
    """The first four-digit measure tesseract reads in the window, else None."""
    found = re.search(r"\b(\d{4})\b", newsong.page_text(window, work))
    return int(found.group(1)) if found else None


def list_scrolled_by_its_bar(frame, work, shots):
    client_click(frame, PIANO_BLOCK)
    listed = editors.open_editor(frame, ("Down",) * 3 + ("Return",), "List")
    if not listed:
        return ["View > List opened no window"]
    z.settled(listed)
    before = z.wait_until(lambda: first_measure(listed, work), 20)
    z.screenshot(os.path.join(shots, "firstuse_list.png"))
    if before != 1:
        return [f"the List opened on measure {before}, not on the song's first"]
    # The note column (50 pixels wide) shows Piano's note name whole, not cut to "C3 [..".
    names = newsong.page_text(listed, work)
    failures = [] if "C3 [60]" in names else [f"the List's note column does not show \"C3 [60]\" whole: {names!r}"]
    # The bar's track below its thumb, at the view's right edge halfway down: a page on.
    _, (cx, cy, cw, ch) = desktop.frame_rect(listed)
    z.click(cx + cw - 8, cy + ch // 2, window=listed)
    after = z.wait_until(lambda: (lambda m: m if m and m > 1 else None)(first_measure(listed, work)), 20)
    z.screenshot(os.path.join(shots, "firstuse_list_scrolled.png"))
    if not after:
        failures.append("a click in the List's vertical scroll bar did not scroll its rows")
    z.focus(listed)
    z.xdotool("key", "alt+F4")
    z.gone(listed)
    return failures


def tempo_whole(frame, work, shots):
    """View > Master Track: its value column shows the song's tempo "120.00" whole."""
    window = editors.open_editor(frame, ("Down",) * 7 + ("Return",), "Master Track")
    if not window:
        return ["View > Master Track opened no window"]
    z.settled(window)
    text = z.wait_until(lambda: (lambda t: t if "120.00" in t else None)(newsong.page_text(window, work)), 20)
    z.screenshot(os.path.join(shots, "firstuse_master_track.png"))
    z.focus(window)
    z.xdotool("key", "alt+F4")
    z.gone(window)
    return [] if text else [f"the Master Track does not show the tempo \"120.00\" whole: {newsong.page_text(window, work)!r}"]


def editor_title(editor):
    return " ".join(z.xdotool("getwindowname", editor))


def put_effect(window, view, ups):
    """The system's effect `ups` items up from the insert menu's end (they close the menu, after
    its DMO and VST submenus) put into CH1's first insert by keys; whether the menu came up."""
    menus = z.shown()
    wx, wy, _, _ = piano.geometry(window)
    z.xdotool("mousemove", "--sync", str(wx + view[0] + INSERT[0]), str(wy + view[1] + INSERT[1]), "click", "3")
    if not z.wait_until(lambda: z.shown() - menus, 10):
        return False
    for _ in range(ups):
        z.xdotool("key", "Up")
    z.settled(window)
    z.xdotool("key", "Return")
    z.settled(window)
    return True


def remove_insert(window, view):
    """The insert menu's Remove, its second item."""
    menus = z.shown()
    wx, wy, _, _ = piano.geometry(window)
    z.xdotool("mousemove", "--sync", str(wx + view[0] + INSERT[0]), str(wy + view[1] + INSERT[1]), "click", "3")
    if not z.wait_until(lambda: z.shown() - menus, 10):
        return False
    z.xdotool("key", "Down", "Down", "Return")
    z.settled(window)
    return True


def chorus_editor(window, view, shots):
    """CHORUS put into CH1's first insert (the system's effects walked, from the tenth from the end
    on, until the editor's title names it): (its place from the end, its editor), or (None, None)."""
    for ups in [10] + [u for u in range(1, 16) if u != 10]:
        if not put_effect(window, view, ups):
            return None, None
        editor = mix.open_insert_editor(window, view)
        if not editor:
            continue
        title = editor_title(editor)
        print(f"{ups} up: {title!r}")
        if title.startswith("CHORUS ["):
            z.settled(editor)
            z.screenshot(os.path.join(shots, "firstuse_chorus_editor.png"))
            return ups, editor
        synth.close_window(editor)
        z.gone(editor)
    return None, None


def editor_goes_with_its_effect(frame, program, shots):
    window = mix.open_mixer(frame)
    if not window:
        return ["View > Audio Mixer > Audio Mixer opened no mixer window"]
    view = mix.origin(window)
    if not view:
        return ["the mixer window shows no strips"]
    z.screenshot(os.path.join(shots, "firstuse_mixer.png"))
    ups, editor = chorus_editor(window, view, shots)
    if editor is None:
        return ["no entry of CH1's insert menu opened a CHORUS editor"]
    failures = []
    if not remove_insert(window, view) or not z.gone(editor, 20):
        failures.append("Remove left CHORUS's editor open")
    z.screenshot(os.path.join(shots, "firstuse_chorus_removed.png"))
    if put_effect(window, view, ups):
        editor = mix.open_insert_editor(window, view)
        if not editor or not editor_title(editor).startswith("CHORUS ["):
            failures.append("CHORUS put in again opened no editor of its own")
        elif not put_effect(window, view, ups - 1) or not z.gone(editor, 20):
            failures.append("another effect put into the slot left CHORUS's editor open")
    if program.poll() is not None:
        failures.append(f"ZepMain ended with {program.returncode}")
    return failures


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "xdotool", "xwd", "xwininfo", "xprop", "openbox", "jackd", "jack_lsp", "tesseract", "convert")
    os.makedirs(shots, exist_ok=True)
    session = desktop.desktop_session(zepmain)
    if isinstance(session, str):
        return [session]
    work, env, _, _ = session
    failures = []
    program = dump = None
    try:
        dump, dump_file = z.midi_dump(env, work)
        if not dump:
            return ["the MIDI recorder did not come up"]
        z.midi_out_to_recorder(env)
        program, frame = z.start_on_song(zepmain, env, work, song_csv(), "firstuse.mid")
        if not frame:
            return ["no main frame"]
        failures += mute_after_number_click(frame, dump_file, shots)
        failures += list_scrolled_by_its_bar(frame, work, shots)
        failures += tempo_whole(frame, work, shots)
        failures += editor_goes_with_its_effect(frame, program, shots)
    finally:
        if dump is not None and dump.poll() is None:
            dump.kill()
            dump.wait()
        desktop.end_desktop(program, session)
    return failures


if __name__ == "__main__":
    z.report(main())
