// What lies under the pointer on the staff pane, and the pen's note entry.
#include <algorithm>
#include <functional>
#include <set>
#include <tuple>
#include <string>
#include <climits>
#include <cstdint>

#include "framework/doc/Lists.h"
#include "framework/view/EditCmd.h"
#include "framework/view/EventTransform.h"
#include "platform/afx/String.h"
#include "platform/com/Com.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/window/StaffLayout.h"
#include "plugins/staff/window/TrackNotes.h"

using namespace zep::staff;

namespace {
constexpr BYTE kPercussionStaff = 2, kTabStaffKind = 3;
}  // namespace

namespace {
constexpr int kSharpOrder[7] = {5, 0, 7, 2, 9, 4, 11};
constexpr int kWhiteKeys[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr DWORD kOrdinaryBlock = 2, kLinkBlock = 4;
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
    if (!raw) g += ClefShift(XToTime(x + m_scrollX)) * l;
  }
  if (g < 0) return 0;
  const int half = l / 2;
  const int q = g / half, r = g - q * half;
  const int u = r < l / 4 ? q - 1 : q;
  return g - half * u > (3 * l) / 4 ? u + 1 : u;
}

int CStaffLayout::ClefShift(int time) const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return 0;
  const CStaffSetting& s = *m_rows[static_cast<size_t>(m_curRow)].setting;
  if (s.StaffKind() == 2 || s.StaffKind() == 3) return 0;
  DWORD at = 0;
  WORD clefs = 0;
  m_tables.ClefAt(m_rows[static_cast<size_t>(m_curRow)].track, static_cast<DWORD>(MeasureStartAt(time)), &at, &clefs);
  const int stave = std::clamp(m_curStave, 0, 2), clef = (clefs >> (4 * stave)) & 0x0F;
  static const int kShift[3][4] = {{0, 6, 3, 4}, {-6, 0, -3, -2}, {-12, -6, -9, -8}};
  return clef <= 3 ? kShift[stave][clef] : 0;
}

namespace {
int StepOfNote(int note);
}  // namespace

int CStaffLayout::RawStepOfNote(int note, int time) const {
  return std::max(0, StepOfNote(std::clamp(note, 0, 127)) - 2 * ClefShift(time));
}

int CStaffLayout::NaturalNoteOfStep(int step) {
  if (step < 0) return 127;
  // Staff position 74 - step: 7 per octave, middle C (60) at 35.
  const int p = 74 - step;
  if (p < 0) return 0;
  return Clamp127(12 * (p / 7) + kWhiteKeys[p % 7]);
}

int CStaffLayout::KeyAccidentalOf(int note, int time, int transposition) const {
  SignatureSummary key{};
  m_tables.SignatureAt(static_cast<DWORD>(std::max(0, time)), &key);
  if (key.key > 14) return 0;
  key.key = static_cast<BYTE>(TransposeKeyCode(key.key, transposition));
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

int CStaffLayout::OctaveShiftAt(int time) const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return 0;
  const Row& row = m_rows[static_cast<size_t>(m_curRow)];
  return row.line ? row.line->m_marks.OctaveShiftAt(time, std::clamp(m_curStave, 0, 2)) : 0;
}

int CStaffLayout::PitchAtPointInKey(int x, int y) const {
  const int n = PitchAtPoint(x, y);
  const int t = XToTime(std::max(0, x + m_scrollX));
  // Under an octave line a note is written an octave from where it sounds, on a transposing
  // staff by its transposition, in the key it shows.
  const int shift = TransposedKey(-1, nullptr, false);
  return Clamp127(Clamp127(n + KeyAccidentalOf(n, t, shift)) - OctaveShiftAt(t) - shift);
}

int CStaffLayout::PenPitchAtPoint(int x, int y, int accidental) const {
  const int p = PitchAtPoint(x, y);
  int t = XToTime(std::max(0, x + m_scrollX));
  if (m_snapTime) t = m_snapTime(t);
  const int shift = TransposedKey(-1, nullptr, false);
  const int a = KeyAccidentalOf(p, t, shift);
  const int n = Clamp127(p - shift - OctaveShiftAt(t));
  switch (accidental) {
    case 0: return Clamp127(n + 1 + a);
    case 1: return n;
    case 2: return Clamp127(n - 1 + a);
    default: return Clamp127(n + a);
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
  if (x + m_scrollX < 0) return IDS_OUT_OF_BLOCK;
  return InsertNote(XToTime(x + m_scrollX), PenPitchAtPoint(x, y, accidental), length, velocity, inserted);
}

int CStaffLayout::NoteOfStepInKey(int step, int time, int transposition) const {
  const int n = NaturalNoteOfStep(step);
  return Clamp127(n + KeyAccidentalOf(n, time, transposition) - transposition);
}

int CStaffLayout::StaveChannel() const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return -1;
  const CStaffSetting& s = *m_rows[static_cast<size_t>(m_curRow)].setting;
  if (s.StaffKind() != 1 && s.StaffKind() != 4) return -1;
  const int channel = s.m_group1[std::clamp(m_curStave, 0, s.StaffKind() == 1 ? 1 : 2)];
  return channel <= 15 ? channel : -1;
}

int CStaffLayout::EntryChannel(POSITION track) const {
  _MPTRACKINFO t{};
  const BOOL read = track && m_doc->GetTrack(track, &t, 31);
  CoTaskMemFree(t.name);
  if (t.attach) t.attach->Release();
  if (read && t.channel <= 15) return static_cast<int>(t.channel);
  const int picked = m_pickedChannel ? m_pickedChannel() : 0;
  return picked >= 0 && picked <= 15 ? picked : 0;
}

UINT CStaffLayout::InsertNote(int time, int note, int length, int velocity, POSITION* inserted, int channel) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return IDS_SELECT_TRACK;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  _MPBLOCKINFO info{};
  const POSITION block = time >= 0 ? BlockAt(time, &info) : nullptr;
  if (!block || time < info.start) return IDS_OUT_OF_BLOCK;
  if (info.type != kOrdinaryBlock) return IDS_EDIT_LINK_BLOCK;
  CString name;
  if (!name.LoadString(IDS_INSERT_EVENT)) name = "Insert Event";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen()) return IDS_INSERT_EVENT;
  tagMPEVENT rec{};
  rec.kind = MPEVENT_NOTE;
  rec.flags = 4;
  // A staff split by channel enters on its current stave's channel.
  if (channel < 0 || channel > 15) channel = StaveChannel();
  rec.channel = static_cast<DWORD>(channel >= 0 && channel <= 15 ? channel : EntryChannel(track));
  rec.time = time;
  rec.format = static_cast<_MPTIME_FORMAT>(MPTIME_TICKS);
  rec.duration = static_cast<DWORD>(std::max(1, length));
  rec.bytes[0] = static_cast<BYTE>(Clamp127(note));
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

UINT CStaffLayout::InsertGraceNote(int detail, int time, int note, int gate, int velocity, int channel) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return IDS_SELECT_TRACK;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  _MPBLOCKINFO info{};
  const POSITION block = time >= 0 ? BlockAt(time, &info) : nullptr;
  CoTaskMemFree(info.name);
  info.name = nullptr;
  if (info.attach) info.attach->Release();
  if (!block || time < info.start) return IDS_OUT_OF_BLOCK;
  if (info.type != kOrdinaryBlock) return IDS_EDIT_LINK_BLOCK;
  // A quarter, an eighth for details 2 and 3, else a sixteenth, cut to the gate's percentage.
  const int q = m_tpq > 0 ? m_tpq : 480;
  const int base = detail == 1 ? q : detail == 2 || detail == 3 ? q / 2 : q / 4;
  GRACEDATA g{};
  g.graceKind = static_cast<BYTE>(detail);
  g.time = time;
  g.length = static_cast<DWORD>(std::max<int64_t>(1, int64_t{base} * std::clamp(gate, 0, 255) / 100));
  g.pitch = static_cast<BYTE>(Clamp127(note));
  g.velocity = static_cast<BYTE>(std::clamp(velocity, 1, 127));
  if (channel < 0 || channel > 15) channel = StaveChannel();
  g.channel = static_cast<DWORD>(channel >= 0 && channel <= 15 ? channel : EntryChannel(track));
  CString name;
  if (!name.LoadString(IDS_INSERT_EVENT)) name = "Insert Event";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen() || !m_doc->AddScoreGrace(track, block, g)) return IDS_INSERT_EVENT;
  return 0;
}

