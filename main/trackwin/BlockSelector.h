// Selection of blocks by rule: a track's blocks, before or after the play position, the
// inverse, the same colours, the next or previous block of the current track. The caller holds
// an edit with an empty name around each call.
#pragma once

#include "platform/afx/List.h"

class CBrevanoDoc;

class CBlockSelector {
 public:
  explicit CBlockSelector(CBrevanoDoc* song) : m_song(song) {}
  // mode 0 replaces the selection by the track's blocks, 1 adds them, 2 takes them out; no
  // track means the current track.
  void SelectTrackBlocks(POSITION track, int mode);
  void SelectAfterPosition();
  void SelectBeforePosition();
  void InvertSelection();
  void SelectSameColour();
  void SelectNextBlock();
  void SelectPrevBlock();
  // Every block of every track but the conductor track.
  void SelectAll();

 private:
  template <class F>
  void ForEachBlock(F&& f) const;
  CBrevanoDoc* m_song;
};
