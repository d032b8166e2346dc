/*
 * Edits the selected blocks of the song: splits them by channel, mixes them into one track, links,
 * moves, resizes them and turns links into normal blocks. An operation opens a CSongEdit, takes a
 * list from CollectSelected and then writes through m_song, so the loops run over that list and
 * not over a selection that changes under them. Blocks are addressed by a track and block position
 * pair, and a link holds the pair of its source. Block bounds are in ticks and event times count
 * from the block's start, while audio regions are in time, so audio lengths go through TickToTime
 * and TimeToTick.
 */
#include "main/trackwin/BlockCommands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "main/appstate/SongEdit.h"
#include "main/song/BrevanoDoc.h"
#include "main/trackwin/SongBlocks.h"
#include "main/files/WaveFileReader.h"
#include "main/trackwin/WavePeakCache.h"
#include "platform/afx/ui/App.h"
#include "platform/win32/CodePage.h"

namespace {
// The audio event at a block's start: its position and region.
bool WaveAtStart(const CBrevanoDoc* song, POSITION track, POSITION block, POSITION* where, AudioBlockData* region) {
  // On success the region is a plain byte copy, so its path pointer still refers to the event's
  // own data. Callers leave out whichever output they do not need.
  SongEventData d{};
  if (!zep::trackwin::FindWaveEventAtStart(song, track, block, &d, where)) return false;
  if (region) std::memcpy(region, d.data, sizeof *region);
  return true;
}

int ClampNote(int n) { return std::clamp(n, 0, 127); }
}  // namespace

// Returns the selected blocks on tracks whose type matches the mask, in ascending order of start.
// MixBlocks and MoveBlocks rely on that order.
std::vector<CBlockCommand::Entry> CBlockCommand::CollectSelected(DWORD mask) const {
  std::vector<Entry> out;
  for (POSITION p = m_song->GetFirstSelectedBlockPosition(); p;) {
    POSITION track = nullptr, block = nullptr;
    m_song->GetNextSelectedBlock(&p, &track, &block);
    TrackData td;
    BlockData bd;
    if (!m_song->GetTrackData(track, &td) || !(td.type & mask) || !m_song->GetBlockData(track, block, &bd)) continue;
    // Inserting before the first strictly later start keeps blocks with equal starts in the order
    // the selection gave them.
    auto at = std::find_if(out.begin(), out.end(), [&](const Entry& e) { return e.start > bd.start; });
    out.insert(at, Entry{track, block, bd.start});
  }
  return out;
}

// Spreads the events of a selected MIDI block over 16 new tracks, one per channel, then removes
// the tracks that got nothing. The source blocks are deleted only after all of them have been
// read.
BOOL CBlockCommand::UnmixBlocks() {
  CWaitCursor wait;
  CSongEdit edit(m_song, 1, "Divide into separate channels");
  if (!edit.IsOpen()) return FALSE;
  auto list = CollectSelected(kMaskMidi);
  std::vector<Entry> links, normal;
  for (const Entry& entry : list) {
    BlockData bd;
    m_song->GetBlockData(entry.track, entry.block, &bd);
    (bd.type == BLOCK_LINK ? links : normal).push_back(entry);
    int index = 0;
    TrackData td;
    // Read anew for this entry, because tracks inserted for an earlier entry can shift the index.
    // A source at index 3 gets its channel tracks at 4 to 19.
    m_song->GetTrackIndex(entry.track, &index);
    m_song->GetTrackData(entry.track, &td);
    POSITION tracks[16] = {};
    POSITION blocks[16] = {};
    for (int c = 0; c < 16; ++c) {
      TrackData copy = td;
      copy.channel = static_cast<DWORD>(c);
      copy.number = static_cast<DWORD>(index + 1 + c);
      tracks[c] = m_song->InsertTrack(&copy, TRUE, 0);
      if (!tracks[c]) return TRUE;
    }
    for (POSITION e = m_song->GetFirstEventPosition(entry.track, entry.block); e;) {
      SongEventData d{};
      if (!m_song->GetNextEvent(entry.track, entry.block, &e, &d, FALSE)) break;
      // The channel indexes the two 16-element arrays below, so a value outside 0 to 15 goes to
      // channel 0.
      if (d.channel > 15) d.channel = 0;
      const int c = static_cast<int>(d.channel);
      // The block is made on the channel's first event, so a null entry after the loop marks a
      // track without events. It starts where the source starts, which lets event times be copied
      // unchanged.
      if (!blocks[c]) {
        BlockData nb;
        InitBlockData(&nb);
        nb.start = nb.end = bd.start;
        blocks[c] = m_song->InsertBlock(tracks[c], &nb, FALSE, 0, nullptr);
        if (!blocks[c]) return TRUE;
      }
      if (!m_song->InsertEvent(tracks[c], blocks[c], &d, FALSE, 0)) return TRUE;
    }
    for (int c = 0; c < 16; ++c)
      if (!blocks[c]) m_song->DeleteTrack(tracks[c]);
  }
  // Links go first, while the source blocks they name by position still exist.
  for (const Entry& e : links) m_song->DeleteBlock(e.track, e.block);
  for (const Entry& e : normal) m_song->DeleteBlock(e.track, e.block);
  return TRUE;
}

