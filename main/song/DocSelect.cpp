// The song-wide selection of blocks and events, and the selection call of the host.
#include <cstring>
#include <iterator>

#include "interfaces/MPGuids.h"
#include "main/song/BrevanoDoc.h"

namespace {
using EventList = SongList<CSongEvent>;
using BlockList = SongList<CBlock>;
using TrackList = SongList<CTrack>;

// Iteration over a selection map: the position is the key of the next entry.
POSITION NextKey(const std::map<POSITION, CPosObj>& m, POSITION key) {
  // upper_bound finds the first key strictly greater than the given one, so a walk needs to keep
  // only a key between calls and no iterator into the map.
  auto it = m.upper_bound(key);
  return it == m.end() ? nullptr : it->first;
}
}  // namespace

// The map is keyed by the block alone, so selecting the same block again overwrites its entry,
// track included, and never makes a second one.
void CBrevanoDoc::SelectBlock(POSITION track, POSITION block) { m_selBlocks[block] = {track, block, nullptr}; }
BOOL CBrevanoDoc::DeselectBlock(POSITION block) { return m_selBlocks.erase(block) != 0; }
BOOL CBrevanoDoc::IsBlockSelected(POSITION block) const { return m_selBlocks.count(block) != 0; }

// The null returned for an empty selection is the same value that ends a walk, so a caller's loop
// needs one test only.
POSITION CBrevanoDoc::GetFirstSelectedBlockPosition() const {
  return m_selBlocks.empty() ? nullptr : m_selBlocks.begin()->first;
}

// The position is the key of the entry to read on entry and the key of the next entry on return.
// Entries come in key order, which is not song order.
void CBrevanoDoc::GetNextSelectedBlock(POSITION* position, POSITION* track, POSITION* block) const {
  auto it = m_selBlocks.find(*position);
  // An entry deselected between two calls is no longer found. The walk then ends, and track and
  // block keep the values they had.
  if (it == m_selBlocks.end()) {
    *position = nullptr;
    return;
  }
  *track = it->second.track;
  *block = it->second.block;
  *position = NextKey(m_selBlocks, it->first);
}

BOOL CBrevanoDoc::ClearBlockSelection() {
  BOOL had = !m_selBlocks.empty();
  m_selBlocks.clear();
  return had;
}

// Only the stored track changes. The keys are block positions, so the map can be edited in place
// while it is walked.
void CBrevanoDoc::RetargetBlockSelectionTrack(POSITION oldTrack, POSITION newTrack) {
  for (auto& kv : m_selBlocks)
    if (kv.second.track == oldTrack) kv.second.track = newTrack;
}

BOOL CBrevanoDoc::RekeyBlockSelection(POSITION oldBlock, POSITION newTrack, POSITION newBlock) {
  auto it = m_selBlocks.find(oldBlock);
  if (it == m_selBlocks.end()) return FALSE;
  // The old entry goes before the new one is written. SwapBlockPlace passes the same position as
  // old and new, and erasing last would drop the entry just stored.
  m_selBlocks.erase(it);
  m_selBlocks[newBlock] = {newTrack, newBlock, nullptr};
  return TRUE;
}

void CBrevanoDoc::SelectEvent(POSITION track, POSITION block, POSITION event) {
  m_selEvents.Set({track, block, event});
}
BOOL CBrevanoDoc::DeselectEvent(POSITION event) { return m_selEvents.Erase(event); }

POSITION CBrevanoDoc::GetFirstSelectedEventPosition() const {
  const CPosObj* first = m_selEvents.First();
  return first ? first->event : nullptr;
}

// Follows the same protocol as GetNextSelectedBlock, with the event position as the key.
void CBrevanoDoc::GetNextSelectedEvent(POSITION* position, POSITION* track, POSITION* block, POSITION* event) const {
  const CPosObj* it = m_selEvents.Find(*position);
  if (!it) {
    *position = nullptr;
    return;
  }
  *track = it->track;
  *block = it->block;
  *event = it->event;
  const CPosObj* next = m_selEvents.After(it->event);
  *position = next ? next->event : nullptr;
}

BOOL CBrevanoDoc::ClearEventSelection() {
  BOOL had = !m_selEvents.Empty();
  m_selEvents.Clear();
  return had;
}

