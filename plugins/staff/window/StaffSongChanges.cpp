// The staff pane following the song: tracks and blocks that go take their staves, selections and
// box entries with them at once, before anything could read them; what moved is re-addressed;
// the pass then reads the song for what the page's boxes show and which tracks stay shown.
#include <algorithm>

#include "framework/doc/Lists.h"
#include "framework/view/EditCmd.h"
#include "interfaces/MPGuids.h"
#include "platform/com/Com.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffPane.h"
#include "plugins/staff/plugin/StaffPropPage.h"
#include "plugins/staff/plugin/StaffView.h"
#include "plugins/staff/window/StaffEditWnd.h"
#include "plugins/staff/window/TrackNotes.h"

using namespace zep::staff;

namespace {
// The change-code bits the handlers read.
constexpr DWORD kInserted = 0x20000, kDeleted = 0x40000, kMoved = 0x80000, kReplaced = 0x200000,
                kProperties = 0x10000, kTrackType = 0x1, kTrackChannel = 0x20, kBlockTimes = 0x30,
                kTrackOrder = 0x100, kName = 0x200, kEventChanged = 0x8000, kEventSelected = 0x10000;
// The level decides how a record's code is read: 0x10000 is kProperties on a track or block but
// kEventSelected on an event.
constexpr DWORD kTrackLevel = 1, kBlockLevel = 2, kEventLevel = 3;
constexpr DWORD kMidiTrack = 2;

// The text a shown track goes by: its name, or "Track" and its number for an unnamed one.
CString TrackText(const _MPTRACKINFO& info) {
  CString name = info.name ? CString(info.name) : CString();
  if (name.IsEmpty()) name.Format("Track %d", static_cast<int>(info.index));
  return name;
}

// Setting the pointers to null lets one record be used through a whole loop and freed again after
// it. The plain fields, such as type and channel, stay readable.
void FreeTrackInfo(_MPTRACKINFO* info) {
  CoTaskMemFree(info->name);
  info->name = nullptr;
  if (info->attach) info->attach->Release();
  info->attach = nullptr;
}
}  // namespace

// Climbs the parent windows to the page that holds this pane. The result is null before the window
// exists or when no such page encloses it, so callers test it each time.
CMPStaffPropPage* CStaffEditWnd::Page() {
  for (CWnd* w = GetSafeHwnd() ? GetParent() : nullptr; w; w = w->GetParent())
    if (auto* page = dynamic_cast<CMPStaffPropPage*>(w)) return page;
  return nullptr;
}

// Only handles are compared and nothing is read from the song, so the handle of a track already
// deleted can still be looked up. The result is -1 when the track has no staff.
int CStaffEditWnd::IndexOfTrack(POSITION track) const {
  for (size_t i = 0; i < m_layout.m_rows.size(); ++i)
    if (m_layout.m_rows[i].track == track) return static_cast<int>(i);
  return -1;
}

// Queued records wait for the pass. Until then the handlers below drop or re-address them in
// m_pendingList when the objects they name go or move.
void CStaffEditWnd::QueueEditNotify(const tagMPNOTIFY& record, const GUID& kind) {
  m_pendingList.AddTail(new CNotifyObjScr(kind, record, 0));
}

// Frees the built lines but keeps the rows, so staves, current row and scroll position are
// unaffected.
void CStaffEditWnd::ClearLineCache() {
  for (CStaffLayout::Row& row : m_layout.m_rows) row.line.reset();
  // What the pointer was over lay in those measures.
  m_pointer = {};
  m_needBuild = TRUE;
}

// Drops the selections of every staff, whichever track changed. The current row, stave and block
// are left alone; DropBlockSelection is what clears a current block that goes.
void CStaffEditWnd::DropStaffSelection() {
  m_layout.DeselectMarks();
  m_layout.DeselectScoreNotes();
  m_layout.m_selection.clear();
  m_hasHitMark = FALSE;
  m_hitMark = {};
  m_hitScoreNote = {};
}

// A null block stands for all blocks of the track.
void CStaffEditWnd::DropBlockSelection(POSITION track, POSITION block) {
  auto mine = [&](POSITION t, POSITION b) { return t == track && (!block || b == block); };
  std::erase_if(m_layout.m_scoreNotes, [&](const CStaffLayout::ScoreNoteRef& n) { return mine(n.track, n.block); });
  // The size before and after tells whether any item went, so the drawn list is made again only
  // when it has to be.
  const size_t marks = m_layout.m_markItems.size();
  std::erase_if(m_layout.m_markItems, [&](const CStaffLayout::MarkItem& m) { return mine(m.track, m.block); });
  if (marks != m_layout.m_markItems.size()) {
    // The drawing's list is made from the items.
    m_layout.m_markSelection.clear();
    for (const CStaffLayout::MarkItem& m : m_layout.m_markItems)
      m_layout.m_markSelection.push_back(CStaffLayout::DrawnEntry(m));
  }
  // These entries are matched by block alone. With no block given there is nothing to tell tracks
  // apart by, so the whole selection goes, including notes on other staves.
  if (block) std::erase_if(m_layout.m_selection, [&](const StaffSelEntry& e) { return e.block == block; });
  else m_layout.m_selection.clear();
  if (m_hasHitMark && mine(m_hitMark.track, m_hitMark.block)) {
    m_hasHitMark = FALSE;
    m_hitMark = {};
  }
  if (mine(m_hitScoreNote.track, m_hitScoreNote.block)) m_hitScoreNote = {};
  // When a whole track goes, the current block is not touched here. RemoveStaffAt resets it if the
  // removed staff was the current one.
  if (block && m_layout.m_curBlock == block) m_layout.m_curBlock = nullptr;
}

