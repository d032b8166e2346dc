/*
 * Reads and writes positions whose reference and keys sit either in the bits of m_more or in a
 * heap Extra. Unpack moves them to an Extra when a record arrives or the reference doesn't fit the
 * bits, and PackIfPlain moves them back once they fit. A packed reference is expressed relative to
 * m_wrk, so code that changes m_wrk must settle the reference too. Host records go through
 * CopyMPEvnt, which copies their data bytes into global memory owned by the Extra.
 */
#include "kadel/shell/KadelPos.h"

#include <cstring>

#include "kadel/work/KadelWrkEvnt.h"
#include "platform/win32/Global.h"

void CKadelMeas::Get(DWORD* measure, DWORD* beat, DWORD* tick) const {
  if (measure) *measure = m_meas;
  if (beat) *beat = m_beat;
  if (tick) *tick = m_tick;
}

CKadelPos::CKadelPos(POSITION track, POSITION block, POSITION event) : m_trk(track), m_blk(block), m_evnt(event) {}

CKadelPos::CKadelPos(CKadelWrkEvnt* wrk, CKadelWrkEvnt* ref) {
  SetWrkEvnt(wrk);
  SetRefWrkEvnt(ref);
}

CKadelPos::CKadelPos(POSITION track, POSITION block, POSITION event, CKadelWrkEvnt* wrk, CKadelWrkEvnt* ref)
    : m_trk(track), m_blk(block), m_evnt(event) {
  SetWrkEvnt(wrk);
  SetRefWrkEvnt(ref);
}

CKadelPos::~CKadelPos() {
  // When packed, m_more holds bits rather than an address, so More() must not be followed.
  if (IsPacked()) return;
  DeleteGmem();
  delete More();
}

CKadelPos& CKadelPos::operator=(const CKadelPos& o) {
  if (this == &o) return *this;
  m_trk = o.m_trk;
  m_blk = o.m_blk;
  m_evnt = o.m_evnt;
  m_wrk = o.m_wrk;
  // Must follow the m_wrk assignment, because the reference is compared with m_wrk. This call may
  // change the entry's form, which the key setters below handle either way.
  SetRefWrkEvnt(o.GetRefWrkEvntPtr());
  SetKeyHead(o.GetKeyHead());
  SetKeyTail(o.GetKeyTail());
  if (const Extra* r = o.GetRecord()) CopyMPEvnt(r);
  return *this;
}

void CKadelPos::Unpack() {
  if (!IsPacked()) return;
  auto* more = new Extra{};
  more->ref = GetRefWrkEvntPtr();
  more->keyHead = GetKeyHead();
  more->keyTail = GetKeyTail();
  m_more = reinterpret_cast<uintptr_t>(more);
}

void CKadelPos::PackIfPlain() {
  if (IsPacked()) return;
  Extra* more = More();
  // Once made, a record keeps the entry unpacked, so the pointer Get hands out lasts as long as
  // the position.
  if (more->hasRecord || (more->ref && more->ref != m_wrk)) return;
  m_more = Packed(more->keyHead, more->keyTail, !more->ref);
  delete more;
}

CKadelPos::Extra* CKadelPos::OwnRecord() {
  Unpack();
  More()->hasRecord = true;
  return More();
}

void CKadelPos::Get(tagMPEVENT** record) {
  if (record) *record = GetRecord();
}

void CKadelPos::Get(POSITION* track, POSITION* block, POSITION* event, CKadelWrkEvnt** wrk, CKadelWrkEvnt** ref) {
  Get(track, block, event);
  if (wrk) *wrk = m_wrk;
  if (ref) *ref = GetRefWrkEvntPtr();
}

void CKadelPos::Get(POSITION* track, POSITION* block, POSITION* event) {
  if (track) *track = m_trk;
  if (block) *block = m_blk;
  if (event) *event = m_evnt;
}

int CKadelPos::GetWrkEvnt(CKadelWrkEvnt** wrk) {
  if (wrk) *wrk = m_wrk;
  return 1;
}

int CKadelPos::GetRefWrkEvnt(CKadelWrkEvnt** ref) {
  if (ref) *ref = GetRefWrkEvntPtr();
  return 1;
}

void CKadelPos::Set(const tagMPEVENT* record) {
  if (record) CopyMPEvnt(record);
}

// Unlike SetWrkEvnt, this leaves both keys as they were.
void CKadelPos::Set(POSITION track, POSITION block, POSITION event, CKadelWrkEvnt* wrk, CKadelWrkEvnt* ref) {
  Set(track, block, event);
  m_wrk = wrk;
  SetRefWrkEvnt(ref);
}

