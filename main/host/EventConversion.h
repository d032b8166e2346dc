// Conversions between the song model's records (TrackData, BlockData, SongEventData) and the
// records plug-ins see (_MPTRACKINFO, _MPBLOCKINFO, tagMPEVENT). Outgoing records get their
// names and data in task memory, which the receiver frees; incoming records hand their
// attachment's reference to the host.
#pragma once

#include "interfaces/MPTypes.h"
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
// Offsets 12, 20 and 36 of the record (port, track, reserved) are left as the caller set them.
HRESULT SongEventToRecord(const SongEventData& d, tagMPEVENT* rec, DWORD filter);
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
bool IsChannelKind(DWORD kind);
bool IsDataKind(DWORD kind);
}  // namespace zep::host
