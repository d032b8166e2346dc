// The undo history: nested named steps, their records, and how each record is reverted and
// applied. Objects that an edit removes stay in the trash lists until the history is reset.
#include <mutex>
#include <new>

#include "interfaces/MPGuids.h"
#include "main/song/BrevanoDoc.h"

namespace {
using EventList = SongList<CSongEvent>;
using BlockList = SongList<CBlock>;
using TrackList = SongList<CTrack>;
}  // namespace

// Only the outermost call opens a step; a nested one just raises the depth, and its name is not
// used. Each successful call needs its EndUndo.
BOOL CBrevanoDoc::BeginUndo(const char* name) {
  if (m_undoDepth >= 1) {
    ++m_undoDepth;
    return TRUE;
  }
  // The steps that could be redone are set aside and not deleted, because EndUndo puts them back
  // if the new step stays empty. Taking from the back and inserting at the front keeps their
  // order: with A, B, C and index 0, the parked list is B, C.
  while (static_cast<int>(m_history.size()) > m_undoIndex + 1) {
    m_parked.insert(m_parked.begin(), m_history.back());
    m_history.pop_back();
  }
  auto* step = new (std::nothrow) CUndo;
  if (!step) {
    PostToMainWindow(WM_DOC_COMMAND, IDS_OUT_OF_MEMORY, 0);
    // Also deletes the parked steps and leaves the depth at 0, so AddUndoRecord refuses records
    // afterwards.
    ResetUndoHistory();
    return FALSE;
  }
  step->m_name = name ? name : "";
  m_history.push_back(step);
  ++m_undoDepth;
  ++m_undoIndex;
  m_editFlags = 0;
  return TRUE;
}

// Appending is right only when the current step is the last in the history, as it was when the
// steps were parked.
void CBrevanoDoc::RestoreParked() {
  m_history.insert(m_history.end(), m_parked.begin(), m_parked.end());
  m_parked.clear();
}

void CBrevanoDoc::DeleteParked() {
  for (CUndo* u : m_parked) delete u;
  m_parked.clear();
}

void CBrevanoDoc::DeleteStepsAfterCurrent() {
  while (static_cast<int>(m_history.size()) > m_undoIndex + 1) {
    delete m_history.back();
    m_history.pop_back();
  }
}

// Closes one level. Map repairs run at every level and before the depth drops, because
// AddUndoRecord takes records only while a step is open.
void CBrevanoDoc::EndUndo(BOOL commit) {
  if (m_undoDepth <= 0) return;
  if (m_editFlags & EDIT_METER) {
    AlignMeterEvents();
    RebuildMeterMap();
    // Cleared after the repair, so a flag that the repair's own edits might raise does not cause a
    // second round.
    m_editFlags &= ~EDIT_METER;
  }
  if (m_editFlags & EDIT_TEMPO) {
    RemoveDuplicateTempos(FALSE);
    RebuildTempoMap();
    m_editFlags &= ~EDIT_TEMPO;
  }
  if (m_editFlags & EDIT_KEY) {
    RebuildKeyMap();
    m_editFlags &= ~EDIT_KEY;
  }
  static const struct { DWORD bit; UINT id; } reports[] = {
      {EDIT_PROTECTED, IDS_PROTECTED_EVENTS}, {EDIT_LINK_BLOCK, IDS_LINK_BLOCK},
      {EDIT_TRANSPORT, IDS_DURING_TRANSPORT}, {EDIT_REFUSED, IDS_UNABLE_TO_EDIT}};
  for (const auto& r : reports) {
    // Each report is posted once and its bit cleared, so the enclosing level does not post it
    // again.
    if (!(m_editFlags & r.bit)) continue;
    PostToMainWindow(WM_DOC_COMMAND, r.id, 0);
    m_editFlags &= ~r.bit;
  }
  // An inner level leaves here without looking at commit; the outermost call alone decides whether
  // the step is kept.
  if (m_undoDepth >= 2) {
    --m_undoDepth;
    return;
  }
  CUndo* step = m_undoIndex >= 0 && m_undoIndex < static_cast<int>(m_history.size()) ? m_history[m_undoIndex] : nullptr;
  if (!step) {
    RestoreParked();
  } else {
    if (!step->m_records.empty()) {
      m_modified = TRUE;
      // A step with records starts a new branch, so the parked redo steps no longer apply.
      DeleteParked();
      if (!commit) {
        // Undo first closes any open level through EndUndo, so the depth must be 0 or this call
        // would be entered again. After success the index has dropped by one, which leaves the
        // rejected step behind it for DeleteStepsAfterCurrent.
        m_undoDepth = 0;
        if (Undo()) DeleteStepsAfterCurrent();
      }
    } else {
      // An empty step leaves no trace. It is removed before the parked steps return, so they
      // follow the current step as they did before BeginUndo.
      delete step;
      m_history.erase(m_history.begin() + m_undoIndex);
      --m_undoIndex;
      RestoreParked();
    }
    NotifyUndo();
  }
  m_undoDepth = 0;
  PushModifiedState();
}

