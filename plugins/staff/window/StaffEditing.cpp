// What lies under the pointer on the staff pane, and the pen's note entry.
#include <algorithm>

#include "framework/doc/Lists.h"
#include "platform/afx/String.h"
#include "platform/com/Com.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/window/StaffLayout.h"

using namespace zep::staff;

namespace {
constexpr int kSharpOrder[7] = {5, 0, 7, 2, 9, 4, 11};
constexpr int kWhiteKeys[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr DWORD kOrdinaryBlock = 2;
int Clamp127(int n) { return std::clamp(n, 0, 127); }
}  // namespace

int CStaffLayout::RowAtY(int y) const {
  const int ls = LineSpace();
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const int top = StaffTop(static_cast<int>(i)) - m_scrollY;
    const int bottom = top + (StaffHeight(*m_rows[i].setting) - 4) * ls + 12 * ls;
    if (y >= top - 10 * ls && y < bottom) return static_cast<int>(i);
  }
  return -1;
}

int CStaffLayout::StepAtPoint(int x, int y, bool raw) const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return 0;
  const CStaffSetting& s = *m_rows[static_cast<size_t>(m_curRow)].setting;
  const int l = LineSpace(), staveSpace = static_cast<int>(s.m_value23 & 0xFF);
  int g = y + m_scrollY + 15 * l - StaffTop(m_curRow);
  if (s.StaffKind() == 3) {
    g -= l * (staveSpace - 2);
  } else {
    g -= l * (staveSpace - 2) * std::clamp(m_curStave, 0, 2);
    if (s.StaffKind() != 2 && !raw) {
      DWORD at = 0;
      WORD clefs = 0;
      const int time = MeasureStartAt(XToTime(x + m_scrollX));
      m_tables.ClefAt(m_rows[static_cast<size_t>(m_curRow)].track, static_cast<DWORD>(time), &at, &clefs);
      const int stave = std::clamp(m_curStave, 0, 2), clef = (clefs >> (4 * stave)) & 0x0F;
      static const int kShift[3][4] = {{0, 6, 3, 4}, {-6, 0, -3, -2}, {-12, -6, -9, -8}};
      if (clef <= 3) g += kShift[stave][clef] * l;
    }
  }
  if (g < 0) return 0;
  const int half = l / 2;
  const int q = g / half, r = g - q * half;
  const int u = r < l / 4 ? q - 1 : q;
  return g - half * u > (3 * l) / 4 ? u + 1 : u;
}

int CStaffLayout::NaturalNoteOfStep(int step) {
  if (step < 0) return 127;
  // Staff position 74 - step: 7 per octave, middle C (60) at 35.
  const int p = 74 - step;
  if (p < 0) return 0;
  return Clamp127(12 * (p / 7) + kWhiteKeys[p % 7]);
}

int CStaffLayout::KeyAccidentalOf(int note, int time) const {
  SignatureSummary key{};
  m_tables.SignatureAt(static_cast<DWORD>(std::max(0, time)), &key);
  if (key.key > 14) return 0;
  const int pc = ((note % 12) + 12) % 12;
  if (key.key > 7) {
    for (int i = 0; i < key.key - 7; ++i)
      if (kSharpOrder[i] == pc) return 1;
  } else if (key.key < 7) {
    for (int i = 0; i < 7 - key.key; ++i)
      if (kSharpOrder[6 - i] == pc) return -1;
  }
  return 0;
}

int CStaffLayout::PitchAtPointInKey(int x, int y) const {
  const int n = PitchAtPoint(x, y);
  const int t = XToTime(std::max(0, x + m_scrollX));
  return Clamp127(n + KeyAccidentalOf(n, t));
}

int CStaffLayout::PenPitchAtPoint(int x, int y, int accidental) const {
  const int p = PitchAtPoint(x, y);
  const int t = XToTime(std::max(0, x + m_scrollX));
  const int a = KeyAccidentalOf(p, t);
  switch (accidental) {
    case 0: return Clamp127(p + 1 + a);
    case 1: return p;
    case 2: return Clamp127(p - 1 + a);
    default: return Clamp127(p + a);
  }
}

