#!/usr/bin/env python3
"""Printing from the staff window of ZepMain itself on a private X server (run under
testing/xvfb.sh): a csvmidi song of two tracks opens, View > Staff shows both, Ctrl+P opens the
print preview with the staff's tool bar; Next Page, Setup (the second track's print tick taken off
and confirmed, then put back on in a second Setup, the preview changing each time), Title (title,
composer and arranger typed into the title dialog), Print opens the toolkit's print dialog on the
default queue of a print server of the run's own (testing/cupsd.sh; the queue's device is a file
in the run's folder, so the PDF is read back as it was sent) and its Print sends the job, checked by
pdfinfo (every page of the preview), the first staff's stems (four in the first measure, as the
staff window shows it, none in the rests after it),
pdffonts, qpdf and its staff-line rows (the first staff's, and the staves two to a system); File >
Save As writes a MIDI file whose first track has the "ZWln:JP:..." text at tick 0. Screenshots
after each step.

Arguments: ZepMain, the screenshot folder and optionally "ja". A missing tool fails under
CI=true, else skips (77).
"""
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../../../main/shell/tests"))
sys.path.insert(0, os.path.join(here, "../../piano/tests"))
sys.path.insert(0, here)
import zepmain_xvfb as z  # noqa: E402
import piano_xvfb as p  # noqa: E402
import staff_xvfb as s  # noqa: E402
from zepmain_editing_xvfb import keys, name_file, typed  # noqa: E402

# The staff test's song, its melody ending in measure 40: two pages of five systems of both tracks.
CSV = s.CSV.replace("2, 3840, End_track", "2, 74880, Note_on_c, 0, 72, 90\n2, 76800, Note_off_c, 0, 72, 0\n2, 76800, End_track")
TITLE = "Printed Tune"
# The preview pages the song's 40 measures on two pages: Next Page turns to page 2, the last.
PAGES = 2
# The print dialog is the toolkit's, titled in its own words.
SETUP_DIALOG, TITLE_DIALOG, PRINT_DIALOG = "Staff Print Setup", "Title/Composer/Arranger", "^Print$"
CUPSD = os.path.join(here, "../../../testing/cupsd.sh")
QUEUE = "zep-e2e"
# Where the tool bar's Title button lies in the staff window (its texts differ in width).
TITLE_BUTTON = (685, 91)


def redrawn(window, before, timeout=60.0):
    """Whether `window` shows something other than the image `before` within the time, and has
    stopped changing (two dumps alike), so a screenshot or the next key finds it drawn."""
    last = [None]

    def steady():
        now = p.window_image(window)
        done = now != before and now == last[0]
        last[0] = now
        return done
    return bool(z.wait_until(steady, timeout))


def drawn(dialog, timeout=60.0):
    """Whether the dialog shows on the screen, drawn and no longer changing, within the time (read
    from the screen: xwd dumps some top-level windows black)."""
    last = [None]

    def steady():
        w, h, rows = z.window_area(dialog)
        done = rows == last[0] and not z._left_black(rows, 0, 0, w, h)
        last[0] = rows
        return done
    return bool(z.wait_until(steady, timeout))


def opened(title):
    """The dialog of this title once it has come up, has the keyboard and shows drawn; None when
    it did not come up within ten seconds."""
    dialog = z.wait_window(title, 10)
    if dialog:
        z.focus(dialog)
        drawn(dialog)
    return dialog


