// Symbols drawn together: chords joined by beams share one sloped stem line, and a tuplet's
// chords and rests share a stem direction and a bracket with its number. A group refers to
// its members; the voice lists own them.
#pragma once

#include <vector>

#include "plugins/staff/notation/Symbols.h"

class CDC;
class CStaffFont;

// The line the stems of a group end on: y = slope * x + intercept.
struct StemLine {
  double slope = 0, intercept = 0;
};

class CSymBeamGroup final : public CObject {
  AFX_POOLED_NOTHROW

 public:
  CSymBeamGroup() = default;
  // A group of its first two members, as the beat's beams start one.
  CSymBeamGroup(CSymNote* first, CSymNote* second) : m_members(first) { m_members.push_back(second); }
  void Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks = nullptr);
  int GetCommonLength() const;
  CSymNote* FindMemberByTupletId(int id) const;
  void SetMembersNoStem(CSymBeamGroup* value);
  void AppendMembers(const CSymBeamGroup& other);

  SmallList<CSymNote, 8> m_members;
  int m_stemUp = 1;
  StemLine m_line;
};

// A beam group holds nothing to end but its member list's heap room.
template <>
struct ListGrowths<CSymBeamGroup> {
  static constexpr bool kCounted = true;
  static size_t Count() noexcept { return SmallList<CSymNote, 8>::Grown(); }
};

class CSymTupletGroup : public CObject {
  AFX_POOLED_NOTHROW

 public:
  ~CSymTupletGroup() override = default;
  virtual void Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks = nullptr);
  // The first member's tuplet key, 0 without members.
  int FirstTupletId() const { return m_members.empty() ? 0 : m_members.front()->GetTupletId(); }

  SmallList<CSymBase, 4> m_members;
};

// A tuplet the score data groups: stems and flags only; its bracket and number are a connected
// mark's, drawn from the direction and the first and last members this stores.
class CScrTrpl : public CSymTupletGroup {
  AFX_POOLED_NOTHROW

 public:
  void Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks = nullptr) override;

  int m_stemUp = 1;
  CSymBase* m_first = nullptr;
  CSymBase* m_last = nullptr;
};

// Chords (or stem-less score heads) of one beam link of the score data: their stems end on one
// line, kept for the connected mark that draws against it.
class CSymStemGroup : public CObject {
  AFX_POOLED_NOTHROW

 public:
  void Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks = nullptr);
  // The member whose beam link (its first head's, for a chord) is `id`, or none.
  CSymBase* FindMemberByBeamId(int id) const;

  SmallList<CSymBase, 4> m_members;
  int m_stemUp = 1;
  StemLine m_line;
};

// Beamed grace notes: their stems end on one line.
class CSymGraceGroup : public CObject {
  AFX_POOLED_NOTHROW

 public:
  void Draw(CDC* dc, CStaffFont* font, int originX, int originY, const StaffSelection* marks = nullptr);

  SmallList<CSymGrace, 4> m_members;
  int m_stemUp = 1;
};

// A grace member's stem x, and the natural stem end of a grace at a staff position.
int GraceStemX(const CStaffFont* font, const CSymGrace* g, int originX, bool up);
int GraceStemEnd(const CStaffFont* font, int staffPos, bool up);

// The stem line through the first and last of a group's stem ends, kept within a slope of 0.2
// and never shortening an inner stem: x and natural end y of every stem, and the index of the
// stem furthest in the stem direction.
StemLine ComputeStemLine(const std::vector<std::pair<int, int>>& stems, int extreme, bool up);
// y of the line at x, rounded away from the heads: up the next integer away from zero, down
// truncated.
int StemLineY(const StemLine& line, int x, bool up);
