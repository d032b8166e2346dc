// The staff's two music fonts at one display size: every glyph the staff draws measured once
// per size, the drawing context of the staff being drawn, and the glyph drawing primitives.
#pragma once

#include "platform/afx/ui/Gdi.h"

class CStaffSetting;
class CSymHead;

// Glyph codes: symbol codes index the "ZVmusic3" characters, mark codes the "ZVmusic2" ones.
inline constexpr int kSymbolCodes = 73, kMarkCodes = 175;
extern const BYTE kSymbolChars[kSymbolCodes];
extern const BYTE kMarkChars[kMarkCodes];

// One of the four display sizes.
struct StaffDisplaySize {
  int staffSpace;
  int musicFontHeight;
  int textFontHeight;
  int restHeights[7];
};
inline constexpr int kDisplaySizes = 4;
extern const StaffDisplaySize kStaffDisplaySizes[kDisplaySizes];

// The strings of the text font and of the four words measured as marks.
inline constexpr UINT IDS_TEXT_CHARSET = 59422, IDS_TEXT_FACE = 59423, IDS_CRESC = 59424, IDS_DECRESC = 59425,
                      IDS_DIM = 59426, IDS_SIM = 59427;

class CStaffFont {
 public:
  CStaffFont();
  ~CStaffFont();
  CStaffFont(const CStaffFont&) = delete;
  CStaffFont& operator=(const CStaffFont&) = delete;

  void ReleaseFonts();
  // 1, or 0 when no memory device context could be made (the fonts stay created).
  int Setup(int staffSpace, int musicFontHeight, int glyphHeight, const int restHeights[7], int textFontHeight,
            int sizeIndex);
  // Setup with the values of a display size.
  int SetupSize(int sizeIndex);
  void MeasureText(CDC* dc, int code, UINT stringId);
  CSize GetGlyphSize(int code) const;
  CSize GetAccidentalBox(int code) const;
  CSize GetMarkBox(int code) const;
  CPoint GetMarkOrigin(int code) const;
  CSize GetGraceHeadBox() const { return GetMarkBox(88); }
  // The baseline that centres a mark character's ink on y (the mark font's characters stand on
  // their baseline).
  int CentredMarkBaseline(int code, int y) const {
    return code >= 0 && code < kMarkCodes ? y + m_markOrigins[code].y - m_markBoxes[code].cy / 2 : y;
  }
  static LONG ToFixed(double value) { return static_cast<LONG>(value * 65536); }

  // y of a staff position of the staff being drawn (truncating division, as the layout does).
  int PositionY(int p) const { return m_baseY - ((p - 1) * m_staffSpace) / 2; }
  // How far the fret staff of a staff with a tablature lies below the staff drawn.
  int FretStaffDrop() const { return (m_lowerStaveOffset / 2 + 6) * m_staffSpace; }

