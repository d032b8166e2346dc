/*
 * Edits the arrangement and plays its style blocks, with the host's song reached through the
 * document and its positions handed around as plain integers. Each placed style block has a marker
 * event in one block of the song that carries its id and length. When the host reports such a
 * marker inserted, deleted, moved or changed, the matching block is shown, hidden, moved or
 * resized to agree with it. Those notices are queued first and applied together later, after which
 * the chord table is rebuilt. The block list is changed under the document's lock because playback
 * walks it, and the id and marker maps have to stay in step with it.
 */
#include "plugins/arrange/doc/Editor.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>

#include "framework/doc/Lists.h"
#include "framework/doc/TrackInfo.h"
#include "interfaces/MPAttach.h"
#include "interfaces/MPGuids.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/com/Com.h"
#include "plugins/arrange/doc/ArrangeIds.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/SongGuards.h"

using namespace arrange;

namespace {

// A marker's data starts with these four bytes; the id follows at offset 4 and the length at
// offset 8, both with the high byte first.
constexpr BYTE kMarkerHead[4] = {0x7F, 0x43, 0x00, 0x03};
constexpr DWORD kDataEvents = 0x3F0000;

template <class T>
T* Ptr(unsigned long v) {
  return reinterpret_cast<T*>(v);
}
// Pos and Handle undo each other, and a handle survives the round trip only where unsigned long is
// as wide as a pointer. A null position becomes 0, which the callers read as no object.
POSITION Pos(unsigned long v) { return reinterpret_cast<POSITION>(v); }
unsigned long Handle(POSITION p) { return reinterpret_cast<unsigned long>(p); }

DWORD Be32(const BYTE* p) { return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3]; }
void PutBe32(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v >> 24);
  p[1] = static_cast<BYTE>(v >> 16);
  p[2] = static_cast<BYTE>(v >> 8);
  p[3] = static_cast<BYTE>(v);
}

}  // namespace

namespace arrange {

// The tests run from left to right, so the bytes are compared only once the length and the pointer
// have passed.
bool IsMarkerEvent(const tagMPEVENT& e) {
  return e.kind == MPEVENT_META && e.length == kMarkerLength && e.data && std::memcmp(e.data, kMarkerHead, 4) == 0;
}
// MarkerId and MarkerLength read their bytes unchecked, so the event must have passed
// IsMarkerEvent first.
DWORD MarkerId(const tagMPEVENT& e) { return Be32(e.data + 4); }
DWORD MarkerLength(const tagMPEVENT& e) { return Be32(e.data + 8); }
// The buffer must hold kMarkerLength bytes. Id 5 with length 1920 gives 00 00 00 05 00 00 07 80
// behind the head.
void WriteMarkerData(BYTE* data, DWORD id, DWORD length) {
  std::memcpy(data, kMarkerHead, 4);
  PutBe32(data + 4, id);
  PutBe32(data + 8, length);
}

}  // namespace arrange

IMPLEMENT_DYNCREATE(CEvnt, CObject)

CEvnt::~CEvnt() { std::free(m_data); }

BOOL CEvnt::Get(_EDT_EVNT&) { return TRUE; }

// Gives the event its own copy of the bytes. A null source with a length yields zeros, and length
// 0 leaves the event with no data at all.
BOOL CEvnt::SetData(const void* data, DWORD length) {
  BYTE* block = nullptr;
  if (length) {
    block = static_cast<BYTE*>(std::malloc(length));
    if (!block) return FALSE;
    if (data) std::memcpy(block, data, length);
    else std::memset(block, 0, length);
  }
  // The old bytes go only after the new block is filled: a failed allocation leaves the event as
  // it was, and the source may even point into the old bytes.
  std::free(m_data);
  m_data = block;
  m_length = length;
  return TRUE;
}

CEditor::CEditor(CArrangeDoc* doc) : m_doc(doc) { InitStyle(); }

// The document has to be alive still, because RemoveStyle takes its lock.
CEditor::~CEditor() {
  RemoveStyle();
  ClearNotify();
  CoTaskMemFree(m_editName);
}

// ---------------------------------------------------------------- tracks

BOOL CEditor::GetFirstTrk(unsigned long* pos, _MPTRACKINFO* info, unsigned long* next, unsigned long filter) {
  // The record is zeroed before the call, so whatever it held is overwritten and not released; the
  // caller frees it beforehand. The two handles are written only on success.
  std::memset(info, 0, sizeof *info);
  POSITION t = nullptr, n = nullptr;
  if (!m_doc->GetFirstTrack(&t, info, &n, static_cast<DWORD>(filter))) return FALSE;
  *pos = Handle(t);
  *next = Handle(n);
  return TRUE;
}

BOOL CEditor::GetNextTrk(unsigned long* pos, _MPTRACKINFO* info, unsigned long* next, unsigned long filter) {
  std::memset(info, 0, sizeof *info);
  // Both handles go in and come out, so a walk passes back what the previous call returned; a next
  // handle of 0 means there is no further track.
  POSITION t = Pos(*pos), n = Pos(*next);
  if (!m_doc->GetNextTrack(&t, info, &n, static_cast<DWORD>(filter))) return FALSE;
  *pos = Handle(t);
  *next = Handle(n);
  return TRUE;
}

BOOL CEditor::GetTrk(unsigned long trk, _MPTRACKINFO* info) {
  std::memset(info, 0, sizeof *info);
  return m_doc->GetTrack(Pos(trk), info, 2);
}

// The host may answer with another handle, which replaces the caller's; a stored copy of the old
// one has to be renewed from it.
BOOL CEditor::SetTrk(unsigned long* trk, const _MPTRACKINFO& info) {
  POSITION t = Pos(*trk);
  if (!m_doc->SetTrack(&t, &info, MPMASK_ATTACHED)) return FALSE;
  *trk = Handle(t);
  return TRUE;
}

BOOL CEditor::InsertTrk(unsigned long* trk, const _MPTRACKINFO& info) {
  POSITION t = nullptr;
  if (!m_doc->InsertTrack(&t, &info)) return FALSE;
  *trk = Handle(t);
  // OnTrackNotify sets the same field when the host reports a new track, so it follows tracks made
  // elsewhere too.
  m_newestTrack = t;
  return TRUE;
}

// Makes a track for each part slot that has none, all within one edit, and returns how many were
// made. Numbers go on from the highest in the song: with 5 as the highest and all nine slots
// empty, the tracks get 6 to 14.
int CEditor::CreateStyleTracks() {
  CString name;
  if (!name.LoadString(arrange::IDS_CREATE_STYLETRACK)) name = "Create StyleTrack";
  if (!OpenEdit(name)) return 0;
  int made = 0;
  long number = GetMaxTrkNo();
  for (int i = 0; i < arrange::kParts; ++i) {
    // Slots 1 to 7 stand for no part; slot 0 and slots 8 to 15 do. A slot that already has its
    // track is left alone, so calling this again adds nothing.
    if ((i != 0 && i < 8) || m_partTracks[i]) continue;
    _MPTRACKINFO t{};
    t.type = 2;
    t.port = static_cast<DWORD>(m_port);
    // The channel must equal the slot number, since OnTrackNotify empties a slot whose track
    // reports a different channel.
    t.channel = static_cast<DWORD>(i);
    t.index = static_cast<DWORD>(++number);
    t.name = arrange::TaskWide(arrange::PartName(i));
    unsigned long handle = 0;
    const BOOL ok = InsertTrk(&handle, t);
    // The name stays ours after the insertion, so it is freed whether or not the track was made.
    CoTaskMemFree(t.name);
    if (!ok || !handle) continue;
    SetPartTrk(i, reinterpret_cast<POSITION>(handle));
    // The rhythm parts play their notes as written, whatever the transposition.
    if (i == 8 || i == 9) SetPartInfo(i, 0);
    ++made;
  }
  // The edit is closed on every path once open, with TRUE as the flag when it changed nothing.
  CloseEdit(made ? FALSE : TRUE);
  return made;
}

