/*
 * Draws music notation into a device context: note heads, stems, beams, ties, slurs, barlines and
 * marks, taken from two symbol fonts and from plain lines. SetupSize or Setup has to run first,
 * because it makes the mark and text fonts and fills the width, box and origin tables that the
 * drawing methods look up by code. Symbol codes go through DrawGlyph, which writes with the font
 * the caller has selected, while mark codes go through MarkOut, which selects the mark font
 * itself. Many methods hand back the rectangle or the sample boxes of what they drew, and several
 * also read that rectangle first as the box of the note head to attach to. Lengths scale with
 * m_staffSpace, and m_print switches some shapes to their paper form.
 */
#include "plugins/staff/notation/StaffFont.h"

#include "plugins/staff/notation/Symbols.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/afx/String.h"
#include "platform/afx/ui/FontResources.h"
#include "plugins/staff/plugin/StaffSetting.h"

// Indexed by symbol code, giving the character to write in the symbol font. Codes may share a
// character: 0 and 1 both give 74. Setup and the drawing code address ranges by number (7 to 11
// accidentals, 14 to 20 rests, 21 to 30 percussion heads, 57 to 64 flags), so inserting an entry
// shifts every code after it.
const BYTE kSymbolChars[kSymbolCodes] = {
    74,  74,  73,  73,  72,  72,  46,  65,  66,  64,  62,  63,  75,  78,  81,  81,  82,  83,  84,  85,  86,  72,  93,  94,  95,
    67,  68,  69,  70,  90,  92,  107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125,
    126, 242, 243, 244, 245, 246, 47,  75,  76,  77,  88,  78,  79,  80,  89,  91,  38,  39,  34,  33,  37,  107, 107};

// Indexed by mark code, giving the character in the mark font. Order matters here too: 89 to 95
// must stay the seven consecutive volta digits, and 69 to 73 the small accidentals that
// DrawStackedMark computes. Some codes share a character and differ in treatment, such as 141 to
// 146, which all give 180 and get a second glyph in DrawMarkAt.
const BYTE kMarkChars[kMarkCodes] = {
    227, 167, 231, 232, 168, 230, 112, 211, 212, 213, 115, 223, 244, 145, 229, 138, 137, 228, 140, 146, 147, 148, 149, 150, 151,
    92,  215, 92,  215, 216, 218, 219, 220, 221, 222, 226, 179, 217, 169, 170, 104, 251, 252, 155, 153, 249, 139, 248, 159, 130,
    131, 110, 114, 71,  46,  224, 116, 174, 225, 173, 102, 103, 45,  44,  62,  65,  64,  66,  63,  105, 107, 109, 108, 106, 117,
    118, 119, 120, 121, 122, 123, 124, 125, 126, 96,  95,  172, 204, 203, 160, 161, 162, 163, 164, 165, 166, 97,  98,  99,  136,
    58,  43,  102, 60,  188, 187, 101, 100, 133, 132, 134, 160, 160, 245, 222, 120, 121, 122, 123, 124, 125, 126, 180, 180, 180,
    180, 180, 180, 182, 112, 181, 183, 184, 185, 111, 186, 36,  91,  34,  33,  35,  180, 180, 180, 180, 180, 180, 35,  35,  35,
    35,  35,  35,  35,  35,  89,  89,  35,  35,  35,  35,  35,  35,  35,  35,  35,  35,  38,  39,  34,  34,  37,  33,  107,
    107};

// One row per display size, picked by SetupSize. Negative font heights ask GDI for the character
// height rather than the cell height. The inner seven numbers become the heights of symbol codes
// 14 to 20; they are tuned by hand, not computed: 36 is three times 12 in the first row, but the
// last row has 20 beside a 6.
const StaffDisplaySize kStaffDisplaySizes[kDisplaySizes] = {{12, -47, -24, {6, 6, 36, 36, 36, 36, 36}},
                                                           {10, -40, -21, {5, 5, 30, 30, 30, 30, 30}},
                                                           {8, -33, -18, {4, 4, 24, 24, 24, 24, 24}},
                                                           {6, -28, -15, {3, 3, 20, 20, 20, 20, 20}}};

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

// Range of a signed 16-bit coordinate; DrawGlyph refuses to draw outside it.
bool InShort(int v) { return v >= -32768 && v <= 32767; }

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. A plain cast would cut towards
// zero and make shapes above and below a line differ.
LONG RoundHalfAway(double v) { return static_cast<LONG>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// The symbol character set makes GDI treat the bytes as glyph numbers of the music face instead of
// letters of a text code page. The result is FALSE if no font could be made.
BOOL MakeMusicFont(CFont* font, LPCSTR face, int height, int weight) {
  return font->CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, SYMBOL_CHARSET, OUT_TT_PRECIS, CLIP_STROKE_PRECIS,
                          PROOF_QUALITY, VARIABLE_PITCH, face);
}

// Uses the pen already selected. LineTo leaves out the end point itself, so a line from 0 to 10
// covers 0 to 9.
void OneLine(CDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

}  // namespace

// The three tables are owned here and sized by the code counts, which is why the getters check a
// code against the same constants. Their figures mean something only after Setup.
CStaffFont::CStaffFont()
    : m_symbolMetrics(new CSize[kSymbolCodes]), m_markBoxes(new CSize[kMarkCodes]), m_markOrigins(new CPoint[kMarkCodes]) {}

CStaffFont::~CStaffFont() {
  ReleaseFonts();
  delete[] m_symbolMetrics;
  delete[] m_markBoxes;
  delete[] m_markOrigins;
}

// Nulling the pointers makes a second call harmless and lets the drawing methods test m_markFont
// and m_textFont for readiness. A font must not be deleted while selected in a device context, so
// the methods that select one put the old font back before returning.
void CStaffFont::ReleaseFonts() {
  delete m_textFont;
  m_textFont = nullptr;
  delete m_markFont;
  m_markFont = nullptr;
}

// An index outside the table returns 0 and leaves the present fonts and metrics in place. The old
// fonts are released first because Setup overwrites both pointers. The staff space serves as the
// nominal glyph height as well.
int CStaffFont::SetupSize(int sizeIndex) {
  if (sizeIndex < 0 || sizeIndex >= kDisplaySizes) return 0;
  const StaffDisplaySize& z = kStaffDisplaySizes[sizeIndex];
  ReleaseFonts();
  return Setup(z.staffSpace, z.musicFontHeight, z.staffSpace, z.restHeights, z.textFontHeight, sizeIndex);
}

// Expects m_markFont and m_textFont to be released already. Returns 0 if no memory device context
// can be made; the fonts and sizes are then set, but the metric tables are not filled.
int CStaffFont::Setup(int staffSpace, int musicFontHeight, int glyphHeight, const int restHeights[7], int textFontHeight,
                      int sizeIndex) {
  // Needed just for measuring and gone when Setup returns. That is why DrawGlyph depends on a
  // symbol font selected by its caller.
  CFont symbols;
  MakeMusicFont(&symbols, "ZVmusic3", musicFontHeight, FW_NORMAL);
  m_markFont = new CFont;
  MakeMusicFont(m_markFont, "ZVmusic2", musicFontHeight, FW_NORMAL);
  m_sizeIndex = sizeIndex;
  m_staffSpace = staffSpace;
  m_musicFontHeight = musicFontHeight;
  CString charset, face;
  // Character set and face come from the string resources so that a translation can change them;
  // without the resources the ANSI set, number 0, and a common face are used.
  if (!charset.LoadString(IDS_TEXT_CHARSET)) charset = "0";
  if (!face.LoadString(IDS_TEXT_FACE)) face = "Times New Roman";
  m_textFont = new CFont;
  m_textFont->CreateFont(textFontHeight, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, static_cast<BYTE>(std::atoi(charset)),
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_MODERN, face);
  // Declared after the symbol font, so it is destroyed before it. A null source makes it
  // compatible with the screen.
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return 0;
  CFont* old = dc.SelectObject(&symbols);
  // GetGlyphOutline requires a matrix, and this one leaves the glyph unchanged. A FIXED holds its
  // fraction before its whole part, hence the low word first and the high word second.
  const MAT2 identity = {{static_cast<WORD>(ToFixed(1) & 0xFFFF), static_cast<SHORT>(ToFixed(1) >> 16)},
                         {0, 0},
                         {0, 0},
                         {static_cast<WORD>(ToFixed(1) & 0xFFFF), static_cast<SHORT>(ToFixed(1) >> 16)}};
  m_widestSymbol = 0;
  for (int i = 0; i < kSymbolCodes; ++i) {
    const char ch = static_cast<char>(kSymbolChars[i]);
    // The extent's height is that of the whole font cell and the same for each glyph, so only the
    // width is kept; the height starts as glyphHeight and is corrected below for some codes.
    const CSize extent = dc.GetTextExtent(&ch, 1);
    m_symbolMetrics[i] = CSize(extent.cx, glyphHeight);
    m_widestSymbol = std::max(m_widestSymbol, static_cast<int>(extent.cx));
    // Accidentals also need the size of their ink, which is smaller than the advance width and
    // cell. Codes 7 to 11 land in slots 0 to 4.
    if (i >= 7 && i <= 11) {
      GLYPHMETRICS gm{};
      // With no buffer the call copies no bitmap; it is made for the metrics it puts in gm.
      GetGlyphOutline(dc, kSymbolChars[i], GGO_BITMAP, &gm, 0, nullptr, &identity);
      m_accidentalBoxes[i - 7] = CSize(static_cast<int>(gm.gmBlackBoxX), static_cast<int>(gm.gmBlackBoxY));
    }
  }
  // The two glyphs that DrawRoundMark centres in a head's box are taller than a staff space. With
  // glyphHeight 12 they become 18 and 22 high. This must follow the loop, which would overwrite
  // it.
  m_symbolMetrics[69].cy = glyphHeight + 6;
  m_symbolMetrics[70].cy = glyphHeight + 10;
  // Rests differ in height, so codes 14 to 20 take restHeights[0] to [6], also after the loop.
  for (int i = 14; i <= 20; ++i) m_symbolMetrics[i].cy = restHeights[i - 14];
  dc.SelectObject(m_markFont);
  const UINT align = dc.SetTextAlign(TA_BASELINE);
  for (int i = 0; i < kMarkCodes; ++i) {
    GLYPHMETRICS gm{};
    GetGlyphOutline(dc, kMarkChars[i], GGO_BITMAP, &gm, 0, nullptr, &identity);
    // The origin's y is the distance from the baseline up to the top of the ink. The mark methods
    // rest on this: top = baseline - origin.y, and baseline = top + origin.y.
    m_markOrigins[i] = CPoint(gm.gmptGlyphOrigin.x, gm.gmptGlyphOrigin.y);
    m_markBoxes[i] = CSize(static_cast<int>(gm.gmBlackBoxX), static_cast<int>(gm.gmBlackBoxY));
  }
  dc.SelectObject(m_textFont);
  // Codes 158 to 161 stand for words set in the text font, not for single glyphs. They are
  // measured last, with that font selected, so that their sizes replace what the loop stored for
  // them.
  const UINT words[] = {IDS_CRESC, IDS_DECRESC, IDS_DIM, IDS_SIM};
  for (int k = 0; k < 4; ++k) MeasureText(&dc, 158 + k, words[k]);
  // The alignment and the first font go back before the local font and device context are
  // destroyed.
  dc.SetTextAlign(align);
  dc.SelectObject(old);
  return 1;
}