// Merges the selected MIDI blocks into one block on a new track, writing each source track's
// channel and transposition into the copied events.
BOOL CBlockCommand::MixBlocks() {
  CWaitCursor wait;
  CSongEdit edit(m_song, 1, "Mix Block");
  if (!edit.IsOpen()) return FALSE;
  auto list = CollectSelected(kMaskMidi);
  int m = list.empty() ? 0 : 1 << 30;
  for (const Entry& e : list) {
    int index = 0;
    m_song->GetTrackIndex(e.track, &index);
    m = std::min(m, index);
  }
  TrackData nt;
  InitTrackData(&nt);
  nt.channel = 0xFFFFFFFF;
  nt.number = static_cast<DWORD>(m);
  TrackData above;
  // Looked up before the insert below, which can shift the tracks behind the new one.
  if (POSITION at = m_song->Tracks().FindIndex(std::max(m, 1)); at && m_song->GetTrackData(at, &above)) nt.port = above.port;
  POSITION target = m_song->InsertTrack(&nt, TRUE, 0);
  if (!target) return TRUE;
  POSITION targetBlock = nullptr;
  int targetStart = 0;
  std::vector<Entry> links, normal;
  for (const Entry& entry : list) {
    TrackData td;
    BlockData bd;
    m_song->GetTrackData(entry.track, &td);
    // A track without a channel of its own has none to stamp on its events. Its blocks join
    // neither list, so they are not deleted either.
    if (td.channel == 0xFFFFFFFF) continue;
    m_song->GetBlockData(entry.track, entry.block, &bd);
    (bd.type == BLOCK_LINK ? links : normal).push_back(entry);
    for (POSITION e = m_song->GetFirstEventPosition(entry.track, entry.block); e;) {
      SongEventData d{};
      if (!m_song->GetNextEvent(entry.track, entry.block, &e, &d, FALSE)) break;
      if (!targetBlock) {
        BlockData nb;
        InitBlockData(&nb);
        nb.start = nb.end = bd.start;
        targetBlock = m_song->InsertBlock(target, &nb, FALSE, 0, nullptr);
        targetStart = bd.start;
        if (!targetBlock) return TRUE;
      }
      d.channel = td.channel;
      // Rebases the time from the source block to the target block. With the target at 960 and a
      // source at 1920, an event at 100 becomes 1060. The ascending list means this shift is never
      // negative.
      d.time += bd.start - targetStart;
      std::vector<BYTE> bytes;
      if (td.transpose != 0) {
        // The transposed note is held to 0 to 127: note 120 with a transposition of 12 gives 127.
        if (d.kind == EVK_NOTE) d.bytes[0] = static_cast<BYTE>(ClampNote(d.bytes[0] + td.transpose));
        else if (IsPackedNoteEvent(&d) && d.size > 1) {
          // The note is changed in a copy, so the source event's data stays as it is. The vector
          // is declared outside this branch because d.data must stay valid until InsertEvent.
          bytes.assign(d.data, d.data + d.size);
          bytes[1] = static_cast<BYTE>(ClampNote(bytes[1] + td.transpose));
          d.data = bytes.data();
        }
      }
      if (!m_song->InsertEvent(target, targetBlock, &d, FALSE, 0)) return TRUE;
    }
  }
  for (const Entry& e : links) m_song->DeleteBlock(e.track, e.block);
  for (const Entry& e : normal) m_song->DeleteBlock(e.track, e.block);
  return TRUE;
}

