/*
 * Proposes a time range when the dialog opens, then copies the blocks that overlap the chosen
 * range. RepeatCopy gathers the blocks first and calls RepeatBlock for each, all inside one
 * CSongEdit. If a copy fails, the whole edit is abandoned, so RepeatBlock itself does not undo
 * anything.
 */
#include "main/shell/TrackRepeatDlg.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "main/appstate/SongEdit.h"
#include "main/song/Block.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/ConductorMaps.h"
#include "main/song/SongEvent.h"
#include "main/trackwin/BlockCommands.h"
#include "main/trackwin/SongBlocks.h"
#include "main/trackwin/TrkBlkRoll.h"
#include "platform/afx/ui/App.h"

namespace {
enum class Start { Beat, Measure, NextMeasure };

// The tick where the beat or measure holding `tick` starts, or the measure after it.
int StartOf(const CBrevanoDoc& song, int tick, Start what) {
  const auto meters = song.GetMeterMap();
  // Without a meter map the tick comes back unchanged.
  if (!meters) return tick;
  MusicalPosition pos;
  MeterEntry entry;
  MeterMapTickToMeasure(*meters, tick, &pos, &entry);
  // From measure 5, beat 3, tick 40, Beat gives 5:3:0, Measure 5:1:0 and NextMeasure 6:1:0; beats
  // count from 1.
  pos.tick = 0;
  if (what != Start::Beat) pos.beat = 1;
  if (what == Start::NextMeasure) ++pos.measure;
  return MeterMapMeasureToTick(*meters, pos);
}

// Where a block ends: an audio block where its audio ends.
int BlockAudioEnd(const CBrevanoDoc* song, POSITION track, POSITION block, const BlockData& bd) {
  SongEventData d{};
  // A block with no wave event at its start ends where its own data says.
  if (!zep::trackwin::FindWaveEventAtStart(song, track, block, &d, nullptr)) return bd.end;
  AudioBlockData region{};
  std::memcpy(&region, d.data, sizeof region);
  // The region's length is added in time and then converted back, so tempo changes along the way
  // are counted.
  return song->TimeToTick(song->TickToTime(bd.start) + region.regionEnd - region.regionStart);
}

}  // namespace

CTrackRepeatDlg::CTrackRepeatDlg(CBrevanoDoc* song, CPlugSysDoc* client, LPCTSTR caption, CTrkBlkRoll* roll,
                                 CWnd* parent)
    : CRepeatCopyDlg(client, caption, parent), m_song(song), m_roll(roll) {}

BOOL CTrackRepeatDlg::OnInitDialog() {
  // A marked range wins over the selection; a negative left edge or zero width does not count as
  // one.
  if (m_roll && m_roll->m_range.left >= 0 && m_roll->m_range.left != m_roll->m_range.right) {
    // The range marked on the block area, as its grid places it.
    m_givenStart = m_roll->Snap(m_roll->TickAtContentX(m_roll->m_range.left));
    m_givenEnd = m_roll->Snap(m_roll->TickAtContentX(m_roll->m_range.right));
    return CRepeatCopyDlg::OnInitDialog();
  }
  // These starting values double as the sign that no selected block was found, which leads to the
  // song position below.
  int earliest = INT_MAX, latest = INT_MIN;
  {
    CSongEdit read(m_song, 0);
    if (read.IsOpen())
      for (const CBlockCommand::Entry& e : CBlockCommand(m_song).CollectSelected(kMaskMidiAudio)) {
        BlockData bd;
        if (!m_song->GetBlockData(e.track, e.block, &bd)) continue;
        earliest = std::min(earliest, bd.start);
        latest = std::max(latest, BlockAudioEnd(m_song, e.track, e.block, bd));
      }
  }
  if (earliest != INT_MAX) {
    m_givenStart = StartOf(*m_song, earliest, Start::Measure);
    // An end inside a beat is pulled back to that beat's start; one exactly on a beat stays there.
    m_givenEnd = StartOf(*m_song, latest, Start::Beat);
  } else {
    const int position = m_song->GetSongPosition();
    m_givenStart = position;
    m_givenEnd = StartOf(*m_song, position, Start::NextMeasure);
  }
  return CRepeatCopyDlg::OnInitDialog();
}