// Takes ownership of saved and savedTrack in every case: they are deleted on failure and belong to
// the new record on success. The caller must not touch them afterwards.
BOOL CBrevanoDoc::AddUndoRecord(const UndoRecord& record, CSongEvent* saved, TrackData* savedTrack) {
  if (m_undoDepth <= 0 || m_undoIndex < 0 || m_undoIndex >= static_cast<int>(m_history.size())) {
    delete saved;
    delete savedTrack;
    return FALSE;
  }
  auto* obj = new (std::nothrow) CUndoObj;
  if (!obj) {
    delete saved;
    delete savedTrack;
    EndUndo(TRUE);
    // A step that lacks one record could not be reverted properly, so the entire history is
    // dropped.
    ResetUndoHistory();
    return FALSE;
  }
  obj->m_record = record;
  obj->m_saved = saved;
  obj->m_savedTrack = savedTrack;
  m_history[m_undoIndex]->m_records.push_back(obj);
  return TRUE;
}

BOOL CBrevanoDoc::AddTrackDataRecord(POSITION track, const TrackData& before) {
  if (m_undoDepth <= 0) return FALSE;
  auto* saved = new (std::nothrow) TrackData(before);
  if (!saved) {
    EndUndo(TRUE);
    ResetUndoHistory();
    return FALSE;
  }
  // The heap copy passes to AddUndoRecord, which also frees it on failure.
  return AddUndoRecord(MakeUndoRecord(UNDO_TRACK_DATA, track), nullptr, saved);
}

// Runs after a replay, on the flags that the replayed records raised. Undo and Redo pass false for
// align: the records restore the recorded times, and no step is open to take further edits.
void CBrevanoDoc::RebuildFlaggedMaps(bool align) {
  if (m_editFlags & EDIT_METER) {
    if (align) AlignMeterEvents();
    RebuildMeterMap();
  }
  if (m_editFlags & EDIT_TEMPO) RebuildTempoMap();
  if (m_editFlags & EDIT_KEY) RebuildKeyMap();
  m_editFlags &= ~(EDIT_METER | EDIT_TEMPO | EDIT_KEY);
}