namespace {
// The staff step of a note in the treble frame: its white key, or the one below for a black key.
int StepOfNote(int note) {
  static const int kWhiteIndex[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
  const int p = 7 * (note / 12) + kWhiteIndex[note % 12];
  return 74 - p;
}

}  // namespace

bool zep::staff::PlainBlock(CStaffDoc* doc, POSITION track, POSITION block) {
  _MPBLOCKINFO info{};
  const BOOL read = track && block && doc->GetBlock(track, block, &info, 0);
  CoTaskMemFree(info.name);
  if (info.attach) info.attach->Release();
  return read && info.type == kOrdinaryBlock;
}

CString zep::staff::UndoNameOf(UINT id, LPCSTR fallback) {
  CString name;
  if (!name.LoadString(id)) name = fallback;
  // A command's string is its prompt, then its short name after a newline: the step takes that.
  const int line = name.Find('\n');
  return line >= 0 ? name.Mid(line + 1) : name;
}

CString zep::staff::DeleteEventName() { return UndoNameOf(IDS_DELETE_EVENT, "Delete event"); }

int zep::staff::TaggedDataLength(const tagMPEVENT& e) {
  return static_cast<int>(static_cast<uint32_t>(e.data[4]) | static_cast<uint32_t>(e.data[5]) << 8 |
                          static_cast<uint32_t>(e.data[6]) << 16 | static_cast<uint32_t>(e.data[7]) << 24);
}

void zep::staff::SetTaggedDataLength(tagMPEVENT* e, int length) {
  const auto value = static_cast<uint32_t>(length);
  for (int i = 0; i < 4; ++i) e->data[4 + i] = static_cast<BYTE>(value >> (8 * i));
}

std::vector<TrackNote> zep::staff::NotesOf(CStaffDoc* doc, POSITION track, bool withTagged) {
  std::vector<TrackNote> notes;
  POSITION block = nullptr, nextBlock = nullptr;
  _MPBLOCKINFO b{};
  for (BOOL ok = doc->GetFirstBlock(track, &block, &b, &nextBlock, 31); ok && block;
       ok = nextBlock ? doc->GetNextBlock(track, &block, &b, &nextBlock, 31) : FALSE) {
    CoTaskMemFree(b.name);
    b.name = nullptr;
    if (b.attach) b.attach->Release();
    b.attach = nullptr;
    if (b.type != kOrdinaryBlock) continue;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL more = doc->GetFirstEventEx(track, block, &event, &e, &next, 0x203F0FFF); more && event;
         more = next ? doc->GetNextEventEx(track, block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if (e.kind == MPEVENT_NOTE) {
        const LONG item = doc->ScoreItemOf(&e);
        const bool scored = item >= 0;
        notes.push_back({block, event, static_cast<int>(b.start + e.time), doc->IsEventSelected(track, block, event) != 0,
                         e.bytes[0], static_cast<int>(e.duration), scored, scored ? item : -1,
                         static_cast<int>(e.channel)});
      } else if (withTagged && IsTaggedDataEvent(e)) {
        notes.push_back({block, event, static_cast<int>(b.start + e.time), doc->IsEventSelected(track, block, event) != 0,
                         e.data[1], TaggedDataLength(e), false, -1, static_cast<int>(e.channel), true});
      }
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
  }
  CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
  return notes;
}

void zep::staff::ForEachSelectedBlock(
    CStaffDoc* doc, const std::function<bool(POSITION track, POSITION block, const std::vector<POSITION>& events)>& each) {
  for (POSITION p = doc->RebuildEventSelection(); p;) {
    POSITION track = nullptr, block = nullptr;
    CSelEventMap* map = nullptr;
    doc->GetNextSelBlockMap(p, &track, &block, &map);
    if (!map) continue;
    std::vector<POSITION> events;
    for (POSITION m = map->GetStartPosition(); m;) {
      void* key = nullptr;
      void* value = nullptr;
      map->GetNextAssoc(m, key, value);
      events.push_back(static_cast<POSITION>(key));
    }
    if (!each(track, block, events)) return;
  }
}

namespace {
// The song's selected events of a track's blocks (of its ordinary blocks alone with
// `plainOnly`), block by block: each with its record (freed after the visit) and song time.
void ForEachSelectedEventOf(CStaffDoc* doc, POSITION track, bool plainOnly,
                            const std::function<void(POSITION block, POSITION event, tagMPEVENT&, int64_t)>& visit) {
  ForEachSelectedBlock(doc, [&](POSITION t, POSITION block, const std::vector<POSITION>& events) {
    _MPBLOCKINFO b{};
    const BOOL read = t == track && doc->GetBlock(t, block, &b, 31);
    CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    if (!read || (plainOnly && b.type != kOrdinaryBlock)) return true;
    for (POSITION event : events) {
      tagMPEVENT e{};
      if (doc->GetEventEx(track, block, event, &e, 0x203F0FFF)) visit(block, event, e, b.start + e.time);
      ClearEventRecord(&e);
    }
    return true;
  });
}

// A selected event that travels beside the notes and marks in the score data's streams: no note,
// no tagged data event, and not sounding anything the score data keeps.
bool IsOtherEvent(CStaffDoc* doc, tagMPEVENT& e) {
  return e.kind != MPEVENT_NOTE && !IsTaggedDataEvent(e) && doc->ScoreItemOf(&e) < 0;
}
}  // namespace

namespace {
// Every event of a block, in order.
std::vector<POSITION> BlockEvents(CStaffDoc* doc, POSITION track, POSITION block) {
  std::vector<POSITION> events;
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT e{};
  for (BOOL ok = doc->GetFirstEventEx(track, block, &event, &e, &next, 0x203F0FFF); ok && event;
       ok = next ? doc->GetNextEventEx(track, block, &event, &e, &next, 0x203F0FFF) : FALSE) {
    events.push_back(event);
    ClearEventRecord(&e);
  }
  ClearEventRecord(&e);
  return events;
}
}  // namespace

namespace {
// A block of a track, and for a link block its source and the link's distance from it (no source
// track when the source cannot be read).
struct TrackBlock {
  POSITION block;
  int64_t start;
  bool link;
  POSITION sourceTrack, sourceBlock;
  int64_t offset;
};
std::vector<TrackBlock> BlocksOf(CStaffDoc* doc, POSITION track) {
  std::vector<TrackBlock> blocks;
  const auto release = [](_MPBLOCKINFO& b) {
    CoTaskMemFree(b.name);
    b.name = nullptr;
    if (b.attach) b.attach->Release();
    b.attach = nullptr;
  };
  POSITION block = nullptr, next = nullptr;
  _MPBLOCKINFO b{};
  for (BOOL ok = doc->GetFirstBlock(track, &block, &b, &next, 31); ok && block;
       ok = next ? doc->GetNextBlock(track, &block, &b, &next, 31) : FALSE) {
    release(b);
    TrackBlock t{block, b.start, b.type == kLinkBlock, nullptr, nullptr, 0};
    if (t.link) {
      _MPBLOCKINFO source{};
      if (b.linkTrack && b.linkBlock && doc->GetBlock(b.linkTrack, b.linkBlock, &source, 31)) {
        t.sourceTrack = b.linkTrack;
        t.sourceBlock = b.linkBlock;
        t.offset = b.start - source.start;
      }
      release(source);
    }
    blocks.push_back(t);
  }
  release(b);
  return blocks;
}

// Each event of a block that starts before `limit`, in order: its handle, record and song time
// (a link block's events are its source's, at the link's place).
void ForEachEventBefore(CStaffDoc* doc, POSITION track, const TrackBlock& b, int64_t limit,
                        const std::function<void(POSITION, tagMPEVENT&, int64_t)>& visit) {
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT e{};
  for (BOOL ok = doc->GetFirstEventEx(track, b.block, &event, &e, &next, 0x203F0FFF); ok && event;
       ok = next ? doc->GetNextEventEx(track, b.block, &event, &e, &next, 0x203F0FFF) : FALSE) {
    const int64_t at = b.start + e.time;
    if (at >= limit) break;
    visit(event, e, at);
    ClearEventRecord(&e);
  }
  ClearEventRecord(&e);
}

// Each note of the score data's entries of a track that belong to a block (any block when none):
// its entry, index, record and song time (the entry's time, the item's offset and `offset`),
// until `visit` answers false.
void ForEachScoreNote(CStaffDoc* doc, POSITION track, POSITION block, int64_t offset,
                      const std::function<bool(LONG, int, const SCOREITEMRECORD&, int64_t)>& visit) {
  POSITION cursor = nullptr;
  if (!doc->GetScoreItemList(track, &cursor)) return;
  for (int guard = 0; cursor && guard < 1000000; ++guard) {
    int art = -1, time = 0, count = 0;
    POSITION owner = nullptr;
    if (doc->FindScoreItem(track, cursor, &art) && art >= 0 && doc->HasScoreData(art) &&
        doc->GetScoreBlockTime(art, &time) && doc->GetScoreItemCount(art, &count) &&
        doc->GetScoreEntryValue(art, &owner) && (!block || owner == block))
      for (int i = 0; i < count; ++i) {
        SCOREITEMRECORD item{};
        if (doc->GetScoreItem(art, i, &item) && (item.objectClass == 1 || item.objectClass == 2) &&
            !visit(art, i, item, int64_t{time} + item.timeOffset + offset))
          return;
      }
    if (!doc->NextScoreItem(track, &cursor)) break;
  }
}

// Each mark of the score data's entries of a track that belong to a block (any block when none):
// its block, record (its text freed after the visit) and song time (the entry's time, the mark's
// and `offset`), until `visit` answers false.
void ForEachScoreMarkOf(CStaffDoc* doc, POSITION track, POSITION block, int64_t offset,
                        const std::function<bool(POSITION, const SCOREMARKRECORD&, int64_t)>& visit) {
  POSITION cursor = nullptr;
  if (!doc->GetScoreMarkList(track, &cursor)) return;
  for (int guard = 0; cursor && guard < 1000000; ++guard) {
    int entry = -1, groupTime = 0;
    POSITION owner = nullptr;
    SCOREMARKRECORD r{};
    bool more = true;
    if (doc->FindScoreMark(track, cursor, &entry) && entry >= 0 && doc->HasScoreData(entry) &&
        doc->GetScoreBlockTime(entry, &groupTime) && doc->GetScoreEntryValue(entry, &owner) &&
        (!block || owner == block) && doc->GetScoreMark(entry, 0, &r))
      more = visit(owner, r, int64_t{groupTime} + r.time + offset);
    CoTaskMemFree(r.text);
    if (!more || !doc->NextScoreMark(track, &cursor)) break;
  }
}
}  // namespace

namespace {
int StringCount(const CStaffSetting& s);
}  // namespace

int CStaffLayout::PercussionNoteMoved(const CStaffSetting& s, int note, int steps) const {
  // Its group's row moved by the steps gives the note: that row's group of the current stave.
  const CStaffPercNote* pn = s.Note(note);
  const CStaffPercGroup* from = pn && pn->m_group < s.GroupCount() ? s.Group(pn->m_group) : nullptr;
  const int to = from && from->m_position != 15 ? from->m_position + steps : -1;
  for (int i = 0; steps && to >= 0 && to <= 14 && i < s.GroupCount(); ++i) {
    const CStaffPercGroup* g = s.Group(i);
    if (g && g->m_position == to && (g->m_stave == 0) == (m_curStave == 0) && g->GetPrimaryNote() >= 0)
      return g->GetPrimaryNote();
  }
  return note;
}

void CStaffLayout::TabNoteMoved(const CStaffSetting& s, int steps, bool keepPitch, int* note, DWORD* channel) {
  // A line down is the next string: the note goes there at its fret (at its own pitch when
  // asked), on that string's channel; a note of no string, or past the last, keeps its own.
  const int count = StringCount(s);
  int string = -1;
  for (int i = 0; i < count && string < 0; ++i)
    if (s.m_group1[i] == *channel) string = i;
  const int to = string + steps / 2;
  if (string < 0 || steps / 2 == 0 || to < 0 || to >= count) return;
  if (!keepPitch) *note = s.m_group2[to] + (*note - s.m_group2[string]);
  *channel = s.m_group1[to];
}

BOOL CStaffLayout::ChangeSelectedScoreNotes(const std::function<bool(const ScoreNoteChange&, NOTEDATA*)>& change) {
  return ChangeScoreNotes(SelectedNotes(), change);
}

BOOL CStaffLayout::ChangeScoreNotes(std::vector<SelectedNote> notes,
                                    const std::function<bool(const ScoreNoteChange&, NOTEDATA*)>& change) {
  std::erase_if(notes, [](const SelectedNote& n) { return n.art < 0; });
  if (notes.empty() || !m_doc->BeginScoreEdit()) return FALSE;
  bool any = false;
  for (const SelectedNote& n : notes) {
    ScoreNoteChange c{n, {}, 0};
    _MPBLOCKINFO b{};
    const BOOL readBlock = m_doc->GetBlock(n.track, n.block, &b, 31);
    CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    if (!readBlock || !m_doc->GetScoreItem(n.art, n.index, &c.item)) continue;
    c.blockStart = static_cast<int>(b.start);
    // The request carries the note's own values; the change says what differs.
    NOTEDATA d{};
    d.lineId = -1;
    d.note = static_cast<BYTE>(SoundingPitch(c.item));
    d.velocity = c.item.velocity;
    d.length = c.item.length;
    d.channel = c.item.channel;
    if (change(c, &d) && m_doc->AddScoreEditTarget(n.track, n.block, n.event, n.art, n.index, d)) any = true;
  }
  const BOOL done = any && m_doc->RegroupScoreTargets();
  m_doc->EndScoreEdit();
  return done;
}

BOOL CStaffLayout::ChangeSelectedPercussionNotes(size_t row, int note) {
  if (row >= m_rows.size() || note < 0 || note > 127) return FALSE;
  const POSITION track = m_rows[row].track;
  struct Selected {
    POSITION block, event;
  };
  std::vector<Selected> selected;
  ForEachSelectedBlock(m_doc, [&](POSITION t, POSITION block, const std::vector<POSITION>& events) {
    if (t == track && PlainBlock(m_doc, track, block))
      for (POSITION event : events) selected.push_back({block, event});
    return true;
  });
  BOOL done = FALSE;
  for (const Selected& s : selected) {
    tagMPEVENT e{};
    if (m_doc->GetEventEx(track, s.block, s.event, &e, 0x203F0FFF)) {
      // A note that sounds the score data's note changes by request below.
      const bool scored = e.kind == MPEVENT_NOTE && m_doc->ScoreItemOf(&e) >= 0;
      bool write = true;
      if (e.kind == MPEVENT_NOTE && !scored) e.bytes[0] = static_cast<BYTE>(note);
      else if (IsTaggedDataEvent(e)) e.data[1] = static_cast<BYTE>(note);
      else write = false;
      POSITION event = s.event;
      // The attachment read with the event stays the record's.
      if (write && m_doc->SetEvent(track, s.block, &event, &e, 0xFFFF & ~MPMASK_ATTACHED, FALSE)) done = TRUE;
    }
    ClearEventRecord(&e);
  }
  if (ChangeSelectedScoreNotes([&](const ScoreNoteChange& c, NOTEDATA* d) {
        if (c.note.row != row || d->note == note) return false;
        d->note = static_cast<BYTE>(note);
        return true;
      }))
    done = TRUE;
  return done;
}

namespace {
// The key of a host note read with its data: a note's own, a tagged data event's data byte 1;
// null for another event.
BYTE* NoteKeyOf(tagMPEVENT& e) {
  if (e.kind == MPEVENT_NOTE) return &e.bytes[0];
  return IsTaggedDataEvent(e) ? &e.data[1] : nullptr;
}
}  // namespace

bool CStaffLayout::SplitSelectedNotes(std::vector<std::pair<const Row*, TrackNote>>* plain) const {
  bool scored = !m_scoreNotes.empty();
  for (const Row& row : m_rows)
    for (const TrackNote& n : NotesOf(m_doc, row.track, true))
      if (n.selected && n.scored) scored = true;
      else if (n.selected) plain->push_back({&row, n});
  return scored;
}

BOOL CStaffLayout::MoveSelectedNotes(int ticks, int steps, bool keepPitch, int markPitch) {
  if (!ticks && !steps) return FALSE;
  // The host's own notes move here; those that sound the score data's notes move with them.
  std::vector<std::pair<const Row*, TrackNote>> moving;
  const bool scored = SplitSelectedNotes(&moving);
  // Gathered first: the song's selection is walked while nothing in it changes.
  const std::vector<std::pair<POSITION, POSITION>> master = SelectedConductorEvents();
  if (moving.empty() && !scored && !ticks && master.empty()) return FALSE;
  CString name;
  if (!name.LoadString(IDS_EVENT_CHANGE)) name = "Event change";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen()) return FALSE;
  // The other selected events go with the notes in time, the conductor's marks in time and pitch.
  BOOL done = ticks && MoveOtherSelectedEvents(ticks);
  if (MoveMasterMarks(master, ticks, steps ? markPitch : 0)) done = TRUE;
  // The note a note of a staff moves to, at its new time, and its channel: from the step it is
  // shown on, by the steps, in the key the staff shows.
  auto moved = [&](const Row& row, int key, int step, int time, DWORD* channel) {
    const CStaffSetting& s = *row.setting;
    if (s.StaffKind() == kPercussionStaff) return PercussionNoteMoved(s, key, steps);
    if (s.StaffKind() == kTabStaffKind) {
      TabNoteMoved(s, steps, keepPitch, &key, channel);
      return key;
    }
    return steps ? NoteOfStepInKey(step + steps, time, RowTransposition(row)) : key;
  };
  // The key a row shows at a time, and the step a note of it is shown on there.
  auto shownKey = [&](const Row& row, int time) {
    SignatureSummary k{};
    m_tables.SignatureAt(static_cast<DWORD>(std::max(0, time)), &k);
    return TransposeKeyCode(k.key <= 14 ? k.key : 7, RowTransposition(row));
  };
  auto shownStep = [&](const Row& row, int note, int time) {
    const int w = Clamp127(note + RowTransposition(row));
    return 74 - ((w / 12) * 7 + NoteNameAt(shownKey(row, time), w % 12).step);
  };
  for (auto& [row, n] : moving) {
    const POSITION track = row->track;
    _MPBLOCKINFO b{};
    const BOOL readBlock = m_doc->GetBlock(track, n.block, &b, 31);
    CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    tagMPEVENT e{};
    BYTE* key = nullptr;
    if (!readBlock || !m_doc->GetEventEx(track, n.block, n.event, &e, 0x203F0FFF) || !(key = NoteKeyOf(e))) {
      ClearEventRecord(&e);
      continue;
    }
    const int time = std::max(static_cast<int>(b.start), n.time + ticks);
    const int note = moved(*row, *key, shownStep(*row, *key, n.time), time, &e.channel);
    e.time = time - b.start;
    *key = static_cast<BYTE>(Clamp127(note));
    POSITION event = n.event;
    // The note keeps its score attachment: the host is given none, so the reference read with
    // the event stays the record's and goes with it.
    if (m_doc->SetEvent(track, n.block, &event, &e, 0xFFFF & ~MPMASK_ATTACHED, FALSE)) done = TRUE;
    ClearEventRecord(&e);
  }
  // The score data's notes by request: the time shift that keeps each in its block, the note
  // written on the step reached (spelled again there), a string's channel.
  if (scored && ChangeSelectedScoreNotes([&](const ScoreNoteChange& c, NOTEDATA* d) {
        const int time = std::max(c.blockStart, c.note.time + ticks);
        // The request's record is packed: its channel is moved through an aligned copy.
        DWORD channel = d->channel;
        const Row& row = m_rows[c.note.row];
        const int step = 74 - ItemStaffPosition(c.item, row.setting->StaffKind(), RowTransposition(row),
                                                shownKey(row, c.note.time))
                                  .position;
        const int note = Clamp127(moved(row, d->note, step, time, &channel));
        d->channel = channel;
        d->timeDelta = time - c.note.time;
        d->respell = steps != 0 && m_rows[c.note.row].setting->StaffKind() != kPercussionStaff &&
                     m_rows[c.note.row].setting->StaffKind() != kTabStaffKind;
        const bool changed = d->timeDelta != 0 || note != d->note || d->channel != c.item.channel || d->respell;
        d->note = static_cast<BYTE>(note);
        return changed;
      }))
    done = TRUE;
  return done;
}

BOOL CStaffLayout::MoveOtherSelectedEvents(int ticks) {
  // Gathered first: the song's selection is walked while nothing in it changes.
  struct Other {
    POSITION track, block, event;
  };
  std::vector<Other> others;
  const POSITION conductor = ConductorTrack();
  ForEachSelectedBlock(m_doc, [&](POSITION track, POSITION block, const std::vector<POSITION>& events) {
    if (track != conductor && PlainBlock(m_doc, track, block))
      for (POSITION event : events) others.push_back({track, block, event});
    return true;
  });
  BOOL moved = FALSE;
  for (const Other& o : others) {
    _MPBLOCKINFO b{};
    const BOOL readBlock = m_doc->GetBlock(o.track, o.block, &b, 31);
    CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    tagMPEVENT e{};
    if (readBlock && m_doc->GetEventEx(o.track, o.block, o.event, &e, 0x203F0FFF) && e.kind != MPEVENT_NOTE &&
        !IsTaggedDataEvent(e) && m_doc->ScoreItemOf(&e) < 0) {
      // Not before its block's start.
      const int64_t time = std::max<int64_t>(0, e.time + ticks);
      if (time != e.time) {
        e.time = time;
        POSITION event = o.event;
        if (m_doc->SetEvent(o.track, o.block, &event, &e, 0xFFFF & ~MPMASK_ATTACHED, FALSE)) moved = TRUE;
      }
    }
    ClearEventRecord(&e);
  }
  return moved;
}

POSITION CStaffLayout::ConductorTrack() const {
  POSITION conductor = nullptr, next = nullptr;
  _MPTRACKINFO t{};
  const BOOL read = m_doc->GetFirstTrack(&conductor, &t, &next, 2);
  CoTaskMemFree(t.name);
  if (t.attach) t.attach->Release();
  return read ? conductor : nullptr;
}

std::vector<std::pair<POSITION, POSITION>> CStaffLayout::SelectedConductorEvents() const {
  std::vector<std::pair<POSITION, POSITION>> events;
  const POSITION conductor = ConductorTrack();
  if (!conductor) return events;
  ForEachSelectedBlock(m_doc, [&](POSITION track, POSITION block, const std::vector<POSITION>& selected) {
    if (track == conductor)
      for (POSITION event : selected) events.emplace_back(block, event);
    return true;
  });
  return events;
}

BOOL CStaffLayout::MoveMasterMarks(const std::vector<std::pair<POSITION, POSITION>>& marks, int ticks, int pitch) {
  const POSITION conductor = ConductorTrack();
  if (!conductor || (!ticks && !pitch)) return FALSE;
  BOOL moved = FALSE;
  for (const auto& [block, at] : marks) {
    tagMPEVENT e{};
    if (m_doc->GetEventEx(conductor, block, at, &e, 0x203F0FFF) && IsMasterMarkEvent(e, 6)) {
      const int64_t time = std::max<int64_t>(0, e.time + ticks);
      bool changed = time != e.time;
      e.time = time;
      // Repeat bars and the jump marks stand at no pitch.
      const BYTE kind = e.data[4];
      if (pitch && kind != 0 && kind != 1 && kind != 2 && kind != 10 && kind != 11) {
        const BYTE key = static_cast<BYTE>(std::clamp(e.data[5] + pitch, 0, 127));
        changed = changed || key != e.data[5];
        e.data[5] = key;
      }
      POSITION event = at;
      if (changed && m_doc->SetEvent(conductor, block, &event, &e, 0xFFFF & ~MPMASK_ATTACHED, FALSE)) moved = TRUE;
    }
    ClearEventRecord(&e);
  }
  return moved;
}

BOOL CStaffLayout::StretchMasterMarks(const std::vector<std::pair<POSITION, POSITION>>& marks, int ticks) {
  const POSITION conductor = ConductorTrack();
  if (!conductor || !ticks) return FALSE;
  auto start = [&](int measure, int64_t* at) { return m_doc->PositionToTicks(measure, 1, 0, at, MPTIME_TICKS, 0); };
  BOOL stretched = FALSE;
  // The last selected first.
  for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
    const auto& [block, at] = *it;
    _MPBLOCKINFO b{};
    const BOOL readBlock = m_doc->GetBlock(conductor, block, &b, 31);
    CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    tagMPEVENT e{};
    if (!readBlock || !m_doc->GetEventEx(conductor, block, at, &e, 0x203F0FFF) || !IsMasterMarkEvent(e, 8) ||
        e.data[4] < 12 || e.data[4] > 15) {
      ClearEventRecord(&e);
      continue;
    }
    // Measure repeats keep their measures less one in byte 6, an ending its measures in byte 7
    // (none is one). The span starts at the bar line the mark is drawn from: its own measure's,
    // or the next one's when it lies in the second half.
    const bool ending = e.data[4] == 15;
    const int span = ending ? std::max<int>(1, e.data[7]) : e.data[6] + 1;
    if (ticks <= 0 && span == 1) {
      ClearEventRecord(&e);
      continue;
    }
    const int64_t time = b.start + e.time;
    int measure = 1, beat = 1;
    UINT tick = 0;
    int64_t s0 = 0, s1 = 0, end = 0;
    const bool converted = m_doc->TicksToPosition(time, &measure, &beat, &tick, MPTIME_TICKS, 0) &&
                           start(measure, &s0) && start(measure + 1, &s1);
    const int first = converted && time + (s1 - s0) / 2 < s1 ? measure : measure + 1;
    int last = 0;
    // Its new end, never before the mark; the measures up to the one holding its last tick.
    if (!converted || !start(first + span, &end) ||
        !m_doc->TicksToPosition(std::max(time, end + ticks) - 1, &last, &beat, &tick, MPTIME_TICKS, 0)) {
      // Measures that cannot be had stop the stretch.
      ClearEventRecord(&e);
      break;
    }
    const int measures = std::clamp(last - first + 1, 1, ending ? 127 : 128);
    BYTE& stored = ending ? e.data[7] : e.data[6];
    const BYTE value = static_cast<BYTE>(ending ? measures : measures - 1);
    if (value != stored) {
      stored = value;
      POSITION event = at;
      if (m_doc->SetEvent(conductor, block, &event, &e, 0xFFFF & ~MPMASK_ATTACHED, FALSE)) stretched = TRUE;
    }
    ClearEventRecord(&e);
  }
  return stretched;
}

