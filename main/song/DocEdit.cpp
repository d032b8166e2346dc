// Reading and editing blocks and events.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "interfaces/MPGuids.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/SongRecorder.h"
#include "main/song/TaskMemory.h"

namespace {

using EventList = SongList<CSongEvent>;
using BlockList = SongList<CBlock>;
using TrackList = SongList<CTrack>;

// A record whose variable data is a private copy, so that applying it to the event it was
// read from never reads freed memory.
struct OwnedRecord {
  SongEventData rec;
  // rec.data points into this buffer, so the struct has to stay where it was built: a plain copy
  // would still point at the first one's bytes.
  std::vector<BYTE> bytes;
  explicit OwnedRecord(const SongEventData& d) : rec(d) {
    if (d.data && d.size) {
      // Just the outer bytes are duplicated. A pointer stored inside them, such as an audio path,
      // is still shared with the event.
      bytes.assign(d.data, d.data + d.size);
      rec.data = bytes.data();
    }
  }
};

}  // namespace

// ---- Reading ----

int CBrevanoDoc::GetBlockCount(POSITION track) const {
  CTrack* t = TrackAt(track);
  return t ? t->Blocks().GetCount() : 0;
}

BOOL CBrevanoDoc::GetBlockIndex(POSITION track, POSITION block, int* index) const {
  CTrack* t = TrackAt(track);
  // A missing track and a block that is not on the track both end up as -1, and *index is then
  // left untouched.
  int i = t ? t->Blocks().IndexOf(block) : -1;
  if (i < 0) return FALSE;
  *index = i;
  return TRUE;
}

POSITION CBrevanoDoc::GetBlockAt(POSITION track, int index) const {
  CTrack* t = TrackAt(track);
  return t && index >= 0 ? t->Blocks().FindIndex(index) : nullptr;
}

POSITION CBrevanoDoc::GetFirstBlockPosition(POSITION track) const {
  CTrack* t = TrackAt(track);
  return t ? t->Blocks().GetHeadPosition() : nullptr;
}

POSITION CBrevanoDoc::GetLastBlockPosition(POSITION track) const {
  CTrack* t = TrackAt(track);
  return t ? t->Blocks().GetTailPosition() : nullptr;
}

BOOL CBrevanoDoc::GetBlockData(POSITION track, POSITION block, BlockData* data) const {
  CBlock* b = BlockAt(track, block);
  if (!b) return FALSE;
  *data = b->m_data;
  return TRUE;
}

BOOL CBrevanoDoc::GetNextBlockData(POSITION track, POSITION* pos, BlockData* data) const {
  // The position is checked against the track before GetNext follows it, so a stale position ends
  // the walk with FALSE instead of being dereferenced.
  if (!*pos || !BlockAt(track, *pos)) return FALSE;
  *data = BlockList::GetNext(*pos)->m_data;
  return TRUE;
}

BOOL CBrevanoDoc::GetPrevBlockData(POSITION track, POSITION* pos, BlockData* data) const {
  if (!*pos || !BlockAt(track, *pos)) return FALSE;
  *data = BlockList::GetPrev(*pos)->m_data;
  return TRUE;
}

BOOL CBrevanoDoc::ResolveBlock(POSITION track, POSITION block, CBlock** out) const {
  if (!track || !block || !out) return FALSE;
  *out = BlockAt(track, block);
  return *out != nullptr;
}

// A link block plays the events of its source, so all event reading goes through here. One step is
// enough, because InsertBlock accepts a link only to a normal block. Null means that the block or
// the link's source is missing.
static const EventList* PlayedList(const CBrevanoDoc& doc, CBlock* b) {
  if (!b) return nullptr;
  if (b->m_data.type != BLOCK_LINK) return &b->Events();
  CBlock* src;
  if (!doc.ResolveBlock(b->m_data.linkTrack, b->m_data.linkBlock, &src)) return nullptr;
  return &src->Events();
}

POSITION CBrevanoDoc::GetFirstEventPosition(POSITION track, POSITION block) const {
  const EventList* l = PlayedList(*this, BlockAt(track, block));
  return l ? l->GetHeadPosition() : nullptr;
}

POSITION CBrevanoDoc::GetLastEventPosition(POSITION track, POSITION block) const {
  const EventList* l = PlayedList(*this, BlockAt(track, block));
  return l ? l->GetTailPosition() : nullptr;
}

BOOL CBrevanoDoc::GetEventData(POSITION track, POSITION block, POSITION event, SongEventData* data,
                               BOOL absolute) const {
  CBlock* b = BlockAt(track, block);
  const EventList* l = PlayedList(*this, b);
  if (!l || !l->Contains(event)) return FALSE;
  *data = EventList::GetAt(event)->Record();
  // Event times are stored relative to the block start. For a link the link's own start is added,
  // not the source's: an event at 480 in a link starting at 3840 is reported at 4320.
  if (absolute) data->time += b->m_data.start;
  return TRUE;
}

BOOL CBrevanoDoc::GetNextEvent(POSITION track, POSITION block, POSITION* pos, SongEventData* data,
                               BOOL absolute) const {
  // GetEventData confirms that the position is in the played list before it is stepped on. On
  // failure *pos does not move.
  if (!*pos || !GetEventData(track, block, *pos, data, absolute)) return FALSE;
  *pos = EventList::Next(*pos);
  return TRUE;
}

BOOL CBrevanoDoc::GetPrevEvent(POSITION track, POSITION block, POSITION* pos, SongEventData* data,
                               BOOL absolute) const {
  if (!*pos || !GetEventData(track, block, *pos, data, absolute)) return FALSE;
  *pos = EventList::Prev(*pos);
  return TRUE;
}

// ---- Link upkeep ----

BOOL CBrevanoDoc::HasLinkBlocks(POSITION track, POSITION block) const {
  // A source keeps no list of its links, so each track has to be searched for blocks that name
  // this track and block pair.
  for (POSITION tp = m_tracks.GetHeadPosition(); tp;) {
    const CTrack* t = TrackList::GetNext(tp);
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      const CBlock* b = BlockList::GetNext(bp);
      if (b->m_data.type == BLOCK_LINK && b->m_data.linkTrack == track && b->m_data.linkBlock == block)
        return TRUE;
    }
  }
  return FALSE;
}

