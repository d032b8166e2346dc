/*
 * Turns the partial-repeat marks of a track into spans of time or measures and answers what they
 * cover. AddTrackSpans walks the mark list, builds a CRepeatSpan for a mark of kind 37 to 41 and
 * files it by start time; the constructor works out the cover. FindMarkAt then looks at the
 * measure kinds and CoversTime at the beat kinds, both leaving out the end of the range.
 */
#include "plugins/staff/plugin/RepeatSpans.h"

#include <new>

#include "platform/com/Com.h"

#include "plugins/staff/notation/StaffMeasure.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffSetting.h"
#include "plugins/staff/plugin/StaffTables.h"

namespace {

int Start(CStaffDoc* doc, int m, bool* ok = nullptr) {
  int64_t t = 0;
  const BOOL converted = doc->PositionToTicks(m, 1, 0, &t, MPTIME_TICKS, 0);
  if (ok) *ok = converted != FALSE;
  return static_cast<int>(t);
}

}  // namespace

CRepeatSpan::CRepeatSpan(const SCOREMARKRECORD& mark, CStaffDoc* doc, const CStaffTables* tables,
                         const CStaffSetting* setting, int markKey, int linkOffset) {
  m_markKey = markKey;
  // Leaving here keeps m_kind 0, which neither lookup matches, so the span covers nothing.
  if (mark.kind < 37 || mark.kind > 41) return;
  if (setting && setting->m_byte0 == 2) {
    m_stave = mark.display1 == 2 ? 1 : 0;
  } else if (setting) {
    BYTE home = 0;
    AssignStave(*setting, mark.display1, mark.channel, mark.value1, &home, &m_stave);
  }
  m_kind = mark.kind;
  int entryTime = 0;
  doc->GetScoreBlockTime(mark.art, &entryTime);
  const int t = entryTime + linkOffset + mark.time;
  m_markTime = t;
  int m = 1, beat = 1;
  UINT tick = 0;
  bool ok = doc->TicksToPosition(static_cast<int64_t>(t), &m, &beat, &tick, MPTIME_TICKS, 0) != FALSE;
  const int s0 = ok ? Start(doc, m, &ok) : 0;
  // m_kind is already set, but the length and both measures are still 0, and such an empty range
  // matches no measure or time.
  if (!ok) return;
  const int s1 = Start(doc, m + 1), half = (s1 - s0) / 2;
  auto cover = [&](int first, int end) {
    m_start = Start(doc, first);
    m_length = Start(doc, end) - m_start;
    m_firstMeasure = static_cast<UINT>(first);
    m_endMeasure = static_cast<UINT>(end);
  };
  switch (m_kind) {
    case 39: cover(m, m + 1); break;
    case 40:
      if (t >= half || m == 1) cover(m, m + 2);
      else cover(m - 1, m + 1);
      break;
    case 41:
      if (t < half && m > 2) cover(m - 2, m + 2);
      else cover(m - 1, m + 3);
      break;
    default: {
      // Kind 37 covers one beat and kind 38 two, counted from the beat of the mark; without tables
      // the length stays 0.
      const int n = tables ? tables->BeatOfTime(t) : 0;
      m_start = tables ? tables->BeatStart(n) : t;
      m_length = tables ? tables->BeatStart(n + (m_kind == 37 ? 1 : 2)) - m_start : 0;
      break;
    }
  }
}

BOOL CSymList::AddTail(CRepeatSpan* span) {
  m_spans.AddTail(span);
  return TRUE;
}

BOOL CSymList::InsertBefore(POSITION pos, CRepeatSpan* span) {
  // A null position puts the span at the head, not at the tail.
  if (pos) m_spans.InsertBefore(pos, span);
  else m_spans.AddHead(span);
  return TRUE;
}

// The search never goes back from a cursor that is set, so calls sharing one need times that do
// not fall. With starts 0, 480 and 960, a new 480 goes before 960, which becomes the cursor.
BOOL CSymList::AddSorted(POSITION* cursor, int time, CRepeatSpan* span) {
  POSITION p = *cursor ? *cursor : m_spans.GetHeadPosition();
  while (p && static_cast<CRepeatSpan*>(m_spans.GetAt(p))->m_start <= time) m_spans.GetNext(p);
  if (p) m_spans.InsertBefore(p, span);
  else m_spans.AddTail(span);
  *cursor = p;
  return TRUE;
}

void CSymList::DeleteAll() {
  while (!m_spans.IsEmpty()) delete static_cast<CRepeatSpan*>(m_spans.RemoveHead());
}

// Spans on staves 0 and 1 that both cover the measure give 0x11.
UINT CSymList::FindMarkAt(UINT measure) const {
  UINT mask = 0;
  for (POSITION p = m_spans.GetHeadPosition(); p;) {
    const auto* s = static_cast<const CRepeatSpan*>(m_spans.GetNext(p));
    if (s->m_kind >= 39 && s->m_kind <= 41 && s->m_firstMeasure <= measure && measure < s->m_endMeasure)
      mask |= s->m_stave == 0 ? 0x1 : s->m_stave == 1 ? 0x10 : 0x100;
  }
  return mask;
}

BOOL CSymList::CoversTime(BYTE stave, int time) const {
  // While m_flag is set, no time counts as covered.
  if (m_flag) return FALSE;
  for (POSITION p = m_spans.GetHeadPosition(); p;) {
    const auto* s = static_cast<const CRepeatSpan*>(m_spans.GetNext(p));
    if ((s->m_kind == 37 || s->m_kind == 38) && s->m_stave == stave && s->m_start <= time &&
        time < s->m_start + s->m_length)
      return TRUE;
  }
  return FALSE;
}

void AddTrackSpans(CSymList* list, CStaffDoc* doc, POSITION track, const CStaffSetting* setting,
                   const std::function<const CStaffTables*()>& tables) {
  POSITION cursor = nullptr, sorted = nullptr;
  if (!doc->ScoreData() || !doc->GetScoreMarkList(track, &cursor)) return;
  while (cursor) {
    int entry = -1;
    SCOREMARKRECORD r{};
    if (doc->FindScoreMark(track, cursor, &entry) && doc->HasScoreData(entry) && doc->GetScoreMark(entry, 0, &r)) {
      if (r.kind >= 37 && r.kind <= 41) {
        const CStaffTables* beats = r.kind <= 38 ? tables() : nullptr;
        auto* span = new (std::nothrow) CRepeatSpan(r, doc, beats, setting, 0, 0);
        if (span) list->AddSorted(&sorted, span->m_start, span);
      }
      // The text belongs to this caller, so it is freed for every mark read, also for kinds that
      // make no span.
      if (r.text) CoTaskMemFree(r.text);
    }
    // Without this exit a cursor that fails to advance would keep the loop running.
    if (!doc->NextScoreMark(track, &cursor)) break;
  }
}