// Setting origin.y to the text height makes a word behave like a glyph whose box stands wholly
// above the baseline, so the same placing formulas fit. A string that fails to load is measured as
// it stands in text.
void CStaffFont::MeasureText(CDC* dc, int code, UINT stringId) {
  if (code < 0 || code >= kMarkCodes) return;
  CString text;
  text.LoadString(stringId);
  const CSize extent = dc->GetTextExtent(text);
  m_markBoxes[code] = extent;
  m_markOrigins[code].y = extent.cy;
}

// Width is the advance width, height the nominal one from Setup and not the ink's. An unknown code
// gives an empty size, so layout code can add it without a check.
CSize CStaffFont::GetGlyphSize(int code) const {
  return code >= 0 && code < kSymbolCodes ? m_symbolMetrics[code] : CSize(0, 0);
}

// The ink size, for accidentals alone; GetGlyphSize gives the advance width and nominal height for
// the same codes.
CSize CStaffFont::GetAccidentalBox(int code) const {
  return code >= 7 && code <= 11 ? m_accidentalBoxes[code - 7] : CSize(0, 0);
}

CSize CStaffFont::GetMarkBox(int code) const { return code >= 0 && code < kMarkCodes ? m_markBoxes[code] : CSize(0, 0); }

// The y part is the rise from the baseline to the top of the ink, needed to turn a top edge into a
// baseline.
CPoint CStaffFont::GetMarkOrigin(int code) const {
  return code >= 0 && code < kMarkCodes ? m_markOrigins[code] : CPoint(0, 0);
}

// ---------------------------------------------------------------- primitives

int CStaffFont::DrawGlyph(CDC* dc, int code, int x, int y, COLORREF colour) {
  // The font and text alignment are the caller's: a symbol font must be selected, and the
  // rectangles built by DrawGlyphBox take x, y as the top left corner. A refused code or
  // coordinate draws nothing and returns 0.
  if (!InShort(x) || !InShort(y) || code < 0 || code >= kSymbolCodes) return 0;
  const COLORREF old = dc->SetTextColor(colour);
  const char ch = static_cast<char>(kSymbolChars[code]);
  dc->TextOut(x, y, &ch, 1);
  dc->SetTextColor(old);
  return 1;
}

// On failure the rectangle keeps its old contents, so look at the result before using it.
int CStaffFont::DrawGlyphBox(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect) {
  if (!DrawGlyph(dc, code, x, y, colour)) return 0;
  const CSize size = GetGlyphSize(code);
  *rect = {x, y, x + size.cx, y + size.cy};
  return 1;
}

// The box is the head's own: percussion heads have no metrics elsewhere in the table.
int CStaffFont::DrawPercHead(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect) {
  if (code < 21 || code > 30) return 0;
  return DrawGlyphBox(dc, code, x, y, colour, rect);
}

// p counts half spaces upwards, so two steps of p make one staff space on the page. d shifts the
// numbering for the lower staves, once for stave 1 and twice for stave 2. Heads within a staff or
// just outside it return early, as does any stave number above 2.
void CStaffFont::DrawLedgerLines(CDC* dc, int p, int x, int stave) {
  if (!m_ledgerLines) return;
  const int s = m_staffSpace, d = m_lowerStaveOffset;
  // Most heads need none.
  const bool none = stave == 0   ? p > 35 && p < 47
                    : stave == 1 ? p > 23 - d && p < 35 - d
                    : stave == 2 ? p > 11 - 2 * d && p < 23 - 2 * d
                                 : true;
  if (none) return;
  // Lines reach 0.7 of a space left of the head's x and two spaces right of it: with s = 10 and x
  // = 100, from 93 to 120.
  const int left = RoundHalfAway(x - 0.7 * s), right = x + 2 * s;
  CPen* old = dc->SelectObject(&m_linePen);
  auto lines = [&](int count, int y, int step) {
    for (int i = 0; i < count; ++i, y += step) OneLine(dc, left, y, right, y);
  };
  switch (stave) {
    case 0:
      // Below the staff the first line is at 17 spaces above m_baseY and more follow downwards. p
      // = 35 gives (37 - 35) / 2 = 1 line, p = 34 also 1 because the head hangs under that line,
      // and p = 33 gives 2.
      if (p <= 35) lines((37 - p) / 2, m_baseY - 17 * s, s);
      // Above the staff the lines go upwards: p = 47 gives (47 - 45) / 2 = 1 line, p = 49 gives 2.
      if (p >= 47) lines((p - 45) / 2, m_baseY - 23 * s, -s);
      break;
    case 1:
      // The same rule moved by d. With d = 4 the first head below that needs a line is p = 19: (25
      // - 4 - 19) / 2 = 1 line, at 9 spaces above m_baseY.
      if (p <= 23 - d && (25 - d - p) / 2 > 0) lines((25 - d - p) / 2, m_baseY + (d / 2 - 11) * s, s);
      if (p >= 35 - d && (p + d - 33) / 2 > 0) lines((p + d - 33) / 2, m_baseY + (d / 2 - 17) * s, -s);
      break;
    case 2:
      if (p <= 11 - 2 * d && (13 - 2 * d - p) / 2 > 0) lines((13 - 2 * d - p) / 2, m_baseY + (d - 5) * s, s);
      if (p >= 23 - 2 * d && (p + 2 * d - 21) / 2 > 0) lines((p + 2 * d - 21) / 2, m_baseY + (d - 11) * s, -s);
      break;
    default:
      break;
  }
  dc->SelectObject(old);
}

// A single line with the same reach as a ledger line, for a rest whose height y the caller already
// knows.
void CStaffFont::DrawRestLine(CDC* dc, int y, int x) {
  CPen* old = dc->SelectObject(&m_linePen);
  OneLine(dc, RoundHalfAway(x - 0.7 * m_staffSpace), y, x + 2 * m_staffSpace, y);
  dc->SelectObject(old);
}

// The length is in staff spaces and signed: y grows downwards, so -3.5 with a space of 10 ends 35
// units above the head. The returned end is the stemEndY that DrawFlag takes, with the same length
// to tell the direction.
int CStaffFont::DrawStem(CDC* dc, int p, int x, double length) {
  const int y0 = PositionY(p);
  const int end = y0 + static_cast<int>(m_staffSpace * length);
  CPen* old = dc->SelectObject(&m_linePen);
  OneLine(dc, x, y0, x, end);
  dc->SelectObject(old);
  return end;
}