// Keeps the current row on the same staff where it can. With four rows and row 3 current, removing
// row 1 makes it row 2; removing row 3 itself moves to row 2, the last one left. Removing the only
// row leaves -1.
void CStaffEditWnd::RemoveStaffAt(int index) {
  if (index < 0 || index >= GetRowCount()) return;
  // The handle is taken before the row is erased, because the selections are found by track.
  const POSITION track = m_layout.m_rows[static_cast<size_t>(index)].track;
  DropBlockSelection(track, nullptr);
  m_layout.m_rows.erase(m_layout.m_rows.begin() + index);
  int& current = m_layout.m_curRow;
  if (current == index) {
    current = m_layout.m_rows.empty() ? -1 : std::min(index, GetRowCount() - 1);
    m_layout.m_curStave = 0;
    m_layout.m_curBlock = nullptr;
  } else if (current > index) {
    --current;
  }
  m_needTables = m_needBuild = TRUE;
}

// Removes the staff together with its entries in the page's boxes, and returns FALSE when the
// track has none. The block box is emptied only if this staff was the current one, as it lists
// that staff's blocks.
BOOL CStaffEditWnd::RemoveStaffOfTrack(POSITION track) {
  const int index = IndexOfTrack(track);
  if (index < 0) return FALSE;
  // This must be settled before RemoveStaffAt, which changes the current row.
  const bool current = index == m_layout.m_curRow;
  DropStaffSelection();
  RemoveStaffAt(index);
  ClearLineCache();
  if (CMPStaffPropPage* page = Page()) {
    if (current) page->ResetBlockCombo();
    page->RemoveTrackItem(reinterpret_cast<DWORD_PTR>(track));
  }
  m_needTrackSync = m_needTables = TRUE;
  return TRUE;
}

// Puts a track's new handle in its row and in every box item that carries the old one, so that
// later lookups by handle still find the staff. Without a new handle both stay as they are.
void CStaffEditWnd::SetTrackHandleAt(POSITION track, POSITION newTrack) {
  const int index = IndexOfTrack(track);
  if (index < 0 || !newTrack || newTrack == track) return;
  m_layout.m_rows[static_cast<size_t>(index)].track = newTrack;
  if (CMPStaffPropPage* page = Page())
    for (int i = 0; i < page->m_trackBox.GetCount(); ++i)
      if (page->m_trackBox.GetItemData(i) == reinterpret_cast<DWORD_PTR>(track))
        page->SetTrackItemData(reinterpret_cast<DWORD_PTR>(newTrack), i);
}

// ---------------------------------------------------------------- told at once

void CStaffEditWnd::OnTrackEdit(const tagMPNOTIFY& r) {
  const POSITION track = r.first.track;
  CMPStaffPropPage* page = Page();
  if (r.code & kDeleted) {
    // Pending records about the track are dropped first, since the pass could no longer read it.
    // The deletion itself is queued only when nothing was pending.
    const BOOL matched = m_pendingList.DropObject(kTrackLevel, r.first);
    m_needTrackSync = m_needTables = TRUE;
    DropStaffSelection();
    ClearLineCache();
    const int index = IndexOfTrack(track);
    if (index >= 0) {
      // Tested before RemoveStaffAt, which may move the current row onto another index.
      if (page && index == m_layout.m_curRow) page->ResetBlockCombo();
      RemoveStaffAt(index);
    }
    if (page) page->RemoveTrackItem(reinterpret_cast<DWORD_PTR>(track));
    // The deleted handle is kept nowhere else: the candidates of the next reconciliation lose it.
    std::erase(m_selBlockTracks, track);
    if (!matched) QueueEditNotify(r, MPNOTIFY_EDIT);
    return;
  }
  // A new track renumbers those after it: the unnamed ones' texts change.
  if (r.code & kInserted) {
    QueueEditNotify(r, MPNOTIFY_EDIT);
    return;
  }
  if (r.code & (kReplaced | kTrackOrder)) {
    // Queued records get the new address before the staff does. This branch does not return, so a
    // record that also carries property bits goes on to the tests below.
    m_pendingList.ReaddressObject(kTrackLevel, r);
    DropStaffSelection();
    SetTrackHandleAt(track, r.second.track);
    ClearLineCache();
    if (page) {
      page->ResetBlockCombo();
      page->ResetTrackBox();
    }
    m_needTrackSync = TRUE;
  }
  if (!(r.code & kProperties)) return;
  // A change of type may give or take the right to a staff, so the track set is reconciled instead
  // of queueing the record.
  if (r.code & kTrackType) {
    DropStaffSelection();
    SetTrackHandleAt(track, r.second.track);
    m_needTrackSync = TRUE;
    return;
  }
  if (r.code & (kTrackChannel | kName)) QueueEditNotify(r, MPNOTIFY_EDIT);
}

