/*
 * Builds, orders, draws and hit-tests the marks of a staff line. BuildMarks reads a measure's
 * score entries, MakeMeasureMark turns them into marks, and InsertByAnchor keeps the shared list
 * in order of anchor time, links between notes included. LayoutAndDraw places and draws the marks
 * of one measure; slurs, lines and curves wait for DrawConnectedMarks, which uses the symbols
 * ResolveLinks found. Drawing also stores a mark's rectangle or hit boxes, and MarkAtPoint and
 * IntersectsRect read those, so a hit test answers for the last drawing.
 */
#include "plugins/staff/notation/Marks.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <new>

#include "framework/doc/PlugSysDoc.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/GdiObject.h"
#include "platform/com/Com.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/notation/StaffMeasure.h"
#include "plugins/staff/plugin/RepeatSpans.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffSetting.h"

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// The mark code of each score-mark kind (0: no mark) and the string of the text it shows.
struct KindCode {
  int code;
  UINT text;
};
// A kind outside the table gets code 0, and MakeMeasureMark makes no mark for it.
KindCode CodeOfKind(int kind) {
  static const int kDynamics[] = {24, 23, 22, 21, 20, 19};  // kinds 5-10
  switch (kind) {
    case 0: return {158, IDS_CRESC};
    case 1: return {153, 0};
    case 2: return {159, IDS_DECRESC};
    case 3: return {154, 0};
    case 4: return {160, IDS_DIM};
    case 17: return {157, 0};
    case 18: return {25, 0};
    case 19: return {26, 0};
    case 20: return {27, 0};
    case 21: return {28, 0};
    case 22: return {37, 0};
    case 23: return {162, 0};
    case 24: return {164, 0};
    case 33: return {113, 0};
    case 34: return {114, 0};
    case 35: return {155, 0};
    case 36: return {156, 0};
    case 37: return {38, 0};
    case 38: return {39, 0};
    case 42: return {161, IDS_SIM};
    default: break;
  }
  // Kinds in a run map by a fixed distance: 11 gives 13, 26 gives 30, 39 gives 40, 45 gives 167.
  // The dynamics run backwards, 5 giving 24 and 10 giving 19.
  if (kind >= 5 && kind <= 10) return {kDynamics[kind - 5], 0};
  if (kind >= 11 && kind <= 16) return {kind + 2, 0};
  if (kind >= 26 && kind <= 32) return {kind + 4, 0};
  if (kind >= 39 && kind <= 41) return {kind + 1, 0};
  if (kind >= 45 && kind <= 48) return {kind + 122, 0};
  return {0, 0};
}

// The staff position of a key, sharps written on the step below and flats on the one above.
int KeyPosition(int key) {
  // Twelve keys make seven positions: key 60 gives 35, key 61 shares it as a sharp, and key 63
  // gives 37, the step of key 64, as a flat. Callers mask the key to 0-127, so the remainder is a
  // valid index.
  static const int kStep[12] = {0, 0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6};
  return (key / 12) * 7 + kStep[key % 12];
}

// The band quadrilateral between hit boxes i and i + 1.
void BandQuad(const CRect boxes[11], int i, int dx, POINT out[4]) {
  // Eleven boxes span ten bands, so i runs from 0 to 9. The ends of a band lie at the left edges
  // of its two boxes.
  const CRect &a = boxes[i], &b = boxes[i + 1];
  out[0] = {a.left + dx, a.top};
  out[1] = {b.left + dx, b.top};
  out[2] = {b.left + dx, b.bottom};
  out[3] = {a.left + dx, a.bottom};
}

// Range codes are drawn between m_x1 and m_x2. Extended codes stand at one x and show their range
// when selected.
bool RangeCode(int code) { return (code >= 25 && code <= 28) || (code >= 153 && code <= 157); }
bool ExtendedCode(int code) { return code == 30 || (code >= 158 && code <= 160); }

}  // namespace

int MarkCodeOfKind(int kind, UINT* text) {
  const KindCode kc = CodeOfKind(kind);
  if (text) *text = kc.text;
  return kc.code;
}


// ---------------------------------------------------------------- the mark

BOOL CMark::SetFont(const LOGFONT* font) {
  m_hasFont = font != nullptr;
  if (font) m_font = *font;
  return font ? TRUE : FALSE;
}

CMark* CMark::HitBand(int x, int y) {
  for (int i = 0; i < 10; ++i) {
    POINT quad[4];
    BandQuad(m_hitBoxes, i, 0, quad);
    CRgn band;
    if (band.CreatePolygonRgn(quad, 4, WINDING) && band.PtInRegion(x, y)) return this;
  }
  return nullptr;
}

void CMark::HitBoxRange(int* top, int* bottom) const {
  *top = m_hitBoxes[0].top;
  *bottom = m_hitBoxes[0].bottom;
  for (const CRect& b : m_hitBoxes) {
    *top = std::min<int>(*top, b.top);
    *bottom = std::max<int>(*bottom, b.bottom);
  }
}

