// Performance events of a score object: one event (CEvnt), the flat description record that
// carries events between generators and the document, and the 24-byte score attachment that a
// host event carries back to its group.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interfaces/MPTypes.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Object.h"
#include "platform/afx/Pool.h"

namespace zep::score {

// The record of IMPScoreAttachment. The art number is that of the event's group (negative:
// none).
struct ScoreAttachment {
  LONG art;
  BYTE bytes4[4];   // bytes 4 to 7
  BYTE byte8;
  BYTE reserved[3];
  DWORD words[3];   // at bytes 12, 16 and 20
};
static_assert(sizeof(ScoreAttachment) == 24);
static_assert(offsetof(ScoreAttachment, byte8) == 8 && offsetof(ScoreAttachment, words) == 12);

// Event kinds handled by the performance events.
inline constexpr DWORD kEvNote = 64;
inline constexpr DWORD kEvKeyPressure = 128;
inline constexpr DWORD kEvControl = 256;
inline constexpr DWORD kEvProgram = 512;
inline constexpr DWORD kEvChannelPressure = 1024;
inline constexpr DWORD kEvPitchBend = 2048;
inline constexpr DWORD kEvData = 0x100000;
// Every kind that carries four data bytes, a length and a channel.
inline constexpr DWORD kChannelKinds = 2 | 4 | 8 | 32 | 64 | 128 | 256 | 512 | 1024 | 2048;

}  // namespace zep::score

// Description of one event. The attachment keeps byte 8 in a 32-bit field.
struct tagEVNTDESC {
  LONG time;
  DWORD unused[2];
  DWORD channel;
  DWORD kind;
  LONG art;
  BYTE attach4[4];
  DWORD attach8;
  DWORD attachWords[3];
  DWORD length;  // note duration, data length of a data event
  union {
    BYTE bytes[4];
    BYTE* data;  // data event bytes
  };
};
static_assert(offsetof(tagEVNTDESC, art) == 20 && offsetof(tagEVNTDESC, length) == 44);
static_assert(offsetof(tagEVNTDESC, data) == 48 && sizeof(tagEVNTDESC) == 56);

// A description followed by where a meta event's bytes lie.
struct EVNTMETAREC {
  tagEVNTDESC desc;
  DWORD dataLength;
  const BYTE* base;
  DWORD offset;
};

namespace zep::score {

// An event's attachment as the event keeps it: the record's fields, and in the byte the record
// leaves reserved after byte 8 whether reading has placed the event in a list (neither stored
// nor handed out).
struct EventAttachment {
  LONG art;
  BYTE bytes4[4];
  BYTE byte8;
  bool listed;
  DWORD words[3];
};

class CEvnt : public CObject {
  DECLARE_SERIAL(CEvnt)
  AFX_POOLED_NOTHROW

 public:
  CEvnt() = default;
  ~CEvnt() override;

  void Serialize(CArchive& ar) override;
  // The bytes an event without data bytes takes stored (after its class tag), and a new event
  // made from them where they lie, as reading it gives; null, with nothing made, for an event
  // stored with data bytes.
  static constexpr UINT kPlainStoredBytes = 24;
  static CEvnt* FromPlainStored(const BYTE* stored);

  // 1 when the description's kind is handled, else 0 with the event unchanged.
  int SetFromEvent(const tagEVNTDESC& desc);
  // A meta event: the first byte is its type; 1 when the type and length fit, else 0 with
  // the event unchanged (or without data when the copy cannot be made).
  int SetData(LONG time, DWORD kind, DWORD length, const BYTE* bytes);
  int SetMetaFromRecord(const EVNTMETAREC& record);
  // Any kind as stored: four bytes, a length and an optional copy of `dataLength` data bytes;
  // 0 when the copy cannot be made.
  int SetRaw(LONG time, DWORD kind, const BYTE bytes[4], DWORD length, const BYTE* data, DWORD dataLength);
  // Copies of the data are task memory that the caller frees; 0 when they cannot be made.
  int GetDesc(tagEVNTDESC* out) const;
  int GetHostRecord(tagMPEVENT* out, ScoreAttachment* attach) const;
  BOOL IsScoreMarker() const;

  LONG m_time = 0;
  DWORD m_length = 1;
  DWORD m_kind = 0;
  BYTE m_bytes[4] = {};
  DWORD m_channel = 0;
  DWORD m_dataLength = 0;
  BYTE* m_pData = nullptr;
  EventAttachment m_attach = {};
  bool& Listed() { return m_attach.listed; }

 private:
  void FreeData();
};

}  // namespace zep::score
