#!/usr/bin/python3
"""Draws the articulation panel's large pictures into 16-colour .bmp files beside this script:
the header behind the choices and the run button, the tab strips (every count of tabs with
every selected tab), the page pictures with the captions of their controls, the run button and
the two tab-scroll buttons, and the note-value selectors' strips (the pictures of a kind's note
values 27 pixels apart: the list's on a red ground that the list leaves out, the face's for the
selector itself; the names are read from ../PageCtrls.cpp). Pictures with words in them are drawn for the English and the
Japanese set (the Japanese page pictures are 650 x 294, the English ones 648 x 293). The
captions stand where the panel puts its controls: their places are read from the control table
in ../PanelPages.cpp. Run it again after changing a picture or that table; the .bmp files are
kept in the tree."""
import os
import re
import struct

from PIL import Image, ImageDraw, ImageFont

from page_art import DARK, LIGHT, ORANGE, PAGE

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
JA_FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"

CAPTION = (190, 200, 215)
# The tab faces; the captions fill their backgrounds with the same colours.
TAB_ON = (200, 205, 215)
TAB_OFF = (70, 76, 88)
STRIP_BACK = (24, 27, 33)

# Tab k's corners in panel coordinates (the strip picture starts at y 75).
TABS = [
    [(1, 77), (1, 94), (120, 94), (103, 77)],
    [(116, 77), (117, 94), (235, 94), (218, 77)],
    [(231, 77), (231, 94), (349, 94), (334, 77)],
    [(346, 77), (346, 94), (465, 94), (448, 77)],
    [(461, 77), (461, 94), (585, 94), (563, 77)],
]
STRIP_Y, PAGE_Y = 75, 98

# Strip pictures by tab count, one per selected tab; 5086 shows five tabs with none selected.
STRIPS = {0: [5123], 1: [5126], 2: [5127, 5128], 3: [5129, 5130, 5131], 4: [5132, 5133, 5134, 5135],
          5: [5030, 5077, 5080, 5082, 5084]}
UNSELECTED_STRIP = 5086

# Page pictures by page kind (Choking Jump and Choking Long share one), and the empty page.
PAGE_PICTURES = [5104, 5105, 5106, 5107, 5108, 5109, 5109, 5110, 5111, 5112, 5113]
EMPTY_PAGE = 5138
PAGE_KINDS = ["kPageGroove", "kPageVibrato", "kPageHarmony", "kPageCresc", "kPageChoking", "kPageChokingJump",
              "kPageChokingLong", "kPageSlide", "kPageStroke", "kPageStrokeMute", "kPageStrokeThinOut"]
SIZES = {"e": (648, 293), "j": (650, 294)}

HEADER_WORDS = {
    "e": {"inst": "Instrument", "genre": "Genre", "type": "Type", "beat": "Beat", "tempo": "Tempo change"},
    "j": {"inst": "インスト", "genre": "ジャンル", "type": "タイプ", "beat": "拍子音価", "tempo": "テンポ変化"},
}
RUN_WORD = {"e": "Run", "j": "実行"}
PREF_WORD = {"e": "Preferences", "j": "設定"}


def font(size, bold=False, language="e"):
    return ImageFont.truetype(JA_FONT if language == "j" else (BOLD if bold else FONT), size)