void CStaffEditWnd::OnBlockEdit(const tagMPNOTIFY& r) {
  const POSITION track = r.first.track, block = r.first.block;
  CMPStaffPropPage* page = Page();
  if (r.code & kDeleted) {
    // In Link mode the staves follow the block selection, so both boxes are emptied and the set is
    // worked out again. Otherwise the one block is taken out of its staff.
    if (m_link) {
      DropStaffSelection();
      if (page) {
        page->ResetBlockCombo();
        page->ResetTrackBox();
      }
      m_needTrackSync = m_needTables = TRUE;
    } else {
      ClearLineCache();
      DropStaffSelection();
      const int index = IndexOfTrack(track);
      if (index >= 0 && page && index == m_layout.m_curRow) {
        // The block box lists the blocks of the current staff alone. Once its last item goes, the
        // staff goes at once; other staves are checked by ApplyBlockEdit, which reads the track's
        // shown blocks.
        page->RemoveBlockItem(track, block);
        if (page->GetBlockCount() == 0) RemoveStaffOfTrack(track);
      }
    }
    // DropStaffSelection leaves the current block standing, so this call is still needed to clear
    // it if it is the one deleted.
    DropBlockSelection(track, block);
    if (m_pendingList.DropObject(kBlockLevel, r.first)) return;
    QueueEditNotify(r, MPNOTIFY_EDIT);
    return;
  }
  if (r.code & kMoved) {
    ClearLineCache();
    const int from = IndexOfTrack(track), to = IndexOfTrack(r.second.track);
    if (m_link) {
      DropStaffSelection();
      if (page) {
        page->ResetBlockCombo();
        page->ResetTrackBox();
      }
      m_needTrackSync = TRUE;
    } else if (from >= 0) {
      DropBlockSelection(track, block);
      // A move within the track only re-addresses the block's item. A move to another track
      // empties both boxes, which ApplyBlockEdit fills again, and a target without a staff also
      // calls for a new track set.
      if (r.second.track == track) {
        if (page && from == m_layout.m_curRow) page->UpdateBlockItem(nullptr, track, block, r.second.track, r.second.block);
      } else if (page) {
        page->ResetBlockCombo();
        page->ResetTrackBox();
        if (to < 0) m_needTrackSync = TRUE;
      }
    }
    if (from < 0 && !m_link) m_needBuild = TRUE;
    else m_needTables = TRUE;
    // When a pending record could be re-addressed, it stands for this change too, and no second
    // one is queued.
    if (m_pendingList.ReaddressObject(kBlockLevel, r)) return;
    QueueEditNotify(r, MPNOTIFY_EDIT);
    return;
  }
  // The selection is dropped at once, but the record still goes on to be queued, so that the pass
  // can refill the block box.
  if (r.code & kReplaced) {
    DropStaffSelection();
    m_needBuild = TRUE;
  }
  if (!(r.code & (kInserted | kName | kBlockTimes | kReplaced))) return;
  QueueEditNotify(r, MPNOTIFY_EDIT);
}

void CStaffEditWnd::OnEventEdit(const tagMPNOTIFY& r) {
  if (r.code & kInserted) {
    QueueEditNotify(r, MPNOTIFY_EDIT);
    return;
  }
  if (r.code & kDeleted) {
    const BOOL matched = m_pendingList.DropObject(kEventLevel, r.first);
    // The selected marks and score notes name no event; the hit a drag may still start from does.
    if (ReplaceCachedEvent(r.first, nullptr) || IsConductorRecordEvent(r.first.event)) {
      // The event stood behind a master mark or a key signature, so it is the tables that are
      // stale; no staff selection has to be searched and nothing is queued.
      m_needTables = TRUE;
    } else {
      ReplaceEventRefs(r.first, nullptr);
      if (!matched) QueueEditNotify(r, MPNOTIFY_EDIT);
    }
    ClearLineCache();
    return;
  }
  if (r.code & (kMoved | kReplaced)) {
    // Without a full new address a master mark cannot be pointed anywhere, so null is passed and
    // the mark is removed.
    const bool complete = r.second.track && r.second.block && r.second.event;
    // ReplaceCachedEvent must stay first in this test, because it changes the mark list as well as
    // answering.
    if (ReplaceCachedEvent(r.first, complete ? &r.second : nullptr) || IsConductorRecordEvent(r.first.event)) {
      m_needTables = TRUE;
      m_pendingList.ReaddressObject(kEventLevel, r);
      return;
    }
    if (complete) ReplaceEventRefs(r.first, &r.second);
    if (!m_pendingList.ReaddressObject(kEventLevel, r)) QueueEditNotify(r, MPNOTIFY_EDIT);
    ClearLineCache();
    return;
  }
  if (r.code & (kEventChanged | kEventSelected)) QueueEditNotify(r, MPNOTIFY_EDIT);
}

// Looks for the master mark made from the old event and either re-addresses it or, with no new
// address, removes it. The list holds plain pointers, so a removed mark is deleted here. TRUE
// means one was found; the search ends with the first.
BOOL CStaffEditWnd::ReplaceCachedEvent(const MPOBJECTID& old, const MPOBJECTID* moved) {
  CObList& marks = m_layout.m_masterMarks.m_marks;
  for (POSITION p = marks.GetHeadPosition(); p;) {
    // GetNext moves p on, so the position RemoveAt needs is kept beforehand.
    const POSITION here = p;
    auto* mark = static_cast<CMasterMark*>(marks.GetNext(p));
    if (!old.event || mark->m_event != old.event) continue;
    if (moved) {
      mark->m_track = moved->track;
      mark->m_block = moved->block;
      mark->m_event = moved->event;
    } else {
      // The pointer's last hit may be this very mark.
      if (m_pointer.master == mark) m_pointer.master = nullptr;
      marks.RemoveAt(here);
      delete mark;
    }
    return TRUE;
  }
  return FALSE;
}

