// The block commands on the song's selected blocks: un-mix into one track per channel, mix
// into one new track, link blocks behind their sources, move, convert links to normal blocks,
// and resize (the wave region of audio blocks included). Each is one undoable step.
#pragma once

#include <vector>

#include "platform/afx/List.h"

class CBrevanoDoc;

inline constexpr DWORD kMaskMidi = 2, kMaskMidiAudio = 6;

class CBlockCommand {
 public:
  explicit CBlockCommand(CBrevanoDoc* song) : m_song(song) {}

  struct Entry {
    POSITION track;
    POSITION block;
    int start;
  };
  // The selected blocks of tracks whose type has a bit of `mask`, in start order.
  std::vector<Entry> CollectSelected(DWORD mask) const;

  BOOL UnmixBlocks();
  BOOL MixBlocks();
  BOOL CreateLinkBlocks();
  // Relative: `amount` display ticks at `resolution` ticks a quarter; absolute: the earliest
  // block goes to `amount` and the others keep their distances.
  BOOL MoveBlocks(BOOL relative, int amount, int resolution);
  BOOL ConvertToNormal();
  // edge 0 moves the ends, any other the starts (audio blocks only). With `inEdit` the caller
  // has the step open. Answers whether a link block was met (links are never resized).
  BOOL ResizeBlocks(int delta, int edge, BOOL inEdit, bool* linkMet = nullptr);

 private:
  void ResizeAudioBlock(POSITION track, POSITION block, POSITION event, int delta, int edge);
  CBrevanoDoc* m_song;
};