def print_second_track(staff, setup, state, png, shots):
    """The Staff Print Setup's print tick of the second track (the grid's last row and column)
    toggled from the keyboard and confirmed by a click on OK: what went wrong. A click in the
    grid below its rows gives it the keyboard; the arrows stop at its last column and row."""
    shown = p.window_image(staff)
    sx, sy, sw, sh = p.geometry(setup)
    p.click(sx + sw * 112 // 300, sy + sh * 220 // 236)
    keys("Right", "Right", "Right", "Down", "Down", "Down", "space")
    drawn(setup)
    z.screen_with_popups(os.path.join(shots, png))
    p.click(sx + sw * 259 // 300, sy + sh * 203 // 236)
    if not z.gone(setup, 10):
        return [f"the Staff Print Setup did not close on OK with the second track {state}"]
    if not redrawn(staff, shown):
        return [f"the preview did not change with the second track {state}"]
    return []


def staff_groups(px, width):
    """The first rows of the five-line staves of a 254 dpi page: rows dark over most of the width
    between the staves' edges (columns 90 to 2040), merged where a line is more than a row thick,
    taken five at a time 14 rows apart."""
    light = bytes(range(128, 256))
    lines = []
    for y in range(len(px) // width):
        if len(px[y * width + 100:y * width + 2030].translate(None, light)) > 1400:
            if not lines or lines[-1][1] != y - 1:
                lines.append([y, y])
            else:
                lines[-1][1] = y
    tops = [a for a, _ in lines]
    groups, i = [], 0
    while i + 4 < len(tops):
        if all(abs(tops[i + k] - tops[i] - 14 * k) <= 1 for k in range(5)):
            groups.append(tops[i])
            i += 5
        else:
            i += 1
    return groups


def whole_staff_lines(width, height, rows):
    """What is wrong with the staff lines of a preview page shown at its own 100 dpi (the first
    two systems in view): of the rows dark over a long stretch, those of the staff lines (a
    system's staves span about 770 columns, the page's edge more than 800) must be twenty (two
    systems of two five-line staves) and none may be broken, dark over fewer than 600 columns."""
    longest = []
    for y in range(height):
        run = best = 0
        for x in range(width):
            r, g, b = rows[y][3 * x:3 * x + 3]
            run = run + 1 if r + g + b < 3 * 128 else 0
            best = max(best, run)
        longest.append(best)
    inked = [(y, longest[y]) for y in range(height) if 300 <= longest[y] <= 800]
    whole = [y for y, n in inked if n >= 600]
    if len(whole) < 20 or len(whole) < len(inked):
        return [f"at 100 dpi {len(whole)} staff lines are whole and {len(inked) - len(whole)} broken "
                f"(rows and their longest dark stretch: {inked})"]
    return []


def stems_per_measure(px, width, top=411, space=14):
    """The stems in each measure of the first page's first staff (lines from row `top`, `space`
    rows apart at 254 dpi): columns with a dark run of two and a half spaces or more, bar lines
    left out; in the first measure, from after its clef and time signature (eight spaces)."""
    def dark(x, y):
        return px[y * width + x] < 128

    def run(x):
        best = cur = 0
        for y in range(top - 4 * space, top + 8 * space):
            cur = cur + 1 if dark(x, y) else 0
            best = max(best, cur)
        return best
    bars = [x for x in range(width) if all(dark(x, y) for y in range(top, top + 4 * space + 1))]
    edges = [x for i, x in enumerate(bars) if i == 0 or x - bars[i - 1] > 2]
    counts = []
    for i, (a, b) in enumerate(zip(edges, edges[1:])):
        start = a + 8 * space + 3 if i == 0 else a + 3
        stems = [x for x in range(start, b - 2) if run(x) >= 5 * space // 2]
        counts.append(sum(1 for j, x in enumerate(stems) if j == 0 or x - stems[j - 1] > 2))
    return counts


def check_pdf(pdf):
    """What is wrong with the printed PDF: A4 pages, both music fonts embedded, a sound file, and
    the first staff's five lines 14 rows apart at 254 dpi (a pixel is 0.1 mm) from row 412: the
    system gap of 11.2 mm and the chord and marker rows of 10 mm below the page's top 20 mm."""
    problems = []
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    if "595 x 842" not in info:
        problems.append(f"the PDF is not A4: {info}")
    pages = [line.split()[1] for line in info.splitlines() if line.startswith("Pages:")]
    if pages != [str(PAGES)]:
        problems.append(f"the PDF has {pages} pages, the preview {PAGES}: {info}")
    fonts = subprocess.run(["pdffonts", pdf], capture_output=True, text=True).stdout
    for face in ("ZVmusic2", "ZVmusic3"):
        if not any(face in line and " yes " in line for line in fonts.splitlines()):
            problems.append(f"{face} is not embedded: {fonts}")
    if subprocess.run(["qpdf", "--check", pdf], capture_output=True).returncode != 0:
        problems.append("qpdf --check refuses the PDF")
    base = pdf[:-4]
    subprocess.run(["pdftoppm", "-r", "254", "-gray", "-f", "1", "-l", "1", "-singlefile", pdf, base], check=True)
    with open(base + ".pgm", "rb") as f:
        parts = f.read().split(maxsplit=4)
    width, px = int(parts[1]), parts[4]
    for k in range(5):
        if not any(px[(412 + 14 * k + d) * width + 1500] < 128 for d in (-1, 0, 1)):
            problems.append(f"no staff line at row {412 + 14 * k}")
    if px[(412 + 7) * width + 1500] < 128:
        problems.append("ink between the first two staff lines")
    # The notes where the staff window shows them: the song's first measure has four quarter
    # notes, the measures after it rests.
    stems = stems_per_measure(px, width)
    if stems[:3] != [4, 0, 0]:
        problems.append(f"the first staff's measures show {stems[:3]} stems, not the song's 4, 0, 0")
    # Two tracks a system: the staves come in pairs, the gap within a system other than the one
    # between systems.
    groups = staff_groups(px, width)
    gaps = [b - a for a, b in zip(groups, groups[1:])]
    if len(groups) < 4 or gaps[0] == gaps[1] or gaps[0] != gaps[2]:
        problems.append(f"the first page's staves do not come two to a system: staves at rows {groups}")
    return problems


def dialogs_since(before):
    """The windows come up since `before` that are not pop-ups: the file field's completion list
    is a pop-up window of its own, which comes and goes as the name is typed and the folder read,
    and is never the question."""
    fresh = z.fresh_windows(before)
    if not fresh:
        return set()
    shown = popups_shown()
    return {w for w in fresh if int(w) not in shown}


def popups_shown():
    """The ids of the pop-up windows shown (a completion list among them)."""
    return {int(w, 16) for w, fields in z.top_levels() if fields["override"]}


def no_popup_over(dialog):
    """The file field's completion list can come up late, over the question a Print brought, and
    holds the keyboard while it shows: a click in the question's corner closes it, as a user's
    would, before the question is answered."""
    if z.wait_until(lambda: not popups_shown(), 2):
        return True
    z.window_click(dialog, 12, 12)
    return bool(z.wait_until(lambda: not popups_shown(), 10))


def print_to_file(staff, path, shots, tag, replacing):
    """From a new preview, Print and, in the toolkit's print dialog, its last printer entry ("Print
    to File (PDF)") with the file name typed in; when the file is there already, the one question
    before it is replaced answered yes. What went wrong, checked on the file written."""
    problems = []
    shown = p.window_image(staff)
    p.key(staff, "ctrl+p")
    if not redrawn(staff, shown):
        problems.append(f"Ctrl+P showed no print preview ({tag})")
    p.key(staff, "alt+p")
    printer = opened(PRINT_DIALOG)
    if not printer:
        return problems + [f"Print opened no print dialog ({tag})"]
    keys("alt+n", "End", "Tab", "Tab", "ctrl+a")
    typed(path)
    z.screen_with_popups(os.path.join(shots, f"print_{tag}_dialog.png"))
    stamp = os.stat(path).st_mtime_ns if os.path.exists(path) else None
    before = z.visible()
    # The file field completes a name that exists: a Return while its completion list shows takes
    # the completion, and the list can come again as the folder is read, so Return goes again
    # while neither a question nor the dialog's end has come. On a loaded machine the question
    # after a Print can take seconds to come, and a Return sent meanwhile would answer it: the
    # wait between them is long enough for that.
    for _ in range(4):
        keys("Return")
        if z.wait_until(lambda: dialogs_since(before) or printer not in z.visible(), 8):
            break
    if replacing:
        found = z.wait_until(lambda: dialogs_since(before), 10)
        question = found.pop() if found else None
        if not question:
            z.screen_with_popups(os.path.join(shots, f"print_{tag}_no_question.png"))
            problems.append(f"no question before {path} was replaced")
        else:
            drawn(question)
            z.screen_with_popups(os.path.join(shots, f"print_{tag}_question.png"))
            if not no_popup_over(question):
                problems.append("the file field's completion list stayed over the question")
            z.focus(question)
            keys("y")
            # A loaded machine can take long over the answer, and a key sent before the question
            # took the focus is lost: while the question still stands after a while, it is given
            # the focus and the answer once more (a key sent once it has gone could reach the
            # print dialog, so never blindly).
            if not z.gone(question, 10) and question in z.visible():
                no_popup_over(question)
                z.focus(question)
                keys("y")
            if not z.gone(question, 30):
                problems.append("the question did not close on Yes")
    # Asked once: the dialog closes on the answer, no second question keeps it open.
    if not z.gone(printer, 30):
        z.screen_with_popups(os.path.join(shots, f"print_{tag}_stayed.png"))
        problems.append(f"the print dialog stayed open after Print ({tag}): asked again?")
        return problems
    written = z.wait_until(lambda: os.path.exists(path) and os.stat(path).st_mtime_ns != stamp, 60)
    if written and z.file_written(path, 60):
        problems += check_pdf(path)
    else:
        problems.append(f"no PDF written to {path} ({tag})")
    return problems


def main():
    zepmain, shots = sys.argv[1], sys.argv[2]
    z.require("csvmidi", "midicsv", "xdotool", "xwd", "xwininfo", "pdfinfo", "pdffonts", "pdftoppm", "qpdf",
              "cupsd", "lpadmin")
    work, env = z.private_session(zepmain)
    # The run's own print server (its folder where the scheduler's filters may read it), one
    # default queue printing to a file of the run.
    cups = tempfile.mkdtemp(prefix="zep-cupsd-")
    server = subprocess.run(["bash", CUPSD, "start", cups, str(os.getpid())], capture_output=True, text=True)
    if server.returncode != 0:
        return ["the run's print server did not start: " + server.stderr]
    env["CUPS_SERVER"] = server.stdout.strip()
    device = os.path.join(work, "queue.pdf")
    subprocess.run(["bash", CUPSD, "queue", cups, QUEUE, device], check=True, env=env)
    subprocess.run(["lpadmin", "-d", QUEUE], check=True, env=env, capture_output=True)
    staff_title = "Staff"
    if len(sys.argv) > 3 and sys.argv[3] == "ja":
        env["ZEP_UI_LANG"] = "ja"
        env["ZEP_ACP"] = "932"
        staff_title = "譜面"
        global SETUP_DIALOG, TITLE_DIALOG, TITLE_BUTTON, PRINT_DIALOG
        SETUP_DIALOG, TITLE_DIALOG, TITLE_BUTTON = "譜面印刷設定", "タイトル", (587, 89)
    bindir = os.path.dirname(zepmain)
    for module in ("staff/Staff.so", "ScoreData.so"):
        subprocess.run([os.path.join(bindir, "zepregsvr"), "-s", os.path.join(bindir, module)], env=env, check=True)
    song = os.path.join(work, "song.mid")
    with open(os.path.join(work, "song.csv"), "w") as f:
        f.write(CSV)
    subprocess.run(["csvmidi", os.path.join(work, "song.csv"), song], check=True)
    os.makedirs(shots, exist_ok=True)
    failures = []
    program = None
    try:
        program = subprocess.Popen([zepmain, song], env=env, cwd=work, stderr=subprocess.PIPE, text=True)
        frame = z.wait_window("song.mid")
        if not frame:
            return ["no frame titled by the file"]
        z.painted(frame)
        staff = s.open_staff(frame, staff_title, every_block=True)
        if not staff:
            z.screenshot(os.path.join(shots, "print_no_staff.png"))
            return ["View > Staff opened no staff window"]
        shown = p.window_image(staff)
        p.key(staff, "ctrl+p")
        if not redrawn(staff, shown):
            failures.append("Ctrl+P showed no print preview")
        z.screenshot(os.path.join(shots, "print_preview.png"))
        shown = p.window_image(staff)
        p.key(staff, "alt+n")
        if not redrawn(staff, shown):
            failures.append("Next Page showed no second page")
        z.screenshot(os.path.join(shots, "print_next.png"))
        # Zoom In shows the page at its own size, as the preview painted it at 100 dpi: its staff
        # lines whole across the system. Zoom Out goes back for the steps below.
        shown = p.window_image(staff)
        p.key(staff, "alt+i")
        if not redrawn(staff, shown):
            failures.append("Zoom In showed no page at its own size")
        else:
            z.screenshot(os.path.join(shots, "print_zoomed.png"))
            failures += whole_staff_lines(*p.window_image(staff))
        shown = p.window_image(staff)
        p.key(staff, "alt+o")
        if not redrawn(staff, shown):
            failures.append("Zoom Out did not show the whole page again")
        p.key(staff, "alt+u")
        setup = opened(SETUP_DIALOG)
        if not setup:
            failures.append("Setup opened no Staff Print Setup")
        else:
            z.screen_with_popups(os.path.join(shots, "print_setup.png"))
            # Its StaffSetting button opens the first track's print staff setting (its centre at
            # dialog units 259, 119 of 300 x 236); clicked again while none came up.
            sx, sy, sw, sh = p.geometry(setup)
            before = z.visible()
            setting = None
            for _ in range(3):
                p.click(sx + sw * 259 // 300, sy + sh * 119 // 236)
                setting = z.new_window(before, 5)
                if setting:
                    break
            if not setting:
                failures.append("StaffSetting opened no print staff setting")
            else:
                z.focus(setting)
                drawn(setting)
                z.screen_with_popups(os.path.join(shots, "print_staff_setting.png"))
                keys("Escape")
                if not z.gone(setting, 10):
                    failures.append("the print staff setting did not close on Escape")
                z.focus(setup)
            # The second track's print tick taken off: the preview shows the first track alone.
            failures += print_second_track(staff, setup, "off", "print_setup_track2_off.png", shots)
        # Setup again: the second track's tick put back on, so each system holds both tracks.
        p.key(staff, "alt+u")
        setup = opened(SETUP_DIALOG)
        if not setup:
            failures.append("Setup opened no Staff Print Setup the second time")
        else:
            failures += print_second_track(staff, setup, "on", "print_setup_track2_on.png", shots)
        # "&Title/Composer/Arranger..." shares its letter with "&Two Page": it is clicked.
        x0, y0, _, _ = p.geometry(staff)
        p.click(x0 + TITLE_BUTTON[0], y0 + TITLE_BUTTON[1])
        title = opened(TITLE_DIALOG)
        if not title:
            failures.append("Title opened no title dialog")
        else:
            shown = p.window_image(staff)
            typed(TITLE)
            keys("Tab")
            typed("Ann Composer")
            keys("Tab")
            typed("Bob Arranger")
            z.screen_with_popups(os.path.join(shots, "print_title.png"))
            keys("Return")
            if not z.gone(title, 10):
                failures.append("the title dialog did not close on OK")
            elif not redrawn(staff, shown):
                failures.append("the preview did not repaint with the title")
        z.screenshot(os.path.join(shots, "print_titled.png"))
        p.key(staff, "alt+p")
        printer = opened(PRINT_DIALOG)
        if not printer:
            failures.append("Print opened no print dialog")
        else:
            z.screen_with_popups(os.path.join(shots, "print_dialog.png"))
            keys("Return")
            if not z.gone(printer, 30):
                failures.append("the print dialog did not close on Print")
        # The queue's device: the PDF as the program sent it, once the server has written it.
        if z.file_written(device, 60) and os.path.getsize(device) > 0:
            shutil.copy(device, os.path.join(shots, "print_queue.pdf"))
            failures += check_pdf(device)
            subprocess.run(["pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", device,
                            os.path.join(shots, "print_pdf_page1")])
        else:
            failures.append(f"the queue wrote no PDF: {os.listdir(work)}")
        if os.path.exists(os.path.join(work, TITLE + ".pdf")):
            failures.append("a PDF was written into the working folder")
        # Then to a file the run names, twice: the second time the file is there and the user is
        # asked once before it is replaced.
        named = os.path.join(work, "printed", "score.pdf")
        os.makedirs(os.path.dirname(named))
        failures += print_to_file(staff, named, shots, "file", False)
        failures += print_to_file(staff, named, shots, "again", True)
        z.screenshot(os.path.join(shots, "print_done.png"))
        saved = os.path.join(work, "saved.mid")
        if name_file(frame, saved, "alt+f", "a") and z.file_written(saved):
            rows = subprocess.run(["midicsv", saved], capture_output=True, text=True).stdout.splitlines()
            texts = [r for r in rows if r.startswith("1, 0, Text_t,") and "ZWln:JP:" + TITLE + ":Ann Composer::Bob Arranger" in r]
            if len(texts) != 1:
                failures.append("the saved song has no one ZWln text at tick 0 of its first track: "
                                + "; ".join(r for r in rows if "Text_t" in r))
        else:
            failures.append("Save As wrote no MIDI file")
    finally:
        failures += z.end_jack_session(program, (), work, may_have_ended=True)
        subprocess.run(["bash", CUPSD, "stop", cups])
        shutil.rmtree(cups, ignore_errors=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAILED:", problem)
    sys.exit(1 if problems else 0)