// Searches the signatures already in the tables instead of reading the song, so it also works for
// an event that has just been deleted.
BOOL CStaffEditWnd::IsConductorRecordEvent(POSITION event) const {
  if (!event) return FALSE;
  const auto& signatures = m_layout.m_tables.m_signatures;
  for (POSITION p = signatures.GetHeadPosition(); p;) {
    const CSignatureChange* c = signatures.At(p);
    signatures.GetNext(p);
    if (c->m_keyEvent == event) return TRUE;
  }
  return FALSE;
}

// Erases the selected entries of an event, or gives them its new block and event. Other selections
// and the caret are not changed.
void CStaffEditWnd::ReplaceEventRefs(const MPOBJECTID& old, const MPOBJECTID* moved) {
  // A null event would match any entry that names no event.
  if (!old.event) return;
  StaffSelection& selection = m_layout.m_selection;
  if (!moved) {
    std::erase_if(selection, [&](const StaffSelEntry& e) { return e.event == old.event; });
    return;
  }
  for (StaffSelEntry& e : selection)
    if (e.event == old.event) {
      e.block = moved->block;
      e.event = moved->event;
    }
}

// ---------------------------------------------------------------- worked off by the pass

void CStaffEditWnd::ApplyTrackEdit(const tagMPNOTIFY& r) {
  // The row is looked up afresh, because the staff may have been removed or shifted between the
  // notification and the pass.
  const POSITION track = r.first.track;
  const int index = IndexOfTrack(track);
  CMPStaffPropPage* page = Page();
  auto* view = dynamic_cast<CPianoView*>(GetSafeHwnd() ? GetParent() : nullptr);
  if ((r.code & kInserted) && GetRowCount()) {
    RefreshTrackNames();
    // Refilling the box loses its selection, so the current row is selected again.
    if (page) page->SetTrackSel(m_layout.m_curRow);
    if (view && view->m_pLeftPane) view->m_pLeftPane->Invalidate(TRUE);
    return;
  }
  if (index < 0 || !(r.code & kProperties)) return;
  _MPTRACKINFO info{};
  if (!m_pDoc->GetTrack(track, &info, 2 | MPFILTER_NAME)) return;
  if ((r.code & kTrackChannel) && page && index == m_layout.m_curRow) {
    const int channel = static_cast<int>(info.channel);
    page->OnChannelChange(channel);
    // A track on every channel leaves the choice of one to the box.
    if (page->m_gridBar.m_channels.GetSafeHwnd()) page->m_gridBar.m_channels.EnableWindow(channel == -1);
  }
  if ((r.code & kName) && page)
    for (int i = 0; i < page->m_trackBox.GetCount(); ++i)
      if (page->m_trackBox.GetItemData(i) == reinterpret_cast<DWORD_PTR>(track))
        page->ReplaceTrackItem(TrackText(info), reinterpret_cast<DWORD_PTR>(track), i, index == m_layout.m_curRow);
  // Released only now because TrackText reads the name above.
  FreeTrackInfo(&info);
  if (r.code & kName) {
    if (view && view->m_pLeftPane) view->m_pLeftPane->Invalidate(TRUE);
    InvalidatePane(FALSE);
  }
}

