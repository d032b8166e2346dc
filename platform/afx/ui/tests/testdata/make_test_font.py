#!/usr/bin/python3
"""Writes the window layer's test font: a symbol face "ZepTestSymbol" of five boxes.

Usage: make_test_font.py OUT.ttf

Units per em 1000, ascent 800, descent 200. Byte 0x97 is a box from x 100 to 500 and y 0 to
600 with an advance of 600; byte 0x87 a box from 0 to 200 and -200 to 300; byte 0x41 a box
from 50 to 150 and 100 to 200; byte 0x5F a rule 20 units high, x 0 to 1000 and y 300 to 320, and
byte 0x7C a stem 20 units wide, x 490 to 510 and y 0 to 800, each with an advance of 1000. Each
byte b maps at U+F000 + b, as a symbol font's bytes do, and at U+00b.
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(['.notdef', 'space', 'big', 'low', 'small', 'rule', 'stem'])
bytes_ = {0x20: 'space', 0x97: 'big', 0x87: 'low', 0x41: 'small', 0x5F: 'rule', 0x7C: 'stem'}
fb.setupCharacterMap({**bytes_, **{0xF000 + b: g for b, g in bytes_.items()}})
fb.setupGlyf({'.notdef': TTGlyphPen(None).glyph(), 'space': TTGlyphPen(None).glyph(),
              'big': box(100, 0, 500, 600), 'low': box(0, -200, 200, 300), 'small': box(50, 100, 150, 200),
              'rule': box(0, 300, 1000, 320), 'stem': box(490, 0, 510, 800)})
fb.setupHorizontalMetrics({'.notdef': (500, 0), 'space': (250, 0), 'big': (600, 100), 'low': (200, 0),
                           'small': (200, 50), 'rule': (1000, 0), 'stem': (1000, 490)})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': 'ZepTestSymbol', 'styleName': 'Regular'})
fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, sTypoLineGap=0, usWinAscent=800, usWinDescent=200,
            ulCodePageRange1=1 << 31)
fb.setupPost()
fb.save(sys.argv[1])
