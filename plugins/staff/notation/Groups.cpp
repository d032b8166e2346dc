/*
 * Draws notes that belong together: it finds one line for their stems to end on, or one direction
 * and a bracket for a tuplet. Beam and stem groups collect each chord's natural stem end, have
 * ComputeStemLine fit the line, then draw every stem to it and write the resulting stem geometry
 * back into the chords. Beams, attached marks and tuplet brackets read that geometry, so a beam
 * group has to be drawn before a tuplet that shares its chords. Grace groups use the same fitting
 * but store nothing. Throughout, y grows downward while staff positions grow upward, so a stem
 * pointing up ends at the smaller y.
 */
#include "plugins/staff/notation/Groups.h"

#include <cmath>

#include "platform/afx/ui/DC.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/notation/StaffFont.h"

namespace {
// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }
// A chord's natural stem end.
int NaturalEnd(const CStaffFont* font, const CSymNote* n, bool up) {
  // Position 1 lies on m_baseY and each position is half a staff space. With a base of 100 and a
  // space of 8, a stem end at position 8 is at 100 - 7 * 4 = 72.
  return Round(font->m_baseY - (n->GetStemEndPos(up) - 1) * font->m_staffSpace * 0.5);
}
int StemX(const CSymNote* n, int originX, bool up) { return originX + (up ? n->m_stemXUp : n->m_stemXDown); }
}  // namespace

int StemLineY(const StemLine& line, int x, bool up) {
  const double y = line.slope * x + line.intercept;
  if (!up) return static_cast<int>(y);
  const double t = std::trunc(y);
  // The equality test keeps a whole number where it is. For a stem up 71.3 becomes 72 and -71.3
  // becomes -72.
  return static_cast<int>(t == y ? t : y < 0 ? t - 1 : t + 1);
}

StemLine ComputeStemLine(const std::vector<std::pair<int, int>>& stems, int extreme, bool up) {
  StemLine line;
  if (stems.empty()) return line;
  const auto [x1, y1] = stems.front();
  const auto [x2, y2] = stems.back();
  // A single stem, or first and last at one x, has no slope to divide for. The line is level at
  // whichever end reaches further in the stem direction.
  if (x1 == x2) {
    line.intercept = up ? std::min(y1, y2) : std::max(y1, y2);
  } else {
    line.slope = static_cast<double>(y2 - y1) / (x2 - x1);
    line.intercept = y1 - x1 * line.slope;
    // Limiting the slope turns the line around the end that reaches furthest, so the other stem
    // gets longer, not shorter. For stems up ending at (10, 80) and (50, 60), the slope -0.5
    // becomes -0.2 and the line keeps (50, 60); its intercept is 70, and the first stem now ends
    // at 68 instead of 80.
    if (line.slope > 0.2 || line.slope < -0.2) {
      line.slope = line.slope > 0 ? 0.2 : -0.2;
      // Through the end furthest in the stem direction.
      const bool first = up ? y1 <= y2 : y1 >= y2;
      const int x = first ? x1 : x2, y = first ? y1 : y2;
      line.intercept = y - x * line.slope;
    }
  }
  // The line passes through both ends; an inner stem it would leave shorter than its natural
  // length flattens it.
  for (size_t i = 1; i + 1 < stems.size(); ++i) {
    const int k = stems[i].second, m = StemLineY(line, stems[i].first, up);
    // For stems up a larger y on the line means a shorter stem. Natural ends (0, 70), (20, 60),
    // (40, 70) give a level line at 70, which would cut the middle stem, so the line moves to y
    // 60, the end of the stem at `extreme`. That index must therefore be valid for the list.
    if (up ? m > k : k > m) {
      line.slope = 0;
      line.intercept = stems[static_cast<size_t>(extreme)].second;
      break;
    }
  }
  return line;
}

// ---------------------------------------------------------------- beam groups

int CSymBeamGroup::GetCommonLength() const {
  // -1 means no length seen yet. The result is 0 for an empty group and for mixed lengths, and a
  // null member counts as length 0.
  int common = -1;
  for (const CSymNote* n : m_members) {
    const int l = n ? n->Length() : 0;
    if (common == -1) common = l;
    else if (common != l) return 0;
  }
  return common < 0 ? 0 : common;
}

