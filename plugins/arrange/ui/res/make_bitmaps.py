#!/usr/bin/env python3
"""Writes the arranger window's bitmaps (24-bit BMP) and tool cursors into this folder."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write_bmp(name, width, height, pixel):
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - width * 3)
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + info + data)


def form(x, y):
    # The form's top band (the buttons and lists sit on it), the label column beside the canvas.
    if y < 58:
        shade = 70 + y // 3
        return (shade, shade + 8, shade + 30)
    if x < 92:
        return (60, 66, 92)
    return (105, 105, 130)


def strip(x, y):
    shade = 70 + y // 3
    return (shade, shade + 8, shade + 30)


def canvas(x, y):
    # The bands of the canvas: chord lane, ruler, chord box rows, event row, style block lane.
    if y <= 20:
        return (40, 44, 64)
    if y <= 39:
        return (28, 30, 44)
    if 188 <= y <= 205:
        return (52, 56, 76)
    if 216 <= y <= 252:
        return (46, 50, 70)
    return (62, 66, 88)


def block(muted):
    def pixel(x, y):
        inside = 1 <= x <= 10 and 1 <= y <= 10
        if not inside:
            return (255, 0, 255)
        if muted and (x == y or x == 11 - y):
            return (220, 40, 40)
        return (250, 250, 250) if (x + y) % 4 else (180, 180, 200)
    return pixel


GLYPHS = [
    # undo, redo, arrow, pencil, eraser, scissors, glue, melody block, link, scroll lock, setup
    ["....#...........", "...##...........", "..#######.......", "...##....#......", "....#.....#.....",
     "..........#.....", "..........#.....", ".........#......", "......###.......", "................"],
    ["...........#....", "...........##...", ".......#######..", "......#....##...", ".....#.....#....",
     ".....#..........", ".....#..........", "......#.........", ".......###......", "................"],
    ["....#...........", "....##..........", "....###.........", "....####........", "....#####.......",
     "....######......", "....##..........", "....#.##........", ".......##.......", "................"],
    ["...........##...", "..........####..", ".........####...", "........####....", ".......####.....",
     "......####......", ".....####.......", "....##..........", "....#...........", "................"],
    ["................", "........####....", ".......######...", "......######....", ".....######.....",
     "....######......", "...#.####.......", "...#..##........", "...####.........", "................"],
    ["...#.......#....", "....#.....#.....", ".....#...#......", "......#.#.......", ".......#........",
     "......#.#.......", "....##...##.....", "...#..#.#..#....", "....##...##.....", "................"],
    ["................", ".....######.....", ".....#....#.....", ".....######.....", "......#..#......",
     "......#..#......", "......#..#......", "......####......", ".......##.......", "................"],
    ["................", "..############..", "..#..........#..", "..#.##.##.##.#..", "..#..........#..",
     "..#.###.####.#..", "..#..........#..", "..############..", "................", "................"],
    ["................", "..###....###....", ".#...#..#...#...", ".#...#..#...#...", ".#..######..#...",
     ".#...#..#...#...", ".#...#..#...#...", "..###....###....", "................", "................"],
    ["......####......", ".....#....#.....", ".....#....#.....", "....########....", "....#......#....",
     "....#..##..#....", "....#..##..#....", "....#......#....", "....########....", "................"],
    ["................", "...##......##...", "..#..#....#..#..", "...##......##...", "....#......#....",
     "....########....", "....#......#....", "...##......##...", "..#..#....#..#..", "...##......##..."],
]


def toolbar(x, y):
    glyph = GLYPHS[x // 16]
    gy = y - 3
    if 0 <= gy < len(glyph) and glyph[gy][x % 16] == "#":
        return (20, 24, 40)
    return (192, 192, 192)


def write_cur(name, glyph, hot_x, hot_y):
    """A 16x16 32-bit cursor: the glyph in black with a white rim, the rest transparent."""
    size = 16
    rows = glyph + ["." * size] * (size - len(glyph))

    def ink(x, y):
        return 0 <= x < size and 0 <= y < size and rows[y][x] == "#"

    colour = bytearray()
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        bits = 0
        for x in range(size):
            if ink(x, y):
                colour += bytes((0, 0, 0, 255))
            elif any(ink(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                colour += bytes((255, 255, 255, 255))
            else:
                colour += bytes((0, 0, 0, 0))
                bits |= 1 << (size - 1 - x)
        mask += struct.pack(">H", bits) + b"\0\0"
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    body = info + colour + mask
    head = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, hot_x, hot_y, len(body), 22)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(head + body)


def tick(state):
    """The block tree's 13x13 ticks: empty, ticked, partly ticked (black is the mask)."""
    def pixel(x, y):
        if x in (0, 12) or y in (0, 12):
            return (64, 64, 64)
        if state == 1 and ((x - 3 == (y - 6) and 3 <= x <= 5) or (x + y == 14 and 5 <= x <= 10)):
            return (20, 24, 40)
        if state == 2 and 4 <= x <= 8 and 4 <= y <= 8:
            return (128, 128, 128)
        return (255, 255, 255)
    return pixel