BOOL CStaffLayout::SetSelectedLengthVelocity(int length, int velocity) {
  if (length <= 0 && velocity <= 0) return FALSE;
  std::vector<std::pair<const Row*, TrackNote>> notes;
  const bool scored = SplitSelectedNotes(&notes);
  if (notes.empty() && !scored) return FALSE;
  CString name;
  if (!name.LoadString(IDS_EVENT_CHANGE)) name = "Event change";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen()) return FALSE;
  BOOL changed = FALSE;
  for (const auto& [row, n] : notes) {
    tagMPEVENT e{};
    if (m_doc->GetEventEx(row->track, n.block, n.event, &e, 0x203F0FFF) && NoteKeyOf(e)) {
      // A tagged data event keeps its velocity in data byte 2 and its length from byte 4.
      const bool tagged = e.kind != MPEVENT_NOTE;
      if (length > 0) {
        if (tagged) SetTaggedDataLength(&e, length);
        else e.duration = static_cast<DWORD>(length);
      }
      if (velocity > 0) (tagged ? e.data[2] : e.bytes[1]) = static_cast<BYTE>(std::min(velocity, 127));
      POSITION event = n.event;
      if (m_doc->SetEvent(row->track, n.block, &event, &e, 0xFFFF & ~MPMASK_ATTACHED, FALSE)) changed = TRUE;
    }
    ClearEventRecord(&e);
  }
  // The score data's notes: the new length or velocity, their own pitch and the rest.
  if (scored && ChangeSelectedScoreNotes([&](const ScoreNoteChange&, NOTEDATA* d) {
        if (length > 0) d->length = static_cast<DWORD>(length);
        if (velocity > 0) d->velocity = static_cast<BYTE>(std::min(velocity, 127));
        return true;
      }))
    changed = TRUE;
  return changed;
}

BOOL CStaffLayout::TransposeSelectedNotes(int semitones) {
  std::vector<std::pair<const Row*, TrackNote>> moving;
  const bool scored = SplitSelectedNotes(&moving);
  std::erase_if(moving, [&](const auto& m) { return Clamp127(m.second.key + semitones) == m.second.key; });
  if (moving.empty() && !scored) return FALSE;
  CString name;
  if (!name.LoadString(IDS_EVENT_CHANGE)) name = "Event change";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen()) return FALSE;
  BOOL moved = FALSE;
  for (const auto& [row, n] : moving) {
    tagMPEVENT e{};
    BYTE* key = nullptr;
    if (m_doc->GetEventEx(row->track, n.block, n.event, &e, 0x203F0FFF) && (key = NoteKeyOf(e))) {
      *key = static_cast<BYTE>(Clamp127(*key + semitones));
      POSITION event = n.event;
      if (m_doc->SetEvent(row->track, n.block, &event, &e, 0xFFFF & ~MPMASK_ATTACHED, FALSE)) moved = TRUE;
    }
    ClearEventRecord(&e);
  }
  // The score data's notes from their sounding pitch.
  if (scored && ChangeSelectedScoreNotes([&](const ScoreNoteChange&, NOTEDATA* d) {
        const int note = Clamp127(d->note + semitones);
        if (note == d->note) return false;
        d->note = static_cast<BYTE>(note);
        return true;
      }))
    moved = TRUE;
  return moved;
}

int CStaffLayout::ConvertibleSelection() const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return 0;
  int count = 0;
  for (const TrackNote& n : NotesOf(m_doc, m_rows[static_cast<size_t>(m_curRow)].track)) count += n.selected && !n.scored;
  return count;
}

bool CStaffLayout::CanChangeToScore(const StaffNoteSetting& s) const {
  const int count = ConvertibleSelection();
  if (!count) return false;
  return (s.kind == 3 && s.subKind != 1) || (s.kind == 4 && count >= 2) || s.kind >= 8;
}