// Up-stems, of length zero or less, use codes 57 to 60 and down-stems 61 to 64, so flags of 1 to 4
// keep the two sets apart. Glyphs are placed by their top, so the flag of a down-stem is lifted by
// three nominal heights to finish at the stem's end.
int CStaffFont::DrawFlag(CDC* dc, int stemEndY, int stemX, double length, int flags) {
  if (flags == 0) return 0;
  if (length <= 0) return DrawGlyph(dc, 56 + flags, stemX, stemEndY, kBlack);
  return DrawGlyph(dc, 60 + flags, stemX, stemEndY - 3 * GetGlyphSize(13).cy, kBlack);
}

// The beam follows y = slope * x + intercept, the line on which the stems end. Level 1 lies on it,
// and further levels move towards the heads: down for up-stems, up for down-stems. With a space of
// 10 and up-stems, level 2 starts 10 lower and is 4 thick.
void CStaffFont::DrawBeam(CDC* dc, int level, int x1, int x2, BOOL stemUp, double slope, double intercept) {
  const int y1 = RoundHalfAway(slope * x1 + intercept), y2 = RoundHalfAway(slope * x2 + intercept);
  const int step = stemUp ? m_staffSpace : -m_staffSpace;
  const int t = RoundHalfAway(0.4 * step), o = step * (level - 1);
  CPen* oldPen = dc->SelectObject(&m_linePen);
  // Only in MM_TEXT is one unit one pixel, so that columns leave no gaps. The width limit bounds
  // the point list, and a reversed or very long beam goes to the polygon instead.
  if (dc->GetMapMode() == MM_TEXT && x2 >= x1 && x2 - x1 < 4096) {
    // On the screen one pixel column after another, each from the line's own height down (or
    // up) its thickness: what the outlined polygon covers, in single lines the DC writes fast.
    std::vector<POINT> points;
    points.reserve(2 * static_cast<size_t>(x2 - x1 + 1));
    for (int x = x1; x <= x2; ++x) {
      const int top = (x == x1 ? y1 : x == x2 ? y2 : RoundHalfAway(slope * x + intercept)) + o;
      points.push_back({x, std::min(top, top + t)});
      // The extra unit makes up for the end point that a polyline leaves out: top 100 and t = 4
      // run to 105 and paint rows 100 to 104, the same rows as an outlined polygon.
      points.push_back({x, std::max(top, top + t) + 1});
    }
    // Each column is its own line of two points, so nothing joins neighbouring columns.
    const std::vector<DWORD> counts(points.size() / 2, 2);
    dc->PolyPolyline(points.data(), counts.data(), static_cast<int>(counts.size()));
  } else {
    const POINT quad[4] = {{x1, y1 + o}, {x2, y2 + o}, {x2, y2 + o + t}, {x1, y1 + o + t}};
    CBrush brush(kBlack);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->Polygon(quad, 4);
    dc->SelectObject(oldBrush);
  }
  dc->SelectObject(oldPen);
}

// For a stem whose end is known as a coordinate, such as a point on a beam, where DrawStem works
// from a length.
void CStaffFont::DrawStemTo(CDC* dc, int x, int p, int endY) {
  CPen* old = dc->SelectObject(&m_linePen);
  OneLine(dc, x, PositionY(p), x, endY);
  dc->SelectObject(old);
}

// A negative value of spaces points the stub to the left. Sorting the ends keeps x1 <= x2 for
// DrawBeam's column path, and as the line is given in absolute x the stub lies exactly along the
// full beam. With a space of 10, x = 100 and spaces = -1 it covers 90 to 100.
void CStaffFont::DrawBeamStub(CDC* dc, int level, int x, BOOL stemUp, double spaces, double slope,
                              double intercept) {
  const int x2 = RoundHalfAway(x + spaces * m_staffSpace);
  DrawBeam(dc, level, std::min(x, x2), std::max(x, x2), stemUp, slope, intercept);
}

// A null head means that the tie comes from the system before or goes on into the next one, and
// the line's start or end then takes its place. With neither head there is nothing to draw.
int CStaffFont::DrawTie(CDC* dc, const CSymHead* from, const CSymHead* to) {
  if (!from && !to) return 0;
  CRect r1 = from ? from->m_rect : CRect(), r2 = to ? to->m_rect : CRect();
  // Boxes of two tied heads can differ in height on the page; taking the second one's vertical
  // extent keeps the tie level.
  if (from && to && r1.top != r2.top) {
    r1.top = r2.top;
    r1.bottom = r2.bottom;
  }
  const int s = m_staffSpace;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  CRect box;
  // On paper a tie hangs from its heads' bottoms, on the screen two pixels below them.
  const int below = m_print ? 0 : 2;
  if (from) {
    sx = RoundHalfAway((r1.left + r1.right) * 0.5);
    sy = r1.bottom + below;
    box.left = r1.left;
  } else {
    sx = m_lineStartX;
    sy = r2.bottom + s;
    box.left = m_lineStartX - r2.right;
  }
  const CRect& ref = to ? r2 : r1;
  if (to) {
    ex = RoundHalfAway((r2.left + r2.right) * 0.5);
    ey = r2.bottom + below;
    box.right = r2.right;
  } else {
    ex = m_lineEndX;
    ey = r1.bottom + s;
    // Places the middle of the ellipse at m_lineEndX, so that the arc breaks off at its lowest
    // point: a head starting at 80 and a line end at 200 give a box from 80 to 320.
    box.right = 2 * m_lineEndX - r1.left;
  }
  // The ellipse reaches three head heights above the head and one below. For a head from 100 to
  // 110 that is 70 to 120, with the middle at 95, so both ends of the arc lie in its lower half.
  box.top = 4 * ref.top - 3 * ref.bottom;
  box.bottom = 2 * ref.bottom - ref.top;
  if (m_print) {
    // On paper the free end of a tie stays level with its head: a tie from the system before
    // starts three spaces before its head, one into the next system runs to the staff's end
    // (four spaces at least).
    if (!from) {
      sx = ex - 3 * s;
      sy = ey;
    }
    if (!to) {
      ex = std::max(m_lineEndX, sx + 4 * s);
      ey = sy;
    }
  }
  // Heads that touch or stand in the wrong order leave no room; Arc would otherwise run nearly the
  // whole way round the ellipse.
  if (sx >= ex) return 0;
  if (m_print) {
    // Under the heads by a staff space at the quarters, a quarter of that thinner inside.
    const int q = (ex - sx) / 4;
    // The inner points sit a quarter in from each end and one space down; the negative thickness
    // moves the inside curve up towards the heads.
    const POINT outer[4] = {{sx, sy}, {sx + q, sy + s}, {ex - q, ey + s}, {ex, ey}};
    FillCrescent(dc, outer, -s / 4, kBlack);
    return 1;
  }
  CPen pen(PS_SOLID, 1, kBlack);
  CPen* old = dc->SelectObject(&pen);
  // Arc runs counterclockwise by default, so going from the left point to the right one follows
  // the bottom of the ellipse.
  const BOOL done = dc->Arc(box.left, box.top, box.right, box.bottom, sx, sy, ex, ey);
  dc->SelectObject(old);
  return done;
}