void CStaffEditWnd::ApplyBlockEdit(const tagMPNOTIFY& r) {
  CMPStaffPropPage* page = Page();
  const POSITION track = r.first.track;
  const bool current = IndexOfTrack(track) >= 0 && IndexOfTrack(track) == m_layout.m_curRow;
  if (r.code & kDeleted) {
    if (m_link) {
      CollectSelectedBlocks(TRUE);
    } else if (IndexOfTrack(track) >= 0) {
      // A track keeps its staff only while it has a block to show. This also catches staves that
      // were not current when OnBlockEdit ran.
      if (!TrackShownBlocks(m_pDoc, track).empty()) {
        if (current) {
          // The first remaining block takes the place of the deleted one, and the current block is
          // read back from the box so that the two agree.
          FillBlockCombo(track);
          if (page) page->SetBlockSel(0);
          m_layout.m_curBlock = page ? page->GetBlockSelHandle() : nullptr;
        }
        m_needBuild = TRUE;
      } else {
        RemoveStaffOfTrack(track);
      }
    }
    return;
  }
  if (r.code & kInserted) {
    // An insertion names the new object in the record's second address; the first is not used
    // here.
    const POSITION newTrack = r.second.track, newBlock = r.second.block;
    _MPTRACKINFO info{};
    const BOOL read = m_pDoc->GetTrack(newTrack, &info, 2);
    FreeTrackInfo(&info);
    // Only MIDI tracks can have staves, so blocks of other tracks change nothing in this pane.
    if (!read || info.type != kMidiTrack) return;
    const int index = IndexOfTrack(newTrack);
    if (index >= 0) {
      m_needBuild = TRUE;
      ComputeTimeRange(TRUE);
    }
    if (index >= 0 && index == m_layout.m_curRow) {
      FillBlockCombo(newTrack);
      if (page) page->SelectBlockItem(newTrack, newBlock);
      m_layout.m_curBlock = page ? page->GetBlockSelHandle() : newBlock;
    }
    return;
  }
  if (r.code & kMoved) {
    if (m_link) {
      CollectSelectedBlocks(TRUE);
      return;
    }
    if (IndexOfTrack(track) < 0) return;
    // The source track is judged first: if the moved block was its last shown one, its staff goes,
    // wherever the block went.
    if (TrackShownBlocks(m_pDoc, track).empty()) {
      RemoveStaffOfTrack(track);
    } else if (r.second.track == track) {
      ComputeTimeRange(TRUE);
      if (current && page) page->SelectBlockItem(track, r.second.block);
    } else if (const int to = IndexOfTrack(r.second.track); to >= 0) {
      ComputeTimeRange(TRUE);
      MakeBlockCurrent(to, r.second.track, r.second.block);
    } else {
      // The old track stays shown: its boxes, emptied when the block left, are filled again.
      RefreshTrackNames();
      // The current row can be -1, so row 0 is taken then. MakeBlockCurrent checks the range
      // itself, and the null block makes it select the first one.
      MakeBlockCurrent(std::max(0, m_layout.m_curRow), GetRowTrack(std::max(0, m_layout.m_curRow)), nullptr);
    }
    m_needBuild = TRUE;
    return;
  }
  if (r.code & kReplaced) {
    if (current) {
      FillBlockCombo(track);
      if (page) {
        // A replacement that names no single block falls back to the first item.
        if (r.first.block) page->SelectBlockItem(track, r.first.block);
        else page->SetBlockSel(0);
      }
    }
    return;
  }
  if (r.code & kProperties) {
    if (r.code & kBlockTimes) {
      ComputeTimeRange(TRUE);
      m_needBuild = TRUE;
    }
    if (r.code & kName) RefreshBlockName(track, r.first.block);
    // For a block record this has an effect only in Link mode, where the selected blocks decide
    // the staves.
    if (r.code & kEventChanged) ApplyEventChange(r);
  }
}

void CStaffEditWnd::ApplyEventEdit(const tagMPNOTIFY& r) {
  if (r.code & kInserted) {
    ApplyEventInsert(r.second.track, r.second.block, r.second.event);
    return;
  }
  // Deletions and moves need nothing more here: OnEventEdit has already corrected the references
  // and asked for a rebuild.
  if (!(r.code & (kDeleted | kMoved | kReplaced | 0x2)) && (r.code & (kEventChanged | kEventSelected))) ApplyEventChange(r);
}

void CStaffEditWnd::ApplyEventInsert(POSITION track, POSITION block, POSITION event) {
  if (!track || !block || !event) return;
  if (IsConductorTrack(track)) {
    tagMPEVENT e{};
    if (!m_pDoc->GetEventEx(track, block, event, &e, 0x203F0FFF)) return;
    // A key signature or a score meta event changes what every staff's header shows.
    const bool data = e.kind == MPEVENT_META && e.data && e.length > 0;
    // The length is tested before the later bytes are read, as a 0x7F event may be shorter than
    // the four bytes compared.
    if (data && (e.data[0] == 0x59 || (e.length >= 4 && e.data[0] == 0x7F && e.data[1] == SEQSPEC_MAKER_ID &&
                                       e.data[2] == 0x00 && e.data[3] == 0x02)))
      m_needTables = TRUE;
    ClearEventRecord(&e);
    return;
  }
  const int row = IndexOfTrack(track);
  // A track without a staff can still be seen through a link block on a shown track, so an event
  // added to such a source also needs a rebuild.
  if (row >= 0 || IsLinkSourceShown(track, block)) m_needBuild = TRUE;
  if (row < 0) return;
  // A note inserted selected (recorded, entered in another window) takes the caret along.
  tagMPEVENT e{};
  if (m_pDoc->GetEventEx(track, block, event, &e, 0x203F0FFF) && e.flags == 4) SyncEventSelection(track, block, event);
  ClearEventRecord(&e);
}

// Brings the pane's selection in line with the song for one event: a selected note is added, a
// deselected event is removed. It only notes in m_caretNote where the caret should go;
// MoveCaretToNote carries that out.
void CStaffEditWnd::SyncEventSelection(POSITION track, POSITION block, POSITION event) {
  if (!track || !block || !event) return;
  const bool conductor = IsConductorTrack(track);
  const int row = IndexOfTrack(track);
  if (!conductor && row < 0) return;
  tagMPEVENT e{};
  _MPBLOCKINFO b{};
  const BOOL read = m_pDoc->GetEventEx(track, block, event, &e, 0x203F0FFF) && m_pDoc->GetBlock(track, block, &b, 31);
  CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
  const bool selected = read && m_pDoc->IsEventSelected(track, block, event);
  const bool note = e.kind == MPEVENT_NOTE || IsTaggedDataEvent(e);
  const int time = static_cast<int>(b.start + e.time);
  // The -1 stored as the note tells MoveCaretToNote to change the time only and leave the current
  // staff and block as they are.
  if (conductor) {
    // A conductor event selected elsewhere takes the caret to its time.
    if (selected) m_caretNote = {std::max(0, m_layout.m_curRow), nullptr, -1, time};
  } else if (selected && note) {
    StaffSelection& selection = m_layout.m_selection;
    // A note already listed is neither added again nor allowed to pull the caret back, for
    // instance when the selection was made in this pane.
    if (std::none_of(selection.begin(), selection.end(), [&](const StaffSelEntry& s) { return s.event == event; })) {
      selection.push_back({block, event, -1, -1});
      // The pitch is the first byte of a note event, but the second data byte of a note kept as a
      // tagged data event.
      m_caretNote = {row, block, e.kind == MPEVENT_NOTE ? e.bytes[0] : e.data[1], time};
    }
  } else if (read && !selected) {
    // Reached only when the song could be read; a failed read is not taken as a deselection.
    ReplaceEventRefs({track, block, event}, nullptr);
  }
  ClearEventRecord(&e);
}