BOOL CStaffLayout::ChangeToScore(const StaffNoteSetting& s, int tupletCode) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return FALSE;
  const bool convert = s.kind == 3 && s.subKind != 1, group = s.kind == 4;
  if (!convert && !group) return FALSE;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  std::vector<TrackNote> targets;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return FALSE;
    for (const TrackNote& n : NotesOf(m_doc, track))
      if (n.selected && !n.scored) targets.push_back(n);
  }
  if (targets.empty()) return FALSE;
  CString name;
  if (!name.LoadString(IDS_CHANGE_TO_SCORE)) name = "Chnage to Music sing";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen() || !m_doc->BeginScoreEdit()) return FALSE;
  for (const TrackNote& n : targets) {
    NOTEDATA note{};
    m_doc->AddScoreEditTarget(track, n.block, n.event, -1, -1, note);
  }
  BOOL done = FALSE;
  if (convert) done = m_doc->ChangeToScoreA(s.subKind, s.detail, static_cast<DWORD>(tupletCode));
  else if (targets.size() > 1) done = m_doc->ChangeToScoreB(s.subKind, s.detail);
  m_doc->EndScoreEdit();
  return done;
}

bool CStaffLayout::IsExpandableMark(const MarkItem& m) {
  const int k = m.kind;
  const auto in = [k](int from, int to) { return k >= from && k <= to; };
  return m.markClass == 5 && !in(25, 28) && !in(32, 42) && !in(96, 114) && !in(155, 157) && !in(161, 165) &&
         !in(167, 170);
}

bool CStaffLayout::HasExpandableSelection() const {
  if (std::any_of(m_markItems.begin(), m_markItems.end(), IsExpandableMark)) return true;
  for (const Row& row : m_rows)
    for (const TrackNote& n : NotesOf(m_doc, row.track))
      if (n.selected && n.scored) return true;
  return false;
}

bool CStaffLayout::HasNoExpandableSelection() const {
  if (!m_scoreNotes.empty()) return false;
  if (std::any_of(m_markItems.begin(), m_markItems.end(), [](const MarkItem& m) { return m.markClass == 5; }))
    return false;
  for (const Row& row : m_rows)
    for (const TrackNote& n : NotesOf(m_doc, row.track))
      if (n.selected) return false;
  return true;
}

BOOL CStaffLayout::ExpandSelectionToMidi() {
  // Each score object a selected note sounds, with every item it holds.
  struct Target {
    POSITION track, block, event;
    LONG art;
    int items;
  };
  std::vector<Target> targets;
  // And the selected marks the score data expands, on blocks that take edits.
  std::vector<MarkItem> marks;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return FALSE;
    for (const Row& row : m_rows)
      for (const TrackNote& n : NotesOf(m_doc, row.track)) {
        if (!n.selected || !n.scored) continue;
        if (std::any_of(targets.begin(), targets.end(), [&](const Target& t) { return t.art == n.art; })) continue;
        int items = 0;
        if (m_doc->GetScoreItemCount(n.art, &items) && items > 0) targets.push_back({row.track, n.block, n.event, n.art, items});
      }
    for (const MarkItem& m : m_markItems)
      if (IsExpandableMark(m) && m.art >= 0 && PlainBlock(m_doc, m.track, m.block)) marks.push_back(m);
  }
  if (targets.empty() && marks.empty()) return FALSE;
  CString name;
  if (!name.LoadString(IDS_EXPAND_TO_MIDI)) name = "Expand to MIDI";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen() || !m_doc->BeginScoreEdit()) return FALSE;
  for (const Target& t : targets)
    for (int i = 0; i < t.items; ++i) {
      NOTEDATA note{};
      m_doc->AddScoreEditTarget(t.track, t.block, t.event, t.art, i, note);
    }
  for (const MarkItem& m : marks) {
    NOTEDATA note{};
    note.mode = 2;
    m_doc->AddScoreEditTarget(m.track, m.block, nullptr, m.art, m.index, note);
  }
  const BOOL done = m_doc->ExpandToMidi();
  m_doc->EndScoreEdit();
  // The marks expanded are the score data's no more.
  if (done)
    for (const MarkItem& m : marks) DeselectMark(m);
  return done;
}

namespace {
// A grace note of the score data that a selected note of a shown staff sounds: its group and
// the item's place in it.
struct SelectedGrace {
  POSITION track, block, event;
  LONG art;
  int index;
  BYTE graceKind;
};
std::vector<SelectedGrace> SelectedGraces(CStaffDoc* doc, const std::vector<CStaffLayout::Row>& rows) {
  std::vector<SelectedGrace> graces;
  std::vector<LONG> seen;
  for (const CStaffLayout::Row& row : rows)
    for (const TrackNote& n : NotesOf(doc, row.track)) {
      if (!n.selected || !n.scored || std::find(seen.begin(), seen.end(), n.art) != seen.end()) continue;
      seen.push_back(n.art);
      int items = 0;
      if (!doc->GetScoreItemCount(n.art, &items)) continue;
      for (int i = 0; i < items; ++i) {
        SCOREITEMRECORD item{};
        if (doc->GetScoreItem(n.art, i, &item) && item.objectClass == 2)
          graces.push_back({row.track, n.block, n.event, n.art, i, item.graceKind});
      }
    }
  return graces;
}

// A beam joins grace notes of one staff: some staff has two of them selected.
bool TwoOnOneStaff(const std::vector<SelectedGrace>& graces) {
  for (size_t i = 0; i < graces.size(); ++i)
    for (size_t j = i + 1; j < graces.size(); ++j)
      if (graces[i].track == graces[j].track) return true;
  return false;
}
}  // namespace

bool CStaffLayout::CanBeamGraceNotes() const { return TwoOnOneStaff(SelectedGraces(m_doc, m_rows)); }

BOOL CStaffLayout::BeamGraceNotes() {
  std::vector<SelectedGrace> graces;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return FALSE;
    graces = SelectedGraces(m_doc, m_rows);
  }
  if (!TwoOnOneStaff(graces)) return FALSE;
  CString name;
  if (!name.LoadString(IDS_INSERT_EVENT)) name = "Insert Event";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen() || !m_doc->BeginScoreEdit()) return FALSE;
  for (const SelectedGrace& g : graces) {
    if (g.graceKind == 1) continue;
    NOTEDATA note{};
    m_doc->AddScoreEditTarget(g.track, g.block, g.event, g.art, g.index, note);
  }
  // Slot 4 is the beam line; code 1 starts one.
  const BOOL done = m_doc->ApplyTargetCommand2(4, 1);
  m_doc->EndScoreEdit();
  m_doc->ClearEventSelection();
  return done;
}

std::vector<CStaffLayout::ScoreNoteAt> CStaffLayout::ScoreNotesOf(POSITION track) const {
  std::vector<ScoreNoteAt> notes;
  POSITION cursor = nullptr;
  if (!m_doc->GetScoreItemList(track, &cursor)) return notes;
  // Notes that sound through a host note are that note's: they are left out.
  std::set<std::tuple<LONG, int, int>> sounded;
  for (const TrackNote& n : NotesOf(m_doc, track))
    if (n.scored) sounded.insert({n.art, n.time, n.key});
  for (int guard = 0; cursor && guard < 1000000; ++guard) {
    int art = -1, time = 0, count = 0;
    POSITION block = nullptr;
    if (m_doc->FindScoreItem(track, cursor, &art) && art >= 0 && m_doc->HasScoreData(art) &&
        m_doc->GetScoreBlockTime(art, &time) && m_doc->GetScoreItemCount(art, &count) &&
        m_doc->GetScoreEntryValue(art, &block) && PlainBlock(m_doc, track, block))
      for (int i = 0; i < count; ++i) {
        SCOREITEMRECORD item{};
        if (m_doc->GetScoreItem(art, i, &item) && (item.objectClass == 1 || item.objectClass == 2) &&
            !sounded.count({art, time + item.timeOffset, ItemKey(item)}))
          notes.push_back({{track, block, art, i}, time + item.timeOffset});
      }
    if (!m_doc->NextScoreItem(track, &cursor)) break;
  }
  return notes;
}

namespace {
bool TakenByMode(int mode, int noteTime, int time) {
  return mode == 0 || (mode == 1 && noteTime < time) || (mode == 2 && noteTime >= time);
}
}  // namespace

BOOL CStaffLayout::CanSelect(int mode, int time, bool marks) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return FALSE;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  for (const TrackNote& n : NotesOf(m_doc, track, true))
    if (TakenByMode(mode, n.time, time)) return TRUE;
  for (const ScoreNoteAt& n : ScoreNotesOf(track))
    if (TakenByMode(mode, n.time, time)) return TRUE;
  bool taken = false;
  if (marks)
    ForEachGlyphScoreMark(track, [&](const MarkItem&, int at) { taken = taken || TakenByMode(mode, at, time); });
  return taken;
}

void CStaffLayout::SelectNotes(int mode, int time) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  const std::vector<TrackNote> notes = NotesOf(m_doc, track, true);
  CDocEdit edit(m_doc, "");
  if (!edit.IsOpen()) return;
  m_doc->ClearEventSelection();
  DeselectScoreNotes();
  DeselectMarks();
  for (const TrackNote& n : notes)
    if (TakenByMode(mode, n.time, time)) {
      POSITION event = n.event;
      m_doc->MarkEvent(track, n.block, &event);
    }
  for (const ScoreNoteAt& n : ScoreNotesOf(track))
    if (TakenByMode(mode, n.time, time)) SelectScoreNote(n.note);
  // The track's marks of the score data that have a glyph, by their time the same way.
  ForEachGlyphScoreMark(track, [&](const MarkItem& item, int at) {
    if (TakenByMode(mode, at, time)) SelectMark(item, true);
  });
}

void CStaffLayout::ForEachGlyphScoreMark(POSITION track, const std::function<void(const MarkItem&, int)>& visit) {
  ForEachScoreMarkOf(m_doc, track, nullptr, 0, [&](POSITION block, const SCOREMARKRECORD& r, int64_t at) {
    UINT text = 0;
    const int code = MarkCodeOfKind(r.kind, &text);
    if (code && PlainBlock(m_doc, track, block)) {
      MarkItem item;
      item.track = track;
      item.block = block;
      item.art = r.art;
      item.index = 0;
      item.markClass = 5;
      item.kind = code;
      visit(item, static_cast<int>(at));
    }
    return true;
  });
}

void CStaffLayout::InvertSelection() {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  const std::vector<TrackNote> notes = NotesOf(m_doc, track, true);
  CDocEdit edit(m_doc, "");
  if (!edit.IsOpen()) return;
  for (const TrackNote& n : notes) {
    POSITION event = n.event;
    if (n.selected) m_doc->UnmarkEvent(track, n.block, n.event);
    else m_doc->MarkEvent(track, n.block, &event);
  }
  for (const ScoreNoteAt& n : ScoreNotesOf(track)) {
    if (IsScoreNoteSelected(n.note)) DeselectScoreNote(n.note);
    else SelectScoreNote(n.note);
  }
  // The staff's marks of the score data change over too; no other mark stays selected.
  std::vector<MarkItem> unselected;
  ForEachGlyphScoreMark(track, [&](const MarkItem& item, int) {
    if (!IsMarkSelected(item)) unselected.push_back(item);
  });
  DeselectMarks();
  for (const MarkItem& item : unselected) SelectMark(item, true);
}

void CStaffLayout::SelectOverlappingNotes() {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  const std::vector<TrackNote> notes = NotesOf(m_doc, track, true);
  struct Sounding {
    int time, length, key;
  };
  std::vector<ScoreNoteRef> items;
  std::vector<Sounding> itemSpans;
  for (const ScoreNoteAt& n : ScoreNotesOf(track)) {
    SCOREITEMRECORD item{};
    if (!m_doc->GetScoreItem(n.note.art, n.note.index, &item)) continue;
    items.push_back(n.note);
    itemSpans.push_back({n.time, static_cast<int>(item.length), SoundingPitch(item)});
  }
  // Two notes of one key overlap when either starts within the other, its ends counted: a note
  // that starts where another ends overlaps it.
  const auto overlap = [](const Sounding& a, const Sounding& b) {
    if (a.key != b.key) return false;
    const int64_t aEnd = int64_t{a.time} + a.length, bEnd = int64_t{b.time} + b.length;
    return (b.time >= a.time && b.time <= aEnd) || (bEnd >= a.time && bEnd <= aEnd) || (a.time >= b.time && a.time <= bEnd);
  };
  std::vector<bool> noteTaken(notes.size()), itemTaken(items.size());
  for (size_t i = 0; i < notes.size(); ++i) {
    const Sounding e{notes[i].time, notes[i].length, notes[i].key};
    for (size_t j = 0; j < notes.size(); ++j)
      if (j != i && overlap(e, {notes[j].time, notes[j].length, notes[j].key})) noteTaken[j] = true;
    for (size_t k = 0; k < items.size(); ++k)
      if (overlap(e, itemSpans[k])) itemTaken[k] = true;
  }
  // A staff of score notes alone: each is compared with the others.
  if (notes.empty())
    for (size_t a = 0; a < items.size(); ++a)
      for (size_t b = 0; b < items.size(); ++b)
        if (a != b && overlap(itemSpans[a], itemSpans[b])) itemTaken[b] = true;
  CDocEdit edit(m_doc, "");
  if (!edit.IsOpen()) return;
  m_doc->ClearEventSelection();
  DeselectScoreNotes();
  DeselectMarks();
  for (size_t i = 0; i < notes.size(); ++i)
    if (noteTaken[i]) {
      POSITION event = notes[i].event;
      m_doc->MarkEvent(track, notes[i].block, &event);
    }
  for (size_t k = 0; k < items.size(); ++k)
    if (itemTaken[k]) SelectScoreNote(items[k]);
}