CSymNote* CSymBeamGroup::FindMemberByTupletId(int id) const {
  for (CSymNote* n : m_members)
    if (n && n->GetTupletId() == id) return n;
  return nullptr;
}

// A chord with m_noStem set is left out when a tuplet draws stems, because its beam group draws
// that stem; passing null gives the stem back to the tuplet.
void CSymBeamGroup::SetMembersNoStem(CSymBeamGroup* value) {
  for (CSymNote* n : m_members)
    if (n) n->m_noStem = value;
}

// Copies pointers only: the other group keeps its list, and this group's direction and line stay
// as they were until the next Draw.
void CSymBeamGroup::AppendMembers(const CSymBeamGroup& other) {
  m_members.insert(m_members.end(), other.m_members.begin(), other.m_members.end());
}

namespace {
// Stems of chords ending on one line in the direction `up`, written back into each chord; the
// line, or none (an empty or broken member list).
bool DrawStemsToLine(CDC* dc, CStaffFont* font, int originX, int originY, bool up, CSymNote* const* members,
                     size_t count, StemLine* line, const StaffSelection* marks) {
  if (count == 0) return false;
  size_t extreme = 0;
  for (size_t i = 0; i < count; ++i) {
    const CSymNote* n = members[i];
    // A null member ends the call before anything is drawn or any chord is changed.
    if (!n) return false;
    const CSymNote* e = members[extreme];
    // The highest top head for stems up, the lowest bottom head for stems down; on a tie the
    // earlier chord stays.
    if (up ? n->m_topPos > e->m_topPos : n->m_bottomPos < e->m_bottomPos) extreme = i;
  }
  std::vector<std::pair<int, int>> stems;
  stems.reserve(count);
  // All natural ends are needed before the first stem can be drawn, since the last and the inner
  // ones can still move the line.
  for (size_t i = 0; i < count; ++i) stems.emplace_back(StemX(members[i], originX, up), NaturalEnd(font, members[i], up));
  *line = ComputeStemLine(stems, static_cast<int>(extreme), up);
  for (size_t i = 0; i < count; ++i) {
    CSymNote* n = members[i];
    const int x = StemX(n, originX, up);
    // The stem starts at the head furthest from its end, so it runs past all heads of the chord.
    const int start = up ? n->m_bottomPos : n->m_topPos;
    const int endY = StemLineY(*line, x, up);
    font->DrawStemTo(dc, x, start, endY);
    // These fields must be set before DrawAttached, because the marks place themselves by the
    // stem's direction and end. Draw also takes the beam ends from m_stemX afterwards.
    n->m_stemStartPos = start;
    n->m_stemUp = up;
    n->m_stemX = x;
    n->m_stemEndY = endY;
    n->m_stemXOffset = x - originX;
    n->DrawAttached(dc, font, originX, originY, marks);
  }
  return true;
}
}  // namespace

void CSymBeamGroup::Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks) {
  const bool up = m_stemUp != 0;
  int flags = 0;
  for (const CSymNote* n : m_members) {
    if (!n) return;
    // The largest flag count is the number of beam levels to draw.
    flags = std::max(flags, n->GetFlagCount());
  }
  if (!DrawStemsToLine(dc, font, originX, originY, up, m_members.begin(), m_members.size(), &m_line, marks)) return;
  const size_t count = m_members.size();
  // Each level joins neighbouring chords that have at least k flags. Flag counts 1, 2, 2, 1 give
  // one beam over all four at level 1 and one between the two middle chords at level 2.
  for (int k = 1; k <= flags; ++k) {
    size_t i = 0;
    while (i < count) {
      while (i < count && m_members[i]->GetFlagCount() < k) ++i;
      if (i >= count) break;
      const size_t first = i;
      while (i < count && m_members[i]->GetFlagCount() >= k) ++i;
      const size_t last = i - 1;
      if (last > first) {
        font->DrawBeam(dc, k, m_members[first]->m_stemX, m_members[last]->m_stemX, up, m_line.slope, m_line.intercept);
      } else {
        // Alone at this level: a stub to the right from the first member, to the left from the
        // last and from one after a note three times as long (a dotted rhythm).
        const CSymNote* n = m_members[first];
        const CSymNote* previous = first > 0 ? m_members[first - 1] : nullptr;
        // With lengths 3, 1, 2 and a second level on the middle chord alone, its stub points left,
        // towards the long note.
        const bool left = previous && (first == count - 1 || previous->Length() == 3 * n->Length());
        font->DrawBeamStub(dc, k, n->m_stemX, up, left ? -1 : 1, m_line.slope, m_line.intercept);
      }
    }
  }
}