BOOL CBrevanoDoc::Undo() {
  // During recording the history is locked unless the recording mode is 1.
  if ((m_transportFlags & MPTRANSPORT_RECORD) && m_recordSettings.mode != 1) return FALSE;
  while (m_undoDepth > 0) EndUndo(TRUE);
  // Clears what closing the open levels left behind, so the rebuild below sees only flags raised
  // by this replay.
  m_editFlags = 0;
  if (m_undoIndex < 0 || m_undoIndex >= static_cast<int>(m_history.size())) return FALSE;
  CUndo* step = m_history[m_undoIndex];
  bool ok = true;
  // Records run last to first, since each was made on the state the earlier ones left. The test
  // comes before the decrement, so three records give i 2, 1, 0 and an empty step gives none.
  for (size_t i = step->m_records.size(); i-- > 0 && ok;) ok = RunRecord(step->m_records[i], true);
  RebuildFlaggedMaps(false);
  if (!ok) {
    PostToMainWindow(WM_DOC_COMMAND, IDS_UNDO_FAILED, 0);
    // A failure in the middle leaves the song between two steps, where the remaining records no
    // longer fit, so the history is discarded.
    ResetUndoHistory();
    NotifyUndo();
    PushModifiedState();
    return FALSE;
  }
  --m_undoIndex;
  // With all steps undone the song is as it was saved, unless m_songChanged says that earlier
  // changes left the history.
  if (m_undoIndex < 0 && !m_songChanged) m_modified = FALSE;
  NotifyUndo();
  PushModifiedState();
  return TRUE;
}

BOOL CBrevanoDoc::Redo() {
  if ((m_transportFlags & MPTRANSPORT_RECORD) && m_recordSettings.mode != 1) return FALSE;
  while (m_undoDepth > 0) EndUndo(TRUE);
  m_editFlags = 0;
  if (m_undoIndex + 1 >= static_cast<int>(m_history.size())) return FALSE;
  CUndo* step = m_history[m_undoIndex + 1];
  bool ok = true;
  // The step above the index is replayed in recording order, first to last, the reverse of Undo.
  for (size_t i = 0; i < step->m_records.size() && ok; ++i) ok = RunRecord(step->m_records[i], false);
  RebuildFlaggedMaps(false);
  if (!ok) {
    PostToMainWindow(WM_DOC_COMMAND, IDS_REDO_FAILED, 0);
    ResetUndoHistory();
    NotifyUndo();
    PushModifiedState();
    return FALSE;
  }
  ++m_undoIndex;
  m_modified = TRUE;
  NotifyUndo();
  PushModifiedState();
  return TRUE;
}

BOOL CBrevanoDoc::GetUndoName(std::string* name) const { return GetUndoStepName(m_undoIndex, name); }
// The index names the last step done, so the one to redo lies directly above it.
BOOL CBrevanoDoc::GetRedoName(std::string* name) const { return GetUndoStepName(m_undoIndex + 1, name); }

BOOL CBrevanoDoc::GetUndoStepName(int index, std::string* name) const {
  if (index < 0 || index >= static_cast<int>(m_history.size())) return FALSE;
  *name = m_history[static_cast<size_t>(index)]->m_name;
  return TRUE;
}

void CBrevanoDoc::ClearUndoHistory() {
  // Steps that are dropped can no longer be undone. The flag keeps a later Undo back to the start
  // from marking the song unmodified, and it has to be set before the reset puts the index at -1.
  if (m_undoIndex >= 0) m_songChanged = TRUE;
  ResetUndoHistory();
  PushModifiedState();
}

void CBrevanoDoc::MarkSaved() {
  ResetUndoHistory();
  m_songChanged = FALSE;
  m_modified = FALSE;
  PushModifiedState();
}

// Records refer to removed objects by their position in the trash lists, so history and trash are
// emptied together. Clearing the trash alone would leave records that cannot be replayed.
void CBrevanoDoc::ResetUndoHistory() {
  m_undoDepth = 0;
  m_undoIndex = -1;
  m_editFlags = 0;
  for (CUndo* u : m_history) delete u;
  m_history.clear();
  DeleteParked();
  std::lock_guard<DocLock> g(m_lock);
  m_trashTracks.DeleteAll();
  m_trashBlocks.DeleteAll();
  m_trashEvents.DeleteAll();
}