void CStaffLayout::SyncSelection() {
  m_selection.clear();
  ForEachSelectedBlock(m_doc, [&](POSITION track, POSITION block, const std::vector<POSITION>& events) {
    // Only a track the score data keeps notes of has host notes that sound them.
    POSITION items = nullptr;
    _MPBLOCKINFO b{};
    const bool scored =
        m_doc->ScoreData() && m_doc->GetScoreItemList(track, &items) && m_doc->GetBlock(track, block, &b, 31);
    CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    for (POSITION event : events) {
      m_selection.push_back({block, event, -1, -1});
      if (!scored) continue;
      // The score note a selected host note sounds is drawn selected.
      tagMPEVENT e{};
      LONG item = -1;
      if (m_doc->GetEventEx(track, block, event, &e, 0x203F0FFF) && e.kind == MPEVENT_NOTE &&
          (item = m_doc->ScoreItemOf(&e)) >= 0) {
        const int index = SoundedItemOf(item, static_cast<int>(b.start + e.time), e.bytes[0], nullptr);
        if (index >= 0) m_selection.push_back({block, nullptr, index, item});
      }
      ClearEventRecord(&e);
    }
    return true;
  });
  // The score data's own notes that were taken out meanwhile leave the selection.
  std::erase_if(m_scoreNotes, [&](const ScoreNoteRef& n) {
    SCOREITEMRECORD item{};
    return !m_doc->GetScoreItem(n.art, n.index, &item) || (item.objectClass != 1 && item.objectClass != 2);
  });
  for (const ScoreNoteRef& n : m_scoreNotes) m_selection.push_back({n.block, nullptr, n.index, n.art});
}

CStaffLayout::ScoreNoteRef CStaffLayout::ScoreNoteOf(const CSymHead& h) {
  if (h.m_event || h.m_scoreOwner < 0 || h.m_scoreIndex < 0) return {};
  return {h.m_track, h.m_block, h.m_scoreOwner, h.m_scoreIndex};
}

bool CStaffLayout::IsScoreNoteSelected(const ScoreNoteRef& n) const {
  return std::find(m_scoreNotes.begin(), m_scoreNotes.end(), n) != m_scoreNotes.end();
}

BOOL CStaffLayout::SelectScoreNote(const ScoreNoteRef& n) {
  if (n.art < 0 || n.index < 0 || !PlainBlock(m_doc, n.track, n.block)) return FALSE;
  if (!IsScoreNoteSelected(n)) {
    m_scoreNotes.push_back(n);
    m_selection.push_back({n.block, nullptr, n.index, n.art});
  }
  return TRUE;
}

void CStaffLayout::DeselectScoreNote(const ScoreNoteRef& n) {
  std::erase(m_scoreNotes, n);
  std::erase_if(m_selection, [&](const StaffSelEntry& e) {
    return !e.event && e.block == n.block && e.scoreOwner == n.art && e.scoreIndex == n.index;
  });
}

BOOL CStaffLayout::DeleteSelectedScoreNotes() {
  std::vector<ScoreNoteRef> notes;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return FALSE;
    for (const ScoreNoteRef& n : m_scoreNotes)
      if (PlainBlock(m_doc, n.track, n.block)) notes.push_back(n);
  }
  DeselectScoreNotes();
  if (notes.empty()) return FALSE;
  CDocEdit edit(m_doc, DeleteEventName());
  if (!edit.IsOpen() || !m_doc->BeginScoreEdit()) return FALSE;
  bool any = false;
  for (const ScoreNoteRef& n : notes) {
    // The note itself goes (request flag 1), not an attribute of it.
    NOTEDATA note{};
    note.lineId = -1;
    note.mode = 0;
    note.requestFlags = 0x01;
    any = m_doc->AddScoreEditTarget(n.track, n.block, nullptr, n.art, n.index, note) || any;
  }
  const BOOL done = any && m_doc->ClearScoreTargetObjects();
  m_doc->EndScoreEdit();
  return done;
}

CSymHead* CStaffLayout::HeadAt(int x, int y) {
  for (Row& row : m_rows)
    if (row.line)
      if (CSymBase* hit = row.line->SymbolAt(x, y))
        if (CSymHead* h = hit->AsHead()) return h;
  return nullptr;
}

int CStaffLayout::NoteZoneOf(const CRect& head, int x) { return x < head.left + head.Width() / 2 ? 1 : 2; }

bool CStaffLayout::IsLineMark(int code, bool conductor) {
  if (conductor) return code >= 108 && code <= 111;
  return (code >= 25 && code <= 28) || code == 30 || (code >= 153 && code <= 160);
}

int CStaffLayout::MarkZoneOf(const CRect& box, int x, int code, bool conductor) {
  if (!IsLineMark(code, conductor)) return NoteZoneOf(box, x);
  const int third = box.Width() / 3;
  return x < box.left + third ? 1 : x <= box.right - third ? 2 : 3;
}

CStaffLayout::PointerHit CStaffLayout::HitTestPointer(int x, int y, bool arrowOrPen) {
  PointerHit hit;
  auto cursorOf = [](int zone) { return zone == 1 ? IDC_CROSS : zone == 2 ? IDC_SIZENS : IDC_SIZEWE; };
  if (CSymHead* h = HeadAt(x, y)) {
    hit.head = h;
    hit.noteZone = arrowOrPen ? NoteZoneOf(h->m_rect, x) : 4;
    if (arrowOrPen) hit.cursor = cursorOf(hit.noteZone);
    return hit;
  }
  auto markHit = [&](const CRect& box, int code, bool conductor) {
    hit.markZone = arrowOrPen ? MarkZoneOf(box, x, code, conductor) : 4;
    if (arrowOrPen) hit.cursor = cursorOf(hit.markZone);
    // The slanted line's end goes in pitch too as it is stretched.
    if (arrowOrPen && !conductor && code == 157 && hit.markZone == 3) hit.cursor = MAKEINTRESOURCE(IDC_SLIDE_END);
  };
  for (Row& row : m_rows)
    if (row.line)
      if (CMark* m = row.line->m_marks.MarkAtPoint(x, y)) {
        hit.mark = m;
        markHit(m->m_rect, m->m_glyph, false);
        // A mark joining notes is only selected.
        if (arrowOrPen && m->AsConnected()) {
          hit.markZone = 5;
          hit.cursor = IDC_ARROW;
        }
        return hit;
      }
  // A score note's own marks are only selected.
  bool own = false;
  ForEachHeadMark([&](size_t, CSymMark& m) {
    CRect box = m.m_rect;
    box.NormalizeRect();
    own = box.PtInRect(CPoint(x, y));
    return !own;
  });
  if (own) {
    hit.markZone = arrowOrPen ? 5 : 4;
    if (arrowOrPen) hit.cursor = IDC_ARROW;
    return hit;
  }
  if (CMasterMark* m = MasterMarkAtPoint(x, y)) {
    hit.master = m;
    markHit(m->m_rect, m->m_glyph, true);
  }
  return hit;
}

void CStaffLayout::PointerStatus(int time, int x, int y, BOOL middleCIsC3, CString* position, CString* pitch) const {
  int measure = 1, beat = 1;
  UINT tick = 0;
  if (m_doc && m_doc->TicksToPosition(std::max(0, time), &measure, &beat, &tick, MPTIME_TICKS, 0))
    position->Format("%d:%d:%u", measure, beat, tick);
  else
    position->Empty();
  pitch->Empty();
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return;
  static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  const int n = PitchAtPointInKey(x, y);
  pitch->Format("%s%d [%2d]", kNames[n % 12], n / 12 - (middleCIsC3 ? 2 : 1), n);
}

IStorage* CStaffLayout::CopySelection(int from) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return nullptr;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  // The block of the staff that holds a selected note.
  POSITION block = nullptr;
  for (const TrackNote& n : NotesOf(m_doc, track))
    if (n.selected) {
      block = n.block;
      break;
    }
  // Else the block of one of its other selected events.
  if (!block)
    ForEachSelectedEventOf(m_doc, track, true, [&](POSITION b, POSITION, tagMPEVENT& e, int64_t) {
      if (!block && IsOtherEvent(m_doc, e)) block = b;
    });
  // Without one, what is selected elsewhere (marks and silent notes of the score data, the other
  // staffs' notes and events) travels alone, in the score data's streams, and the conductor
  // track's selected events in an element of their own.
  const bool master = !SelectedConductorEvents().empty();
  if (!block && !master && SelectionStart(nullptr) == INT32_MAX) return nullptr;
  IStorage* root = CreateMemoryStorage();
  if (!root) return nullptr;
  CEventTransform out(m_doc);
  out.m_track = track;
  out.m_block = block;
  // A drag's events carry the key of the note it started from, which a drop moves to its key,
  // and that note's event: its own, or for a note of the score data alone the earliest selected
  // note sounding it.
  if (m_dragAnchorPitch >= 0) {
    out.m_editorValue = m_dragAnchorPitch;
    MPOBJECTID reference = m_dragReference;
    int64_t at = 0;
    if (!reference.event && !FindSelectedEventOfScoreObject(m_dragReference.track, m_dragReferenceArt, &reference, &at, true))
      reference = MPOBJECTID{};
    tagMPEVENT e{};
    if (reference.event && m_doc->GetEventEx(reference.track, reference.block, reference.event, &e, 0x203F0FFF))
      out.SetDragEvent(e);
    ClearEventRecord(&e);
  }
  _MPBLOCKINFO b{};
  if (block && m_dragAnchorTime >= 0 && m_doc->GetBlock(track, block, &b, 31))
    out.m_baseTime = static_cast<int>(std::max<int64_t>(0, m_dragAnchorTime - b.start));
  // A copy under the range band says how far its first event lies from the band's left edge: a
  // paste puts the band's edge at the paste time.
  if (block && m_dragAnchorPitch < 0 && from >= 0) {
    int64_t first = INT64_MAX;
    ForEachSelectedEventOf(m_doc, track, false, [&](POSITION at, POSITION, tagMPEVENT&, int64_t time) {
      if (at == block) first = std::min(first, time);
    });
    if (first != INT64_MAX) out.m_grabOffset = static_cast<int>(first - from);
  }
  CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
  if (block && !out.WriteToStorage(root, 1)) {
    root->Release();
    return nullptr;
  }
  bool written = block != nullptr;
  if (master) {
    CCondTrackTransform conductor(m_doc);
    if (conductor.m_block && conductor.WriteToStorage(root, 1)) written = true;
  }
  if (WriteScoreStreams(root, from)) written = true;
  if (!written) {
    root->Release();
    return nullptr;
  }
  return root;
}

namespace {
std::string ScoreStreamName(int n) { return "Score Event Transform" + std::to_string(n); }
}  // namespace

int64_t CStaffLayout::SelectionStart(std::vector<std::vector<TrackNote>>* rowNotes) const {
  int64_t base = INT32_MAX;
  std::vector<std::vector<TrackNote>> notes(m_rows.size());
  for (size_t i = 0; i < m_rows.size(); ++i) {
    notes[i] = NotesOf(m_doc, m_rows[i].track);
    for (const TrackNote& n : notes[i])
      if (n.selected) base = std::min<int64_t>(base, n.time);
  }
  if (rowNotes) *rowNotes = std::move(notes);
  for (const MarkItem& m : m_markItems) {
    SCOREMARKRECORD r{};
    int groupTime = 0;
    if (m.markClass == 5 && m_doc->GetScoreMark(m.art, m.index, &r) && m_doc->GetScoreBlockTime(m.art, &groupTime))
      base = std::min<int64_t>(base, int64_t{groupTime} + r.time);
    CoTaskMemFree(r.text);
  }
  for (const ScoreNoteRef& n : m_scoreNotes) {
    SCOREITEMRECORD item{};
    int groupTime = 0;
    if (PlainBlock(m_doc, n.track, n.block) && m_doc->GetScoreItem(n.art, n.index, &item) &&
        m_doc->GetScoreBlockTime(n.art, &groupTime))
      base = std::min<int64_t>(base, int64_t{groupTime} + item.timeOffset);
  }
  for (const Row& row : m_rows)
    ForEachSelectedEventOf(m_doc, row.track, true, [&](POSITION, POSITION, tagMPEVENT& e, int64_t at) {
      if (IsOtherEvent(m_doc, e)) base = std::min(base, at);
    });
  return base;
}

