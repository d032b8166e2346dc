/*
 * Builds the list of marks drawn for the document's first track of the requested kind, from two
 * sources: sequencer-specific meta events in that track's first block, and the track's score
 * marks. Rebuild empties the list and refills it, turning each source record into a CMasterMark
 * through FromEvent or FromScoreMark. The list owns the marks, so Clear and Remove delete what
 * they take out.
 */
#include "plugins/staff/plugin/MasterMarks.h"

#include <cstring>

#include "framework/doc/Lists.h"
#include "platform/com/Com.h"
#include "plugins/staff/plugin/StaffDoc.h"

namespace {

struct MetaKind {
  int code;
  bool lowerStave;
};
// Kinds 0-14 of the conductor track's sequencer-specific mark; kind 15 is an ending whose code
// depends on its second value.
constexpr MetaKind kMetaKinds[15] = {{96, false},  {97, false},  {98, false},  {99, true},   {100, false},
                                     {101, true},  {102, false}, {103, true},  {104, false}, {105, false},
                                     {106, false}, {107, false}, {108, false}, {109, false}, {110, false}};

bool IsRepeatBarCode(int code) { return (code >= 96 && code <= 98) || code == 106 || code == 107; }

// Clears *ok on failure and never sets it, so several calls can share one flag that is tested
// once.
int MeasureStart(CStaffDoc* doc, int m, bool* ok) {
  int64_t t = 0;
  if (!doc->PositionToTicks(m, 1, 0, &t, MPTIME_TICKS, 0)) *ok = false;
  return static_cast<int>(t);
}

}  // namespace

// Turns a key number into a count of scale steps, seven to the octave. Key 60 gives 0 + 7 * 5 =
// 35; key 61 shares that step, while key 63 counts as the third step and gives 37.
int DiatonicPosition(int key) {
  static const int kStep[12] = {0, 0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6};
  return kStep[((key % 12) + 12) % 12] + 7 * (key / 12);
}

void CStaffMasterMarks::Clear() {
  while (!m_marks.IsEmpty()) delete static_cast<CMasterMark*>(m_marks.RemoveHead());
}

// The length test comes before the byte tests, so minimum must be at least 4 for data[3] to be
// readable.
bool IsMasterMarkEvent(const tagMPEVENT& e, DWORD minimum) {
  return e.kind == MPEVENT_META && e.data && e.length >= minimum && e.data[0] == 0x7F && e.data[1] == SEQSPEC_MAKER_ID &&
         e.data[2] == 0x00 && e.data[3] == 0x02;
}

// Places the mark before the first one with a later anchor, so marks with equal anchors stay in
// the order they were inserted.
void CStaffMasterMarks::Insert(CMasterMark* mark) {
  for (POSITION p = m_marks.GetHeadPosition(); p;) {
    const POSITION here = p;
    if (static_cast<CMasterMark*>(m_marks.GetNext(p))->m_anchorTime > mark->m_anchorTime) {
      m_marks.InsertBefore(here, mark);
      return;
    }
  }
  m_marks.AddTail(mark);
}

// Returns a new mark that the caller owns, or null when the event cannot be placed. Bytes 4 to 7
// of the data hold the kind, the key and two values, hence the minimum length of 8. The staves
// must not be empty because the last one is read below.
CMasterMark* CStaffMasterMarks::FromEvent(CStaffDoc* doc, const std::vector<ShownStaff>& staves, POSITION track,
                                          POSITION block, POSITION event, const tagMPEVENT& e, int blockStart) {
  if (staves.empty() || !e.data || e.length < 8) return nullptr;
  const BYTE* d = e.data;
  const BYTE kind = d[4];
  if (kind > 15) return nullptr;
  const int code = kind == 15 ? (d[7] ? 111 : 112) : kMetaKinds[kind].code;
  // Event times count from the start of their block.
  const int t = static_cast<int>(e.time) + blockStart;
  int m = 1, beat = 1;
  UINT tick = 0;
  if (!doc->TicksToPosition(t, &m, &beat, &tick, MPTIME_TICKS, 0)) return nullptr;
  bool ok = true;
  const int s0 = MeasureStart(doc, m, &ok), s1 = MeasureStart(doc, m + 1, &ok);
  // The result is dropped; the call only rejects the mark when the start of the second measure
  // after it cannot be found.
  MeasureStart(doc, m + 2, &ok);
  if (!ok) return nullptr;
  // Decides which bar line the mark snaps to. In a measure from 1920 to 3840, time 2879 goes back
  // to 1920, while the exact middle, 2880, goes on to 3840.
  const bool firstHalf = t + (s1 - s0) / 2 < s1;
  int anchor = t, length = 0;
  if (IsRepeatBarCode(code)) {
    anchor = firstHalf ? s0 : s1;
  } else if (code >= 108 && code <= 112) {
    const int base = firstHalf ? m : m + 1;
    anchor = firstHalf ? s0 : s1;
    if (code <= 110) {
      // The span covers d[6] + 1 measures and ends one tick before the next. With 1920-tick
      // measures and d[6] = 1 the length is 3839.
      length = MeasureStart(doc, base + d[6] + 1, &ok) - anchor - 1;
    } else if (d[7]) {
      length = MeasureStart(doc, base + d[7], &ok) - anchor - 1;
    } else {
      // A zero second value still gives the ending a length of one measure, less a tick.
      length = MeasureStart(doc, base + 1, &ok) - MeasureStart(doc, base, &ok) - 1;
    }
    // Tested before the allocation, so a failed lookup leaks nothing.
    if (!ok) return nullptr;
  }
  auto* mark = new CMasterMark;
  mark->m_glyph = code;
  mark->m_track = track;
  mark->m_block = block;
  mark->m_event = event;
  mark->m_key = d[5];
  mark->m_anchorTime = anchor;
  mark->m_length = length;
  mark->m_count = code == 96 || code == 98 || (code >= 108 && code <= 112) ? d[6] : 0;
  mark->m_second = code == 111 || code == 112 ? d[7] : 0;
  const bool lower = kind < 15 && kMetaKinds[kind].lowerStave;
  const CStaffSetting* last = staves.back().setting;
  // The lower stave is used only if the last shown staff has m_byte1 equal to 2; otherwise the
  // mark stays on stave 0.
  mark->m_stave = lower && last && last->m_byte1 == 2 ? 2 : 0;
  // Repeat bar codes sit at a fixed position and ignore the key. For the others, key 60 gives 35,
  // or 11 on stave 2.
  mark->m_staffPos = IsRepeatBarCode(code) ? 45 : DiatonicPosition(d[5]) - (mark->m_stave == 2 ? 24 : 0);
  return mark;
}