  // ---- Glyph primitives; each reports the box it covered ----
  int DrawGlyph(CDC* dc, int code, int x, int y, COLORREF colour);
  int DrawGlyphBox(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect);
  int DrawPercHead(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect);
  void DrawLedgerLines(CDC* dc, int p, int x, int stave);
  void DrawRestLine(CDC* dc, int y, int x);
  int DrawStem(CDC* dc, int p, int x, double length);
  int DrawFlag(CDC* dc, int stemEndY, int stemX, double length, int flags);
  void DrawBeam(CDC* dc, int level, int x1, int x2, BOOL stemUp, double slope, double intercept);
  void DrawStemTo(CDC* dc, int x, int p, int endY);
  void DrawBeamStub(CDC* dc, int level, int x, BOOL stemUp, double spaces, double slope, double intercept);
  // The arc of a tie below two heads; a missing head ties to or from the line's edge. On a
  // printed page a crescent, thickest in the middle.
  int DrawTie(CDC* dc, const CSymHead* from, const CSymHead* to);
  void DrawTripletBracket(CDC* dc, int x1, int x2, double slope, double intercept, BOOL above);
  // A score tuplet's bracket with the number of its mark code (115-121, or in the bold symbol
  // face for 147-152, which answers 0); rect gets the number's box.
  int DrawTupletBracket(CDC* dc, int x1, int x2, double slope, double intercept, BOOL above, int code, RECT* rect,
                        COLORREF colour);
  int DrawTupletBracketBold(CDC* dc, int x1, int x2, double slope, double intercept, BOOL above, int code,
                            RECT* rect, COLORREF colour);
  // Beams of beamed grace notes: half a staff space apart, in the group's colour; rect the
  // beam's box.
  void DrawGraceBeam(CDC* dc, int level, int x1, int x2, BOOL stemUp, double slope, double intercept, RECT* rect,
                     COLORREF colour);
  void DrawGraceBeamStub(CDC* dc, int level, int x, BOOL stemUp, double spaces, double slope, double intercept,
                         RECT* rect, COLORREF colour);
  // The strokes of a two-note tremolo between x1 and x2 along the stem line; eleven hit boxes.
  int DrawTremolo(CDC* dc, int count, int x1, int x2, double slope, double intercept, BOOL stemUp, CRect boxes[11],
                  COLORREF colour);
  // A straight line from the bottom-right of S to the bottom-left of E; eleven hit boxes.
  int DrawLineMark(CDC* dc, CRect S, CRect E, COLORREF colour, CRect boxes[11]);
  // A curve joining two boxes over their tops, or under their bottoms when both `below` are 1,
  // with the mark glyph `code` on it (none for 0); eleven hit boxes.
  int DrawSlurMark(CDC* dc, int code, CRect S, CRect E, int below1, int below2, COLORREF colour, CRect boxes[11]);
  // The wavy line of an arpeggio left of box1, from the lower box's bottom to the higher top.
  int DrawArpeggio(CDC* dc, int code, CRect box1, CRect box2, COLORREF colour, RECT* rect);
  // A mark glyph with its box ending at x.
  int DrawMarkBox(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect);
  // A mark glyph whose box ends at y; `centred` centres the hiding and repeat signs on x (and
  // repeats them on a tablature staff; on paper every mark drawn centred is repeated there).
  int DrawMarkGlyph(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect, int centred);
  // A clef change drawn with a clef of the symbol font.
  int DrawSignGlyph(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect, int onLine);
  // Text at baseline (x, y) in the font of `logFont`, or the text font for none.
  int DrawText(CDC* dc, const char* text, int x, int y, COLORREF colour, RECT* rect, const LOGFONT* logFont);
  int DrawHLine(CDC* dc, int x1, int x2, int y, COLORREF colour);
  // Hairpins (153, 154) and line brackets (155, 156, hook down for kind 0 or 1; `hook` FALSE:
  // the line only).
  int DrawHairpin(CDC* dc, int code, RECT* rect, int x1, int x2, int y, COLORREF colour, int kind, BOOL hook = TRUE);
  // Octave ranges: the sign, then a dotted line to x2 (`label` FALSE: the dotted line only).
  int DrawDottedLineMark(CDC* dc, int code, RECT* rect, int x1, int x2, int y, COLORREF colour, BOOL label = TRUE);
  // A curve between two points, above for side 0 or 1; eleven hit boxes along it.
  int DrawSlur(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour, CRect boxes[11], int side);
  // ---- marks placed against a head; `rect` holds the head's box on the way in where told
  // The glyph with its baseline at the reference box's top (141-146 followed by 128).
  int DrawMarkAt(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect);
  // Centred on the box, kept below the stave's bottom line (51: above its top line).
  int DrawMarkOnStaff(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect, int side, int stave);
  // Beyond the head on the side away from the stem; 56, 58, 60 turn to their other-side form.
  int DrawMarkOutside(CDC* dc, int* code, int x, int edge, COLORREF colour, RECT* rect, BOOL stemUp);
  // At the stem end of a percussion head.
  int DrawMarkAtStem(CDC* dc, int* code, int x, int y, COLORREF colour, RECT* rect, BOOL stemUp);
  // Hanging from the stem end (below it for an upward stem).
  int DrawStemEndMark(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect, BOOL stemUp);
  // An ornament with small accidentals above (high 4 bits) and below (low 4 bits).
  int DrawStackedMark(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect, int accidentals, BOOL stemUp);
  // Round marks 171-174 sized by the reference box.
  int DrawRoundMark(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect);
  // ---- grace notes
  // The grace head (mark 88) at baseline (x, y), or a symbol glyph for a percussion grace.
  int DrawGraceHead(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect);
  // The flag of a grace of kind 84-88 at (x, y), up or down.
  int DrawGraceFlag(CDC* dc, int kind, int x, int y, COLORREF colour, BOOL stemUp);
  // ---- the conductor's marks
  // Bar lines and repeat signs (96-98, 106, 107) from `top` through the staves of the staff
  // setting, with the colons of the repeats in the device context's current font and the
  // repeat count (96, 98) above.
  int DrawBarline(CDC* dc, int code, RECT* rect, int count, int x, int top, COLORREF colour);
  // Ending brackets (108-112) from x1 to x2 with their number glyphs (bits 0-6 of `numbers` for
  // 111 and 112); the hook at x1 and the label only when it `opens` there, the hook at x2 only
  // when it `closes` there (a printed ending broken by a system's end).
  int DrawVolta(CDC* dc, int code, RECT* rect, int x1, int x2, int y, COLORREF colour, int numbers, bool opens = true,
                bool closes = true);
  // Framed and plain texts (163, 165) and tempo marks (other codes; mode / 64 is the form: 0
  // the text, 1 the note and number, 2 both, 3 nothing).
  int DrawTextMark(CDC* dc, int code, const char* text, int mode, int number, int x, int y, COLORREF colour,
                   RECT* rect, const LOGFONT* logFont);
  // Jump signs and other conductor marks: the mark glyph at x.
  int DrawLabelMark(CDC* dc, int code, RECT* rect, int x, int y, COLORREF colour);

  CSize* m_symbolMetrics;
  int m_widestSymbol = 0;
  int m_staffSpace = 0;
  int m_lineStartX = 0, m_lineEndX = 0;
  int m_baseY = 0;
  int m_measureX = 0;
  double m_scale = 0;
  CFont* m_textFont = nullptr;
  int m_musicFontHeight = 0;
  CSize* m_markBoxes;
  CPoint* m_markOrigins;
  CFont* m_markFont = nullptr;
  CSize m_accidentalBoxes[5];
  int m_lowerStaveOffset = 0;
  const CStaffSetting* m_setting = nullptr;
  int m_sizeIndex = 0;
  BOOL m_ledgerLines = TRUE;
  // Drawing a printed page: ties and slurs are filled crescents rather than lines, and what
  // shows in colour on the screen is black.
  BOOL m_print = FALSE;
  COLORREF Ink(COLORREF screen) const { return m_print ? RGB(0, 0, 0) : screen; }

 private:
  // The one-pixel black pen of ledger lines, rest lines, stems and beams, made once.
  CPen m_linePen{PS_SOLID, 1, RGB(0, 0, 0)};
  // The filled crescent between the curve `outer` (start, two control points, end) and the same
  // curve with its control points moved by `thickness` in y.
  void FillCrescent(CDC* dc, const POINT outer[4], int thickness, COLORREF colour);
  // Outputs a mark character at baseline (x, y) with the mark font, restoring what it changed.
  void MarkOut(CDC* dc, int code, int x, int y, COLORREF colour);
};
