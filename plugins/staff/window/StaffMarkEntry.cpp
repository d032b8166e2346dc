// Marks entered with the pen: the palette's mark kinds placed on the current staff, their spans
// dragged out from the press to the release, and the text-bearing ones written in their dialogs.
#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/doc/Lists.h"
#include "framework/view/PaneTracker.h"
#include "interfaces/ScoreData.h"
#include "platform/com/Com.h"
#include "plugins/staff/dialogs/MarkTextDlgs.h"
#include "plugins/staff/dialogs/RepeatDlgs.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffInput.h"
#include "plugins/staff/window/StaffEditWnd.h"
#include "plugins/staff/window/TrackNotes.h"

using namespace zep::staff;

namespace {
// Both insert paths refuse a block of any other type with IDS_EDIT_LINK_BLOCK.
constexpr DWORD kOrdinaryBlock = 2;

// Frees only what the block info owns and nulls it, so a second call does nothing. The plain
// fields survive, which is why callers may still read start and type afterwards.
void ReleaseInfo(_MPBLOCKINFO& b) {
  CoTaskMemFree(b.name);
  b.name = nullptr;
  if (b.attach) b.attach->Release();
  b.attach = nullptr;
}

CString InsertEventName() {
  CString name;
  if (!name.LoadString(IDS_INSERT_EVENT)) name = "Insert Event";
  return name;
}

// Rehearsal, tempo and tempo-change marks belong to the conductor track.
bool ConductorKind(int kind) { return kind == 25 || kind == 43 || kind == 44; }
}  // namespace

// Kinds that use both the press and the release point; the rest are placed at the release alone.
// PaletteMarkSpan has a length rule for the same kinds, so the two lists must change together: a
// kind added only here would be stored with length 1.
BOOL CStaffEditWnd::IsSpanMark(int kind) {
  return (kind >= 0 && kind <= 4) || (kind >= 17 && kind <= 21) || kind == 26 || kind == 35 || kind == 36;
}

// These kinds go through a dialog and InsertRecordMark instead of InsertPaletteMark. ConductorKind
// picks out three of them, which then leave the current staff's track.
BOOL CStaffEditWnd::IsTextMark(int kind) { return kind == 23 || kind == 24 || kind == 25 || kind == 43 || kind == 44; }

// Works out where a mark is stored and how long it is, from the measure, beat and meter at its
// start. On FALSE neither output has been written.
BOOL CStaffLayout::PaletteMarkSpan(int kind, int start, int end, int* storedStart, int* length) const {
  int measure = 1, beat = 1;
  UINT tick = 0;
  int64_t measureStart = 0, beatStart = 0;
  if (!m_doc->TicksToPosition(std::max(0, start), &measure, &beat, &tick, MPTIME_TICKS, 0) ||
      !m_doc->PositionToTicks(measure, 1, 0, &measureStart, MPTIME_TICKS, 0) ||
      !m_doc->PositionToTicks(measure, beat, 0, &beatStart, MPTIME_TICKS, 0))
    return FALSE;
  MPMETER meter{};
  if (!m_doc->GetMeterEx(start, &meter) || meter.ticksPerBeat == 0) return FALSE;
  const int beatTicks = static_cast<int>(meter.ticksPerBeat);
  const int measureTicks = static_cast<int>(meter.numerator) * beatTicks;
  // A release before the start counts as no drag. Marks without a span arrive with end 0 and also
  // come out as 0 here.
  const int span = std::max(0, end - start);
  int l = 1;
  // Short drags are widened to a minimum. With 480 ticks per beat, a drag of 100 gives 479 for
  // kinds 0 to 4, and one of 50 gives 119 for kind 17. Kinds 26, 35 and 36 get the full 480, and
  // longer drags keep their own length.
  if ((kind >= 0 && kind <= 4) || (kind >= 18 && kind <= 21)) l = span < beatTicks ? beatTicks - 1 : span;
  else if (kind == 17) l = span < beatTicks / 4 ? beatTicks / 4 - 1 : span;
  else if (kind == 26 || kind == 35 || kind == 36) l = span <= beatTicks ? beatTicks : span;
  *length = std::max(1, l);
  // The partial repeats ignore the exact point and stand one tick before a boundary. In 4/4 with
  // 480 ticks per beat, kind 37 lands 239 ticks into the beat, 38 at 479, 39 at 959 ticks into the
  // measure, and 40 and 41 at 1919.
  switch (kind) {
    case 37: *storedStart = static_cast<int>(beatStart) + beatTicks / 2 - 1; break;
    case 38: *storedStart = static_cast<int>(beatStart) + beatTicks - 1; break;
    case 39: *storedStart = static_cast<int>(measureStart) + measureTicks / 2 - 1; break;
    case 40:
    case 41: *storedStart = static_cast<int>(measureStart) + measureTicks - 1; break;
    default: *storedStart = start;
  }
  return TRUE;
}

