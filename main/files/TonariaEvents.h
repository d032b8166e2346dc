// The event stream shared by the Tonaria block chunks and score entries: variable-length
// deltas in 480ths before each event, read into song ticks.
#pragma once

#include <vector>

#include "main/files/FileManager.h"
#include "main/song/Block.h"

namespace tonaria {

inline constexpr long long kMaxTick = 0x7FFFFFFF;

// Reads the events of [begin, end); `add` takes each event (kind-1 events are dropped) with its
// time from 0 and its data bytes, and fails the walk by returning false.
template <typename Add>
BOOL ReadEvents(const BYTE* buf, size_t begin, size_t end, Add add) {
  size_t pos = begin;
  long long time = 0;
  SongEventData d;
  std::vector<BYTE> bytes;
  while (pos < end) {
    DWORD delta;
    if (!ReadVarLen(buf, end, &pos, &delta)) return FALSE;
    time += 2ll * delta;
    if (time > kMaxTick) return FALSE;
    InitSongEventData(&d);
    d.time = static_cast<int>(time);
    if (!CFileManager::ParseTonariaEvent(buf, end, &pos, &d, &bytes)) return FALSE;
    if (d.kind == EVK_OTHER) continue;
    if (!add(d, bytes)) return FALSE;
  }
  return TRUE;
}

// Adds a parsed event, with its score bytes, to a block; an audio event becomes the audio
// block of the wave file at its path. Null when the block refuses it.
CSongEvent* AddParsedEvent(CBlock* block, SongEventData& d, const std::vector<BYTE>& bytes);

}  // namespace tonaria
