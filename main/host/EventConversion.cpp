/*
 * Copies tracks, blocks and events field by field between the song's structures and the plug-in
 * records. Going out, a record's pointers are cleared first and then filled as the filter asks;
 * coming in, a mask picks the fields and the attachment is taken last, once nothing else can fail.
 * The event's kind decides which part of the record holds its body, and the two free functions use
 * that same kind to find what to free.
 */
#include "main/host/EventConversion.h"

#include <cstring>

#include "main/song/Attachments.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/TaskMemory.h"

using zep::host::IsChannelKind;
using zep::host::IsDataKind;

namespace {
// Asks for a block even for 0 bytes, because the callers take null to mean out of memory.
void* TaskCopy(const void* src, size_t bytes) {
  void* p = SongTaskAlloc(bytes);
  if (p && bytes && src) std::memcpy(p, src, bytes);
  return p;
}

// The two 64-bit region values of the song's audio record as four 32-bit words and back.
void RegionToWords(const AudioBlockData& a, DWORD out[4]) {
  // Words 0 and 1 hold the start, words 2 and 3 the end, low word first: a start of 1 gives out[0]
  // = 1 and out[1] = 0.
  std::memcpy(out, &a.regionStart, 8);
  std::memcpy(out + 2, &a.regionEnd, 8);
}
void WordsToRegion(const DWORD in[4], AudioBlockData* a) {
  std::memcpy(&a->regionStart, in, 8);
  std::memcpy(&a->regionEnd, in + 2, 8);
}
}  // namespace

