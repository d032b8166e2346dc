/*
 * Fills the dialog's three time fields and carries out the repeat on the current block.
 * RepeatEvents turns song times into block times and passes them to RepeatSelected when events are
 * selected, otherwise to RepeatRange. Both first gather event records inside a read bracket, close
 * it, and let CopyAll insert the copies in one edit. The gathered records own their payloads until
 * ClearAll, so they must outlive the insertion.
 */
#include "framework/view/EventRepeatDlg.h"

#include <algorithm>
#include <cstring>

#include "framework/doc/Lists.h"
#include "framework/doc/PlugDoc.h"
#include "framework/view/EditCmd.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"

namespace {

constexpr DWORD kAllKinds = 0x3F0FFF;


// A note's or a tagged data event's length; false for events without one.
bool LengthOf(const tagMPEVENT& e, int64_t* length) {
  if (e.kind == MPEVENT_NOTE) {
    *length = e.duration;
    return true;
  }
  if (IsTaggedDataEvent(e)) {
    // The four bytes are copied out rather than read through a DWORD pointer, which avoids any
    // alignment demand on the data.
    DWORD d = 0;
    std::memcpy(&d, e.data + 4, 4);
    *length = d;
    return true;
  }
  return false;
}

BOOL ReadBlockStart(CPlugSysDoc* doc, POSITION track, POSITION block, int64_t* start) {
  _MPBLOCKINFO info{};
  const BOOL got = doc->GetBlock(track, block, &info, 0);
  // The name and the attachment are released whether or not the read succeeded; the zeroed record
  // makes that harmless when nothing was filled in. On failure the start is left untouched.
  CoTaskMemFree(info.name);
  if (info.attach) info.attach->Release();
  if (got) *start = info.start;
  return got;
}

void ClearAll(std::vector<tagMPEVENT>& records) {
  for (tagMPEVENT& r : records) ClearEventRecord(&r);
  records.clear();
}

}  // namespace

CEventRepeatDlg::CEventRepeatDlg(CPlugSysDoc* document, LPCTSTR title, CWnd* parent)
    : CRepeatDlg(document, title, 0, parent) {}

BOOL CEventRepeatDlg::CurrentBlock(POSITION* track, POSITION* block) const {
  auto* doc = dynamic_cast<CPlugDoc*>(m_pDoc);
  // With another kind of document the outputs stay as they were, so callers set them to null
  // beforehand.
  if (!doc) return FALSE;
  *track = doc->m_posCurTrack;
  *block = doc->m_posCurBlock;
  return TRUE;
}

int CEventRepeatDlg::Refuse(UINT message) {
  AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
  // The 1 differs from both success (0) and E_FAIL.
  return 1;
}

