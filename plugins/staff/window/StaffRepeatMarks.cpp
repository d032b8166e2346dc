// Partial repeat marks turned into song data: the stretch a mark covers cleared and the stretch
// it repeats copied into it, for every such mark of the shown staffs.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/doc/Lists.h"
#include "framework/view/EditCmd.h"
#include "interfaces/ScoreData.h"
#include "platform/com/Com.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/notation/StaffMeasure.h"
#include "plugins/staff/window/StaffLayout.h"
#include "plugins/staff/window/TrackNotes.h"
#include "framework/view/EventTransform.h"

using namespace zep::staff;

namespace {
constexpr DWORD kOrdinaryBlock = 2;
constexpr char kRepeatStream[] = "for RepMark";

struct RepeatMark {
  int time;
  int kind;
  int stave;
  POSITION block;
};

// The host events of a track in [from, to) that a repeat copies or clears apart from the staves'
// notes and marks: none the score data holds, no notes (nor those kept as tagged data events,
// which are laid out on their staves), meta or audio events.
struct RangeEvent {
  POSITION block, event;
  int64_t time;
};
std::vector<RangeEvent> EventsIn(CStaffDoc* doc, POSITION track, int64_t from, int64_t to) {
  std::vector<RangeEvent> events;
  POSITION block = nullptr, nextBlock = nullptr;
  _MPBLOCKINFO b{};
  for (BOOL ok = doc->GetFirstBlock(track, &block, &b, &nextBlock, 2); ok && block;
       ok = nextBlock ? doc->GetNextBlock(track, &block, &b, &nextBlock, 2) : FALSE) {
    CoTaskMemFree(b.name);
    b.name = nullptr;
    if (b.attach) b.attach->Release();
    b.attach = nullptr;
    if (b.type != kOrdinaryBlock || b.start >= to) continue;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL more = doc->GetFirstEventEx(track, block, &event, &e, &next, 0x203F0FFF); more && event;
         more = next ? doc->GetNextEventEx(track, block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      const int64_t at = int64_t{b.start} + e.time;
      const bool scored = doc->ScoreItemOf(&e) != -1;
      if (at >= from && at < to && !scored && e.kind != MPEVENT_NOTE && !IsTaggedDataEvent(e) &&
          e.kind != MPEVENT_META && e.kind != MPEVENT_AUDIO)
        events.push_back({block, event, at});
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
  }
  CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
  return events;
}

// The stave a mark of the score data stands on, as the staff shows it.
int StaveOfMark(const CStaffSetting& s, const SCOREMARKRECORD& r) {
  if (s.StaffKind() == 2) return r.display1 == 2 ? 1 : 0;
  BYTE home = 0, stave = 0;
  AssignStave(s, r.display1, r.channel, r.value1 & 0x7F, &home, &stave);
  return stave;
}

// The partial repeat marks a track's link blocks show from their source blocks, moved by each
// link's distance from its source and standing in the link block.
void AddLinkRepeatMarks(CStaffDoc* doc, POSITION track, const CStaffSetting& setting, std::vector<RepeatMark>* marks) {
  struct Link {
    POSITION block, sourceTrack, sourceBlock;
    int64_t offset;
  };
  std::vector<Link> links;
  POSITION block = nullptr, next = nullptr;
  _MPBLOCKINFO b{};
  for (BOOL ok = doc->GetFirstBlock(track, &block, &b, &next, 4); ok && block;
       ok = next ? doc->GetNextBlock(track, &block, &b, &next, 4) : FALSE) {
    CoTaskMemFree(b.name);
    b.name = nullptr;
    if (b.attach) b.attach->Release();
    b.attach = nullptr;
    _MPBLOCKINFO source{};
    if (b.linkTrack && b.linkBlock && doc->GetBlock(b.linkTrack, b.linkBlock, &source, 31))
      links.push_back({block, b.linkTrack, b.linkBlock, b.start - source.start});
    CoTaskMemFree(source.name);
    if (source.attach) source.attach->Release();
  }
  CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
  for (const Link& link : links) {
    POSITION cursor = nullptr;
    if (!doc->GetScoreMarkList(link.sourceTrack, &cursor)) continue;
    for (int guard = 0; cursor && guard < 1000000; ++guard) {
      int entry = -1, groupTime = 0;
      if (doc->FindScoreMark(link.sourceTrack, cursor, &entry) && entry >= 0) {
        SCOREMARKRECORD r{};
        if (doc->GetScoreMark(entry, 0, &r) && r.kind >= 37 && r.kind <= 41 && r.markWord == 0 &&
            r.block == link.sourceBlock && doc->GetScoreBlockTime(entry, &groupTime)) {
          const int64_t at = int64_t{groupTime} + r.time + link.offset;
          if (at >= 0 && at <= INT32_MAX)
            marks->push_back({static_cast<int>(at), r.kind, StaveOfMark(setting, r), link.block});
        }
        CoTaskMemFree(r.text);
      }
      if (!doc->NextScoreMark(link.sourceTrack, &cursor)) break;
    }
  }
}

// The partial repeat marks of a track's score data, in time order; those entered with Shift
// held stay marks only.
std::vector<RepeatMark> RepeatMarksOf(CStaffDoc* doc, POSITION track, const CStaffSetting& setting) {
  std::vector<RepeatMark> marks;
  POSITION cursor = nullptr;
  if (!doc->GetScoreMarkList(track, &cursor)) return marks;
  for (int guard = 0; cursor && guard < 1000000; ++guard) {
    int entry = -1, groupTime = 0;
    if (doc->FindScoreMark(track, cursor, &entry) && entry >= 0) {
      SCOREMARKRECORD r{};
      if (doc->GetScoreMark(entry, 0, &r) && r.kind >= 37 && r.kind <= 41 && r.markWord == 0 && doc->GetScoreBlockTime(entry, &groupTime))
        marks.push_back({groupTime + r.time, r.kind, StaveOfMark(setting, r), r.block});
      CoTaskMemFree(r.text);
    }
    if (!doc->NextScoreMark(track, &cursor)) break;
  }
  AddLinkRepeatMarks(doc, track, setting, &marks);
  std::stable_sort(marks.begin(), marks.end(), [](const RepeatMark& a, const RepeatMark& b) { return a.time < b.time; });
  return marks;
}

}  // namespace

std::vector<RangeSymbolRef> CStaffLayout::RangeSymbols(size_t row, int stave, int64_t from, int64_t to) const {
  std::vector<RangeSymbolRef> found;
  if (row >= m_rows.size() || to <= from) return found;
  int first = 1, last = 1, beat = 1;
  UINT tick = 0;
  if (!m_doc->TicksToPosition(from, &first, &beat, &tick, MPTIME_TICKS, 0) ||
      !m_doc->TicksToPosition(to - 1, &last, &beat, &tick, MPTIME_TICKS, 0))
    return found;
  // A line of its own over those measures, on which no measure is covered by a repeat.
  StaffLineSpec spec = LineSpec(m_rows[row], first, last);
  spec.coverNothing = true;
  CStaffLine line;
  line.Build(spec, &m_font);
  auto add = [&](const RangeSymbolRef& s) {
    if (std::find(found.begin(), found.end(), s) == found.end()) found.push_back(s);
  };
  auto addHead = [&](const CSymHead* h) {
    // A note counts once, by its first piece, when it starts in the range on the stave.
    if (h->m_stave != stave || h->m_tiePartner || h->m_absTime < from || h->m_absTime >= to) return;
    if (h->m_scoreOwner >= 0) add({h->m_block, nullptr, h->m_scoreOwner, h->m_scoreIndex, false});
    else if (h->m_event) add({h->m_block, h->m_event, -1, -1, false});
  };
  for (const CStaffLine::Bar& bar : line.m_bars) {
    if (!bar.built) continue;
    for (const CSymHead* h : bar.built->Work()) addHead(h);
    for (const auto& graces : bar.built->m_graces)
      for (const CSymGrace* g : graces) addHead(g);
  }
  for (POSITION p = line.m_marks.m_marks.GetHeadPosition(); p;) {
    const auto* m = static_cast<const CMark*>(line.m_marks.m_marks.GetNext(p));
    const int code = m->m_glyph;
    if (const_cast<CMark*>(m)->AsConnected() || (code >= 38 && code <= 42) || (code >= 167 && code <= 170)) continue;
    if (m->m_stave != stave || m->m_anchorTime < from || m->m_anchorTime >= to || m->m_scoreOwner < 0) continue;
    if (!PlainBlock(m_doc, m_rows[row].track, m->m_block)) continue;
    add({m->m_block, nullptr, m->m_scoreOwner, 0, true});
  }
  return found;
}

BOOL CStaffLayout::RepeatRanges(int kind, int time, int64_t* sourceFrom, int64_t* sourceTo, int64_t* targetFrom,
                                int64_t* targetTo) const {
  int measure = 1, beat = 1;
  UINT tick = 0;
  if (!m_doc->TicksToPosition(std::max(0, time), &measure, &beat, &tick, MPTIME_TICKS, 0)) return FALSE;
  auto measureStart = [&](int m, int64_t* out) { return m_doc->PositionToTicks(m, 1, 0, out, MPTIME_TICKS, 0); };
  if (kind == 37 || kind == 38) {
    int64_t h = 0;
    if (!m_doc->PositionToTicks(measure, beat, 0, &h, MPTIME_TICKS, 0)) return FALSE;
    const int n = m_tables.BeatOfTime(static_cast<int>(h));
    if (n == 0) return FALSE;
    *targetFrom = h;
    *targetTo = m_tables.BeatStart(n + (kind == 37 ? 1 : 2));
    *sourceFrom = m_tables.BeatStart(kind == 37 ? n - 1 : std::max(0, n - 2));
    *sourceTo = h;
    return *sourceFrom < *sourceTo;
  }
  // Measures: the target's first and last, the source's first and last.
  int t0 = measure, t1 = measure, s0 = measure - 1, s1 = measure - 1;
  if (kind == 40) {
    t1 = measure + 1;
    s0 = measure - 2;
  } else if (kind == 41) {
    t0 = measure - 1;
    t1 = measure + 2;
    s0 = measure - 5;
    s1 = measure - 2;
  }
  if (s1 + 1 <= 1 || s1 < std::max(s0, 1)) return FALSE;
  s0 = std::max(s0, 1);
  return measureStart(t0, targetFrom) && measureStart(t1 + 1, targetTo) && measureStart(s0, sourceFrom) &&
         measureStart(s1 + 1, sourceTo);
}

BOOL CStaffLayout::ClearRepeatTarget(size_t row, int kind, int stave, int time, int64_t* sourceFrom, int64_t* sourceTo,
                                     int64_t* targetFrom, int64_t* targetTo) {
  if (row >= m_rows.size() || !RepeatRanges(kind, time, sourceFrom, sourceTo, targetFrom, targetTo)) return FALSE;
  const POSITION track = m_rows[row].track;
  // The stave's notes and marks in the target go through the score data, which deletes them.
  const std::vector<RangeSymbolRef> symbols = RangeSymbols(row, stave, *targetFrom, *targetTo);
  if (!symbols.empty() && m_doc->BeginScoreEdit()) {
    for (const RangeSymbolRef& s : symbols) {
      if (!PlainBlock(m_doc, track, s.block)) continue;
      NOTEDATA note{};
      if (s.mark) {
        note.mode = 2;
      } else {
        note.mode = 0;
        note.requestFlags = 1;
      }
      m_doc->AddScoreEditTarget(track, s.block, s.event, s.art, s.index, note);
    }
    m_doc->ClearScoreTargetObjects();
    m_doc->EndScoreEdit();
  }
  // The track's other events of the target go too.
  for (const RangeEvent& e : EventsIn(m_doc, track, *targetFrom, *targetTo)) m_doc->DeleteEvent(track, e.block, e.event);
  return TRUE;
}

BOOL CStaffLayout::CopyRepeatSource(size_t row, int stave, POSITION markBlock, int64_t sourceFrom, int64_t sourceTo,
                                    int64_t targetFrom) {
  const POSITION track = m_rows[row].track;
  _MPBLOCKINFO b{};
  const BOOL readBlock = markBlock && m_doc->GetBlock(track, markBlock, &b, 31);
  CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
  if (!readBlock || b.type != kOrdinaryBlock) return FALSE;
  // The track's events of the source but notes, copied as they are.
  for (const RangeEvent& e : EventsIn(m_doc, track, sourceFrom, sourceTo)) {
    tagMPEVENT r{};
    if (!m_doc->GetEventEx(track, e.block, e.event, &r, 0x203F0FFF)) continue;
    if (r.attach) r.attach->Release();
    r.attach = nullptr;
    r.time = e.time - sourceFrom + targetFrom - int64_t{b.start};
    r.format = static_cast<_MPTIME_FORMAT>(MPTIME_TICKS);
    const BOOL inserted = r.time >= 0 && m_doc->InsertEvent(track, markBlock, &r, nullptr, FALSE);
    ClearEventRecord(&r);
    if (!inserted) break;
  }
  // The stave's notes and marks travel as the score data's stream, which it pastes into the
  // mark's block at the target.
  const std::vector<RangeSymbolRef> symbols = RangeSymbols(row, stave, sourceFrom, sourceTo);
  if (symbols.empty() || targetFrom > INT32_MAX || sourceFrom > INT32_MAX) return TRUE;
  IStorage* root = CreateMemoryStorage();
  if (!root) return FALSE;
  BOOL written = FALSE;
  if (m_doc->BeginScoreEdit()) {
    for (const RangeSymbolRef& s : symbols) {
      NOTEDATA note{};
      note.mode = s.mark ? 2 : 0;
      m_doc->AddScoreEditTarget(track, s.block, s.event, s.art, s.index, note);
    }
    written = m_doc->WriteScoreTransfer(root, static_cast<LONG>(sourceFrom), kRepeatStream, 0, 0xFFFFFFFF);
    m_doc->EndScoreEdit();
  }
  const BOOL pasted =
      written && m_doc->ReadScoreTransfer(root, track, markBlock, static_cast<LONG>(targetFrom), kRepeatStream, -1);
  root->Release();
  return pasted;
}

int CStaffLayout::RowOfTrack(POSITION track) const {
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].track == track) return static_cast<int>(i);
  return -1;
}