void CStaffEditWnd::MoveCaretToNote() {
  // The request is taken and cleared before it is worked off. Since there is room for one only,
  // the last of several notes selected in the same pass wins.
  const CaretNote to = m_caretNote;
  m_caretNote = {};
  if (to.time < 0 || to.row < 0 || to.row >= GetRowCount()) return;
  auto* view = dynamic_cast<CPianoView*>(GetSafeHwnd() ? GetParent() : nullptr);
  CursorRecord c = GetCursor();
  c.time = to.time;
  // A negative note marks a request for a time alone, which skips the change of staff and block
  // and the cursor row.
  if (to.note >= 0) {
    // Its staff and block become current, in the page's boxes too.
    CDocAccess read(m_pDoc);
    // If the song cannot be read, the caret still moves to the time but keeps its row.
    if (read.IsOpen()) {
      MakeBlockCurrent(to.row, GetRowTrack(to.row), to.block);
      if (m_layout.m_segments.empty()) m_layout.RebuildTables();
      // On a transposing staff the head shows the played pitch.
      const int shown = to.note + CStaffLayout::RowTransposition(m_layout.m_rows[static_cast<size_t>(to.row)]);
      c.row = m_layout.RawStepOfNote(shown, to.time);
    }
  }
  SetCursor(c);
  if (view) {
    view->ScrollToTime(c.time);
    if (to.note >= 0) view->ShowCursorLine();
    if (view->m_pLeftPane) view->m_pLeftPane->Invalidate(TRUE);
  }
  if (m_caretShown) CreateCursorCaret();
}

void CStaffEditWnd::ApplyEventChange(const tagMPNOTIFY& r) {
  // The level chooses the work: an event has its own selection synchronised, while a block matters
  // only in Link mode, where the selected blocks name the staves.
  if (r.level == kEventLevel) {
    SyncEventSelection(r.first.track, r.first.block, r.first.event);
    InvalidatePane(FALSE);
  } else if (r.level == kBlockLevel && m_link) {
    CollectSelectedBlocks(FALSE);
    m_needTrackSync = TRUE;
  }
}

void CStaffEditWnd::ApplyBlockSelect(const tagMPNOTIFY& r) {
  // Value 0: a block was selected or deselected (value 1 names the events inside one). In Link
  // mode the staves are the tracks of the selected blocks, none while none is selected.
  if (r.level != kBlockLevel || r.value != 0 || !m_link) return;
  // An empty list must clear the staves here. SyncLinkedTracks takes an empty list to mean the
  // tracks now shown, and would keep them all.
  CollectSelectedBlocks(FALSE);
  if (m_selBlockTracks.empty()) ShowTracks({});
  else m_needTrackSync = TRUE;
}

// ---------------------------------------------------------------- the track set

BOOL CStaffEditWnd::IsConductorTrack(POSITION track) {
  // The conductor is simply the song's first track, so the answer follows the track order and is
  // asked of the song each time.
  POSITION first = nullptr, next = nullptr;
  _MPTRACKINFO info{};
  const BOOL ok = m_pDoc->GetFirstTrack(&first, &info, &next, 2);
  FreeTrackInfo(&info);
  return ok && first == track;
}

// Tells whether a track without a staff is still visible because a link block on some shown track
// takes its content from this block. A track with its own staff answers FALSE; its caller has
// covered that case.
BOOL CStaffEditWnd::IsLinkSourceShown(POSITION track, POSITION block) {
  if (IndexOfTrack(track) >= 0) return FALSE;
  for (const CStaffLayout::Row& row : m_layout.m_rows) {
    POSITION b = nullptr, next = nullptr;
    _MPBLOCKINFO info{};
    for (BOOL ok = m_pDoc->GetFirstBlock(row.track, &b, &info, &next, 31); ok && b;
         ok = next ? m_pDoc->GetNextBlock(row.track, &b, &info, &next, 31) : FALSE) {
      if (info.attach) info.attach->Release();
      info.attach = nullptr;
      CoTaskMemFree(info.name);
      info.name = nullptr;
      // The name and attachment are already released at this point, so returning from inside the
      // loop leaks nothing.
      if (info.type == 4 && info.linkTrack == track && info.linkBlock == block) return TRUE;
      if (!next) break;
    }
  }
  return FALSE;
}

// Lists the tracks that hold selected blocks, in the order the selection yields them. The list
// serves as the candidates for SyncLinkedTracks. If the song cannot be read, the old list stays.
void CStaffEditWnd::CollectSelectedBlocks(BOOL show) {
  auto* doc = dynamic_cast<CStaffDoc*>(m_pDoc);
  if (!doc) return;
  {
    CDocAccess read(doc);
    if (!read.IsOpen()) return;
    m_selBlockTracks.clear();
    for (POSITION p = doc->RebuildBlockSelection(); p;) {
      POSITION track = nullptr, block = nullptr;
      doc->GetNextSelBlock(p, &track, &block);
      // Several selected blocks on one track give it a single entry, so it cannot ask for two
      // staves.
      if (std::find(m_selBlockTracks.begin(), m_selBlockTracks.end(), track) == m_selBlockTracks.end())
        m_selBlockTracks.push_back(track);
    }
  }
  // The read access above has ended by now; ShowTracks opens its own.
  if (show && !m_selBlockTracks.empty()) ShowTracks({});
}