// Returns 0 on success, but also when the kind is out of range or the position cannot be worked
// out; other results are string ids for the refusal. The checks come before the edit is opened, so
// a refused mark opens none here.
UINT CStaffLayout::InsertPaletteMark(int kind, int note, int value, int start, int end, BOOL shift, int channel,
                                     bool expand) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return IDS_SELECT_TRACK;
  if (kind < 0 || kind > 48) return 0;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  _MPBLOCKINFO info{};
  const POSITION block = start >= 0 ? BlockAt(start, &info) : nullptr;
  ReleaseInfo(info);
  if (!block || start < info.start) return IDS_OUT_OF_BLOCK;
  if (info.type != kOrdinaryBlock) return IDS_EDIT_LINK_BLOCK;
  int stored = start, length = 1;
  if (!PaletteMarkSpan(kind, start, end, &stored, &length)) return 0;
  SCOREMARKRECORD r{};
  r.kind = static_cast<BYTE>(kind);
  r.value1 = static_cast<BYTE>(std::clamp(note, 0, 127));
  // Only kind 17 has a second pitch, taken at the right end of its drag.
  r.value2 = kind == 17 ? static_cast<BYTE>(std::clamp(value, 0, 127)) : 0;
  r.time = stored;
  r.length = static_cast<DWORD>(length);
  r.markWord = shift ? 1 : 0;
  r.channel = static_cast<DWORD>(std::max(0, channel));
  // The stave is counted from 0 in the layout and from 1 in the record.
  r.display1 = static_cast<BYTE>(m_curStave + 1);
  CDocEdit edit(m_doc, InsertEventName());
  if (!edit.IsOpen() || !m_doc->AddScoreMark(track, block, r, nullptr)) return IDS_INSERT_EVENT;
  // A partial repeat entered without Shift is made into song data at once, in the same step.
  if (kind >= 37 && kind <= 41 && !shift && expand) UpdateRepeatMarks();
  return 0;
}

// Takes ownership of record->text on every path: a refusal frees it, otherwise the score data
// receives it. Either way the pointer is null on return, so the caller must not free or reuse the
// text.
UINT CStaffLayout::InsertRecordMark(SCOREMARKRECORD* record, const BYTE* extra) {
  auto refuse = [&](UINT id) {
    CoTaskMemFree(record->text);
    record->text = nullptr;
    return id;
  };
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return refuse(IDS_SELECT_TRACK);
  POSITION track = m_rows[static_cast<size_t>(m_curRow)].track, block = nullptr;
  _MPBLOCKINFO info{};
  // The current staff needs an ordinary block at this time even for conductor kinds, although
  // those are then stored elsewhere.
  block = record->time >= 0 ? BlockAt(record->time, &info) : nullptr;
  ReleaseInfo(info);
  if (!block || record->time < info.start) return refuse(IDS_OUT_OF_BLOCK);
  if (info.type != kOrdinaryBlock) return refuse(IDS_EDIT_LINK_BLOCK);
  CDocEdit edit(m_doc, InsertEventName());
  if (!edit.IsOpen()) return refuse(IDS_INSERT_EVENT);
  // The mark is redirected to the first track's first block. Its time stays as it was and is not
  // compared with that block's start.
  if (ConductorKind(record->kind)) {
    POSITION after = nullptr, next = nullptr;
    _MPTRACKINFO t{};
    const BOOL found = m_doc->GetFirstTrack(&track, &t, &after, 31);
    CoTaskMemFree(t.name);
    if (t.attach) t.attach->Release();
    block = nullptr;
    _MPBLOCKINFO first{};
    if (!found || !m_doc->GetFirstBlock(track, &block, &first, &next, 31)) block = nullptr;
    ReleaseInfo(first);
    if (!block) return refuse(0);
  }
  // The score data takes the text over, also when it refuses the mark.
  const SCOREMARKRECORD r = *record;
  // Cleared before the call, with the copy in r carrying the pointer, so that the text has one
  // owner.
  record->text = nullptr;
  return m_doc->AddScoreMark(track, block, r, extra) ? 0 : IDS_INSERT_EVENT;
}