int CStaffLayout::RepeatStaveOf(size_t row, const SCOREMARKRECORD& r) const {
  return row < m_rows.size() ? StaveOfMark(*m_rows[row].setting, r) : 0;
}

BOOL CStaffLayout::UpdateRepeatMarks() {
  std::vector<std::pair<size_t, std::vector<RepeatMark>>> rows;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return FALSE;
    for (size_t i = 0; i < m_rows.size(); ++i) {
      std::vector<RepeatMark> marks = RepeatMarksOf(m_doc, m_rows[i].track, *m_rows[i].setting);
      if (!marks.empty()) rows.push_back({i, std::move(marks)});
    }
  }
  if (rows.empty()) return FALSE;
  CString name;
  if (!name.LoadString(IDS_UPDATE_DATA)) name = "update data";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen()) return FALSE;
  for (const auto& [row, marks] : rows)
    for (const RepeatMark& m : marks) {
      int64_t sourceFrom = 0, sourceTo = 0, targetFrom = 0, targetTo = 0;
      // The target is cleared before the copy lands there, so that an update run twice gives
      // the same song.
      if (!ClearRepeatTarget(row, m.kind, m.stave, m.time, &sourceFrom, &sourceTo, &targetFrom, &targetTo)) continue;
      m_repeatsMade = true;
      CopyRepeatSource(row, m.stave, m.block, sourceFrom, sourceTo, targetFrom);
    }
  return TRUE;
}