// A slur needs one of its bands, shifted by dx, to touch the rectangle. Other marks compare
// heights alone: x and dx are ignored, and edges that just touch do not count.
BOOL CMark::IntersectsRect(const CRect& rect, int dx) const {
  if (m_glyph == 157) {
    for (int i = 0; i < 10; ++i) {
      POINT quad[4];
      BandQuad(m_hitBoxes, i, dx, quad);
      CRgn band;
      if (band.CreatePolygonRgn(quad, 4, WINDING) && band.RectInRegion(&rect)) return TRUE;
    }
    return FALSE;
  }
  CRect r = m_rect, other = rect;
  r.NormalizeRect();
  other.NormalizeRect();
  return r.top < other.bottom && other.top < r.bottom;
}

// Block, owner and index together name a score item; the mark's address plays no part, so a
// selection can outlive a rebuild of the list.
bool CMark::Selected(const StaffSelection* marks) const {
  if (!marks) return false;
  for (const StaffSelEntry& e : *marks)
    if (e.block == m_block && e.scoreIndex == m_scoreIndex && e.scoreOwner == m_scoreOwner) return true;
  return false;
}

// The code picks the font call, and m_rect is filled along the way for later hit tests. The x
// values have to be set first, which LayoutAndDraw does: m_x1 and m_x2 for ranges, m_x1 for clef
// signs, m_x for the rest.
int CMark::DrawMark(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks, bool opens,
                    bool closes) {
  const bool selected = Selected(marks);
  const COLORREF own = font->Ink(m_scoreValue ? kMarkPurple : kMarkNavy);
  const COLORREF colour = font->Ink(selected ? kMarkSelected : own);
  const COLORREF black = selected ? kMarkSelected : kMarkBlack;
  const int y = originY + m_y;
  const int code = m_glyph;
  const LOGFONT* lf = m_hasFont ? &m_font : nullptr;
  if (code >= 25 && code <= 28) {
    m_drawn = font->DrawDottedLineMark(dc, code, &m_rect, m_x1, m_x2, y, black, opens);
  } else if (code == 153 || code == 154) {
    m_drawn = font->DrawHairpin(dc, code, &m_rect, m_x1, m_x2, y, colour, m_side);
  } else if (code == 155 || code == 156) {
    m_drawn = font->DrawHairpin(dc, code, &m_rect, m_x1, m_x2, y, black, m_side, code == 155 ? opens : closes);
  } else if (code == 157) {
    const int y1 = originY + m_y1, y2 = originY + m_y2;
    m_drawn = font->DrawSlur(dc, m_x1, y1, m_x2, y2, black, m_hitBoxes, m_side);
    m_rect = CRect(m_x1, y1, m_x2, y2);
    // A level slur would leave a rectangle of no height, so it gets one pixel: y 200 gives 199 to
    // 200.
    if (y1 == y2) {
      m_rect.top = y1 - 1;
      m_rect.bottom = y1;
    }
  } else if (code == 162 || code == 164) {
    m_drawn = font->DrawText(dc, m_text, originX + m_x, y, black, &m_rect, lf);
  } else if (code >= 167 && code <= 170) {
    font->DrawSignGlyph(dc, code, originX + m_x1, y, colour, &m_rect, 0);
  } else if (!m_text.IsEmpty()) {
    m_drawn = font->DrawText(dc, m_text, originX + m_x, y, code == 161 ? black : colour, &m_rect, nullptr);
  } else {
    const bool plain = (code >= 32 && code <= 37) || code == 113 || code == 114;
    m_drawn = font->DrawMarkGlyph(dc, code, originX + m_x, y, plain ? black : colour, &m_rect, 1);
  }
  // A selected text or sign shows the range it stands for.
  if (selected && ExtendedCode(code)) {
    m_drawn = font->DrawHLine(dc, originX + m_x, m_x2, m_rect.bottom, colour);
    m_rect.right = m_x2;
  }
  return m_drawn;
}

// ---------------------------------------------------------------- connected marks

int LinkGlyph(int type, int kind, int current) {
  // Tuplet kinds 1 to 7 give 115 to 121 and 8 to 13 give 147 to 152, the two ranges MarkAtPoint
  // tests by rectangle. DrawBetween takes 166 as no glyph and passes the font 0 instead. A type
  // without a case keeps the glyph it has.
  switch (type) {
    case kLinkSlur: return 166;
    case kLinkLine:
      switch (kind) {
        case 1: return 12;
        case 2: case 3: case 4: return kind + 5;
        case 5: return 10;
        case 6: return 11;
        default: return 166;
      }
    case kLinkCurve:
      if (kind == 3) return 6;
      if (kind >= 4 && kind <= 9) return kind + 126;
      return kind == 10 ? 32 : 0;
    case kLinkTuplet:
      if (kind >= 1 && kind <= 7) return kind + 114;
      if (kind >= 8 && kind <= 13) return kind + 139;
      return 166;
    default: return current;
  }
}

// One note can start links of several types under the same block, owner and index, so the type has
// to match too.
bool CCnctMark::Selected(const StaffSelection* marks) const {
  if (!marks) return false;
  for (const StaffSelEntry& e : *marks)
    if (e.block == m_block && e.scoreIndex == m_scoreIndex && e.scoreOwner == m_scoreOwner && e.kind == m_linkType)
      return true;
  return false;
}