void CBrevanoDoc::DeselectBlockAndEvents(POSITION block) {
  if (DeselectBlock(block)) ClearEventSelection();
}

BOOL CBrevanoDoc::DeleteLinkBlocks(POSITION track, POSITION block, BOOL skipOwnTrack) {
  for (POSITION tp = m_tracks.GetHeadPosition(); tp;) {
    POSITION tpos = tp;
    CTrack* t = TrackList::GetNext(tp);
    if (skipOwnTrack && tpos == track) continue;
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      POSITION here = bp;
      // GetNext steps bp past this block before the block is taken out, so the walk does not
      // depend on the removed position.
      CBlock* b = BlockList::GetNext(bp);
      if (b->m_data.type != BLOCK_LINK || b->m_data.linkTrack != track || b->m_data.linkBlock != block)
        continue;
      // The predecessor is read while the block is still in the list; the undo record needs it to
      // put the block back in the same place.
      POSITION prev = BlockList::Prev(here);
      t->RemoveBlock(here);
      TrashBlock(b);
      UndoRecord r = MakeUndoRecord(UNDO_BLOCK_DELETE, tpos, here, track, block, t->m_data.type, 0);
      r.place = prev;
      if (!AddUndoRecord(r)) return FALSE;
      DeselectBlockAndEvents(here);
      NotifyEdit(MPNOTIFY_EDIT, CHG_DELETE, MPLEVEL_BLOCK, tpos, here, nullptr);
    }
  }
  return TRUE;
}

// Changes the address held by the links but not their m_sourceList. That works for MoveBlock
// because the source stays the same object, so its event list does not move. No undo records are
// made here.
void CBrevanoDoc::RepointLinkBlocks(POSITION oldTrack, POSITION oldBlock, POSITION newTrack, POSITION newBlock) {
  for (POSITION tp = m_tracks.GetHeadPosition(); tp;) {
    CTrack* t = TrackList::GetNext(tp);
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      CBlock* b = BlockList::GetNext(bp);
      if (b->m_data.type == BLOCK_LINK && b->m_data.linkTrack == oldTrack && b->m_data.linkBlock == oldBlock) {
        b->m_data.linkTrack = newTrack;
        b->m_data.linkBlock = newBlock;
      }
    }
  }
}

void CBrevanoDoc::RepointLinkTrack(POSITION oldTrack, POSITION newTrack) {
  for (POSITION tp = m_tracks.GetHeadPosition(); tp;) {
    CTrack* t = TrackList::GetNext(tp);
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      CBlock* b = BlockList::GetNext(bp);
      // Here the block half of the address is kept, for blocks that keep their positions while
      // their track's position changes.
      if (b->m_data.type == BLOCK_LINK && b->m_data.linkTrack == oldTrack) b->m_data.linkTrack = newTrack;
    }
  }
}

// ---- Block edits ----

POSITION CBrevanoDoc::CreateBlockOnTrack(POSITION track, const BlockData* data, CBlock** out, BOOL withColour) {
  CTrack* t = TrackAt(track);
  if (!t) return nullptr;
  CBlock* b;
  if (!t->CreateBlock(&b)) return nullptr;
  b->SetData(data, withColour);
  POSITION pos = t->InsertBlock(b);
  if (out) *out = b;
  return pos;
}

static void DefaultBlockName(CBlock* b, int* next) {
  if (!b->m_data.name.empty()) return;
  char buf[32];
  // The counter advances only when a name is really made up, so blocks that arrive with a name use
  // up no number.
  std::snprintf(buf, sizeof buf, "Block%d", (*next)++);
  b->m_data.name = buf;
}

POSITION CBrevanoDoc::InsertBlock(POSITION track, const BlockData* data, BOOL withColour, int flags, CBlock** out) {
  // Edits are refused unless an undo step is open, which m_undoDepth counts. The same test guards
  // most edits below.
  if (m_undoDepth <= 0 || !data || IsConductor(track)) return nullptr;
  CTrack* t = TrackAt(track);
  if (!t) return nullptr;
  CBlock* b;
  if (!t->CreateBlock(&b)) return nullptr;
  b->SetData(data, withColour);
  if (b->m_data.type == BLOCK_LINK) {
    CBlock* src = BlockAt(data->linkTrack, data->linkBlock);
    // The source must be a normal block away from the conductor track. This keeps links from
    // pointing at other links, which PlayedList relies on.
    if (!src || src->m_data.type != BLOCK_NORMAL || IsConductor(data->linkTrack)) {
      // The new block is on no track yet, so it still belongs to this function and has to be freed
      // on refusal.
      delete b;
      return nullptr;
    }
    // The link gets a pointer to the source's list rather than copies, so later edits of the
    // source are heard through the link too.
    b->m_sourceList = &src->Events();
  } else {
    // Addresses left over in the caller's data are cleared, so that a normal block is not taken
    // for one with a source.
    b->m_data.linkTrack = b->m_data.linkBlock = nullptr;
  }
  // A track that is neither MIDI nor audio becomes a MIDI track when it receives its first block.
  // If it already holds blocks, the insertion is refused.
  if (t->m_data.type != TRACK_MIDI && t->m_data.type != TRACK_AUDIO) {
    if (!t->Blocks().IsEmpty()) {
      delete b;
      return nullptr;
    }
    TrackData d = t->m_data;
    d.type = TRACK_MIDI;
    t->SetDataLocked(&d, FALSE);
    NotifyEdit(MPNOTIFY_EDIT, 1, MPLEVEL_TRACK, track, nullptr, nullptr);
  }
  POSITION pos = t->InsertBlock(b);
  DefaultBlockName(b, &m_nextBlockNumber);
  UndoRecord r = MakeUndoRecord(UNDO_BLOCK_INSERT, track, pos, b->m_data.linkTrack, b->m_data.linkBlock,
                                t->m_data.type, 0);
  // The predecessor is known only after InsertBlock has chosen the place.
  r.place = BlockList::Prev(pos);
  if (!AddUndoRecord(r)) return nullptr;
  NotifyEdit(MPNOTIFY_EDIT, CHG_EDIT_INSERT, MPLEVEL_BLOCK, nullptr, nullptr, nullptr, track, pos);
  if (t->m_data.type == TRACK_AUDIO) OnAudioBlockAdded(track, b);
  // Bit 4 of the flags asks for the new block to be selected.
  if (flags & 4) SelectBlock(track, pos);
  if (out) *out = b;
  return pos;
}

