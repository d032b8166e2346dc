// The staff pane's selected marks: the marks of a track's score data and the marks joining its
// score notes, selected by a press, drawn in the selection colour, deleted, and handed to the
// score data's articulation generators.
#include <algorithm>

#include "framework/doc/Lists.h"
#include "interfaces/ScoreData.h"
#include "platform/com/Com.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/window/StaffLayout.h"

using namespace zep::staff;

namespace {
constexpr DWORD kOrdinaryBlock = 2;
constexpr int kScoreMarkClass = 5, kJoiningMarkClass = 6;

// The block can be edited: it reads, and it is no link block.
bool PlainBlock(CStaffDoc* doc, POSITION track, POSITION block) {
  _MPBLOCKINFO info{};
  const BOOL read = track && block && doc->GetBlock(track, block, &info, 0);
  CoTaskMemFree(info.name);
  if (info.attach) info.attach->Release();
  return read && info.type == kOrdinaryBlock;
}

// The score marks whose performance the articulation generators make: the dynamics, the
// hairpins and lines, the tempo change.
bool ArticulatedKind(int kind) {
  return (kind >= 13 && kind <= 24) || kind == 153 || kind == 154 || (kind >= 158 && kind <= 160) || kind == 165;
}
}  // namespace

CStaffLayout::MarkItem CStaffLayout::MarkItemOf(POSITION track, const CMark& mark) {
  MarkItem item;
  item.track = track;
  item.block = mark.m_block;
  item.art = mark.m_scoreOwner;
  item.index = mark.m_scoreIndex;
  item.markClass = mark.m_placement;
  item.kind = mark.m_glyph;
  item.box = mark.m_rect;
  if (const CCnctMark* joined = const_cast<CMark&>(mark).AsConnected()) item.link = joined->m_linkType;
  return item;
}

BOOL CStaffLayout::MarkAtPoint(int x, int y, MarkItem* out) const {
  for (const Row& row : m_rows)
    if (row.line)
      if (CMark* m = row.line->m_marks.MarkAtPoint(x, y)) {
        if (m->m_placement != kScoreMarkClass && m->m_placement != kJoiningMarkClass) return FALSE;
        if (out) *out = MarkItemOf(row.track, *m);
        return TRUE;
      }
  return FALSE;
}

bool CStaffLayout::IsMarkSelected(const MarkItem& item) const {
  return std::any_of(m_markItems.begin(), m_markItems.end(), [&](const MarkItem& m) { return m.Names(item); });
}

namespace {
StaffSelEntry DrawnEntry(const CStaffLayout::MarkItem& m) {
  StaffSelEntry e;
  e.block = m.block;
  e.scoreIndex = m.index;
  e.scoreOwner = m.art;
  e.kind = m.link;
  return e;
}
}  // namespace

void CStaffLayout::SelectMark(const MarkItem& item, bool add) {
  if (!add) DeselectMarks();
  if (IsMarkSelected(item)) return;
  m_markItems.push_back(item);
  m_markSelection.push_back(DrawnEntry(item));
}

void CStaffLayout::DeselectMark(const MarkItem& item) {
  m_markItems.erase(std::remove_if(m_markItems.begin(), m_markItems.end(), [&](const MarkItem& m) { return m.Names(item); }),
                    m_markItems.end());
  m_markSelection.clear();
  for (const MarkItem& m : m_markItems) m_markSelection.push_back(DrawnEntry(m));
}

void CStaffLayout::DeselectMarks() {
  m_markItems.clear();
  m_markSelection.clear();
}

const CStaffLayout::MarkItem* CStaffLayout::FirstSelectedMark() const {
  for (const Row& row : m_rows)
    for (const MarkItem& m : m_markItems)
      if (m.track == row.track) return &m;
  return nullptr;
}

bool CStaffLayout::ArticulationRequest(const MarkItem& item, NOTEDATA* note) const {
  if (item.art < 0 || item.index < 0) return false;
  NOTEDATA n{};
  if (item.markClass == kScoreMarkClass) {
    if (!ArticulatedKind(item.kind)) return false;
    n.mode = 2;
  } else if (item.markClass == kJoiningMarkClass) {
    // A slur, a line or a curve of a note: the score data knows it by the note's line number.
    if (item.link < 0 || item.link > 2) return false;
    SCOREITEMRECORD r{};
    if (!m_doc->GetScoreItem(item.art, item.index, &r) || !r.lines[item.link].code) return false;
    n.mode = 1;
    n.lineId = r.lines[item.link].number;
  } else {
    return false;
  }
  if (note) *note = n;
  return true;
}

bool CStaffLayout::CanScoreArticulate() const {
  const MarkItem* first = FirstSelectedMark();
  return first && ArticulationRequest(*first, nullptr);
}

BOOL CStaffLayout::ScoreArticulation() {
  const MarkItem* first = FirstSelectedMark();
  if (!first) return FALSE;
  const MarkItem item = *first;
  NOTEDATA note{};
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen() || !ArticulationRequest(item, &note)) return FALSE;
  }
  if (!m_doc->BeginScoreEdit()) return FALSE;
  const BOOL done = m_doc->ScoreArticulation(item.track, item.block, nullptr, item.art, item.index, note);
  m_doc->EndScoreEdit();
  return done;
}

BOOL CStaffLayout::DeleteSelectedMarks() {
  struct Target {
    MarkItem item;
    NOTEDATA note;
  };
  std::vector<Target> targets;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return FALSE;
    for (const MarkItem& m : m_markItems) {
      if (!PlainBlock(m_doc, m.track, m.block)) continue;
      NOTEDATA note{};
      if (m.markClass == kScoreMarkClass) {
        note.mode = 2;
      } else {
        SCOREITEMRECORD r{};
        if (m.link < 0 || m.link > 2 || !m_doc->GetScoreItem(m.art, m.index, &r)) continue;
        note.mode = 1;
        note.lineId = r.lines[m.link].number;
      }
      targets.push_back({m, note});
    }
  }
  DeselectMarks();
  if (targets.empty()) return FALSE;
  CString name;
  if (!name.LoadString(IDS_DELETE_EVENT)) name = "Delete event";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen() || !m_doc->BeginScoreEdit()) return FALSE;
  for (const Target& t : targets)
    m_doc->AddScoreEditTarget(t.item.track, t.item.block, nullptr, t.item.art, t.item.index, t.note);
  const BOOL done = m_doc->ClearScoreTargetObjects();
  m_doc->EndScoreEdit();
  return done;
}

int CStaffLayout::TextMarkKind(const MarkItem& item) {
  if (item.markClass != kScoreMarkClass) return -1;
  const int k = item.kind;
  if (k >= 136 && k <= 140) return 43;
  switch (k) {
    case 165: return 44;
    case 162: return 23;
    case 163: return 25;
    case 164: return 24;
    default: return -1;
  }
}
