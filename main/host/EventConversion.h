// Conversions between the song model's records (TrackData, BlockData, SongEventData) and the
// records plug-ins see (_MPTRACKINFO, _MPBLOCKINFO, tagMPEVENT). Outgoing records get their
// names and data in task memory, which the receiver frees; incoming records hand their
// attachment's reference to the host.
#pragma once

#include <cstring>

#include "interfaces/MPTypes.h"
#include "main/song/Attachments.h"
#include "main/song/Track.h"

class CBrevanoDoc;

// Filter bits of the outgoing conversions.
inline constexpr DWORD CONVERT_NAME = MPFILTER_NAME;      // name as a task-memory wide string
inline constexpr DWORD CONVERT_ATTACH = MPFILTER_ATTACH;  // a new attachment with one reference

HRESULT TrackDataToRecord(const TrackData& d, _MPTRACKINFO* rec, DWORD filter);
HRESULT RecordToTrackData(const _MPTRACKINFO* rec, TrackData* d, DWORD mask);
HRESULT BlockDataToRecord(const BlockData& d, _MPBLOCKINFO* rec, DWORD filter);
// Start and end are taken only with mask bits 0x10/0x20; callers of a block Set replace both by
// the record's times through RecordTimeToTicks.
HRESULT RecordToBlockData(const _MPBLOCKINFO* rec, BlockData* d, DWORD mask);
// SongEventToRecord (below): offsets 12, 20 and 36 of the record (port, track, reserved) are
// left as the caller set them.
// The data block (and for audio events the audio record and its path) is task memory that
// FreeSongEventData frees.
HRESULT RecordToSongEvent(const tagMPEVENT* rec, SongEventData* d, DWORD mask);
void FreeSongEventData(SongEventData* d);
// Frees the task memory of an outgoing event record (data block or path) and releases its
// attachment; the record's pointers are nulled.
void FreeEventRecord(tagMPEVENT* rec);
// Real time (1) or samples (4) to ticks through the song's tempo map; other formats unchanged.
int64_t RecordTimeToTicks(const CBrevanoDoc* doc, int64_t time, DWORD format);

namespace zep::host {
inline bool IsChannelKind(DWORD kind) { return kind >= EVK_NRPN && kind <= EVK_PITCHBEND; }
inline bool IsDataKind(DWORD kind) {
  return kind == EVK_SYSEX || kind == EVK_SYSEXCONT || kind == EVK_MCI || kind == EVK_SEQDATA ||
         kind == EVK_META;
}
// The body of an event record of a data or audio kind (E_FAIL for a kind no record carries).
HRESULT OtherKindToRecord(const SongEventData& d, tagMPEVENT* rec);
}  // namespace zep::host

// Made where it is called: a walk of the host converts every event it hands out, nearly all of
// them of the channel kinds.
[[gnu::always_inline]] inline HRESULT SongEventToRecord(const SongEventData& d, tagMPEVENT* rec, DWORD filter) {
  if (!rec) return E_POINTER;
  rec->kind = d.kind;
  rec->flags = 0;
  rec->time = d.time;
  rec->format = MPTIME_TICKS;
  rec->channel = d.channel;
  rec->attach = nullptr;
  std::memset(rec->region, 0, sizeof rec->region);
  if (zep::host::IsChannelKind(d.kind)) {
    rec->path = nullptr;
    rec->data = nullptr;
    rec->duration = static_cast<DWORD>(d.value);
    std::memcpy(rec->bytes, d.bytes, 4);
  } else if (const HRESULT hr = zep::host::OtherKindToRecord(d, rec); hr != S_OK) {
    return hr;
  }
  if (filter & CONVERT_ATTACH) {
    rec->attach = CreateScoreAttachment(d.score);
    if (!rec->attach) return E_OUTOFMEMORY;
  }
  return S_OK;
}