BOOL CEditor::DeleteTrk(unsigned long trk) { return m_doc->DeleteTrack(Pos(trk)); }

// Walks the tracks until one has this number and returns 0 when none does or the song cannot be
// read. The number is a plain field, so it can still be read after the record's contents are
// released.
unsigned long CEditor::GetTrkPos(long trackNo) {
  CDocReadGuard read(m_doc);
  _MPTRACKINFO info{};
  POSITION t = nullptr, next = nullptr;
  if (!read.IsOpen() || !m_doc->GetFirstTrack(&t, &info, &next, 31)) return 0;
  while (t) {
    FreeTrackRecord(&info);
    if (static_cast<long>(info.index) == trackNo) return Handle(t);
    if (!next || !m_doc->GetNextTrack(&t, &info, &next, 31)) break;
  }
  return 0;
}

// ---------------------------------------------------------------- blocks

BOOL CEditor::GetFirstBlk(unsigned long trk, unsigned long* pos, _MPBLOCKINFO* info, unsigned long* next,
                          unsigned long filter) {
  std::memset(info, 0, sizeof *info);
  POSITION b = nullptr, n = nullptr;
  if (!m_doc->GetFirstBlock(Pos(trk), &b, info, &n, static_cast<DWORD>(filter))) return FALSE;
  *pos = Handle(b);
  *next = Handle(n);
  return TRUE;
}

BOOL CEditor::GetNextBlk(unsigned long trk, unsigned long* pos, _MPBLOCKINFO* info, unsigned long* next,
                         unsigned long filter) {
  std::memset(info, 0, sizeof *info);
  POSITION b = Pos(*pos), n = Pos(*next);
  if (!m_doc->GetNextBlock(Pos(trk), &b, info, &n, static_cast<DWORD>(filter))) return FALSE;
  *pos = Handle(b);
  *next = Handle(n);
  return TRUE;
}

BOOL CEditor::GetBlk(unsigned long trk, unsigned long blk, _MPBLOCKINFO* info) {
  std::memset(info, 0, sizeof *info);
  return m_doc->GetBlock(Pos(trk), Pos(blk), info, 2);
}

BOOL CEditor::SetBlk(unsigned long trk, unsigned long* blk, const _MPBLOCKINFO& info) {
  POSITION b = Pos(*blk);
  if (!m_doc->SetBlock(Pos(trk), &b, &info, MPMASK_ATTACHED)) return FALSE;
  *blk = Handle(b);
  return TRUE;
}

// Differs from SetBlk only in the mask it hands to SetBlock.
BOOL CEditor::SetBlockEnd(unsigned long trk, unsigned long* blk, const _MPBLOCKINFO& info) {
  POSITION b = Pos(*blk);
  if (!m_doc->SetBlock(Pos(trk), &b, &info, 0x20)) return FALSE;
  *blk = Handle(b);
  return TRUE;
}

BOOL CEditor::InsertBlk(unsigned long trk, unsigned long* blk, const _MPBLOCKINFO& info) {
  POSITION b = nullptr;
  if (!m_doc->InsertBlock(Pos(trk), &b, &info)) return FALSE;
  *blk = Handle(b);
  return TRUE;
}

BOOL CEditor::DeleteBlk(unsigned long trk, unsigned long blk) { return m_doc->DeleteBlock(Pos(trk), Pos(blk)); }

// Returns 0 for a track without blocks. Only the handle is wanted, so the record is released at
// once.
unsigned long CEditor::GetHeadBlkPos(POSITION trk) {
  _MPBLOCKINFO info{};
  POSITION b = nullptr, next = nullptr;
  if (!m_doc->GetFirstBlock(trk, &b, &info, &next, 31)) return 0;
  FreeBlockRecord(&info);
  return Handle(b);
}

// ---------------------------------------------------------------- events

BOOL CEditor::GetFirstEvnt(unsigned long trk, unsigned long blk, unsigned long* pos, tagMPEVENT* ev,
                           unsigned long* next, unsigned long filter) {
  std::memset(ev, 0, sizeof *ev);
  POSITION e = nullptr, n = nullptr;
  if (!m_doc->GetFirstEvent(Pos(trk), Pos(blk), &e, ev, &n, static_cast<DWORD>(filter))) return FALSE;
  *pos = Handle(e);
  *next = Handle(n);
  return TRUE;
}

BOOL CEditor::GetNextEvnt(unsigned long trk, unsigned long blk, unsigned long* pos, tagMPEVENT* ev,
                          unsigned long* next, unsigned long filter) {
  // The caller owns what the last record carried: the record is cleared, not freed.
  std::memset(ev, 0, sizeof *ev);
  ev->kind = 0;
  POSITION e = Pos(*pos), n = Pos(*next);
  if (!m_doc->GetNextEventEx(Pos(trk), Pos(blk), &e, ev, &n, static_cast<DWORD>(filter))) return FALSE;
  *pos = Handle(e);
  *next = Handle(n);
  return TRUE;
}

// Whatever the record carries is the caller's to release, as StyleMove and OnEventNotify do with
// ClearEventRecord after reading an event.
BOOL CEditor::GetEvnt(unsigned long trk, unsigned long blk, unsigned long evt, tagMPEVENT* ev) {
  std::memset(ev, 0, sizeof *ev);
  return m_doc->GetEvent(Pos(trk), Pos(blk), Pos(evt), ev, 0);
}

BOOL CEditor::SetEvnt(unsigned long trk, unsigned long blk, unsigned long* evt, const tagMPEVENT& ev) {
  POSITION e = Pos(*evt);
  if (!m_doc->SetEvent(Pos(trk), Pos(blk), &e, &ev, 0xFFFF, FALSE)) return FALSE;
  *evt = Handle(e);
  return TRUE;
}

BOOL CEditor::InsertEvnt(unsigned long trk, unsigned long blk, unsigned long* evt, const tagMPEVENT& ev) {
  POSITION e = nullptr;
  if (!m_doc->InsertEvent(Pos(trk), Pos(blk), &ev, &e, FALSE)) return FALSE;
  // A caller that has no use for the new handle may pass null.
  if (evt) *evt = Handle(e);
  return TRUE;
}

BOOL CEditor::DeleteEvnt(unsigned long trk, unsigned long blk, unsigned long evt) {
  return m_doc->DeleteEvent(Pos(trk), Pos(blk), Pos(evt));
}

// ---------------------------------------------------------------- time

BOOL CEditor::TimeToMeas(int64_t t, _EDT_MEAS& m) {
  int measure = 1, beat = 1;
  UINT tick = 0;
  if (!m_doc->TicksToPosition(t, &measure, &beat, &tick, MPTIME_TICKS, 0)) {
    // Measures and beats count from 1, so a failed conversion reports the very start of the song
    // and not zeros.
    m = {1, 1, 0};
    return FALSE;
  }
  m = {measure, beat, static_cast<int>(tick)};
  return TRUE;
}

// A position that cannot be converted gives 0, the same answer as the start of the song.
int64_t CEditor::MeasToTime(_EDT_MEAS m) {
  int64_t t = 0;
  return m_doc->PositionToTicks(m.measure, m.beat, static_cast<UINT>(m.tick), &t, MPTIME_TICKS, 0) ? t : 0;
}

