/*
 * Draws note heads, rests, chords and grace notes, and finds the head under a point. A chord hands
 * drawing, hit tests and the change to tablature on to its heads, then adds the stem and flag they
 * share. Drawing fills the rectangles that hit tests read, so a hit test answers for the last
 * draw. ToTab swaps the tablature layout into the same fields that Draw uses and FromTab puts the
 * staff layout back, so the two must be called in pairs.
 */
#include "plugins/staff/notation/Symbols.h"

#include <algorithm>
#include <cmath>

#include "platform/afx/ui/DC.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/notation/StaffFont.h"

namespace {
// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int Round(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }
}  // namespace

// ---------------------------------------------------------------- heads

bool CSymHead::Selected(const StaffSelection* selection) const {
  if (!selection) return false;
  for (const StaffSelEntry& e : *selection) {
    // An entry with a negative score index is matched by its host event. Any other must agree in
    // both score index and owner, since the event alone does not tell score items apart here.
    if (e.scoreIndex < 0 ? (e.block == m_block && e.event == m_event)
                         : (e.block == m_block && e.scoreIndex == m_scoreIndex && e.scoreOwner == m_scoreOwner))
      return true;
  }
  return false;
}

int CSymHead::Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* selection, int pass,
                   const StaffSelection* marks) {
  font->DrawLedgerLines(dc, m_staffPos, originX + m_x, m_stave);
  // The first condition that holds wins, so a selected head shows the selection colour whatever
  // else is true of it.
  const COLORREF colour = font->Ink(Selected(selection) ? kStaffSelected
                                    : m_percMapped      ? kStaffPercMapped
                                    : m_scoreValue      ? kStaffScoreValue
                                    : m_scoreIndex == -1 ? kStaffPlain
                                                         : kStaffScoreItem);
  const int x = originX + m_x, y = originY + m_y;
  m_drawn = m_percHead == -1 ? font->DrawGlyphBox(dc, m_glyph, x, y, colour, &m_rect)
                             : font->DrawPercHead(dc, m_percHead, x, y, colour, &m_rect);
  if ((m_tieFlags & kTieFromPrevious) && m_tiePartner) font->DrawTie(dc, m_tiePartner, this);
  // A tie from a note before the line (a measure scrolled out, the system before on paper)
  // arrives at the head all the same.
  else if ((m_tieFlags & kTieFromPrevious) && m_drawn) font->DrawTie(dc, nullptr, this);
  if (!m_drawn) return 0;
  // Only a tie with no next head is drawn from this side, running out to an open end.
  if ((m_tieFlags & kTieIntoNext) && !m_tieNext) font->DrawTie(dc, this, nullptr);
  if (m_dotted) {
    const CSize size = font->GetGlyphSize(m_glyph);
    // On paper the dot of a head on a line (an odd position; frets stand on their strings)
    // goes half a space up, into the space above.
    const int position = pass == 1 ? m_tabPos : m_staffPos;
    // The test is != 0 rather than == 1 because an odd position below zero leaves a remainder of
    // -1.
    const int lift = font->m_print && position % 2 != 0 ? font->m_staffSpace / 2 : 0;
    font->DrawGlyph(dc, 6, Round(x + size.cx * 1.2), Round(y + size.cy * 0.3) - lift, colour);
  }
  CSymScHead* own = m_noMarks ? nullptr : AsScoreHead();
  if (own && (m_percHead != -1 || pass == 1)) own->DrawOwnMarks(dc, font, originX, originY, marks);
  // Percussion heads and passes other than 0 show no accidental, so everything below is for
  // pitched heads on the staff.
  if (m_percHead != -1 || pass != 0) return 1;
  if (CSymScHead* sc = AsScoreHead(); sc && m_scoreAccidental != -1 && sc->m_accidentalMark) {
    sc->m_accidentalMark->DrawHeadAccidental(dc, font, originX, originY, marks, m_scoreAccidental, m_x, m_y);
    return 1;
  }
  if (own) own->DrawOwnMarks(dc, font, originX, originY, marks);
  // A score note's explicit accidental was decided into its own field.
  const int accidental = m_scoreAccidental >= 0 ? m_scoreAccidental : m_accidental;
  if (accidental >= 1 && accidental <= 5) {
    const int g = 6 + accidental;
    // The share of its own height by which each accidental is raised. Accidental 2 is glyph 8; at
    // 10 wide and 20 high it is drawn 13 left of the head and 24 up.
    static const double kRaise[6] = {0, 0.8, 1.2, 0.8, 0, 1.2};
    const CSize size = font->GetGlyphSize(g);
    font->DrawGlyph(dc, g, Round(x - size.cx * 1.3), Round(y - size.cy * kRaise[accidental]), kStaffPlain);
  }
  return 1;
}

