/*
 * Stores, loads, copies and edits notes, grace notes and marks, and carries edits on into the
 * performance events an object may own. An object can have two event blocks: the real one, built
 * in storage inside the object, and the control one on the heap. Notes and grace notes are stored
 * as fields, then two flags, then the flagged blocks, and loading takes them in the same order.
 * The functions at the end that are given an object change its events only if the performance is
 * recorded.
 */
#include "plugins/score/data/ScoreItem.h"

#include <cstring>
#include <vector>

#include "plugins/score/data/FieldRun.h"

namespace zep::score {

// The three classes name the base as their run-time parent: a grace note is not of kind CNote.
// Schema given so that reading may ask for it; without a creator no bare base is ever read.
ZEP_IMPLEMENT_RUNTIMECLASS(CScoreItem, CObject, VERSIONABLE_SCHEMA | 2, nullptr)
IMPLEMENT_SERIAL(CNote, CScoreItem, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CGrace, CScoreItem, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CMark, CScoreItem, VERSIONABLE_SCHEMA | 2)

namespace {

void ReadExact(CArchive& ar, void* p, UINT n) {
  if (ar.Read(p, n) != n) AfxThrowArchiveException(CArchiveException::endOfFile);
}

// Returns 1 after the last event, or 0 at a null entry; events ahead of that entry have then
// already been changed.
template <class F>
int ForEachEvent(CRealBlk* block, F&& f) {
  for (POSITION pos = block->GetHeadPosition(); pos;) {
    CEvnt* ev = block->GetNext(pos);
    if (!ev) return 0;
    f(ev);
  }
  return 1;
}

// Recorded performances follow edits; generated ones are made anew.
bool FollowsEdits(const CScoreItem* object) { return object->m_recorded != 0 && object->m_pRealBlk; }

// The floor is 1 because a MIDI note-on with velocity 0 means note-off.
BYTE Clamp7(int64_t v) { return static_cast<BYTE>(v < 1 ? 1 : v > 127 ? 127 : v); }

}  // namespace

// Brings a pitch into 0 to 127 by whole octaves, which keeps its note name. -1 gives 11, and -13
// gives 11 too, as (11 + 13) / 12 = 2 octaves up; 128 and 140 both give 116.
int FoldPitch(int p) {
  if (p < 0) return p + 12 * ((11 - p) / 12);
  if (p > 127) return p - 12 * ((p - 116) / 12);
  return p;
}

// ---- CScoreItem ----

CScoreItem::~CScoreItem() {
  DeleteRealBlk();
  DeleteCtrlBlk();
}

// The slot is written on success alone, and a block already in it is not deleted here, so the
// caller deletes first, as SerializeBlocks does.
int CScoreItem::CreateBlock(CRealBlk** slot, CRealBlk** out) {
  auto* block = new (std::nothrow) CRealBlk;
  if (out) *out = block;
  if (!block) return 0;
  *slot = block;
  return 1;
}

void CScoreItem::CopyBase(const CScoreItem& o) {
  m_attachWord16 = o.m_attachWord16;
  m_attachWord20 = o.m_attachWord20;
  m_timeOffset = o.m_timeOffset;
  m_length = o.m_length;
  m_display0 = o.m_display0;
  m_display1 = o.m_display1;
  m_display2 = o.m_display2;
  m_channel = o.m_channel;
  m_recorded = o.m_recorded;
}

int CScoreItem::CreateRealBlk(CRealBlk** out) {
  DeleteRealBlk();
  // Built in the object's own bytes, so the old block has to be destroyed first, and DeleteRealBlk
  // ends its life with destroy_at: a delete would hand the heap a pointer it never gave out.
  m_pRealBlk = ::new (static_cast<void*>(m_realBlk)) CRealBlk;
  if (out) *out = m_pRealBlk;
  return 1;
}

void CScoreItem::DeleteRealBlk() {
  if (m_pRealBlk) std::destroy_at(m_pRealBlk);
  m_pRealBlk = nullptr;
}

void CScoreItem::DeleteCtrlBlk() {
  delete m_pCtrlBlk;
  m_pCtrlBlk = nullptr;
}

void CScoreItem::ThinEvents(DWORD mask) {
  // A recorded performance keeps all its events.
  if (m_recorded) return;
  if (m_pRealBlk) ThinBlock(m_pRealBlk, mask);
  if (m_pCtrlBlk) ThinBlock(m_pCtrlBlk, mask);
}

void CScoreItem::SerializeBlocks(CArchive& ar) {
  if (ar.IsStoring()) {
    // Both flags go ahead of both blocks. FromPlainStored relies on this: it looks for the two
    // flags right behind the note's fields.
    const DWORD real = m_pRealBlk ? 1 : 0, ctrl = m_pCtrlBlk ? 1 : 0;
    ar << real << ctrl;
    if (real) m_pRealBlk->Serialize(ar);
    if (ctrl) m_pCtrlBlk->Serialize(ar);
    return;
  }
  DWORD real, ctrl;
  ReadFields(ar, real, ctrl);
  if (real) {
    if (!CreateRealBlk(nullptr)) AfxThrowMemoryException();
    m_pRealBlk->Serialize(ar);
  }
  if (ctrl) {
    DeleteCtrlBlk();
    if (!CreateCtrlBlk(nullptr)) AfxThrowMemoryException();
    m_pCtrlBlk->Serialize(ar);
  }
}

// ---- CRepeatFilter ----

void ThinBlock(CRealBlk* block, DWORD mask) {
  CRepeatFilter repeats(mask);
  for (POSITION pos = block->GetHeadPosition(); pos;) {
    // GetNext moves pos on before DeleteAt removes the node, so the walk does not step through a
    // deleted one.
    const POSITION here = pos;
    CEvnt* ev = block->GetNext(pos);
    if (!ev) return;
    if (repeats.Repeats(*ev)) block->DeleteAt(here);
  }
}

// A MIDI set-tempo event is 0x51 and three bytes, high first, of microseconds per quarter note.
// Tempos are compared in whole beats per minute: 07 A1 20 is 500000 and gives 120, and 499000
// gives 120 as well, so the second counts as a repeat. A stored 0 is taken as 1 to avoid dividing
// by zero.
bool CRepeatFilter::RepeatsTempo(const CEvnt& ev) {
  if (!ev.m_pData || ev.m_dataLength < 4 || ev.m_pData[0] != 0x51) return false;
  DWORD t = (DWORD{ev.m_pData[1]} << 16) | (DWORD{ev.m_pData[2]} << 8) | ev.m_pData[3];
  if (t == 0) t = 1;
  return Same(&m_lastTempo, 60000000u / t);
}

// ---- CNote ----

CNote::CNote(const CNote& o) : CScoreItem() {
  CopyBase(o);
  m_pitch = o.m_pitch;
  m_velocity = o.m_velocity;
  m_accent = o.m_accent;
  m_accent2 = o.m_accent2;
  m_ornament = o.m_ornament;
  m_ornament2 = o.m_ornament2;
  m_ornamentValue = o.m_ornamentValue;
  m_staccato = o.m_staccato;
  m_byte9 = o.m_byte9;
  m_guitar = o.m_guitar;
  m_byte11 = o.m_byte11;
  m_accidental = o.m_accidental;
  m_byte12 = o.m_byte12;
  m_code6 = o.m_code6;
  m_byte14 = o.m_byte14;
  m_voice = o.m_voice;
  std::memcpy(m_lineCodes, o.m_lineCodes, sizeof m_lineCodes);
  std::memcpy(m_lineNumbers, o.m_lineNumbers, sizeof m_lineNumbers);
  m_attachByte5 = o.m_attachByte5;
  m_attachWord12 = o.m_attachWord12;
  m_attachByte8 = o.m_attachByte8;
}

namespace {

// A note's fields before its two texts and after them, each handed to `take`.
template <class Note, class F>
auto NoteHead(Note& n, F take) {
  // This order is the stored layout. Storing, loading and the size constants all go through
  // NoteHead and NoteTail, so a field moved here moves in all of them, and notes already stored
  // would no longer read right.
  return take(n.m_timeOffset, n.m_length, n.m_display2, n.m_display1, n.m_channel, n.m_recorded, n.m_perfOffset);
}
template <class Note, class F>
auto NoteTail(Note& n, F take) {
  return take(n.m_pitch, n.m_velocity, n.m_accent, n.m_accent2, n.m_ornament, n.m_ornament2, n.m_ornamentValue,
              n.m_staccato, n.m_byte9, n.m_guitar, n.m_byte11, n.m_voice, n.m_accidental, n.m_byte12, n.m_code6,
              n.m_byte14, n.m_lineCodes, n.m_lineNumbers, n.m_display0, n.m_attachByte5, n.m_attachWord12,
              n.m_attachByte8);
}
constexpr size_t kHeadBytes = StoredBytes<CNote>([](auto& n, auto take) { return NoteHead(n, take); });
constexpr size_t kTailBytes = StoredBytes<CNote>([](auto& n, auto take) { return NoteTail(n, take); });
// The fields, both texts' length bytes (0 for an empty text) and the tail.
constexpr size_t kNoteBytes = kHeadBytes + 2 + kTailBytes;
static_assert(kNoteBytes + 2 * sizeof(DWORD) == CNote::kPlainStoredBytes, "the note, then its two block flags");

// The fields of a note stored with empty texts, read where they lie; in line, so that a note
// made to be filled has its fields written once.
[[gnu::always_inline]] inline void CopyNote(const BYTE* at, CNote& n) {
  NoteHead(n, [at](auto&... f) { CopyFields(at, f...); });
  NoteTail(n, [at = at + kHeadBytes + 2](auto&... f) { CopyFields(at, f...); });
}

bool HasEmptyTexts(const BYTE* note) { return !note[kHeadBytes] && !note[kHeadBytes + 1]; }

}  // namespace

void CNote::SerializeNote(CArchive& ar) {
  if (ar.IsStoring()) {
    // Mostly the texts are empty, each its length byte 0: the note is then one run of fixed
    // fields, written in place in the archive's buffer.
    if (m_params.IsEmpty() && m_technique.IsEmpty()) {
      // An empty text is stored as a single 0 byte, so this branch writes the same bytes as the
      // longer way below.
      constexpr BYTE kNoText = 0;
      NoteHead(*this, [&](const auto&... h) {
        NoteTail(*this, [&](const auto&... t) { WriteFields(ar, h..., kNoText, kNoText, t...); });
      });
      return;
    }
    NoteHead(*this, [&](const auto&... h) { WriteFields(ar, h...); });
    ar << m_params << m_technique;
    NoteTail(*this, [&](const auto&... t) { WriteFields(ar, t...); });
    return;
  }
  // The texts are mostly empty, their length bytes 0: the whole note then is read where it lies
  // in the buffer, in one look at it.
  if (const BYTE* at = ar.PeekBuffered(static_cast<UINT>(kNoteBytes)); at && HasEmptyTexts(at)) {
    CopyNote(at, *this);
    m_params.Empty();
    m_technique.Empty();
    // The peek left the archive where it was, and the bytes count as read only from here. A note
    // that fails the test above is therefore still whole for the field-by-field reading below.
    ar.TakeBuffered(static_cast<UINT>(kNoteBytes));
    return;
  }
  NoteHead(*this, [&ar](auto&... f) { ReadFields(ar, f...); });
  ReadText(ar, m_params);
  ReadText(ar, m_technique);
  NoteTail(*this, [&ar](auto&... f) { ReadFields(ar, f...); });
}

// The note's steps are taken in line: a load reads every note through them.
[[gnu::flatten]] void CNote::Serialize(CArchive& ar) {
  SerializeNote(ar);
  SerializeBlocks(ar);
}

// Needs kPlainStoredBytes readable bytes at stored. Null means the note has a text or a control
// block; nothing was made, and it has to be read through Serialize. A flagged real block is made
// empty, and ReadPlainRest fills it from an archive that stands just past the two flags.
CNote* CNote::FromPlainStored(const BYTE* stored) {
  DWORD real, ctrl;
  CopyFields(stored + kNoteBytes, real, ctrl);
  if (!HasEmptyTexts(stored) || ctrl) return nullptr;
  // The note as Serialize reads it, made and filled in one step: its blocks' events follow.
  auto* note = new CNote;
  CopyNote(stored, *note);
  if (real) note->CreateRealBlk(nullptr);
  return note;
}

void CNote::ReadPlainRest(CArchive& ar) {
  if (m_pRealBlk) m_pRealBlk->Serialize(ar);
}

int CNote::SetLine(int slot, BYTE code, LONG number) {
  // The slot is cut to its low byte, so 0x100 addresses slot 0. GetLineNumber does not wrap: it
  // answers -1 for a slot out of range.
  const int s = slot & 0xFF;
  if (s >= kLineSlots) return 0;
  m_lineCodes[s] = code;
  m_lineNumbers[s] = number;
  return 1;
}

LONG CNote::GetLineNumber(int slot) const { return slot >= 0 && slot < kLineSlots ? m_lineNumbers[slot] : -1; }

// The low three bits of m_accidental are 0 for none, or else shift the pitch by their value minus
// 3. With bend, m_guitar 2 to 6 adds 1 to 5 semitones. Pitch 60 with accidental 4 gives 61; with
// bend and m_guitar 3 as well it gives 63.
BYTE CNote::GetPitch(BOOL bend) const {
  int p = m_pitch;
  const int c = static_cast<int>(m_accidental & 7);
  if (c) p += c - 3;
  if (bend && m_guitar >= 2 && m_guitar <= 6) p += m_guitar - 1;
  return static_cast<BYTE>(FoldPitch(p));
}

BOOL CNote::HasNotation() const {
  for (LONG n : m_lineNumbers)
    if (n >= 0) return TRUE;
  // The mask drops the low seven bits, so an accidental code by itself does not count.
  // ApplyAttribute adds 128 to the code it sets, which makes that one count.
  return (m_accidental & ~0x7Fu) || m_ornament || m_staccato || m_accent || m_guitar || m_code6 ? TRUE : FALSE;
}

int CNote::ApplyAttribute(DWORD kind, DWORD value1, DWORD value2) {
  switch (kind & 0xFF) {
    case 1:
      // Has to come first: the shift is worked out from the old m_pitch and m_accidental, which
      // the next two lines overwrite.
      RespellEvents(value1, value2);
      m_pitch = static_cast<BYTE>(value2);
      m_accidental = (value1 & 7) + 128;
      break;
    case 2:
      m_ornament = static_cast<BYTE>(value1);
      m_ornamentValue = static_cast<BYTE>(value2);
      break;
    case 3: m_staccato = static_cast<BYTE>(value1); break;
    case 4: m_accent = static_cast<BYTE>(value1); break;
    case 5:
      // 0x80 replaces the whole value. 0x40 and a nonzero low nibble can come together, and each
      // clears 0x80: with m_guitar at 0x80, value1 0x43 gives 0x40 and then 0x43.
      if (value1 & 0x80) {
        m_guitar = 0x80;
      } else if (value1 & 0x40) {
        m_guitar = static_cast<BYTE>((m_guitar & ~0x80) | 0x40);
      }
      if (!(value1 & 0x80) && (value1 & 0x0F))
        m_guitar = static_cast<BYTE>((m_guitar & ~0x8F) | (value1 & 0x0F));
      break;
    default: break;
  }
  return 1;
}

int CNote::RespellEvents(DWORD value1, DWORD value2) {
  if (!FollowsEdits(this)) return 1;
  const int o = static_cast<int>(m_accidental & 7);
  const int n = static_cast<int>(value1 & 7);
  if (o == n) return 1;
  // No accidental counts as 3, the code that shifts by 0, so delta is the change in sounding
  // pitch. From 60 with code 4 to 62 with code 2 it is (62 + 2) - (60 + 4) = 0: the spelling
  // changes and the events stay.
  const int delta = (static_cast<int>(value2 & 0xFF) + (n ? n : 3)) - (m_pitch + (o ? o : 3));
  return TransposeEvents(delta, m_pRealBlk);
}

// ---- CGrace ----

CGrace::CGrace(const CGrace& o) : CNote() {
  CopyBase(o);
  m_pitch = o.m_pitch;
  m_velocity = o.m_velocity;
  m_accidental = o.m_accidental;
  m_byte12 = o.m_byte12;
  m_attachByte5 = o.m_attachByte5;
  m_attachWord12 = o.m_attachWord12;
  m_attachByte8 = o.m_attachByte8;
  std::memcpy(m_lineCodes, o.m_lineCodes, sizeof m_lineCodes);
  std::memcpy(m_lineNumbers, o.m_lineNumbers, sizeof m_lineNumbers);
  m_graceKind = o.m_graceKind;
  m_grace2 = o.m_grace2;
}

void CGrace::Serialize(CArchive& ar) {
  // The grace fields lie between the note's fields and the blocks, so the two steps are called one
  // by one; CNote::Serialize would put the blocks first.
  SerializeNote(ar);
  if (ar.IsStoring())
    ar << m_graceKind << m_grace2;
  else
    ar >> m_graceKind >> m_grace2;
  SerializeBlocks(ar);
}

// ---- CMark ----

CMark::CMark(const CMark& o) : CScoreItem() {
  CopyBase(o);
  m_kind = o.m_kind;
  m_value1 = o.m_value1;
  m_value2 = o.m_value2;
  m_text = o.m_text;
  m_markByte = o.m_markByte;
  m_markWord = o.m_markWord;
}

CMark::~CMark() { FreeExtra(); }

void CMark::FreeExtra() {
  if (m_hExtra) {
    GlobalUnlock(m_hExtra);
    GlobalFree(m_hExtra);
  }
  m_hExtra = nullptr;
  m_pExtra = nullptr;
  m_extraSize = 0;
}

// The memory stays locked until FreeExtra, which keeps m_pExtra valid. The size is set last, so a
// nonzero m_extraSize means there is a pointer to write from, as Serialize expects.
int CMark::AllocExtra(DWORD size) {
  FreeExtra();
  m_hExtra = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size);
  if (!m_hExtra) return 0;
  m_pExtra = static_cast<BYTE*>(GlobalLock(m_hExtra));
  if (!m_pExtra) {
    FreeExtra();
    return 0;
  }
  m_extraSize = size;
  return 1;
}