BOOL CBrevanoDoc::DeleteBlock(POSITION track, POSITION block) {
  if (m_undoDepth <= 0 || IsConductor(track)) return FALSE;
  CTrack* t = TrackAt(track);
  CBlock* b = BlockAt(track, block);
  if (!b) return FALSE;
  if (b->m_data.type == BLOCK_NORMAL && HasLinkBlocks(track, block)) {
    // The question is put once: after a yes, EDIT_LINK_ASKED lets further deletions pass without a
    // message box for as long as the flag stays set. A no leaves everything unchanged.
    if (!(m_editFlags & EDIT_LINK_ASKED)) {
      if (ShowMessageBox(IDS_LINK_DELETE, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return FALSE;
      m_editFlags |= EDIT_LINK_ASKED;
    }
    // The links go first, so their undo records precede that of the source. Undoing in reverse
    // brings the source back before the links that name it.
    if (!DeleteLinkBlocks(track, block, FALSE)) return FALSE;
  }
  POSITION prev = BlockList::Prev(block);
  t->RemoveBlock(block);
  TrashBlock(b);
  // The block is still read after TrashBlock, here and for its type and link address, so trashing
  // must keep the object alive.
  UndoRecord r = MakeUndoRecord(UNDO_BLOCK_DELETE, track, block, b->m_data.linkTrack, b->m_data.linkBlock,
                                t->m_data.type, 0);
  r.place = prev;
  if (!AddUndoRecord(r)) return FALSE;
  DeselectBlockAndEvents(block);
  // Null destinations tell the receiver that the block has gone rather than moved.
  OnBlockMoved(track, block, nullptr, nullptr);
  NotifyEdit(MPNOTIFY_EDIT, CHG_DELETE, MPLEVEL_BLOCK, track, block, nullptr);
  return TRUE;
}

void CBrevanoDoc::SetBlockEndRecorded(POSITION track, CBlock* b, int end) {
  if (b->m_data.end == end) return;
  // The record carries the old end, so it has to be made before the assignment below.
  AddUndoRecord(MakeUndoRecord(UNDO_BLOCK_END, track, BlockList::PositionOf(b), b->m_data.linkTrack,
                               b->m_data.linkBlock, 0, b->m_data.end));
  std::lock_guard<DocLock> g(m_lock);
  b->m_data.end = end;
}

void CBrevanoDoc::FitAudioBlockEnd(POSITION track, POSITION block) {
  CBlock* b = BlockAt(track, block);
  const EventList* l = PlayedList(*this, b);
  if (!l) return;
  for (POSITION p = l->GetHeadPosition(); p;) {
    const EventFields& d = EventList::GetNext(p)->m_data;
    if (d.kind != EVK_AUDIO) continue;
    // An audio region's length is real time, not ticks. The tempo where the block lies therefore
    // decides how many ticks it covers.
    int64_t len = AudioRegionEnd(&d) - AudioRegionStart(&d);
    if (len < 0) len = 0;
    // Start tick to time, plus the length, and back to ticks. At a steady 500000 microseconds per
    // quarter, a two-second region covers four quarters, or 3840 ticks; at half that tempo value
    // it covers 7680.
    const int end = TimeToTick(TickToTime(b->m_data.start + d.time) + len);
    if (end != b->m_data.end) {
      // The new end is an undo record of its own, so that undoing a move restores the block exactly.
      SetBlockEndRecorded(track, b, end);
      NotifyEdit(MPNOTIFY_EDIT, 0x10020, MPLEVEL_BLOCK, track, block, nullptr);
    }
    // Only the first audio event in the list decides the end; later ones are not looked at.
    return;
  }
}

POSITION CBrevanoDoc::MoveBlock(POSITION track, POSITION block, POSITION destination, int start) {
  if (m_undoDepth <= 0 || IsConductor(track) || IsConductor(destination)) return nullptr;
  CTrack* from = TrackAt(track);
  CTrack* to = TrackAt(destination);
  CBlock* b = BlockAt(track, block);
  if (!b || !to) return nullptr;
  // A negative start is moved to 0 rather than refused, so the block may land later than asked.
  if (start < 0) start = 0;
  const int oldStart = b->m_data.start;
  // Read before the removal, as it describes the old place that undo has to return to.
  POSITION prev = BlockList::Prev(block);
  from->RemoveBlock(block);
  {
    std::lock_guard<DocLock> g(m_lock);
    // The end moves by the same distance as the start, keeping the length in ticks: 960 to 4800
    // moved to 1920 becomes 1920 to 5760.
    b->m_data.end += start - oldStart;
    b->m_data.start = start;
  }
  // InsertBlock is told no place, so the block has to carry its new start before this call.
  to->InsertBlock(b);
  // The block keeps its POSITION across the move, even on another track, which is why the same
  // value stands for both the old and the new block.
  UndoRecord r = MakeUndoRecord(UNDO_BLOCK_MOVE, track, block, destination, block, to->m_data.type, oldStart);
  r.place = prev;
  if (!AddUndoRecord(r)) return nullptr;
  // Links and selections name a block together with its track, so the track half would be out of
  // date after a move to another track.
  RepointLinkBlocks(track, block, destination, block);
  RekeyBlockSelection(block, destination, block);
  RetargetEventSelectionBlock(block, destination, block);
  if (to->m_data.type == TRACK_AUDIO) {
    // The tempo may differ at the new place, so the tick length kept above can be wrong for audio
    // and is worked out again from the region.
    FitAudioBlockEnd(destination, block);
    OnAudioBlockAdded(destination, b);
  }
  OnBlockMoved(track, block, destination, block);
  NotifyEdit(MPNOTIFY_EDIT, CHG_MOVE, MPLEVEL_BLOCK, track, block, nullptr, destination, block);
  return block;
}

int CBrevanoDoc::LinkedEnd(const CBlock* link, const CBlock* source) const {
  // A link is as long as its source: with a source from 960 to 4800, a link starting at 7680 ends
  // at 11520.
  return link->m_data.start + (source->m_data.end - source->m_data.start);
}

BOOL CBrevanoDoc::ResizeBlock(POSITION track, POSITION block, int end) {
  if (m_undoDepth <= 0) return FALSE;
  CBlock* b = BlockAt(track, block);
  // A link's length follows its source, so it cannot be resized by itself.
  if (!b || b->m_data.type == BLOCK_LINK) return FALSE;
  const int minEnd = b->m_data.start + b->GetContentEnd();
  // An end that would cut off content is raised silently, and the call still succeeds. Callers
  // that want a shorter block must shorten its events first, as SplitBlock does.
  if (end < minEnd) end = minEnd;
  if (!AddUndoRecord(MakeUndoRecord(UNDO_BLOCK_END, track, block, b->m_data.linkTrack, b->m_data.linkBlock,
                                    0, b->m_data.end)))
    return FALSE;
  {
    std::lock_guard<DocLock> g(m_lock);
    b->m_data.end = end;
  }
  // Each link to this block gets the new length as well, with an undo record of its own under its
  // own track.
  for (POSITION tp = m_tracks.GetHeadPosition(); tp;) {
    POSITION tpos = tp;
    CTrack* t = TrackList::GetNext(tp);
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      CBlock* l = BlockList::GetNext(bp);
      if (l->m_data.type != BLOCK_LINK || l->m_data.linkTrack != track || l->m_data.linkBlock != block) continue;
      int e = LinkedEnd(l, b);
      if (e < l->m_data.start) e = l->m_data.start;
      if (!AddUndoRecord(MakeUndoRecord(UNDO_BLOCK_END, tpos, BlockList::PositionOf(l), track, block, 0,
                                        l->m_data.end)))
        return FALSE;
      std::lock_guard<DocLock> g(m_lock);
      l->m_data.end = e;
    }
  }
  NotifyEdit(MPNOTIFY_EDIT, 0x10020, MPLEVEL_BLOCK, track, block, nullptr);
  return TRUE;
}

BOOL CBrevanoDoc::UnlinkBlock(POSITION track, POSITION block) {
  if (m_undoDepth <= 0) return FALSE;
  CBlock* b = BlockAt(track, block);
  if (!b || b->m_data.type != BLOCK_LINK) return FALSE;
  // Kept aside because the fields are cleared next, while the undo record and the copying still
  // need the address.
  POSITION srcTrack = b->m_data.linkTrack, srcBlock = b->m_data.linkBlock;
  CBlock* src = BlockAt(srcTrack, srcBlock);
  if (!src || src->m_data.type != BLOCK_NORMAL) return FALSE;
  {
    std::lock_guard<DocLock> g(m_lock);
    // The type has to change before the events are copied: InsertEvent goes through
    // EventEditBlock, which turns link blocks away.
    b->m_data.type = BLOCK_NORMAL;
    b->m_data.linkTrack = b->m_data.linkBlock = nullptr;
    b->m_sourceList = nullptr;
  }
  // This record comes before those of the copied events, so that undoing in reverse takes the
  // copies out before the block becomes a link again.
  if (!AddUndoRecord(MakeUndoRecord(UNDO_BLOCK_UNLINK, track, block, srcTrack, srcBlock, 0, 0))) return FALSE;
  NotifyEdit(MPNOTIFY_EDIT, CHG_LINK, MPLEVEL_BLOCK, track, block, nullptr);
  // The lock stays held while InsertEvent runs, and that can take it again in SetBlockEndRecorded.
  // DocLock therefore has to let the same thread enter twice.
  std::lock_guard<DocLock> g(m_lock);
  for (POSITION p = src->Events().GetHeadPosition(); p;) {
    const SongEventData d = EventList::GetNext(p)->Record();
    if (!InsertEvent(track, block, &d, TRUE, 0)) return FALSE;
  }
  return TRUE;
}

// Copies the source's events into the destination so that the source's start falls on the given
// tick. The source block itself is left as it was.
BOOL CBrevanoDoc::ConnectBlocks(POSITION srcTrack, POSITION srcBlock, POSITION dstTrack, POSITION dstBlock, int tick) {
  if (m_undoDepth <= 0) return FALSE;
  if (srcBlock == dstBlock || IsConductor(srcTrack) || IsConductor(dstTrack)) return FALSE;
  CTrack* st = TrackAt(srcTrack);
  CTrack* dt = TrackAt(dstTrack);
  CBlock* sb = BlockAt(srcTrack, srcBlock);
  CBlock* db = BlockAt(dstTrack, dstBlock);
  if (!sb || !db) return FALSE;
  if (tick < 0) tick = 0;
  // Tracks of different types, audio tracks, link blocks and a tick before the destination's start
  // are refused, and the flag tells this apart from a block that was not found.
  if (st->m_data.type != dt->m_data.type || st->m_data.type == TRACK_AUDIO || sb->m_data.type != BLOCK_NORMAL ||
      db->m_data.type != BLOCK_NORMAL || tick < db->m_data.start) {
    m_editFlags |= EDIT_REFUSED;
    return FALSE;
  }
  std::lock_guard<DocLock> g(m_lock);
  // The end the source would have if it started at tick: a source from 0 to 3840 joined at 7680
  // needs 11520. The destination is made longer if necessary, not shorter.
  const int needEnd = sb->m_data.end + tick - sb->m_data.start;
  if (db->m_data.end < needEnd && !ResizeBlock(dstTrack, dstBlock, needEnd)) return FALSE;
  // Event times count from their own block's start. With the destination at 3840 and tick 7680 the
  // shift is 3840, so a source event at 480 is stored at 4320.
  const int shift = tick - db->m_data.start;
  for (POSITION p = sb->Events().GetHeadPosition(); p;) {
    SongEventData d = EventList::GetNext(p)->Record();
    d.time += shift;
    if (d.time < 0) d.time = 0;
    if (!InsertEvent(dstTrack, dstBlock, &d, TRUE, 0)) return FALSE;
  }
  NotifyEdit(MPNOTIFY_EDIT, CHG_CONTENT, MPLEVEL_BLOCK, dstTrack, dstBlock, nullptr);
  return TRUE;
}

POSITION CBrevanoDoc::SetBlockData(POSITION track, POSITION block, const BlockData* data, BOOL withColour) {
  if (m_undoDepth <= 0 || !data || IsConductor(track)) return nullptr;
  CBlock* b = BlockAt(track, block);
  if (!b) return nullptr;
  const BlockData cur = b->m_data;
  // Collects one bit per changed field: 1 type, 2 colour, 0x10 start, 0x20 end, 0x200 name and
  // 0x2000 record state. The first steps below handle bits through other edits and clear them.
  DWORD code = 0;
  if (data->type != cur.type) {
    // The one change of type allowed is from link to normal, which is an unlink.
    if (cur.type == BLOCK_LINK && data->type == BLOCK_NORMAL) code = 0x10001;
    else return nullptr;
  }
  if (data->start != cur.start) code |= 0x10010;
  // The end is compared with the one before the move. Giving only a new start thus shifts the
  // whole block: 0 to 3840 with start 960 becomes 960 to 4800.
  if (data->end != cur.end) code |= 0x10020;
  if (data->recordState != cur.recordState) code |= 0x12000;
  // A link cannot be pointed at another source this way. The address may differ only when the
  // block is being unlinked, since it is cleared then.
  if (!(code & 1) && (data->linkTrack != cur.linkTrack || data->linkBlock != cur.linkBlock)) return nullptr;
  std::string name = data->name.empty() ? std::string("Untitled") : data->name;
  if (name != cur.name) code |= 0x10200;
  if (withColour && data->colour != cur.colour) code |= 0x10002;
  if (code & 0x10) {
    // The move comes first because it also shifts the end. A requested end is an absolute tick and
    // is applied afterwards.
    if (!MoveBlock(track, block, track, data->start)) return nullptr;
    code &= ~DWORD(0x10);
  }
  // Unlinking has to come before resizing, as ResizeBlock refuses link blocks.
  if (code & 0x1) {
    if (!UnlinkBlock(track, block)) return nullptr;
    code &= ~DWORD(0x1);
  }
  if (code & 0x20) {
    if (!ResizeBlock(track, block, data->end)) return nullptr;
    code &= ~DWORD(0x20);
  }
  // Only name, record state and colour can be left at this point, as the other bits have been
  // handled and cleared.
  if (code & 0xFFFF) {
    std::lock_guard<DocLock> g(m_lock);
    b->m_data.name = name;
    b->m_data.recordState = data->recordState;
    if (withColour) b->m_data.colour = data->colour;
    // A new name or colour marks the song as changed here; a new record state alone does not.
    if (code & 0x202) m_songChanged = TRUE;
    NotifyEdit(MPNOTIFY_EDIT, code, MPLEVEL_BLOCK, track, block, nullptr);
  }
  return block;
}

POSITION CBrevanoDoc::SplitBlock(POSITION track, POSITION block, int tick) {
  if (m_undoDepth <= 0 || IsConductor(track)) return nullptr;
  CTrack* t = TrackAt(track);
  CBlock* b = BlockAt(track, block);
  if (!b || b->m_data.type != BLOCK_NORMAL) return nullptr;
  if (tick < 0) tick = 0;
  if (tick <= b->m_data.start) return nullptr;
  const int offset = tick - b->m_data.start;
  // A split at or after the block's end makes sense only if content reaches beyond the tick, such
  // as a note or an audio region that sounds on past the end.
  if (tick >= b->m_data.end) {
    bool possible = false;
    const CSongEvent* first = b->Events().GetHead();
    if (first && first->m_data.time >= offset) possible = true;
    for (POSITION p = b->Events().GetHeadPosition(); p && !possible;) {
      const EventFields& d = EventList::GetNext(p)->m_data;
      if (d.time + GetEventLength(&d) > offset) possible = true;
      // Audio is compared in real time, since its region length is not in ticks.
      if (d.kind == EVK_AUDIO &&
          TickToTime(b->m_data.start + d.time) + AudioRegionEnd(&d) - AudioRegionStart(&d) > TickToTime(tick))
        possible = true;
    }
    if (!possible) return nullptr;
  }
  // The second block starts as a copy of the first with the same end. Its cleared name makes
  // DefaultBlockName give it a new number.
  BlockData sd = b->m_data;
  sd.name.clear();
  sd.start = tick;
  CBlock* second;
  POSITION spos = CreateBlockOnTrack(track, &sd, &second, TRUE);
  if (!spos) return nullptr;
  DefaultBlockName(second, &m_nextBlockNumber);
  bool score = false;
  for (POSITION p = b->Events().GetHeadPosition(); p;) {
    const SongEventData d = EventList::GetNext(p)->Record();
    // A word0 of -1 counts as no score data. One event with score data among those to be moved is
    // enough to choose the slower way below.
    if (d.time >= offset && d.score.word0 != -1) score = true;
  }
  if (!score) {
    {
      std::lock_guard<DocLock> g(m_lock);
      for (POSITION p = b->Events().GetHeadPosition(); p;) {
        POSITION here = p;
        CSongEvent* ev = EventList::GetNext(p);
        if (ev->m_data.time < offset) continue;
        // Without score data the event objects themselves change blocks, and a single split record
        // with the offset covers them all.
        b->RemoveEvent(here);
        ev->m_data.time -= offset;
        // Appending at the tail keeps the events in the order they had in the first block.
        second->InsertEventAfter(second->Events().GetTailPosition(), ev);
      }
    }
    UndoRecord r = MakeUndoRecord(UNDO_BLOCK_SPLIT, track, block, track, spos, t->m_data.type, offset);
    r.place = BlockList::Prev(spos);
    if (!AddUndoRecord(r)) return nullptr;
    NotifyEdit(MPNOTIFY_EDIT, CHG_INSERT, MPLEVEL_BLOCK, nullptr, nullptr, nullptr, track, spos);
    NotifyEdit(MPNOTIFY_EDIT, CHG_CONTENT, MPLEVEL_BLOCK, track, block, nullptr);
  } else {
    for (POSITION p = b->Events().GetHeadPosition(); p;) {
      POSITION here = p;
      CSongEvent* ev = EventList::GetNext(p);
      if (ev->m_data.time < offset) continue;
      SongEventData d = ev->Record();
      d.time -= offset;
      // With score data each event is copied, and the original goes through DeleteEvent, which
      // makes its own undo record. The copy is complete before the deletion, so a failed copy
      // leaves the original in place.
      CSongEvent* copy;
      if (!CBlock::CreateEvent(&copy)) return nullptr;
      if (!copy->SetData(&d, TRUE)) {
        delete copy;
        return nullptr;
      }
      copy->m_data.time = d.time;  // audio copies keep time 0 otherwise
      if (!DeleteEvent(track, block, here, TRUE)) {
        delete copy;
        return nullptr;
      }
      std::lock_guard<DocLock> g(m_lock);
      second->InsertEventAfter(second->Events().GetTailPosition(), copy);
    }
    // The deletions are already recorded one by one, so only the insertion of the second block
    // remains; the copies inside it come and go with that block.
    UndoRecord r = MakeUndoRecord(UNDO_BLOCK_INSERT, track, spos, nullptr, nullptr, t->m_data.type, 0);
    r.place = BlockList::Prev(spos);
    if (!AddUndoRecord(r)) return nullptr;
    NotifyEdit(MPNOTIFY_EDIT, CHG_INSERT, MPLEVEL_BLOCK, nullptr, nullptr, nullptr, track, spos);
  }
  {
    // Held across InsertEvent and ModifyEvent, which may take the same lock again.
    std::lock_guard<DocLock> g(m_lock);
    const int64_t splitTime = TickToTime(tick);
    for (POSITION p = b->Events().GetHeadPosition(); p;) {
      POSITION here = p;
      CSongEvent* ev = EventList::GetNext(p);
      const SongEventData d = ev->Record();
      // The events left here all start before the split. A note sounding across it is shortened,
      // and its remainder is not carried into the second block.
      if ((d.kind == EVK_NOTE || IsPackedNoteEvent(&d)) && d.time + GetEventLength(&d) > offset) {
        OwnedRecord nr(d);
        // With the split at offset 1920, a note at 1680 lasting 480 is cut to 240.
        int len = offset - d.time;
        if (len < 1) len = 1;
        if (d.kind == EVK_NOTE) {
          nr.rec.value = len;
        } else {
          // A packed note holds its length in data bytes 4 to 7, low byte first: 300 is written as
          // 2C 01 00 00.
          for (int i = 0; i < 4; ++i) nr.rec.data[4 + i] = static_cast<BYTE>(static_cast<DWORD>(len) >> (8 * i));
        }
        if (!ModifyEvent(track, block, here, &nr.rec, TRUE)) return nullptr;
      } else if (d.kind == EVK_AUDIO && d.size >= kAudioBlockSize) {
        const int64_t evStart = TickToTime(b->m_data.start + d.time);
        const int64_t r1 = AudioRegionStart(&d), r2 = AudioRegionEnd(&d);
        if (evStart + (r2 - r1) <= splitTime) continue;
        // The cut is the real time from the event's start to the split. Added to the region's
        // start, it gives the point where the first part ends and the second begins, with neither
        // gap nor overlap.
        int64_t cut = splitTime - evStart;
        if (cut < 1) cut = 1;
        OwnedRecord first(d), rest(d);
        auto* fa = reinterpret_cast<AudioBlockData*>(first.rec.data);
        fa->regionEnd = r1 + cut;
        auto* ra = reinterpret_cast<AudioBlockData*>(rest.rec.data);
        ra->regionStart = r1 + cut;
        ra->regionEnd = r2;
        // The second block starts exactly at the split, so the rest of the audio begins at its
        // time 0.
        rest.rec.time = 0;
        // Both records name the event's own path string, which the change of the event frees:
        // the second part takes its copy first.
        if (!InsertEvent(track, spos, &rest.rec, TRUE, 0)) return nullptr;
        if (!ModifyEvent(track, block, here, &first.rec, TRUE)) return nullptr;
      }
    }
  }
  BlockData fd = b->m_data;
  fd.end = tick;
  // The end is set last because ResizeBlock does not go below the content's end; the notes and
  // regions had to be cut first. Links to the first block are shortened by the same call.
  if (!SetBlockData(track, block, &fd, FALSE)) return nullptr;
  // Events have left one list and entered another, so both blocks get their cursors set up again
  // from the last tick sent.
  b->PrepareCursor(GetLastSentTick());
  second->PrepareCursor(GetLastSentTick());
  return spos;
}

// ---- Event edits ----

CBlock* CBrevanoDoc::EventEditBlock(POSITION track, POSITION block) {
  CBlock* b = BlockAt(track, block);
  if (b && b->m_data.type == BLOCK_LINK) {
    // The flag lets the caller tell a link, whose events belong to its source, from a block that
    // does not exist.
    m_editFlags |= EDIT_LINK_BLOCK;
    return nullptr;
  }
  return b;
}

// Returns null for events on other tracks, even if they look like a tempo or meter. *flag is not
// written then, so callers set it to 0 beforehand.
const GUID* CBrevanoDoc::ConductorKind(POSITION track, const EventFields* d, DWORD* flag) const {
  if (!IsConductor(track)) return nullptr;
  if (IsMeterEvent(d)) { *flag = EDIT_METER; return &MPNOTIFY_METER; }
  if (IsTempoEvent(d)) { *flag = EDIT_TEMPO; return &MPNOTIFY_TEMPO; }
  if (IsKeySigEvent(d)) { *flag = EDIT_KEY; return &MPNOTIFY_KEYSIG; }
  return nullptr;
}

void CBrevanoDoc::ExtendBlockFor(POSITION track, POSITION block, const EventFields* d) {
  CBlock* b = BlockAt(track, block);
  // The block grows if the event runs past its end and is not shortened otherwise: in a block
  // starting at 3840, an event at 3600 with length 480 needs an end of 7920. The callers have
  // already checked that the block exists.
  const int end = b->m_data.start + d->time + GetEventLength(d);
  if (end <= b->m_data.end) return;
  // The new end is an undo record of its own, so that Undo gives back the song exactly as it was.
  SetBlockEndRecorded(track, b, end);
  for (POSITION tp = m_tracks.GetHeadPosition(); tp;) {
    POSITION tpos = tp;
    CTrack* t = TrackList::GetNext(tp);
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      CBlock* l = BlockList::GetNext(bp);
      // Links are made to match the source's new length, each with a recorded end.
      if (l->m_data.type == BLOCK_LINK && l->m_data.linkTrack == track && l->m_data.linkBlock == block)
        SetBlockEndRecorded(tpos, l, LinkedEnd(l, b));
    }
  }
  NotifyEdit(MPNOTIFY_EDIT, 0x10020, MPLEVEL_BLOCK, track, block, nullptr);
}