// An object keeps its position when it moves between a song list and the trash, which is why the
// records can find it under the same position in either.
POSITION CBrevanoDoc::TrashTrack(CTrack* t) { return m_trashTracks.AddTail(t); }
POSITION CBrevanoDoc::TrashBlock(CBlock* b) { return m_trashBlocks.AddTail(b); }
POSITION CBrevanoDoc::TrashEvent(CSongEvent* e) { return m_trashEvents.AddTail(e); }

// Runs one record backwards (undo) or forwards (redo).
class UndoPlayer {
 public:
  // The member r refers to the record inside o, so a write to o.m_record shows in r at once.
  // Methods that rewrite the record must read the old values first.
  UndoPlayer(CBrevanoDoc& doc, CUndoObj& obj) : d(doc), o(obj), r(obj.m_record) {}

  bool RemoveTrack() {
    POSITION tp = r.Pos(1);
    CTrack* t = d.TrackAt(tp);
    if (!t || d.IsConductor(tp)) return false;
    // The track is taken out of the current-track role while it is still in the list.
    d.DropTrackFromCurrent(tp);
    {
      std::lock_guard<DocLock> g(d.m_lock);
      d.m_tracks.RemoveAt(tp);
      d.TrashTrack(t);
    }
    d.RefreshTrackNumbers();
    // Selected blocks and events may belong to the removed track, so both selections are cleared
    // as a whole.
    d.ClearBlockSelection();
    d.ClearEventSelection();
    d.NotifyEdit(MPNOTIFY_EDIT, CHG_DELETE, MPLEVEL_TRACK, tp, nullptr, nullptr);
    return true;
  }
  // The inverse of RemoveTrack: takes the track out of the trash and puts it in front of the one
  // that now has the recorded index.
  bool RestoreTrack() {
    POSITION tp = r.Pos(1);
    if (!d.m_trashTracks.Contains(tp)) return false;
    CTrack* t = d.m_trashTracks.RemoveAt(tp);
    {
      std::lock_guard<DocLock> g(d.m_lock);
      d.m_tracks.InsertBefore(d.m_tracks.FindIndex(r.Int(2)), t);
    }
    t->PrepareBlockCursors();
    d.RefreshTrackNumbers();
    d.NotifyEdit(MPNOTIFY_EDIT, CHG_INSERT, MPLEVEL_TRACK, nullptr, nullptr, nullptr, tp);
    return true;
  }
  // Serves undo and redo alike, because each run stores the index the track had as the next
  // target. A track moved from 3 to 1 goes back to 3 and leaves 1 in the record for the redo.
  bool SwapTrackPlace() {
    POSITION tp = r.Pos(1);
    CTrack* t = d.TrackAt(tp);
    const int n = r.Int(2);
    // Index 0 belongs to the conductor, so no track may be placed there.
    if (!t || n < 1) return false;
    const int had = d.m_tracks.IndexOf(tp);
    {
      std::lock_guard<DocLock> g(d.m_lock);
      d.m_tracks.RemoveAt(tp);
      // The track is already out of the list, so inserting after index n - 1 puts it exactly at n.
      d.m_tracks.InsertAfter(d.m_tracks.FindIndex(n - 1), t);
    }
    o.m_record.v[1] = had;
    t->PrepareBlockCursors();
    d.RefreshTrackNumbers();
    d.NotifyEdit(MPNOTIFY_EDIT, 0x10100, MPLEVEL_TRACK, tp, nullptr, nullptr, tp);
    return true;
  }

  // Puts the other side's settings on the track and keeps the ones it had; the number stays,
  // it follows the track's place, which a move record restores.
  bool SwapTrackData() {
    POSITION tp = r.Pos(1);
    CTrack* t = d.TrackAt(tp);
    if (!t || !o.m_savedTrack) return false;
    // Copied before SetDataLocked changes the track; the copy becomes the saved side for the next
    // run.
    const TrackData now = t->m_data;
    TrackData back = *o.m_savedTrack;
    back.number = now.number;
    t->SetDataLocked(&back, TRUE);
    *o.m_savedTrack = now;
    d.PushTrackMuteStates();
    d.NotifyEdit(MPNOTIFY_EDIT, TrackDataChangeCode(now, back, TRUE), MPLEVEL_TRACK, tp, nullptr, nullptr);
    return true;
  }