bool CStaffLayout::FindSelectedEventOfScoreObject(POSITION track, LONG art, MPOBJECTID* found, int64_t* time,
                                                  bool notesOnly) const {
  *time = INT32_MAX;
  if (art < 0) return false;
  ForEachSelectedEventOf(m_doc, track, false, [&](POSITION block, POSITION event, tagMPEVENT& e, int64_t at) {
    if (at < *time && m_doc->ScoreItemOf(&e) == art && (!notesOnly || e.kind == MPEVENT_NOTE)) {
      *time = at;
      *found = MPOBJECTID{};
      found->track = track;
      found->block = block;
      found->event = event;
    }
  });
  return *time != INT32_MAX;
}

int CStaffLayout::WriteScoreStreams(IStorage* root, int from) {
  // The selection's earliest time, or the range band's left edge before it, is the streams'
  // base: a paste puts it at the paste time.
  std::vector<std::vector<TrackNote>> notes;
  const int64_t earliest = SelectionStart(&notes);
  const int64_t base = from >= 0 && earliest != INT32_MAX ? std::min<int64_t>(from, earliest) : earliest;
  if (base == INT32_MAX) return 0;
  // A drag's streams put the note it started from at the drop time, the others around it.
  const DWORD offset = m_dragAnchorTime >= 0 ? static_cast<DWORD>(static_cast<LONG>(base - m_dragAnchorTime)) : 0;
  // One stream per staff from the first with a selection on, numbered as they are written.
  int written = 0;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const POSITION track = m_rows[i].track;
    if (!m_doc->BeginScoreEdit()) break;
    bool added = false;
    for (const TrackNote& n : notes[i]) {
      if (!n.selected) continue;
      // A note the score data keeps travels as its item, so that it comes back as one.
      const int item = n.scored ? SoundedItemOf(n.art, n.time, n.key, nullptr) : -1;
      NOTEDATA note{};
      if (item >= 0) note.lineId = -1;
      if (!n.scored || item >= 0)
        added = m_doc->AddScoreEditTarget(track, n.block, item >= 0 ? nullptr : n.event, item >= 0 ? n.art : -1,
                                          item, note) || added;
    }
    for (const MarkItem& m : m_markItems)
      if (m.track == track && m.markClass == 5) {
        NOTEDATA note{};
        note.mode = 2;
        added = m_doc->AddScoreEditTarget(track, m.block, nullptr, m.art, m.index, note) || added;
      }
    for (const ScoreNoteRef& n : m_scoreNotes)
      if (n.track == track && PlainBlock(m_doc, n.track, n.block)) {
        NOTEDATA note{};
        note.lineId = -1;
        added = m_doc->AddScoreEditTarget(track, n.block, nullptr, n.art, n.index, note) || added;
      }
    // The staff's other selected events go with them, at their times.
    ForEachSelectedEventOf(m_doc, track, true, [&](POSITION block, POSITION event, tagMPEVENT& e, int64_t) {
      if (IsOtherEvent(m_doc, e)) added = m_doc->AddScoreEditTarget(track, block, event, -1, -1, NOTEDATA{}) || added;
    });
    if ((added || written) &&
        m_doc->WriteScoreTransfer(root, static_cast<LONG>(base), ScoreStreamName(written).c_str(), offset,
                                  m_dragAnchorPitch >= 0 ? static_cast<DWORD>(m_dragAnchorPitch) : 0xFFFFFFFF))
      ++written;
    m_doc->EndScoreEdit();
  }
  return written;
}

bool CStaffLayout::HoldsScoreStreamOfAStaff(IStorage* storage) const {
  for (size_t n = 0; storage && m_doc->ScoreData() && n < m_rows.size(); ++n)
    if (m_doc->HasScoreTransfer(storage, ScoreStreamName(static_cast<int>(n)).c_str())) return true;
  return false;
}

int CStaffLayout::PasteScoreStreams(IStorage* storage, int time, int pitch) {
  if (!storage || !m_doc->ScoreData() || !m_doc->HasScoreTransfer(storage, ScoreStreamName(0).c_str())) return -1;
  // Stream 0 to the current staff's block at the time, the next ones to the staffs below, each
  // into its first block when that is a plain one.
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  _MPBLOCKINFO info{};
  const POSITION block = BlockAt(std::max(0, time), &info);
  CoTaskMemFree(info.name);
  if (info.attach) info.attach->Release();
  if (!block || !m_doc->ReadScoreTransfer(storage, track, block, std::max<LONG>(time, static_cast<LONG>(info.start)),
                                          ScoreStreamName(0).c_str(), pitch))
    return 0;
  int n = 1;
  for (size_t i = static_cast<size_t>(m_curRow) + 1; i < m_rows.size(); ++i, ++n) {
    const std::string name = ScoreStreamName(n);
    if (!m_doc->HasScoreTransfer(storage, name.c_str())) break;
    POSITION first = nullptr, next = nullptr;
    _MPBLOCKINFO b{};
    const BOOL has = m_doc->GetFirstBlock(m_rows[i].track, &first, &b, &next, 31);
    CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    if (has && first && b.type == kOrdinaryBlock)
      m_doc->ReadScoreTransfer(storage, m_rows[i].track, first, std::max<LONG>(time, static_cast<LONG>(b.start)),
                               name.c_str(), pitch);
  }
  return 1;
}

UINT CStaffLayout::PasteStorage(IStorage* storage, int time, bool conductorEvents, int pitch, const EventDrop* drop) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return IDS_SELECT_TRACK;
  if (!storage) return IDS_INSERT_EVENT;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  const int asked = time;
  _MPBLOCKINFO info{};
  POSITION block = BlockAt(std::max(0, time), &info);
  // A time in none of the staff's blocks but before the current one pastes at its start.
  if (!block && m_curBlock && m_doc->GetBlock(track, m_curBlock, &info, 31) && time < info.start) {
    block = m_curBlock;
    time = static_cast<int>(info.start);
  }
  CoTaskMemFree(info.name);
  if (info.attach) info.attach->Release();
  if (!block) return IDS_OUT_OF_BLOCK;
  if (info.type != kOrdinaryBlock) return IDS_EDIT_LINK_BLOCK;
  // The conductor track's events of the copy go to its first block at the paste time.
  CCondTrackTransform conductor(m_doc);
  const bool master = conductorEvents && conductor.m_block && conductor.LoadFromStorage(storage, 1);
  // What the blocks held before: whatever a failed paste inserted goes again.
  const std::vector<POSITION> before = BlockEvents(m_doc, track, block);
  const std::vector<POSITION> masterBefore =
      master ? BlockEvents(m_doc, conductor.m_track, conductor.m_block) : std::vector<POSITION>{};
  const auto undo = [&](POSITION t, POSITION b, const std::vector<POSITION>& kept) {
    for (POSITION e : BlockEvents(m_doc, t, b))
      if (std::find(kept.begin(), kept.end(), e) == kept.end()) m_doc->DeleteEvent(t, b, e);
  };
  CDocEdit edit(m_doc, "Paste");
  if (!edit.IsOpen()) return IDS_INSERT_EVENT;
  CEventTransform in(m_doc);
  in.m_track = track;
  in.m_block = block;
  m_doc->ClearEventSelection();
  // The score data's streams carry the notes and marks; only data without them is read as events.
  const int scored = PasteScoreStreams(storage, time, pitch);
  bool pasted = scored > 0;
  if (scored < 0) {
    CEventTransform probe(m_doc);
    // A drop moves the notes by the keys it asks for, each kept in 0..127.
    const auto moved = [&](tagMPEVENT& e) {
      if (e.kind == MPEVENT_NOTE) e.bytes[0] = static_cast<BYTE>(Clamp127(e.bytes[0] + drop->keys));
      else if (IsTaggedDataEvent(e)) e.data[1] = static_cast<BYTE>(Clamp127(e.data[1] + drop->keys));
    };
    if (!probe.LoadFromStorage(storage, 1))
      pasted = master;  // conductor events alone
    else if (drop)
      pasted = in.PasteFromStorage(storage, drop->time, moved);
    else {
      // A copy made under the range band lands its band's left edge at the paste time.
      int grab = 0;
      probe.ReadHeader(storage, &grab, nullptr);
      pasted = in.PasteFromStorage(storage, std::max(time, static_cast<int>(info.start)) + grab);
    }
  }
  if (pasted && (!master || conductor.PasteFromStorage(storage, std::max(0, asked)))) return 0;
  undo(track, block, before);
  if (master) undo(conductor.m_track, conductor.m_block, masterBefore);
  return IDS_INSERT_EVENT;
}


void CStaffLayout::CollectScoreItemsInRange(POSITION track, POSITION ownerTrack, POSITION block, POSITION ownerBlock,
                                            int64_t* min, int64_t offset, int64_t from, int64_t to,
                                            std::vector<int>* keys) {
  ForEachScoreNote(m_doc, ownerTrack, ownerBlock, offset,
                   [&](LONG art, int index, const SCOREITEMRECORD& item, int64_t at) {
                     if (at < from || at >= to) return true;
                     NOTEDATA note{};
                     note.lineId = -1;
                     if (m_doc->AddScoreEditTarget(track, block, nullptr, art, index, note)) {
                       *min = std::min(*min, at);
                       if (keys) keys->push_back(SoundingPitch(item));
                     }
                     return true;
                   });
  ForEachScoreMarkOf(m_doc, ownerTrack, ownerBlock, offset, [&](POSITION, const SCOREMARKRECORD& r, int64_t at) {
    NOTEDATA note{};
    note.mode = 2;
    if (at >= from && at < to && m_doc->AddScoreEditTarget(track, block, nullptr, r.art, 0, note))
      *min = std::min(*min, at);
    return true;
  });
}

IStorage* CStaffLayout::CopyRange(POSITION track, int64_t from, int64_t to, int length, int velocity, int64_t* first,
                                  std::vector<int>* keys) {
  *first = INT32_MAX;
  if (!m_doc->BeginScoreEdit()) return nullptr;
  for (const TrackBlock& b : BlocksOf(m_doc, track)) {
    // The events without a score item; a link block's are its source's, at the link's place.
    ForEachEventBefore(m_doc, track, b, to, [&](POSITION event, tagMPEVENT& e, int64_t at) {
      const int key = e.kind == MPEVENT_NOTE ? e.bytes[0] : IsTaggedDataEvent(e) ? e.data[1] : -1;
      if (at >= from && m_doc->ScoreItemOf(&e) < 0 &&
          m_doc->AddScoreEditTarget(track, b.block, event, -1, -1, NOTEDATA{})) {
        *first = std::min(*first, at);
        if (keys && key >= 0) keys->push_back(key);
      }
    });
    // The score data keeps a link block's notes and marks with its source block.
    if (!b.link)
      CollectScoreItemsInRange(track, track, b.block, b.block, first, 0, from, to, keys);
    else if (b.sourceTrack)
      CollectScoreItemsInRange(track, b.sourceTrack, b.block, b.sourceBlock, first, b.offset, from, to, keys);
  }
  IStorage* root = *first != INT32_MAX ? CreateMemoryStorage() : nullptr;
  const std::string name = ScoreStreamName(0);
  const LONG base = static_cast<LONG>(*first);
  const BOOL written =
      root && (length >= 0 && velocity >= 0
                   ? m_doc->WriteScoreTransfer2(root, base, name.c_str(), 0, 0xFFFFFFFF, length, velocity)
                   : m_doc->WriteScoreTransfer(root, base, name.c_str(), 0, 0xFFFFFFFF));
  m_doc->EndScoreEdit();
  if (!written && root) {
    root->Release();
    root = nullptr;
  }
  return root;
}

int64_t CStaffLayout::GetLastLinkedScoreNoteBefore(POSITION track, int64_t limit) const {
  int64_t latest = -1;
  for (const TrackBlock& b : BlocksOf(m_doc, track)) {
    if (!b.link) continue;
    if (!b.sourceTrack) return 0;
    ForEachScoreNote(m_doc, b.sourceTrack, b.sourceBlock, b.offset, [&](LONG, int, const SCOREITEMRECORD&, int64_t at) {
      if (at < limit) latest = std::max(latest, at);
      return true;
    });
  }
  return latest;
}

UINT CStaffLayout::RepeatRange(int from, int to, int insert, int count) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return IDS_SELECT_TRACK;
  if (to <= from || count < 1) return IDS_BAD_RANGE;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  // A selection is copied whole: its earliest note or mark, on any staff, keeps its distance
  // from the range start in each copy. Without one, what the current staff holds in the range.
  int64_t first = SelectionStart(nullptr);
  IStorage* storage = first != INT32_MAX ? CopySelection() : CopyRange(track, from, to, -1, -1, &first, nullptr);
  if (first == INT32_MAX) return 0;
  if (!storage) return IDS_INSERT_EVENT;
  // The copies must stay inside the song's 32-bit ticks, however many are asked for.
  const int64_t length = static_cast<int64_t>(to) - from;
  const int64_t at = static_cast<int64_t>(insert) + first - from;
  UINT refused = at < 0 || at + (count - 1) * length > INT_MAX ? IDS_BAD_RANGE : IDS_INSERT_EVENT;
  if (refused == IDS_INSERT_EVENT) {
    CString name;
    if (!name.LoadString(IDS_REPEAT_EDIT)) name = "Repeat";
    CDocEdit edit(m_doc, name);
    if (edit.IsOpen()) {
      m_doc->ClearEventSelection();
      refused = 0;
      for (int k = 0; k < count && !refused; ++k) refused = PasteStorage(storage, static_cast<int>(at + k * length));
    }
  }
  storage->Release();
  return refused;
}