// Decides which candidate tracks keep a staff: those still in the song that have at least one
// block to show. Because the song is what is walked, the staves come out in song order whatever
// the order of the candidates.
void CStaffEditWnd::SyncLinkedTracks() {
  std::vector<POSITION> candidates, kept;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return;
    // The swap uses the collected list up, so a later reconciliation without a new selection
    // starts from the rows shown.
    candidates.swap(m_selBlockTracks);
    if (candidates.empty())
      for (const CStaffLayout::Row& row : m_layout.m_rows) candidates.push_back(row.track);
    // The song's own tracks are walked: a candidate is only compared, never read.
    POSITION track = nullptr, next = nullptr;
    _MPTRACKINFO info{};
    for (BOOL ok = m_pDoc->GetFirstTrack(&track, &info, &next, 2); ok && track;
         ok = next ? m_pDoc->GetNextTrack(&track, &info, &next, 2) : FALSE) {
      FreeTrackInfo(&info);
      if (std::find(candidates.begin(), candidates.end(), track) != candidates.end() &&
          !TrackShownBlocks(m_pDoc, track).empty())
        kept.push_back(track);
      if (!next) break;
    }
    FreeTrackInfo(&info);
  }
  // Called even with an empty list, which leaves the pane without staves.
  ShowTracks(kept);
}

// Works out the time the pane covers, keeps the view on the same music when the left-edge time
// changes, and fits the horizontal scroll bar to the end.
void CStaffEditWnd::ComputeTimeRange(BOOL withPlay) {
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return;
  int now = 0;
  if (!m_pDoc->GetCurrentTime(&now)) now = 0;
  if (m_layout.m_segments.empty()) m_layout.RebuildTables();
  // The layout starts from the pane's present origin. It may change m_scrollX along with the
  // left-edge time, and the pane takes that value over below.
  m_layout.m_scrollX = m_originX;
  const int leftTime = m_layout.m_leftTime;
  const int end = m_layout.ComputeTimeRange(now);
  if (m_layout.m_leftTime != leftTime) {
    // The same time stays at the left edge; every laid-out x moved with the left-edge time.
    m_needBuild = TRUE;
    if (GetSafeHwnd()) SetScrollOrigin(m_layout.m_scrollX, m_originY);
    else m_originX = m_layout.m_scrollX;
    InvalidatePane(FALSE);
  }
  if (withPlay) SetPlayPosition(now);
  auto* view = dynamic_cast<CPianoView*>(GetSafeHwnd() ? GetParent() : nullptr);
  CScrlBar* bar = view ? view->GetBar(SB_HORZ) : nullptr;
  if (!bar || end < 0) return;
  // The bar reaches the latest block end (and never less than where it stands).
  const int unit = std::max<int>(1, view->GetScrollUnit().cx);
  // The division rounds up so that the last stretch can be reached: with a unit of 10, an offset
  // of 101 gives 11 and 100 gives 10. The cap is the largest signed 16-bit value.
  const int reach = std::min(32767, (m_layout.CalcTimeOffset(end) + unit - 1) / unit);
  // A range shorter than the present position would force the bar to jump back.
  bar->SetRange(0, std::max(reach, bar->GetPos()));
}

// Replaces the whole set of staves. Selections and both boxes are emptied before the rows change,
// as they hold handles of the old set; the boxes are then refilled from the new rows, and the
// first track becomes current.
void CStaffEditWnd::ShowTracks(const std::vector<POSITION>& tracks) {
  CMPStaffPropPage* page = Page();
  DropStaffSelection();
  if (page) {
    page->ResetTrackBox();
    page->ResetBlockCombo();
  }
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return;
    m_layout.SetShownTracks(tracks);
  }
  m_layout.m_range = CRect(-1, -1, -1, -1);
  m_layout.m_curRow = tracks.empty() ? -1 : 0;
  m_layout.m_curStave = 0;
  m_layout.m_curBlock = nullptr;
  m_needTrackSync = FALSE;
  m_needTables = m_needBuild = TRUE;
  RefreshTrackNames();
  ComputeTimeRange(TRUE);
  auto* view = dynamic_cast<CPianoView*>(GetSafeHwnd() ? GetParent() : nullptr);
  if (!tracks.empty()) {
    // The left edge stays where it was, at the start of its measure.
    int left = 0;
    {
      CDocAccess read(m_pDoc);
      if (read.IsOpen()) {
        if (m_layout.m_segments.empty()) m_layout.RebuildTables();
        // The later of the layout's left-edge time and the time now at the pane's left is used, so
        // the view never starts before the music laid out.
        left = m_layout.MeasureStartAt(std::max(m_layout.m_leftTime, XToTime(m_originX + kPaneMeasureGap)));
      }
    }
    if (view && left != XToTime(m_originX + kPaneMeasureGap)) view->ScrollToTime(left);
    if (page) page->SetTrackSel(0);
    ResetCursorRow();
    SelectBlockInPage(tracks.front());
  } else {
    // Without staves there is no row for a cursor to stand on, so it is hidden and the view goes
    // back to the beginning.
    ShowCursor(FALSE);
    SetScrollOrigin(0, m_originY);
    if (view) view->ScrollToTime(0);
  }
  if (view && view->m_pLeftPane) view->m_pLeftPane->Invalidate(TRUE);
  InvalidatePane(FALSE);
}

