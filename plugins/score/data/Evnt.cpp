/*
 * Holds one performance event: its time, kind, channel and up to four plain bytes, plus an
 * optional heap buffer for longer data. The setters fill an event from descriptors, raw fields or
 * the archive, and GetDesc and GetHostRecord copy it out again. The event owns its buffer, made by
 * HeapCopy and released by FreeData, while outgoing data is a separate COM task allocation that
 * the receiver must free. The score attachment is kept in memory only and is empty after a load.
 */
#include "plugins/score/data/Evnt.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/com/Com.h"
#include "plugins/score/data/FieldRun.h"
#include "plugins/score/data/RealBlk.h"

namespace zep::score {

IMPLEMENT_SERIAL(CEvnt, CObject, VERSIONABLE_SCHEMA | 2)

namespace {

// Bytes of a meta event after its type, -1 for types of any length.
int StandardMetaLength(BYTE type) {
  switch (type) {
    case 0x00: return 2;
    case 0x20: return 1;
    case 0x2F: return 0;
    case 0x51: return 3;
    case 0x54: return 5;
    case 0x58: return 4;
    case 0x59: return 2;
    default: return -1;
  }
}

BYTE* HeapCopy(const BYTE* bytes, DWORD length) {
  // Zeroed memory of at least one byte, so null means only that memory ran out, and a null source
  // yields zeros.
  auto* p = static_cast<BYTE*>(std::calloc(length ? length : 1, 1));
  if (p && length && bytes) std::memcpy(p, bytes, length);
  return p;
}

BYTE* TaskCopy(const BYTE* bytes, DWORD length) {
  // Allocated with CoTaskMemAlloc because the copy leaves this module's heap: the receiver frees
  // it with CoTaskMemFree. The source must not be null when length is above 0.
  auto* p = static_cast<BYTE*>(CoTaskMemAlloc(length ? length : 1));
  if (p && length) std::memcpy(p, bytes, length);
  return p;
}

// A damaged stream may claim any length: the bytes are read in pieces, so memory grows only
// with bytes that are really there.
constexpr DWORD kReadPiece = 64 * 1024;

// The data bytes stored after an event's fields.
[[gnu::noinline]] std::vector<BYTE> ReadDataBytes(CArchive& ar, DWORD dataLength) {
  std::vector<BYTE> data;
  while (data.size() < dataLength) {
    const size_t have = data.size();
    // A length of 150,000 is read as 65,536, 65,536 and 18,928 bytes; a stream that ends early
    // throws at the first short piece.
    const size_t piece = std::min<size_t>(kReadPiece, dataLength - have);
    data.resize(have + piece);
    if (ar.Read(data.data() + have, static_cast<UINT>(piece)) != piece)
      AfxThrowArchiveException(CArchiveException::endOfFile);
  }
  return data;
}

}  // namespace

CEvnt::~CEvnt() { FreeData(); }

// Leaves m_dataLength alone, so a method that goes on using the event must set it afterwards.
void CEvnt::FreeData() {
  // Most events hold no data bytes.
  if (!m_pData) return;
  std::free(m_pData);
  m_pData = nullptr;
}

void CEvnt::Serialize(CArchive& ar) {
  // Ties the field list to the size that FromPlainStored relies on; a changed field breaks the
  // build here instead of misreading stored events.
  static_assert(sizeof m_time + sizeof m_length + sizeof m_kind + sizeof m_bytes + sizeof m_channel + sizeof m_dataLength ==
                kPlainStoredBytes);
  if (ar.IsStoring()) {
    WriteFields(ar, m_time, m_length, m_kind, m_bytes, m_channel, m_dataLength);
    if (m_dataLength) ar.Write(m_pData, m_dataLength);
    return;
  }
  LONG time;
  DWORD length, kind, channel, dataLength;
  BYTE bytes[4];
  // Fields must be read in the order they are written, with the data length last, since it decides
  // whether more bytes follow.
  ReadFields(ar, time, length, kind, bytes, channel, dataLength);
  // Most events carry no data bytes: their fields are all there is to take, in a step that
  // saves few registers.
  if (dataLength) [[unlikely]] {
    const std::vector<BYTE> data = ReadDataBytes(ar, dataLength);
    if (!SetRaw(time, kind, bytes, length, data.data(), dataLength)) AfxThrowMemoryException();
  } else {
    SetRaw(time, kind, bytes, length, nullptr, 0);
  }
  // SetRaw does not touch the channel, so it is set here; the attachment is not part of the stored
  // form and is cleared.
  m_channel = channel;
  m_attach = {};
}

CEvnt* CEvnt::FromPlainStored(const BYTE* stored) {
  DWORD dataLength;
  // The data length is the last field of the stored form. Null tells the caller that data bytes
  // follow and the event needs the full Serialize path; otherwise the caller owns the new event.
  std::memcpy(&dataLength, stored + kPlainStoredBytes - sizeof dataLength, sizeof dataLength);
  if (dataLength) return nullptr;
  // The fields as Serialize reads them; the data, the attachment and the flag stay empty.
  auto* ev = new CEvnt;
  CopyFields(stored, ev->m_time, ev->m_length, ev->m_kind, ev->m_bytes, ev->m_channel);
  return ev;
}

// A performance block's events are read and written here, beside the event's own steps,
// which are taken in line: a load reads every event through them.
[[gnu::flatten]] void CRealBlk::Serialize(CArchive& ar) {
  SerializeObjectList<CEvnt>(ar, *this, RUNTIME_CLASS(CEvnt), RUNTIME_CLASS(CEvnt));
}

int CEvnt::SetFromEvent(const tagEVNTDESC& desc) {
  switch (desc.kind) {
    case kEvNote:
      m_time = desc.time;
      m_kind = desc.kind;
      m_channel = desc.channel;
      m_length = desc.length;
      m_bytes[0] = desc.bytes[0];
      m_bytes[1] = desc.bytes[1];
      // The third byte is fixed at 64 whatever the descriptor says. Of the kinds handled here,
      // only a note takes over the attachment.
      m_bytes[2] = 64;
      m_attach.art = desc.art;
      std::memcpy(m_attach.bytes4, desc.attach4, 4);
      m_attach.byte8 = static_cast<BYTE>(desc.attach8);
      std::memcpy(m_attach.words, desc.attachWords, sizeof m_attach.words);
      return 1;
    case kEvKeyPressure:
    case kEvControl:
    case kEvPitchBend:
      m_time = desc.time;
      m_kind = desc.kind;
      m_channel = desc.channel;
      m_bytes[0] = desc.bytes[0];
      m_bytes[1] = desc.bytes[1];
      // These kinds have no duration, so a length left from an earlier use is cleared.
      m_length = 0;
      return 1;
    case kEvProgram:
    case kEvChannelPressure:
      m_time = desc.time;
      m_kind = desc.kind;
      m_channel = desc.channel;
      m_bytes[0] = desc.bytes[0];
      m_length = 0;
      return 1;
    case kEvData:
      return SetData(desc.time, desc.kind, desc.length, desc.data);
    default:
      return 0;
  }
}

// The first byte is the meta type and counts in the length, so a tempo event (51) has length 4.
// Refusals happen before anything changes. The bytes must not point into this event's own buffer,
// which is freed before the copy is made.
int CEvnt::SetData(LONG time, DWORD kind, DWORD length, const BYTE* bytes) {
  if (!bytes || length == 0) return 0;
  const BYTE type = bytes[0];
  if (type >= 0x80) return 0;
  const int standard = StandardMetaLength(type);
  if (standard >= 0 && (length & 0xFF) != static_cast<DWORD>(1 + standard)) return 0;
  FreeData();
  m_kind = kind;
  m_time = time;
  m_length = length;
  m_dataLength = length;
  m_pData = HeapCopy(bytes, length);
  if (!m_pData) {
    m_dataLength = 0;
    return 0;
  }
  return 1;
}

int CEvnt::SetRaw(LONG time, DWORD kind, const BYTE bytes[4], DWORD length, const BYTE* data, DWORD dataLength) {
  // The copy is made before the old buffer is freed, so running out of memory leaves the event
  // unchanged.
  BYTE* copy = dataLength ? HeapCopy(data, dataLength) : nullptr;
  if (dataLength && !copy) return 0;
  FreeData();
  m_time = time;
  m_kind = kind;
  std::memcpy(m_bytes, bytes, 4);
  m_length = length;
  m_pData = copy;
  m_dataLength = dataLength;
  return 1;
}

int CEvnt::SetMetaFromRecord(const EVNTMETAREC& record) {
  FreeData();
  m_time = record.desc.time;
  m_channel = record.desc.channel;
  m_kind = kEvData;
  m_length = record.desc.length;
  m_dataLength = record.dataLength;
  // A record without a base still gets a buffer, filled with zeros.
  m_pData = HeapCopy(record.base ? record.base + record.offset : nullptr, record.dataLength);
  if (!m_pData) {
    m_dataLength = 0;
    return 0;
  }
  return 1;
}

int CEvnt::GetDesc(tagEVNTDESC* out) const {
  out->time = m_time;
  out->kind = m_kind;
  out->art = m_attach.art;
  std::memcpy(out->attach4, m_attach.bytes4, 4);
  out->attach8 = m_attach.byte8;
  std::memcpy(out->attachWords, m_attach.words, sizeof out->attachWords);
  // Kinds in neither branch fill just the time, kind and attachment; the other members of out keep
  // what the caller put there.
  if (m_kind & kChannelKinds) {
    std::memcpy(out->bytes, m_bytes, 4);
    out->length = m_length;
    out->channel = m_channel;
  } else if (m_kind == kEvData) {
    out->length = m_dataLength;
    out->data = TaskCopy(m_pData, m_dataLength);
    // Running out of memory is the only way to get 0 here; by then the fields above have already
    // been written.
    if (!out->data) return 0;
  }
  return 1;
}

int CEvnt::GetHostRecord(tagMPEVENT* out, ScoreAttachment* attach) const {
  out->kind = m_kind;
  out->channel = m_channel;
  // Host times are 64-bit, so the event's signed 32-bit time is widened.
  out->time = static_cast<int64_t>(m_time);
  if (m_kind & kChannelKinds) {
    out->duration = m_length;
    std::memcpy(out->bytes, m_bytes, 4);
  } else if (m_kind == kEvData) {
    out->length = m_dataLength;
    out->data = TaskCopy(m_pData, m_dataLength);
    if (!out->data) return 0;
  }
  // The attachment is optional, and it is left untouched when copying the data failed above.
  if (attach) {
    *attach = {};
    attach->art = m_attach.art;
    std::memcpy(attach->bytes4, m_attach.bytes4, 4);
    attach->byte8 = m_attach.byte8;
    std::memcpy(attach->words, m_attach.words, sizeof attach->words);
  }
  return 1;
}

BOOL CEvnt::IsScoreMarker() const {
  // Matches exactly four bytes, 7F 43 00 04: the meta type and three bytes of data.
  return m_kind == kEvData && m_dataLength == 4 && m_pData && m_pData[0] == 0x7F && m_pData[1] == 0x43 &&
                 m_pData[2] == 0x00 && m_pData[3] == 0x04
             ? TRUE
             : FALSE;
}

}  // namespace zep::score