UINT CStaffLayout::RepeatRangeAsLinks(int from, int to, int insert, int count) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return IDS_SELECT_TRACK;
  if (to <= from || count < 1) return IDS_BAD_RANGE;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  struct Source {
    POSITION block;
    _MPBLOCKINFO info;
  };
  std::vector<Source> sources;
  const auto release = [](_MPBLOCKINFO& b) {
    if (b.name) CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    b.name = nullptr;
    b.attach = nullptr;
  };
  // Every block of the staff's track that overlaps the range is repeated whole, as the track
  // window repeats it.
  // Their names and colours are read too: the copies take both.
  constexpr DWORD kWhole = 31 | MPFILTER_NAME | MPFILTER_ATTACH;
  POSITION block = nullptr, next = nullptr;
  _MPBLOCKINFO b{};
  for (BOOL ok = m_doc->GetFirstBlock(track, &block, &b, &next, kWhole); ok && block;
       ok = next ? m_doc->GetNextBlock(track, &block, &b, &next, kWhole) : FALSE) {
    if (b.end > from && b.start < to) {
      sources.push_back({block, b});
      b = _MPBLOCKINFO{};
    } else {
      release(b);
    }
  }
  release(b);
  const int64_t length = static_cast<int64_t>(to) - from;
  UINT refused = 0;
  for (const Source& s : sources) {
    const int64_t first = static_cast<int64_t>(insert) + (s.info.start - from);
    if (first < 0 || first + (count - 1) * length + (s.info.end - s.info.start) > INT_MAX) refused = IDS_BAD_RANGE;
  }
  if (!refused && !sources.empty()) {
    CString name;
    if (!name.LoadString(IDS_REPEAT_EDIT)) name = "Repeat";
    CDocEdit edit(m_doc, name);
    refused = edit.IsOpen() ? 0 : IDS_INSERT_EVENT;
    std::vector<POSITION> made;
    for (size_t i = 0; i < sources.size() && !refused; ++i) {
      const Source& s = sources[i];
      // A link block's copies link to its own source; the name is the source's with "*" before it.
      const WCHAR* own = s.info.name ? s.info.name : u"";
      size_t n = 0;
      while (own[n]) ++n;
      auto* linkName = static_cast<WCHAR*>(CoTaskMemAlloc((n + 2) * sizeof(WCHAR)));
      if (!linkName) {
        refused = IDS_INSERT_EVENT;
        break;
      }
      linkName[0] = u'*';
      std::copy(own, own + n + 1, linkName + 1);
      _MPBLOCKINFO copy = s.info;
      copy.type = kLinkBlock;
      copy.flags = 0;
      copy.format = MPTIME_TICKS;
      copy.name = linkName;
      if (s.info.type != kLinkBlock) {
        copy.linkTrack = track;
        copy.linkBlock = s.block;
      }
      const int64_t first = static_cast<int64_t>(insert) + (s.info.start - from);
      for (int k = 0; k < count && !refused; ++k) {
        copy.start = first + k * length;
        copy.end = copy.start + (s.info.end - s.info.start);
        // The song takes the colour's reference the record hands it: each copy gets one.
        if (copy.attach) copy.attach->AddRef();
        POSITION inserted = nullptr;
        if (m_doc->InsertBlock(track, &inserted, &copy) && inserted)
          made.push_back(inserted);
        else
          refused = IDS_INSERT_EVENT;
      }
      CoTaskMemFree(linkName);
    }
    // A refusal half-way leaves the track as it was.
    if (refused)
      for (POSITION p : made) m_doc->DeleteBlock(track, p);
  }
  for (Source& s : sources) release(s.info);
  return refused;
}

void CStaffLayout::ProposedRepeatRange(int* from, int* to) const {
  int first = INT_MAX, last = -1;
  if (m_curRow >= 0 && m_curRow < static_cast<int>(m_rows.size()))
    for (const TrackNote& n : NotesOf(m_doc, m_rows[static_cast<size_t>(m_curRow)].track))
      if (n.selected) {
        first = std::min(first, n.time);
        last = std::max(last, n.time);
      }
  if (first == INT_MAX) {
    m_doc->GetCurrentTime(&first);
    last = first;
  }
  auto measureStart = [this](int time, int offset) {
    int measure = 1, beat = 1;
    UINT tick = 0;
    int64_t t = 0;
    m_doc->TicksToPosition(std::max(0, time), &measure, &beat, &tick, MPTIME_TICKS, 0);
    m_doc->PositionToTicks(measure + offset, 1, 0, &t, MPTIME_TICKS, 0);
    return static_cast<int>(t);
  };
  *from = measureStart(first, 0);
  *to = measureStart(last, 1);
}

namespace {
// The staves a staff shows: 2 for two staves (by channel, or a second stave), 3 for three.
int StavesOf(const CStaffSetting& s) {
  if (s.StaffKind() == 4) return 3;
  if (s.StaffKind() == 1 || (s.StaffKind() == 0 && s.m_byte1 == 1)) return 2;
  return 1;
}
}  // namespace

int CStaffLayout::FitStave(const CStaffSetting& s, int value) {
  const int staves = StavesOf(s);
  if (value == 3 && staves == 2) return 2;
  if (value >= 2 && staves == 1) return 1;
  return value;
}

bool CStaffLayout::HasDisplayableSelection(int* staves) const {
  bool any = false;
  int most = 0;
  for (const Row& row : m_rows) {
    if (row.setting->StaffKind() == kPercussionStaff) continue;
    bool selected = false;
    for (const MarkItem& m : m_markItems) selected = selected || m.track == row.track;
    // The score data's own notes are selected notes of their staff as much as host notes are.
    for (const ScoreNoteRef& n : m_scoreNotes) selected = selected || n.track == row.track;
    for (const TrackNote& n : NotesOf(m_doc, row.track))
      if (selected || n.selected) {
        selected = true;
        break;
      }
    if (!selected) continue;
    any = true;
    most = std::max(most, StavesOf(*row.setting));
  }
  if (staves) *staves = most;
  return any;
}

BOOL CStaffLayout::SetSelectedDisplay(int byte, int value) {
  if (byte != 0 && byte != 2) return FALSE;
  std::vector<std::pair<const Row*, TrackNote>> notes;
  bool scored = false;
  for (const Row& row : m_rows)
    for (const TrackNote& n : NotesOf(m_doc, row.track))
      if (n.selected) notes.push_back({&row, n});
  for (const SelectedNote& n : SelectedNotes()) scored = scored || n.art >= 0;
  // The selected marks of the score data change too.
  if (notes.empty() && !scored && m_markItems.empty()) return FALSE;
  CString name;
  if (!name.LoadString(IDS_EVENT_CHANGE)) name = "Event change";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen()) return FALSE;
  BOOL changed = byte == 2 && PutSelectedMarksOnStave(value);
  // The score data's notes take it from the score data, which sounds them anew.
  if (SetSelectedScoreDisplay(byte == 2 ? 1 : 0, value)) changed = TRUE;
  for (auto& [row, n] : notes) {
    if (n.scored) continue;
    const int v = byte == 2 ? FitStave(*row->setting, value) : value;
    _MPBLOCKINFO b{};
    const BOOL readBlock = m_doc->GetBlock(row->track, n.block, &b, 31);
    CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    tagMPEVENT e{};
    if (!readBlock || !m_doc->GetEventEx(row->track, n.block, n.event, &e, 0x203F0FFF)) {
      ClearEventRecord(&e);
      continue;
    }
    ScoreAttachRecord attach{};
    attach.item = -1;
    m_doc->GetEventAttachment(&e, &attach);
    attach.display[byte] = static_cast<BYTE>(v);
    e.time += b.start;
    POSITION event = n.event;
    if (m_doc->SetEventWithAttachment(row->track, n.block, &event, &e, attach)) changed = TRUE;
    ClearEventRecord(&e);
  }
  return changed;
}

BOOL CStaffLayout::SetSelectedScoreDisplay(int selector, int value) {
  // One batch of targets for each value the request comes to on the staffs.
  struct Target {
    int value;
    POSITION track, block, event;
    LONG art;
    int index;
    BYTE mode;
  };
  std::vector<Target> targets;
  for (const SelectedNote& n : SelectedNotes()) {
    if (n.art < 0 || !PlainBlock(m_doc, n.track, n.block)) continue;
    const CStaffSetting& s = *m_rows[n.row].setting;
    targets.push_back({selector == 1 ? FitStave(s, value) : value, n.track, n.block, n.event, n.art, n.index, 0});
  }
  // The marks' stave is PutSelectedMarksOnStave's.
  if (selector == 0)
    for (const MarkItem& m : m_markItems) {
      const int row = RowOfTrack(m.track);
      // Class 5: the score data's own marks; a percussion staff's keep their direction.
      if (m.markClass != 5 || row < 0 || !PlainBlock(m_doc, m.track, m.block)) continue;
      if (m_rows[static_cast<size_t>(row)].setting->StaffKind() == 2) continue;
      targets.push_back({value, m.track, m.block, nullptr, m.art, m.index, 2});
    }
  BOOL changed = FALSE;
  for (int v = 0; v <= 3; ++v) {
    if (std::none_of(targets.begin(), targets.end(), [&](const Target& t) { return t.value == v; }) ||
        !m_doc->BeginScoreEdit())
      continue;
    for (const Target& t : targets) {
      if (t.value != v) continue;
      NOTEDATA note{};
      if (t.mode == 2) note.mode = 2;
      else note.lineId = -1;
      m_doc->AddScoreEditTarget(t.track, t.block, t.event, t.art, t.index, note);
    }
    if (m_doc->SetTargetProperty(static_cast<BYTE>(selector), static_cast<DWORD>(v))) changed = TRUE;
    m_doc->EndScoreEdit();
  }
  return changed;
}

UINT CStaffLayout::InsertSameNote(int time, int length, int velocity, std::vector<int>* sounded) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return IDS_SELECT_TRACK;
  if (CurrentBlockIsLink()) return IDS_EDIT_LINK_BLOCK;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  // The latest start before the time: of the host's notes without a score item (a link block's
  // among them), of the score data's notes of the track and of those its link blocks show.
  int64_t latest = GetLastLinkedScoreNoteBefore(track, time);
  for (const TrackBlock& b : BlocksOf(m_doc, track))
    ForEachEventBefore(m_doc, track, b, time, [&](POSITION, tagMPEVENT& e, int64_t at) {
      if ((e.kind == MPEVENT_NOTE || IsTaggedDataEvent(e)) && m_doc->ScoreItemOf(&e) < 0) latest = std::max(latest, at);
    });
  ForEachScoreNote(m_doc, track, nullptr, 0, [&](LONG, int, const SCOREITEMRECORD&, int64_t at) {
    if (at < time) latest = std::max(latest, at);
    return true;
  });
  if (latest < 0) return 0;
  _MPBLOCKINFO current{};
  const BOOL read = m_doc->GetBlock(track, m_curBlock, &current, 31);
  CoTaskMemFree(current.name);
  if (current.attach) current.attach->Release();
  if (!read) return 0;
  time = std::max(time, static_cast<int>(current.start));
  CString name;
  if (!name.LoadString(IDS_INSERT_EVENT)) name = "Insert Event";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen()) return IDS_INSERT_EVENT;
  // Everything that starts there, copied once to the time with the length and velocity.
  int64_t first = INT32_MAX;
  std::vector<int> keys;
  IStorage* storage =
      CopyRange(track, latest, latest + 1, std::max(1, length), std::clamp(velocity, 1, 127), &first, &keys);
  if (!storage) return IDS_INSERT_EVENT;
  const UINT refused = PasteStorage(storage, time);
  storage->Release();
  if (!refused && sounded) sounded->insert(sounded->end(), keys.begin(), keys.end());
  return refused;
}