  bool RemoveBlock() {
    POSITION tp = r.Pos(1), bp = r.Pos(2);
    CTrack* t = d.TrackAt(tp);
    CBlock* b = d.BlockAt(tp, bp);
    if (!b) return false;
    // The neighbour is read while the block is still linked, so that RestoreBlock can put it back
    // in the same place.
    o.m_record.place = BlockList::Prev(bp);
    t->RemoveBlock(bp);
    d.TrashBlock(b);
    d.DeselectBlockAndEvents(bp);
    d.NotifyEdit(MPNOTIFY_EDIT, CHG_DELETE, MPLEVEL_BLOCK, tp, bp, nullptr);
    return true;
  }
  bool RestoreBlock() {
    POSITION tp = r.Pos(1), bp = r.Pos(2);
    CTrack* t = d.TrackAt(tp);
    if (!t || !d.m_trashBlocks.Contains(bp)) return false;
    CBlock* b = d.m_trashBlocks.RemoveAt(bp);
    // A link block gets its source from the record again, because the pointer to the source's
    // event list must match the block found there now.
    if (b->m_data.type == BLOCK_LINK) {
      b->m_data.linkTrack = r.Pos(3);
      b->m_data.linkBlock = r.Pos(4);
      CBlock* src = d.BlockAt(r.Pos(3), r.Pos(4));
      b->m_sourceList = src ? &src->Events() : nullptr;
    }
    PutBlock(t, b, r.place);
    d.NotifyEdit(MPNOTIFY_EDIT, CHG_INSERT, MPLEVEL_BLOCK, nullptr, nullptr, nullptr, tp, bp);
    return true;
  }
  // The block stands on track to and returns to track from. The record is then rewritten with the
  // two ends exchanged, so the same method does the redo.
  bool SwapBlockPlace() {
    POSITION from = r.Pos(1), bp = r.Pos(2), to = r.Pos(3);
    CTrack* src = d.TrackAt(from);
    CTrack* dst = d.TrackAt(to);
    CBlock* b = d.BlockAt(to, bp);
    if (!src || !b) return false;
    const int had = b->m_data.start;
    POSITION prevNow = BlockList::Prev(bp);
    dst->RemoveBlock(bp);
    {
      std::lock_guard<DocLock> g(d.m_lock);
      // The end moves by the same amount as the start, which keeps the length. A block at 3840 to
      // 4800 with a recorded start of 1920 becomes 1920 to 2880.
      b->m_data.end += r.Int(6) - had;
      b->m_data.start = r.Int(6);
    }
    PutBlock(src, b, r.place);
    UndoRecord& w = o.m_record;
    // These writes come after PutBlock because r.place is read there, and w and r are the same
    // record.
    w.SetPos(1, to);
    w.SetPos(3, from);
    w.v[4] = src->m_data.type;
    w.v[5] = had;
    w.place = prevNow;
    // Link blocks name their source by track and block, so they must follow it to the other track,
    // as must the selections.
    d.RepointLinkBlocks(to, bp, from, bp);
    d.RekeyBlockSelection(bp, from, bp);
    d.RetargetEventSelectionBlock(bp, from, bp);
    d.NotifyEdit(MPNOTIFY_EDIT, CHG_MOVE, MPLEVEL_BLOCK, to, bp, nullptr, from, bp);
    return true;
  }
  // Undoes a split: the events of the second block go back to the end of the first, and the
  // emptied block goes to the trash.
  bool JoinSplit() {
    CBlock* first = d.BlockAt(r.Pos(1), r.Pos(2));
    CBlock* second = d.BlockAt(r.Pos(3), r.Pos(4));
    if (!first || !second) return false;
    {
      std::lock_guard<DocLock> g(d.m_lock);
      // Event times count from the start of their block. With starts 0 and 1920, an event at 100
      // in the second block becomes 2020 in the first.
      const int delta = second->m_data.start - first->m_data.start;
      for (POSITION p = second->Events().GetHeadPosition(); p;) {
        POSITION here = p;
        CSongEvent* ev = EventList::GetNext(p);
        second->RemoveEvent(here);
        ev->m_data.time += delta;
        first->InsertEventAfter(first->Events().GetTailPosition(), ev);
        // The event selection may still name the second block, so the entry is dropped and not
        // redirected.
        d.DeselectEvent(here);
      }
      first->m_data.end = second->m_data.end;
      o.m_record.place = BlockList::Prev(r.Pos(4));
      d.TrackAt(r.Pos(3))->RemoveBlock(r.Pos(4));
      d.TrashBlock(second);
    }
    d.DeselectBlock(r.Pos(4));
    d.NotifyEdit(MPNOTIFY_EDIT, CHG_CONTENT, MPLEVEL_BLOCK, r.Pos(1), r.Pos(2), nullptr);
    d.NotifyEdit(MPNOTIFY_EDIT, CHG_DELETE, MPLEVEL_BLOCK, r.Pos(3), r.Pos(4), nullptr);
    return true;
  }
  // Takes back the block that JoinSplit emptied; its kept start is the split point.
  bool SplitAgain() {
    CBlock* first = d.BlockAt(r.Pos(1), r.Pos(2));
    CTrack* t = d.TrackAt(r.Pos(3));
    if (!first || !t || !d.m_trashBlocks.Contains(r.Pos(4))) return false;
    CBlock* second = d.m_trashBlocks.RemoveAt(r.Pos(4));
    PutBlock(t, second, r.place);
    {
      std::lock_guard<DocLock> g(d.m_lock);
      first->m_data.end = second->m_data.start;
      const int offset = second->m_data.start - first->m_data.start;
      for (POSITION p = first->Events().GetHeadPosition(); p;) {
        POSITION here = p;
        CSongEvent* ev = EventList::GetNext(p);
        // An event exactly on the split point goes to the second block. With offset 1920, one at
        // 2020 moves over and becomes 100.
        if (ev->m_data.time < offset) continue;
        first->RemoveEvent(here);
        ev->m_data.time -= offset;
        second->InsertEventAfter(second->Events().GetTailPosition(), ev);
        d.DeselectEvent(here);
      }
    }
    d.DeselectBlock(r.Pos(4));
    d.NotifyEdit(MPNOTIFY_EDIT, CHG_CONTENT, MPLEVEL_BLOCK, r.Pos(1), r.Pos(2), nullptr);
    d.NotifyEdit(MPNOTIFY_EDIT, CHG_INSERT, MPLEVEL_BLOCK, nullptr, nullptr, nullptr, r.Pos(3), r.Pos(4));
    return true;
  }
  bool Relink() {
    CBlock* b = d.BlockAt(r.Pos(1), r.Pos(2));
    CBlock* src = d.BlockAt(r.Pos(3), r.Pos(4));
    if (!b || !src) return false;
    // Type, link positions and source list have to agree, so they change under one hold of the
    // lock.
    std::lock_guard<DocLock> g(d.m_lock);
    b->m_data.type = BLOCK_LINK;
    b->m_data.linkTrack = r.Pos(3);
    b->m_data.linkBlock = r.Pos(4);
    b->m_sourceList = &src->Events();
    d.NotifyEdit(MPNOTIFY_EDIT, CHG_LINK, MPLEVEL_BLOCK, r.Pos(1), r.Pos(2), nullptr);
    return true;
  }
  bool Unlink() {
    CBlock* b = d.BlockAt(r.Pos(1), r.Pos(2));
    CBlock* src = d.BlockAt(r.Pos(3), r.Pos(4));
    // The source must itself be a normal block for the link to be dissolved.
    if (!b || !src || src->m_data.type != BLOCK_NORMAL) return false;
    std::lock_guard<DocLock> g(d.m_lock);
    b->m_data.type = BLOCK_NORMAL;
    b->m_data.linkTrack = b->m_data.linkBlock = nullptr;
    b->m_sourceList = nullptr;
    d.NotifyEdit(MPNOTIFY_EDIT, CHG_LINK, MPLEVEL_BLOCK, r.Pos(1), r.Pos(2), nullptr);
    return true;
  }
  bool SwapBlockEnd() {
    CBlock* b = d.BlockAt(r.Pos(1), r.Pos(2));
    if (!b) return false;
    std::lock_guard<DocLock> g(d.m_lock);
    const int end = b->m_data.end;
    b->m_data.end = r.Int(6);
    // Written last, since r.Int(6) reads this same slot. The end just replaced becomes the value
    // for the opposite direction.
    o.m_record.v[5] = end;
    d.NotifyEdit(MPNOTIFY_EDIT, 0x10020, MPLEVEL_BLOCK, r.Pos(1), r.Pos(2), nullptr);
    return true;
  }