def sunken_rim(x, y, w, h):
    """The rim of a sunken panel at (x, y), None inside it."""
    if x == 0 or y == 0:
        return (40, 40, 48)
    if x == w - 1 or y == h - 1:
        return (170, 170, 180)
    return None


def port_display(x, y):
    # A dark liquid-crystal panel with a sunken rim, its text area a shade lighter.
    rim = sunken_rim(x, y, 281, 23)
    if rim:
        return rim
    if 2 <= x <= 260 and 1 <= y <= 21:
        return (20, 34, 40)
    return (12, 20, 26)


def face_of(w, h=20):
    # A list's face: a dark display panel with a sunken rim and a drop-down notch at the right.
    def pixel(x, y):
        rim = sunken_rim(x, y, w, h)
        if rim:
            return rim
        if x >= w - 14 and 8 <= y <= 11 and abs(x - (w - 8)) <= 11 - y:
            return (150, 160, 170)
        return (16, 28, 34)
    return pixel


face = face_of(240)


def face_mark(enabled):
    # The focus mark: a lit frame along the notch, grey while the face is disabled.
    ink = (0, 106, 255) if enabled else (128, 128, 128)

    def pixel(x, y):
        if x in (0, 11) or y in (1, 18):
            return ink
        return (16, 28, 34)
    return pixel


def run_button(label, font_file, size, state):
    """The Auto-Arrangement button, 110 x 41, its label drawn in: state 0 up, 1 pressed, 2 focused."""
    from PIL import Image, ImageDraw, ImageFont  # only for the labels

    w, h = 110, 41
    img = Image.new("RGB", (w, h))
    draw = ImageDraw.Draw(img)
    for y in range(h):
        top = (70, 78, 118) if state != 1 else (44, 50, 84)
        shade = tuple(max(0, c - y) for c in top)
        draw.line([(0, y), (w - 1, y)], fill=shade)
    rim = (255, 170, 40) if state == 2 else (150, 158, 200) if state == 0 else (24, 28, 50)
    draw.rectangle([0, 0, w - 1, h - 1], outline=rim)
    if state == 2:
        draw.rectangle([1, 1, w - 2, h - 2], outline=rim)
    # A staff of three notes to the left of the label.
    shift = 1 if state == 1 else 0
    for i, x in enumerate((9, 15, 21)):
        y = 25 - 3 * i + shift
        draw.ellipse([x + shift, y, x + 4 + shift, y + 3], fill=(240, 240, 255))
        draw.line([(x + 4 + shift, y + 1), (x + 4 + shift, y - 9)], fill=(240, 240, 255))
    # The label's lines centred right of the notes.
    font = ImageFont.truetype(font_file, size)
    lines = label.split("\n")
    line_h = size + 3
    top = (h - line_h * len(lines)) // 2
    for i, line in enumerate(lines):
        box = draw.textbbox((0, 0), line, font=font)
        tx = 30 + (w - 32 - (box[2] - box[0])) // 2 - box[0] + shift
        draw.text((tx, top + i * line_h - box[1] + 1 + shift), line, font=font, fill=(255, 255, 255))
    return lambda x, y: img.getpixel((x, y))