POSITION CBrevanoDoc::InsertEvent(POSITION track, POSITION block, const SongEventData* data, BOOL withScore, int flags) {
  if (m_undoDepth <= 0 || !data) return nullptr;
  CBlock* b = EventEditBlock(track, block);
  if (!b) return nullptr;
  // Time and tempo bytes may be corrected below, so this works on a private copy and leaves the
  // caller's record alone.
  OwnedRecord r(*data);
  if (IsTempoEvent(&r.rec)) {
    // While audio is being recorded, tempo events cannot be added, changed or deleted; the flag
    // reports the reason.
    if (m_audioRecording) {
      m_editFlags |= EDIT_TRANSPORT;
      return nullptr;
    }
    SetTempoInEventData(ClampTempo(GetTempoFromEvent(&r.rec)), r.rec.data);
  }
  // A meter without usable measure and beat lengths is refused on every track, not just the
  // conductor's.
  if (IsMeterEvent(&r.rec) && !IsValidMeterEvent(&r.rec)) return nullptr;
  if (r.rec.time < 0) r.rec.time = 0;
  CSongEvent* ev;
  if (!CBlock::CreateEvent(&ev)) return nullptr;
  if (!ev->SetData(&r.rec, withScore)) {
    delete ev;
    return nullptr;
  }
  // AddEvent picks the place. Until it returns a position the event belongs to this function,
  // hence the deletes on the failure paths.
  POSITION pos = b->AddEvent(ev);
  if (!pos) {
    delete ev;
    return nullptr;
  }
  if (!AddUndoRecord(MakeUndoRecord(UNDO_EVENT_INSERT, track, block, pos))) return nullptr;
  if (flags & 4) SelectEvent(track, block, pos);
  DWORD flag = 0;
  const GUID* kind = ConductorKind(track, &ev->m_data, &flag);
  m_editFlags |= flag;
  // Conductor events are announced under their own notification and with their time; other events
  // pass 0.
  NotifyEdit(kind ? *kind : MPNOTIFY_EDIT, CHG_INSERT, MPLEVEL_EVENT, nullptr, nullptr, nullptr, track, block, pos,
             kind ? ev->m_data.time : 0);
  ExtendBlockFor(track, block, &ev->m_data);
  // A stereo wave on an audio track joins its mixer channel to a pair.
  if (ev->m_data.kind == EVK_AUDIO) OnAudioEventAdded(track, &ev->m_data);
  return pos;
}