// Turns a pen stroke into one undo step: positions and pitches are read first, then any dialog
// runs, then the edit opens.
BOOL CStaffEditWnd::EnterPaletteMark(int kind, CPoint press, CPoint release, BOOL shift) {
  // The layout's lookups must use the pane's current scroll position, or points would map to the
  // wrong time and pitch.
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  const bool span = IsSpanMark(kind);
  // A span runs from the left one of the two points, whichever way it was dragged.
  const CPoint left = span && release.x < press.x ? release : press, right = span && release.x < press.x ? press : release;
  const CPoint at = span ? left : release;
  if (at.x + m_originX < 0) return Edited(IDS_OUT_OF_BLOCK);
  int channel = 0, note = 0, second = 0, start = 0, end = 0;
  {
    // The read access ends with this scope, before a dialog or an edit can start.
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return FALSE;
    start = EntryTime(at.x, false);
    // An entry end already held by the cursor takes precedence over the time under the right
    // point.
    end = !span ? 0 : m_cursorEntryEnd >= 0 ? m_cursorEntryEnd : m_layout.XToTime(std::max<LONG>(0, right.x + m_originX));
    note = std::min(127, m_layout.PitchAtPoint(at.x, at.y));
    second = kind == 17 ? std::min(127, m_layout.PitchAtPoint(right.x, right.y)) : 0;
    channel = m_layout.EntryChannel(GetRowTrack(m_layout.m_curRow));
  }
  DeselectAll();
  if (IsTextMark(kind)) {
    // The text is asked for before the step opens, so that no dialog waits inside an open edit;
    // the mark and the update after it are then one step.
    SCOREMARKRECORD r{};
    if (!AskTextMark(kind, at.x, at.y, start, channel, shift, &r)) {
      InvalidatePane();
      return FALSE;
    }
    return EditInOneStep(InsertEventName(), [&] { return m_layout.InsertRecordMark(&r, r.extra); });
  }
  return EditInOneStep(InsertEventName(),
                       [&] { return m_layout.InsertPaletteMark(kind, note, second, start, end, shift, channel); });
}

// The dialog fills the record first; pitch, time, channel and stave are added only once it is
// accepted. If the document cannot be read, the pitch stays 0.
BOOL CStaffEditWnd::AskTextMark(int kind, int x, int y, int time, int channel, BOOL shift, SCOREMARKRECORD* r) {
  int note = 0;
  {
    CDocAccess read(m_pDoc);
    if (read.IsOpen()) note = std::min(127, m_layout.PitchAtPoint(x, y));
  }
  *r = SCOREMARKRECORD{};
  LOGFONT font{};
  if (!RunMarkTextDialog(r, &font, kind, x, y, CString(), FALSE)) return FALSE;
  r->value1 = static_cast<BYTE>(std::max(0, note));
  r->time = time;
  r->channel = static_cast<DWORD>(std::max(0, channel));
  r->display1 = static_cast<BYTE>(m_layout.m_curStave + 1);
  if (kind == 44) r->markWord = shift ? 1 : 0;
  // The font travels in the record's extra bytes, cut to whichever of the two is smaller so the
  // copy cannot overrun.
  std::memcpy(r->extra, &font, std::min(sizeof font, sizeof r->extra));
  return TRUE;
}

// Stores the sign as an eight-byte sequencer-specific meta event in the first track's first block,
// whichever staff is current.
UINT CStaffLayout::InsertConductorMark(int detail, int note, int time, BYTE value1, BYTE value2) {
  if (detail < 0 || detail > 16) return 0;
  if (time < 0) return IDS_OUT_OF_BLOCK;
  CDocEdit edit(m_doc, InsertEventName());
  if (!edit.IsOpen()) return IDS_INSERT_EVENT;
  POSITION track = nullptr, block = nullptr, next = nullptr;
  _MPTRACKINFO t{};
  const BOOL found = m_doc->GetFirstTrack(&track, &t, &next, 31);
  CoTaskMemFree(t.name);
  if (t.attach) t.attach->Release();
  _MPBLOCKINFO first{};
  if (!found || !m_doc->GetFirstBlock(track, &block, &first, &next, 31)) block = nullptr;
  const int64_t blockStart = first.start;
  ReleaseInfo(first);
  if (!block) return IDS_INSERT_EVENT;
  // Repeat signs, endings and their counts stand at the start of their measure.
  int64_t at = time;
  // Details 3 to 9 keep the exact time; the others move back to their measure. In 4/4 with 480
  // ticks per beat, 2500 becomes 1920.
  if (!((detail >= 3 && detail <= 9) || detail >= 17)) {
    int measure = 1, beat = 1;
    UINT tick = 0;
    if (!m_doc->TicksToPosition(time, &measure, &beat, &tick, MPTIME_TICKS, 0) ||
        !m_doc->PositionToTicks(measure, 1, 0, &at, MPTIME_TICKS, 0))
      return 0;
  }
  // Tested after the move to the measure start, which can leave the block: with a block starting
  // at 960, a time of 1000 moves to 0 and is refused.
  if (at < blockStart) return IDS_OUT_OF_BLOCK;
  tagMPEVENT rec{};
  rec.kind = MPEVENT_META;
  rec.time = at;
  rec.format = static_cast<_MPTIME_FORMAT>(MPTIME_TICKS);
  rec.length = 8;
  rec.data = static_cast<BYTE*>(CoTaskMemAlloc(rec.length));
  if (!rec.data) return IDS_INSERT_EVENT;
  // The detail sits in byte 4, the pitch in byte 5 and the two dialog values in bytes 6 and 7.
  const BYTE bytes[8] = {0x7F, SEQSPEC_MAKER_ID, 0x00, 0x02, static_cast<BYTE>(detail),
                         static_cast<BYTE>(std::clamp(note, 0, 127)), value1, value2};
  std::memcpy(rec.data, bytes, sizeof bytes);
  ScoreAttachRecord attach{};
  attach.item = -1;
  POSITION event = nullptr;
  const BOOL ok = m_doc->InsertEventWithAttachment(track, block, &event, &rec, attach);
  ClearEventRecord(&rec);
  return ok ? 0 : IDS_INSERT_EVENT;
}