HRESULT TrackDataToRecord(const TrackData& d, _MPTRACKINFO* rec, DWORD filter) {
  if (!rec) return E_POINTER;
  rec->type = d.type;
  // Bit 0 is solo and bit 1 is mute, so a track with both gives 3; RecordToTrackData reads the
  // same bits back.
  rec->flags = (d.solo ? 1u : 0u) | (d.mute ? 2u : 0u);
  rec->attach = nullptr;
  rec->port = d.port;
  rec->channel = d.channel;
  rec->reserved = 0;
  rec->transpose = d.transpose;
  rec->index = d.number;
  rec->name = nullptr;
  if (filter & CONVERT_NAME) {
    rec->name = AnsiToTaskWide(d.name);
    if (!rec->name) return E_OUTOFMEMORY;
  }
  if (filter & CONVERT_ATTACH) {
    // If this fails, a name made above stays in the record and still has to be freed.
    rec->attach = CreateInfoAttachment(d);
    if (!rec->attach) return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Fields whose mask bit is clear keep what d held, so SetRecord loads the track's present data
// into d first. The only failure comes before the attachment is touched, which lets the caller
// count it as taken on success.
HRESULT RecordToTrackData(const _MPTRACKINFO* rec, TrackData* d, DWORD mask) {
  if (!rec || !d) return E_POINTER;
  if (mask & 0x1) d->type = rec->type;
  if (mask & 0x10) d->port = rec->port;
  if (mask & 0x20) d->channel = rec->channel;
  if (mask & 0x80) d->transpose = rec->transpose;
  if (mask & 0x1000) d->solo = rec->flags & 1;
  if (mask & 0x2000) d->mute = (rec->flags >> 1) & 1;
  if (mask & 0x100) d->number = rec->index;
  if (mask & 0x200) d->name = WideToAnsi(rec->name);
  d->audioLevel = 0;
  if ((mask & MPMASK_ATTACHED) && rec->attach) TakeInfoAttachment(rec->attach, d);
  return S_OK;
}

HRESULT BlockDataToRecord(const BlockData& d, _MPBLOCKINFO* rec, DWORD filter) {
  if (!rec) return E_POINTER;
  rec->type = d.type;
  rec->flags = d.recordState ? 2u : 0u;
  rec->attach = nullptr;
  rec->reserved = 0;
  rec->start = d.start;
  rec->end = d.end;
  rec->format = MPTIME_TICKS;
  const bool link = d.type == BLOCK_LINK;
  // Handles go out only for a link block; for other types the record gets null, whatever d holds.
  rec->linkTrack = link ? d.linkTrack : nullptr;
  rec->linkBlock = link ? d.linkBlock : nullptr;
  rec->name = nullptr;
  if (filter & CONVERT_NAME) {
    rec->name = AnsiToTaskWide(d.name);
    if (!rec->name) return E_OUTOFMEMORY;
  }
  if (filter & CONVERT_ATTACH) {
    rec->attach = CreateValueAttachment(d.colour);
    if (!rec->attach) return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT RecordToBlockData(const _MPBLOCKINFO* rec, BlockData* d, DWORD mask) {
  if (!rec || !d) return E_POINTER;
  if (mask & 0x1) d->type = rec->type;
  if (mask & 0x10) d->start = static_cast<int>(rec->start);
  if (mask & 0x20) d->end = static_cast<int>(rec->end);
  if (mask & 0x2000) d->recordState = (rec->flags >> 1) & 1;
  if (mask & 0x200) d->name = WideToAnsi(rec->name);
  if ((mask & MPMASK_ATTACHED) && rec->attach) {
    DWORD colour;
    if (TakeValueAttachment(rec->attach, &colour)) d->colour = colour;
  }
  // Copied whatever the mask says: a caller changing only the name of a link block must still pass
  // its link handles.
  d->linkTrack = rec->linkTrack;
  d->linkBlock = rec->linkBlock;
  return S_OK;
}

HRESULT zep::host::OtherKindToRecord(const SongEventData& d, tagMPEVENT* rec) {
  if (IsDataKind(d.kind)) {
    rec->path = nullptr;
    rec->length = d.size;
    rec->data = static_cast<BYTE*>(TaskCopy(d.data, d.size));
    if (!rec->data) return E_OUTOFMEMORY;
    return S_OK;
  }
  if (d.kind != EVK_AUDIO) return E_FAIL;
  rec->data = nullptr;
  rec->path = nullptr;
  // The size is checked before the cast. An audio event without a full record still succeeds, with
  // a null path and the zero region that SongEventToRecord wrote.
  if (d.data && d.size >= kAudioBlockSize) {
    const auto* a = reinterpret_cast<const AudioBlockData*>(d.data);
    if (a->path) {
      rec->path = SongTaskWideDup(a->path);
      if (!rec->path) return E_OUTOFMEMORY;
    }
    RegionToWords(*a, rec->region);
  }
  return S_OK;
}

HRESULT RecordToSongEvent(const tagMPEVENT* rec, SongEventData* d, DWORD mask) {
  if (!rec || !d) return E_POINTER;
  // Comes before the steps that can fail, because SetRecord and InsertRecord hand d to
  // FreeSongEventData on failure too.
  InitSongEventData(d);
  d->kind = rec->kind;
  d->time = static_cast<int>(rec->time);
  d->channel = rec->channel;
  HRESULT hr = S_OK;
  if (IsChannelKind(rec->kind)) {
    std::memcpy(d->bytes, rec->bytes, 4);
    d->value = static_cast<int>(rec->duration);
  } else if (IsDataKind(rec->kind)) {
    // A null pointer is accepted only with length 0.
    if (rec->length && !rec->data) return E_POINTER;
    d->size = rec->length;
    d->data = static_cast<BYTE*>(TaskCopy(rec->data, rec->length));
    if (!d->data) {
      d->size = 0;
      hr = E_OUTOFMEMORY;
    }
  } else if (rec->kind == EVK_AUDIO) {
    auto* a = static_cast<AudioBlockData*>(SongTaskAlloc(sizeof(AudioBlockData)));
    if (!a) return E_OUTOFMEMORY;
    // The path must be null until its copy succeeds, since FreeSongEventData frees whatever it
    // holds.
    std::memset(a, 0, sizeof *a);
    d->size = kAudioBlockSize;
    d->data = reinterpret_cast<BYTE*>(a);
    WordsToRegion(rec->region, a);
    if (rec->path) {
      a->path = SongTaskWideDup(rec->path);
      if (!a->path) hr = E_OUTOFMEMORY;
    }
  } else {
    return E_FAIL;
  }
  // Taken only on success: after a failure the reference is still the caller's, and InsertRecord's
  // wrapper releases it.
  if (SUCCEEDED(hr) && (mask & MPMASK_ATTACHED) && rec->attach) TakeScoreAttachment(rec->attach, &d->score);
  return hr;
}

void FreeSongEventData(SongEventData* d) {
  if (!d || !d->data) return;
  if (IsDataKind(d->kind)) {
    SongTaskFree(d->data);
  } else if (d->kind == EVK_AUDIO) {
    auto* a = reinterpret_cast<AudioBlockData*>(d->data);
    // The path goes first, as it is reached through the record freed next.
    SongTaskFree(a->path);
    SongTaskFree(a);
  } else {
    return;
  }
  // Cleared so that a second call returns at once.
  d->data = nullptr;
  d->size = 0;
}

void FreeEventRecord(tagMPEVENT* rec) {
  if (!rec) return;
  // The kind picks the pointer to free, so it must be unchanged since the conversion filled the
  // record.
  if (IsDataKind(rec->kind)) {
    SongTaskFree(rec->data);
    rec->data = nullptr;
  } else if (rec->kind == EVK_AUDIO) {
    SongTaskFree(rec->path);
    rec->path = nullptr;
  }
  if (rec->attach) {
    rec->attach->Release();
    rec->attach = nullptr;
  }
}

int64_t RecordTimeToTicks(const CBrevanoDoc* doc, int64_t time, DWORD format) {
  if (!doc) return time;
  if (format == MPTIME_REALTIME) return doc->TimeToTick(time);
  if (format == MPTIME_SAMPLES) {
    const DWORD rate = doc->GetSampleRate();
    // A rate of 0 returns the time unconverted instead of dividing by it.
    if (!rate) return time;
    // TimeToTick gets units of 1/10000000 second. Multiplying first keeps fractions of a second:
    // 22050 samples at 44100 give 5000000, where dividing first would give 0.
    return doc->TimeToTick(time * 10000000 / rate);
  }
  return time;
}