// A positive thickness moves the inside curve down, a negative one up. Only the inner control
// points are shifted, so both curves meet at the two ends and the shape has pointed tips.
void CStaffFont::FillCrescent(CDC* dc, const POINT outer[4], int thickness, COLORREF colour) {
  // Seven points make two joined curves: outwards through outer[0] to outer[3], then back to the
  // start.
  const POINT path[7] = {outer[0], outer[1], outer[2], outer[3], {outer[2].x, outer[2].y + thickness},
                         {outer[1].x, outer[1].y + thickness}, outer[0]};
  CPen pen;
  CBrush brush;
  if (!pen.CreatePen(PS_SOLID, 1, colour) || !brush.CreateSolidBrush(colour)) return;
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  // StrokeAndFillPath works on a recorded path, so the curves have to be drawn between BeginPath
  // and EndPath.
  dc->BeginPath();
  dc->PolyBezier(path, 7);
  dc->EndPath();
  dc->StrokeAndFillPath();
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

namespace {
// The four corners of a bracket over or under the stem line from x1 to x2.
void BracketLines(CDC* dc, int x1, int x2, double slope, double intercept, double h) {
  // h is one staff space with a sign, negative above the notes. The bracket runs 0.7 of it away
  // from the stem line and its hooks turn back to 0.2: for h = -10 that is 7 and 2 units above.
  // The pen is the one the caller selected.
  auto at = [&](int x, double k) { return static_cast<int>(RoundHalfAway(slope * x + k * h + intercept)); };
  const POINT line[4] = {{x1, at(x1, 0.2)}, {x1, at(x1, 0.7)}, {x2, at(x2, 0.7)}, {x2, at(x2, 0.2)}};
  dc->Polyline(line, 4);
}
// The top of a bracket's number box of width w and height hn, and its x.
int BracketNumberTop(int x1, int x2, double slope, double intercept, double h, BOOL above, CSize box, int* dx) {
  *dx = RoundHalfAway((x1 + x2 - box.cx) * 0.5);
  // Gives the top of the number box: clear of the bracket by 2 units above, or 4 below. With a
  // flat line at 100, h = -10 and a height of 12 the top is 100 - 7 - 12 - 2 = 79.
  auto baseline = [&](int x) { return slope * x + 0.7 * h + intercept + (above ? -box.cy - 2 : 4); };
  // On a sloping bracket one end of the number comes closer to the line than the other, so both
  // are tried and the farther position is used.
  const double a = baseline(*dx), b = baseline(*dx + box.cx);
  return RoundHalfAway(above ? std::min(a, b) : std::max(a, b));
}
}  // namespace

// Mark 77 is the number, written in the current text colour. Without a mark font the bracket is
// still drawn.
void CStaffFont::DrawTripletBracket(CDC* dc, int x1, int x2, double slope, double intercept, BOOL above) {
  const double h = above ? -m_staffSpace : m_staffSpace;
  BracketLines(dc, x1, x2, slope, intercept, h);
  if (!m_markFont) return;
  int dx = 0;
  const int y = BracketNumberTop(x1, x2, slope, intercept, h, above, m_markBoxes[77], &dx);
  // The box top plus the glyph's rise gives the baseline that MarkOut expects.
  MarkOut(dc, 77, dx, y + m_markOrigins[77].y, dc->GetTextColor());
}

int CStaffFont::DrawTupletBracket(CDC* dc, int x1, int x2, double slope, double intercept, BOOL above, int code,
                                  RECT* rect, COLORREF colour) {
  // These six codes share one character in kMarkChars, so the number can't be looked up there; the
  // bold variant computes it.
  if (code >= 147 && code <= 152) {
    DrawTupletBracketBold(dc, x1, x2, slope, intercept, above, code, rect, colour);
    return 0;
  }
  if (code < 0 || code >= kMarkCodes || !m_markFont) return 0;
  const double h = above ? -m_staffSpace : m_staffSpace;
  BracketLines(dc, x1, x2, slope, intercept, h);
  int dx = 0;
  const CSize box = m_markBoxes[code];
  const int y = BracketNumberTop(x1, x2, slope, intercept, h, above, box, &dx);
  MarkOut(dc, code, dx, y + m_markOrigins[code].y, colour);
  *rect = {dx, y, dx + box.cx, y + box.cy};
  return 1;
}

// Makes its bold font for the one call, as no member holds such a font. If that fails, neither
// bracket nor number is drawn.
int CStaffFont::DrawTupletBracketBold(CDC* dc, int x1, int x2, double slope, double intercept, BOOL above, int code,
                                      RECT* rect, COLORREF colour) {
  CFont bold;
  if (!MakeMusicFont(&bold, "ZVmusic3", m_musicFontHeight, FW_BOLD)) return 0;
  // Codes 147 to 152 become characters 117 to 122; another code is taken as the character itself.
  const char ch = static_cast<char>(code >= 147 && code <= 152 ? code - 30 : code);
  CFont* oldFont = dc->SelectObject(&bold);
  const CSize box = dc->GetTextExtent(&ch, 1);
  const double h = above ? -m_staffSpace : m_staffSpace;
  BracketLines(dc, x1, x2, slope, intercept, h);
  int dx = 0;
  const int y = BracketNumberTop(x1, x2, slope, intercept, h, above, box, &dx);
  // The box comes from the text extent and not from the ink, so the number is placed by its top
  // left corner rather than by a baseline.
  const UINT align = dc->SetTextAlign(TA_TOP | TA_LEFT);
  const COLORREF oldColour = dc->SetTextColor(colour);
  dc->TextOut(dx, y, &ch, 1);
  dc->SetTextColor(oldColour);
  dc->SetTextAlign(align);
  // Takes the local font out of the device context before its destructor deletes it.
  dc->SelectObject(oldFont);
  *rect = {dx, y, dx + box.cx, y + box.cy};
  return 1;
}

// A beam at reduced size: levels are half a space apart and 0.2 of a space thick. With a space of
// 12 and up-stems, level 2 starts 6 lower and is 2 thick.
void CStaffFont::DrawGraceBeam(CDC* dc, int level, int x1, int x2, BOOL stemUp, double slope, double intercept,
                               RECT* rect, COLORREF colour) {
  const int y1 = RoundHalfAway(slope * x1 + intercept), y2 = RoundHalfAway(slope * x2 + intercept);
  const int step = stemUp ? m_staffSpace / 2 : -(m_staffSpace / 2);
  const int t = RoundHalfAway((stemUp ? 0.2 : -0.2) * m_staffSpace), o = step * (level - 1);
  const POINT quad[4] = {{x1, y1 + o}, {x2, y2 + o}, {x2, y2 + o + t}, {x1, y1 + o + t}};
  CPen pen;
  CBrush brush;
  if (!pen.CreatePen(PS_SOLID, 1, colour) || !brush.CreateSolidBrush(colour)) return;
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->Polygon(quad, 4);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  // The slope and the stem direction decide which corner is highest, so the rectangle takes the
  // extremes of all four. It covers this level alone.
  int top = quad[0].y, bottom = quad[0].y;
  for (const POINT& p : quad) {
    top = std::min<int>(top, p.y);
    bottom = std::max<int>(bottom, p.y);
  }
  *rect = {x1, top, x2, bottom};
}

void CStaffFont::DrawGraceBeamStub(CDC* dc, int level, int x, BOOL stemUp, double spaces, double slope,
                                   double intercept, RECT* rect, COLORREF colour) {
  const int x2 = RoundHalfAway(x + spaces * m_staffSpace);
  DrawGraceBeam(dc, level, std::min(x, x2), std::max(x, x2), stemUp, slope, intercept, rect, colour);
}

namespace {
// Eleven samples along a line or curve, each a box from its point by `above` up and `below`
// down.
template <class PointAt>
void HitSamples(CRect boxes[11], PointAt pointAt, int above, int below) {
  // The boxes have no width, left and right both being the sample's x. Normalizing swaps top and
  // bottom when a shape grows upwards and passes a negative depth.
  for (int i = 0; i <= 10; ++i) {
    const POINT p = pointAt(i / 10.0);
    CRect box(p.x, p.y - above, p.x, p.y + below);
    box.NormalizeRect();
    boxes[i] = box;
  }
}
}  // namespace

// The strokes are stacked from the line towards the heads, in the same direction as beam levels.
// Nothing is drawn and the boxes stay unset if the pen or brush can't be made.
int CStaffFont::DrawTremolo(CDC* dc, int count, int x1, int x2, double slope, double intercept, BOOL stemUp,
                            CRect boxes[11], COLORREF colour) {
  CPen pen;
  CBrush brush;
  if (!pen.CreatePen(PS_SOLID, 1, colour) || !brush.CreateSolidBrush(colour)) return 0;
  const int y1 = RoundHalfAway(slope * x1 + intercept), y2 = RoundHalfAway(slope * x2 + intercept);
  const int s = m_staffSpace;
  // On paper the strokes are the wider beams: 0.4 spaces thick, 0.7 apart, 4 units inside.
  const int thick = RoundHalfAway((m_print ? 0.4 : 0.3) * s);
  // On the screen with a space of 10 the strokes are 3 thick, start 5 apart and stop 3 units short
  // of each stem.
  const int apart = m_print ? static_cast<int>(0.7 * s) : s / 2, inside = m_print ? 4 : 3;
  const int t = stemUp ? thick : -thick;
  const int g = stemUp ? apart : -apart;
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  for (int i = 0; i < count; ++i) {
    const int k = i * g;
    const POINT quad[4] = {{x1 + inside, y1 + k}, {x2 - inside, y2 + k}, {x2 - inside, y2 + k + t},
                           {x1 + inside, y1 + k + t}};
    dc->Polygon(quad, 4);
  }
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  // The depth covers the whole stack: three strokes, 3 thick and 5 apart, give 3 + 5 * 2 = 13. The
  // count is taken as at least 1, so that zero strokes still give a box of one stroke's thickness.
  HitSamples(
      boxes,
      [&](double u) {
        return POINT{static_cast<LONG>(x1 + u * (x2 - x1)), static_cast<LONG>((1 - u) * y1 + u * y2)};
      },
      0, t + g * (std::max(count, 1) - 1));
  return 1;
}

// Joins the bottom right corner of the start box to the bottom left corner of the end box. The
// samples reach half a staff space either way, so that a thin line can be hit.
int CStaffFont::DrawLineMark(CDC* dc, CRect S, CRect E, COLORREF colour, CRect boxes[11]) {
  CPen pen;
  if (!pen.CreatePen(PS_SOLID, 1, colour)) return 0;
  const int x1 = S.right, y1 = S.bottom, x2 = E.left, y2 = E.bottom;
  CPen* old = dc->SelectObject(&pen);
  OneLine(dc, x1, y1, x2, y2);
  dc->SelectObject(old);
  const int half = m_staffSpace / 2;
  HitSamples(
      boxes,
      [&](double u) {
        return POINT{static_cast<LONG>(x1 + u * (x2 - x1)), static_cast<LONG>((1 - u) * y1 + u * y2)};
      },
      half, half);
  return 1;
}

namespace {
// A cubic curve's point at u.
POINT BezierAt(const POINT c[4], double u) {
  // Only y follows the cubic; x is taken as running evenly from end to end. That holds because the
  // callers put the inner points a third of the way in, where the curve's own x is even too. Other
  // control points would move the samples off the drawn curve.
  const double v = 1 - u;
  const double y = v * v * v * c[0].y + 3 * v * v * u * c[1].y + 3 * v * u * u * c[2].y + u * u * u * c[3].y;
  return POINT{static_cast<LONG>(u * (c[3].x - c[0].x) + c[0].x), static_cast<LONG>(y)};
}
}  // namespace

// The slur goes under the notes only if both ends ask for it; with mixed wishes it goes over them.
// Tops or bottoms of the end boxes are used to match.
int CStaffFont::DrawSlurMark(CDC* dc, int code, CRect S, CRect E, int below1, int below2, COLORREF colour,
                             CRect boxes[11]) {
  CPen pen;
  if (!pen.CreatePen(PS_SOLID, 1, colour)) return 0;
  const int s = m_staffSpace;
  const bool below = below1 == 1 && below2 == 1;
  const int ya = below ? S.bottom : S.top, yb = below ? E.bottom : E.top;
  // Bowed away from the notes by a third of the ends' height difference, a line space at least.
  const int dy = (below ? 1 : -1) * std::max(std::abs(ya - yb) / 3, s);
  POINT curve[4];
  if (m_print) {
    // On paper the curve runs from the start box's right edge to the end box's left edge, its
    // inner points a third in from each end over the line between the ends.
    const int x1 = S.right, x2 = E.left, third = (x2 - x1) / 3;
    // Ends directly above one another have no slope, and the test avoids dividing by zero.
    const double slope = x2 != x1 ? static_cast<double>(yb - ya) / (x2 - x1) : 0.0;
    curve[0] = {x1, ya};
    curve[1] = {x1 + third, ya + static_cast<int>(slope * third) + dy};
    curve[2] = {x2 - third, ya + static_cast<int>(slope * (x2 - third - x1)) + dy};
    curve[3] = {x2, yb};
  } else {
    // On the screen between the boxes' middles, the inner points over the ends.
    const int x1 = (S.left + S.right) / 2, x2 = (E.left + E.right) / 2;
    // Keeps the inner points from crossing when the end box lies left of the start box.
    const int dx = std::max((x2 - x1) / 3, 0);
    curve[0] = {x1, ya};
    curve[1] = {x1 + dx, ya + dy};
    curve[2] = {x2 - dx, yb + dy};
    curve[3] = {x2, yb};
  }
  if (m_print) {
    // The inside curve a quarter space nearer the notes.
    FillCrescent(dc, curve, below ? -s / 4 : s / 4, colour);
  } else {
    CPen* old = dc->SelectObject(&pen);
    dc->PolyBezier(curve, 4);
    dc->SelectObject(old);
  }
  // A code of zero or less means a slur without an added glyph.
  if (code > 0 && code < kMarkCodes && m_markFont) {
    if (code == 32) {
      // The smaller top is the higher end on the page; if both are equal the right end is used.
      const POINT high = S.top >= E.top ? curve[3] : curve[0];
      MarkOut(dc, code, high.x, below ? high.y - m_markOrigins[code].y : high.y, colour);
    } else {
      // Placed at the first inner control point, which lies outside the curve and so leaves room
      // between glyph and line.
      MarkOut(dc, code, curve[1].x, curve[1].y, colour);
    }
  }
  HitSamples(boxes, [&](double u) { return BezierAt(curve, u); }, s / 2, s / 2);
  return 1;
}

// Built from the bottom upwards. code 10 uses its own glyph at the foot and other codes use 11;
// glyph 10 is then repeated up to the top. It stands left of box1 by the glyph's width.
int CStaffFont::DrawArpeggio(CDC* dc, int code, CRect box1, CRect box2, COLORREF colour, RECT* rect) {
  if (code < 0 || code >= kMarkCodes || !m_markFont) return 0;
  const int top = std::min(box1.top, box2.top);
  // The bottom comes from the box that starts lower, whichever argument that is.
  const int bottom = box2.top <= box1.top ? box1.bottom : box2.bottom;
  const int x = box1.left - m_markBoxes[code].cx;
  MarkOut(dc, code == 10 ? 10 : 11, x, bottom, colour);
  int last = bottom;
  const int step = m_markBoxes[10].cy;
  // An empty box for mark 10 would keep b from moving and the loop from ending. With bottom 100, a
  // rise and step of 8, top 40 and a space of 10, pieces stand at 92, 84 and so on to 52, as 44
  // would pass the limit of 45.
  if (step > 0)
    for (int b = bottom - m_markOrigins[code].y; b >= top + m_staffSpace / 2; b -= step) {
      MarkOut(dc, 10, x, b, colour);
      last = b;
    }
  *rect = {x, last, x + m_markBoxes[code].cx, bottom};
  return 1;
}

// The common way out for mark glyphs, with y as the baseline. It checks neither the code nor
// m_markFont, so its callers have to. Font, alignment and colour are put back, so it can be used
// while a caller has a pen or font of its own selected.
void CStaffFont::MarkOut(CDC* dc, int code, int x, int y, COLORREF colour) {
  CFont* oldFont = dc->SelectObject(m_markFont);
  const UINT align = dc->SetTextAlign(TA_BASELINE);
  const COLORREF oldColour = dc->SetTextColor(colour);
  const char ch = static_cast<char>(kMarkChars[code]);
  dc->TextOut(x, y, &ch, 1);
  dc->SetTextColor(oldColour);
  dc->SetTextAlign(align);
  dc->SelectObject(oldFont);
}

// x is the right edge and y the baseline, so the mark ends at x whatever its width.
int CStaffFont::DrawMarkBox(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect) {
  if (code < 0 || code >= kMarkCodes || !m_markFont) return 1;
  const CSize box = m_markBoxes[code];
  const int oy = m_markOrigins[code].y;
  MarkOut(dc, code, x - box.cx, y, colour);
  *rect = {x - box.cx, y - oy, x, y - oy + box.cy};
  return 1;
}

// y is where the ink's lower edge goes. With a rise of 10 and a height of 14, y = 100 puts the
// baseline at 96 and the ink from 86 to 100.
int CStaffFont::DrawMarkGlyph(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect, int centred) {
  if (code < 0 || code >= kMarkCodes || !m_markFont) return 0;
  const CSize box = m_markBoxes[code];
  const int oy = m_markOrigins[code].y;
  // Codes 38 to 42 are centred on x when asked; other marks start at x even then.
  const bool sign = centred == 1 && code >= 38 && code <= 42;
  if (sign) x -= box.cx / 2;
  MarkOut(dc, code, x, y + oy - box.cy, colour);
  *rect = {x, y - box.cy, x + box.cx, y};
  if (centred == 1 && m_setting && m_setting->StaffKind() == 3) {
    // Over a tablature a printed mark of one glyph stands on the frets too, where it would stand
    // on the staff at the line above the bottom one; the screen repeats only the repeat signs.
    if (m_print) MarkOut(dc, code, x, PositionY(39) + FretStaffDrop() + oy - box.cy, colour);
    else if (sign) MarkOut(dc, code, x, m_baseY - 19 * m_staffSpace, colour);
  }
  return 1;
}

int CStaffFont::DrawSignGlyph(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect, int onLine) {
  // The smallest display size needs one unit of correction.
  const int raise = m_sizeIndex == 3 ? 1 : 0;
  int glyph = 68, at = y;
  switch (code) {
    case 167: glyph = 66; at = y - 11; break;
    case 168: glyph = 67; break;
    case 169: at = y - raise; break;
    // Off a line, the glyph moves up by its own height to stand on y instead of hanging from it.
    default: at = (onLine ? y : y - GetGlyphSize(68).cy) - raise; break;
  }
  DrawGlyph(dc, glyph, x, at, colour);
  const char ch = static_cast<char>(kSymbolChars[glyph]);
  // The rectangle's height comes from the font selected now, its width from the table, so the
  // caller's symbol font should be the size Setup measured.
  const CSize extent = dc->GetTextExtent(&ch, 1);
  *rect = {x, at, x + GetGlyphSize(glyph).cx, at + extent.cy};
  return 1;
}

// The text must not be null. Without logFont the staff's text font is used; if neither can be had
// the result is 0 and rect is untouched. y is the baseline, and the rectangle puts the full text
// height above it.
int CStaffFont::DrawText(CDC* dc, const char* text, int x, int y, COLORREF colour, RECT* rect,
                         const LOGFONT* logFont) {
  CFont own;
  CFont* font = m_textFont;
  if (logFont) {
    if (!own.CreateFontIndirect(logFont)) return 0;
    font = &own;
  }
  if (!font) return 0;
  CFont* oldFont = dc->SelectObject(font);
  const UINT align = dc->SetTextAlign(TA_BASELINE);
  const COLORREF oldColour = dc->SetTextColor(colour);
  const int n = static_cast<int>(std::strlen(text));
  dc->TextOut(x, y, text, n);
  const CSize extent = dc->GetTextExtent(text, n);
  dc->SetTextColor(oldColour);
  dc->SetTextAlign(align);
  dc->SelectObject(oldFont);
  *rect = {x, y - extent.cy, x + extent.cx, y};
  return 1;
}

int CStaffFont::DrawHLine(CDC* dc, int x1, int x2, int y, COLORREF colour) {
  CPen pen;
  if (!pen.CreatePen(PS_SOLID, 1, colour)) return 0;
  CPen* old = dc->SelectObject(&pen);
  OneLine(dc, x1, y, x2, y);
  dc->SelectObject(old);
  return 1;
}

// Code 153 opens to the right from a point at x1, 154 closes to a point at x2, both one staff
// space up and down at the open end. Other codes draw a level line that may have a hook.
int CStaffFont::DrawHairpin(CDC* dc, int code, RECT* rect, int x1, int x2, int y, COLORREF colour, int kind,
                            BOOL hook) {
  CPen pen;
  if (!pen.CreatePen(PS_SOLID, 1, colour)) return 0;
  const int s = m_staffSpace;
  CPen* old = dc->SelectObject(&pen);
  switch (code) {
    case 153:
      OneLine(dc, x1, y, x2, y - s);
      OneLine(dc, x1, y, x2, y + s);
      *rect = {x1, y - s, x2, y + s};
      break;
    case 154:
      OneLine(dc, x2, y, x1, y - s);
      OneLine(dc, x2, y, x1, y + s);
      *rect = {x1, y - s, x2, y + s};
      break;
    default: {
      // A kind up to 1 turns the hook down, a larger one up. The rectangle takes in that space
      // even without a hook, which makes the flat line easier to hit.
      const int down = kind <= 1 ? s : -s;
      const int hookX = code == 155 ? x1 : x2;
      if (hook) OneLine(dc, hookX, y, hookX, y + down);
      OneLine(dc, x1, y, x2, y);
      *rect = down > 0 ? RECT{x1, y, x2, y + s} : RECT{x1, y - s, x2, y};
      break;
    }
  }
  dc->SelectObject(old);
  return 1;
}

// The label hangs below the line's height and the line starts after it. Without a label the line
// runs from x1, but the rectangle still has the label's height.
int CStaffFont::DrawDottedLineMark(CDC* dc, int code, RECT* rect, int x1, int x2, int y, COLORREF colour,
                                   BOOL label) {
  if (code < 0 || code >= kMarkCodes || !m_markFont) return 0;
  CPen pen;
  // Dotted pens of this kind need a width of 1; a wider one would come out solid.
  if (!pen.CreatePen(PS_DOT, 1, colour)) return 0;
  const CSize box = m_markBoxes[code];
  int lineX = x1;
  if (label) {
    int shift = 0;
    // These two codes are written as two glyphs, 29 first. With widths of 6 and 14 and x1 = 100
    // the line starts at 120.
    if (code == 27 || code == 28) {
      MarkOut(dc, 29, x1, y + box.cy, colour);
      shift = m_markBoxes[29].cx;
    }
    MarkOut(dc, code, x1 + shift, y + box.cy, colour);
    lineX = x1 + shift + box.cx;
  }
  CPen* old = dc->SelectObject(&pen);
  OneLine(dc, lineX, y, x2, y);
  dc->SelectObject(old);
  *rect = {x1, y, x2, y + box.cy};
  return 1;
}

// Joins two given points instead of boxes. A side up to 1 bows upwards, a larger one downwards.
// The bow is at least three spaces, where DrawSlurMark asks for one, and the samples reach a whole
// space each way.
int CStaffFont::DrawSlur(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour, CRect boxes[11], int side) {
  CPen pen;
  if (!pen.CreatePen(PS_SOLID, 1, colour)) return 0;
  const int s = m_staffSpace;
  const int dx = std::max((x2 - x1) / 3, 0), dy = std::max(std::abs(y1 - y2) / 3, 3 * s);
  const int sign = side <= 1 ? -1 : 1;
  const POINT curve[4] = {{x1, y1}, {x1 + dx, y1 + sign * dy}, {x2 - dx, y2 + sign * dy}, {x2, y2}};
  CPen* old = dc->SelectObject(&pen);
  dc->PolyBezier(curve, 4);
  dc->SelectObject(old);
  HitSamples(boxes, [&](double u) { return BezierAt(curve, u); }, s, s);
  return 1;
}

// ---------------------------------------------------------------- conductor marks

int CStaffFont::DrawBarline(CDC* dc, int code, RECT* rect, int count, int x, int top, COLORREF colour) {
  const int s = m_staffSpace;
  const BYTE kind = m_setting ? m_setting->StaffKind() : 0;
  // The low byte is the gap between staves in staff spaces. A stave is four spaces high, so the
  // next one starts at g + 4: with g = 6, s = 10 and top = 100 that is 200.
  const int g = m_setting ? static_cast<int>(m_setting->m_value23 & 0xFF) : 0;
  // The bar's stretch, the tops of the staves that show colons, and a third stave's own bar.
  int bottom = top + 4 * s;
  int staveTops[3] = {top, 0, 0}, staves = 1;
  int thirdTop = -1;
  if (kind == 3) {
    // The tablature below the stave is the bar's second part, with colons of its own.
    bottom = top + (m_setting->m_byte22 + g + 3) * s;
    staveTops[1] = top + (g + 4) * s;
    staves = 2;
  } else if (kind == 4) {
    // The bar joins the first two staves, and the third gets a separate one, leaving the gap
    // before it open. With g = 6, s = 10 and top = 100 the bars run from 100 to 240 and from 300
    // to 340.
    bottom = top + (g + 8) * s;
    staveTops[1] = top + (g + 4) * s;
    thirdTop = top + (2 * g + 8) * s;
    staveTops[2] = thirdTop;
    staves = 3;
  } else if (m_setting && m_setting->m_byte1 == 1) {
    bottom = top + (g + 8) * s;
    staveTops[1] = top + (g + 4) * s;
    staves = 2;
  }
  // The colon is measured and written with the font the caller selected.
  const CSize colon = dc->GetTextExtent(":", 1);
  const int dotW = colon.cx;
  // Codes 97 and 98 start with the colon. Moving it left by its width plus 2 puts the first stroke
  // exactly on x.
  const int d = code == 97 || code == 98 ? x - dotW - 2 : x;
  auto stroke = [&](int left, int right) {
    dc->FillSolidRect(left, top, right - left, bottom - top, colour);
    if (thirdTop >= 0) dc->FillSolidRect(left, thirdTop, right - left, 4 * s, colour);
  };
  auto colons = [&](int at) {
    const UINT align = dc->SetTextAlign(TA_BASELINE);
    const COLORREF old = dc->SetTextColor(colour);
    for (int i = 0; i < staves; ++i) {
      // The same distance under each stave's top: with a space of 10 the baseline is 13 units
      // down.
      const int baseline = static_cast<int>(std::lround(staveTops[i] + 1.3 * s));
      dc->TextOut(at, baseline, ":", 1);
    }
    dc->SetTextColor(old);
    dc->SetTextAlign(align);
  };
  int end = d;
  switch (code) {
    // A stroke 3 wide, a gap of 2, a stroke 1 wide, a gap of 2, then the colon. Code 97 is the
    // mirror image, and 98 has two wide strokes with a colon on either side.
    case 96: stroke(d, d + 3); stroke(d + 5, d + 6); colons(d + 8); end = d + dotW + 8; break;
    case 97: colons(d); stroke(d + dotW + 2, d + dotW + 3); stroke(d + dotW + 5, d + dotW + 8); end = d + dotW + 8; break;
    case 98:
      colons(d);
      stroke(d + dotW + 2, d + dotW + 5);
      stroke(d + dotW + 7, d + dotW + 10);
      colons(d + dotW + 12);
      end = d + 2 * dotW + 12;
      break;
    case 106: stroke(d, d + 1); stroke(d + 3, d + 4); end = d + 4; break;
    default: stroke(d, d + 1); stroke(d + 3, d + 6); end = d + 6; break;
  }
  // A count of 0 means the usual repeat and shows no number; otherwise count + 2 is printed, so 1
  // shows as 3.
  if ((code == 96 || code == 98) && count != 0 && m_textFont) {
    // The number of times, after a multiplication sign.
    CString times;
    times.Format("%c%d", static_cast<char>(215), count + 2);
    CFont* old = dc->SelectObject(m_textFont);
    const COLORREF oldColour = dc->SetTextColor(colour);
    dc->TextOut(d, top - 2 * s, times, times.GetLength());
    dc->SetTextColor(oldColour);
    dc->SelectObject(old);
  }
  *rect = {d, top, end, thirdTop >= 0 ? thirdTop + 4 * s : bottom};
  return 1;
}

// The bracket may begin or end in another system, so opens and closes decide separately whether
// its left and right hooks are drawn. The number or text goes with the opening end.
int CStaffFont::DrawVolta(CDC* dc, int code, RECT* rect, int x1, int x2, int y, COLORREF colour, int numbers,
                          bool opens, bool closes) {
  if (!m_markFont || code < 0 || code >= kMarkCodes) return 0;
  CPen pen;
  if (!pen.CreatePen(PS_SOLID, 1, colour)) return 0;
  const CSize box89 = m_markBoxes[89];
  CPen* old = dc->SelectObject(&pen);
  const bool numbered = code == 111 || code == 112;
  const CSize box = m_markBoxes[numbered ? 89 : code];
  const int low = numbered ? y : y + m_markOrigins[code].y - box.cy;
  // The top line keeps two units clear of the number or glyph under it.
  const int high = (numbered ? y - box89.cy : y - box.cy) - 2;
  if (opens) {
    if (numbered) {
      int at = x1 + box89.cx + 1;
      for (int k = 0; k < 7; ++k) {
        // Bit k stands for ending k + 1 and mark 89 + k is its digit, so numbers = 5 writes marks
        // 89 and 91. All take the height of mark 89 to stay on one level.
        if (!(numbers & (1 << k))) continue;
        MarkOut(dc, 89 + k, at, y + m_markOrigins[89].y - box89.cy, colour);
        at += m_markBoxes[89 + k].cx;
      }
    } else {
      MarkOut(dc, code, x1 + box89.cx, low, colour);
    }
  }
  const POINT bracket[4] = {{x1, low}, {x1, high}, {x2, high}, {x2, low}};
  // The points go from the left foot over the top to the right foot. Skipping the first drops the
  // left hook and shortening the count drops the right one; with neither, only the two top points
  // remain.
  dc->Polyline(bracket + (opens ? 0 : 1), (opens ? 4 : 3) - (closes ? 0 : 1));
  *rect = {x1, high, x2, low};
  dc->SelectObject(old);
  return 1;
}

// Codes 165 and 163 write plain text, 163 with a frame; other codes make a tempo mark of text,
// note and number. A null text counts as empty.
int CStaffFont::DrawTextMark(CDC* dc, int code, const char* text, int mode, int number, int x, int y,
                             COLORREF colour, RECT* rect, const LOGFONT* logFont) {
  if (!text) text = "";
  // A record without a face or height stands for the staff's text font.
  const bool own = logFont && (logFont->lfHeight != 0 || logFont->lfFaceName[0]);
  CFont made;
  CFont* font = m_textFont;
  if (own) {
    if (!made.CreateFontIndirect(logFont)) return 0;
    font = &made;
  }
  if (!font) return 0;
  CFont* oldFont = dc->SelectObject(font);
  const UINT align = dc->SetTextAlign(TA_BASELINE);
  const COLORREF oldColour = dc->SetTextColor(colour);
  const int n = static_cast<int>(std::strlen(text));
  const CSize extent = dc->GetTextExtent(text, n);
  if (code == 165 || code == 163) {
    dc->TextOut(x, y, text, n);
    *rect = {x, y - extent.cy, x + extent.cx, y};
    // The frame stands two units outside the text, and its fifth point repeats the first to close
    // it.
    if (code == 163) {
      *rect = {x - 2, y - extent.cy, x + extent.cx + 2, y + 2};
      CPen pen(PS_SOLID, 1, colour);
      CPen* oldPen = dc->SelectObject(&pen);
      const POINT frame[5] = {{rect->left, rect->top}, {rect->right, rect->top}, {rect->right, rect->bottom},
                              {rect->left, rect->bottom}, {rect->left, rect->top}};
      dc->Polyline(frame, 5);
      dc->SelectObject(oldPen);
    }
  } else {
    // A tempo mark: its note and brackets in the mark font at twice the text's height.
    const int height = own ? logFont->lfHeight : (m_musicFontHeight ? -m_musicFontHeight / 2 : -12);
    CFont music;
    const bool haveMusic = music.CreateFont(2 * height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 4, 2, 2,
                                            VARIABLE_PITCH, "ZVmusic2");
    int at = x;
    // Writes one run and moves on by its width, so runs in different fonts follow one another on a
    // common baseline. It leaves its font selected.
    auto piece = [&](CFont* f, const char* chars, int count) {
      dc->SelectObject(f);
      dc->TextOut(at, y, chars, count);
      at += dc->GetTextExtent(chars, count).cx;
    };
    // Form 0 is the text alone, 1 the note and its number, 2 the text followed by both. A mode of
    // 130 gives 130 / 64 = 2; higher forms write nothing.
    const int form = mode / 64;
    CString digits;
    digits.Format("%d", number);
    const char note = static_cast<char>(code >= 0 && code < kMarkCodes ? kMarkChars[code] : ' ');
    const char open = 93, close = 94;
    if (form == 0 || form == 2) piece(font, text, n);
    if ((form == 1 || form == 2) && haveMusic) {
      // Brackets are needed only to set the note apart from text before it, so an empty text
      // leaves them out.
      if (form == 2 && n) piece(&music, &open, 1);
      piece(&music, &note, 1);
      piece(font, digits, digits.GetLength());
      if (form == 2 && n) piece(&music, &close, 1);
    }
    *rect = {x, y + height, at, y};
    // Puts the music font out of use before this block ends and deletes it.
    dc->SelectObject(font);
  }
  dc->SetTextColor(oldColour);
  dc->SetTextAlign(align);
  dc->SelectObject(oldFont);
  return 1;
}

int CStaffFont::DrawLabelMark(CDC* dc, int code, RECT* rect, int x, int y, COLORREF colour) {
  // These codes count as done without drawing, and rect is left alone.
  if (code >= 108 && code <= 112) return 1;
  if (!m_markFont || code < 0 || code >= kMarkCodes) return 0;
  const CSize box = m_markBoxes[code];
  const int oy = m_markOrigins[code].y;
  // For codes 99 to 105 y is the bottom of the ink, for the others the baseline.
  const int baseline = code >= 99 && code <= 105 ? y + oy - box.cy : y;
  MarkOut(dc, code, x, baseline, colour);
  *rect = {x, baseline - oy, x + box.cx, baseline - oy + box.cy};
  return 1;
}

// ---------------------------------------------------------------- grace notes

// ---------------------------------------------------------------- marks at heads

int CStaffFont::DrawMarkAt(CDC* dc, int code, int x, int, COLORREF colour, RECT* rect) {
  if (code < 0 || code >= kMarkCodes || !m_markFont) return 0;
  const CSize box = m_markBoxes[code];
  // On entry rect is the box to stand on, and its top becomes the baseline; the y argument is not
  // used. On return it holds the mark's own box.
  const int b = rect->top;
  MarkOut(dc, code, x, b, colour);
  int extra = 0;
  // These codes need a second glyph, mark 128, two units to the right of the first.
  if (code >= 141 && code <= 146) {
    MarkOut(dc, 128, x + box.cx + 2, b, colour);
    extra = m_markBoxes[128].cx;
  }
  *rect = {x, b - box.cy, x + box.cx + extra, b};
  return 1;
}

// Centres the mark on the box passed in rect and keeps it off the staff: code 51 goes above, the
// others below. A y inside the staff is replaced by the staff's own limit.
int CStaffFont::DrawMarkOnStaff(CDC* dc, int code, int, int y, COLORREF colour, RECT* rect, int, int stave) {
  if (code < 0 || code >= kMarkCodes || !m_markFont) return 0;
  const CSize box = m_markBoxes[code];
  const int oy = m_markOrigins[code].y, s = m_staffSpace;
  const int g = m_setting ? static_cast<int>(m_setting->m_value23 & 0xFF) : 0;
  const int x = (rect->left + rect->right) / 2 - box.cx / 2;
  int baseline = 0;
  if (code == 51) {
    // The top line of each stave: 22 spaces above m_baseY, then g + 4 spaces further down per
    // stave. With g = 6 that is 12 above for stave 1 and 2 above for stave 2.
    const int limit = stave == 0 ? m_baseY - 22 * s : stave == 1 ? m_baseY + (g - 18) * s : m_baseY + (g - 7) * 2 * s;
    baseline = std::min(y, limit) + oy - box.cy;
  } else {
    // One space under the bottom line of the same stave, which is five spaces below the limits
    // above.
    const int limit = stave == 0 ? m_baseY - 17 * s : stave == 1 ? m_baseY + (g - 13) * s : m_baseY + (2 * g - 9) * s;
    baseline = std::max(y, limit) + oy;
  }
  MarkOut(dc, code, x, baseline, colour);
  *rect = {x, baseline - oy, x + box.cx, baseline - oy + box.cy};
  return 1;
}

// Places the mark on the head's side, opposite the stem: under the head for an up-stem, over it
// for a down-stem. rect brings in the head's box and takes out the mark's.
int CStaffFont::DrawMarkOutside(CDC* dc, int* code, int, int edge, COLORREF colour, RECT* rect, BOOL stemUp) {
  // These marks have their counterpart for the other side in the next code. The change goes back
  // through the pointer, so the caller sees the code that was really drawn.
  if (stemUp && (*code == 56 || *code == 58 || *code == 60)) ++*code;
  if (*code < 0 || *code >= kMarkCodes || !m_markFont) return 0;
  const CSize box = m_markBoxes[*code];
  const int oy = m_markOrigins[*code].y, s = m_staffSpace;
  const CRect ref = *rect;
  int baseline = 0, bottom = 0;
  if (stemUp) {
    baseline = edge + oy + 3;
    bottom = ref.bottom + box.cy + 3;
  } else {
    baseline = edge + oy - box.cy - 3;
    bottom = ref.top;
  }
  const int x = (ref.left + ref.right) / 2 - box.cx / 2;
  MarkOut(dc, *code, x, baseline, colour);
  // A small mark gets a box as wide as the head and at least one staff space high, so that it can
  // still be hit: with a space of 10, a height of 4 plus 3 grows to 10.
  const bool narrow = box.cx < ref.Width();
  *rect = {narrow ? ref.left : x, box.cy + 3 < s ? bottom - s : bottom - box.cy - 3, narrow ? ref.right : x + box.cx, bottom};
  return 1;
}

// The stem-side counterpart of DrawMarkOutside: above y for an up-stem, below it for a down-stem,
// with a gap of 3. Code 60 therefore changes with the opposite stem direction here.
int CStaffFont::DrawMarkAtStem(CDC* dc, int* code, int x, int y, COLORREF colour, RECT* rect, BOOL stemUp) {
  if (stemUp && (*code == 56 || *code == 58)) ++*code;
  if (!stemUp && *code == 60) ++*code;
  if (*code < 0 || *code >= kMarkCodes || !m_markFont) return 0;
  const CSize box = m_markBoxes[*code];
  const int oy = m_markOrigins[*code].y, s = m_staffSpace;
  // The head's width has to be read before rect is overwritten.
  const int width = CRect(*rect).Width();
  const int left = x - box.cx / 2;
  CRect out;
  int baseline = 0;
  if (stemUp) {
    out = CRect(left, y - box.cy - 3, left + box.cx, y);
    baseline = y + oy - box.cy - 3;
  } else {
    out = CRect(left, y + 3, left + box.cx, y + 3 + box.cy);
    baseline = y + 3 + oy;
  }
  MarkOut(dc, *code, left, baseline, colour);
  if (box.cx < width) {
    out.left = left - width / 2;
    out.right = left + width - width / 2;
  }
  // The box grows to one staff space on the side away from y, so its edge at y stays put.
  if (box.cy + 3 < s) {
    if (stemUp) out.top = out.bottom - s;
    else out.bottom = out.top + s;
  }
  *rect = out;
  return 1;
}

// Touches y without a gap, with the ink below y for an up-stem and above it for a down-stem,
// centred on x.
int CStaffFont::DrawStemEndMark(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect, BOOL stemUp) {
  if (code < 0 || code >= kMarkCodes || !m_markFont) return 0;
  const CSize box = m_markBoxes[code];
  const int oy = m_markOrigins[code].y, left = x - box.cx / 2;
  if (stemUp) {
    MarkOut(dc, code, left, y + oy, colour);
    *rect = {left, y, left + box.cx, y + box.cy};
  } else {
    MarkOut(dc, code, left, y + oy - box.cy, colour);
    *rect = {left, y - box.cy, left + box.cx, y};
  }
  return 1;
}

// Draws an ornament with an optional small accidental above and below it, stacked away from the
// head's box in rect. An up-stem stacks downwards from its bottom, a down-stem upwards from its
// top.
int CStaffFont::DrawStackedMark(CDC* dc, int code, int, int, COLORREF colour, RECT* rect, int accidentals,
                                BOOL stemUp) {
  if (code < 0 || code >= kMarkCodes || !m_markFont) return 0;
  // Accidental numbers 1 to 5 become marks 73 down to 69; other values mean none and are skipped
  // in the loop.
  auto small = [](int index) { return index >= 1 && index <= 5 ? 74 - index : -1; };
  // Two numbers share one value, four bits each: 0x21 gives 2 for the upper one, mark 72, and 1
  // for the lower one, mark 73.
  const int upper = small((accidentals >> 4) & 0x0F), lower = small(accidentals & 0x0F);
  const int cx = (rect->left + rect->right) / 2;
  // Nearest the head first.
  const int order[3] = {stemUp ? upper : lower, code, stemUp ? lower : upper};
  int at = stemUp ? rect->bottom : rect->top;
  // Remembers the edge next to the head. The final box runs from there to the far end of the
  // stack, but is only as wide as the ornament itself.
  const int c0 = at;
  int ornamentX = cx - m_markBoxes[code].cx / 2;
  for (int g : order) {
    if (g < 0) continue;
    const CSize box = m_markBoxes[g];
    const int oy = m_markOrigins[g].y, x = cx - box.cx / 2;
    const int top = stemUp ? at : at - box.cy;
    MarkOut(dc, g, x, top + oy, colour);
    // The next glyph starts where this one's ink ends.
    at = stemUp ? top + box.cy : top;
  }
  *rect = stemUp ? RECT{ornamentX, c0, ornamentX + m_markBoxes[code].cx, at}
                 : RECT{ornamentX, at, ornamentX + m_markBoxes[code].cx, c0};
  return 1;
}

int CStaffFont::DrawRoundMark(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect) {
  const CRect ref = *rect;
  const int W = ref.Width(), H = ref.Height();
  // These two replace or surround the head, so they are centred in its box, using the taller
  // heights that Setup gives to codes 69 and 70.
  if (code == 171 || code == 172) {
    const int g = code == 171 ? 70 : 69;
    const CSize size = GetGlyphSize(g);
    return DrawGlyphBox(dc, g, ref.left + W / 2 - size.cx / 2, ref.top + H / 2 - size.cy / 2, colour, rect);
  }
  if (code != 173 && code != 174) return 1;
  CPen pen;
  if (!pen.CreatePen(PS_SOLID, 1, colour)) return 0;
  // On the screen the mark takes 0.8 of its head's box each way, one pixel over y; on paper it is
  // round, 0.8 of a line space across, two units over y.
  const int across = static_cast<int>(0.8 * std::abs(m_staffSpace));
  // With a head 20 wide the screen mark covers x - 8 to x + 8.
  const int left = m_print ? x - across / 2 : x - static_cast<int>(0.8 * W) / 2;
  const int right = m_print ? left + across : x + static_cast<int>(0.8 * W) / 2;
  const int c = m_print ? across : static_cast<int>(0.8 * H), yb = y - (m_print ? 2 : 1);
  CPen* old = dc->SelectObject(&pen);
  if (code == 173) {
    // An empty brush keeps the circle hollow, so that what lies under it stays visible.
    CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
    dc->Ellipse(left, yb - c, right, yb);
    if (brush) dc->SelectObject(brush);
  } else {
    // A plus sign: a level line through the middle and an upright one through x.
    OneLine(dc, left, yb - c / 2, right, yb - c / 2);
    OneLine(dc, x, yb, x, yb - c);
  }
  dc->SelectObject(old);
  *rect = {left, yb - c, right, yb};
  return 1;
}

// y means different things: the baseline for code 88, which comes from the mark font, and the top
// of the glyph for symbol codes. The latter use the caller's selected font, while their box comes
// from the sizes measured in Setup.
int CStaffFont::DrawGraceHead(CDC* dc, int code, int x, int y, COLORREF colour, RECT* rect) {
  if (code == 88) {
    if (!m_markFont) return 0;
    MarkOut(dc, 88, x, y, colour);
    const CSize box = m_markBoxes[88];
    const int oy = m_markOrigins[88].y;
    *rect = {x, y - oy, x + box.cx, y - oy + box.cy};
    return 1;
  }
  if (code < 0 || code >= kSymbolCodes) return 0;
  DrawGlyph(dc, code, x, y, colour);
  const CSize size = GetGlyphSize(code);
  *rect = {x, y, x + size.cx, y + size.cy};
  return 1;
}

int CStaffFont::DrawGraceFlag(CDC* dc, int kind, int x, int y, COLORREF colour, BOOL stemUp) {
  if (!m_markFont) return 0;
  CFont* oldFont = dc->SelectObject(m_markFont);
  const UINT align = dc->SetTextAlign(TA_BASELINE);
  const COLORREF oldColour = dc->SetTextColor(colour);
  // These characters are addressed directly and not through kMarkChars. Kind 86 has a flag glyph
  // of its own, and each shape exists once per stem direction.
  const char flag = static_cast<char>(kind == 86 ? (stemUp ? 210 : 189) : (stemUp ? 209 : 175));
  dc->TextOut(x, y, &flag, 1);
  // Zero means no stroke. Kinds 85 and 86 share one stroke glyph, 87 has another, and the rest get
  // the flag alone.
  char stroke = 0;
  if (kind == 87) stroke = static_cast<char>(stemUp ? 206 : 208);
  else if (kind == 85 || kind == 86) stroke = static_cast<char>(stemUp ? 205 : 207);
  // Written over the flag one unit to the right, while the mark font and baseline alignment are
  // still selected.
  if (stroke) dc->TextOut(x + 1, y, &stroke, 1);
  dc->SetTextColor(oldColour);
  dc->SetTextAlign(align);
  dc->SelectObject(oldFont);
  return 1;
}
