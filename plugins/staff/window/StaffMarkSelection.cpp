// The staff pane's selected marks: the marks of a track's score data and the marks joining its
// score notes, selected by a press, drawn in the selection colour, deleted, and handed to the
// score data's articulation generators.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>

#include "framework/doc/Lists.h"
#include "interfaces/ScoreData.h"
#include "platform/com/Com.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/window/StaffLayout.h"
#include "plugins/staff/window/TrackNotes.h"

using namespace zep::staff;

namespace {
// The marks a score note shows of its own item: 0 its accidental, 1 an ornament, 2 a staccato,
// 3 an accent, 4 a guitar sign, 7 a round sign. They are only selected, never dragged.
bool HeadMarkClass(int c) { return (c >= 0 && c <= 4) || c == 7; }

// What the score data clears of a note for a selected mark of its own: the attribute the mark
// shows, by its class and the code it is drawn under.
DWORD HeadMarkFlags(int markClass, int kind) {
  switch (markClass) {
    case 0: return 0x02;
    case 1: return 0x04;
    case 2: return 0x10;
    case 3: return 0x20;
    case 4: return kind == 128 ? 0x80 : kind == 129 ? 0x100 : kind >= 141 && kind <= 146 ? 0xC0 : 0x40;
    case 7: return 0x200;
    default: return 0;
  }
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

CStaffLayout::MarkItem CStaffLayout::HeadMarkItemOf(POSITION track, const CSymMark& mark) {
  MarkItem item;
  item.track = track;
  item.block = mark.m_block;
  item.art = mark.m_scoreOwner;
  item.index = mark.m_scoreIndex;
  item.markClass = mark.m_placement;
  item.kind = mark.m_glyph;
  item.box = mark.m_rect;
  item.box.NormalizeRect();
  return item;
}

bool CStaffLayout::SelectableHeadMark(const CSymMark* mark) {
  return mark && mark->m_drawn && HeadMarkClass(mark->m_placement);
}

void CStaffLayout::ForEachHeadMark(const std::function<bool(size_t, CSymMark&)>& visit) const {
  for (size_t r = 0; r < m_rows.size(); ++r)
    if (m_rows[r].line)
      for (auto& bar : m_rows[r].line->m_bars)
        if (bar.built)
          for (auto& m : bar.built->m_headMarks)
            if (SelectableHeadMark(m.get()) && !visit(r, *m)) return;
}

BOOL CStaffLayout::MarkAtPoint(int x, int y, MarkItem* out) const {
  for (const Row& row : m_rows)
    if (row.line)
      if (CMark* m = row.line->m_marks.MarkAtPoint(x, y)) {
        if (m->m_placement != kScoreMarkClass && m->m_placement != kJoiningMarkClass) return FALSE;
        if (out) *out = MarkItemOf(row.track, *m);
        return TRUE;
      }
  // Then the marks of the notes' own items.
  BOOL found = FALSE;
  ForEachHeadMark([&](size_t r, CSymMark& m) {
    CRect box = m.m_rect;
    box.NormalizeRect();
    if (!box.PtInRect(CPoint(x, y))) return true;
    if (out) *out = HeadMarkItemOf(m_rows[r].track, m);
    found = TRUE;
    return false;
  });
  if (found) return TRUE;
  // Last the conductor's marks that the score data keeps (texts, tempo and rehearsal marks); its
  // events' marks are the song's selection, not the staff's.
  const CMasterMark* master = MasterMarkAtPoint(x, y);
  if (!master || master->m_scoreOwner < 0) return FALSE;
  if (out) *out = MarkItemOfMaster(*master);
  return TRUE;
}

CStaffLayout::MarkItem CStaffLayout::MarkItemOfMaster(const CMasterMark& m) {
  MarkItem item;
  item.track = m.m_track;
  item.block = m.m_block;
  item.art = m.m_scoreOwner;
  item.index = static_cast<int>(m.m_scoreIndex);
  item.markClass = kScoreMarkClass;
  item.kind = m.m_glyph;
  item.box = m.m_rect;
  return item;
}

CMasterMark* CStaffLayout::MasterMarkAtPoint(int x, int y) const {
  const CPoint at(x, y);
  for (POSITION p = m_masterMarks.m_marks.GetHeadPosition(); p;) {
    auto* m = static_cast<CMasterMark*>(m_masterMarks.m_marks.GetNext(p));
    if (m->m_rect.IsRectEmpty()) continue;
    if (m->IsBarMark() ? HitRepeatBar(m, at) : m->m_rect.PtInRect(at) != FALSE) return m;
  }
  return nullptr;
}

bool CStaffLayout::HitRepeatBar(CMasterMark* mark, CPoint at) const {
  // A repeat bar or double bar runs through the staves of every staff, and is hit on each stave
  // alone, not in the space between two: its box narrowed to the stave it was hit on.
  const int s = LineSpace();
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (!m_rows[i].setting) continue;
    for (const Stave& stave : StaveTops(*m_rows[i].setting, StaffTop(static_cast<int>(i)) - m_scrollY)) {
      // A stave of one line stands in the middle of the five it replaces.
      CRect band = mark->m_rect;
      band.top = stave.lines == 1 ? stave.top - 2 * s : stave.top;
      band.bottom = stave.lines == 1 ? stave.top + 2 * s : stave.top + (stave.lines - 1) * s;
      if (at.x < band.left || at.x > band.right || at.y < band.top || at.y > band.bottom) continue;
      mark->m_rect.top = band.top;
      mark->m_rect.bottom = band.bottom;
      return true;
    }
  }
  return false;
}

bool CStaffLayout::IsMarkSelected(const MarkItem& item) const {
  return std::any_of(m_markItems.begin(), m_markItems.end(), [&](const MarkItem& m) { return m.Names(item); });
}

StaffSelEntry CStaffLayout::DrawnEntry(const MarkItem& m) {
  StaffSelEntry e;
  e.block = m.block;
  e.scoreIndex = m.index;
  e.scoreOwner = m.art;
  // A mark a note draws is named by its placement and code, a staff's mark by its link type.
  if (HeadMarkClass(m.markClass)) {
    e.kind = m.markClass;
    e.code = m.kind;
  } else {
    e.kind = m.link;
  }
  return e;
}

void CStaffLayout::SelectMark(const MarkItem& item, bool add) {
  if (!add) DeselectMarks();
  if (IsMarkSelected(item)) return;
  m_markItems.push_back(item);
  m_markSelection.push_back(DrawnEntry(item));
  if (item.markClass == kScoreMarkClass || item.markClass == kJoiningMarkClass) return;
  // A chord's notes share one drawn mark: each note's mark drawn there is selected with it.
  ForEachHeadMark([&](size_t r, CSymMark& m) {
    MarkItem twin = HeadMarkItemOf(m_rows[r].track, m);
    if (twin.track == item.track && twin.markClass == item.markClass && twin.kind == item.kind && twin.box == item.box &&
        !IsMarkSelected(twin)) {
      m_markItems.push_back(twin);
      m_markSelection.push_back(DrawnEntry(twin));
    }
    return true;
  });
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
  } else if (item.markClass >= 1 && item.markClass <= 4) {
    // An ornament, staccato, accent or guitar sign of the note.
    n.mode = 0;
    n.requestFlags = HeadMarkFlags(item.markClass, item.kind);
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
  // Partial repeat marks: what they made goes with them.
  std::vector<RepeatOfMark> repeats;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return FALSE;
    for (const MarkItem& m : m_markItems) {
      if (!PlainBlock(m_doc, m.track, m.block)) continue;
      RepeatOfMark repeat{};
      if (RepeatOf(m, &repeat)) repeats.push_back(repeat);
      NOTEDATA note{};
      if (m.markClass == kScoreMarkClass) {
        note.mode = 2;
      } else if (HeadMarkClass(m.markClass)) {
        // The note loses the attribute the mark shows.
        note.mode = 0;
        note.requestFlags = HeadMarkFlags(m.markClass, m.kind);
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
  CDocEdit edit(m_doc, DeleteEventName());
  if (!edit.IsOpen()) return FALSE;
  ClearRepeats(repeats);
  if (!m_doc->BeginScoreEdit()) return FALSE;
  for (const Target& t : targets)
    m_doc->AddScoreEditTarget(t.item.track, t.item.block, nullptr, t.item.art, t.item.index, t.note);
  const BOOL done = m_doc->ClearScoreTargetObjects();
  m_doc->EndScoreEdit();
  return done;
}

BOOL CStaffLayout::PutSelectedMarksOnStave(int value) {
  // One batch of targets per stave the request comes to on each staff.
  std::vector<std::pair<int, MarkItem>> marks;
  std::vector<RepeatOfMark> repeats;
  for (const MarkItem& m : m_markItems) {
    const int row = RowOfTrack(m.track);
    if (m.markClass != kScoreMarkClass || row < 0 || !PlainBlock(m_doc, m.track, m.block)) continue;
    marks.push_back({FitStave(*m_rows[static_cast<size_t>(row)].setting, value), m});
    RepeatOfMark repeat{};
    if (RepeatOf(m, &repeat)) repeats.push_back(repeat);
  }
  if (marks.empty()) return FALSE;
  ClearRepeats(repeats);
  BOOL changed = FALSE;
  for (int stave = 0; stave <= 3; ++stave) {
    bool any = false;
    for (const auto& [fitted, m] : marks) any = any || fitted == stave;
    if (!any || !m_doc->BeginScoreEdit()) continue;
    for (const auto& [fitted, m] : marks) {
      if (fitted != stave) continue;
      NOTEDATA note{};
      note.mode = 2;
      m_doc->AddScoreEditTarget(m.track, m.block, nullptr, m.art, m.index, note);
    }
    if (m_doc->SetTargetProperty(1, static_cast<DWORD>(stave))) changed = TRUE;
    m_doc->EndScoreEdit();
  }
  // The score data makes the marks anew.
  DeselectMarks();
  return changed;
}

BOOL CStaffLayout::RepeatOf(const MarkItem& m, RepeatOfMark* out) const {
  if (m.markClass != kScoreMarkClass || m.kind < 38 || m.kind > 42) return FALSE;
  const int row = RowOfTrack(m.track);
  SCOREMARKRECORD r{};
  int groupTime = 0;
  const BOOL read = row >= 0 && m_doc->GetScoreMark(m.art, m.index, &r) && m_doc->GetScoreBlockTime(m.art, &groupTime);
  CoTaskMemFree(r.text);
  if (!read) return FALSE;
  *out = {static_cast<size_t>(row), r.kind, RepeatStaveOf(static_cast<size_t>(row), r), groupTime + r.time};
  return TRUE;
}

void CStaffLayout::ClearRepeats(const std::vector<RepeatOfMark>& repeats) {
  for (const RepeatOfMark& r : repeats) {
    int64_t sourceFrom = 0, sourceTo = 0, targetFrom = 0, targetTo = 0;
    ClearRepeatTarget(r.row, r.kind, r.stave, r.time, &sourceFrom, &sourceTo, &targetFrom, &targetTo);
  }
}

BOOL CStaffLayout::RewriteScoreMark(const MarkItem& item, SCOREMARKRECORD* r, const BYTE* extra) {
  const bool tempoChange = r->kind == 44;
  const BOOL written = m_doc->SetScoreMark(item.track, item.block, item.art, *r, extra);
  // The score data takes the text over (and frees it when it refuses the record), but a tempo
  // change's written text stays the caller's.
  if (tempoChange && written) CoTaskMemFree(r->text);
  r->text = nullptr;
  return written;
}

namespace {
// What a move or a stretch asks of one mark: the request made from its record, group time and
// block start; FALSE leaves the mark as it is.
using MarkChange = std::function<bool(const CStaffLayout::MarkItem&, const SCOREMARKRECORD&, LONG groupTime,
                                      LONG blockStart, NOTEDATA* request)>;
// What the same move or stretch does to the song's selected conductor events (block, event),
// inside the edit; TRUE when one changed.
using ConductorChange = std::function<BOOL(const std::vector<std::pair<POSITION, POSITION>>&)>;

BOOL ChangeSelectedMarks(CStaffLayout& layout, const MarkChange& change, const ConductorChange& conductor) {
  CStaffDoc* doc = layout.m_doc;
  struct Change {
    CStaffLayout::MarkItem item;
    NOTEDATA request;
  };
  std::vector<Change> changes;
  // A partial repeat mark that moves or stretches takes what it made along: cleared here, made
  // again where it lands by the next update.
  std::vector<CStaffLayout::RepeatOfMark> repeats;
  // The conductor's marks the song has selected go with the staves' marks.
  std::vector<std::pair<POSITION, POSITION>> events;
  {
    CDocAccess read(doc);
    if (!read.IsOpen()) return FALSE;
    if (conductor) events = layout.SelectedConductorEvents();
    for (const CStaffLayout::MarkItem& m : layout.m_markItems) {
      if (m.markClass != kScoreMarkClass || !PlainBlock(doc, m.track, m.block)) continue;
      SCOREMARKRECORD r{};
      int groupTime = 0;
      _MPBLOCKINFO block{};
      const BOOL readBlock = doc->GetBlock(m.track, m.block, &block, 31);
      CoTaskMemFree(block.name);
      if (block.attach) block.attach->Release();
      const BOOL readMark = doc->GetScoreMark(m.art, m.index, &r) && doc->GetScoreBlockTime(m.art, &groupTime);
      CoTaskMemFree(r.text);
      NOTEDATA request{};
      // The request names the mark's key and length as they stay unless changed.
      request.mode = 2;
      request.note = r.value1;
      request.length = r.length;
      if (readBlock && readMark && change(m, r, groupTime, static_cast<LONG>(block.start), &request)) {
        changes.push_back({m, request});
        CStaffLayout::RepeatOfMark repeat{};
        if (layout.RepeatOf(m, &repeat)) repeats.push_back(repeat);
      }
    }
  }
  if (changes.empty() && events.empty()) return FALSE;
  if (!changes.empty()) layout.DeselectMarks();
  CString name;
  if (!name.LoadString(IDS_EVENT_CHANGE)) name = "Event change";
  CDocEdit edit(doc, name);
  if (!edit.IsOpen()) return FALSE;
  BOOL done = FALSE;
  if (!changes.empty()) {
    layout.ClearRepeats(repeats);
    if (!doc->BeginScoreEdit()) return FALSE;
    for (const Change& c : changes)
      doc->AddScoreEditTarget(c.item.track, c.item.block, nullptr, c.item.art, c.item.index, c.request);
    done = doc->RegroupScoreTargets();
    doc->EndScoreEdit();
  }
  if (!events.empty() && conductor(events)) done = TRUE;
  return done;
}
}  // namespace

BOOL CStaffLayout::MoveSelectedMarks(int ticks, int pitch, bool conductor) {
  if (!ticks && !pitch) return FALSE;
  return ChangeSelectedMarks(*this, [&](const MarkItem& m, const SCOREMARKRECORD& r, LONG groupTime, LONG blockStart,
                                        NOTEDATA* request) {
    if (m.kind >= 167 && m.kind <= 170) return false;  // a clef change stays at its measure
    // Never before the block's start.
    const int64_t at = int64_t{groupTime} + r.time;
    const int64_t shift = std::max<int64_t>(ticks, int64_t{blockStart} - at);
    const int key = std::clamp(r.value1 + pitch, 0, 127);
    if (!shift && key == r.value1) return false;
    request->timeDelta = static_cast<LONG>(std::clamp<int64_t>(shift, INT32_MIN, INT32_MAX));
    request->note = static_cast<BYTE>(key);
    if (m.kind == 157) request->secondDelta = pitch;
    return true;
  }, conductor ? ConductorChange([&](const std::vector<std::pair<POSITION, POSITION>>& events) {
    return MoveMasterMarks(events, ticks, pitch);
  }) : ConductorChange());
}

BOOL CStaffLayout::StretchSelectedMarks(int ticks, int pitch) {
  if (!ticks && !pitch) return FALSE;
  return ChangeSelectedMarks(*this, [&](const MarkItem& m, const SCOREMARKRECORD& r, LONG, LONG, NOTEDATA* request) {
    if (!IsStretchableMark(m.kind)) return false;
    const int64_t length = std::clamp<int64_t>(int64_t{r.length} + ticks, 60, INT32_MAX);
    if (length == int64_t{r.length} && !(m.kind == 157 && pitch)) return false;
    request->length = static_cast<DWORD>(length);
    if (m.kind == 157) request->secondDelta = pitch;
    return true;
  }, [&](const std::vector<std::pair<POSITION, POSITION>>& events) { return StretchMasterMarks(events, ticks); });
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

namespace {
// What a Same command compares: the note number, the pitch class, the channel or the start; of
// a mark the code it is drawn under (its type and subtype), its type, its channel or its time.
struct SameValues {
  int key = -1, pitchClass = -1, channel = -1, time = -1;
  int value(int rule) const { return rule == 0 ? key : rule == 1 ? pitchClass : rule == 2 ? channel : time; }
};
SameValues ValuesOf(const TrackNote& n) { return {n.key, n.key % 12, n.channel, n.time}; }
// A score mark's values from its record; false when it cannot be read.
bool MarkValues(CStaffDoc* doc, const CStaffLayout::MarkItem& m, SameValues* out) {
  SCOREMARKRECORD r{};
  int groupTime = 0;
  const BOOL read = doc->GetScoreMark(m.art, m.index, &r) && doc->GetScoreBlockTime(m.art, &groupTime);
  CoTaskMemFree(r.text);
  if (!read) return false;
  *out = {m.kind, r.kind, static_cast<int>(r.channel), groupTime + static_cast<int>(r.time)};
  return true;
}
// The row's first selected note in time, none when nothing is selected.
const TrackNote* ReferenceNote(const std::vector<TrackNote>& notes) {
  const TrackNote* first = nullptr;
  for (const TrackNote& n : notes)
    if (n.selected && (!first || n.time < first->time)) first = &n;
  return first;
}
}  // namespace

const CStaffLayout::MarkItem* CStaffLayout::ReferenceMark() const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return nullptr;
  for (const MarkItem& m : m_markItems)
    if (m.track == m_rows[static_cast<size_t>(m_curRow)].track && m.markClass == kScoreMarkClass) return &m;
  return nullptr;
}

bool CStaffLayout::HasSameReference() const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return false;
  return ReferenceMark() || ReferenceNote(NotesOf(m_doc, m_rows[static_cast<size_t>(m_curRow)].track));
}

BOOL CStaffLayout::SelectSame(int rule) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return FALSE;
  const Row& row = m_rows[static_cast<size_t>(m_curRow)];
  const POSITION track = row.track;
  std::vector<TrackNote> notes;
  bool haveNote = false, haveMark = false;
  SameValues note, mark;
  // The score marks the row's line shows, with their values.
  std::vector<std::pair<MarkItem, SameValues>> marks;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return FALSE;
    notes = NotesOf(m_doc, track);
    if (const TrackNote* n = ReferenceNote(notes)) note = ValuesOf(*n), haveNote = true;
    if (const MarkItem* m = ReferenceMark()) haveMark = MarkValues(m_doc, *m, &mark);
    if (!haveNote && !haveMark) return FALSE;
    // A mark alone gives the channel for the notes as well, and a note for the marks.
    if (rule == 2) {
      if (!haveNote) note = mark;
      if (!haveMark) mark = note;
      haveNote = haveMark = true;
    }
    if (haveMark && row.line)
      for (POSITION p = row.line->m_marks.m_marks.GetHeadPosition(); p;) {
        const auto* m = static_cast<const CMark*>(row.line->m_marks.m_marks.GetNext(p));
        if (m->m_placement != kScoreMarkClass) continue;
        const MarkItem item = MarkItemOf(track, *m);
        SameValues values;
        if (MarkValues(m_doc, item, &values)) marks.emplace_back(item, values);
      }
  }
  CDocEdit edit(m_doc, "");
  if (!edit.IsOpen()) return FALSE;
  m_doc->ClearEventSelection();
  DeselectMarks();
  m_range.SetRect(-1, -1, -1, -1);
  if (haveNote)
    for (const TrackNote& n : notes)
      if (ValuesOf(n).value(rule) == note.value(rule)) {
        POSITION event = n.event;
        m_doc->MarkEvent(track, n.block, &event);
      }
  for (const auto& [item, values] : marks)
    if (values.value(rule) == mark.value(rule)) SelectMark(item, true);
  return TRUE;
}