COLORREF CCnctMark::Colour(const StaffSelection* marks) const {
  return Selected(marks) ? kMarkSelected : m_scoreValue ? kMarkPurple : kMarkNavy;
}

BOOL CCnctMark::IntersectsRect(const CRect& rect, int) const {
  const bool boxed = (m_linkType == kLinkLine && (m_linkKind == 5 || m_linkKind == 6)) || m_linkType == kLinkTuplet ||
                     m_linkType == kLinkGraces;
  if (boxed) {
    CRect r = m_rect, other = rect;
    r.NormalizeRect();
    other.NormalizeRect();
    return r.top < other.bottom && other.top < r.bottom;
  }
  const CRect column(0, rect.top, 1, rect.bottom);
  for (int i = 0; i < 10; ++i) {
    POINT quad[4];
    BandQuad(m_hitBoxes, i, 0, quad);
    CRgn band;
    if (band.CreatePolygonRgn(quad, 4, WINDING) && band.RectInRegion(&column)) return TRUE;
  }
  return FALSE;
}

namespace {
// The box a connected mark joins at a symbol: a head's or rest's, a chord's heads together;
// a head's fret box on a tablature staff's second drawing.
CRect SymbolBox(CSymBase* s, bool tab = false) {
  if (CSymHead* h = s->AsHead()) return tab ? h->m_tabRect : h->m_rect;
  if (CSymRest* r = s->AsRest()) return r->m_rect;
  CRect box;
  if (CSymNote* n = s->AsChord())
    for (const CSymHead* h : n->m_heads) box = box.IsRectEmpty() ? CRect(h->m_rect) : box | CRect(h->m_rect);
  return box;
}

// The line of a bracket or tremolo between two ends, kept within a slope of 0.2.
StemLine EndsLine(CPoint a, CPoint b, bool up) {
  return ComputeStemLine({{a.x, a.y}, {b.x, b.y}}, 0, up);
}

// Where a chord's stem ends, on the staff or on the fret staff.
CPoint StemEnd(const CSymNote* n, bool tab) {
  return tab ? CPoint(n->m_tabStemX, n->m_tabStemEndY) : CPoint(n->m_stemX, n->m_stemEndY);
}

// Where a score tuplet's bracket ends at a member: a rest's middle, a chord's stem end.
bool BracketEnd(CSymBase* s, bool up, bool tab, CPoint* out) {
  // False for a missing symbol or one that is neither rest nor chord, and DrawBracketMark then
  // leaves the bracket out.
  if (!s) return false;
  if (CSymRest* r = s->AsRest()) {
    const CRect& box = tab ? r->m_tabRect : r->m_rect;
    *out = CPoint(Round((box.left + box.right) * 0.5), up ? box.top : box.bottom);
    return true;
  }
  if (CSymNote* n = s->AsChord()) {
    *out = StemEnd(n, tab);
    return true;
  }
  return false;
}
}  // namespace

// The staff's drawing comes first, and its m_rect and hit boxes are put back after the second, so
// hits on the mark are answered at the staff. m_drawn is not put back and tells of the last
// drawing.
void CCnctMark::DrawOnBothStaves(const std::function<void(bool tab)>& draw) {
  draw(false);
  // On a tablature staff the mark joins the frets too; the staff's drawing keeps its boxes.
  if (!m_bothStaves) return;
  const CRect rect = m_rect;
  CRect boxes[11];
  std::copy(std::begin(m_hitBoxes), std::end(m_hitBoxes), boxes);
  draw(true);
  m_rect = rect;
  std::copy(std::begin(boxes), std::end(boxes), m_hitBoxes);
}

void CCnctMark::DrawConnected(CDC* dc, CStaffFont* font, int, int originY, const StaffSelection* marks) {
  if (m_hidden) return;
  DrawOnBothStaves([&](bool tab) { DrawBetween(dc, font, originY, marks, tab); });
}

void CCnctMark::DrawBetween(CDC* dc, CStaffFont* font, int originY, const StaffSelection* marks, bool tab) {
  const int y1 = tab ? m_tabY1 : m_y1, y2 = tab ? m_tabY2 : m_y2;
  // An end without a symbol becomes an empty box at the mark's own x and y, which gives the mark a
  // point to run to.
  CRect S = m_startSymbol ? SymbolBox(m_startSymbol, tab) : CRect(m_x1, originY + y1, m_x1, originY + y1);
  CRect E = m_endSymbol ? SymbolBox(m_endSymbol, tab) : CRect(m_x2, originY + y2, m_x2, originY + y2);
  if (font->m_print) {
    // On paper a mark whose other symbol lies on another system comes from, or goes on to, three
    // spaces beyond the symbol it has on this one; a system that holds neither (a slur over a
    // whole system) shows nothing of it.
    if (!m_startSymbol && !m_endSymbol) {
      m_drawn = 0;
      return;
    }
    // With a space of 8 the missing end lies 24 units from the one shown. Both missing was dealt
    // with above, so at most one of the two shifts applies.
    const int beyond = 3 * font->m_staffSpace;
    if (!m_endSymbol) E = S + CPoint(beyond, 0);
    if (!m_startSymbol) S = E - CPoint(beyond, 0);
  }
  const COLORREF colour = font->Ink(Colour(marks));
  if (m_linkType == kLinkLine && (m_linkKind == 5 || m_linkKind == 6)) {
    if (m_startSymbol || m_endSymbol) m_drawn = font->DrawArpeggio(dc, m_glyph, S, E, colour, &m_rect);
  } else if (m_linkType == kLinkLine && m_linkKind == 1) {
    m_drawn = font->DrawLineMark(dc, S, E, colour, m_hitBoxes);
    // The rectangle of a line is worked out from its hit boxes: left of the first, right of the
    // last, and the full height of them all. Normalizing covers a line that runs leftwards.
    int top = 0, bottom = 0;
    HitBoxRange(&top, &bottom);
    m_rect = CRect(m_hitBoxes[0].left, top, m_hitBoxes[10].right, bottom);
    m_rect.NormalizeRect();
  } else if (!Tremolo()) {
    m_drawn = font->DrawSlurMark(dc, m_glyph == 166 ? 0 : m_glyph, S, E, m_below1, m_below2, colour, m_hitBoxes);
  }
}