// Describes one measure by its start, meter and lengths in ticks. If the position or the meter
// cannot be read, the preset values stay in the record and the answer is FALSE.
BOOL CEditor::GetMeasInfo(int measure, _EDT_MEASINFO& info) {
  info = {0, 0, 0, 2, 2, {0, 0}};
  int64_t start = 0;
  if (!m_doc->PositionToTicks(measure, 1, 0, &start, MPTIME_TICKS, 0)) return FALSE;
  MPMETER meter{};
  if (!m_doc->GetMeter(static_cast<int>(start), &meter)) return FALSE;
  // The meter's denominator is a power of two kept as its exponent, and four quarters shifted down
  // by it give one beat. At 480 ticks per quarter, 6/8 has exponent 3: 1920 >> 3 is 240 ticks a
  // beat, and six beats make 1440.
  const DWORD beat = static_cast<DWORD>(GetTimeBase() * 4) >> meter.exponent;
  info.start = static_cast<DWORD>(start);
  info.numerator = static_cast<BYTE>(meter.numerator);
  info.denominator = static_cast<BYTE>(meter.exponent);
  info.beatTicks = beat;
  info.length = beat * meter.numerator;
  return TRUE;
}

// ---------------------------------------------------------------- arranger side

BOOL CEditor::OpenEdit(LPCTSTR name) {
  // A null name counts as empty. The text is copied to task memory with one more character for the
  // terminator, and that copy stays allocated in m_editName for as long as the edit is open.
  const std::u16string wide = CString(name ? name : "").ToWide();
  auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (!copy) return FALSE;
  std::memcpy(copy, wide.data(), wide.size() * sizeof(WCHAR));
  copy[wide.size()] = 0;
  if (!m_doc->BeginEdit(copy)) {
    CoTaskMemFree(copy);
    return FALSE;
  }
  // The previous name is released only now that the new edit has begun; a refused edit leaves it
  // in place.
  CoTaskMemFree(m_editName);
  m_editName = copy;
  return TRUE;
}

BOOL CEditor::CloseEdit(BOOL flag) {
  const BOOL closed = m_doc->EndEdit(flag);
  // Lets AddStyle report exhausted block ids once again in the next edit.
  m_saidNoId = FALSE;
  // The name goes after EndEdit, so it remains valid for the whole edit.
  CoTaskMemFree(m_editName);
  m_editName = nullptr;
  return closed;
}

int CEditor::GetTimeBase() {
  // Stands as the resolution if the document does not fill in one of its own.
  int ppq = 480;
  m_doc->GetPPQN(&ppq);
  return ppq;
}

BOOL CEditor::ReadCurPos(int* t) {
  DWORD tick = 0;
  if (!m_doc->GetPosition(&tick)) return FALSE;
  *t = static_cast<int>(tick);
  return TRUE;
}

// Gives 0 when the position cannot be read; ReadCurPos is the one to call where that has to be
// told apart from the song's start.
int CEditor::GetCurPos() {
  int t = 0;
  return ReadCurPos(&t) ? t : 0;
}

BOOL CEditor::SetCurPos(unsigned t, int value) { return m_doc->SetPosition(static_cast<int64_t>(t), value); }

BOOL CEditor::IsPlaying() {
  DWORD flags = 0;
  return m_doc->GetTransport(&flags) && (flags & MPTRANSPORT_PLAY);
}

BOOL CEditor::Play() {
  DWORD flags = 0;
  if (!m_doc->GetTransport(&flags)) return FALSE;
  // Already playing counts as success, and no second play request is sent.
  if (flags & MPTRANSPORT_PLAY) return TRUE;
  m_doc->SendPlayRequest();
  // The flags just read are written back with the play bit added, so the other transport flags
  // keep their values.
  return m_doc->SetTransport(flags | MPTRANSPORT_PLAY);
}

BOOL CEditor::Stop() {
  DWORD flags = 0;
  if (!m_doc->GetTransport(&flags)) return FALSE;
  if (!(flags & MPTRANSPORT_PLAY)) return TRUE;
  return m_doc->SetTransport(flags & ~MPTRANSPORT_PLAY);
}

// The latest end among the song's blocks and the visible style blocks, or 0 if the song cannot be
// read. With the last song block ending at 7680 and a style block at 9600, the answer is 9600.
DWORD CEditor::GetSongEnd() {
  CDocReadGuard read(m_doc);
  if (!read.IsOpen()) return 0;
  int64_t end = 0;
  _MPTRACKINFO t{};
  POSITION track = nullptr, nextTrack = nullptr;
  bool first = true;
  if (m_doc->GetFirstTrack(&track, &t, &nextTrack, 31)) {
    while (track) {
      // The record is released before the walk goes into the track's blocks, as nothing in it is
      // needed there.
      FreeTrackRecord(&t);
      _MPBLOCKINFO b{};
      POSITION block = nullptr, nextBlock = nullptr;
      if (m_doc->GetFirstBlock(track, &block, &b, &nextBlock, 31)) {
        while (block) {
          FreeBlockRecord(&b);
          end = std::max(end, b.end);
          // Of the conductor track only its first block counts.
          if (first || !nextBlock || !m_doc->GetNextBlock(track, &block, &b, &nextBlock, 31)) break;
        }
      }
      first = false;
      if (!nextTrack || !m_doc->GetNextTrack(&track, &t, &nextTrack, 31)) break;
    }
  }
  DWORD result = static_cast<DWORD>(end);
  // Starting from GetHeadStylePos leaves hidden blocks out, so a block whose marker was deleted
  // does not lengthen the song.
  for (POSITION p = GetHeadStylePos(); p;) {
    CStyleBlk* blk = nullptr;
    if (!GetNextStyle(p, &blk)) break;
    result = std::max<DWORD>(result, blk->m_timeEnd);
  }
  return result;
}

// Gives 0 for a song without tracks, so the first track CreateStyleTracks makes then gets number
// 1.
long CEditor::GetMaxTrkNo() {
  CDocReadGuard read(m_doc);
  if (!read.IsOpen()) return 0;
  long best = 0;
  _MPTRACKINFO t{};
  POSITION track = nullptr, next = nullptr;
  if (!m_doc->GetFirstTrack(&track, &t, &next, 2)) return 0;
  while (track) {
    FreeTrackRecord(&t);
    best = std::max(best, static_cast<long>(t.index));
    if (!next || !m_doc->GetNextTrack(&track, &t, &next, 2)) break;
  }
  return best;
}

// Serialize stores track numbers and turns them back into handles here; a number no track has any
// longer gives null.
POSITION CEditor::FindTrkByNo(long no) {
  CDocReadGuard read(m_doc);
  if (!read.IsOpen()) return nullptr;
  _MPTRACKINFO t{};
  POSITION track = nullptr, next = nullptr;
  if (!m_doc->GetFirstTrack(&track, &t, &next, 2)) return nullptr;
  while (track) {
    FreeTrackRecord(&t);
    if (static_cast<long>(t.index) == no) return track;
    if (!next || !m_doc->GetNextTrack(&track, &t, &next, 2)) break;
  }
  return nullptr;
}

// 0 means no track or no access, and Serialize writes the same 0 for an empty part slot.
long CEditor::GetTrkNo(POSITION trk) {
  CDocReadGuard read(m_doc);
  _MPTRACKINFO t{};
  if (!trk || !read.IsOpen() || !m_doc->GetTrack(trk, &t, 2)) return 0;
  FreeTrackRecord(&t);
  return static_cast<long>(t.index);
}

void CEditor::SetPartTrk(int i, POSITION trk) {
  // The index is cut to the range 0 to 15, so 17 would land in slot 1. Null empties the slot.
  m_partTracks[i & 0xFF & 15] = trk;
  m_doc->SetModifiedFlag(TRUE);
}

// The record is released before it is handed back, so callers may use its plain fields, such as
// flags, port and transpose, but not its name or attachment.
BOOL CEditor::ReadPartTrack(int i, _MPTRACKINFO* t) {
  const POSITION trk = GetPartTrk(i);
  CDocReadGuard read(m_doc);
  *t = _MPTRACKINFO{};
  if (!trk || !read.IsOpen() || !m_doc->GetTrack(trk, t, 2)) return FALSE;
  FreeTrackRecord(t);
  return TRUE;
}