void CSymHead::DrawTie(CDC* dc, CStaffFont* font) {
  if ((m_tieFlags & kTieFromPrevious) && m_tiePartner) font->DrawTie(dc, m_tiePartner, this);
}

CSymBase* CSymHead::HitTest(int x, int y) { return m_rect.PtInRect(CPoint(x, y)) ? this : nullptr; }

void CSymHead::ToTab() {
  // The staff values are kept here until FromTab. A second ToTab before that would save the
  // tablature values over them.
  m_savedY = m_y;
  m_savedGlyph = m_glyph;
  m_savedRect = m_rect;
  m_y = m_tabY;
  m_glyph = m_tabGlyph;
}

void CSymHead::FromTab() {
  // The rectangle drawn in tablature must be copied out before m_rect gets its staff value back.
  m_tabRect = m_rect;
  m_y = m_savedY;
  m_glyph = m_savedGlyph;
  m_rect = m_savedRect;
}

// ---------------------------------------------------------------- rests

int CSymRest::Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection*, int,
                   const StaffSelection*) {
  const int result = font->DrawGlyphBox(dc, m_glyph, originX + m_x, originY + m_y, kStaffPlain, &m_rect);
  // The extra line needs the rectangle that DrawGlyphBox has just filled: its top edge for glyph
  // 14, its bottom edge for glyph 15.
  if (result && m_glyph == 14) font->DrawRestLine(dc, m_rect.top, originX + m_x);
  if (result && m_glyph == 15) font->DrawRestLine(dc, m_rect.bottom, originX + m_x);
  return result;
}

// ---------------------------------------------------------------- chords

void CSymNote::InsertHead(CSymHead* head) {
  // Searches from the highest head down, which keeps the list in rising staff position; a head at
  // an equal position goes after the ones already there. LayoutHeads relies on this order.
  for (auto it = m_heads.end(); it != m_heads.begin();) {
    --it;
    if ((*it)->m_staffPos <= head->m_staffPos) {
      m_heads.insert(it + 1, head);
      m_topPos = std::max(m_topPos, head->m_staffPos);
      return;
    }
  }
  // Reached when the head lies below all the others or the chord is empty, so it becomes the
  // bottom.
  m_heads.insert(m_heads.begin(), head);
  m_bottomPos = head->m_staffPos;
}

// Centres the left column of heads on x and moves a head to the right column when it is at most
// one position above an unmoved one. Positions 3, 4 and 5 come out left, right, left. Returns the
// extra width the right column takes, or 0 when no head moved.
int CSymNote::LayoutHeads(const CStaffFont* font, int x) {
  const int w = m_heads.empty() ? 0 : font->GetGlyphSize(m_heads.front()->m_glyph).cx;
  m_stemXDown = Round(x - w * 0.5);
  m_stemXUp = m_stemXDown + w;
  int previous = -76;
  bool previousMoved = false, moved = false;
  for (CSymHead* h : m_heads) {
    if (h->m_staffPos > previous + 1 || previousMoved) {
      h->m_x = ClampStaffX(m_stemXDown);
      previousMoved = false;
    } else {
      h->m_x = ClampStaffX(m_stemXUp);
      previousMoved = moved = true;
    }
    previous = h->m_staffPos;
  }
  if (!moved) return 0;
  // With two columns the stem runs between them in either direction: for x 100 and width 10 both
  // offsets become 105.
  m_stemXDown = m_stemXUp;
  return w;
}

// The stem starts at the head farthest from its free end, so it passes the whole chord and goes
// 3.5 beyond. The sign gives the direction: a span of 4 makes -5.5 upwards and 5.5 downwards.
void CSymNote::SetStem(int up) {
  const int span = m_topPos - m_bottomPos;
  if (up) {
    m_stemXOffset = m_stemXUp;
    m_stemStartPos = m_bottomPos;
    m_stemLength = -3.5 - span * 0.5;
  } else {
    m_stemXOffset = m_stemXDown;
    m_stemStartPos = m_topPos;
    m_stemLength = 3.5 + span * 0.5;
  }
}

int CSymNote::Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* selection, int pass,
                   const StaffSelection* marks) {
  m_drawn = 0;
  bool any = false;
  for (CSymHead* h : m_heads) {
    // A score head in a beam group that is tied from the previous note is left out; a chord of
    // nothing but such heads returns 0.
    if (h->m_scoreIndex >= 0 && h->m_beamId && (h->m_tieFlags & kTieFromPrevious)) continue;
    if (h->Draw(dc, font, originX, originY, selection, pass, marks)) any = true;
  }
  if (!any) return 0;
  m_drawn = 1;
  // These chords count as drawn but get no stem, flag or attached marks from this method.
  if (m_noStem || GetTupletId() || (First() && First()->m_beamId)) return 1;
  // Worked out anew on each draw, because ToTabPositions may have changed the top and bottom
  // positions.
  SetStem(m_stemUp);
  const int end = font->DrawStem(dc, m_stemStartPos, originX + m_stemXOffset, m_stemLength);
  m_stemX = originX + m_stemXOffset;
  m_stemEndY = end;
  font->DrawFlag(dc, end, m_stemX, m_stemLength, GetFlagCount());
  DrawAttached(dc, font, originX, originY, marks);
  return 1;
}