void CBrevanoDoc::RetargetEventSelectionTrack(POSITION oldTrack, POSITION newTrack) {
  m_selEvents.ForEach([&](CPosObj& o) {
    if (o.track == oldTrack) o.track = newTrack;
  });
}

// For events whose block moved or got a new position. The events keep their own positions, so only
// the track and block parts are rewritten.
void CBrevanoDoc::RetargetEventSelectionBlock(POSITION oldBlock, POSITION newTrack, POSITION newBlock) {
  m_selEvents.ForEach([&](CPosObj& o) {
    if (o.block == oldBlock) {
      o.track = newTrack;
      o.block = newBlock;
    }
  });
}

BOOL CBrevanoDoc::RekeyEventSelection(POSITION oldEvent, POSITION newEvent) {
  const CPosObj* it = m_selEvents.Find(oldEvent);
  if (!it) return FALSE;
  // Copied by value because the pointer from Find refers to the stored entry, which the next line
  // erases.
  CPosObj o = *it;
  m_selEvents.Erase(oldEvent);
  o.event = newEvent;
  m_selEvents.Set(o);
  return TRUE;
}

void CBrevanoDoc::NotifySelect(int level, int op, DWORD value, POSITION t, POSITION b, POSITION e) {
  tagMPNOTIFY n;
  // Clears the whole structure, so the fields not set below reach the receiver as zero.
  std::memset(&n, 0, sizeof n);
  n.kind = MPNOTIFY_SELECT;
  // The value goes out unchanged, select bit and type mask together, so a receiver can tell
  // selecting from deselecting.
  n.code = value;
  n.value = static_cast<DWORD>(op);
  n.level = static_cast<DWORD>(level);
  n.first = {t, b, e};
  Notify(&n, FALSE);
}