bool CTrackRepeatDlg::RepeatBlock(POSITION track, POSITION block, int first, int spacing) {
  BlockData bd;
  if (!m_song->GetBlockData(track, block, &bd)) return false;
  const int length = bd.end - bd.start;
  for (DWORD i = 0; i < m_repeatCount; ++i) {
    BlockData copy = bd;
    // With first 1920 and spacing 960 the copies start at 1920, 2880 and 3840. Each keeps the full
    // block length, even if that is longer than the spacing.
    copy.start = first + static_cast<int>(i) * spacing;
    copy.end = copy.start + length;
    if (m_insertAsLink) {
      copy.type = BLOCK_LINK;
      // A block that is already a link keeps its own target, so the new link points to the same
      // block and not to another link.
      if (bd.type != BLOCK_LINK) {
        copy.linkTrack = track;
        copy.linkBlock = block;
      }
      copy.name = "*" + bd.name;
    }
    const POSITION made = m_song->InsertBlock(track, &copy, TRUE, 0, nullptr);
    if (!made) return false;
    // Only a copied normal block gets events; a link, new or repeated, is inserted without any.
    if (m_insertAsLink || bd.type == BLOCK_LINK) continue;
    for (POSITION p = m_song->GetFirstEventPosition(track, block); p;) {
      SongEventData d{};
      if (!m_song->GetNextEvent(track, block, &p, &d, FALSE)) return false;
      if (!m_song->InsertEvent(track, made, &d, TRUE, 0)) return false;
    }
  }
  return true;
}

int CTrackRepeatDlg::RepeatCopy(int from, int to, int insert) {
  CWaitCursor wait;
  CSongEdit edit(m_song, 1, m_title);
  if (!edit.IsOpen()) return E_FAIL;
  const int spacing = to - from;
  const std::vector<CBlockCommand::Entry> selected = CBlockCommand(m_song).CollectSelected(kMaskMidiAudio);
  // The list is complete before the first insertion, so new copies are never picked up as sources.
  std::vector<std::pair<POSITION, POSITION>> inRange;
  auto overlaps = [&](POSITION track, POSITION block, int* start) {
    BlockData bd;
    // Touching the range is not enough: for 1000..2000 a block at 500..1000 is left out, while one
    // at 900..1100 counts whole.
    if (!m_song->GetBlockData(track, block, &bd) || bd.end <= from || bd.start >= to) return false;
    *start = bd.start;
    return true;
  };
  std::vector<int> starts;
  if (!selected.empty()) {
    for (const CBlockCommand::Entry& e : selected) {
      int start = 0;
      if (!overlaps(e.track, e.block, &start)) continue;
      inRange.emplace_back(e.track, e.block);
      starts.push_back(start);
    }
  } else {
    for (POSITION t = m_song->GetConductorTrack(); t;) {
      // GetNextTrackData moves `t` on, so the current track's position is kept first; the block
      // loop does the same.
      const POSITION track = t;
      TrackData td;
      if (!m_song->GetNextTrackData(&t, &td)) break;
      // The conductor track is where the walk starts, but its blocks are not repeated.
      if (track == m_song->GetConductorTrack() || !(td.type & kMaskMidiAudio)) continue;
      for (POSITION b = m_song->GetFirstBlockPosition(track); b;) {
        const POSITION block = b;
        BlockData bd;
        if (!m_song->GetNextBlockData(track, &b, &bd)) break;
        int start = 0;
        if (!overlaps(track, block, &start)) continue;
        inRange.emplace_back(track, block);
        starts.push_back(start);
      }
    }
  }
  if (inRange.empty()) {
    edit.Abandon();
    AfxMessageBox(selected.empty() ? IDS_NO_BLOCK : IDS_NO_SELECTED_BLOCK, MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  // Each block keeps its distance from the range start: with from 1000 and insert 5000, a block at
  // 1250 is first copied to 5250.
  for (size_t i = 0; i < inRange.size(); ++i)
    if (!RepeatBlock(inRange[i].first, inRange[i].second, insert + (starts[i] - from), spacing)) {
      edit.Abandon();
      return E_FAIL;
    }
  // Reached only when all copies are in; after a failure the selection stays as it was.
  for (const CBlockCommand::Entry& e : selected) m_song->DeselectBlock(e.block);
  return 0;
}