BOOL CEditor::WritePartTrack(int i, const _MPTRACKINFO& t, DWORD mask) {
  POSITION trk = GetPartTrk(i);
  if (!trk || !m_doc->SetTrack(&trk, &t, mask)) return FALSE;
  // SetTrack may return another handle for the track; the slot must take it or later calls would
  // use the old one.
  m_partTracks[i & 15] = trk;
  return TRUE;
}

BOOL CEditor::IsPartSolo(int i) {
  _MPTRACKINFO t{};
  return ReadPartTrack(i, &t) && (t.flags & 1);
}

BOOL CEditor::IsPartMute(int i) {
  _MPTRACKINFO t{};
  return ReadPartTrack(i, &t) && (t.flags & 2);
}

BOOL CEditor::SetPartSolo(int i, BOOL flag) {
  _MPTRACKINFO t{};
  t.flags = flag ? 1 : 0;
  // The mask selects what is written from an otherwise zero record; solo and mute each have their
  // own, so setting one is a separate write from setting the other.
  return WritePartTrack(i, t, 0x1000);
}

BOOL CEditor::SetPartMute(int i, BOOL flag) {
  _MPTRACKINFO t{};
  t.flags = flag ? 2 : 0;
  return WritePartTrack(i, t, 0x2000);
}

int CEditor::GetPartTranspose(int i) {
  _MPTRACKINFO t{};
  return ReadPartTrack(i, &t) ? t.transpose : 0;
}

BOOL CEditor::SetPartTranspose(int i, int value) {
  _MPTRACKINFO t{};
  t.transpose = value;
  return WritePartTrack(i, t, 0x80);
}

// Tells whether the part follows the transposition. A part with no track, or whose track has no
// stored setting, counts as following it and gives 1, while a song that cannot be opened for
// reading gives 0.
int CEditor::GetPartInfo(int i) {
  const POSITION trk = GetPartTrk(i);
  if (!trk) return 1;
  CDocReadGuard read(m_doc);
  if (!read.IsOpen()) return 0;
  _MPTRACKINFO t{};
  if (!m_doc->GetTrack(trk, &t, MPFILTER_ATTACH | 2)) return 1;
  MPTRACKTAIL info;
  // The setting has to be copied out before the record is released, because the attachment goes
  // with it.
  const BOOL had = ReadTrackInfo(t.attach, &info);
  FreeTrackRecord(&t);
  return had ? static_cast<int>(info.transposeOn) : 1;
}

BOOL CEditor::SetPartInfo(int i, int value) {
  const POSITION trk = GetPartTrk(i);
  if (!trk) return FALSE;
  MPTRACKTAIL info;
  {
    // Reads the present settings first, so the new attachment repeats them and differs only in
    // transposeOn. The inner scope ends the read access before the track is written.
    CDocReadGuard read(m_doc);
    _MPTRACKINFO t{};
    if (read.IsOpen() && m_doc->GetTrack(trk, &t, MPFILTER_ATTACH | 2)) {
      ReadTrackInfo(t.attach, &info);
      FreeTrackRecord(&t);
    }
  }
  info.transposeOn = static_cast<DWORD>(value);
  _MPTRACKINFO t{};
  t.attach = new (std::nothrow) CTrackInfo(info);
  if (!t.attach) return FALSE;
  // The host takes the attachment's reference with the call, whatever it answers.
  return WritePartTrack(i, t, MPMASK_ATTACHED);
}

// Returns the name the song's port list has for this id. Id 0, an id not in the list and an
// unreadable list all give the text for no port.
CString CEditor::GetPortName(int id) {
  CString none;
  if (!none.LoadString(IDS_PORT_NONE)) none = "NONE";
  if (id == 0) return none;
  int app = 0, song = 0;
  if (!m_doc->GetPortCounts(&app, &song)) return none;
  for (int i = 0; i < song; ++i) {
    CString name;
    int portId = 0;
    if (m_doc->GetPortEntry(i, &name, &portId, FALSE) && portId == id) return name;
  }
  return none;
}

// The reverse of GetPortName: the text for no port and a name not in the list both give 0. Names
// are what gets saved, so a port is found again even if its id has changed.
int CEditor::FindPortId(const CString& name) {
  CString none;
  if (!none.LoadString(IDS_PORT_NONE)) none = "NONE";
  if (name == none) return 0;
  int app = 0, song = 0;
  if (!m_doc->GetPortCounts(&app, &song)) return 0;
  for (int i = 0; i < song; ++i) {
    CString entry;
    int portId = 0;
    if (m_doc->GetPortEntry(i, &entry, &portId, FALSE) && entry == name) return portId;
  }
  return 0;
}

// Gives all part tracks the port within one edit. Without any part track nothing changes, m_port
// included, and the answer is FALSE.
BOOL CEditor::SetPort(int id) {
  if (!OpenEdit("")) return FALSE;
  BOOL any = FALSE;
  for (POSITION& slot : m_partTracks) {
    if (!slot) continue;
    _MPTRACKINFO t{};
    t.port = static_cast<DWORD>(id);
    POSITION trk = slot;
    if (!m_doc->SetTrack(&trk, &t, 0x10)) break;
    slot = trk;
    any = TRUE;
  }
  CloseEdit(any ? 0 : 1);
  if (any) {
    m_port = id;
    m_doc->SetModifiedFlag(TRUE);
  }
  return any;
}

// ---------------------------------------------------------------- style blocks

DWORD CEditor::NewId() {
  // A generator of the editor's own, seeded the same on every call: a fresh editor gives the
  // same ids run after run, and no one else's draws are disturbed. Once the draws keep meeting
  // ids in use, the first free one is taken; with every id in use there is none.
  std::minstd_rand draw(1);
  // The draw does not reserve an id: it counts as used only once AddStyle enters it in m_ids, so
  // two calls with no block added between them return the same one.
  for (DWORD tries = 0; tries < 4 * kBlockIds; ++tries) {
    const DWORD id = static_cast<DWORD>(draw() % kBlockIds);
    if (!m_ids.count(id)) return id;
  }
  for (DWORD id = 0; id < kBlockIds; ++id)
    if (!m_ids.count(id)) return id;
  return kNoBlockId;
}

// The last three arguments are not used. The block belongs to the caller until AddStyle has put it
// on the list.
BOOL CEditor::NewStyle(CStyleBlk** out, unsigned long, unsigned long, int) {
  auto* blk = new (std::nothrow) CStyleBlk(m_doc);
  if (!blk) return FALSE;
  *out = blk;
  return TRUE;
}