void CKadelPos::Set(POSITION track, POSITION block, POSITION event) {
  m_trk = track;
  m_blk = block;
  m_evnt = event;
}

void CKadelPos::SetWrkEvnt(CKadelWrkEvnt* wrk) {
  // A packed reference to the work event names the one before.
  if (IsPacked() && !(m_more & kNoRef) && wrk != m_wrk) Unpack();
  m_wrk = wrk;
  const BYTE key = wrk ? wrk->GetPosKey() : 255;
  SetKeyHead(key);
  SetKeyTail(key);
  PackIfPlain();
}

void CKadelPos::SetOwnWrkEvnt(CKadelWrkEvnt* wrk) {
  const BYTE key = wrk ? wrk->GetPosKey() : 255;
  m_wrk = wrk;
  // The old reference is being replaced as well, so there is nothing to save with Unpack first.
  if (IsPacked()) {
    m_more = Packed(key, key, false);
    return;
  }
  More()->ref = wrk;
  More()->keyHead = More()->keyTail = key;
  PackIfPlain();
}

void CKadelPos::SetRefWrkEvnt(CKadelWrkEvnt* ref) {
  if (IsPacked()) {
    if (!ref) {
      m_more |= kNoRef;
      return;
    }
    if (ref == m_wrk) {
      m_more &= ~kNoRef;
      return;
    }
    Unpack();
  }
  More()->ref = ref;
  PackIfPlain();
}

// The packed head key is bits 8 to 15. Key 60 at both ends with the work event as reference is
// 0x3C3C01; setting the head to 64 gives 0x3C4001.
void CKadelPos::SetKeyHead(BYTE key) {
  if (IsPacked())
    m_more = (m_more & ~(uintptr_t{0xFF} << 8)) | (uintptr_t{key} << 8);
  else
    More()->keyHead = key;
}

void CKadelPos::SetKeyTail(BYTE key) {
  if (IsPacked())
    m_more = (m_more & ~(uintptr_t{0xFF} << 16)) | (uintptr_t{key} << 16);
  else
    More()->keyTail = key;
}

void CKadelPos::CreateGmem(LONG bytes) {
  DeleteGmem();
  Extra* const rec = GetRecord();
  if (!rec || bytes < 0) return;
  rec->memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<SIZE_T>(bytes));
  if (!rec->memory) return;
  // The block stays locked until DeleteGmem, which keeps rec->data usable as a plain pointer.
  rec->data = static_cast<BYTE*>(GlobalLock(rec->memory));
  if (rec->data) rec->length = static_cast<DWORD>(bytes);
}

// The length must fit the block from CreateGmem; CopyMPEvnt passes the same length to both.
void CKadelPos::CopyGmem(const BYTE* data, LONG length) {
  Extra* const rec = GetRecord();
  if (!rec || !rec->memory || !rec->data || length <= 0) return;
  std::memcpy(rec->data, data, static_cast<size_t>(length));
  rec->length = static_cast<DWORD>(length);
}

void CKadelPos::DeleteGmem() {
  Extra* const rec = GetRecord();
  if (!rec || !rec->memory) return;
  GlobalUnlock(rec->memory);
  GlobalFree(rec->memory);
  rec->memory = nullptr;
  rec->length = 0;
  rec->data = nullptr;
}

void CKadelPos::CopyMPEvnt(const tagMPEVENT* source) {
  Extra* const rec = OwnRecord();
  // A null source still leaves the entry with a record, since OwnRecord has already run.
  if (!source) return;
  DeleteGmem();
  // Resets only the tagMPEVENT part; the reference, keys and memory handle in the Extra survive.
  static_cast<tagMPEVENT&>(*rec) = tagMPEVENT{};
  rec->kind = source->kind;
  rec->port = source->port;
  rec->channel = source->channel;
  rec->track = source->track;
  rec->time = source->time;
  // The time is copied unconverted, so the source must already give it in ticks.
  rec->format = MPTIME_TICKS;
  if (zep::kadel::IsChannelKind(source->kind)) {
    rec->duration = source->duration;
    std::memcpy(rec->bytes, source->bytes, 4);
  } else if (zep::kadel::IsDataKind(source->kind)) {
    if (source->data && source->length) {
      CreateGmem(static_cast<LONG>(source->length));
      CopyGmem(source->data, static_cast<LONG>(source->length));
    }
  } else if (source->kind == MPEVENT_AUDIO) {
    // An audio record's value word is the host's path pointer, not a byte count: keep only the
    // region words, never a pointer into the host's memory.
    std::memcpy(rec->region, source->region, sizeof rec->region);
  }
}