// Places a link directly behind each selected block, with the same length: a block from 960 to
// 2880 gets a link from 2880 to 4800.
BOOL CBlockCommand::CreateLinkBlocks() {
  CWaitCursor wait;
  CSongEdit edit(m_song, 1, "Create Link Block");
  if (!edit.IsOpen()) return FALSE;
  for (const Entry& entry : CollectSelected(kMaskMidiAudio)) {
    BlockData bd;
    if (!m_song->GetBlockData(entry.track, entry.block, &bd)) continue;
    int start = bd.end, length = bd.end - bd.start;
    AudioBlockData region{};
    if (WaveAtStart(m_song, entry.track, entry.block, nullptr, &region)) {
      // For audio the end comes from the region's duration, not from bd.end. It is converted at
      // the block's own position, since the ticks a duration covers depend on where it lies in the
      // song.
      const int audioEnd = m_song->TimeToTick(m_song->TickToTime(bd.start) + region.regionEnd - region.regionStart);
      length = audioEnd - bd.start;
      start = audioEnd;
    }
    BlockData link = bd;
    link.type = BLOCK_LINK;
    link.start = start;
    link.end = start + length;
    // A link made from a link points to the same source as that link, so links do not chain.
    if (bd.type == BLOCK_LINK) {
      link.linkTrack = bd.linkTrack;
      link.linkBlock = bd.linkBlock;
    } else {
      link.linkTrack = entry.track;
      link.linkBlock = entry.block;
    }
    link.name = "*" + bd.name;
    m_song->InsertBlock(entry.track, &link, TRUE, 0, nullptr);
  }
  return TRUE;
}

// Moves the selected blocks on their own tracks, either by an amount or so that the earliest one
// starts at the amount.
BOOL CBlockCommand::MoveBlocks(BOOL relative, int amount, int resolution) {
  CSongEdit edit(m_song, 1, "Move Block");
  auto list = CollectSelected(kMaskMidiAudio);
  // The absolute branch reads list.front(), which needs at least one entry.
  if (list.empty()) return edit.IsOpen();
  if (relative) {
    // Scaling the magnitude and restoring the sign afterwards rounds both directions toward zero.
    // With a resolution of 1920, 5 gives 2 and -5 gives -2. A resolution of 0 means the amount is
    // used unscaled.
    const unsigned magnitude = static_cast<unsigned>(amount < 0 ? -static_cast<long long>(amount) : amount);
    const unsigned scaled = resolution ? magnitude * 960u / static_cast<unsigned>(resolution) : magnitude;
    const int delta = amount < 0 ? -static_cast<int>(scaled) : static_cast<int>(scaled);
    // Later blocks first when moving right, so none passes one still to move.
    if (delta > 0) std::reverse(list.begin(), list.end());
    for (const Entry& e : list) m_song->MoveBlock(e.track, e.block, e.track, e.start + delta);
  } else {
    const int first = list.front().start;
    if (amount > first) std::reverse(list.begin(), list.end());
    // Distances between the blocks are kept: with the first at 960 and an amount of 1920, a block
    // at 1440 goes to 2400.
    for (const Entry& e : list) m_song->MoveBlock(e.track, e.block, e.track, e.start + amount - first);
  }
  return edit.IsOpen();
}

BOOL CBlockCommand::ConvertToNormal() {
  CWaitCursor wait;
  CSongEdit edit(m_song, 1, "Convert to Normal Block");
  if (!edit.IsOpen()) return FALSE;
  for (const Entry& e : CollectSelected(kMaskMidiAudio)) {
    BlockData bd;
    if (!m_song->GetBlockData(e.track, e.block, &bd) || bd.type != BLOCK_LINK) continue;
    bd.type = BLOCK_NORMAL;
    // Type and link positions change together, so a normal block keeps no reference to a former
    // source.
    bd.linkTrack = bd.linkBlock = nullptr;
    m_song->SetBlockData(e.track, e.block, &bd, TRUE);
  }
  return TRUE;
}

// Moves the right end for edge 0, otherwise the left. With inEdit set, the caller's edit is relied
// on and the open check is skipped. Links are left alone and reported through linkMet, which stays
// unwritten when the function answers FALSE.
BOOL CBlockCommand::ResizeBlocks(int delta, int edge, BOOL inEdit, bool* linkMet) {
  CSongEdit edit(m_song, inEdit ? 0 : 1, inEdit ? nullptr : "Resize Block");
  if (!inEdit && !edit.IsOpen()) return FALSE;
  bool link = false;
  for (const Entry& e : CollectSelected(kMaskMidiAudio)) {
    BlockData bd;
    if (!m_song->GetBlockData(e.track, e.block, &bd)) continue;
    if (bd.type == BLOCK_LINK) {
      link = true;
      continue;
    }
    POSITION wave = nullptr;
    if (WaveAtStart(m_song, e.track, e.block, &wave, nullptr)) {
      ResizeAudioBlock(e.track, e.block, wave, delta, edge);
      continue;
    }
    // Blocks without audio at their start can only be resized at the right end.
    if (edge != 0) continue;
    // Never before the end of the last event (its note length included), nor the start.
    int lastEnd = bd.start;
    for (POSITION p = m_song->GetFirstEventPosition(e.track, e.block); p;) {
      SongEventData d{};
      if (!m_song->GetNextEvent(e.track, e.block, &p, &d, FALSE)) break;
      // A block from 960 to 2880 with its last event at 600 and length 240 cannot end before 1800,
      // so a delta of -1500 gives 1800 and not 1380.
      lastEnd = std::max(lastEnd, bd.start + d.time + GetEventLength(&d));
    }
    bd.end = std::max(bd.end + delta, lastEnd);
    m_song->SetBlockData(e.track, e.block, &bd, FALSE);
  }
  if (linkMet) *linkMet = link;
  return TRUE;
}

