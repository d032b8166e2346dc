// Key, time signature and clef changes written at a measure: the conductor track's meta events
// and the score data's clef marks of the current staff.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/doc/Lists.h"
#include "interfaces/ScoreData.h"
#include "platform/com/Com.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/window/StaffLayout.h"

using namespace zep::staff;

namespace {

constexpr DWORD kOrdinaryBlock = 2;
constexpr DWORD kAllEvents = 0x203F0FFF;
constexpr UINT IDS_KEY_TIME_EDIT = 59475, IDS_CLEF_EDIT = 59476;

// Passing measure + 1 gives the exclusive end of a measure, which is how the writers below form
// their ranges.
int MeasureStart(CStaffDoc* doc, int measure) {
  int64_t t = 0;
  doc->PositionToTicks(measure, 1, 0, &t, MPTIME_TICKS, 0);
  return static_cast<int>(t);
}

// Only the two owned pointers are cleared. The start and type stay readable afterwards, and
// FirstBlock, DeleteConductorEvents and CurrentBlockIsLink rely on that.
void ReleaseBlock(_MPBLOCKINFO& b) {
  CoTaskMemFree(b.name);
  b.name = nullptr;
  if (b.attach) b.attach->Release();
  b.attach = nullptr;
}

// The first block of a track and its start; none when it cannot be read.
POSITION FirstBlock(CStaffDoc* doc, POSITION track, int* start) {
  POSITION block = nullptr, next = nullptr;
  _MPBLOCKINFO b{};
  const BOOL ok = doc->GetFirstBlock(track, &block, &b, &next, 31);
  ReleaseBlock(b);
  if (start) *start = static_cast<int>(b.start);
  return ok ? block : nullptr;
}

// The bytes start with the meta type and leave out any length. The time counts from the start of
// the block, not of the song. The bytes go into task memory because the record owns its data and
// ClearEventRecord releases it, whether or not the insert succeeded.
BOOL InsertMeta(CStaffDoc* doc, POSITION track, POSITION block, int time, std::initializer_list<BYTE> bytes) {
  tagMPEVENT r{};
  r.kind = MPEVENT_META;
  r.time = time;
  r.format = static_cast<_MPTIME_FORMAT>(MPTIME_TICKS);
  r.length = static_cast<DWORD>(bytes.size());
  r.data = static_cast<BYTE*>(CoTaskMemAlloc(r.length));
  if (!r.data) return FALSE;
  std::memcpy(r.data, bytes.begin(), bytes.size());
  const BOOL ok = doc->InsertEvent(track, block, &r, nullptr, FALSE);
  ClearEventRecord(&r);
  return ok;
}

CString EditName(UINT id) {
  CString name;
  name.LoadString(id);
  return name;
}

}  // namespace

CStaffLayout::KeyTime CStaffLayout::KeyTimeAt(int measure) const {
  KeyTime k;
  k.measure = measure;
  StaffMeasureInfo info{};
  if (m_doc->GetMeasureInfo(measure, &info)) {
    k.numerator = info.numerator;
    k.exponent = info.exponent;
  }
  SignatureSummary key{};
  m_tables.SignatureAt(static_cast<DWORD>(MeasureStart(m_doc, measure)), &key);
  // Keys run from 0 to 14 with 7 for no accidentals, so anything above 14 is shown as 7.
  k.key = key.key <= 14 ? key.key : 7;
  return k;
}

// The entry is compared with what already holds at the measure, and only the parts that differ are
// written. An unchanged entry returns before an edit is opened.
BOOL CStaffLayout::WriteKeyTime(const KeyTime& entered) {
  const KeyTime now = KeyTimeAt(entered.measure);
  const bool meter = entered.numerator != now.numerator || entered.exponent != now.exponent;
  const bool key = entered.key != now.key;
  if (!meter && !key) return FALSE;
  const int start = MeasureStart(m_doc, entered.measure), next = MeasureStart(m_doc, entered.measure + 1);
  CDocEdit edit(m_doc, KeyTimeEditName());
  if (!edit.IsOpen()) return FALSE;
  POSITION conductor = nullptr, after = nullptr;
  _MPTRACKINFO t{};
  const BOOL found = m_doc->GetFirstTrack(&conductor, &t, &after, 31);
  CoTaskMemFree(t.name);
  if (t.attach) t.attach->Release();
  int blockStart = 0;
  const POSITION block = found ? FirstBlock(m_doc, conductor, &blockStart) : nullptr;
  if (!block) return FALSE;
  // The old key events of the measure go before the new one is inserted. Otherwise the new event
  // would be deleted with them, as it lies at the start of the same range.
  if (key) DeleteConductorEvents(conductor, block, start, next, false, true);
  BOOL wrote = FALSE;
  // The accidentals are stored as a signed byte, flats negative: key 4 gives -3, stored as 0xFD,
  // and key 9 gives 2 for two sharps.
  if (key) wrote |= InsertMeta(m_doc, conductor, block, start - blockStart, {0x59, static_cast<BYTE>(entered.key - 7), 0});
  // The denominator travels as a power of two, so 6/8 is written as 6 and 3. The 24 and 8 are MIDI
  // clocks per click and 32nd notes per quarter.
  if (meter)
    wrote |= InsertMeta(m_doc, conductor, block, start - blockStart,
                        {0x58, static_cast<BYTE>(entered.numerator), static_cast<BYTE>(entered.exponent), 24, 8});
  return wrote;
}

