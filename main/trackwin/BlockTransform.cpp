/*
 * Feeds the song's selected blocks to the framework's block transfer and carries each block's
 * colour along. BlocksToWrite lists the blocks in start order, WriteBlockEvents turns a block's
 * events into records in the archive, and SerializeExtension stores the colour or, on loading,
 * collects it in m_colours.
 */
#include "main/trackwin/BlockTransform.h"

#include "framework/view/EventTransform.h"
#include "main/host/EventConversion.h"
#include "main/song/BrevanoDoc.h"
#include "main/trackwin/SongBlocks.h"
#include "platform/afx/Archive.h"

std::vector<CBlockTransform::BlockToWrite> CTrkBlockTransform::BlocksToWrite() {
  std::vector<BlockToWrite> out;
  if (!m_song) return out;
  for (const zep::trackwin::SongBlockRef& e : zep::trackwin::SelectedBlocksInStartOrder(m_song)) {
    int index = 0;
    m_song->GetTrackIndex(e.track, &index);
    out.push_back({e.track, e.block, e.data.start, e.data.end, e.data.name, index});
  }
  return out;
}

int CTrkBlockTransform::WriteBlockEvents(CArchive& ar, CEventTransform& events, const BlockToWrite& b,
                                         int64_t* duration) {
  int count = 0;
  POSITION p = m_song->GetFirstEventPosition(b.track, b.block);
  while (p) {
    SongEventData d{};
    if (!m_song->GetNextEvent(b.track, b.block, &p, &d, FALSE)) break;
    tagMPEVENT rec{};
    if (FAILED(SongEventToRecord(d, &rec, 0))) continue;
    // Only the first audio event sets the duration, and only if the caller passed in a negative
    // value.
    if (d.kind == EVK_AUDIO && *duration < 0) *duration = AudioRegionEnd(&d) - AudioRegionStart(&d);
    events.SerializeEvent(ar, rec);
    FreeEventRecord(&rec);
    // Events that fail to convert were skipped above, so the count matches the records written.
    ++count;
  }
  return count;
}

void CTrkBlockTransform::SerializeExtension(CArchive& ar, POSITION track, POSITION block) {
  if (ar.IsStoring()) {
    BlockData d;
    if (m_song && m_song->GetBlockData(track, block, &d)) ar << static_cast<DWORD>(d.colour);
    return;
  }
  // Loading: one value when the writer had one; a block without it keeps no colour.
  DWORD colour = 0;
  // Each load adds exactly one entry, keeping m_colours in step with the blocks; 0xFFFFFFFF stands
  // for no colour.
  if (ar.Read(&colour, 4) == 4) m_colours.push_back(colour);
  else m_colours.push_back(0xFFFFFFFF);
}
