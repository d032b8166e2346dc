// Walks of the host song shared by the archive and the notification pass.
#pragma once

#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/Track.h"

// 1 when the walk reached its end (or `f` ended it), 0 when a host call failed.

template <class F>
inline int CScoreDoc::ForEachSavedTrack(F&& f) {
  POSITION track = nullptr, next = nullptr;
  _MPTRACKINFO info;
  if (!GetFirstTrack(&track, &info, &next, zep::score::kTrackFilterMidi)) return 1;  // no track at all
  for (;;) {
    CoTaskMemFree(info.name);
    if (zep::score::CTrack* score = FindTrack(track); score && !f(track, info, score)) return 0;
    if (!next) return 1;
    if (!GetNextTrack(&track, &info, &next, zep::score::kTrackFilterMidi)) return 0;
  }
}

template <class F>
inline int CScoreDoc::ForEachBlock(POSITION track, F&& f) {
  POSITION block = nullptr, next = nullptr;
  _MPBLOCKINFO info;
  if (!GetFirstBlock(track, &block, &info, &next, zep::score::kBlockFilterAll)) return 1;  // no block
  for (;;) {
    CoTaskMemFree(info.name);
    if (!f(block, info)) return 1;  // the caller has seen enough
    if (!next) return 1;
    if (!GetNextBlock(track, &block, &info, &next, zep::score::kBlockFilterAll)) return 0;
  }
}
