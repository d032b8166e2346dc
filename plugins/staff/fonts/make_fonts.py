#!/usr/bin/python3
"""Builds the staff's two music fonts, "ZVmusic3" and "ZVmusic2", as TrueType files.

Usage: make_fonts.py OUTDIR

The outlines come from the music font of Debian's lilypond-fonts package (found with dpkg -L,
licensed under the SIL Open Font License 1.1, whose text is written beside the fonts); its
reserved names are not used. Each character the staff draws gets the glyph of its role; a
character whose role has no picture gets a visible placeholder (a crossed box). One cmap maps
each byte b of 0x20-0xFF at U+F000 + b, where a symbol font's bytes are drawn, and at U+00b,
so that the screen and the PDF writer read the same table. The em is four staff spaces (1000 units, a staff space 250).

ZVmusic3 glyphs are drawn with their cell top at the point given (top alignment): the cell top
is ASCENT above the baseline, and every glyph is placed against it the way the staff's drawing
expects (a head's top at the cell top, a flag hanging from it, a clef's line where the stave
header draws it). ZVmusic2 glyphs are placed through their measured boxes and stand on the
baseline.
"""

import os
import subprocess
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

SPACE = 250
ASCENT = 1000
DESCENT = 500


def source_font():
    files = subprocess.run(['dpkg', '-L', 'lilypond-fonts'], capture_output=True, text=True, check=True).stdout
    for line in files.splitlines():
        if line.endswith('/emmentaler-20.otf'):
            return line
    sys.exit('make_fonts.py: the music font of lilypond-fonts is not installed (apt-get install lilypond-fonts)')


def license_text():
    files = subprocess.run(['dpkg', '-L', 'lilypond-fonts'], capture_output=True, text=True, check=True).stdout
    for line in files.splitlines():
        if line.endswith('/copyright'):
            with open(line, encoding='utf-8') as f:
                return f.read()
    return ''


# ---------------------------------------------------------------- recipes
# A recipe is a list of parts, each drawn into one glyph:
#   G(name, dx, dy, scale): a source glyph, moved and scaled (origin at 0, 0 first)
#   R(x0, y0, x1, y1): a filled rectangle
#   P(points): a filled polygon
#   RING(cx, cy, r, w): a circle outline of radius r and stroke w
# followed by a placement: how the whole glyph sits in the cell.


class Part:
    pass


class G(Part):
    def __init__(self, name, dx=0, dy=0, scale=1.0):
        self.name, self.dx, self.dy, self.scale = name, dx, dy, scale

    def draw(self, glyphs, pen, t):
        a, b, c, d, e, f = t
        s = self.scale
        glyphs[self.name].draw(TransformPen(pen, (a * s, 0, 0, d * s, a * self.dx + e, d * self.dy + f)))


class P(Part):
    def __init__(self, points):
        self.points = points

    def draw(self, glyphs, pen, t):
        a, b, c, d, e, f = t
        pts = [(a * x + e, d * y + f) for x, y in self.points]
        # Counter-clockwise, as the source outlines run, so the one reversal turns all alike.
        area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]))
        if area < 0:
            pts = pts[::-1]
        pen.moveTo(pts[0])
        for p in pts[1:]:
            pen.lineTo(p)
        pen.closePath()