void CCnctMark::DrawBracketMark(CDC* dc, CStaffFont* font, CScrTrpl* group, int, int, const StaffSelection* marks) {
  DrawOnBothStaves([&](bool tab) {
    const bool up = group->m_stemUp != 0;
    CPoint a, b;
    if (!BracketEnd(group->m_first, up, tab, &a) || !BracketEnd(group->m_last, up, tab, &b)) return;
    const StemLine line = EndsLine(a, b, up);
    const COLORREF colour = font->Ink(Colour(marks));
    CPen pen;
    if (!pen.CreatePen(PS_SOLID, 1, colour)) return;
    CPen* old = dc->SelectObject(&pen);
    m_drawn = font->DrawTupletBracket(dc, a.x, b.x, line.slope, line.intercept, up, m_glyph, &m_rect, colour);
    // The pen has to leave the device context before CPen's destructor deletes it.
    dc->SelectObject(old);
  });
}

// Draws the beams of a grace group level by level along one sloped line. A level consists of runs
// of neighbouring graces that have at least that many beams: two graces of kind 87 followed by one
// of 85 get one beam over all three and a second over the first two.
void CCnctMark::DrawGraceBeamMark(CDC* dc, CStaffFont* font, int originX, int, const StaffSelection* marks) {
  const auto& members = m_graceGroup->m_members;
  if (members.empty()) return;
  for (const CSymGrace* g : members)
    if (!g) return;
  const bool up = m_graceGroup->m_stemUp != 0;
  auto beams = [](const CSymGrace* g) { return g->m_graceKind == 85 || g->m_graceKind == 86 ? 1 : g->m_graceKind == 87 ? 2 : 0; };
  int levels = 0;
  for (const CSymGrace* g : members) levels = std::max(levels, beams(g));
  const COLORREF colour = font->Ink(Colour(marks));
  const int headWidth = font->GetGraceHeadBox().cx;
  DrawOnBothStaves([&](bool tab) {
    // On the frets each stem stands at its fret glyph, centred where the head stands, and the
    // line runs by the strings: every member takes its string's position, as the grace stems
    // of the fret pass do, so that the beams meet them.
    auto position = [tab](const CSymGrace* g) { return tab ? g->m_tabPos : g->m_staffPos; };
    size_t extreme = 0;
    std::vector<std::pair<int, int>> stems;
    for (size_t i = 0; i < members.size(); ++i) {
      const CSymGrace* g = members[i];
      if (up ? position(g) > position(members[extreme]) : position(g) < position(members[extreme])) extreme = i;
      int x = GraceStemX(font, g, originX, up);
      if (tab) {
        const int fretWidth = font->GetGlyphSize(g->m_tabGlyph).cx;
        // With the origin at 100, x 40, a head 10 wide and a fret glyph 6 wide, a down stem stands
        // at 142, the glyph's left edge, and an up stem at 148, its right.
        x = originX + g->m_x + headWidth / 2 - fretWidth / 2 + (up ? fretWidth : 0);
      }
      stems.emplace_back(x, GraceStemEnd(font, position(g), up));
    }
    const StemLine line = ComputeStemLine(stems, static_cast<int>(extreme), up);
    // Top and bottom are placeholders until the first beam box replaces them; any tells whether
    // that has happened, so the zeros never enter the minimum.
    CRect all(stems.front().first, 0, stems.back().first, 0);
    bool any = false;
    const size_t count = members.size();
    for (int k = 1; k <= levels; ++k) {
      size_t i = 0;
      const CSymGrace* passed = nullptr;
      while (i < count) {
        while (i < count && beams(members[i]) < k) passed = members[i++];
        if (i >= count) break;
        const size_t first = i;
        while (i < count && beams(members[i]) >= k) ++i;
        const size_t last = i - 1;
        RECT box{};
        if (last > first) {
          font->DrawGraceBeam(dc, k, stems[first].first, stems[last].first, up, line.slope, line.intercept, &box, colour);
        } else {
          // A stub points back at the last grace, or when the grace passed just before it is three
          // times as long, as in a dotted pair of 180 and 60. Otherwise it points forward.
          const bool left = first == count - 1 || (passed && passed->m_length == 3 * members[first]->m_length);
          font->DrawGraceBeamStub(dc, k, stems[first].first, up, left ? -1 : 1, line.slope, line.intercept, &box,
                                  colour);
        }
        all.top = any ? std::min<int>(all.top, box.top) : box.top;
        all.bottom = any ? std::max<int>(all.bottom, box.bottom) : box.bottom;
        any = true;
        // The grace that ends a run goes with it: the next run remembers none.
        if (i < count) ++i;
        passed = nullptr;
      }
    }
    if (any) m_rect = all;
    m_drawn = any;
  });
}

