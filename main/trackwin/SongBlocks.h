// Walking a song's blocks track by track, and its selected blocks in start order.
#pragma once

#include <algorithm>
#include <vector>

#include "main/song/BrevanoDoc.h"

namespace zep::trackwin {

struct SongBlockRef {
  POSITION track;
  POSITION block;
  BlockData data;
};

// f(track, block, data) for every block of every track (from track 1 without the conductor
// track), tracks and blocks in song order; f answering false ends that track's walk.
template <class F>
void ForEachSongBlock(const CBrevanoDoc* song, bool withConductor, F&& f) {
  POSITION t = song->Tracks().GetHeadPosition();
  if (t && !withConductor) song->Tracks().GetNext(t);
  while (t) {
    POSITION track = t;
    song->Tracks().GetNext(t);
    for (POSITION b = song->GetFirstBlockPosition(track); b;) {
      POSITION block = b;
      BlockData d;
      if (!song->GetNextBlockData(track, &b, &d) || !f(track, block, d)) break;
    }
  }
}

// The selected blocks of every track in start order (song order for equal starts).
inline std::vector<SongBlockRef> SelectedBlocksInStartOrder(const CBrevanoDoc* song) {
  std::vector<SongBlockRef> out;
  ForEachSongBlock(song, true, [&](POSITION t, POSITION b, const BlockData& d) {
    if (song->IsBlockSelected(b)) out.push_back({t, b, d});
    return true;
  });
  std::stable_sort(out.begin(), out.end(),
                   [](const SongBlockRef& a, const SongBlockRef& b) { return a.data.start < b.data.start; });
  return out;
}

// The audio event at a block's start (a link block's through its source): its record and
// position; false when the block's first events hold none.
inline bool FindWaveEventAtStart(const CBrevanoDoc* song, POSITION track, POSITION block, SongEventData* out,
                                 POSITION* where) {
  POSITION e = song->GetFirstEventPosition(track, block);
  while (e) {
    POSITION here = e;
    SongEventData d{};
    if (!song->GetNextEvent(track, block, &e, &d, FALSE) || d.time > 0) return false;
    if (d.kind != EVK_AUDIO || d.size != kAudioBlockSize || !d.data) continue;
    if (out) *out = d;
    if (where) *where = here;
    return true;
  }
  return false;
}

}  // namespace zep::trackwin