// Moves notes by the length that the index stands for; an index without a positive length changes
// nothing and returns 0.
UINT CStaffLayout::ShiftFrom(int time, int index) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return IDS_SELECT_TRACK;
  const int ticks = NoteLengthOfIndex(index, m_tpq);
  if (ticks <= 0) return 0;
  CString name;
  if (!name.LoadString(IDS_EVENT_CHANGE)) name = "Event change";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen()) return IDS_EVENT_CHANGE;
  // The move acts on the selection, so this must come first. It also replaces the user's own
  // selection.
  SelectNotes(2, std::max(0, time));
  MoveSelectedNotes(ticks, 0);
  return 0;
}

// The dialogs run before DeselectAll and the edit, so cancelling keeps the selection and leaves no
// undo step.
BOOL CStaffEditWnd::EnterConductorMark(int detail, CPoint release) {
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  if (release.x + m_originX < 0) return Edited(IDS_OUT_OF_BLOCK);
  int time = 0, note = 0;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return FALSE;
    time = EntryTime(release.x, true);
    note = std::min(127, m_layout.PitchAtPoint(release.x, release.y));
  }
  BYTE value1 = 0, value2 = 0;
  if (detail == 0 || detail == 2 || (detail >= 12 && detail <= 14)) {
    // A repeat's number of passes, or the measures a measure-repeat sign covers.
    const bool passes = detail == 0 || detail == 2;
    CRepeatCountDlg dlg(this);
    dlg.m_strLabel.LoadString(passes ? IDS_REPEAT_NUMBER : IDS_REPEAT_MEASURE);
    dlg.m_nMinimum = dlg.m_nCount = passes ? 2 : 1;
    if (dlg.DoModal() != IDOK) {
      InvalidatePane();
      return FALSE;
    }
    // Stored as the excess over the minimum: four passes give 2, and one measure gives 0.
    value1 = static_cast<BYTE>(dlg.m_nCount - dlg.m_nMinimum);
  } else if (detail == 15 || detail == 16) {
    // An ending bracket: the passes it is played on, and for 16 its count of measures.
    CRepeatEndingDlg dlg(this);
    dlg.m_endings = 1;
    dlg.m_nCount = 1;
    dlg.m_nMinimum = detail == 15 ? 0 : 1;
    // An ending with none of its seven pass bits set is treated as a cancel.
    if (dlg.DoModal() != IDOK || (dlg.m_endings & 0x7F) == 0) {
      InvalidatePane();
      return FALSE;
    }
    value1 = static_cast<BYTE>(dlg.m_endings & 0x7F);
    value2 = detail == 16 ? static_cast<BYTE>(dlg.m_nCount) : 0;
  }
  DeselectAll();
  return EditInOneStep(InsertEventName(),
                       [&] { return m_layout.InsertConductorMark(detail, note, time, value1, value2); });
}

// Here detail is a note-length index, not a sign. A point left of the content counts as its left
// edge instead of being refused.
BOOL CStaffEditWnd::ShiftFromPoint(int detail, int x) {
  m_layout.m_scrollX = m_originX;
  m_layout.m_scrollY = m_originY;
  int time = 0;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return FALSE;
    time = SnapToGrid(m_layout.XToTime(std::max<LONG>(0, x + m_originX)));
  }
  return EditInOneStep(zep::staff::UndoNameOf(IDS_EVENT_CHANGE, "Event change"),
                       [&] { return m_layout.ShiftFrom(time, detail); });
}