BOOL CStaffLayout::AppendNotes(bool forward) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return FALSE;
  CString name;
  if (!name.LoadString(IDS_CONNECT_NOTES)) name = "Connect notes";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen()) return FALSE;
  BOOL changed = FALSE;
  for (const Row& row : m_rows) {
    const std::vector<TrackNote> notes = NotesOf(m_doc, row.track);
    std::vector<size_t> selected;
    for (size_t i = 0; i < notes.size(); ++i)
      if (notes[i].selected && !notes[i].scored) selected.push_back(i);
    if (selected.empty()) continue;
    std::stable_sort(selected.begin(), selected.end(),
                     [&](size_t a, size_t b) { return notes[a].time < notes[b].time; });
    if (!forward) std::reverse(selected.begin(), selected.end());
    std::vector<bool> absorbed(notes.size()), handled(notes.size());
    // The note of the same pitch next to `from` (after it forward, before it backward), and on
    // through the selected ones: each taken over; the last one found and its end.
    auto neighbour = [&](size_t from, size_t* found, int* end) {
      bool any = false;
      for (size_t at = from;;) {
        size_t best = notes.size();
        for (size_t j = 0; j < notes.size(); ++j) {
          const TrackNote& c = notes[j];
          if (j == from || absorbed[j] || c.scored || c.key != notes[at].key) continue;
          if (forward ? c.time >= notes[at].time && (best == notes.size() || c.time < notes[best].time)
                      : c.time < notes[at].time && (best == notes.size() || c.time >= notes[best].time))
            best = j;
        }
        if (best == notes.size()) break;
        any = true;
        absorbed[best] = true;
        *found = best;
        *end = notes[best].time + notes[best].length;
        if (!notes[best].selected) break;
        at = best;
      }
      return any;
    };
    for (size_t i : selected) {
      if (absorbed[i] || handled[i]) continue;
      size_t n = 0;
      int end = 0;
      if (!neighbour(i, &n, &end)) continue;
      size_t change = i;
      if (!forward) {
        // The earlier note goes on over this one, which is taken over.
        handled[n] = true;
        absorbed[i] = true;
        absorbed[n] = false;
        end = notes[i].time + notes[i].length;
        change = n;
      }
      const TrackNote& c = notes[change];
      if (end <= c.time) continue;
      tagMPEVENT e{};
      if (m_doc->GetEventEx(row.track, c.block, c.event, &e, 0x203F0FFF)) {
        e.duration = static_cast<DWORD>(end - c.time);
        POSITION at = c.event;
        if (m_doc->SetEvent(row.track, c.block, &at, &e, 0xFFFF & ~MPMASK_ATTACHED, FALSE)) changed = TRUE;
      }
      ClearEventRecord(&e);
    }
    for (size_t j = 0; j < notes.size(); ++j)
      if (absorbed[j] && m_doc->DeleteEvent(row.track, notes[j].block, notes[j].event)) changed = TRUE;
  }
  return changed;
}

namespace {
// The selected notes of a staff that are the host's own, in the staff's order.
std::vector<TrackNote> SelectedHostNotes(CStaffDoc* doc, POSITION track) {
  std::vector<TrackNote> notes = NotesOf(doc, track, true);
  notes.erase(std::remove_if(notes.begin(), notes.end(), [](const TrackNote& n) { return !n.selected || n.scored; }),
              notes.end());
  return notes;
}
}  // namespace

namespace {
// A selected note of a staff as Connect notes takes it: a host note or a note of the score data.
struct ConnectNote {
  int time = 0, key = 0, end = 0;
  const TrackNote* host = nullptr;
  CStaffLayout::SelectedNote score;
};

// The selected notes of one staff that Connect notes takes, in time order: the host notes given
// and the staff's notes of the score data on plain blocks among `selected`.
std::vector<ConnectNote> ConnectableNotes(CStaffDoc* doc, size_t row, const std::vector<TrackNote>& hosts,
                                          const std::vector<CStaffLayout::SelectedNote>& selected) {
  std::vector<ConnectNote> notes;
  for (const TrackNote& n : hosts) notes.push_back({n.time, n.key, n.time + n.length, &n, {}});
  for (const CStaffLayout::SelectedNote& n : selected) {
    if (n.row != row || n.art < 0 || !PlainBlock(doc, n.track, n.block)) continue;
    SCOREITEMRECORD item{};
    int groupTime = 0;
    if (!doc->GetScoreItem(n.art, n.index, &item) || !doc->GetScoreBlockTime(n.art, &groupTime)) continue;
    const int time = groupTime + static_cast<int>(item.timeOffset);
    notes.push_back({time, CStaffLayout::SoundingPitch(item), time + static_cast<int>(item.length), nullptr, n});
  }
  std::stable_sort(notes.begin(), notes.end(), [](const ConnectNote& a, const ConnectNote& b) { return a.time < b.time; });
  return notes;
}
}  // namespace

bool CStaffLayout::CanConnectNotes() const {
  const std::vector<SelectedNote> selected = SelectedNotes();
  for (size_t r = 0; r < m_rows.size(); ++r) {
    const std::vector<TrackNote> hosts = SelectedHostNotes(m_doc, m_rows[r].track);
    if (ConnectableNotes(m_doc, r, hosts, selected).size() > 1) return true;
  }
  return false;
}

BOOL CStaffLayout::ConnectNotes() {
  CString name;
  if (!name.LoadString(IDS_CONNECT_NOTES)) name = "Connect notes";
  CDocEdit edit(m_doc, name);
  if (!edit.IsOpen()) return FALSE;
  BOOL changed = FALSE;
  const std::vector<SelectedNote> selected = SelectedNotes();
  for (size_t r = 0; r < m_rows.size(); ++r) {
    const Row& row = m_rows[r];
    const std::vector<TrackNote> hosts = SelectedHostNotes(m_doc, row.track);
    const std::vector<ConnectNote> notes = ConnectableNotes(m_doc, r, hosts, selected);
    if (notes.size() < 2) continue;
    std::vector<bool> handled(notes.size());
    std::vector<const ConnectNote*> taken;
    for (size_t i = 0; i < notes.size(); ++i) {
      if (handled[i]) continue;
      const ConnectNote& first = notes[i];
      int end = first.end;
      size_t later = 0;
      for (size_t j = i + 1; j < notes.size(); ++j)
        if (!handled[j] && notes[j].key == first.key) {
          handled[j] = true;
          taken.push_back(&notes[j]);
          ++later;
          end = std::max(end, notes[j].end);
        }
      if (!later || end <= first.time) continue;
      if (first.host) {
        tagMPEVENT e{};
        if (m_doc->GetEventEx(row.track, first.host->block, first.host->event, &e, 0x203F0FFF) &&
            first.host->tagged == (IsTaggedDataEvent(e) != FALSE)) {
          if (first.host->tagged) SetTaggedDataLength(&e, end - first.time);
          else e.duration = static_cast<DWORD>(end - first.time);
          POSITION at = first.host->event;
          if (m_doc->SetEvent(row.track, first.host->block, &at, &e, 0xFFFF & ~MPMASK_ATTACHED, FALSE)) changed = TRUE;
        }
        ClearEventRecord(&e);
      } else if (ChangeScoreNotes({first.score}, [&](const ScoreNoteChange&, NOTEDATA* d) {
                   d->length = static_cast<DWORD>(end - first.time);
                   return true;
                 })) {
        changed = TRUE;
      }
    }
    // The notes taken over: the host's deleted, the score data's cleared through it.
    bool anyScore = false;
    for (const ConnectNote* n : taken) {
      if (n->host) {
        if (m_doc->DeleteEvent(row.track, n->host->block, n->host->event)) changed = TRUE;
      } else {
        anyScore = true;
      }
    }
    if (anyScore && m_doc->BeginScoreEdit()) {
      for (const ConnectNote* n : taken)
        if (!n->host) {
          // The note itself goes (request flag 1).
          NOTEDATA note{};
          note.lineId = -1;
          note.requestFlags = 0x01;
          m_doc->AddScoreEditTarget(n->score.track, n->score.block, nullptr, n->score.art, n->score.index, note);
        }
      if (m_doc->ClearScoreTargetObjects()) changed = TRUE;
      m_doc->EndScoreEdit();
    }
  }
  return changed;
}

// ---------------------------------------------------------------- tablature

namespace {
constexpr BYTE kTablatureKind = kTabStaffKind;
int StringCount(const CStaffSetting& s) { return std::clamp<int>(s.m_byte22, 4, 6); }
}  // namespace

int CStaffLayout::TabStringAtY(int y) const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return 0;
  const CStaffSetting& s = *m_rows[static_cast<size_t>(m_curRow)].setting;
  const int ls = LineSpace(), half = ls / 2, quarter = ls / 4, threeQuarters = 3 * ls / 4;
  const int v = 15 * ls + m_scrollY + y - StaffTop(m_curRow) - ls * (static_cast<int>(s.m_value23 & 0xFF) - 2);
  if (v < 0 || half <= 0) return 0;
  int step = v / half;
  if (v - step * half < quarter) --step;
  if (v - step * half > threeQuarters) ++step;
  const int strings = StringCount(s);
  if (step <= 42) return 0;
  if (step <= 48) return (step - 41) / 2;
  if (step <= 50) return strings == 4 ? 3 : 4;
  return strings == 4 ? 3 : strings == 5 ? 4 : 5;
}

BOOL CStaffLayout::TabNote(int string, int fret, int* channel, int* note) const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return FALSE;
  const CStaffSetting& s = *m_rows[static_cast<size_t>(m_curRow)].setting;
  if (s.StaffKind() != kTablatureKind) return FALSE;
  if (string < 0 || string >= StringCount(s)) string = 0;
  // A high open string and a high fret stay a note.
  *note = Clamp127(s.m_group2[string] + std::clamp(fret, 0, 24));
  *channel = s.m_group1[string];
  return TRUE;
}

BOOL CStaffLayout::TabFretOf(int channel, int note, int* string, int* fret) const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return FALSE;
  const CStaffSetting& s = *m_rows[static_cast<size_t>(m_curRow)].setting;
  if (s.StaffKind() != kTablatureKind) return FALSE;
  for (int i = 0; i < StringCount(s); ++i)
    if (s.m_group1[i] == channel) {
      *string = i;
      const int f = note - s.m_group2[i];
      *fret = f >= 0 && f <= 24 ? f : 0;
      return TRUE;
    }
  return FALSE;
}

bool CStaffLayout::ReadTabNote(POSITION block, POSITION event, const ScoreNoteRef& score, TabNoteRead* out) const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return false;
  const POSITION track = m_rows[static_cast<size_t>(m_curRow)].track;
  _MPBLOCKINFO b{};
  const BOOL readBlock = m_doc->GetBlock(track, block, &b, 31);
  CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
  if (!readBlock || b.type != kOrdinaryBlock) return false;
  SelectedNote& n = out->note;
  n = {};
  n.row = static_cast<size_t>(m_curRow);
  n.track = track;
  n.block = block;
  n.event = event;
  SCOREITEMRECORD item{};
  if (event) {
    tagMPEVENT e{};
    bool read = m_doc->GetEventEx(track, block, event, &e, 0x203F0FFF) != FALSE;
    if (read && e.kind == MPEVENT_NOTE) {
      out->key = e.bytes[0];
      out->tagged = false;
      // A host note that sounds a note of the score data stands for that note.
      if (const LONG art = m_doc->ScoreItemOf(&e); art >= 0) {
        n.index = SoundedItemOf(art, static_cast<int>(b.start + e.time), e.bytes[0], &item);
        if (n.index >= 0) n.art = art;
      }
    } else if (read && IsTaggedDataEvent(e)) {
      out->key = e.data[1];
      out->tagged = true;
    } else {
      read = false;
    }
    out->channel = static_cast<int>(e.channel);
    ClearEventRecord(&e);
    if (!read) return false;
  } else {
    if (score.art < 0 || score.track != track || score.block != block ||
        !m_doc->GetScoreItem(score.art, score.index, &item))
      return false;
    n.art = score.art;
    n.index = score.index;
  }
  if (n.art >= 0) {
    out->key = SoundingPitch(item);
    out->channel = static_cast<int>(item.channel);
  }
  return true;
}

BOOL CStaffLayout::FretOfNote(POSITION block, POSITION event, const ScoreNoteRef& score, int* string,
                              int* fret) const {
  TabNoteRead n;
  return ReadTabNote(block, event, score, &n) && TabFretOf(n.channel, n.key, string, fret);
}

BOOL CStaffLayout::SetFretOfNote(POSITION block, POSITION event, const ScoreNoteRef& score, int fret) {
  CDocEdit edit(m_doc, UndoNameOf(IDS_EVENT_CHANGE, "Event change"));
  if (!edit.IsOpen()) return FALSE;
  TabNoteRead n;
  int string = 0, old = 0, note = 0, channel = 0;
  if (!ReadTabNote(block, event, score, &n) || !TabFretOf(n.channel, n.key, &string, &old) ||
      !TabNote(string, fret, &channel, &note) || note == n.key)
    return FALSE;
  // A note of the score data is asked for at the string's new note on its channel.
  if (n.note.art >= 0)
    return ChangeScoreNotes({n.note}, [&](const ScoreNoteChange&, NOTEDATA* d) {
      d->note = static_cast<BYTE>(note);
      d->channel = static_cast<DWORD>(channel);
      return true;
    });
  tagMPEVENT e{};
  BOOL changed = FALSE;
  if (m_doc->GetEventEx(n.note.track, block, event, &e, 0x203F0FFF)) {
    if (n.tagged) e.data[1] = static_cast<BYTE>(note);
    else e.bytes[0] = static_cast<BYTE>(note);
    POSITION at = event;
    changed = m_doc->SetEvent(n.note.track, block, &at, &e, 0xFFFF & ~MPMASK_ATTACHED, FALSE);
  }
  ClearEventRecord(&e);
  return changed;
}