// Makes a staff current and brings both boxes into step with it. An index outside the rows is
// ignored. A null block asks for the first item of the block box.
void CStaffEditWnd::MakeBlockCurrent(int index, POSITION track, POSITION block) {
  if (index < 0 || index >= GetRowCount()) return;
  RefreshTrackNames();
  m_layout.m_curRow = index;
  m_layout.m_curStave = 0;
  CMPStaffPropPage* page = Page();
  // This has to follow RefreshTrackNames, which empties the track box and with it the selection.
  if (page) page->SetTrackSel(index);
  FillBlockCombo(track);
  if (page) {
    if (block) page->SelectBlockItem(track, block);
    else page->SetBlockSel(0);
  }
  // The page's box has the last word: the current block is whatever it ended up selecting. Without
  // a page the requested block is used as given, even if null.
  m_layout.m_curBlock = page ? page->GetBlockSelHandle() : block;
}

// Items are added in row order, so an item's index equals its row number. SetTrackSel is called
// with row numbers on the strength of that.
void CStaffEditWnd::RefreshTrackNames() {
  CMPStaffPropPage* page = Page();
  if (!page) return;
  page->ResetTrackBox();
  for (int r = 0; r < GetRowCount(); ++r) page->AddTrackItem(GetRowName(r), reinterpret_cast<DWORD_PTR>(GetRowTrack(r)));
}

// Leaves the box filled but without a chosen block, so callers select one afterwards. If the song
// cannot be read, the box stays empty.
void CStaffEditWnd::FillBlockCombo(POSITION track) {
  CMPStaffPropPage* page = Page();
  if (!page) return;
  page->ResetBlockCombo();
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return;
  for (const ShownBlock& b : TrackShownBlocks(m_pDoc, track)) page->ReplaceBlockItem(b.name, b.track, b.block);
}

// Prefers the first block of this track that is selected in the song, so that the pane opens on
// what the user has chosen; with none, the first item of the box is taken.
void CStaffEditWnd::SelectBlockInPage(POSITION track) {
  CMPStaffPropPage* page = Page();
  FillBlockCombo(track);
  if (!page) return;
  POSITION chosen = nullptr;
  if (auto* doc = dynamic_cast<CStaffDoc*>(m_pDoc)) {
    CDocAccess read(doc);
    // The access covers just the search and has ended before the page is told of the choice.
    if (read.IsOpen())
      for (POSITION p = doc->RebuildBlockSelection(); p && !chosen;) {
        POSITION t = nullptr, b = nullptr;
        doc->GetNextSelBlock(p, &t, &b);
        if (t == track) chosen = b;
      }
  }
  if (chosen) {
    page->SelectBlockItem(track, chosen);
    page->OnBlockSelChange();
  } else {
    page->SetBlockSel(0);
  }
  m_layout.m_curBlock = page->GetBlockSelHandle();
}

// Does nothing for a track without a staff, or when the block is not among the track's shown
// blocks.
void CStaffEditWnd::RefreshBlockName(POSITION track, POSITION block) {
  CMPStaffPropPage* page = Page();
  if (!page || IndexOfTrack(track) < 0) return;
  for (const ShownBlock& b : TrackShownBlocks(m_pDoc, track))
    if (b.block == block) page->ReplaceBlockItem(b.name, track, block);
}

// Gathers the track and block handles kept by the rows, the mark and score note selections, the
// last hits and the page's boxes. The same handle may appear several times, as nothing removes
// duplicates.
std::vector<POSITION> CStaffEditWnd::HeldHandles() {
  std::vector<POSITION> held;
  for (const CStaffLayout::Row& row : m_layout.m_rows) held.push_back(row.track);
  held.push_back(m_layout.m_curBlock);
  for (POSITION t : m_selBlockTracks) held.push_back(t);
  for (const CStaffLayout::ScoreNoteRef& n : m_layout.m_scoreNotes) held.insert(held.end(), {n.track, n.block});
  for (const CStaffLayout::MarkItem& m : m_layout.m_markItems) held.insert(held.end(), {m.track, m.block});
  if (m_hasHitMark) held.insert(held.end(), {m_hitMark.track, m_hitMark.block});
  held.insert(held.end(), {m_hitScoreNote.track, m_hitScoreNote.block});
  if (CMPStaffPropPage* page = Page()) {
    for (int i = 0; i < page->m_trackBox.GetCount(); ++i) held.push_back(reinterpret_cast<POSITION>(page->m_trackBox.GetItemData(i)));
    for (int i = 0; i < page->m_blockCombo.GetCount(); ++i)
      if (const auto* e = static_cast<const CBlockListEntry*>(page->m_blockCombo.GetItemDataPtr(i)))
        held.insert(held.end(), {e->track, e->block});
  }
  // The current block and the hit score note may be empty, so nulls are taken out once here
  // instead of at each source.
  std::erase(held, nullptr);
  return held;
}