POSITION CStaffLayout::BlockAt(int time, _MPBLOCKINFO* info) const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return nullptr;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  auto release = [](_MPBLOCKINFO& b) {
    CoTaskMemFree(b.name);
    b.name = nullptr;
    if (b.attach) b.attach->Release();
    b.attach = nullptr;
  };
  if (m_curBlock) {
    _MPBLOCKINFO b{};
    const BOOL ok = m_doc->GetBlock(track, m_curBlock, &b, 31);
    release(b);
    if (ok && time >= b.start && time < b.end) {
      *info = b;
      return m_curBlock;
    }
  }
  POSITION block = nullptr, next = nullptr, found = nullptr;
  _MPBLOCKINFO b{};
  for (BOOL ok = m_doc->GetFirstBlock(track, &block, &b, &next, 31); ok && block;
       ok = next ? m_doc->GetNextBlock(track, &block, &b, &next, 31) : FALSE) {
    release(b);
    if (!found && time >= b.start && time < b.end) {
      found = block;
      *info = b;
    }
  }
  release(b);
  return found;
}

UINT CStaffLayout::InsertNoteAt(int x, int y, int length, int velocity, int accidental, POSITION* inserted) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return IDS_SELECT_TRACK;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  if (x + m_scrollX < 0) return IDS_OUT_OF_BLOCK;
  const int time = XToTime(x + m_scrollX);
  _MPBLOCKINFO info{};
  const POSITION block = BlockAt(time, &info);
  if (!block || time < info.start) return IDS_OUT_OF_BLOCK;
  if (info.type != kOrdinaryBlock) return IDS_EDIT_LINK_BLOCK;
  const int note = PenPitchAtPoint(x, y, accidental);
  _MPTRACKINFO t{};
  const BOOL readTrack = m_doc->GetTrack(track, &t, 31);
  CoTaskMemFree(t.name);
  if (t.attach) t.attach->Release();
  CString name;
  if (!name.LoadString(IDS_INSERT_EVENT)) name = "Insert Event";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen()) return IDS_INSERT_EVENT;
  tagMPEVENT rec{};
  rec.kind = MPEVENT_NOTE;
  rec.flags = 4;
  rec.channel = readTrack && t.channel <= 15 ? t.channel : 0;
  rec.time = time;
  rec.format = static_cast<_MPTIME_FORMAT>(MPTIME_TICKS);
  rec.duration = static_cast<DWORD>(std::max(1, length));
  rec.bytes[0] = static_cast<BYTE>(note);
  rec.bytes[1] = static_cast<BYTE>(std::clamp(velocity, 1, 127));
  rec.bytes[2] = 64;
  ScoreAttachRecord attach{};
  attach.item = -1;
  POSITION event = nullptr;
  const BOOL ok = m_doc->InsertEventWithAttachment(track, block, &event, &rec, attach);
  ClearEventRecord(&rec);
  if (!ok) return IDS_INSERT_EVENT;
  if (inserted) *inserted = event;
  return 0;
}

void CStaffLayout::SyncSelection() {
  m_selection.clear();
  for (POSITION p = m_doc->RebuildEventSelection(); p;) {
    POSITION track = nullptr, block = nullptr;
    CSelEventMap* map = nullptr;
    m_doc->GetNextSelBlockMap(p, &track, &block, &map);
    if (!map) continue;
    for (POSITION m = map->GetStartPosition(); m;) {
      void* key = nullptr;
      void* value = nullptr;
      map->GetNextAssoc(m, key, value);
      m_selection.push_back({block, static_cast<POSITION>(key), -1, -1});
    }
  }
}

CSymHead* CStaffLayout::HeadAt(int x, int y) {
  for (Row& row : m_rows)
    if (row.line)
      if (CSymBase* hit = row.line->SymbolAt(x, y))
        if (CSymHead* h = hit->AsHead()) return h;
  return nullptr;
}