// Chords give their stem ends. Two bare heads give facing corners, the right top of the first and
// the left top of the last, and the line runs straight between them without the slope limit of
// EndsLine.
void CCnctMark::DrawTremoloMark(CDC* dc, CStaffFont* font, CSymStemGroup* group, int, int,
                                const StaffSelection* marks) {
  if (group->m_members.empty() || !group->m_members.front() || !group->m_members.back()) return;
  CSymBase *f = group->m_members.front(), *l = group->m_members.back();
  DrawOnBothStaves([&](bool tab) {
    bool up = group->m_stemUp != 0;
    CPoint a, b;
    bool chord = false;
    if (CSymNote* n = f->AsChord()) {
      a = StemEnd(n, tab);
      chord = true;
    } else if (CSymHead* h = f->AsHead()) {
      const CRect& box = tab ? h->m_tabRect : h->m_rect;
      a = CPoint(box.right, box.top);
      up = true;
    }
    if (CSymNote* n = l->AsChord()) {
      b = StemEnd(n, tab);
      chord = true;
    } else if (CSymHead* h = l->AsHead()) {
      const CRect& box = tab ? h->m_tabRect : h->m_rect;
      b = CPoint(box.left, box.top);
    }
    StemLine line;
    if (chord) {
      line = EndsLine(a, b, up);
    } else if (a.x == b.x) {
      // Equal x would divide by zero below, so the line keeps its initial slope and takes the
      // higher point for stems up, the lower for stems down.
      line.intercept = up ? std::min(a.y, b.y) : std::max(a.y, b.y);
    } else {
      line.slope = static_cast<double>(b.y - a.y) / (b.x - a.x);
      // Solves y = slope * x + intercept at a: from (100, 50) to (140, 58) the slope is 0.2 and
      // the intercept 30.
      line.intercept = a.y - a.x * line.slope;
    }
    m_drawn = font->DrawTremolo(dc, m_linkKind - 1, a.x, b.x, line.slope, line.intercept, up, m_hitBoxes,
                                font->Ink(Colour(marks)));
  });
}

// ---------------------------------------------------------------- the list

void CStaffMarkList::DeleteAll() {
  while (!m_marks.IsEmpty()) delete static_cast<CMark*>(m_marks.RemoveHead());
}

void CStaffMarkList::DeleteConnected(int measure) {
  for (POSITION p = m_marks.GetHeadPosition(); p;) {
    // GetNext moves p on before RemoveAt frees the node, so the walk survives the removal. Plain
    // marks of the measure stay.
    const POSITION at = p;
    auto* m = static_cast<CMark*>(m_marks.GetNext(p));
    if (m->AsConnected() && m->m_measure == measure) {
      m_marks.RemoveAt(at);
      delete m;
    }
  }
}

