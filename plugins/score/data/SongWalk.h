// Walks shared by the score operations: of the host song (the archive, the notification pass)
// and of the client's target list (the commands).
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
    // The name is freed before the callback runs, so f may read the other fields of info but not
    // name.
    CoTaskMemFree(info.name);
    // Host tracks without a score track are passed over. An f that answers 0 makes the whole walk
    // answer 0, unlike in ForEachBlock, where stopping early still gives 1.
    if (zep::score::CTrack* score = FindTrack(track); score && !f(track, info, score)) return 0;
    // Testing next first keeps the two endings apart: a null next is the normal end, so a failing
    // call after it is an error.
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

template <class Pred>
inline void CScoreDoc::TakeTargets(zep::score::CEditTargetList* batch, Pred&& take) {
  for (POSITION pos = m_targets.GetHeadPosition(); pos;) {
    // GetNext moves pos on before the node at here is removed, so the walk never steps from a node
    // that has left the list.
    const POSITION here = pos;
    zep::score::CEditTarget* t = m_targets.GetNext(pos);
    if (!take(t)) continue;
    m_targets.RemoveAt(here);
    batch->Append(t);
  }
}

template <class Plain, class Worker>
inline int CScoreDoc::ForEachTargetGroup(Plain&& plain, Worker&& worker) {
  // Each pass takes at least the first target out, so the loop ends. Targets with m_art 7, -1, 7,
  // 3 give worker both 7s, then plain the -1, then worker the 3: a group is gathered from the
  // whole list, not just from neighbours.
  while (!m_targets.IsEmpty()) {
    zep::score::CEditTarget* first = m_targets.First();
    if (first->m_art == -1) {
      const int ok = plain(first);
      // The target goes even when plain failed; those not yet reached stay in m_targets.
      m_targets.DeleteAt(m_targets.GetHeadPosition());
      if (!ok) return 0;
      continue;
    }
    zep::score::CEditTargetList batch;
    const LONG art = first->m_art;
    TakeTargets(&batch, [art](const zep::score::CEditTarget* t) { return t->m_art == art; });
    if (!worker(batch)) return 0;
  }
  return 1;
}

template <class Worker>
inline int CScoreDoc::ForEachTrackBatch(Worker&& worker) {
  while (!m_targets.IsEmpty()) {
    zep::score::CEditTargetList batch;
    const POSITION track = m_targets.First()->m_track;
    // Grouping goes by track alone, so one batch can mix plain targets with targets of several
    // groups.
    TakeTargets(&batch, [track](const zep::score::CEditTarget* t) { return t->m_track == track; });
    if (!worker(batch)) return 0;
  }
  return 1;
}

template <class Worker>
inline int CScoreDoc::ForEachGroupBatch(Worker&& worker) {
  DropPlainTargets();
  return ForEachTargetGroup([](zep::score::CEditTarget*) { return 1; }, [&](zep::score::CEditTargetList& batch) {
    const zep::score::CEditTarget* first = batch.First();
    zep::score::CArt* old = FindArt(first->m_art);
    // A group that is no longer found does not stop the walk, but a missing track does, with 0.
    // The track is looked up from the batch's first target only.
    if (!old) return 1;  // skipped
    zep::score::CTrack* track = FindTrack(first->m_track);
    return track ? worker(batch, first, old, track) : 0;
  });
}
