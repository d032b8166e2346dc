// A score note's own marks: the accidental the score data asks for and the marks of its item's
// attributes (articulations, ornaments, stem marks, fingering-like signs, round signs), made by
// the measure, attached to the note's chord (or kept by a head that stands alone) and placed
// against it each time it is drawn.
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/afx/ui/DC.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/notation/StaffMeasure.h"

namespace {
int Round(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// Placement kinds of a mark at a head.
constexpr BYTE kAtStemOrStacked = 1, kOutside = 2, kFixedSide = 3, kAtHead = 4, kRound = 7;

// The glyph of an attribute's kind, -1 when the kind has none (the mark is not made).
int AttributeGlyph(int attr, int kind) {
  switch (attr) {
    // Kinds 1 to 5 run down from glyph 68 to 64.
    case 0: return kind >= 1 && kind <= 5 ? 69 - kind : -1;
    // Kinds 9, 10 and 11 give glyphs 51, 52 and 53, which the drawing code below places
    // differently from the rest of this attribute.
    case 1: return kind >= 1 && kind <= 11 ? 42 + kind : -1;
    // Kinds 8 to 10 give glyphs 7 to 9, the marks drawn at a stem's end.
    case 2: return kind >= 1 && kind <= 10 ? kind - 1 : -1;
    case 3: {
      // The gaps at 57, 59 and 61 are the other-side forms that MarkColour folds back to 56, 58
      // and 60.
      static const int kGlyph[7] = {54, 55, 56, 58, 60, 62, 63};
      return kind >= 1 && kind <= 7 ? kGlyph[kind - 1] : -1;
    }
    case 4: {
      // The low four bits choose the sign and 0x40 chooses the set: 0x03 gives 124 and 0x43 gives
      // 143. With low bits 0, 0x40 gives 128 and 0x80 gives 129, and 0x40 wins if both are set.
      // Beside a nonzero low part, 0x80 changes nothing.
      const int low = kind & 0x0F;
      if (!low) return kind & 0x40 ? 128 : kind & 0x80 ? 129 : -1;
      if (low > 6) return -1;
      return (kind & 0x40 ? 140 : 121) + low;
    }
    case 5: return kind >= 1 && kind <= 4 ? 170 + kind : -1;
    default: return -1;
  }
}
BYTE AttributePlacement(int attr) {
  // Indexed by attribute, so the order matters. Attribute 0, the accidental, has no placement and
  // matches no case in DrawAtChord or DrawAtHead; it is drawn by its own methods.
  static const BYTE kPlacement[6] = {0, kFixedSide, kAtStemOrStacked, kOutside, kAtHead, kRound};
  return attr >= 0 && attr <= 5 ? kPlacement[attr] : 0;
}
}  // namespace

// ---------------------------------------------------------------- made by the measure

CSymMark* CStaffMeasure::MakeItemMark(int attr, CSymScHead* head) {
  // A negative value means the item lacks the attribute. Grace heads take their accidentals from
  // glyphs 73 down to 69 instead of 68 down to 64. Null can mean either a kind without a glyph or
  // no memory, so the caller asks AttributeGlyph again to tell the two apart.
  const int kind = head->m_itemAttr[attr];
  const int glyph = kind < 0 ? -1 : attr == 0 && head->AsGrace() ? (kind >= 1 && kind <= 5 ? 74 - kind : -1)
                                                                   : AttributeGlyph(attr, kind);
  if (glyph < 0) return nullptr;
  auto* mark = new (std::nothrow) CSymMark;
  if (!mark) return nullptr;
  mark->m_glyph = glyph;
  mark->m_placement = AttributePlacement(attr);
  if (attr == 2) mark->m_markFlag = static_cast<BYTE>(head->m_itemAttr[6]);
  return mark;
}

// The mark takes over the head's place and its score owner and index, by which MarkColour matches
// selection entries and DetachScoreMarks finds the marks to drop.
void CStaffMeasure::RegisterMark(const CSymHead* head, CSymMark* mark) {
  mark->m_track = head->m_track;
  mark->m_block = head->m_block;
  mark->m_event = head->m_event;
  mark->m_stave = head->m_stave;
  mark->m_homeStave = head->m_homeStave;
  mark->SetTime(head->m_time);
  mark->m_scoreOwner = head->m_scoreOwner;
  mark->m_scoreIndex = head->m_scoreIndex;
  mark->m_scoreValue = head->m_scoreValue;
  mark->m_anchorTime = head->m_absTime;
  // Searches from the back and stops behind marks of equal time, so the list stays in time order
  // and marks of one time keep the order they were made in. A mark at 480 added to 0, 480, 960
  // goes just before 960.
  auto it = m_headMarks.end();
  while (it != m_headMarks.begin() && (*(it - 1))->m_time > mark->m_time) --it;
  m_headMarks.emplace(it, mark);
}

BYTE CStaffMeasure::AttachItemMarks(CSymNote* chord, CSymScHead* head) {
  // The second test keeps a repeated call from giving the head another accidental.
  if (head->m_itemAttr[0] >= 0 && !head->m_accidentalMark) {
    CSymMark* accidental = MakeItemMark(0, head);
    if (!accidental && head->AsGrace() == nullptr && AttributeGlyph(0, head->m_itemAttr[0]) >= 0) return kBuildNoMemory;
    if (accidental) {
      RegisterMark(head, accidental);
      head->m_accidentalMark = accidental;
    }
  }
  // Grace heads carry no marks besides the accidental.
  if (head->AsGrace()) return kBuildOk;
  for (int attr = 1; attr <= 5; ++attr) {
    if (head->m_itemAttr[attr] < 0) continue;
    CSymMark* mark = MakeItemMark(attr, head);
    if (!mark) {
      // The kind has a glyph, so the null came from the allocation. Marks made before this point
      // stay registered and attached.
      if (AttributeGlyph(attr, head->m_itemAttr[attr]) >= 0) return kBuildNoMemory;
      continue;
    }
    RegisterMark(head, mark);
    // A chord draws its marks itself. Without one the mark goes into the head's slot for this
    // attribute, attributes 1 to 5 using slots 0 to 4, and DrawOwnMarks draws it from there.
    if (chord) chord->AttachMark(mark);
    else head->m_attachedMarks[attr - 1] = mark;
  }
  return kBuildOk;
}

// ---------------------------------------------------------------- chords

void CSymNote::DetachScoreMarks(LONG owner, int index) {
  // Both owner and index must match. This drops the chord's pointers and does not delete the
  // marks.
  m_attached.erase(std::remove_if(m_attached.begin(), m_attached.end(),
                                  [&](const CSymMark* m) { return m->m_scoreOwner == owner && m->m_scoreIndex == index; }),
                   m_attached.end());
}

void CSymNote::DrawAttached(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks) {
  for (CSymMark* m : m_attached) m->DrawAtChord(dc, font, originX, originY, marks, this);
}

// ---------------------------------------------------------------- the marks

BOOL CSymMark::IntersectsRect(const CRect& rect, int) const {
  // Compares heights alone, so a mark counts as hit wherever it lies horizontally. Both rectangles
  // are copied and normalized first, as either may be upside down, and edges that merely touch do
  // not count: 10-20 and 20-30 do not meet.
  CRect r = m_rect, other = rect;
  r.NormalizeRect();
  other.NormalizeRect();
  return r.top < other.bottom && other.top < r.bottom;
}

COLORREF CSymMark::MarkColour(const StaffSelection* marks, Match match) const {
  // A code drawn on the other side of its note keeps naming the mark.
  const auto side = [](int code) { return code == 57 || code == 59 || code == 61 ? code - 1 : code; };
  if (marks)
    for (const StaffSelEntry& e : *marks) {
      if (e.scoreIndex != m_scoreIndex || e.scoreOwner != m_scoreOwner) continue;
      // Folding applies to both codes, so an entry saying 56 still finds a mark whose glyph has
      // become 57.
      const bool placed = e.kind == m_placement && e.block == m_block, coded = side(e.code) == side(m_glyph);
      // How much must agree depends on the drawer: placement and block for a lone head, the code
      // as well for a chord, the code alone for an accidental. For a grace accidental an entry for
      // the same item is enough.
      const bool named = match == Match::kAtHead      ? placed
                         : match == Match::kAtChord   ? placed && coded
                         : match == Match::kAccidental ? coded
                                                       : true;
      if (named) return kMarkSelected;
    }
  return m_scoreValue ? kMarkPurple : kMarkNavy;
}

// Needs the chord's stem to be drawn already, since it reads the stem's direction, x and end. A
// chord without heads draws nothing and leaves the mark as it was.
void CSymMark::DrawAtChord(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks,
                           CSymNote* chord) {
  if (chord->m_heads.empty()) return;
  m_noteStemUp = chord->m_stemUp;
  const bool up = m_noteStemUp != 0;
  // The head away from the stem.
  CSymHead* head = up ? chord->m_heads.front() : chord->m_heads.back();
  m_rect = head->m_rect;
  // The side of that head facing away from the stem, where outside marks go.
  const int edge = up ? m_rect.bottom : m_rect.top;
  m_x = head->m_x;
  m_y = head->m_y;
  const int x = originX + m_x;
  const COLORREF colour = font->Ink(MarkColour(marks, Match::kAtChord));
  const bool selected = colour == kMarkSelected;
  const bool perc = head->m_percHead != -1;
  switch (m_placement) {
    case kAtStemOrStacked:
      if (m_glyph >= 7 && m_glyph <= 9) {
        // Moves back from the stem's end towards the heads by one box height: with an end at 40
        // and a height of 6, a stem up puts the mark at 46. Glyph 7 is measured by the box of 8,
        // and 8 and 9 by the box of 7.
        const int h = font->GetMarkBox(m_glyph == 7 ? 8 : 7).cy;
        m_y = up ? chord->m_stemEndY + h : chord->m_stemEndY - h;
        m_x = up ? chord->m_stemXUp : chord->m_stemXDown;
        m_drawn = font->DrawStemEndMark(dc, m_glyph, originX + m_x, m_y, colour, &m_rect, up);
      } else {
        m_drawn = font->DrawStackedMark(dc, m_glyph, x, m_y, colour, &m_rect, m_markFlag, up);
      }
      break;
    case kOutside:
    case kFixedSide: {
      const COLORREF c = m_glyph == 60 && m_placement == kOutside && !selected ? kMarkBlack : colour;
      if (perc) {
        // The glyph is passed by address because the font may swap it for its other-side form;
        // MarkColour allows for that.
        m_drawn = font->DrawMarkAtStem(dc, &m_glyph, chord->m_stemX, chord->m_stemEndY, c, &m_rect, up);
      } else if (m_placement == kOutside || m_glyph == 52 || m_glyph == 53) {
        m_drawn = font->DrawMarkOutside(dc, &m_glyph, x, edge, c, &m_rect, up);
      } else {
        // Glyph 51 goes above the note, at the end of a stem up or the top of the head for a stem
        // down. The other glyphs go below it, at the head's bottom or the end of a stem down.
        const int y = m_glyph == 51 ? (up ? chord->m_stemEndY : m_rect.top) : (up ? m_rect.bottom : chord->m_stemEndY);
        m_drawn = font->DrawMarkOnStaff(dc, m_glyph, x, y, colour, &m_rect, m_noteStemUp, m_stave);
      }
      break;
    }
    case kAtHead: m_drawn = font->DrawMarkAt(dc, m_glyph, x, originY + head->m_y, colour, &m_rect); break;
    case kRound: {
      const bool line = m_glyph == 173 || m_glyph == 174;
      // The screen puts a stem-up note's circle or plus on its stem's end; paper keeps it over
      // the head unless a percussion note's stem ends above the head.
      const bool atStem = font->m_print ? perc && chord->m_stemEndY < m_rect.top : up;
      // Glyphs 173 and 174 sit on the stem's end or centred over the head. The other round glyphs
      // use the head's x and its edge away from the stem.
      const int rx = line && atStem ? chord->m_stemX : line ? (m_rect.left + m_rect.right) / 2 : x;
      const int ry = line && atStem ? chord->m_stemEndY : line && font->m_print ? m_rect.top : edge;
      // Round marks are black unless selected; the purple and navy of MarkColour do not apply.
      m_drawn = font->DrawRoundMark(dc, m_glyph, rx, ry, selected ? kMarkSelected : kMarkBlack, &m_rect);
      break;
    }
    default: break;
  }
}

// With no chord there is no stem to measure from, so marks that otherwise go to a stem or an outer
// edge use the head's top, and most font calls get a direction of 0.
void CSymMark::DrawAtHead(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks,
                          CSymHead* head) {
  m_rect = head->m_rect;
  m_x = head->m_x;
  m_y = head->m_y;
  const int x = originX + m_x, top = head->m_rect.top;
  const COLORREF colour = font->Ink(MarkColour(marks, Match::kAtHead));
  const bool selected = colour == kMarkSelected;
  switch (m_placement) {
    case kAtStemOrStacked:
      if (m_glyph >= 7 && m_glyph <= 9) {
        const int w = font->GetMarkBox(m_glyph == 7 ? 8 : 7).cx;
        // Half the box width moves the mark to the right of the head's left x, as no stem gives it
        // a position.
        m_drawn = font->DrawStemEndMark(dc, m_glyph, x + w / 2, top, colour, &m_rect, 0);
      } else {
        m_drawn = font->DrawStackedMark(dc, m_glyph, x, m_y, colour, &m_rect, m_markFlag, 0);
      }
      break;
    case kOutside:
    case kFixedSide:
      if (m_placement == kOutside || m_glyph == 52 || m_glyph == 53) {
        const COLORREF c = m_glyph == 60 && !selected ? kMarkBlack : colour;
        m_drawn = font->DrawMarkOutside(dc, &m_glyph, x, top, c, &m_rect, 0);
      } else {
        m_drawn = font->DrawMarkOnStaff(dc, m_glyph, x, top, colour, &m_rect, m_noteStemUp, m_stave);
      }
      break;
    case kAtHead: m_drawn = font->DrawMarkAt(dc, m_glyph, x, originY + head->m_y, colour, &m_rect); break;
    case kRound: {
      const int rx = m_glyph == 173 || m_glyph == 174 ? (m_rect.left + m_rect.right) / 2 : x;
      m_drawn = font->DrawRoundMark(dc, m_glyph, rx, originY + head->m_y, selected ? kMarkSelected : kMarkBlack,
                                    &m_rect);
      break;
    }
    // A placement without a case also clears m_drawn, so no result from an earlier drawing
    // remains.
    default: m_drawn = 0; break;
  }
}

void CSymMark::DrawHeadAccidental(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks,
                                  int kind, int headX, int headY) {
  if (kind < 1 || kind > 5) return;
  // Entry 0 is a filler so that the kind can index directly. The values are the share of the
  // glyph's height by which it is raised. With a 10 by 20 glyph of kind 2 and a head at (100, 60),
  // the position is 100 - 13 = 87 and 60 - 24 = 36.
  static const double kRaise[6] = {0, 0.8, 1.2, 0.8, 0, 1.2};
  const int g = 6 + kind;
  const CSize size = font->GetGlyphSize(g);
  m_drawn = font->DrawGlyphBox(dc, g, Round(originX + headX - size.cx * 1.3), Round(originY + headY - size.cy * kRaise[kind]),
                               font->Ink(MarkColour(marks, Match::kAccidental)), &m_rect);
  // The mark's height comes from the accidental's own box, replacing the bottom that DrawGlyphBox
  // left.
  m_rect.bottom = m_rect.top + font->GetAccidentalBox(g).cy;
}

void CSymMark::DrawGraceAccidental(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks,
                                   int kind, int headX, int headY) {
  static const int kSmall[6] = {0, 70, 72, 71, 69, 73};
  // The range test must come before the table is indexed.
  if (kind < 1 || kind > 5) return;
  m_drawn = font->DrawMarkBox(dc, kSmall[kind], originX + headX, font->CentredMarkBaseline(kSmall[kind], originY + headY),
                              font->Ink(MarkColour(marks, Match::kGraceAccidental)), &m_rect);
}

void CSymScHead::DrawOwnMarks(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks) {
  // Slots of attributes the item lacks are null. For a head in a chord AttachItemMarks fills none
  // of them, so its marks are not drawn twice.
  for (CSymMark* m : m_attachedMarks)
    if (m) m->DrawAtHead(dc, font, originX, originY, marks, this);
}