BOOL CEventRepeatDlg::OnInitDialog() {
  CRepeatDlg::OnInitDialog();
  if (!m_timeFields || !m_pDoc) return TRUE;
  // A given time of -1 means none was given. The given end also becomes the insert location, so
  // the copies follow directly on the range.
  if (m_givenStart != -1) m_timeFields->SetTicks(0, m_givenStart);
  if (m_givenEnd != -1) {
    m_timeFields->SetTicks(1, m_givenEnd);
    m_timeFields->SetTicks(2, m_givenEnd);
  }
  if (m_givenStart != -1 && m_givenEnd != -1) return TRUE;
  POSITION track = nullptr, block = nullptr;
  CurrentBlock(&track, &block);
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return TRUE;
  // Gives the first tick of the measure that holds a time, or of one `offset` measures later. With
  // measures of 1920 ticks, time 2500 gives 1920 for offset 0 and 3840 for offset 1.
  auto measureStart = [this](int64_t at, int offset, int64_t* out) {
    int measure = 0, beat = 0;
    UINT tick = 0;
    return m_pDoc->TicksToPosition(at, &measure, &beat, &tick, MPTIME_TICKS, 0) &&
           m_pDoc->PositionToTicks(measure + offset, 1, 0, out, MPTIME_TICKS, 0);
  };
  CPtrList selected;
  m_pDoc->CollectSelEvents(track, block, &selected);
  if (selected.IsEmpty()) {
    int now = 0;
    int64_t from = 0, to = 0;
    if (m_pDoc->GetCurrentTime(&now) && measureStart(now, 0, &from) && measureStart(now, 1, &to)) {
      m_timeFields->SetTicks(0, static_cast<int>(from));
      m_timeFields->SetTicks(1, static_cast<int>(to));
      m_timeFields->SetTicks(2, static_cast<int>(to));
    }
    return TRUE;
  }
  int64_t blockStart = 0;
  if (!ReadBlockStart(m_pDoc, track, block, &blockStart)) return TRUE;
  // The list's head sets the proposed start and its tail the end; events between them are not
  // looked at. Event times are relative to the block, hence the added block start.
  tagMPEVENT first{}, last{};
  const BOOL gotFirst =
      m_pDoc->GetEventEx(track, block, static_cast<POSITION>(selected.GetHead()), &first, kAllKinds);
  const BOOL gotLast = m_pDoc->GetEventEx(track, block, static_cast<POSITION>(selected.GetTail()), &last, kAllKinds);
  int64_t from = 0;
  if (gotFirst && measureStart(blockStart + first.time, 0, &from)) m_timeFields->SetTicks(0, static_cast<int>(from));
  if (gotLast) {
    int64_t end = blockStart + last.time, length = 0;
    if (LengthOf(last, &length)) end += length;
    int measure = 0, beat = 0;
    UINT tick = 0;
    // An end inside a beat moves up to the next beat, while one exactly on a beat stays. With
    // beats of 480 ticks, 1000 becomes 1440 and 960 remains 960. If the conversion fails, the
    // exact end is used.
    if (m_pDoc->TicksToPosition(end, &measure, &beat, &tick, MPTIME_TICKS, 0) && tick != 0) {
      int64_t nextBeat = end;
      if (m_pDoc->PositionToTicks(measure, beat + 1, 0, &nextBeat, MPTIME_TICKS, 0)) end = nextBeat;
    }
    m_timeFields->SetTicks(1, static_cast<int>(end));
    m_timeFields->SetTicks(2, static_cast<int>(end));
  }
  ClearEventRecord(&first);
  ClearEventRecord(&last);
  return TRUE;
}

int CEventRepeatDlg::RepeatEvents(int start, int end, int insert) {
  CWaitCursor wait;
  CRepeatRange range{};
  CurrentBlock(&range.track, &range.block);
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return E_FAIL;
  int64_t blockStart = 0;
  if (!ReadBlockStart(m_pDoc, range.track, range.block, &blockStart)) return E_FAIL;
  // Times before the block are pulled to its start. With the block at 1920, 2400 becomes 480 and
  // 960 becomes 0; a range lying wholly before the block thus shrinks to 0..0 and is refused
  // below.
  range.start = std::max<int64_t>(0, start - blockStart);
  range.end = std::max<int64_t>(0, end - blockStart);
  range.insert = std::max<int64_t>(0, insert - blockStart);
  if (range.start == range.end) {
    // The read bracket is closed before the message box, which would otherwise hold it until the
    // user answers.
    read.End();
    return Refuse(IDS_REPEAT_BAD_RANGE);
  }
  CPtrList list;
  m_pDoc->CollectSelEvents(range.track, range.block, &list);
  // Reading must be over here, because both branches go on to open an edit.
  read.End();
  if (list.IsEmpty()) return RepeatRange(range);
  std::vector<POSITION> selected;
  for (POSITION p = list.GetHeadPosition(); p;) selected.push_back(static_cast<POSITION>(list.GetNext(p)));
  return RepeatSelected(selected, range);
}

namespace {
// An event with a length takes part when it overlaps the range, one without when it starts in it.
bool TakesPart(const CRepeatRange& range, const tagMPEVENT& record) {
  int64_t length = 0;
  // The comparisons are strict at the touching edge. For the range 480..960, a note at 240 of
  // length 240 ends at 480 and stays out, while one at 400 of length 100 takes part. A note of
  // length 0 exactly at the range's start stays out.
  return LengthOf(record, &length) ? record.time + length > range.start && record.time < range.end
                                   : range.start <= record.time && record.time < range.end;
}
}  // namespace