// The block must hold kExtraSize bytes and must not lie in this mark's own extra memory, which is
// freed first. Null clears the extra and succeeds.
int CMark::SetExtraBlock(const BYTE* block) {
  FreeExtra();
  if (!block) return 1;
  if (!AllocExtra(kExtraSize)) return 0;
  std::memcpy(m_pExtra, block, kExtraSize);
  return 1;
}

int CMark::GetExtraBlock(BYTE* out) const {
  if (!m_hExtra || !m_pExtra || m_extraSize != kExtraSize) return 0;
  std::memcpy(out, m_pExtra, kExtraSize);
  return 1;
}

void CMark::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_timeOffset << m_length << m_display2 << m_display1 << m_display0 << m_channel << m_recorded
       << m_perfOffset << m_params << m_technique << m_kind << m_value1 << m_value2 << m_text << m_markByte
       << m_markWord << m_extraSize;
    if (m_extraSize) ar.Write(m_pExtra, m_extraSize);
    return;
  }
  // MFC's GetObjectSchema resets the value when it is read, so it is called once and kept for the
  // test at the end.
  const UINT schema = ar.GetObjectSchema();
  ar >> m_timeOffset >> m_length >> m_display2 >> m_display1 >> m_display0 >> m_channel >> m_recorded >>
      m_perfOffset >> m_params >> m_technique >> m_kind >> m_value1 >> m_value2 >> m_text >> m_markByte >>
      m_markWord;
  DWORD size = 0;
  ar >> size;
  FreeExtra();
  if (size) {
    // Read in pieces: a damaged size costs no more memory than the bytes that are there.
    std::vector<BYTE> bytes;
    while (bytes.size() < size) {
      const size_t have = bytes.size();
      const size_t piece = std::min<size_t>(64 * 1024, size - have);
      bytes.resize(have + piece);
      ReadExact(ar, bytes.data() + have, static_cast<UINT>(piece));
    }
    if (AllocExtra(size)) std::memcpy(m_pExtra, bytes.data(), size);
  }
  // Marks of these kinds from schema 1 count as recorded whatever flag was stored, which also
  // keeps ThinEvents away from them.
  if (schema == 1 && m_kind >= 37 && m_kind <= 41) m_recorded = 1;
}