def save16(img, name):
    """A 4-bit bottom-up .bmp of at most 16 colours (the picture is reduced to them)."""
    pal = img.convert("RGB").quantize(colors=16, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    colours = pal.getpalette()[: 16 * 3]
    colours += [0] * (48 - len(colours))
    w, h = pal.size
    stride = ((w * 4 + 31) // 32) * 4
    px = pal.load()
    bits = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            v = px[x, y] & 15
            row[x // 2] |= v << 4 if x % 2 == 0 else v
        bits += row
    table = b"".join(struct.pack("<BBBB", colours[3 * i + 2], colours[3 * i + 1], colours[3 * i], 0) for i in range(16))
    offset = 14 + 40 + len(table)
    head = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(bits), 2835, 2835, 16, 0)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(head + info + table + bits)


def bevel(d, box, light, dark):
    x0, y0, x1, y1 = box
    d.line([(x0, y0), (x1, y0)], fill=light)
    d.line([(x0, y0), (x0, y1)], fill=light)
    d.line([(x0, y1), (x1, y1)], fill=dark)
    d.line([(x1, y0), (x1, y1)], fill=dark)


# ---------------------------------------------------------------- the tab strip

def strip(count, selected):
    img = Image.new("RGB", (650, 24), STRIP_BACK)
    d = ImageDraw.Draw(img)
    # The page's top edge, broken under the selected tab.
    d.line([(0, 23), (649, 23)], fill=LIGHT)
    order = [k for k in range(min(count, 5)) if k != selected] + ([selected] if selected is not None else [])
    for k in order:
        corners = [(x, y - STRIP_Y) for x, y in TABS[k]]
        on = k == selected
        d.polygon(corners, fill=TAB_ON if on else TAB_OFF)
        (lx, ly), (bx, by), (rx, ry), (tx, ty) = corners
        d.line([(lx, by), (lx, ly), (tx, ty)], fill=(250, 250, 255) if on else LIGHT)
        d.line([(tx, ty), (rx, ry)], fill=DARK)
        if on:
            d.rectangle([lx + 1, 20, rx - 1, 23], fill=TAB_ON)
    # The place of the two scroll buttons.
    d.rectangle([605, 2, 645, 20], fill=DARK)
    return img


# ---------------------------------------------------------------- the page pictures

ROW = re.compile(r"\{(kPage\w+), (\d+), (k\w+), (-?\d+), (-?\d+), (-?\d+), (-?\d+)(.*)\},")


def page_controls():
    """The page controls of ../PanelPages.cpp: kind, id, class, rectangle, gap, caption."""
    text = open(os.path.join(HERE, "..", "PanelPages.cpp"), encoding="utf-8").read()
    table = text[text.index("kCtrls[] = {"): text.index("};", text.index("kCtrls[] = {"))]
    rows = []
    for m in ROW.finditer(table):
        rest = m.group(8)
        caption = re.search(r'"([^"]*)"', rest)
        numbers = [t.strip() for t in re.sub(r'"[^"]*"', "", rest).split(",") if t.strip()]
        gap = int(numbers[3]) if len(numbers) > 3 else 0
        rows.append({"page": PAGE_KINDS.index(m.group(1)), "id": int(m.group(2)), "kind": m.group(3),
                     "rect": tuple(int(m.group(i)) for i in range(4, 8)), "gap": gap,
                     "caption": caption.group(1) if caption else None})
    return rows


def switch_above(rows, slider):
    """The switch just above a slider's number box, which names both."""
    for c in rows:
        if c["page"] == slider["page"] and c["kind"] == "kSwitch":
            dy = slider["rect"][1] - c["rect"][1]
            if 0 < dy <= 30 and abs(c["rect"][0] - slider["rect"][0]) <= 40:
                return c
    return None


def caption_place(c):
    """Where a control's caption goes and how it is aligned: left of a number box (left of the
    slider when that lies to the box's left), right of a switch, left of or above the rest."""
    left, top, right, bottom = c["rect"]
    if c["kind"] == "kSwitch":
        return (right + 5, top + 3, right + 160, top + 17), "left"
    if c["kind"] == "kSlider":
        x = right + 18 + c["gap"] if c["gap"] < 0 else left + 6
        return (max(2, x - 150), top, x - 8, bottom + 1), "right"
    if left >= 116:
        return (left - 120, top, left - 8, top + 14), "right"
    return (left, top - 16, left + 160, top - 2), "left"


def page_picture(kind, size):
    w, h = size
    img = Image.new("RGB", (w, h), PAGE)
    d = ImageDraw.Draw(img)
    bevel(d, (0, 0, w - 1, h - 1), LIGHT, DARK)
    bevel(d, (4, 4, w - 5, h - 5), DARK, LIGHT)
    # The Preference button's place.
    d.rectangle([551, 367 - PAGE_Y, 636, 388 - PAGE_Y], fill=DARK)
    if kind is None:
        return img
    rows = page_controls()
    caption_font = font(11)
    for c in rows:
        if c["page"] != kind:
            continue
        left, top, right, bottom = c["rect"]
        if c["kind"] in ("kGraph", "kSwing", "kPattern", "kBar"):
            # A sunk frame around pictures that draw themselves.
            bevel(d, (left - 2, top - 2 - PAGE_Y, right + 1, bottom + 1 - PAGE_Y), DARK, LIGHT)
        if not c["caption"]:
            continue
        named = c
        if c["kind"] == "kSlider" and switch_above(rows, c):
            continue  # the switch above carries the name
        if c["kind"] == "kSwitch":
            below = next((s for s in rows if s["kind"] == "kSlider" and switch_above(rows, s) is c and s["caption"]), None)
            if below:
                named = dict(c, caption=below["caption"])
        box, align = caption_place(c)
        x0, y0, x1, y1 = box
        y0, y1 = y0 - PAGE_Y, y1 - PAGE_Y
        text = named["caption"]
        tw = d.textlength(text, font=caption_font)
        x = x1 - tw if align == "right" else x0
        d.text((x, y0 + (y1 - y0 - 12) // 2), text, fill=CAPTION, font=caption_font)
    return img


# ---------------------------------------------------------------- the header and buttons

def header(language):
    words = HEADER_WORDS[language]
    img = Image.new("RGB", (650, 75), (20, 22, 28))
    d = ImageDraw.Draw(img)
    for y in range(75):
        t = y / 74
        d.line([(0, y), (649, y)], fill=(int(30 - 12 * t), int(34 - 12 * t), int(42 - 14 * t)))
    d.line([(0, 74), (649, 74)], fill=LIGHT)
    small = font(10, language=language)
    for x, word in ((19, words["inst"]), (199, words["genre"]), (379, words["type"])):
        d.text((x, 8), word, fill=CAPTION, font=small)
        # The name's well and the menu button's place beside it.
        d.rectangle([x - 2, 22, x + 157, 41], fill=DARK)
    d.text((122 - d.textlength(words["beat"], font=small), 50), words["beat"], fill=CAPTION, font=small)
    d.text((254, 52), words["tempo"], fill=CAPTION, font=small)
    d.text((470, 51), "Phrasewise", fill=ORANGE, font=font(13, bold=True))
    d.rectangle([553, 18, 642, 42], fill=DARK)
    return img


def push_button(size, text, face, ink, pressed, language="e", bold=True, points=12):
    w, h = size
    img = Image.new("RGB", size, face)
    d = ImageDraw.Draw(img)
    light, dark = (DARK, LIGHT) if pressed else (LIGHT, DARK)
    bevel(d, (0, 0, w - 1, h - 1), light, dark)
    if text:
        f = font(points, bold, language)
        tw = d.textlength(text, font=f)
        off = 1 if pressed else 0
        d.text(((w - tw) // 2 + off, (h - 14) // 2 + off), text, fill=ink, font=f)
    return img


def arrow_button(left, pressed, enabled):
    img = push_button((17, 16), "", (60, 66, 78) if not pressed else (30, 33, 40), None, pressed)
    d = ImageDraw.Draw(img)
    ink = ORANGE if enabled else (90, 95, 105)
    off = 1 if pressed else 0
    if left:
        d.polygon([(5 + off, 8 + off), (10 + off, 3 + off), (10 + off, 12 + off)], fill=ink)
    else:
        d.polygon([(11 + off, 8 + off), (6 + off, 3 + off), (6 + off, 12 + off)], fill=ink)
    return img


NOTE_LISTS = {1: "kListC", 2: "kListC", 3: "kListA", 4: "kListB"}


def note_names(table):
    text = open(os.path.join(HERE, "..", "PageCtrls.cpp"), encoding="utf-8").read()
    start = text.index(f"constexpr NoteEntry {table}[] = {{")
    body = text[start: text.index("};", start)]
    return re.findall(r'\{-?\d+, "([^"]*)"\}', body)


def note_strip(names, height, ground, ink, smooth):
    img = Image.new("RGB", (27 * len(names), height), ground)
    d = ImageDraw.Draw(img)
    # On the list's red ground, which is left out, smoothed edges would show as a red fringe.
    d.fontmode = "L" if smooth else "1"
    f = font(9, bold=True)
    for i, name in enumerate(names):
        tw = d.textlength(name, font=f)
        d.text((27 * i + (27 - tw) / 2, (height - 11) // 2), name, fill=ink, font=f)
    return img


def main():
    for kind, table in NOTE_LISTS.items():
        names = note_names(table)
        save16(note_strip(names, 18, (255, 0, 0), (0, 0, 0), False), f"notes_list{kind}.bmp")
        save16(note_strip(names, 16, (0, 0, 0), ORANGE, True), f"notes_face{kind}.bmp")
    for count, ids in STRIPS.items():
        for selected, bid in enumerate(ids):
            save16(strip(count, selected if count else None), f"strip{bid}.bmp")
    save16(strip(5, None), f"strip{UNSELECTED_STRIP}.bmp")
    for language, size in SIZES.items():
        for kind in sorted(set(range(len(PAGE_KINDS))), key=lambda k: PAGE_PICTURES[k]):
            if kind == PAGE_KINDS.index("kPageChokingLong"):
                continue  # the same picture as Choking Jump's
            save16(page_picture(kind, size), f"page{PAGE_PICTURES[kind]}_{language}.bmp")
        save16(page_picture(None, size), f"page{EMPTY_PAGE}_{language}.bmp")
        save16(header(language), f"header_{language}.bmp")
        # The run button and the page's Preferences button: up, pressed and greyed.
        for name, size, word, points in (("run", (85, 20), RUN_WORD[language], 12),
                                         ("pref", (81, 19), PREF_WORD[language], 10)):
            save16(push_button(size, word, (60, 66, 78), (235, 235, 240), False, language, points=points),
                   f"{name}_up_{language}.bmp")
            save16(push_button(size, word, (30, 33, 40), ORANGE, True, language, points=points),
                   f"{name}_down_{language}.bmp")
            save16(push_button(size, word, (50, 54, 60), (120, 125, 135), False, language, points=points),
                   f"{name}_off_{language}.bmp")
    for name, left, pressed, enabled in (("tab_left", True, False, True), ("tab_left_down", True, True, True),
                                         ("tab_left_off", True, False, False), ("tab_right", False, False, True),
                                         ("tab_right_down", False, True, True), ("tab_right_off", False, False, False)):
        save16(arrow_button(left, pressed, enabled), f"{name}.bmp")


if __name__ == "__main__":
    main()