  bool RemoveEvent() {
    CBlock* b = d.BlockAt(r.Pos(1), r.Pos(2));
    POSITION ep = r.Pos(3);
    if (!b || !b->Events().Contains(ep)) return false;
    CSongEvent* ev = EventList::GetAt(ep);
    // Must be read before the removal, as RestoreEvent uses it to rebuild the exact order.
    o.m_record.place = EventList::Prev(ep);
    b->RemoveEvent(ep);
    d.TrashEvent(ev);
    d.DeselectEvent(ep);
    // The event lives on in the trash, so its data can still be read here.
    NotifyEvent(ev->m_data, CHG_DELETE, false);
    return true;
  }
  bool RestoreEvent() {
    CBlock* b = d.BlockAt(r.Pos(1), r.Pos(2));
    POSITION ep = r.Pos(3);
    if (!b || !d.m_trashEvents.Contains(ep)) return false;
    CSongEvent* ev = d.m_trashEvents.RemoveAt(ep);
    PutEvent(b, ev, r.place);
    NotifyEvent(ev->m_data, CHG_INSERT, true);
    return true;
  }
  // Exchanges the event's contents with the saved copy, so the same call works in both directions.
  // The position stays the same, and with it the references other records hold.
  bool SwapEvent(bool retime) {
    CBlock* b = d.BlockAt(r.Pos(1), r.Pos(2));
    POSITION ep = r.Pos(3);
    if (!b || !b->Events().Contains(ep) || !o.m_saved) return false;
    CSongEvent* ev = EventList::GetAt(ep);
    const SongEventData before = ev->Record();
    {
      std::lock_guard<DocLock> g(d.m_lock);
      if (retime) {
        POSITION prevNow = EventList::Prev(ep);
        // A new time can mean another place in the list, so the event is taken out, changed and
        // put in again.
        b->RemoveEvent(ep);
        ev->SwapContents(*o.m_saved);
        // PutEvent takes the document lock while this method holds it, so the lock must allow
        // re-entry by the same thread.
        PutEvent(b, ev, r.place);
        // Only now may the neighbour be overwritten, because r.place was needed by the line above.
        o.m_record.place = prevNow;
      } else {
        ev->SwapContents(*o.m_saved);
      }
    }
    o.m_record.v[3] = o.m_saved->m_data.time;
    DWORD flag = 0, flag2 = 0;
    const GUID* kind = d.ConductorKind(r.Pos(1), &before, &flag);
    d.ConductorKind(r.Pos(1), &ev->m_data, &flag2);
    // Flags come from the contents before and after the swap, so a map is also rebuilt when the
    // event stops being of its kind.
    d.m_editFlags |= flag | flag2;
    d.NotifyEdit(kind ? *kind : MPNOTIFY_EDIT, retime ? 0x200010 : 0x200000, MPLEVEL_EVENT, r.Pos(1), r.Pos(2), ep,
                 retime ? r.Pos(1) : nullptr, retime ? r.Pos(2) : nullptr, retime ? ep : nullptr);
    return true;
  }