int CEventRepeatDlg::InsertCopies(const CRepeatRange& range, const tagMPEVENT& record) {
  if (!TakesPart(range, record)) return 1;
  for (DWORD i = 0; i < m_repeatCount; ++i) {
    tagMPEVENT copy = record;  // shares the source's payload, which stays the source's
    // Each pass moves on by one range length. With the range 480..960 and the insert at 960, an
    // event at 600 is copied to 1080, 1560 and so on. An event that began before the range keeps
    // its lead: one at 400 first lands at 880.
    copy.time = record.time - range.start + range.insert + (range.end - range.start) * static_cast<int64_t>(i);
    if (copy.attach) copy.attach->AddRef();  // the song takes one reference per copy
    if (!m_pDoc->InsertEvent(range.track, range.block, &copy, nullptr, FALSE)) {
      // A failed insertion did not take the reference, so it is given back here.
      if (copy.attach) copy.attach->Release();
      return E_FAIL;
    }
  }
  return 0;
}

int CEventRepeatDlg::CopyAll(const std::vector<tagMPEVENT>& records, const CRepeatRange& range, BOOL clearSelection,
                             UINT noneMessage) {
  BOOL copied = FALSE;
  {
    // The inner scope closes the edit before Refuse can show its message box.
    CDocEdit edit(m_pDoc, m_title);
    if (!edit.IsOpen()) return E_FAIL;
    // The selection goes only when copies are made, so a retry with another range still has it.
    const bool copies =
        std::any_of(records.begin(), records.end(), [&](const tagMPEVENT& r) { return TakesPart(range, r); });
    if (clearSelection && copies) m_pDoc->ClearEventSelection();
    for (const tagMPEVENT& r : records) {
      const int result = InsertCopies(range, r);
      if (result == E_FAIL) return E_FAIL;
      if (result == 0) copied = TRUE;
    }
  }
  return copied ? 0 : Refuse(noneMessage);
}

int CEventRepeatDlg::RepeatSelected(const std::vector<POSITION>& selected, const CRepeatRange& range) {
  std::vector<tagMPEVENT> records;
  {
    CDocAccess read(m_pDoc);
    for (POSITION handle : selected) {
      tagMPEVENT e{};
      // A record that was read passes its payload to the vector; one that failed is cleared at
      // once.
      if (m_pDoc->GetEventEx(range.track, range.block, handle, &e, kAllKinds)) records.push_back(e);
      else ClearEventRecord(&e);
    }
  }
  const int result = CopyAll(records, range, TRUE, IDS_REPEAT_NO_SELECTED);
  ClearAll(records);
  return result;
}

int CEventRepeatDlg::RepeatRange(const CRepeatRange& range) {
  // The events are gathered before anything is inserted, so the walk cannot meet its own copies
  // when the insert location lies inside the block's events.
  std::vector<tagMPEVENT> records;
  {
    CDocAccess read(m_pDoc);
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    if (!m_pDoc->GetFirstEventEx(range.track, range.block, &event, &e, &next, kAllKinds)) {
      ClearEventRecord(&e);
      return E_FAIL;
    }
    // A successful read without an event means an empty block: nothing is gathered, and CopyAll
    // ends with the refusal message.
    bool more = event != nullptr;
    bool first = true;
    while (more) {
      // The walk reuses one record for each event, so what is kept must be a copy with its own
      // payload.
      tagMPEVENT copy{};
      if (CopyEventRecord(e, &copy)) records.push_back(copy);
      else ClearEventRecord(&copy);
      if (first && e.time >= range.end) break;
      first = false;
      more = next && m_pDoc->GetNextEventEx(range.track, range.block, &event, &e, &next, kAllKinds) && event;
    }
    ClearEventRecord(&e);
  }
  const int result = CopyAll(records, range, FALSE, IDS_REPEAT_NO_EVENT);
  ClearAll(records);
  return result;
}