void CEditor::SayNoBlockId() {
  CString text;
  if (!text.LoadString(IDS_NO_BLOCK_ID))
    text = "No more style blocks can be placed: every block number of the arrangement is in use.";
  AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

BOOL CEditor::CanPlaceNewBlocks(size_t count) {
  // Hidden blocks keep their entries in m_ids, so they use up ids just as visible ones do. Asking
  // before a transfer of several blocks avoids running out halfway through it.
  if (m_ids.size() + count <= kBlockIds) return TRUE;
  SayNoBlockId();
  return FALSE;
}

// Puts the block on the list and, for a new id, registers it and writes its marker into the song.
// With newId 0 the block keeps the id it has and gets neither entry nor marker. On null the block
// is still the caller's to delete, as SplitStyle and PasteStyle do.
POSITION CEditor::AddStyle(unsigned long time, CStyleBlk* blk, int newId) {
  const DWORD id = newId ? NewId() : blk->m_id;
  if (id == kNoBlockId) {
    // Said once in an edit however many blocks it places.
    if (!m_saidNoId) SayNoBlockId();
    m_saidNoId = TRUE;
    return nullptr;
  }
  m_doc->SetModifiedFlag(TRUE);
  if (newId) blk->m_id = id;
  POSITION pos = nullptr;
  {
    // Playback walks the list under the document's lock; the host is never called under it.
    CSingleLock hold(&m_doc->m_lock, TRUE);
    // The search goes back from the tail to the last block that starts no later than the new one,
    // which keeps the list in order of start. With starts 0, 1920 and 3840, a block at 1920 goes
    // behind the existing one at 1920; if all start later, it becomes the head.
    POSITION after = m_styles.GetTailPosition();
    while (after && m_styles.GetAt(after)->m_timeTop > time) m_styles.GetPrev(after);
    pos = after ? m_styles.InsertAfter(after, blk) : m_styles.AddHead(blk);
  }
  if (!pos) return nullptr;
  if (newId) {
    // FindStyleById goes from the id straight to this list position, which is how a later notice
    // about the marker reaches the block.
    m_ids[blk->m_id] = pos;
    BYTE* data = static_cast<BYTE*>(CoTaskMemAlloc(kMarkerLength));
    if (data) {
      // Only the id and the length go into the data; the start is the event's own time.
      WriteMarkerData(data, blk->m_id, blk->m_timeEnd - blk->m_timeTop);
      tagMPEVENT rec{};
      rec.kind = MPEVENT_META;
      rec.time = blk->m_timeTop;
      rec.format = MPTIME_TICKS;
      rec.length = kMarkerLength;
      rec.data = data;
      POSITION event = nullptr;
      m_doc->InsertEvent(m_markerTrack, m_markerBlock, &rec, &event, FALSE);
      // InsertEvent does not take the buffer over, so it is freed whatever the outcome.
      CoTaskMemFree(data);
    }
  }
  return pos;
}

// Takes the block over in any case and deletes it on failure, unlike AddStyle. It does no sorting
// and writes neither id entry nor marker.
BOOL CEditor::AddHeadStyle(CStyleBlk* blk) {
  CSingleLock hold(&m_doc->m_lock, TRUE);
  if (m_styles.AddHead(blk)) return TRUE;
  delete blk;
  return FALSE;
}

// Takes the block over like AddHeadStyle. The caller picks the place, so keeping the list in order
// of start is up to the caller.
BOOL CEditor::InsertAfterStyle(POSITION pos, CStyleBlk* blk) {
  CSingleLock hold(&m_doc->m_lock, TRUE);
  if (m_styles.InsertAfter(pos, blk)) return TRUE;
  delete blk;
  return FALSE;
}

// Searches the marker block event by event for the id and hands back the record and its handle.
BOOL CEditor::FindMarker(DWORD id, tagMPEVENT* out, POSITION* event) {
  CDocReadGuard read(m_doc);
  if (!read.IsOpen()) return FALSE;
  tagMPEVENT rec{};
  POSITION e = nullptr, next = nullptr;
  if (!m_doc->GetFirstEventEx(m_markerTrack, m_markerBlock, &e, &rec, &next, kDataEvents)) return FALSE;
  BOOL found = FALSE;
  while (e) {
    if (IsMarkerEvent(rec) && MarkerId(rec) == id) {
      *out = rec;
      // The bytes belong to rec and are released below, so the copy handed out must not keep a
      // pointer to them.
      out->data = nullptr;
      *event = e;
      found = TRUE;
      break;
    }
    if (!next || !m_doc->GetNextEventEx(m_markerTrack, m_markerBlock, &e, &rec, &next, kDataEvents)) break;
  }
  ClearEventRecord(&rec);
  return found;
}

// Deletes the block's marker and nothing else. The block stays on the list until OnEventNotify
// hides it on hearing of the deletion, so the same object can be shown again if the marker comes
// back.
BOOL CEditor::RemoveAtStyle(CStyleBlk* blk) {
  if (!FindStylePos(blk)) return FALSE;
  tagMPEVENT rec{};
  POSITION event = nullptr;
  if (FindMarker(blk->m_id, &rec, &event)) m_doc->DeleteEvent(m_markerTrack, m_markerBlock, event);
  return TRUE;
}

BOOL CEditor::RemoveAtStyle(POSITION pos) {
  if (!pos) return FALSE;
  CSingleLock hold(&m_doc->m_lock, TRUE);
  // Takes the block off the list without deleting it; the object and its marker remain.
  m_styles.RemoveAt(pos);
  return TRUE;
}

BOOL CEditor::RemoveStyle() {
  // The canvas must let go of its block pointers before the blocks are deleted. With no canvas the
  // cast gives null and the step is skipped.
  if (auto* holder = dynamic_cast<arrange::IBlockHolder*>(m_canvas)) holder->ForgetBlocks();
  {
    CSingleLock hold(&m_doc->m_lock, TRUE);
    while (!m_styles.IsEmpty()) delete m_styles.RemoveHead();
  }
  // The map holds positions in the list just emptied, so it has to be cleared along with it.
  m_ids.clear();
  m_markers.clear();
  m_lastPrepared = nullptr;
  return TRUE;
}

BOOL CEditor::StyleMove(POSITION pos, unsigned long top, unsigned long end) {
  // An empty or reversed range is refused. This form changes the block alone and leaves its marker
  // as it is.
  if (!pos || top >= end) return FALSE;
  CSingleLock hold(&m_doc->m_lock, TRUE);
  m_styles.GetAt(pos)->SetTime(top, end);
  return TRUE;
}

// Moves or resizes the block and then brings its marker into line. A block without a marker is
// simply moved.
BOOL CEditor::StyleMove(CStyleBlk* blk, unsigned long top, unsigned long end) {
  {
    // The lock is released before the marker is touched, because the host is not to be called
    // while it is held.
    CSingleLock hold(&m_doc->m_lock, TRUE);
    blk->SetTime(top, end);
  }
  tagMPEVENT old{};
  POSITION event = nullptr;
  if (!FindMarker(blk->m_id, &old, &event)) return TRUE;
  const DWORD length = static_cast<DWORD>(end - top);
  BYTE* data = static_cast<BYTE*>(CoTaskMemAlloc(kMarkerLength));
  if (!data) return TRUE;
  // Read again for its length: FindMarker leaves the data out of the record it hands back.
  tagMPEVENT probe{};
  // A marker that already says the same is not written again. A block from 1920 to 3840 cut to end
  // at 2880 has length 960 against the stored 1920, so its marker is rewritten.
  const bool same = m_doc->GetEvent(m_markerTrack, m_markerBlock, event, &probe, 0) && probe.time == static_cast<int64_t>(top) &&
                    IsMarkerEvent(probe) && MarkerLength(probe) == length;
  ClearEventRecord(&probe);
  if (same) {
    CoTaskMemFree(data);
    return TRUE;
  }
  WriteMarkerData(data, blk->m_id, length);
  tagMPEVENT rec{};
  rec.kind = MPEVENT_META;
  // Port, channel and track come from the old record, because the mask of the write below covers
  // them as well.
  rec.port = old.port;
  rec.channel = old.channel;
  rec.track = old.track;
  rec.time = top;
  rec.format = MPTIME_TICKS;
  rec.length = kMarkerLength;
  rec.data = data;
  POSITION moved = event;
  if (m_doc->SetEvent(m_markerTrack, m_markerBlock, &moved, &rec, 0xFFFF, FALSE)) {
    // The event may have a new handle after the write. Erasing first matters: if the handle is
    // unchanged, the other order would remove the entry just made.
    m_markers.erase(event);
    m_markers[moved] = blk->m_id;
  }
  CoTaskMemFree(data);
  return TRUE;
}

POSITION CEditor::FindStylePos(CStyleBlk* blk) const { return m_styles.Find(blk); }

// Hidden blocks are passed over, so null means that nothing is visible, not that the list is
// empty.
POSITION CEditor::GetHeadStylePos() const {
  for (POSITION p = m_styles.GetHeadPosition(); p; m_styles.GetNext(p))
    if (m_styles.GetAt(p)->m_visible) return p;
  return nullptr;
}

POSITION CEditor::GetTailStylePos() const {
  for (POSITION p = m_styles.GetTailPosition(); p; m_styles.GetPrev(p))
    if (m_styles.GetAt(p)->m_visible) return p;
  return nullptr;
}

// Returns the block at pos and moves pos on to the next visible one. With the first and third of
// three blocks visible, a call at the first leaves pos at the third, and the next call leaves it
// null, so callers can loop until pos is null.
BOOL CEditor::GetNextStyle(POSITION& pos, CStyleBlk** blk) const {
  while (pos) {
    CStyleBlk* b = m_styles.GetNext(pos);
    if (!b->m_visible) continue;
    while (pos && !m_styles.GetAt(pos)->m_visible) m_styles.GetNext(pos);
    *blk = b;
    return TRUE;
  }
  return FALSE;
}

BOOL CEditor::GetPrevStyle(POSITION& pos, CStyleBlk** blk) const {
  while (pos) {
    CStyleBlk* b = m_styles.GetPrev(pos);
    if (!b->m_visible) continue;
    while (pos && !m_styles.GetAt(pos)->m_visible) m_styles.GetPrev(pos);
    *blk = b;
    return TRUE;
  }
  return FALSE;
}

// Unlike the walks above, this also returns a hidden block.
BOOL CEditor::GetAtStyle(POSITION pos, CStyleBlk** blk) const {
  if (!pos) return FALSE;
  *blk = m_styles.GetAt(pos);
  return TRUE;
}

int CEditor::GetCountStyle() const {
  int n = 0;
  for (POSITION p = m_styles.GetHeadPosition(); p;)
    if (m_styles.GetNext(p)->m_visible) ++n;
  return n;
}

// Finds hidden blocks as well, which OnEventNotify relies on to show one again.
CStyleBlk* CEditor::FindStyleById(DWORD id) const {
  const auto it = m_ids.find(id);
  return it == m_ids.end() ? nullptr : m_styles.GetAt(it->second);
}

// Gives the part from time onward to a new block and shortens the old one to end there: 0 to 7680
// split at 3840 becomes 0 to 3840 and 3840 to 7680. The time has to lie inside the block, and the
// block must be on the list.
BOOL CEditor::SplitStyle(CStyleBlk* blk, unsigned long time) {
  if (!FindStylePos(blk)) return FALSE;
  CStyleBlk* copy = nullptr;
  if (!NewStyle(&copy, 0, 0, 0)) return FALSE;
  copy->CopyFrom(*blk, static_cast<DWORD>(time), blk->m_timeEnd);
  // The new block is placed before the old one is cut, so a failure here leaves the old block
  // whole.
  if (!AddStyle(time, copy, TRUE)) {
    delete copy;
    return FALSE;
  }
  return StyleMove(blk, blk->m_timeTop, time);
}

// Places a copy with the source's start and end but an id of its own. The result pointer is
// cleared first, so it is null after any failure.
BOOL CEditor::PasteStyle(CStyleBlk* src, CStyleBlk** made) {
  if (made) *made = nullptr;
  if (!src) return FALSE;
  CStyleBlk* copy = nullptr;
  if (!NewStyle(&copy, 0, 0, 0)) return FALSE;
  copy->CopyFrom(*src, src->m_timeTop, src->m_timeEnd);
  if (!AddStyle(src->m_timeTop, copy, TRUE)) {
    delete copy;
    return FALSE;
  }
  CSingleLock hold(&m_doc->m_lock, TRUE);
  // Shown at once, without waiting for the queued notice of the new marker; playback reads this
  // flag, hence the lock.
  copy->m_visible = TRUE;
  if (made) *made = copy;
  return TRUE;
}

// A null canvas is also taken from every block, hidden ones included, so none keeps a pointer to a
// window that is gone. Setting a canvas does not hand it to the blocks here.
void CEditor::SetCanvas(CWnd* canvas) {
  m_canvas = canvas;
  if (!canvas)
    for (POSITION p = m_styles.GetHeadPosition(); p;) m_styles.GetNext(p)->m_canvas = nullptr;
}

BOOL CEditor::AddMonitorBlock(CStyleBlk* blk) {
  m_doc->AddMonitorBlock(blk);
  return TRUE;
}

BOOL CEditor::RemoveMonitorBlock(CStyleBlk* blk) {
  m_doc->RemoveMonitorBlock(blk);
  return TRUE;
}

// ---------------------------------------------------------------- playback

BOOL CEditor::PrepareBlock(CStyleBlk* blk) {
  // Answers whether the block's style file differs from the one prepared last. Blocks using rock,
  // rock and waltz in turn give TRUE, FALSE, TRUE. The stored block pointer is tested for null
  // only and never followed, so the comparison rests on the file name.
  const BOOL differs = !m_lastPrepared || m_lastPreparedFile != blk->m_fileName;
  if (differs) {
    m_lastPrepared = blk;
    m_lastPreparedFile = blk->m_fileName;
  }
  return differs;
}

template <class Fn>
void CEditor::ForPlayable(Fn fn) {
  // Takes no lock itself, so the list has to be held steady by the caller for the whole walk.
  for (POSITION p = m_styles.GetHeadPosition(); p;) {
    CStyleBlk* b = m_styles.GetNext(p);
    if (b->m_skipPlayback || !b->m_visible) continue;
    fn(b);
  }
}

void CEditor::BeginBlock(CStyleBlk* b, int64_t at, IMPEventListLocal* sink, int extra) {
  // The block gets the run state shared by all blocks before it starts. StartStylePlay and
  // PlayStyleWindow pass this method on as a callback, so the block itself decides when it begins.
  b->SetRun(&m_playRun);
  b->Start(at, sink, extra, m_setupChannel != 0, PrepareBlock(b));
}

void CEditor::StartStylePlay(int64_t t, IMPEventListLocal* sink, int extra) {
  m_playPort = m_port;
  // Forgetting the last run and the last prepared file makes the first block to begin count as
  // having a new style file.
  m_playRun.Reset();
  m_lastPrepared = nullptr;
  m_lastPreparedFile.Empty();
  ForPlayable([&](CStyleBlk* b) { b->BeginAt(t, sink, [&](int64_t at) { BeginBlock(b, at, sink, extra); }); });
}

void CEditor::PlayStyleWindow(int64_t from, int64_t to, IMPEventListLocal* sink, int extra) {
  // The port changed while playing: blocks that are sounding are silenced at the start of the
  // window, before anything new is played. Storing the new port afterwards makes this happen once
  // per change.
  if (m_port != m_playPort) {
    ForPlayable([&](CStyleBlk* b) {
      if (b->m_playing) b->AllNotesOff(from, sink);
    });
    m_playPort = m_port;
  }
  ForPlayable([&](CStyleBlk* b) { b->PlayWindow(from, to, sink, [&](int64_t at) { BeginBlock(b, at, sink, extra); }); });
}

void CEditor::StopStylePlay(int64_t, IMPEventListLocal* sink) {
  ForPlayable([&](CStyleBlk* b) { b->EndPlay(sink); });
}

// ---------------------------------------------------------------- notifications

LRESULT CEditor::QueueNotify(void*, CObject* object) {
  auto* msg = dynamic_cast<CMPmsg*>(object);
  if (!msg) return 0;
  const tagMPNOTIFY& n = msg->m_record;
  if (n.kind == MPNOTIFY_PORTS) {
    // Turning the id into a name and back keeps a port that is still listed and gives 0 for one
    // that is gone. RefreshPort then prefers the port the first part track really has.
    m_port = FindPortId(GetPortName(m_port));
    RefreshPort();
    Redraw();
    return 0;
  }
  if (n.kind == MPNOTIFY_EDIT && n.level == MPLEVEL_EVENT) {
    // A notice that names no object at all is not compared with the queue, since it would match
    // others just as empty.
    const bool any = n.first.track || n.first.block || n.first.event || n.second.track || n.second.block || n.second.event;
    for (POSITION p = m_queue.GetHeadPosition(); p && any;) {
      // GetNext moves p on, so the entry's own position is kept for removing it. The search ends
      // at the first entry about the same event, which is why removing it here does not disturb
      // the walk.
      const POSITION here = p;
      CMPmsg* q = m_queue.GetNext(p);
      const tagMPNOTIFY& o = q->m_record;
      if (o.level != n.level || o.first.track != n.first.track || o.first.block != n.first.block ||
          o.first.event != n.first.event)
        continue;
      // A change followed by the deletion of the same event: only the deletion is worth acting on.
      if ((n.code & 0x40000) && o.code != n.code) {
        delete q;
        m_queue.RemoveAt(here);
      }
      break;
    }
  }
  // The queue keeps its own copy of the record, so it does not depend on the caller's object once
  // this call returns.
  auto* copy = new (std::nothrow) CMPmsg(n);
  if (copy) m_queue.AddTail(copy);
  // One message serves the whole queue, because ProcessNotify empties it: twenty notices in a row
  // post once.
  if (m_queue.IsEmpty() || m_posted) return 0;
  CArrangeNotifyWnd* wnd = m_doc->EnsureNotifyWindow();
  // Without a window the notices stay queued, and the next one tries again.
  if (!wnd || !wnd->GetSafeHwnd()) return 0;
  const LRESULT posted = ::PostMessage(wnd->GetSafeHwnd(), WM_ARRANGE_NOTIFY, 0, 0);
  // A post that did not go out leaves the queue to the next notice, which tries again.
  m_posted = posted ? TRUE : FALSE;
  return posted;
}

// Applies the queued notices in the order they came. Entries added while it runs are handled by
// the same loop.
void CEditor::ProcessNotify() {
  while (!m_queue.IsEmpty()) {
    CMPmsg* msg = m_queue.RemoveHead();
    const tagMPNOTIFY& n = msg->m_record;
    if (n.kind == MPNOTIFY_EDIT) {
      if (n.level == MPLEVEL_TRACK) OnTrackNotify(n);
      else if (n.level == MPLEVEL_BLOCK) OnBlockNotify(n);
      else if (n.level == MPLEVEL_EVENT) OnEventNotify(n);
    }
    // The views hear of a notice after the editor has applied it, so they find the new state. The
    // message is deleted right afterwards, so a view must not keep it.
    if (m_canvas && m_canvas->GetSafeHwnd()) m_doc->UpdateAllViews(nullptr, 0, msg);
    delete msg;
  }
  m_posted = FALSE;
  // Done once for the whole batch and not for each notice.
  m_doc->RebuildChordTable();
}

void CEditor::ClearNotify() {
  while (!m_queue.IsEmpty()) delete m_queue.RemoveHead();
  m_posted = FALSE;
}

void CEditor::Redraw() {
  if (!m_canvas || !m_canvas->GetSafeHwnd()) return;
  CWnd* parent = m_canvas->GetParent();
  CWnd* window = parent ? parent->GetParent() : nullptr;
  if (window && window->GetSafeHwnd()) window->Invalidate();
}

void CEditor::RefreshPort() {
  CDocReadGuard read(m_doc);
  if (!read.IsOpen()) return;
  // The first slot with a track decides the port, and the loop ends there even if that track
  // cannot be read. With no part tracks m_port stays as it was.
  for (POSITION slot : m_partTracks) {
    if (!slot) continue;
    _MPTRACKINFO t{};
    if (m_doc->GetTrack(slot, &t, 2)) {
      FreeTrackRecord(&t);
      m_port = static_cast<int>(t.port);
      Redraw();
    }
    return;
  }
}

void CEditor::OnTrackNotify(const tagMPNOTIFY& n) {
  if (n.code & 0x20000) {
    // The host names a new object in second; a deleted or changed one is named in first.
    m_newestTrack = n.second.track;
    return;
  }
  if (n.code & 0x40000) {
    for (POSITION p = m_selBlocks.GetHeadPosition(); p;) {
      const POSITION here = p;
      if (m_selBlocks.GetNext(p).track == n.first.track) m_selBlocks.RemoveAt(here);
    }
    bool emptied = false;
    // A deleted track must leave its slot, or later reads and writes for the part would use a dead
    // handle.
    for (POSITION& slot : m_partTracks)
      if (slot == n.first.track) {
        slot = nullptr;
        emptied = true;
      }
    if (emptied) {
      m_doc->SetModifiedFlag(TRUE);
      // The deleted track may have been the one that decided the port, so the port is read again.
      RefreshPort();
    }
    return;
  }
  if (!(n.code & (0x200000 | 0x10000))) return;
  bool emptied = false;
  DWORD port = 0;
  bool read = false;
  {
    // This read access ends with the scope, before RefreshPort opens one of its own.
    CDocReadGuard guard(m_doc);
    _MPTRACKINFO t{};
    if (guard.IsOpen() && m_doc->GetTrack(n.first.track, &t, 2)) {
      FreeTrackRecord(&t);
      read = true;
      port = t.port;
      // A slot keeps its track only while the track's channel equals the slot number: if the track
      // in slot 9 is set to channel 3, slot 9 is emptied.
      for (int i = 0; i < kParts; ++i)
        if (m_partTracks[i] == n.first.track && static_cast<int>(t.channel) != i) {
          m_partTracks[i] = nullptr;
          emptied = true;
        }
    }
  }
  if (emptied) RefreshPort();
  if (read && (n.code & 0x10000) && (n.code & 0x10)) {
    // The first slot in use stands for the port of the whole arrangement, so a port change on any
    // other part track has no effect on m_port.
    for (POSITION slot : m_partTracks) {
      if (!slot) continue;
      if (slot == n.first.track) {
        m_port = static_cast<int>(port);
        Redraw();
      }
      break;
    }
  }
}

void CEditor::OnBlockNotify(const tagMPNOTIFY& n) {
  if (n.code & 0x20000) return;
  if (n.code & 0x40000) {
    for (POSITION p = m_selBlocks.GetHeadPosition(); p;) {
      const POSITION here = p;
      const _SEL_BLOCK_INFO& s = m_selBlocks.GetNext(p);
      if (s.track == n.first.track && s.block == n.first.block) m_selBlocks.RemoveAt(here);
    }
    return;
  }
  if (n.code & 0x10)
    for (POSITION p = m_selBlocks.GetHeadPosition(); p;) {
      _SEL_BLOCK_INFO& s = m_selBlocks.GetNext(p);
      // The block has a new handle; the selection takes it over so that it still refers to the
      // same block.
      if (s.track == n.first.track && s.block == n.first.block) s.block = n.second.block;
    }
}

void CEditor::OnEventNotify(const tagMPNOTIFY& n) {
  // Events outside the block that holds the markers are ignored, so ordinary note edits end at
  // this test.
  auto inMarkerBlock = [this](const MPOBJECTID& ids) { return ids.track == m_markerTrack && ids.block == m_markerBlock; };
  if (n.code & 0x20000) {
    if (!inMarkerBlock(n.second)) return;
    CDocReadGuard read(m_doc);
    tagMPEVENT rec{};
    if (!read.IsOpen() || !m_doc->GetEvent(n.second.track, n.second.block, n.second.event, &rec, 0)) return;
    if (IsMarkerEvent(rec)) {
      const DWORD id = MarkerId(rec);
      // An entry already there for this handle is kept, since emplace does not overwrite.
      m_markers.emplace(n.second.event, id);
      // A marker whose id belongs to no block on the list is recorded but shows nothing.
      if (CStyleBlk* b = FindStyleById(id)) {
        CSingleLock hold(&m_doc->m_lock, TRUE);
        b->m_visible = TRUE;
        if (!b->m_canvas && m_canvas) b->m_canvas = m_canvas;
      }
    }
    ClearEventRecord(&rec);
    return;
  }
  if (!inMarkerBlock(n.first)) return;
  if (n.code & 0x40000) {
    // The deleted event can no longer be read, so its id has to come from the map.
    const auto it = m_markers.find(n.first.event);
    if (it == m_markers.end()) return;
    if (CStyleBlk* b = FindStyleById(it->second)) {
      CSingleLock hold(&m_doc->m_lock, TRUE);
      // Hidden, not deleted: if the marker is inserted again, the branch above finds the block by
      // its id and shows it.
      b->m_visible = FALSE;
    }
    m_markers.erase(it);
    return;
  }
  if (n.code & 0x10) {
    // The marker moved: its new handle is the one to read and to keep.
    const POSITION now = n.second.event ? n.second.event : n.first.event;
    const auto it = m_markers.find(n.first.event);
    if (it == m_markers.end()) return;
    CDocReadGuard read(m_doc);
    tagMPEVENT rec{};
    if (!read.IsOpen() || !m_doc->GetEvent(m_markerTrack, m_markerBlock, now, &rec, 0)) return;
    if (IsMarkerEvent(rec)) {
      const DWORD id = it->second;
      if (CStyleBlk* b = FindStyleById(id)) {
        CSingleLock hold(&m_doc->m_lock, TRUE);
        // The whole block follows its marker and keeps its length: 1920 to 3840 with the marker
        // now at 2880 shifts by 960 and becomes 2880 to 4800. If StyleMove has already set the
        // block, the shift is 0.
        const int64_t shift = rec.time - b->m_timeTop;
        b->SetTime(static_cast<unsigned long>(rec.time), static_cast<unsigned long>(b->m_timeEnd + shift));
      }
      // The id was copied before this because erasing ends the iterator. Erasing comes before the
      // new entry in case both handles are the same.
      m_markers.erase(it);
      m_markers[now] = id;
    }
    ClearEventRecord(&rec);
    return;
  }
  if (n.code & (0x200000 | 0x2)) {
    const auto it = m_markers.find(n.first.event);
    if (it == m_markers.end()) return;
    CDocReadGuard read(m_doc);
    tagMPEVENT rec{};
    if (!read.IsOpen() || !m_doc->GetEvent(m_markerTrack, m_markerBlock, n.first.event, &rec, 0)) return;
    if (IsMarkerEvent(rec))
      if (CStyleBlk* b = FindStyleById(it->second); b && MarkerLength(rec) != b->m_timeEnd - b->m_timeTop) {
        CSingleLock hold(&m_doc->m_lock, TRUE);
        if (rec.time != b->m_timeTop) b->m_timeTop = static_cast<DWORD>(rec.time);
        // The end is worked out from the start, so the start is taken over first: length 960 at
        // 1920 gives 2880. A marker whose length already agrees with the block changes nothing.
        b->m_timeEnd = b->m_timeTop + MarkerLength(rec);
      }
    ClearEventRecord(&rec);
  }
}

// ---------------------------------------------------------------- persistence

void CEditor::RebuildMarkerMap() {
  // Collects the handles afresh from the song's marker block, for use after loading, when the map
  // is empty.
  m_markers.clear();
  CDocReadGuard read(m_doc);
  if (!read.IsOpen()) return;
  tagMPEVENT rec{};
  POSITION e = nullptr, next = nullptr;
  if (!m_doc->GetFirstEventEx(m_markerTrack, m_markerBlock, &e, &rec, &next, kDataEvents)) return;
  while (e) {
    if (IsMarkerEvent(rec)) m_markers[e] = MarkerId(rec);
    if (!next || !m_doc->GetNextEventEx(m_markerTrack, m_markerBlock, &e, &rec, &next, kDataEvents)) break;
  }
  ClearEventRecord(&rec);
}

void CEditor::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The port is saved by name and the tracks by number, because ids and handles need not be the
    // same when the song is opened again.
    ar << GetPortName(m_port);
    for (POSITION slot : m_partTracks) ar << static_cast<DWORD>(slot ? GetTrkNo(slot) : 0);
    ar << m_setupChannel;
    // The count and the loop below both pass over hidden blocks and have to agree, because loading
    // reads exactly as many blocks as the count says.
    ar << static_cast<DWORD>(GetCountStyle());
    for (POSITION p = GetHeadStylePos(); p;) {
      CStyleBlk* b = nullptr;
      if (!GetNextStyle(p, &b)) break;
      b->Archive(ar);
    }
    return;
  }
  CString port;
  ar >> port;
  POSITION slots[kParts] = {};
  DWORD numbers[kParts] = {};
  for (DWORD& n : numbers) ar >> n;
  DWORD setup = 1, count = 0;
  // Values must be read in the order they were written. The check on the count divides the bytes
  // left by 1400, so 14000 bytes allow at most ten blocks.
  ar >> setup >> count;
  // A block takes well over a kilobyte: a count the bytes left cannot hold is damage.
  if (count > ar.GetBytesLeft() / 1400) AfxThrowArchiveException(CArchiveException::badIndex);
  std::vector<CStyleBlk*> read;
  try {
    for (DWORD i = 0; i < count; ++i) {
      auto* b = new CStyleBlk(m_doc);
      // Listed before it is read, so that a block whose data fails partway is deleted with the
      // others.
      read.push_back(b);
      b->Archive(ar);
    }
  } catch (...) {
    for (CStyleBlk* b : read) delete b;
    throw;
  }
  // Only a whole, sound state replaces anything.
  m_port = FindPortId(port);
  // Number 0 stands for an empty slot, and a number without a track in the song empties the slot
  // too.
  for (int i = 0; i < kParts; ++i) slots[i] = numbers[i] ? FindTrkByNo(static_cast<long>(numbers[i])) : nullptr;
  std::memcpy(m_partTracks, slots, sizeof slots);
  m_setupChannel = setup;
  // The state read replaces the blocks the editor held: a second load gives the saved blocks
  // once, not beside the first load's.
  RemoveStyle();
  {
    CSingleLock hold(&m_doc->m_lock, TRUE);
    for (CStyleBlk* b : read) {
      // The blocks were saved in list order, so adding at the tail restores it. No markers are
      // written; those already in the song are picked up by RebuildMarkerMap.
      const POSITION pos = m_styles.AddTail(b);
      b->m_visible = TRUE;
      m_ids[b->m_id] = pos;
    }
  }
  RebuildMarkerMap();
  m_loaded = TRUE;
}

