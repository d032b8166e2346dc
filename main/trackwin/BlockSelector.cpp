/*
 * Rewrites the song's block selection by rule. The rules that span the song go through
 * ForEachBlock, which leaves out the conductor track, while SelectTrackBlocks and the steps to the
 * next or previous block stay on one track. The song holds the selection and nothing is kept here,
 * so whatever a rule needs from the old selection is read before ClearBlockSelection empties it.
 */
#include "main/trackwin/BlockSelector.h"

#include <set>
#include <vector>

#include "main/song/BrevanoDoc.h"
#include "main/trackwin/SongBlocks.h"

template <class F>
void CBlockSelector::ForEachBlock(F&& f) const {
  zep::trackwin::ForEachSongBlock(m_song, false, f);
}

void CBlockSelector::SelectTrackBlocks(POSITION track, int mode) {
  if (!track) track = m_song->GetCurrentTrack();
  if (!track) return;
  if (mode == 0) m_song->ClearBlockSelection();
  // GetNextBlockData moves b on to the following block, so the position of the block being read is
  // saved first.
  for (POSITION b = m_song->GetFirstBlockPosition(track); b;) {
    POSITION block = b;
    BlockData d;
    if (!m_song->GetNextBlockData(track, &b, &d)) break;
    if (mode == 2) m_song->DeselectBlock(block);
    else m_song->SelectBlock(track, block);
  }
}

void CBlockSelector::SelectAfterPosition() {
  const int p = m_song->GetSongPosition();
  m_song->ClearBlockSelection();
  ForEachBlock([&](POSITION t, POSITION b, const BlockData& d) {
    if (d.start >= p) m_song->SelectBlock(t, b);
    return true;
  });
}

void CBlockSelector::SelectBeforePosition() {
  const int p = m_song->GetSongPosition();
  m_song->ClearBlockSelection();
  ForEachBlock([&](POSITION t, POSITION b, const BlockData& d) {
    // Answering false ends this track's walk only; the next track is still visited. It counts on a
    // track's blocks lying in start order: with p = 960 and starts 0, 480, 960, 1440 the first two
    // are selected and the last is never looked at.
    if (d.start >= p) return false;
    m_song->SelectBlock(t, b);
    return true;
  });
}

void CBlockSelector::InvertSelection() {
  // The old selection is copied in a pass of its own, because clearing it would make every block
  // look unselected to the second pass.
  std::set<POSITION> was;
  ForEachBlock([&](POSITION, POSITION b, const BlockData&) {
    if (m_song->IsBlockSelected(b)) was.insert(b);
    return true;
  });
  m_song->ClearBlockSelection();
  ForEachBlock([&](POSITION t, POSITION b, const BlockData&) {
    if (!was.count(b)) m_song->SelectBlock(t, b);
    return true;
  });
}

void CBlockSelector::SelectSameColour() {
  // With nothing selected the set stays empty and the call ends with no selection.
  std::set<COLORREF> colours;
  ForEachBlock([&](POSITION, POSITION b, const BlockData& d) {
    if (m_song->IsBlockSelected(b)) colours.insert(d.colour);
    return true;
  });
  m_song->ClearBlockSelection();
  ForEachBlock([&](POSITION t, POSITION b, const BlockData& d) {
    if (colours.count(d.colour)) m_song->SelectBlock(t, b);
    return true;
  });
}

void CBlockSelector::SelectAll() {
  m_song->ClearBlockSelection();
  ForEachBlock([&](POSITION t, POSITION b, const BlockData&) {
    m_song->SelectBlock(t, b);
    return true;
  });
}

namespace {
std::vector<POSITION> BlocksOf(CBrevanoDoc* song, POSITION track) {
  std::vector<POSITION> out;
  for (POSITION b = song->GetFirstBlockPosition(track); b;) {
    out.push_back(b);
    BlockData d;
    if (!song->GetNextBlockData(track, &b, &d)) break;
  }
  return out;
}
}  // namespace

void CBlockSelector::SelectNextBlock() {
  POSITION track = m_song->GetCurrentTrack();
  if (!track) return;
  const auto blocks = BlocksOf(m_song, track);
  POSITION target = nullptr;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (!m_song->IsBlockSelected(blocks[i])) continue;
    // A lone selected block hands over to its successor, and the last one leaves target null,
    // which wraps to the front below. With several selected, the selection first shrinks to the
    // earliest of them on this track.
    if (m_song->GetSelectedBlockCount() == 1) target = i + 1 < blocks.size() ? blocks[i + 1] : nullptr;
    else target = blocks[i];
    break;
  }
  m_song->ClearBlockSelection();
  if (!target && !blocks.empty()) target = blocks.front();
  if (target) m_song->SelectBlock(track, target);
}

void CBlockSelector::SelectPrevBlock() {
  POSITION track = m_song->GetCurrentTrack();
  if (!track) return;
  const auto blocks = BlocksOf(m_song, track);
  POSITION target = nullptr;
  for (size_t n = blocks.size(); n-- > 0;) {
    if (!m_song->IsBlockSelected(blocks[n])) continue;
    // Here the walk runs backwards, so several selected blocks shrink to the latest one, and the
    // first block wraps to the last.
    if (m_song->GetSelectedBlockCount() == 1) target = n > 0 ? blocks[n - 1] : blocks.back();
    else target = blocks[n];
    break;
  }
  m_song->ClearBlockSelection();
  // Reached when no block of the current track was selected; this direction also begins at the
  // first block.
  if (!target && !blocks.empty()) target = blocks.front();
  if (target) m_song->SelectBlock(track, target);
}