// The range is in song time, from inclusive and to exclusive. Positions are gathered first and
// deleted after the walk, so that the walk never continues from an event that is gone.
void CStaffLayout::DeleteConductorEvents(POSITION track, POSITION block, int from, int to, bool meter, bool key) {
  _MPBLOCKINFO b{};
  if (!m_doc->GetBlock(track, block, &b, 31)) return;
  ReleaseBlock(b);
  const int blockStart = static_cast<int>(b.start);
  std::vector<POSITION> doomed;
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT e{};
  for (BOOL ok = m_doc->GetFirstEventEx(track, block, &event, &e, &next, kAllEvents); ok && event;
       ok = next ? m_doc->GetNextEventEx(track, block, &event, &e, &next, kAllEvents) : FALSE) {
    const int time = static_cast<int>(e.time) + blockStart;
    // Ending the walk here relies on the block giving its events in time order. The record is
    // still released before the break.
    const bool stop = time >= to;
    if (!stop && time >= from && e.kind == MPEVENT_META && e.data && e.length > 0 &&
        ((key && e.data[0] == 0x59) || (meter && e.data[0] == 0x58)))
      doomed.push_back(event);
    ClearEventRecord(&e);
    if (stop) break;
  }
  ClearEventRecord(&e);
  for (POSITION p : doomed) m_doc->DeleteEvent(track, block, p);
}

// Every failure answers true as well, so that WriteClef refuses to write whenever the block cannot
// be shown to be an ordinary one.
bool CStaffLayout::CurrentBlockIsLink() const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size()) || !m_curBlock) return true;
  CDocAccess read(m_doc);
  if (!read.IsOpen()) return true;
  _MPBLOCKINFO b{};
  const BOOL ok = m_doc->GetBlock(m_rows[static_cast<size_t>(m_curRow)].track, m_curBlock, &b, 31);
  ReleaseBlock(b);
  return !ok || b.type != kOrdinaryBlock;
}

int CStaffLayout::ClefOfCurrentStave(int measure) const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size()) || m_curStave > 1) return 0;
  DWORD time = 0;
  WORD clefs = 0;
  m_tables.ClefAt(m_rows[static_cast<size_t>(m_curRow)].track, static_cast<DWORD>(MeasureStart(m_doc, measure)), &time,
                  &clefs);
  // Each stave has four bits, the first stave the lowest: with 0x21, stave 0 gives 1 and stave 1
  // gives 2.
  return (clefs >> (4 * m_curStave)) & 0x0F;
}

CString CStaffLayout::ClefEditName() { return EditName(IDS_CLEF_EDIT); }
CString CStaffLayout::KeyTimeEditName() { return EditName(IDS_KEY_TIME_EDIT); }

// Returns the id of a message to show, or 0 for none. A 0 does not prove that a clef was written,
// since a missing current block or an edit that did not open gives it too.
UINT CStaffLayout::WriteClef(int measure, int clef) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return IDS_SELECT_TRACK;
  if (!m_curBlock) return 0;
  if (CurrentBlockIsLink()) return IDS_EDIT_LINK_BLOCK;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  POSITION first = nullptr;
  {
    // The scope ends the read access before the edit is opened below.
    CDocAccess read(m_doc);
    if (!read.IsOpen() || !(first = FirstBlock(m_doc, track, nullptr))) return 0;
  }
  const int start = MeasureStart(m_doc, measure), next = MeasureStart(m_doc, measure + 1);
  CDocEdit edit(m_doc, ClefEditName());
  if (!edit.IsOpen()) return 0;
  const int stave = m_curStave + 1;
  // Clearing the measure first keeps a repeated entry from piling up clefs on the stave.
  RemoveClefMarks(track, start, next, stave);
  SCOREMARKRECORD mark{};
  // Kinds 45 to 48 are the same range RemoveClefMarks looks for, so the two must change together.
  // Clef 2 becomes 47, and values outside 0 to 3 are clamped.
  mark.kind = static_cast<BYTE>(45 + std::clamp(clef, 0, 3));
  mark.display1 = static_cast<BYTE>(stave);
  mark.time = start;
  m_doc->AddScoreMark(track, first, mark, nullptr);
  return 0;
}

// The walk only names the marks as targets; ClearScoreTargetObjects then deletes them together.
// Every way out of the loop is a break, so an edit that was begun is always ended.
void CStaffLayout::RemoveClefMarks(POSITION track, int from, int to, int staveNumber) {
  if (!m_doc->BeginScoreEdit()) return;
  POSITION pos = nullptr;
  if (m_doc->GetScoreMarkList(track, &pos)) {
    while (pos) {
      int entry = -1;
      if (!m_doc->FindScoreMark(track, pos, &entry)) break;
      int entryTime = 0;
      m_doc->GetScoreBlockTime(entry, &entryTime);
      // Entries are taken to come in time order, so the first one at or past the end finishes the
      // search.
      if (entryTime >= to) break;
      SCOREMARKRECORD r{};
      if (m_doc->HasScoreData(entry) && m_doc->GetScoreMark(entry, 0, &r)) {
        const int time = entryTime + r.time;
        if (r.display1 == staveNumber && r.kind >= 45 && r.kind <= 48 && time >= from && time < to) {
          POSITION block = nullptr;
          m_doc->GetScoreEntryValue(entry, &block);
          NOTEDATA target{};
          target.mode = 2;  // a mark
          m_doc->AddScoreEditTarget(track, block, nullptr, entry, 0, target);
        }
        CoTaskMemFree(r.text);
      }
      if (!m_doc->NextScoreMark(track, &pos)) break;
    }
  }
  m_doc->ClearScoreTargetObjects();
  m_doc->EndScoreEdit();
}
