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
  m_ref = ref;
}

CKadelPos::CKadelPos(POSITION track, POSITION block, POSITION event, CKadelWrkEvnt* wrk, CKadelWrkEvnt* ref)
    : m_trk(track), m_blk(block), m_evnt(event) {
  SetWrkEvnt(wrk);
  m_ref = ref;
}

CKadelPos::~CKadelPos() {
  if (m_record) {
    DeleteGmem();
    delete m_record;
  }
}

CKadelPos& CKadelPos::operator=(const CKadelPos& o) {
  if (this == &o) return *this;
  m_trk = o.m_trk;
  m_blk = o.m_blk;
  m_evnt = o.m_evnt;
  m_wrk = o.m_wrk;
  m_ref = o.m_ref;
  m_keyHead = o.m_keyHead;
  m_keyTail = o.m_keyTail;
  if (o.m_record) CopyMPEvnt(o.m_record);
  return *this;
}

void CKadelPos::Get(tagMPEVENT** record) {
  if (record) *record = m_record;
}

void CKadelPos::Get(POSITION* track, POSITION* block, POSITION* event, CKadelWrkEvnt** wrk, CKadelWrkEvnt** ref) {
  Get(track, block, event);
  if (wrk) *wrk = m_wrk;
  if (ref) *ref = m_ref;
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
  if (ref) *ref = m_ref;
  return 1;
}

void CKadelPos::Set(const tagMPEVENT* record) {
  if (record) CopyMPEvnt(record);
}

void CKadelPos::Set(POSITION track, POSITION block, POSITION event, CKadelWrkEvnt* wrk, CKadelWrkEvnt* ref) {
  Set(track, block, event);
  m_wrk = wrk;
  m_ref = ref;
}

void CKadelPos::Set(POSITION track, POSITION block, POSITION event) {
  m_trk = track;
  m_blk = block;
  m_evnt = event;
}

void CKadelPos::SetWrkEvnt(CKadelWrkEvnt* wrk) {
  m_wrk = wrk;
  m_keyHead = m_keyTail = wrk ? wrk->GetPosKey() : 255;
}

void CKadelPos::CreateGmem(LONG bytes) {
  DeleteGmem();
  if (!m_record || bytes < 0) return;
  m_record->memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<SIZE_T>(bytes));
  if (!m_record->memory) return;
  m_record->data = static_cast<BYTE*>(GlobalLock(m_record->memory));
  if (m_record->data) m_record->length = static_cast<DWORD>(bytes);
}

void CKadelPos::CopyGmem(const BYTE* data, LONG length) {
  if (!m_record || !m_record->memory || !m_record->data || length <= 0) return;
  std::memcpy(m_record->data, data, static_cast<size_t>(length));
  m_record->length = static_cast<DWORD>(length);
}

void CKadelPos::DeleteGmem() {
  if (!m_record || !m_record->memory) return;
  GlobalUnlock(m_record->memory);
  GlobalFree(m_record->memory);
  m_record->memory = nullptr;
  m_record->length = 0;
  m_record->data = nullptr;
}

void CKadelPos::CopyMPEvnt(const tagMPEVENT* source) {
  if (!m_record) m_record = new Record{};
  if (!source) return;
  DeleteGmem();
  static_cast<tagMPEVENT&>(*m_record) = tagMPEVENT{};
  m_record->kind = source->kind;
  m_record->port = source->port;
  m_record->channel = source->channel;
  m_record->track = source->track;
  m_record->time = source->time;
  m_record->format = MPTIME_TICKS;
  if (zep::kadel::IsChannelKind(source->kind)) {
    m_record->duration = source->duration;
    std::memcpy(m_record->bytes, source->bytes, 4);
  } else if (zep::kadel::IsDataKind(source->kind)) {
    if (source->data && source->length) {
      CreateGmem(static_cast<LONG>(source->length));
      CopyGmem(source->data, static_cast<LONG>(source->length));
    }
  } else if (source->kind == MPEVENT_AUDIO) {
    // An audio record's value word is the host's path pointer, not a byte count: keep only the
    // region words, never a pointer into the host's memory.
    std::memcpy(m_record->region, source->region, sizeof m_record->region);
  }
}