POSITION CBrevanoDoc::ModifyEvent(POSITION track, POSITION block, POSITION event, const SongEventData* data,
                                  BOOL withScore) {
  if (m_undoDepth <= 0 || !data) return nullptr;
  CBlock* b = EventEditBlock(track, block);
  if (!b) return nullptr;
  if (!b->Events().Contains(event)) return nullptr;
  CSongEvent* ev = EventList::GetAt(event);
  const SongEventData old = ev->Record();
  // The caller's record may have been read from this very event, whose data SetData replaces
  // below, so the bytes must be copied first.
  OwnedRecord r(*data);
  if (r.rec.time < 0) r.rec.time = 0;
  DWORD code = CHG_EVENTDATA;
  const GUID* kind = &MPNOTIFY_EDIT;
  DWORD flag = 0;
  if (IsConductor(track)) {
    // Both the old and the new content are looked at, since an edit may turn another event into a
    // meter. Turning a meter into something else fails the validity test below.
    if (IsMeterEvent(&old) || IsMeterEvent(&r.rec)) {
      // The meter at time 0 may get other values but may not be moved away from the start. The
      // tempo branch keeps the same rule.
      if (IsMeterEvent(&old) && old.time == 0 && r.rec.time != 0) {
        m_editFlags |= EDIT_PROTECTED;
        return nullptr;
      }
      if (!IsValidMeterEvent(&r.rec)) return nullptr;
      kind = &MPNOTIFY_METER;
      flag = EDIT_METER;
    } else if (IsTempoEvent(&old) || IsTempoEvent(&r.rec)) {
      if (m_audioRecording) {
        m_editFlags |= EDIT_TRANSPORT;
        return nullptr;
      }
      if (IsTempoEvent(&old) && old.time == 0 && r.rec.time != 0) {
        m_editFlags |= EDIT_PROTECTED;
        return nullptr;
      }
      if (IsTempoEvent(&r.rec)) SetTempoInEventData(ClampTempo(GetTempoFromEvent(&r.rec)), r.rec.data);
      kind = &MPNOTIFY_TEMPO;
      flag = EDIT_TEMPO;
    } else if (IsKeySigEvent(&old) || IsKeySigEvent(&r.rec)) {
      kind = &MPNOTIFY_KEYSIG;
      flag = EDIT_KEY;
    }
  }
  const int oldTime = old.time;
  const bool retime = r.rec.time != oldTime;
  if (retime) code |= 0x10;
  if (withScore && std::memcmp(&r.rec.score, &old.score, sizeof old.score) != 0) code |= 0x2;
  // This copy holds the event's earlier content for undo and is handed over with the record.
  auto* saved = new (std::nothrow) CSongEvent;
  if (!saved) return nullptr;
  saved->SetData(&old, TRUE);
  // SetData alone does not bring every field across, so time and channel are set by hand, and for
  // some kinds bytes and value too.
  saved->m_data.time = old.time;
  saved->m_data.channel = old.channel;
  if (old.kind == EVK_AUDIO || !IsFixedEventKind(old.kind)) {
    std::memcpy(saved->m_data.bytes, old.bytes, 4);
    saved->m_data.value = old.value;
  }
  // A changed time needs a record of another kind, since undo then has to move the event back as
  // well as restore its content.
  UndoRecord rec = MakeUndoRecord(retime ? UNDO_EVENT_RETIME : UNDO_EVENT_CHANGE, track, block, event, nullptr,
                                  reinterpret_cast<intptr_t>(saved));
  rec.v[3] = oldTime;
  rec.place = EventList::Prev(event);
  if (!AddUndoRecord(rec, saved)) return nullptr;
  m_editFlags |= flag;
  {
    std::lock_guard<DocLock> g(m_lock);
    // The event leaves the list before its time changes and is added again afterwards, so that it
    // is placed by the new time. Its POSITION stays the same and is the one returned.
    if (retime) b->RemoveEvent(event);
    ev->SetData(&r.rec, withScore);
    ev->m_data.time = r.rec.time;
    ev->m_data.channel = r.rec.channel;
    if (retime) b->AddEvent(ev);
  }
  // A destination is given only if the event moved, and the old time only for conductor events.
  NotifyEdit(*kind, code, MPLEVEL_EVENT, track, block, event, retime ? track : nullptr, retime ? block : nullptr,
             retime ? event : nullptr, kind != &MPNOTIFY_EDIT ? oldTime : 0);
  ExtendBlockFor(track, block, &ev->m_data);
  // A stereo wave on an audio track joins its mixer channel to a pair.
  if (ev->m_data.kind == EVK_AUDIO) OnAudioEventAdded(track, &ev->m_data);
  return event;
}