// Looks for a key signature at or before the time in the first block of the first track. One at
// tick 0 counts for time 0.
BOOL CEditor::HasKeySigBefore(int64_t time) {
  CArrangeDoc* doc = m_doc;
  CDocReadGuard read(doc);
  if (!read.IsOpen()) return FALSE;
  _MPTRACKINFO t{};
  POSITION track = nullptr, nextTrack = nullptr;
  if (!doc->GetFirstTrack(&track, &t, &nextTrack, 2)) return FALSE;
  FreeTrackRecord(&t);
  _MPBLOCKINFO b{};
  POSITION block = nullptr, nextBlock = nullptr;
  if (!doc->GetFirstBlock(track, &block, &b, &nextBlock, 2)) return FALSE;
  FreeBlockRecord(&b);
  tagMPEVENT e{};
  POSITION event = nullptr, next = nullptr;
  BOOL found = FALSE;
  if (doc->GetFirstEventEx(track, block, &event, &e, &next, 0x3F0000)) {
    // The events are taken to be in time order, so the first one past the time ends the search.
    while (event && !found && e.time <= time) {
      // The first data byte of a meta event is its type, and 0x59 is the key signature in standard
      // MIDI files.
      found = e.kind == MPEVENT_META && e.data && e.length && e.data[0] == 0x59;
      ClearEventRecord(&e);
      if (!next || !doc->GetNextEventEx(track, block, &event, &e, &next, 0x3F0000)) break;
    }
    // Needed when the loop stops at an event later than the time, whose data has not been released
    // yet.
    ClearEventRecord(&e);
  }
  return found;
}