// ---- Edits followed into the events ----

int TransposeEvents(int delta, CRealBlk* block) {
  if (!block) return 1;
  return ForEachEvent(block, [&](CEvnt* ev) {
    if (ev->m_kind == kEvNote) ev->m_bytes[0] = static_cast<BYTE>(FoldPitch(ev->m_bytes[0] + delta));
  });
}

int TransposeObjectEvents(int delta, CScoreItem* object) {
  if (!delta || object->IsKindOf(RUNTIME_CLASS(CMark)) || !FollowsEdits(object)) return 1;
  return TransposeEvents(delta, object->m_pRealBlk);
}

int ScaleEventVelocity(int base, int percent, CScoreItem* object) {
  if (!FollowsEdits(object)) return 1;
  return ForEachEvent(object->m_pRealBlk, [&](CEvnt* ev) {
    // With base 10 and percent 50, velocity 80 becomes 10 + 40 = 50. The product is taken in 64
    // bits so that a large percent cannot overflow it before the clamp.
    if (ev->m_kind == kEvNote) ev->m_bytes[1] = Clamp7(base + int64_t{percent} * ev->m_bytes[1] / 100);
  });
}

int ScaleEventTimes(int base, int percent, CScoreItem* object) {
  if (!FollowsEdits(object)) return 1;
  const int64_t length = static_cast<LONG>(object->m_length) > 0 ? static_cast<LONG>(object->m_length) : 1;
  // The new length is base plus percent of the old one, and factor is that as a whole percentage
  // of the old. Length 480, percent 50 and base 60 give 300 and factor 62, so an event at 240
  // moves to 148. m_length must still be the length the events were laid out for.
  const int64_t factor = (base + length * percent / 100) * 100 / length;
  return ForEachEvent(object->m_pRealBlk, [&](CEvnt* ev) {
    const int64_t t = factor * ev->m_time / 100;
    ev->m_time = t < 0 ? 0 : static_cast<LONG>(t);
    if (ev->m_kind == kEvNote) {
      const int64_t d = factor * static_cast<LONG>(ev->m_length) / 100;
      ev->m_length = d < 0 ? 1 : static_cast<DWORD>(d);
    }
  });
}

int SetEventsChannel(DWORD channel, CScoreItem* object) {
  if (object->IsKindOf(RUNTIME_CLASS(CMark)) || !FollowsEdits(object)) return 1;
  // Applies to events of each kind, not to notes alone.
  return ForEachEvent(object->m_pRealBlk, [&](CEvnt* ev) { ev->m_channel = channel; });
}

}  // namespace zep::score