// Level and op choose the target: 1/0 the current track, 1/1 the blocks of a track, 2/0 one block
// or all, 2/1 the events of a block, 3/0 one event or all. Matching items are added to or taken
// from the selection and the rest stays as it was. Arguments are checked before anything changes,
// and the notification follows the change.
HRESULT CBrevanoDoc::Select(int level, int op, DWORD value, const MPOBJECTID* ids) {
  const bool select = (value & 0x80000000u) != 0;
  // The top bit says select or deselect and the other 31 bits are a type mask. For example
  // 0x80000003 selects items whose type has bit 0 or bit 1. Calls that name a single block or
  // event do not consult the mask.
  const DWORD mask = value & 0x7FFFFFFFu;
  POSITION t = ids ? ids->track : nullptr;
  POSITION b = ids ? ids->block : nullptr;
  POSITION e = ids ? ids->event : nullptr;
  auto blockMatches = [mask](const CBlock* blk) { return (blk->m_data.type & mask) != 0; };
  auto eventMatches = [mask](const CSongEvent* ev) { return (ev->m_data.kind & mask) != 0; };
  if (level == 1 && op == 0) {
    if (t) {
      if (!TrackAt(t)) return E_INVALIDARG;
      // The current track takes the thru destination and the recording with it.
      if (select) {
        if (IsConductor(t)) return MP_E_CONDUCTOR;
        SetCurrentTrack(t);
      } else if (m_currentTrack == t) {
        // Deselecting a track that is not the current one changes nothing, yet it is still
        // notified and returns S_OK.
        SetCurrentTrack(nullptr);
      }
    } else {
      // A call without a track can only clear the current track. There is nothing to select.
      if (select) return MP_E_CONDUCTOR;
      SetCurrentTrack(nullptr);
    }
    NotifySelect(1, 0, value, t, nullptr, nullptr);
    return S_OK;
  }
  if (level == 1 && op == 1) {
    CTrack* tr = TrackAt(t);
    if (!tr) return E_INVALIDARG;
    // Only selecting is refused on the conductor; deselecting its blocks is allowed.
    if (select && IsConductor(t)) return MP_E_CONDUCTOR;
    for (POSITION p = tr->Blocks().GetHeadPosition(); p;) {
      // GetNext advances p past the block it returns, so the position is kept first. It is the key
      // the selection needs.
      POSITION here = p;
      const CBlock* blk = BlockList::GetNext(p);
      if (!blockMatches(blk)) continue;
      if (select) SelectBlock(t, here); else DeselectBlock(here);
    }
    NotifySelect(1, 1, value, t, nullptr, nullptr);
    return S_OK;
  }
  if (level == 2 && op == 0) {
    if (t || b) {
      // Both positions null means the whole song; just one of them given is an error.
      if (!t || !b) return E_INVALIDARG;
      if (!BlockAt(t, b)) return E_FAIL;
      if (select) {
        if (IsConductor(t)) return MP_E_CONDUCTOR;
        SelectBlock(t, b);
      } else {
        DeselectBlock(b);
      }
      NotifySelect(2, 0, value, t, b, nullptr);
      return S_OK;
    }
    for (POSITION tp = m_tracks.GetHeadPosition(); tp;) {
      POSITION tpos = tp;
      const CTrack* tr = TrackList::GetNext(tp);
      // Skips the conductor instead of failing, so a song-wide select still covers the other
      // tracks. Deselecting visits the conductor too.
      if (select && IsConductor(tpos)) continue;
      for (POSITION p = tr->Blocks().GetHeadPosition(); p;) {
        POSITION here = p;
        const CBlock* blk = BlockList::GetNext(p);
        if (!blockMatches(blk)) continue;
        if (select) SelectBlock(tpos, here); else DeselectBlock(here);
      }
    }
    NotifySelect(2, 0, value, nullptr, nullptr, nullptr);
    return S_OK;
  }
  if (level == 2 && op == 1) {
    if (!t || !b) return E_INVALIDARG;
    CBlock* blk = BlockAt(t, b);
    if (!blk) return E_FAIL;
    const SongList<CSongEvent>* list = &blk->Events();
    // The events walked for a link block are those of its source, but they are selected below
    // under the link block's own track and block.
    if (blk->m_data.type == BLOCK_LINK) {
      CBlock* src = BlockAt(blk->m_data.linkTrack, blk->m_data.linkBlock);
      if (!src) return E_FAIL;
      list = &src->Events();
    }
    for (POSITION p = list->GetHeadPosition(); p;) {
      POSITION here = p;
      const CSongEvent* ev = EventList::GetNext(p);
      if (!eventMatches(ev)) continue;
      if (select) SelectEvent(t, b, here); else DeselectEvent(here);
    }
    NotifySelect(2, 1, value, t, b, nullptr);
    return S_OK;
  }
  if (level == 3 && op == 0) {
    if (t || b || e) {
      if (!t || !b || !e) return E_INVALIDARG;
      // The event must be one of the block's (of its source's, for a link block).
      CBlock* blk = BlockAt(t, b);
      if (!blk) return E_FAIL;
      // From here blk is the source and serves only the membership test. The selection still
      // records the block the caller named.
      if (blk->m_data.type == BLOCK_LINK) blk = BlockAt(blk->m_data.linkTrack, blk->m_data.linkBlock);
      if (!blk || !blk->Events().Contains(e)) return E_FAIL;
      if (select) SelectEvent(t, b, e); else DeselectEvent(e);
      NotifySelect(3, 0, value, t, b, e);
      return S_OK;
    }
    for (POSITION tp = m_tracks.GetHeadPosition(); tp;) {
      POSITION tpos = tp;
      const CTrack* tr = TrackList::GetNext(tp);
      for (POSITION bp = tr->Blocks().GetHeadPosition(); bp;) {
        POSITION bpos = bp;
        const CBlock* blk = BlockList::GetNext(bp);
        // Only normal blocks are walked, so a source event is recorded under the block that holds
        // it and not under a link to it.
        if (blk->m_data.type != BLOCK_NORMAL) continue;
        for (POSITION p = blk->Events().GetHeadPosition(); p;) {
          POSITION here = p;
          const CSongEvent* ev = EventList::GetNext(p);
          if (!eventMatches(ev)) continue;
          if (select) SelectEvent(tpos, bpos, here); else DeselectEvent(here);
        }
      }
    }
    NotifySelect(3, 0, value, nullptr, nullptr, nullptr);
    return S_OK;
  }
  // Any other pair of level and op ends here, with no change and no notification.
  return E_NOTIMPL;
}