def R(x0, y0, x1, y1):
    return P([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


class RING(Part):
    def __init__(self, cx, cy, r, w):
        self.cx, self.cy, self.r, self.w = cx, cy, r, w

    def draw(self, glyphs, pen, t):
        import math
        a, b, c, d, e, f = t
        for radius, ccw in ((self.r, True), (self.r - self.w, False)):
            pts = [(a * (self.cx + radius * math.cos(2 * math.pi * k / 32)) + e,
                    d * (self.cy + radius * math.sin(2 * math.pi * k / 32)) + f) for k in range(32)]
            if not ccw:
                pts = pts[::-1]
            pen.moveTo(pts[0])
            for p in pts[1:]:
                pen.lineTo(p)
            pen.closePath()


DIGITS = ['zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine']


def number(n, scale=1.0, gap=20):
    """The decimal number n from the source's digits, left to right."""
    parts, x = [], 0
    for ch in str(n):
        parts.append(G(DIGITS[int(ch)], x, 0, scale))
        x += int(scale * (DIGIT_WIDTH[int(ch)] + gap))
    return parts


def word(letters, scale=1.0):
    """A dynamic from the source's dynamic letters."""
    parts, x = [], 0
    for ch in letters:
        parts.append(G(ch, x, 0, scale))
        x += int(scale * LETTER_ADVANCE[ch])
    return parts


def placeholder():
    """A crossed box: the character has no picture of its own."""
    w, h, t = 300, 300, 30
    return [R(0, 0, w, t), R(0, h - t, w, h), R(0, 0, t, h), R(w - t, 0, w, h),
            P([(t, t), (t + 40, t), (w - t, h - t - 40), (w - t, h - t), (w - t - 40, h - t), (t, t + 40)])]


def staff_lines(n, width=1000, t=25):
    return [R(0, -k * SPACE - t // 2, width, -k * SPACE + t - t // 2) for k in range(n)]


def note(head, stem_up=True, flags=0, dots=0, scale=1.0):
    """A note with its stem, for tempo marks and dragged notes: head, stem of 3.5 spaces, flags, dots."""
    parts = [G(head, 0, 0, scale)]
    hw = int(HEAD_WIDTH[head] * scale)
    if head != 'noteheads.s0':
        x = hw - int(30 * scale)
        top = int(3.5 * SPACE * scale)
        parts.append(R(x, int(20 * scale), x + int(30 * scale), top))
        if flags:
            parts.append(G('flags.u%d' % (flags + 2), x + int(30 * scale), top, scale))
    for k in range(dots):
        parts.append(G('dots.dot', hw + int((60 + 150 * k) * scale), 0, scale))
    return parts


# Placements: where a glyph's source origin goes, in cell units (y up, 0 the baseline).
#   ('origin', y): the origin at height y
#   ('top', y): the box's top at height y
#   ('bottom', y): the box's bottom at height y
#   ('centre', y): the box's middle at height y
TOP = ASCENT


# The percussion heads after the ordinary one, in the order of the symbol codes 22-30.
PERCUSSION_HEADS = ('noteheads.s2cross', 'noteheads.s2diamond', 'noteheads.s2triangle', 'noteheads.s2slash',
                    'noteheads.s2xcircle', 'noteheads.s1diamond', 'noteheads.s1triangle', 'noteheads.s1cross',
                    'noteheads.s0harmonic')


def glyph3():
    """ZVmusic3: the symbol table's characters and those the stave header, the note-head
    picker and the page drawing use directly."""
    t = {}
    head_at = ('origin', TOP - SPACE // 2)
    # Note heads: whole, half, filled (symbol codes 0-5).
    t[74] = ([G('noteheads.s0')], head_at)
    t[73] = ([G('noteheads.s1')], head_at)
    t[72] = ([G('noteheads.s2')], head_at)
    t[46] = ([G('dots.dot')], ('origin', TOP - SPACE // 5))
    # Accidentals, placed where the head's drawing puts them (sharp and natural 0.8, flats 1.2
    # glyph heights above the head, the double sharp level with it).
    t[65] = ([G('accidentals.sharp')], ('origin', TOP - int(1.3 * SPACE)))
    t[66] = ([G('accidentals.flat')], ('origin', TOP - int(1.7 * SPACE)))
    t[64] = ([G('accidentals.natural')], ('origin', TOP - int(1.3 * SPACE)))
    t[62] = ([G('accidentals.doublesharp')], head_at)
    t[63] = ([G('accidentals.flatflat')], ('origin', TOP - int(1.7 * SPACE)))
    # Rests: whole and half share one block; the others hang three spaces from the cell top.
    t[81] = ([R(0, 0, 300, SPACE // 2)], ('top', TOP))
    for ch, name in zip((82, 83, 84, 85, 86), ('rests.2', 'rests.3', 'rests.4', 'rests.5', 'rests.6')):
        t[ch] = ([G(name)], ('centre', TOP - int(1.5 * SPACE)))
    # Flags: up flags hang from the stem end at the cell top, down flags rise from three spaces
    # below it.
    for ch, n in zip((75, 76, 77, 88), (3, 4, 5, 6)):
        t[ch] = ([G('flags.u%d' % n)], ('origin', TOP))
    for ch, n in zip((78, 79, 80, 89), (3, 4, 5, 6)):
        t[ch] = ([G('flags.d%d' % n)], ('origin', TOP - 3 * SPACE))
    # Percussion heads (symbol codes 21-30; the picker's table): ordinary, then nine shapes.
    for ch, name in zip((93, 94, 95, 67, 68, 69, 70, 90, 92),
                        ('noteheads.s2cross', 'noteheads.s2diamond', 'noteheads.s2triangle', 'noteheads.s2slash',
                         'noteheads.s2xcircle', 'noteheads.s1diamond', 'noteheads.s1triangle', 'noteheads.s1cross',
                         'noteheads.s0harmonic')):
        t[ch] = ([G(name)], head_at)
    # TAB fret numbers 0-24, and the fret out of range.
    for n, ch in enumerate(list(range(107, 127)) + list(range(242, 247))):
        t[ch] = (number(n, 0.5), ('centre', TOP - SPACE // 2))
    t[47] = ([G('noteheads.s2cross', 0, 0, 0.8)], ('centre', TOP - SPACE // 2))
    # Clefs where the stave header and the clef signs draw them: treble 11/12 of a space above
    # the top line, bass and C at it, percussion a space below it, TAB by its lines.
    t[38] = ([G('clefs.G')], ('origin', TOP - int(3.9 * SPACE)))
    t[39] = ([G('clefs.F')], ('origin', TOP - SPACE))
    t[34] = ([G('clefs.C')], ('origin', TOP - 2 * SPACE))
    t[87] = ([G('clefs.percussion')], ('origin', TOP - SPACE))
    t[71] = ([G('clefs.tab')], ('origin', TOP - int(2.2 * SPACE)))
    # Round marks of the mark codes 172 and 171.
    t[33] = ([RING(0, 0, 190, 35)], ('centre', TOP - SPACE // 2))
    t[37] = ([RING(0, 0, 270, 40)], ('centre', TOP - SPACE // 2))
    # The page drawing's own characters: staff segments, clefs, rests, heads, frets,
    # accidentals, bar lines, brackets and the brace halves.
    t[0x97] = (staff_lines(5), ('origin', TOP))
    # A one-line staff is drawn from a five-line staff's top: its line is that staff's middle one.
    t[0xA8] = ([staff_lines(5)[2]], ('origin', TOP))
    t[0xC8] = (staff_lines(4), ('origin', TOP))
    t[0xFA] = (staff_lines(5), ('origin', TOP))
    t[0xC6] = (staff_lines(6), ('origin', TOP))
    t[0x87] = ([G('clefs.G')], ('origin', TOP - 3 * SPACE))
    t[0x88] = ([G('clefs.F')], ('origin', TOP - SPACE))
    t[0x83] = ([G('clefs.C')], ('origin', TOP - 2 * SPACE))
    t[0xFB] = ([G('clefs.percussion')], ('origin', TOP - 2 * SPACE))
    t[0x9C] = ([G('clefs.tab')], ('origin', TOP - int(2.5 * SPACE)))
    t[0xAF] = ([R(0, 0, 300, SPACE // 2)], ('top', TOP))
    for ch, name in zip((0xB0, 0xB1, 0xB2, 0xB3, 0xB4), ('rests.2', 'rests.3', 'rests.4', 'rests.5', 'rests.6')):
        t[ch] = ([G(name)], ('centre', TOP - int(1.5 * SPACE)))
    t[0xB8] = ([G('noteheads.s0')], head_at)
    t[0xB7] = ([G('noteheads.s1')], head_at)
    t[0xB6] = ([G('noteheads.s2')], head_at)
    for ch, name in zip((0xC9, 0xCA, 0xCB, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5),
                        ('noteheads.s2cross', 'noteheads.s2diamond', 'noteheads.s2triangle', 'noteheads.s2slash',
                         'noteheads.s2xcircle', 'noteheads.s1diamond', 'noteheads.s1triangle', 'noteheads.s1cross',
                         'noteheads.s0harmonic')):
        t[ch] = ([G(name)], head_at)
    for n in range(25):
        t[0xCD + n] = (number(n, 0.5), ('centre', TOP - SPACE // 2))
    t[0x9F] = ([G('noteheads.s2cross', 0, 0, 0.8)], ('centre', TOP - SPACE // 2))
    t[0xAD] = ([G('accidentals.sharp')], ('origin', TOP - int(1.3 * SPACE)))
    t[0xAE] = ([G('accidentals.flat')], ('origin', TOP - int(1.7 * SPACE)))
    t[0xAC] = ([G('accidentals.natural')], ('origin', TOP - int(1.3 * SPACE)))
    t[0xAA] = ([G('accidentals.doublesharp')], head_at)
    t[0xAB] = ([G('accidentals.flatflat')], ('origin', TOP - int(1.7 * SPACE)))
    t[0x98] = ([R(0, -4 * SPACE, 30, 0)], ('origin', TOP))
    t[0x9B] = ([R(0, -4 * SPACE, 30, 0), R(90, -4 * SPACE, 200, 0)], ('origin', TOP))
    t[0x8C] = ([R(0, -4 * SPACE, 110, 0), G('brackettips.up', 0, 0)], ('origin', TOP))
    t[0x92] = ([R(0, -4 * SPACE, 110, 0), G('brackettips.down', 0, -4 * SPACE)], ('origin', TOP))
    t[0x91] = ([R(0, -4 * SPACE, 110, 0)], ('origin', TOP))
    t[0x94] = ([G('dots.dot', 0, -int(1.5 * SPACE)), G('dots.dot', 0, -int(2.5 * SPACE))], ('origin', TOP))
    t[0x93] = ([G('dots.dot', 0, -int(2 * SPACE)), G('dots.dot', 0, -int(3 * SPACE))], ('origin', TOP))
    # The brace, drawn as two halves from a font scaled to the braced height.
    t[0x28] = ([P([(250, 1000), (140, 900), (90, 700), (90, 300), (40, 80), (0, 0), (70, 60), (140, 300),
                   (140, 700), (170, 880)])], ('top', TOP))
    t[0x29] = ([P([(0, 1000), (70, 940), (140, 700), (140, 300), (170, 120), (250, 0), (140, 100),
                   (90, 300), (90, 700), (40, 920)])], ('top', TOP))
    # The quarter note of the printed tempo heading, drawn with its cell's bottom 60 units below
    # the bottom of the figure's cell (40 in the small size, whose em is 40 units against 56):
    # 0.73 of the em above the baseline is 1.23 above the cell's bottom, which puts the note on
    # the figure's baseline in both sizes.
    t[0xEE] = (note('noteheads.s2', scale=0.7), ('bottom', 730))
    # Bold tuplet numbers 10-15 are the fret numbers' characters.
    # The characters a dragged symbol is shown with, its head where the head's own character
    # puts it: notes of a half to a 64th with their stems and flags (the whole note is 0xB8,
    # the quarter 0xEE), and the percussion heads with a stem.
    for ch, head, flags in ((237, 'noteheads.s1', 0), (239, 'noteheads.s2', 1), (240, 'noteheads.s2', 2),
                            (241, 'noteheads.s2', 3), (106, 'noteheads.s2', 4)):
        t[ch] = (note(head, flags=flags), head_at)
    for ch, head in zip((103, 104, 105, 97, 98, 99, 100, 101, 102), PERCUSSION_HEADS):
        t[ch] = (note(head), head_at)
    return t


def glyph2():
    """ZVmusic2: the mark table's characters, the grace flags and the tempo brackets."""
    t = {}
    base = ('bottom', 0)
    t[115] = ([G('scripts.arpeggio')], base)
    t[223] = ([G('scripts.arpeggio.arrow.M1')], base)
    # Dynamics: codes 19-24 from f down to ppp, codes 13-18 the louder and accented ones.
    for ch, letters in zip((146, 147, 148, 149, 150, 151), ('f', 'mf', 'mp', 'p', 'pp', 'ppp')):
        t[ch] = (word(letters), base)
    for ch, letters in zip((145, 229, 138, 137, 228, 140), ('ff', 'fff', 'sf', 'sfz', 'fp', 'fz')):
        t[ch] = (word(letters), base)
    # Octave lines and their prefix.
    t[92] = (number(8, 0.6), base)
    t[215] = (number(8, 0.6), base)
    t[216] = (number(1, 0.6), base)
    t[218] = ([G('scripts.trill')], base)
    # Beat and measure repeats.
    slash = P([(0, 0), (120, 0), (420, 500), (300, 500)])
    t[169] = ([slash], base)
    t[170] = ([slash, P([(150, 0), (270, 0), (570, 500), (450, 500)])], base)
    for ch in (104, 251, 252):
        t[ch] = ([slash, G('dots.dot', 40, 400), G('dots.dot', 330, 100)], base)
    # Marks above, outside and at the stem (the up and down forms of each).
    t[110] = ([G('scripts.ufermata')], base)
    t[116] = ([G('scripts.ufermata')], base)
    t[174] = ([G('scripts.dfermata')], base)
    t[225] = ([G('scripts.umarcato')], base)
    t[173] = ([G('scripts.dmarcato')], base)
    t[102] = ([G('scripts.ustaccatissimo')], base)
    t[103] = ([G('scripts.dstaccatissimo')], base)
    t[45] = ([G('scripts.tenuto')], base)
    t[44] = ([G('scripts.staccato')], base)
    t[62] = ([G('scripts.sforzato')], base)
    t[114] = ([G('scripts.espr')], base)
    # Small accidentals of ornaments: sharp, flat, natural, double sharp, double flat.
    for ch, name in zip((106, 108, 109, 107, 105), ('accidentals.sharp', 'accidentals.flat', 'accidentals.natural',
                                                   'accidentals.doublesharp', 'accidentals.flatflat')):
        t[ch] = ([G(name, 0, 0, 0.6)], base)
    # Digits 0-9: the triplet number, the tuplet numbers of the brackets.
    for n in range(10):
        t[117 + n] = (number(n, 0.6), base)
    # Grace notes and the grace head.
    for ch in (96, 95, 172, 204, 203):
        t[ch] = ([G('noteheads.s2', 0, 0, 0.6)], base)
    # Ending numbers 1-7.
    for i in range(7):
        t[0xA0 + i] = (number(i + 1, 0.6), base)
    # Repeat signs and labels.
    t[136] = ([G('scripts.segno')], base)
    t[58] = ([G('scripts.coda')], base)
    t[43] = ([G('scripts.varcoda')], base)
    t[245] = ([G('scripts.rcomma')], base)
    t[222] = ([G('scripts.caesura.straight')], base)
    # Tremolo strokes on a stem.
    t[180] = ([P([(0, 0), (300, 100), (300, 180), (0, 80)])], base)
    # Two-note tremolos of one, two and three strokes (mark codes 7-9).
    stroke = lambda k: P([(0, 160 * k), (400, 160 * k + 130), (400, 160 * k + 220), (0, 160 * k + 90)])
    for ch, strokes in zip((211, 212, 213), (1, 2, 3)):
        t[ch] = ([stroke(k) for k in range(strokes)], base)
    # Bar lines of the conductor marks, a staff (four spaces) high: start repeat, end repeat,
    # end and start repeat, double bar, final bar.
    high = 4 * SPACE
    thin = lambda x: R(x, 0, x + 30, high)
    thick = lambda x: R(x, 0, x + 110, high)
    dots = lambda x: [G('dots.dot', x, int(1.5 * SPACE)), G('dots.dot', x, int(2.5 * SPACE))]
    t[97] = ([thick(0), thin(170)] + dots(260), base)
    t[98] = (dots(0) + [thin(120), thick(210)], base)
    t[99] = (dots(0) + [thin(120), thick(210), thin(380)] + dots(470), base)
    t[101] = ([thin(0), thin(90)], base)
    t[100] = ([thin(0), thick(90)], base)
    # Line brackets (mark codes 155 and 156): a line with its hook.
    t[89] = ([R(0, 0, 30, SPACE), R(0, SPACE - 30, 500, SPACE)], base)
    # Tempo marks: a note and the brackets around the figure.
    t[36] = (note('noteheads.s1'), base)
    t[91] = (note('noteheads.s2'), base)
    t[34] = (note('noteheads.s2', flags=1), base)
    t[33] = (note('noteheads.s2', dots=1), base)
    t[35] = (note('noteheads.s1', dots=1), base)
    t[93] = ([G('accidentals.leftparen', 150, 0)], base)
    t[94] = ([G('accidentals.rightparen')], base)
    # Grace flags (stem up and down) and their strokes.
    for ch in (210, 209):
        t[ch] = ([G('flags.u3', 0, 0, 0.6)], base)
    for ch in (189, 175):
        t[ch] = ([G('flags.d3', 0, 0, 0.6)], base)
    for ch in (206, 205):
        t[ch] = ([G('flags.ugrace', 0, 0, 0.6)], base)
    for ch in (208, 207):
        t[ch] = ([G('flags.dgrace', 0, 0, 0.6)], base)
    # Clef signs drawn from this font too (the same as in the symbol font).
    t[38] = ([G('clefs.G', 0, 0, 0.7)], base)
    t[39] = ([G('clefs.F', 0, 0, 0.7)], base)
    t[37] = ([RING(0, 0, 270, 40)], base)
    # The staff pane writes time signatures with the characters '0' to '9'.
    for i, name in enumerate(DIGITS):
        t[0x30 + i] = ([G(name)], base)
    return t


# Every character of the two tables, for the placeholders.
SYMBOL_CHARS = [74, 74, 73, 73, 72, 72, 46, 65, 66, 64, 62, 63, 75, 78, 81, 81, 82, 83, 84, 85, 86, 72, 93, 94, 95, 67,
                68, 69, 70, 90, 92, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,
                124, 125, 126, 242, 243, 244, 245, 246, 47, 75, 76, 77, 88, 78, 79, 80, 89, 91, 38, 39, 34, 33, 37, 107,
                107]
MARK_CHARS = [227, 167, 231, 232, 168, 230, 112, 211, 212, 213, 115, 223, 244, 145, 229, 138, 137, 228, 140, 146, 147,
              148, 149, 150, 151, 92, 215, 92, 215, 216, 218, 219, 220, 221, 222, 226, 179, 217, 169, 170, 104, 251, 252,
              155, 153, 249, 139, 248, 159, 130, 131, 110, 114, 71, 46, 224, 116, 174, 225, 173, 102, 103, 45, 44, 62,
              65, 64, 66, 63, 105, 107, 109, 108, 106, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 96, 95, 172,
              204, 203, 160, 161, 162, 163, 164, 165, 166, 97, 98, 99, 136, 58, 43, 102, 60, 188, 187, 101, 100, 133,
              132, 134, 160, 160, 245, 222, 120, 121, 122, 123, 124, 125, 126, 180, 180, 180, 180, 180, 180, 182, 112,
              181, 183, 184, 185, 111, 186, 36, 91, 34, 33, 35, 180, 180, 180, 180, 180, 180, 35, 35, 35, 35, 35, 35,
              35, 35, 89, 89, 35, 35, 35, 35, 35, 35, 35, 35, 35, 35, 38, 39, 34, 34, 37, 33, 107, 107]
assert len(SYMBOL_CHARS) == 73 and len(MARK_CHARS) == 175


def build(path, family, table, required, glyphs):
    order = ['.notdef', 'space']
    cmap = {0x20: 'space'}
    outlines = {}
    metrics = {}

    def add(name, parts, placement):
        rec = RecordingPen()
        for part in parts:
            part.draw(glyphs, rec, (1, 0, 0, 1, 0, 0))
        bp = BoundsPen(None)
        rec.replay(bp)
        x0, y0, x1, y1 = bp.bounds
        kind, at = placement
        dy = {'origin': at, 'top': at - y1, 'bottom': at - y0, 'centre': at - (y0 + y1) / 2}[kind]
        pen = TTGlyphPen(None)
        cu = Cu2QuPen(pen, 1.0, reverse_direction=True)
        rec.replay(TransformPen(cu, (1, 0, 0, 1, -x0, dy)))
        outlines[name] = pen.glyph()
        width = int(round(x1 - x0))
        metrics[name] = (max(width, 1), 0)
        order.append(name)

    for ch in sorted(set(required) | set(table)):
        if ch < 0x21 or ch > 0xFF:
            continue
        parts, placement = table.get(ch, (placeholder(), ('bottom', 0)))
        name = 'c%02X' % ch
        add(name, parts, placement)
        cmap[ch] = name
        cmap[0xF000 + ch] = name
    outlines['.notdef'] = TTGlyphPen(None).glyph()
    outlines['space'] = TTGlyphPen(None).glyph()
    metrics['.notdef'] = (500, 0)
    metrics['space'] = (250, 0)

    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(outlines)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    fb.setupNameTable({'familyName': family, 'styleName': 'Regular',
                       'copyright': 'Outlines derived from the LilyPond music font, SIL Open Font License 1.1',
                       'licenseDescription': 'SIL Open Font License 1.1', 'psName': family + '-Regular'})
    # Symbol code page: the font maps bytes, not a language's letters.
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0, usWinAscent=ASCENT,
                usWinDescent=DESCENT, ulCodePageRange1=1 << 31, fsType=0)
    fb.setupPost()
    fb.save(path)


DIGIT_WIDTH = {}
LETTER_ADVANCE = {}
HEAD_WIDTH = {}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    src = TTFont(source_font())
    glyphs = src.getGlyphSet()
    for i, name in enumerate(DIGITS):
        DIGIT_WIDTH[i] = glyphs[name].width
    for ch in 'fmnprsz':
        LETTER_ADVANCE[ch] = glyphs[ch].width
    for name in ('noteheads.s0', 'noteheads.s1', 'noteheads.s2') + PERCUSSION_HEADS:
        HEAD_WIDTH[name] = glyphs[name].width
    os.makedirs(out, exist_ok=True)
    build(os.path.join(out, 'ZVmusic3.ttf'), 'ZVmusic3', glyph3(), SYMBOL_CHARS, glyphs)
    build(os.path.join(out, 'ZVmusic2.ttf'), 'ZVmusic2', glyph2(), MARK_CHARS, glyphs)
    with open(os.path.join(out, 'ZVmusic-license.txt'), 'w', encoding='utf-8') as f:
        f.write('ZVmusic2 and ZVmusic3 are built from the outlines of the font below and are licensed\n'
                'under the SIL Open Font License 1.1 as it is.\n\n')
        f.write(license_text())


if __name__ == '__main__':
    main()