  // Undoing an insert is the same work as redoing a delete, so those kinds share a pair of
  // methods. Move, data, end and event changes swap state and ignore the direction.
  bool Run(bool undo) {
    switch (r.kind) {
      case UNDO_TRACK_INSERT: return undo ? RemoveTrack() : RestoreTrack();
      case UNDO_TRACK_DELETE: return undo ? RestoreTrack() : RemoveTrack();
      case UNDO_TRACK_MOVE: return SwapTrackPlace();
      case UNDO_TRACK_DATA: return SwapTrackData();
      case UNDO_BLOCK_INSERT: return undo ? RemoveBlock() : RestoreBlock();
      case UNDO_BLOCK_DELETE: return undo ? RestoreBlock() : RemoveBlock();
      case UNDO_BLOCK_MOVE: return SwapBlockPlace();
      case UNDO_BLOCK_SPLIT: return undo ? JoinSplit() : SplitAgain();
      case UNDO_BLOCK_UNLINK: return undo ? Relink() : Unlink();
      case UNDO_BLOCK_END: return SwapBlockEnd();
      case UNDO_EVENT_INSERT: return undo ? RemoveEvent() : RestoreEvent();
      case UNDO_EVENT_DELETE: return undo ? RestoreEvent() : RemoveEvent();
      case UNDO_EVENT_RETIME: return SwapEvent(true);
      case UNDO_EVENT_CHANGE: return SwapEvent(false);
      // An unknown kind counts as a failure, which makes Undo and Redo drop the history.
      default: return false;
    }
  }