// ---------------------------------------------------------------- score stem groups

CSymBase* CSymStemGroup::FindMemberByBeamId(int id) const {
  for (CSymBase* m : m_members) {
    if (!m) continue;
    const CSymHead* h = m->AsChord() ? m->AsChord()->First() : m->AsHead();
    // An unlinked head has m_beamId 0, so an id of 0 would find the first such member, not a link.
    if (h && h->m_beamId == id) return m;
  }
  return nullptr;
}

void CSymStemGroup::Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks) {
  // The first member decides for the whole group: stemless score heads need no line.
  if (m_members.empty() || !m_members.front() || m_members.front()->AsScoreHead()) return;
  std::vector<CSymNote*> chords;
  chords.reserve(m_members.size());
  for (CSymBase* m : m_members) {
    if (!m) return;
    // Members that are not chords are passed over and do not affect the line.
    if (CSymNote* n = m->AsChord()) chords.push_back(n);
  }
  DrawStemsToLine(dc, font, originX, originY, m_stemUp != 0, chords.data(), chords.size(), &m_line, marks);
}

// ---------------------------------------------------------------- grace groups

int GraceStemX(const CStaffFont* font, const CSymGrace* g, int originX, bool up) {
  const int w = g->m_glyph == 88 ? font->GetGraceHeadBox().cx : font->GetGlyphSize(g->m_glyph).cx;
  // A stem up stands at the right edge of the head, a stem down at its left edge.
  return originX + g->m_x + (up ? w : 0);
}

int GraceStemEnd(const CStaffFont* font, int staffPos, bool up) {
  // On paper stems up end three steps above the head, nearer than on the screen.
  const double end = staffPos + (up ? (font->m_print ? 3.0 : 3.8) : -3.8);
  // With a base of 100, a space of 8 and a head at position 5, a stem up ends at position 8.8, y
  // 69, on the screen, and at position 8, y 72, on paper.
  return Round(font->m_baseY - (end - 1) * font->m_staffSpace * 0.5);
}

void CSymGraceGroup::Draw(CDC* dc, CStaffFont* font, int originX, int, const StaffSelection*) {
  const bool up = m_stemUp != 0;
  size_t extreme = 0;
  for (size_t i = 0; i < m_members.size(); ++i) {
    const CSymGrace* g = m_members[i];
    if (!g) return;
    const CSymGrace* e = m_members[extreme];
    if (up ? g->m_staffPos > e->m_staffPos : g->m_staffPos < e->m_staffPos) extreme = i;
  }
  if (m_members.empty()) return;
  std::vector<std::pair<int, int>> stems;
  stems.reserve(m_members.size());
  for (const CSymGrace* g : m_members) stems.emplace_back(GraceStemX(font, g, originX, up), GraceStemEnd(font, g->m_staffPos, up));
  const StemLine line = ComputeStemLine(stems, static_cast<int>(extreme), up);
  // Draws the stems alone; the line is local and the grace notes keep no stem geometry.
  for (size_t i = 0; i < m_members.size(); ++i)
    font->DrawStemTo(dc, stems[i].first, m_members[i]->m_staffPos, StemLineY(line, stems[i].first, up));
}

// ---------------------------------------------------------------- tuplet groups