void CSymNote::DrawTie(CDC* dc, CStaffFont* font) {
  for (CSymHead* h : m_heads) h->DrawTie(dc, font);
}

CSymBase* CSymNote::HitTest(int x, int y) {
  for (CSymHead* h : m_heads)
    if (CSymBase* hit = h->HitTest(x, y)) return hit;
  return nullptr;
}

void CSymNote::ClearRect() {
  for (CSymHead* h : m_heads) h->ClearRect();
}

void CSymNote::ToTab() {
  ToTabPositions();
  for (CSymHead* h : m_heads) h->ToTab();
}

void CSymNote::FromTab() {
  FromTabPositions();
  for (CSymHead* h : m_heads) h->FromTab();
}

void CSymNote::ToTabPositions() {
  m_saved[0] = m_topPos;
  m_saved[1] = m_bottomPos;
  m_saved[2] = m_stemX;
  m_saved[3] = m_stemEndY;
  if (!m_heads.empty()) {
    // The heads are sorted by staff position, which says nothing about their tablature positions,
    // so all of them are searched for the extremes.
    int top = m_heads.front()->m_tabPos, bottom = top;
    for (const CSymHead* h : m_heads) {
      top = std::max(top, h->m_tabPos);
      bottom = std::min(bottom, h->m_tabPos);
    }
    m_topPos = top;
    m_bottomPos = bottom;
  }
}

void CSymNote::FromTabPositions() {
  // The stem drawn in tablature is kept before the staff stem overwrites it.
  m_tabStemX = m_stemX;
  m_tabStemEndY = m_stemEndY;
  m_topPos = m_saved[0];
  m_bottomPos = m_saved[1];
  m_stemX = m_saved[2];
  m_stemEndY = m_saved[3];
}

// ---------------------------------------------------------------- grace notes

int CSymGrace::Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* selection, int pass,
                    const StaffSelection* marks) {
  font->DrawLedgerLines(dc, m_staffPos, originX + m_x, m_stave);
  const COLORREF colour =
      font->Ink(Selected(selection) ? kStaffSelected : m_scoreValue ? kStaffScoreValue : kStaffScoreItem);
  // y is the position's own: a head of the mark font is centred on it.
  const int x = originX + m_x, y = originY + m_y;
  m_drawn = m_percHead == -1 ? font->DrawGraceHead(dc, m_glyph, x, m_glyph == 88 ? font->CentredMarkBaseline(88, y) : y,
                                                   colour, &m_rect)
                             : font->DrawGlyphBox(dc, m_glyph, x, y, colour, &m_rect);
  if (!m_drawn) return 0;
  if (pass == 0 && m_percHead == -1) {
    // A small accidental right before the head.
    static const int kSmall[6] = {0, 70, 72, 71, 69, 73};
    const int a = m_scoreAccidental >= 0 ? m_scoreAccidental : m_accidental;
    // The accidental's box goes to a local, so m_rect stays that of the head, from which the stem
    // is placed below.
    RECT box{};
    if (m_scoreAccidental >= 0 && m_accidentalMark)
      m_accidentalMark->DrawGraceAccidental(dc, font, originX, originY, marks, m_scoreAccidental, m_x, m_y);
    else if (a >= 1 && a <= 5)
      font->DrawMarkBox(dc, kSmall[a], x, font->CentredMarkBaseline(kSmall[a], y), kStaffPlain, &box);
  }
  // Without a flag the stem is left out as well.
  if (m_noFlag) return 1;
  // The stem from the head's side, the flag at its end.
  const int s = font->m_staffSpace;
  // The right edge of a rectangle lies just outside it, so one pixel less puts the stem on the
  // head's last column.
  const int stemX = m_graceStemUp ? m_rect.right - 1 : m_rect.left;
  // The stem is two and a half spaces long from the middle of the head: with a space of 8 and a
  // middle at 40, it ends at 20 upwards or 60 downwards.
  const int from = (m_rect.top + m_rect.bottom) / 2, to = m_graceStemUp ? from - 5 * s / 2 : from + 5 * s / 2;
  CPen pen(PS_SOLID, 1, colour);
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(stemX, from);
  dc->LineTo(stemX, to);
  // The old pen must be back in the device context before the local pen is destroyed at the end of
  // the method.
  dc->SelectObject(old);
  font->DrawGraceFlag(dc, m_graceKind, stemX, m_graceStemUp ? to + s : to, kStaffPlain, m_graceStemUp);
  return 1;
}