 private:
  // Puts an object back directly after the neighbour it left, which restores the exact list
  // order; when that neighbour is gone it falls back to sorted insertion.
  void PutBlock(CTrack* t, CBlock* b, POSITION place) {
    // A null place means the object was first in its list, so it is valid without a lookup.
    if (!place || t->Blocks().Contains(place)) t->InsertBlockAfter(place, b);
    else t->InsertBlock(b);
  }
  void PutEvent(CBlock* b, CSongEvent* ev, POSITION place) {
    std::lock_guard<DocLock> g(d.m_lock);
    if (!place || b->Events().Contains(place)) b->InsertEventAfter(place, ev);
    else b->InsertEventSorted(ev);
  }
  // Removals report the event in the first set of positions, insertions in the second.
  void NotifyEvent(const EventFields& data, DWORD code, bool second) {
    DWORD flag = 0;
    const GUID* kind = d.ConductorKind(r.Pos(1), &data, &flag);
    // The flag is collected here and acted on by RebuildFlaggedMaps once the whole step has run,
    // not after each event.
    d.m_editFlags |= flag;
    const GUID& k = kind ? *kind : MPNOTIFY_EDIT;
    if (second) d.NotifyEdit(k, code, MPLEVEL_EVENT, nullptr, nullptr, nullptr, r.Pos(1), r.Pos(2), r.Pos(3));
    else d.NotifyEdit(k, code, MPLEVEL_EVENT, r.Pos(1), r.Pos(2), r.Pos(3));
  }

  CBrevanoDoc& d;
  CUndoObj& o;
  const UndoRecord& r;
};

// The player lives for this one call. What the opposite direction needs is kept in the record
// object.
BOOL CBrevanoDoc::RunRecord(CUndoObj* obj, bool undo) { return UndoPlayer(*this, *obj).Run(undo); }
