// Partial repeat marks turned into song data: the stretch a mark covers cleared and the stretch
// it repeats copied into it, for every such mark of the shown staffs.
#include <algorithm>
#include <vector>

#include "framework/doc/Lists.h"
#include "framework/view/EditCmd.h"
#include "interfaces/ScoreData.h"
#include "platform/com/Com.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/window/StaffLayout.h"

using namespace zep::staff;

namespace {
constexpr DWORD kOrdinaryBlock = 2;

struct RepeatMark {
  int time;
  int kind;
  POSITION block;
};

// The host events of a track in [from, to) that a repeat copies or clears: none the score data
// holds, no meta or audio events.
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
      ScoreAttachRecord a{};
      a.item = -1;
      const bool scored = e.attach && doc->GetEventAttachment(&e, &a) && a.item != -1;
      if (at >= from && at < to && !scored && e.kind != MPEVENT_META && e.kind != MPEVENT_AUDIO)
        events.push_back({block, event, at});
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
  }
  CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
  return events;
}

// The partial repeat marks of a track's score data, in time order; those entered with Shift
// held stay marks only.
std::vector<RepeatMark> RepeatMarksOf(CStaffDoc* doc, POSITION track) {
  std::vector<RepeatMark> marks;
  POSITION cursor = nullptr;
  if (!doc->GetScoreMarkList(track, &cursor)) return marks;
  for (int guard = 0; cursor && guard < 1000000; ++guard) {
    int entry = -1, groupTime = 0;
    if (doc->FindScoreMark(track, cursor, &entry) && entry >= 0) {
      SCOREMARKRECORD r{};
      if (doc->GetScoreMark(entry, 0, &r) && r.kind >= 37 && r.kind <= 41 && r.markWord == 0 && doc->GetScoreBlockTime(entry, &groupTime))
        marks.push_back({groupTime + r.time, r.kind, r.block});
      CoTaskMemFree(r.text);
    }
    if (!doc->NextScoreMark(track, &cursor)) break;
  }
  std::stable_sort(marks.begin(), marks.end(), [](const RepeatMark& a, const RepeatMark& b) { return a.time < b.time; });
  return marks;
}
}  // namespace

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

BOOL CStaffLayout::ClearRepeatTarget(POSITION track, int kind, int time, int64_t* sourceFrom, int64_t* sourceTo,
                                     int64_t* targetFrom, int64_t* targetTo) {
  if (!RepeatRanges(kind, time, sourceFrom, sourceTo, targetFrom, targetTo)) return FALSE;
  for (const RangeEvent& e : EventsIn(m_doc, track, *targetFrom, *targetTo)) m_doc->DeleteEvent(track, e.block, e.event);
  return TRUE;
}

BOOL CStaffLayout::UpdateRepeatMarks() {
  std::vector<std::pair<POSITION, std::vector<RepeatMark>>> tracks;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return FALSE;
    for (const Row& row : m_rows) {
      std::vector<RepeatMark> marks = RepeatMarksOf(m_doc, row.track);
      if (!marks.empty()) tracks.push_back({row.track, std::move(marks)});
    }
  }
  if (tracks.empty()) return FALSE;
  CString name;
  if (!name.LoadString(IDS_UPDATE_DATA)) name = "update data";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen()) return FALSE;
  for (const auto& [track, marks] : tracks)
    for (const RepeatMark& m : marks) {
      int64_t sourceFrom = 0, sourceTo = 0, targetFrom = 0, targetTo = 0;
      // The target is cleared before the copy lands there, so that an update run twice gives
      // the same song.
      if (!ClearRepeatTarget(track, m.kind, m.time, &sourceFrom, &sourceTo, &targetFrom, &targetTo)) continue;
      _MPBLOCKINFO b{};
      const BOOL readBlock = m.block && m_doc->GetBlock(track, m.block, &b, 31);
      CoTaskMemFree(b.name);
      if (b.attach) b.attach->Release();
      if (!readBlock || b.type != kOrdinaryBlock) continue;
      for (const RangeEvent& e : EventsIn(m_doc, track, sourceFrom, sourceTo)) {
        tagMPEVENT r{};
        if (!m_doc->GetEventEx(track, e.block, e.event, &r, 0x203F0FFF)) continue;
        if (r.attach) r.attach->Release();
        r.attach = nullptr;
        r.time = e.time - sourceFrom + targetFrom - int64_t{b.start};
        r.format = static_cast<_MPTIME_FORMAT>(MPTIME_TICKS);
        const BOOL inserted = r.time >= 0 && m_doc->InsertEvent(track, m.block, &r, nullptr, FALSE);
        ClearEventRecord(&r);
        if (!inserted) break;
      }
    }
  return TRUE;
}