BOOL CBrevanoDoc::DeleteEvent(POSITION track, POSITION block, POSITION event, BOOL force) {
  if (m_undoDepth <= 0) return FALSE;
  CBlock* b = EventEditBlock(track, block);
  if (!b) return FALSE;
  if (!b->Events().Contains(event)) return FALSE;
  CSongEvent* ev = EventList::GetAt(event);
  // Without force, a meter or tempo at time 0 stays. Key signatures at time 0 have no such
  // protection.
  if (!force && ev->m_data.time == 0 && (IsMeterEvent(&ev->m_data) || IsTempoEvent(&ev->m_data))) {
    // Kept, and reported TRUE as callers expect; nothing is removed, recorded or announced.
    m_editFlags |= EDIT_PROTECTED;
    return TRUE;
  }
  if (IsTempoEvent(&ev->m_data) && m_audioRecording) {
    m_editFlags |= EDIT_TRANSPORT;
    return FALSE;
  }
  POSITION prev = EventList::Prev(event);
  b->RemoveEvent(event);
  // The event is read again below for its kind and time, so TrashEvent must keep it alive.
  TrashEvent(ev);
  UndoRecord r = MakeUndoRecord(UNDO_EVENT_DELETE, track, block, event);
  r.place = prev;
  if (!AddUndoRecord(r)) return FALSE;
  DeselectEvent(event);
  DWORD flag = 0;
  const GUID* kind = ConductorKind(track, &ev->m_data, &flag);
  m_editFlags |= flag;
  NotifyEdit(kind ? *kind : MPNOTIFY_EDIT, CHG_DELETE, MPLEVEL_EVENT, track, block, event, nullptr, nullptr,
             nullptr, kind ? ev->m_data.time : 0);
  return TRUE;
}