// Sets the list's measure context, then walks the score entries from the cursor and makes the
// marks that reach into this measure. The cursor moves past the entries read, so calls sharing one
// must take the measures in rising order. Returns 0 or MakeMeasureMark's error.
BYTE CStaffMarkList::BuildMarks(CStaffDoc* doc, POSITION track, POSITION* cursor, int measure, const CStaffFont* font,
                                const CStaffSetting* setting, WORD clefs, WORD hiddenStaves,
                                const CSymList* hideRanges, POSITION linkBlock) {
  m_staff = setting;
  m_space = font ? font->m_staffSpace : 0;
  m_clefs = clefs;
  // A low byte of 7 gives a gap of 10 staff positions; MakeMeasureMark subtracts it once for stave
  // 1 and twice for stave 2.
  m_staveGap = setting ? static_cast<int>(setting->m_value23 & 0xFF) * 2 - 4 : 0;
  StaffMeasureInfo info{};
  if (doc->GetMeasureInfo(measure, &info)) {
    m_measureLength = static_cast<int>(info.measureLength);
    m_beatLength = static_cast<int>(info.beatLength);
    m_numerator = info.numerator;
    m_denomExp = info.exponent;
  }
  if (!cursor || !*cursor) return 0;
  int64_t start = 0, next = 0;
  doc->PositionToTicks(measure, 1, 0, &start, MPTIME_TICKS, 0);
  doc->PositionToTicks(measure + 1, 1, 0, &next, MPTIME_TICKS, 0);
  m_measureStart = static_cast<int>(start);
  const int nextStart = static_cast<int>(next);
  m_linkOffset = 0;
  CDocAccess access(doc);
  if (!access.IsOpen()) return 0;
  POSITION source = nullptr;
  // A linked block shows the entries of its source block, moved by the distance between the two
  // starts: a link at 7680 to a source at 1920 gives an offset of 5760. The names and attachments
  // GetBlock hands out are released here.
  if (linkBlock) {
    _MPBLOCKINFO link{};
    if (!doc->GetBlock(track, linkBlock, &link, 31)) return 0;
    const int64_t linkStart = link.start;
    source = link.linkBlock;
    const POSITION sourceTrack = link.linkTrack;
    if (link.name) CoTaskMemFree(link.name);
    if (link.attach) link.attach->Release();
    if (source) {
      _MPBLOCKINFO src{};
      if (!doc->GetBlock(sourceTrack, source, &src, 31)) return 0;
      m_linkOffset = static_cast<int>(linkStart - src.start);
      if (src.name) CoTaskMemFree(src.name);
      if (src.attach) src.attach->Release();
    }
  }
  while (*cursor) {
    int entry = -1;
    if (!doc->FindScoreMark(track, *cursor, &entry)) break;
    int t = 0;
    POSITION v = nullptr;
    doc->GetScoreBlockTime(entry, &t);
    doc->GetScoreEntryValue(entry, &v);
    // The cursor stays on an entry of a later measure.
    if (m_linkOffset + t >= nextStart) break;
    if ((!linkBlock || v == source) && doc->HasScoreData(entry)) {
      SCOREMARKRECORD r{};
      if (doc->GetScoreMark(entry, 0, &r)) {
        // These kinds count as ending where they start, so no measure after the one they start in
        // makes them again.
        const bool noLength = r.kind == 0 || r.kind == 2 || r.kind == 4 || r.kind == 26;
        const int64_t end = static_cast<int64_t>(m_linkOffset) + r.time + (noLength ? 0 : r.length) + t;
        BYTE result = 0;
        if (end >= m_measureStart) {
          result = MakeMeasureMark(track, linkBlock ? linkBlock : v, r, measure, m_linkOffset + t, hiddenStaves,
                                   hideRanges);
        }
        if (r.text) CoTaskMemFree(r.text);
        if (result != 0) {
          // A mark that cannot be made empties the whole list, marks and links of other measures
          // too, before the error goes back.
          DeleteAll();
          return result;
        }
      }
    }
    if (!doc->NextScoreMark(track, cursor)) break;
  }
  return 0;
}

// A mark that does not show, because of a hidden stave, a hidden range, an unknown kind or a clef
// without its stave, returns 0 just as success does; 2 means no memory.
BYTE CStaffMarkList::MakeMeasureMark(POSITION track, POSITION block, const SCOREMARKRECORD& r, int measure,
                                     int entryTime, WORD hiddenStaves, const CSymList* hideRanges) {
  const int a = entryTime + r.time;
  int rel = a - m_measureStart;
  static const CStaffSetting kDefault;
  const CStaffSetting& s = m_staff ? *m_staff : kDefault;
  const int kind = r.kind;
  const int key1 = r.value1 & 0x7F, key2 = r.value2 & 0x7F;
  BYTE stave = 0, home = 0;
  if (s.StaffKind() == 2) {
    stave = r.display1 == 2 ? 1 : 0;
    home = r.display1 == 2 ? 2 : 0;
  } else {
    AssignStave(s, r.display1, r.channel, key1, &home, &stave);
  }
  const bool sign = kind >= 39 && kind <= 41, clef = kind >= 45 && kind <= 48;
  if (StaveHidden(stave, hiddenStaves) && !sign && !clef) return 0;
  // Kinds 37 and 38 get past the hidden ranges: they are the marks HiddenByMark looks for, under
  // codes 38 and 39.
  if (hideRanges && hideRanges->CoversTime(stave, a) && !(kind >= 37 && kind <= 41)) return 0;
  const KindCode kc = CodeOfKind(kind);
  if (kc.code == 0) return 0;
  int length = static_cast<int>(r.length);
  const int beat = m_beatLength > 0 ? m_beatLength : 1;
  if (kind == 37) {
    // The mark is centred on its beat and reaches half a beat each way. With beats of 480 a start
    // at 1000 gives 1200 and length 240, which HiddenByMark reads as 960 up to 1440.
    length = beat / 2;
    rel = beat * (rel / beat) + beat / 2;
  } else if (kind == 38) {
    // The mark lands on the beat's last tick: 1000 gives 1439 with length 480, which HiddenByMark
    // reads as 960 to 1919, this beat and the next.
    length = beat;
    rel = beat * (rel / beat + 1) - 1;
  } else if (clef) {
    // A clef change stands on a stave the staff shows.
    const BYTE placement = r.display1;
    // Placement 0 shows on no stave. Placements 2 and 3 need m_byte1 set and a staff that is not
    // kind 3, and 3 also needs m_byte1 to be other than 1.
    if (placement == 0) return 0;
    if ((placement == 2 || placement == 3) && (!s.m_byte1 || s.StaffKind() == 3)) return 0;
    if (placement == 3 && s.m_byte1 == 1) return 0;
    rel = 0;
  }
  auto* mark = new (std::nothrow) CMark;
  if (!mark) return 2;
  if (kind == 23 || kind == 24) {
    mark->SetFont(reinterpret_cast<const LOGFONT*>(r.extra));
    mark->SetText(r.text);
  } else if (kc.text) {
    mark->m_text.LoadString(kc.text);
  }
  mark->m_glyph = kc.code;
  mark->m_track = track;
  mark->m_block = block;
  mark->m_scoreOwner = r.art;
  mark->m_measure = measure;
  mark->m_scoreValue = r.recorded;
  mark->m_placement = 5;
  mark->m_scoreIndex = 0;
  mark->m_side = r.display0;
  mark->SetTime(rel);
  mark->m_startTime = a;
  mark->m_anchorTime = m_measureStart + rel;
  mark->m_length = length;
  mark->m_stave = stave;
  mark->m_homeStave = home;
  mark->m_key = r.value1;
  const int lower = stave == 1 ? m_staveGap : stave == 2 ? 2 * m_staveGap : 0;
  int p = 0;
  if (clef) p = stave == 0 ? 45 : stave == 1 ? 33 - m_staveGap : stave == 2 ? 21 - 2 * m_staveGap : 21;
  else p = KeyPosition(key1) - lower;
  mark->m_staffPos = p;
  // One position is half a space and y grows downward: with a space of 8, position 35 gives 296 -
  // 140 + 4 = 160.
  auto yOf = [&](int pos) { return 37 * m_space - (m_space * pos) / 2 + m_space / 2; };
  mark->m_y = yOf(p);
  if (kc.code == 157) {
    mark->m_y1 = mark->m_y;
    mark->m_y2 = yOf(KeyPosition(key2) - lower);
  }
  InsertByAnchor(mark);
  return 0;
}