HAND = [
    "....##..........",
    "...#..#.........",
    "...#..#.........",
    "...#..###.......",
    "...#..#..##.....",
    "...#..#..#.##...",
    ".###..#..#.#.#..",
    "#..#........#.#.",
    "#...........#.#.",
    ".#..............",
    "..#..........#..",
    "..#..........#..",
    "...#........#...",
    "....#.......#...",
    "....#########...",
]
# Over a chord box's drop zone: the arrow of a drop-down list, and pressed one pixel lower.
DROP = [
    "................",
    "................",
    "................",
    "..###########...",
    "...#########....",
    "....#######.....",
    ".....#####......",
    "......###.......",
    ".......#........",
    "................",
    "..###########...",
]
DROP_DOWN = ["." * 16] + DROP[:-1]
HAND_DOWN = ["." * 16] * 3 + [
    "...###..........",
    "...#..###.......",
    "...#..#..##.....",
    ".###..#..#.##...",
    "#..#..#..#.#.#..",
    "#..#........#.#.",
    ".#..........#.#.",
    "..#..........#..",
    "...#........#...",
    "....#########...",
]


def hourglass(frame):
    """Frame 0..3 of the run's wait cursor: an hourglass whose sand runs from the top bulb into
    the bottom one, a grain falling through the neck."""
    rows = []
    for y in range(16):
        line = ["."] * 16
        if y in (0, 15):
            line[2:14] = ["#"] * 12
        else:
            d = min(y, 15 - y)  # rows from the nearer cap
            left = min(d + 1, 6)
            right = 15 - left
            line[left] = line[right] = "#"
            top_sand = 2 + frame <= y <= 5
            bottom_sand = 14 - frame < y <= 14
            if top_sand or bottom_sand or 6 <= y <= 9:
                for x in range(left + 1, right):
                    line[x] = "#" if top_sand or bottom_sand or x in (7, 8) and y in (7 + frame % 2, 8) else "."
        rows.append("".join(line))
    return rows


def zoom(plus, enabled):
    ink = (20, 24, 40) if enabled else (130, 130, 130)

    def pixel(x, y):
        if 7 <= y <= 8 and 3 <= x <= 12:
            return ink
        if plus and 7 <= x <= 8 and 3 <= y <= 12:
            return ink
        return (192, 192, 192)
    return pixel


if __name__ == "__main__":
    write_bmp("zoomin.bmp", 16, 16, zoom(True, True))
    write_bmp("zoomin_off.bmp", 16, 16, zoom(True, False))
    write_bmp("zoomout.bmp", 16, 16, zoom(False, True))
    write_bmp("zoomout_off.bmp", 16, 16, zoom(False, False))
    write_bmp("form.bmp", 640, 330, form)
    write_bmp("formstrip.bmp", 8, 60, strip)
    write_bmp("canvas.bmp", 80, 260, canvas)
    write_bmp("block.bmp", 12, 12, block(False))
    write_bmp("blockmuted.bmp", 12, 12, block(True))
    write_bmp("toolbar.bmp", 16 * len(GLYPHS), 15, toolbar)
    write_bmp("unticked.bmp", 13, 13, tick(0))
    write_bmp("ticked.bmp", 13, 13, tick(1))
    write_bmp("partly.bmp", 13, 13, tick(2))
    write_bmp("portdisplay.bmp", 281, 23, port_display)
    write_bmp("characteristicface.bmp", 240, 20, face)
    write_bmp("styleface.bmp", 260, 20, face_of(260))
    write_bmp("facemark.bmp", 12, 20, face_mark(True))
    write_bmp("facemark_off.bmp", 12, 20, face_mark(False))
    # The tools' cursors: pencil, eraser, scissors, glue, each with its working point.
    write_cur("pencil.cur", GLYPHS[3], 4, 8)
    write_cur("eraser.cur", GLYPHS[4], 3, 8)
    write_cur("scissors.cur", GLYPHS[5], 7, 4)
    write_cur("glue.cur", GLYPHS[6], 8, 8)
    # The Auto-Arrangement button in each language, and its hand cursors (up, pressed).
    labels = {"": ("Auto-\nArrangement", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 10),
              "_ja": ("自動アレンジ", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 12)}
    for suffix, (label, font_file, size) in labels.items():
        for state, name in enumerate(("runbutton", "runbutton_down", "runbutton_focus")):
            write_bmp(f"{name}{suffix}.bmp", 110, 41, run_button(label, font_file, size, state))
    write_cur("hand.cur", HAND, 4, 0)
    write_cur("handdown.cur", HAND_DOWN, 4, 3)
    write_cur("drop.cur", DROP, 7, 8)
    write_cur("dropdown.cur", DROP_DOWN, 7, 9)
    # The run dialog's wait cursor, four frames.
    for frame in range(4):
        write_cur(f"wait{frame}.cur", hourglass(frame), 8, 8)