namespace {
// A tuplet chord's own stem and flags in the group's direction, written back.
void DrawTupletStem(CDC* dc, CStaffFont* font, int originX, int originY, CSymNote* n, int up,
                    const StaffSelection* marks) {
  n->SetStem(up);
  // The offset is relative to the origin, so the chord can be drawn again at another origin
  // without recomputing it. DrawStem's result is kept because the flag, the marks and the tuplet
  // bracket start from it.
  n->m_stemX = originX + n->m_stemXOffset;
  n->m_stemEndY = font->DrawStem(dc, n->m_stemStartPos, n->m_stemX, n->m_stemLength);
  // Paper leaves the flags of a note linked to another score note to the link's strokes.
  const bool linked = n->First() && n->First()->m_beamId;
  if (n->GetFlagCount() && !(font->m_print && linked)) font->DrawFlag(dc, n->m_stemEndY, n->m_stemX, n->m_stemLength, n->GetFlagCount());
  n->DrawAttached(dc, font, originX, originY, marks);
}
}  // namespace

void CScrTrpl::Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks) {
  if (m_members.empty()) return;
  // The screen turns the stems as the first chord has them, paper as the last.
  const CSymNote* lead = nullptr;
  // On the screen `lead` stays at the first chord found; on paper each later chord replaces it. A
  // tuplet of rests alone leaves it null and counts as stems up.
  for (CSymBase* s : m_members)
    if (auto* n = s ? s->AsChord() : nullptr; n && (!lead || font->m_print)) lead = n;
  const int up = lead ? lead->m_stemUp : 1;
  for (CSymBase* s : m_members)
    if (auto* n = s ? s->AsChord() : nullptr; n && !n->m_noStem) DrawTupletStem(dc, font, originX, originY, n, up, marks);
  m_stemUp = up;
  m_first = m_members.front();
  m_last = m_members.back();
}

void CSymTupletGroup::Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks) {
  if (m_members.empty()) return;
  // The last chord's direction wins; without chords the bracket goes above.
  int up = 1;
  for (CSymBase* s : m_members)
    if (auto* n = s->AsChord()) up = n->m_stemUp;
  // Roles 0, 1 and 2 index the start, inner and end points, and 3 means the member gives no point.
  // If several members have role 1, the last one's point is kept.
  CPoint points[3];
  bool have[3] = {};
  bool innerStem = false;
  for (CSymBase* s : m_members) {
    int role = 3;
    CPoint p;
    if (auto* r = s->AsRest()) {
      role = r->m_tupletRole;
      p = CPoint(Round((r->m_rect.left + r->m_rect.right) * 0.5), up ? r->m_rect.top : r->m_rect.bottom);
    } else if (auto* n = s->AsChord()) {
      role = n->First() ? n->First()->m_tupletRole : 3;
      if (!n->m_noStem) {
        DrawTupletStem(dc, font, originX, originY, n, up, marks);
        if (role == 1) innerStem = true;
      }
      // For a chord on a beam these are the values its beam group stored when it was drawn.
      p = CPoint(n->m_stemX, n->m_stemEndY);
    }
    if (role < 3) {
      points[role] = p;
      have[role] = true;
    }
  }
  // A bracket needs both ends; the stems have been drawn by now either way.
  if (!have[0] || !have[2]) return;
  auto extremeY = [&]() {
    int y = points[0].y;
    for (int i = 0; i < 3; ++i)
      if (have[i]) y = up ? std::min(y, static_cast<int>(points[i].y)) : std::max(y, static_cast<int>(points[i].y));
    return y;
  };
  StemLine line;
  if (points[0].x == points[2].x) {
    line.intercept = extremeY();
  } else {
    line.slope = static_cast<double>(points[2].y - points[0].y) / (points[2].x - points[0].x);
    line.intercept = points[0].y - points[0].x * line.slope;
  }
  // Null when the tuplet ends on a rest, which counts below as not being on a beam.
  auto* last = dynamic_cast<CSymNote*>(m_members.back());
  // On the screen an inner member's own stem always keeps the bracket clear; on paper the inner
  // member is looked at only when the last member is not on a beam.
  if (have[1] && ((innerStem && !font->m_print) || !last || !last->m_noStem)) {
    const double y = line.slope * points[1].x + line.intercept;
    // With ends at (0, 50) and (40, 50) and an inner stem up to (20, 42), the bracket would cross
    // the stem, so it is laid level at 42, the furthest of the points.
    if (up ? y > points[1].y : y < points[1].y) {
      line.slope = 0;
      line.intercept = extremeY();
    }
  }
  font->DrawTripletBracket(dc, points[0].x, points[2].x, line.slope, line.intercept, up);
}