// The list takes the mark over, and DeleteAll deletes it. Walking from the tail, the mark goes
// after the last one with a smaller anchor, so it stands before those of equal anchor: 20 put into
// 10, 20, 20 becomes second. The comparison is unsigned, so a negative anchor sorts behind the
// positive ones.
void CStaffMarkList::InsertByAnchor(CMark* mark) {
  const auto anchor = static_cast<uint32_t>(mark->m_anchorTime);
  for (POSITION p = m_marks.GetTailPosition(); p;) {
    const POSITION here = p;
    const auto* m = static_cast<const CMark*>(m_marks.GetPrev(p));
    if (static_cast<uint32_t>(m->m_anchorTime) < anchor) {
      m_marks.InsertAfter(here, mark);
      return;
    }
  }
  m_marks.AddHead(mark);
}

int CStaffMarkList::OctaveShiftAt(int time, int stave) const {
  // Walking from the tail lets the latest start win where spans overlap. Both ends of a span count
  // as inside.
  for (POSITION p = m_marks.GetTailPosition(); p;) {
    const auto* m = static_cast<const CMark*>(m_marks.GetPrev(p));
    if (m->m_stave != stave || (m->m_glyph != 25 && m->m_glyph != 26)) continue;
    if (m->m_anchorTime <= time && time <= m->m_anchorTime + m->m_length) return m->m_glyph == 25 ? -12 : 12;
  }
  return 0;
}

BOOL CStaffMarkList::HiddenByMark(int stave, int time) const {
  if (m_noHide) return FALSE;
  for (POSITION p = m_marks.GetHeadPosition(); p;) {
    const auto* m = static_cast<const CMark*>(m_marks.GetNext(p));
    if (m->m_stave != stave) continue;
    const int a = m->m_anchorTime, l = m->m_length;
    // The end is open for code 38 and closed for 39; with the lengths MakeMeasureMark sets, both
    // cover whole beats.
    if (m->m_glyph == 38 && a - l <= time && time < a + l) return TRUE;
    if (m->m_glyph == 39 && a - l + 1 <= time && time <= a + l) return TRUE;
  }
  return FALSE;
}

CMark* CStaffMarkList::MarkAtPoint(int x, int y) {
  for (POSITION p = m_marks.GetTailPosition(); p;) {
    auto* m = static_cast<CMark*>(m_marks.GetPrev(p));
    const int code = m->m_glyph;
    const CCnctMark* c = m->AsConnected();
    const bool byBox = code == 10 || code == 11 ||
                       (c && ((code >= 115 && code <= 121) || (code >= 147 && code <= 152) ||
                              c->m_linkType == kLinkGraces));
    // Slurs and the links without a box are hit along their bands alone; a miss there goes on to
    // the next mark instead of trying the rectangle.
    if (!byBox && (c || code == 157)) {
      if (m->HitBand(x, y)) return m;
      continue;
    }
    CRect r = m->m_rect;
    r.NormalizeRect();
    if (r.PtInRect(CPoint(x, y))) return m;
  }
  return nullptr;
}

CMark* CStaffMarkList::FindMark(LONG scoreOwner, int scoreIndex) {
  for (POSITION p = m_marks.GetHeadPosition(); p;) {
    auto* m = static_cast<CMark*>(m_marks.GetNext(p));
    if (m->m_scoreOwner == scoreOwner && m->m_scoreIndex == scoreIndex) return m;
  }
  return nullptr;
}