// Reads the entry's first score mark and returns a new mark for the caller to own, or null for a
// kind not handled here.
CMasterMark* CStaffMasterMarks::FromScoreMark(CStaffDoc* doc, POSITION track, POSITION block, LONG entry) {
  if (entry == -1 || !doc->HasScoreData(entry)) return nullptr;
  SCOREMARKRECORD r{};
  if (!doc->GetScoreMark(entry, 0, &r)) return nullptr;
  const CString text(r.text ? r.text : "");
  // The text is copied and freed before the switch, so the early return for other kinds does not
  // leak it.
  if (r.text) CoTaskMemFree(r.text);
  int code = 0;
  switch (r.kind) {
    case 25: code = 163; break;
    case 44: code = 165; break;
    // The low four bits choose the glyph and the high four become the tempo mode: 0x23 gives glyph
    // 139 and mode 0x20.
    case 43: code = 136 + (r.markByte & 0x0F); break;
    default: return nullptr;
  }
  int entryTime = 0;
  doc->GetScoreBlockTime(entry, &entryTime);
  auto* mark = new CMasterMark;
  std::memcpy(mark->m_font, r.extra, sizeof mark->m_font);
  mark->m_text = text;
  mark->m_glyph = code;
  mark->m_track = track;
  mark->m_block = block;
  mark->m_scoreOwner = r.art;
  mark->m_scoreIndex = 0;
  mark->m_scoreValue = r.recorded;
  mark->m_key = r.value1;
  // Mark times are relative to their entry, so the entry's own time is added.
  mark->m_anchorTime = entryTime + r.time;
  mark->m_length = 1;
  if (r.kind == 43) {
    mark->m_tempoMode = static_cast<BYTE>(r.markByte & 0xF0);
    mark->m_tempoNumber = static_cast<int>(r.markWord);
  }
  mark->m_staffPos = DiatonicPosition(r.value1);
  return mark;
}

// Deletes the first mark whose m_scoreOwner matches and stops. *changed becomes true only if that
// mark had a non-empty rectangle, which is read before the mark is deleted.
void CStaffMasterMarks::Remove(LONG entry, BOOL* changed) {
  *changed = FALSE;
  if (entry == -1) return;
  for (POSITION p = m_marks.GetHeadPosition(); p;) {
    const POSITION here = p;
    auto* mark = static_cast<CMasterMark*>(m_marks.GetNext(p));
    if (mark->m_scoreOwner != entry) continue;
    *changed = !mark->m_rect.IsRectEmpty();
    m_marks.RemoveAt(here);
    delete mark;
    return;
  }
}

void CStaffMasterMarks::Rebuild(CStaffDoc* doc, const std::vector<ShownStaff>& staves) {
  // Clearing comes first, so any early return below leaves no stale marks.
  Clear();
  CDocAccess read(doc);
  if (!read.IsOpen()) return;
  POSITION track = nullptr, block = nullptr, next = nullptr;
  _MPTRACKINFO t{};
  if (!doc->GetFirstTrack(&track, &t, &next, 31) || !track) return;
  // The caller has to free the name and release the attachment that come with the track record;
  // the block record below is treated the same way.
  if (t.name) CoTaskMemFree(t.name);
  if (t.attach) t.attach->Release();
  m_conductor = track;
  _MPBLOCKINFO b{};
  if (!doc->GetFirstBlock(track, &block, &b, &next, 31) || !block) return;
  if (b.name) CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
  const int blockStart = static_cast<int>(b.start);
  POSITION event = nullptr;
  tagMPEVENT e{};
  BOOL ok = doc->GetFirstEventEx(track, block, &event, &e, &next, MPEVENT_META);
  while (ok && event) {
    if (IsMasterMarkEvent(e))
      if (CMasterMark* mark = FromEvent(doc, staves, track, block, event, e, blockStart)) m_marks.AddTail(mark);
    // The record is emptied before the next fetch reuses it. FromEvent has copied the bytes it
    // needs, so no mark points into it.
    ClearEventRecord(&e);
    if (!next) break;
    ok = doc->GetNextEventEx(track, block, &event, &e, &next, MPEVENT_META);
  }
  ClearEventRecord(&e);
  POSITION pos = nullptr;
  // Without a score mark list the marks made from events are kept.
  if (!doc->GetScoreMarkList(track, &pos)) return;
  while (pos) {
    int entry = -1;
    if (!doc->FindScoreMark(track, pos, &entry)) break;
    // Score marks are given the first block too, and are inserted by anchor time among the marks
    // already there.
    if (CMasterMark* mark = FromScoreMark(doc, track, block, entry)) Insert(mark);
    if (!doc->NextScoreMark(track, &pos)) break;
  }
}