// Changes the wave event's region to match the dragged edge. For the left edge it also rewrites
// the block's bounds and carries its links along.
void CBlockCommand::ResizeAudioBlock(POSITION track, POSITION block, POSITION event, int delta, int edge) {
  BlockData bd;
  SongEventData ev{};
  if (!m_song->GetBlockData(track, block, &bd) || !m_song->GetEventData(track, block, event, &ev, FALSE)) return;
  AudioBlockData region;
  std::memcpy(&region, ev.data, sizeof region);
  const std::u16string path = region.path ? std::u16string(reinterpret_cast<const char16_t*>(region.path)) : std::u16string();
  const int s = bd.start;
  const int64_t t0 = m_song->TickToTime(s);
  int64_t o1 = region.regionStart, o2 = region.regionEnd;
  const int oldStart = bd.start;
  if (edge != 0) {
    const int s2 = std::max(0, s + delta);
    // The region's start moves by the same time as the block's start, so the remaining audio keeps
    // its place in the song.
    int64_t o1n = o1 + (m_song->TickToTime(s2) - t0);
    if (o1n < 0) {
      // The region cannot begin before the wave does. The block still starts at s2, and its end is
      // recomputed from the region that is left.
      o1n = 0;
      if (o2 == 0) bd.start = bd.end;
      else {
        bd.start = s2;
        bd.end = m_song->TimeToTick(m_song->TickToTime(s2) + o2);
      }
    } else if (o1n >= o2) {
      // Dragging past the region's end leaves an empty region and a block of zero length at its
      // old end.
      o1n = o2;
      bd.start = bd.end;
    } else {
      bd.start = s2;
      bd.end = m_song->TimeToTick(m_song->TickToTime(s2) + (o2 - o1n));
    }
    o1 = o1n;
  } else {
    const int a = m_song->TimeToTick(t0 + (o2 - o1));
    const int64_t ta = m_song->TickToTime(a);
    // The new right end is held at or behind the block's start.
    const int a2 = std::max(std::max(0, a + delta), s);
    int64_t o2n = o2 + (m_song->TickToTime(a2) - ta);
    const int64_t file = GetWaveFileDuration(zep::FromUtf16(path));
    // Without a readable file the region may only shrink.
    const int64_t limit = file >= 0 ? file : o2;
    // Compares the new length with what is available from o1. With a region of 200 to 800 and a
    // file of 1000, at most 800 fits, so a length of 900 sets the end to 1000. The max keeps tick
    // rounding from putting the end before the start.
    if (m_song->TickToTime(a2) - t0 <= limit - o1) o2n = std::max(o2n, o1);
    else o2n = limit;
    o2 = o2n;
  }
  region.regionStart = o1;
  region.regionEnd = o2;
  // The path travels as a copy of its own: the event's old data goes with the change.
  std::u16string pathCopy = path;
  region.path = reinterpret_cast<WCHAR*>(pathCopy.data());
  std::vector<BYTE> raw(sizeof region);
  std::memcpy(raw.data(), &region, sizeof region);
  SongEventData changed = ev;
  // Both raw and pathCopy must outlive the ModifyEvent call, as the event only points to them.
  changed.data = raw.data();
  m_song->ModifyEvent(track, block, event, &changed, FALSE);
  // A right-end resize has not touched bd, so there is no start for links to follow.
  if (edge == 0) return;
  // The links of this block follow its start.
  std::vector<zep::trackwin::SongBlockRef> links;
  // Links are gathered before any block is written, so the walk does not run over blocks being
  // changed.
  zep::trackwin::ForEachSongBlock(m_song, true, [&](POSITION lt, POSITION lb, const BlockData& d) {
    if (d.type == BLOCK_LINK && d.linkTrack == track && d.linkBlock == block) links.push_back({lt, lb, d});
    return true;
  });
  m_song->SetBlockData(track, block, &bd, FALSE);
  const int moved = bd.start - oldStart;
  for (auto& l : links) {
    l.data.start = std::max(0, l.data.start + moved);
    // Gives the link its source's new length. If the source goes from 960 to 1200 and ends at
    // 2880, a link at 3840 moves to 4080 and ends at 5760. A link stopped at 0 gets that length
    // too.
    l.data.end = bd.end + (l.data.start - bd.start);
    m_song->SetBlockData(l.track, l.block, &l.data, FALSE);
  }
}