namespace {
// A connected mark of a measure's group: a score tuplet's bracket, a grace group's beams or a
// two-note tremolo, drawn with the measure when its group is there.
void DrawGroupMark(CCnctMark* c, CDC* dc, CStaffFont* font, CStaffMeasure* built, int originX, int originY,
                   const StaffSelection* marks) {
  if (c->m_linkType == kLinkTuplet) {
    if (c->m_homeStave > 3) return;
    // The cast passes over groups of other classes; the key is the one MakeScoreTuplets gave both
    // the heads and the mark.
    for (const auto& g : built->m_tupletGroups[c->m_homeStave])
      if (auto* t = dynamic_cast<CScrTrpl*>(g.get()); t && g->FirstTupletId() == c->m_groupKey) {
        c->DrawBracketMark(dc, font, t, originX, originY, marks);
        return;
      }
  } else if (c->m_linkType == kLinkGraces) {
    if (c->m_graceGroup) c->DrawGraceBeamMark(dc, font, originX, originY, marks);
  } else if (c->Tremolo()) {
    for (const auto& g : built->m_scoreBeams)
      if (g->FindMemberByBeamId(c->m_groupKey)) {
        c->DrawTremoloMark(dc, font, g.get(), originX, originY, marks);
        return;
      }
  }
}
}  // namespace

void CStaffMarkList::LayoutAndDraw(CDC* dc, CStaffFont* font, int originX, int originY, int first, int last,
                                   double scale, int beatLength, const StaffSelection* marks, int measure,
                                   const std::function<int(int)>& xOfTime, int scrollX, int clefX,
                                   CStaffMeasure* built) {
  if (last < first || beatLength <= 0) return;
  // Rounds so that a beat is a whole number of pixels: 480 ticks at 0.053 come to 25.44, so 25
  // pixels and a scale of 25/480.
  m_scale = Round(beatLength * scale) / static_cast<double>(beatLength);
  const int b0 = (first - 1) * beatLength;
  font->m_baseY = originY + 37 * font->m_staffSpace;
  font->m_measureX = Round(originX - b0 * m_scale);
  font->m_scale = m_scale;
  auto rangeX = [&](CMark* m) {
    // Keeps both ends just inside the signed 16-bit range, however far the mark runs off the view.
    m->m_x1 = std::max(-32758, xOfTime(m->m_anchorTime) - scrollX);
    m->m_x2 = std::min(32757, xOfTime(m->m_anchorTime + m->m_length) - scrollX);
  };
  for (POSITION p = m_marks.GetHeadPosition(); p;) {
    auto* m = static_cast<CMark*>(m_marks.GetNext(p));
    if (CCnctMark* c = m->AsConnected()) {
      // Slurs, curves, lines and arpeggios are the line's to draw.
      if (c->m_measure == measure && built) DrawGroupMark(c, dc, font, built, originX, originY, marks);
      continue;
    }
    m->m_x = ClampStaffX(Round((m->GetTime() - b0) * m_scale));
    if (RangeCode(m->m_glyph)) {
      rangeX(m);
      // A printed system is its line: what began on the system before or goes on to the next
      // shows its label and hooks there.
      const bool opens = !font->m_print || m->m_anchorTime >= m_lineStart;
      const bool closes = !font->m_print || m->m_anchorTime + m->m_length <= m_lineEnd;
      if (m->m_measure == measure) m->DrawMark(dc, font, originX, originY, marks, opens, closes);
      continue;
    }
    if (m->m_measure != measure) continue;
    // On paper a mark stands in the measure it starts in, never again on a later system.
    if (font->m_print && m->m_anchorTime < m_lineStart) continue;
    if (ExtendedCode(m->m_glyph)) rangeX(m);
    if (m->m_glyph >= 167 && m->m_glyph <= 170) {
      // With -1 there is no place for a clef and the sign is left out; otherwise the origin is
      // taken off because DrawMark adds it back.
      if (clefX == -1) continue;
      m->m_x1 = clefX - originX;
    }
    m->DrawMark(dc, font, originX, originY, marks);
  }
}

// Follows ResolveLinks, whose symbols give the marks their ends. Plain marks yield null from
// AsConnected and are left to LayoutAndDraw.
void CStaffMarkList::DrawConnectedMarks(CDC* dc, CStaffFont* font, int originX, int originY,
                                        const StaffSelection* marks) {
  for (POSITION p = m_marks.GetHeadPosition(); p;) {
    CCnctMark* c = static_cast<CMark*>(m_marks.GetNext(p))->AsConnected();
    if (c && c->DrawnByLine()) c->DrawConnected(dc, font, originX, originY, marks);
  }
}

void CStaffMarkList::ResolveLinks(const std::function<CSymBase*(POSITION, LONG, int)>& symbolOf) {
  for (POSITION p = m_marks.GetHeadPosition(); p;) {
    CCnctMark* c = static_cast<CMark*>(m_marks.GetNext(p))->AsConnected();
    // Types past kLinkCurve are skipped: tuplets and grace groups are drawn from the groups of the
    // measure that made them.
    if (!c || c->m_linkType > kLinkCurve) continue;
    c->m_startSymbol = symbolOf(c->m_block, c->m_scoreOwner, c->m_scoreIndex);
    // A negative end index means no second note is recorded. DrawBetween copes with a null symbol
    // at either end.
    c->m_endSymbol = c->m_endIndex >= 0 ? symbolOf(c->m_block, c->m_scoreOwner, c->m_endIndex) : nullptr;
    c->m_bothStaves = m_staff && m_staff->StaffKind() == 3;
  }
}