// ---- Direct changes for recording ----

POSITION CBrevanoDoc::InsertRecordedEvent(POSITION track, POSITION block, const SongEventData* data, BOOL withScore) {
  if (m_undoDepth <= 0 || !data) return nullptr;
  CBlock* b = BlockAt(track, block);
  if (!b || b->m_data.type == BLOCK_LINK) return nullptr;
  DWORD code = 0;
  if (data->time < b->m_data.start) {
    MusicalPosition mp;
    MeterMapTickToMeasure(*GetMeterMap(), data->time, &mp, nullptr);
    // Dropping beat and tick moves the new start back to the beginning of the measure. In 4/4 an
    // event at 4000 lies in measure 2, so a block that started at 7680 now starts at 3840.
    mp.beat = 1;
    mp.tick = 0;
    const int newStart = MeterMapMeasureToTick(*GetMeterMap(), mp);
    const int shift = b->m_data.start - newStart;
    std::lock_guard<DocLock> g(m_lock);
    // All events are taken out before their times change and then appended in the same order. The
    // equal shift keeps that order valid and leaves each at its old absolute tick: 0 in a block at
    // 7680 becomes 3840 in one at 3840.
    std::vector<CSongEvent*> all;
    for (POSITION p = b->Events().GetHeadPosition(); p;) {
      POSITION here = p;
      all.push_back(EventList::GetNext(p));
      b->RemoveEvent(here);
    }
    for (CSongEvent* e : all) {
      e->m_data.time += shift;
      b->InsertEventAfter(b->Events().GetTailPosition(), e);
    }
    b->m_data.start = newStart;
    code = 0x80210010;
  }
  OwnedRecord r(*data);
  // Uses the start as it may just have been changed, so the event falls inside the enlarged block.
  r.rec.time -= b->m_data.start;
  if (r.rec.time < 0) r.rec.time = 0;
  CSongEvent* ev;
  if (!CBlock::CreateEvent(&ev)) return nullptr;
  if (!ev->SetData(&r.rec, withScore)) {
    delete ev;
    return nullptr;
  }
  // Set again after SetData, which does not keep the time for every kind of event.
  ev->m_data.time = r.rec.time;
  POSITION pos = b->AddEvent(ev);
  if (!pos) {
    delete ev;
    return nullptr;
  }
  // The event's value is taken as its length, and the block is extended when the event would end
  // after it.
  if (b->m_data.start + ev->m_data.time + ev->m_data.value > b->m_data.end) {
    b->m_data.end = b->m_data.start + ev->m_data.time + ev->m_data.value;
    code |= 0x10020;
  }
  // The change of the block's extent is announced before the event that caused it.
  if (code) NotifyEdit(MPNOTIFY_EDIT, code, MPLEVEL_BLOCK, track, block, nullptr);
  NotifyEdit(MPNOTIFY_EDIT, CHG_EDIT_INSERT, MPLEVEL_EVENT, nullptr, nullptr, nullptr, track, block, pos);
  return pos;
}

// Sets the end as given, with no undo record, no check against the content and no adjustment of
// links.
BOOL CBrevanoDoc::SetRecordedBlockEnd(POSITION track, POSITION block, int end) {
  CBlock* b = BlockAt(track, block);
  if (!b) return FALSE;
  {
    std::lock_guard<DocLock> g(m_lock);
    b->m_data.end = end;
  }
  NotifyEdit(MPNOTIFY_BLOCK_EXTENT, 0x80010020, 0, track, block, nullptr);
  return TRUE;
}

BOOL CBrevanoDoc::SetBlockRecordState(POSITION track, POSITION block, DWORD value) {
  CBlock* b = BlockAt(track, block);
  if (!b) return FALSE;
  b->m_data.recordState = value;
  return TRUE;
}
