// The host notification queue of the score object: admission with cancelling and merging,
// the post to the hidden window, and the pass that keeps tracks and groups in step with the
// song.
#include "plugins/score/data/NotifyQueue.h"

#include <cstring>

#include "interfaces/MPGuids.h"
#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/SongWalk.h"
#include "plugins/score/data/Track.h"

using namespace zep::score;

namespace zep::score {

namespace {

// Collects the host's change notifications and later applies them to tracks and groups in one
// pass. OnNotify admits each record, letting deletions cancel waiting entries and moves rewrite
// their addresses, and then has the hidden window post a single message. ProcessNotifications
// empties the queue in order of arrival under host access and hands each edit to the handler for
// its level. In an edit record, first names where an object was and second where it is now, and
// the handlers depend on this. Groups are recognised by the number attached to their events, so a
// scan of a block can restore their listing and event handles.
bool SameTrack(const MPOBJECTID& a, const MPOBJECTID& b) { return a.track == b.track; }
bool SameBlock(const MPOBJECTID& a, const MPOBJECTID& b) { return a.track == b.track && a.block == b.block; }
bool SameEvent(const MPOBJECTID& a, const MPOBJECTID& b) { return SameBlock(a, b) && a.event == b.event; }

// A notification's kind compared as its 16 bytes at once: the host tells every event the score
// writes back to it, so this runs once for each.
bool IsKind(const GUID& kind, const GUID& wanted) { return std::memcmp(&kind, &wanted, sizeof(GUID)) == 0; }

NotifyWindowFactory& Factory() {
  // A static inside a function exists from its first use, so a factory set while another file's
  // statics are being initialized is not lost to the order of initialization.
  static NotifyWindowFactory factory;
  return factory;
}

}  // namespace

void SetNotifyWindowFactory(NotifyWindowFactory factory) { Factory() = std::move(factory); }
const NotifyWindowFactory& GetNotifyWindowFactory() { return Factory(); }

// Copies the record, so the entry does not depend on the host's memory after the call. The kind is
// passed apart from the record because tempo notifications are queued as edits. Returns 0 when
// memory runs out.
int CNotifyQueue::Queue(const tagMPNOTIFY& record, const GUID& kind) {
  auto* item = new (std::nothrow) CNotifyObjScr;
  if (!item) return 0;
  item->record = record;
  item->kind = kind;
  return Append(item);
}

void CNotifyQueue::RemoveAndStep(POSITION& pos) {
  const POSITION here = pos;
  // Steps on first, because deleting the element would leave nothing to step from.
  GetNext(pos);
  DeleteAt(here);
}

// Lets the deletion of k act on entries still waiting. A waiting insertion of k is dropped, since
// the pass has not seen the object yet. A waiting move that ended at k becomes a deletion and
// keeps its old address, where the score still has the object: after a move from A to B, deleting
// B leaves "delete A". Callers queue the deletion itself only when this returns false.
bool CNotifyQueue::Cancel(DWORD level, const MPOBJECTID& k) {
  bool matched = false;
  for (POSITION pos = GetHeadPosition(); pos;) {
    CNotifyObjScr* q = nullptr;
    GetAt(pos, &q);
    // A reference, so the assignments below change the queued entry itself.
    DWORD& f = q->record.code;
    const MPOBJECTID& qa = q->record.first;
    const MPOBJECTID& qb = q->record.second;
    bool remove = false;
    if (level == 1) {
      if ((f & kNotifyInserted) && SameTrack(qb, k)) {
        remove = true;
      } else if ((f & kNotifyMovedOrNew) && SameTrack(qb, k)) {
        f = kNotifyDeleted;
        matched = true;
      } else if ((f & kNotifyChangedOr1) && SameTrack(qa, k)) {
        remove = true;
      }
    } else if (level == 2) {
      if ((f & kNotifyInserted) && SameBlock(qb, k)) {
        remove = true;
      } else if ((f & kNotifyMoved) && SameBlock(qb, k)) {
        f = kNotifyDeleted;
        matched = true;
      }
    } else {
      if ((f & kNotifyInserted) && SameEvent(qb, k)) {
        remove = true;
      } else if ((f & kNotifyEventMoved) && SameEvent(qb, k)) {
        f = kNotifyDeleted;
        matched = true;
      }
    }
    if (remove) {
      matched = true;
      RemoveAndStep(pos);
    } else {
      // Each turn steps exactly once, here or in RemoveAndStep, and the walk goes on after a match
      // because several entries may concern the same object.
      GetNext(pos);
    }
  }
  return matched;
}

// Folds a change of address into the entries that end at the old address. A waiting move from A to
// B followed by one from B to C becomes a single move from A to C, and an insertion at A moved to
// B becomes an insertion at B. True means the new record needs no entry of its own.
bool CNotifyQueue::Merge(DWORD level, const tagMPNOTIFY& n) {
  const MPOBJECTID& a = n.first;
  const MPOBJECTID& b = n.second;
  bool matched = false;
  for (POSITION pos = GetHeadPosition(); pos;) {
    CNotifyObjScr* q = GetNext(pos);
    const DWORD f = q->record.code;
    MPOBJECTID& qa = q->record.first;
    MPOBJECTID& qb = q->record.second;
    MPOBJECTID* to = nullptr;
    if (level == 1) {
      if ((f & (kNotifyInserted | kNotifyMovedOrNew)) && SameTrack(qb, a)) {
        to = &qb;
      } else if ((f & kNotifyChangedOr1) && SameTrack(qa, a)) {
        to = &qa;
      }
    } else if (level == 2) {
      if ((f & (kNotifyInserted | kNotifyMoved)) && SameBlock(qb, a)) to = &qb;
    } else {
      if ((f & kNotifyInserted) && SameEvent(qb, a)) {
        // An entry with the moved bit is compared by its second address only; the first still
        // tells where the score has the event and must stay as it is.
        to = &qb;
      } else if (!(f & kNotifyEventMoved)) {
        if ((f & kNotifyChangedOr8000) && SameEvent(qa, a)) to = &qa;
      } else if (SameEvent(qb, a)) {
        to = &qb;
      }
    }
    if (to) {
      *to = b;
      matched = true;
    }
  }
  return matched;
}

}  // namespace zep::score

// ---- Arrival ----

STDMETHODIMP CScoreDoc::OnNotify(const tagMPNOTIFY* record) {
  // Only records and queues, whatever the kind; groups and tracks are touched later, in
  // ProcessNotifications.
  if (!record) return E_POINTER;
  const tagMPNOTIFY& n = *record;
  // Only an event's change leaves the blocks where they were.
  if (n.level != 3 || !IsKind(n.kind, MPNOTIFY_EDIT)) m_knownStart = {};
  if (IsKind(n.kind, MPNOTIFY_EDIT)) {
    if (n.level == 1) AdmitTrack(n);
    else if (n.level == 2) AdmitBlock(n);
    else if (n.level == 3) AdmitEvent(n);
  } else if (IsKind(n.kind, MPNOTIFY_TEMPO)) {
    // Admitted by the rules for events and queued as an edit, so the pass picks the handler by the
    // record's level.
    AdmitEvent(n);
  } else if (IsKind(n.kind, MPNOTIFY_SCORE) || IsKind(n.kind, MPNOTIFY_UNDO)) {
    m_queue.Queue(n, n.kind);
  } else {
    return S_OK;
  }
  // Our own inserts are not queued: with nothing waiting there is nothing to post.
  if (!m_queue.IsEmpty()) PostProcessing();
  return S_OK;
}

void CScoreDoc::AdmitTrack(const tagMPNOTIFY& n) {
  const DWORD f = n.code;
  if (f & kNotifyDeleted) {
    if (!m_queue.Cancel(1, n.first)) m_queue.Queue(n, MPNOTIFY_EDIT);
  } else if ((f & kNotifyInserted) || (f & kNotifyMovedOrNew) ||
             ((f & kNotifyChanged) && (f & 1) && !m_queue.Merge(1, n))) {
    // Insertions and moves are queued without trying Merge. Only a change with bit 1 set tries it,
    // and is queued if no waiting entry took it up.
    m_queue.Queue(n, MPNOTIFY_EDIT);
  }
}

void CScoreDoc::AdmitBlock(const tagMPNOTIFY& n) {
  const DWORD f = n.code;
  if (f & kNotifyInserted) {
    m_queue.Queue(n, MPNOTIFY_EDIT);
  } else if (f & kNotifyDeleted) {
    if (!m_queue.Cancel(2, n.first)) m_queue.Queue(n, MPNOTIFY_EDIT);
  } else if ((f & kNotifyMoved) && !m_queue.Merge(2, n)) {
    m_queue.Queue(n, MPNOTIFY_EDIT);
  }
}

void CScoreDoc::AdmitEvent(const tagMPNOTIFY& n) {
  const DWORD f = n.code;
  if (f & kNotifyInserted) {
    // While the score itself is calling the host, inserted and deleted events are its own doing
    // and are left out; the command at work keeps the group up to date.
    if (!m_bInHostCall) m_queue.Queue(n, MPNOTIFY_EDIT);
  } else if (f & kNotifyDeleted) {
    if (!m_bInHostCall && !m_queue.Cancel(3, n.first)) m_queue.Queue(n, MPNOTIFY_EDIT);
  } else if ((f & kNotifyEventMoved) && !m_queue.Merge(3, n)) {
    m_queue.Queue(n, MPNOTIFY_EDIT);
  }
}

// Keeps at most one message under way: m_bPosted stays set until the pass starts, and later
// notifications just join the queue. A failed post leaves it at 0, so the next notification tries
// again.
void CScoreDoc::PostProcessing() {
  if (m_notifyWnd && !m_notifyWnd->HasWindow()) CreateNotifyWindow();
  if (m_notifyWnd && m_notifyWnd->HasWindow() && !m_bPosted) m_bPosted = m_notifyWnd->Post() ? 1 : 0;
}

void CScoreDoc::CreateNotifyWindow() {
  // Without a factory the pointer stays null; PostProcessing then posts nothing and the entries
  // wait.
  m_notifyWnd.reset();
  if (const auto& make = GetNotifyWindowFactory()) m_notifyWnd = make(this);
}

// ---- The pass ----

void CScoreDoc::ProcessNotifications() {
  // Cleared before anything can return, so that a later notification can post again.
  m_bPosted = 0;
  if (m_queue.IsEmpty()) return;
  CHostAccess access(this);
  // Without host access the entries stay queued for the pass after the next post.
  if (!access.IsOpen()) return;
  // Items queued by what the handlers set off are worked off in the same pass.
  while (!m_queue.IsEmpty()) {
    std::unique_ptr<CNotifyObjScr> item(m_queue.GetHead());
    // The entry leaves the list before it is handled, as handlers may add to the queue. RemoveAt
    // only unlinks it; the unique_ptr frees it.
    m_queue.RemoveAt(m_queue.GetHeadPosition());
    const tagMPNOTIFY& n = item->record;
    if (item->kind == MPNOTIFY_EDIT) {
      if (n.level == 1) HandleTrack(n);
      else if (n.level == 2) HandleBlock(n);
      else if (n.level == 3) HandleEvent(n);
    } else if (item->kind == MPNOTIFY_SCORE) {
      m_nTicksPerQuarter = static_cast<LONG>(n.value);
    } else if (item->kind == MPNOTIFY_UNDO) {
      ScoreEventRecord rec{};
      rec.kind = SCORENOTIFY_UNDO;
      FireScoreEvent(rec);
    }
  }
}

void CScoreDoc::FireRebuild(POSITION track) {
  ScoreEventRecord rec{};
  rec.kind = SCORENOTIFY_REBUILD;
  rec.track = track;
  FireScoreEvent(rec);
}

// A group's number stands in the list of marks or of items depending on IsMarkGroup, and
// UnlistGroup makes the same choice to find it again.
void CScoreDoc::ListGroup(CTrack* track, CArt* group) {
  if (group->IsMarkGroup())
    track->AddMark(group->m_art, group->m_groupTime);
  else
    track->AddItem(group->m_art, group->m_groupTime);
}

void CScoreDoc::UnlistGroup(CTrack* track, CArt* group) {
  if (group->IsMarkGroup())
    track->RemoveMark(group->m_art);
  else
    track->RemoveItem(group->m_art);
}

// Restores the link between groups and the events that carry their numbers. Returns 1 if a known
// group was met, 0 if none was, and -1 if reading broke off midway. With three events numbered 5,
// the first lists group 5 and all three add their handles.
int CScoreDoc::ScanEvents(POSITION track, POSITION block, LONG blockStart) {
  CTrack* score = FindTrack(track);
  int attached = 0;
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT rec;
  if (!GetFirstEvent(track, block, &event, &rec, &next, kEventFilterAttached)) return 0;  // no event
  for (;;) {
    const LONG art = AttachedArt(rec);
    // The number is all that is needed, and the record must be released before the next read fills
    // it again.
    ClearEventRecord(&rec);
    CArt* group = art >= 0 ? FindArt(art) : nullptr;
    if (group && score) {
      if (!score->HasItem(art) && !score->HasMark(art)) {
        // Handles left from an earlier listing no longer count; the group starts over with this
        // block and its start.
        group->m_generated.RemoveAll();
        group->m_hostBlock = block;
        group->m_blockStart = blockStart;
        ListGroup(score, group);
      }
      // A group written since the block came is listed with its events already.
      if (!group->FindGeneratedEvent(event)) group->AddGeneratedEvent(event);
      attached = 1;
    }
    if (!next) return attached;
    if (!GetNextEvent(track, block, &next, &event, &rec, kEventFilterAttached)) return -1;
  }
}

// Scans all blocks of a track: one block with a group is enough for 1, and a failed read stops the
// walk with -1. A track without blocks also gives -1, so AfterScan does nothing for it.
int CScoreDoc::ScanTrack(POSITION track) {
  int result = 0;
  int found = 0;
  const int walked = ForEachBlock(track, [&](POSITION block, const _MPBLOCKINFO& info) {
    found = 1;
    const int r = ScanEvents(track, block, static_cast<LONG>(info.start));
    if (r < 0) {
      result = -1;
      return 0;
    }
    if (r == 1) result = 1;
    return 1;
  });
  if (!walked || !found) return -1;
  if (result == 1) {
    // A score track still waiting under no handle is given up for the one found.
    const auto loose = m_mapTrack.find(nullptr);
    if (loose != m_mapTrack.end() && loose->second != FindTrack(track)) {
      delete loose->second;
      m_mapTrack.erase(loose);
    }
  }
  return result;
}

int CScoreDoc::ScanBlock(POSITION track, POSITION block) {
  _MPTRACKINFO t;
  _MPBLOCKINFO b;
  if (!GetTrack(track, &t, kTrackFilterMidi)) return -1;
  // The host allocates the name for the caller, so it is freed at once, before a later return
  // could skip it.
  CoTaskMemFree(t.name);
  if (!GetBlock(track, block, &b, kBlockFilterAll)) return -1;
  CoTaskMemFree(b.name);
  return ScanEvents(track, block, static_cast<LONG>(b.start));
}

// A failed scan changes nothing, found groups call for a rebuild, and a scan without groups only
// makes sure the track has a score track.
void CScoreDoc::AfterScan(POSITION track, int scanned) {
  if (scanned < 0) return;
  if (scanned == 1) {
    FireRebuild(track);
    return;
  }
  if (!FindTrack(track)) AddTrack(track);
}

void CScoreDoc::HandleTrack(const tagMPNOTIFY& n) {
  const DWORD f = n.code;
  const MPOBJECTID& a = n.first;
  const MPOBJECTID& b = n.second;
  if (f & kNotifyInserted) {
    AfterScan(b.track, ScanTrack(b.track));
  } else if (f & kNotifyDeleted) {
    if (CTrack* t = FindTrack(a.track)) {
      // Only the lists are emptied; the score track stays in the map and the groups can still be
      // found by number.
      t->m_items.RemoveAll();
      t->m_marks.RemoveAll();
    }
  } else if (f & kNotifyMovedOrNew) {
    const auto it = m_mapTrack.find(a.track);
    if (it == m_mapTrack.end()) return;
    CTrack* t = it->second;
    // Erased before the new slot is taken: with equal handles both are the same entry, and erasing
    // later would lose the track.
    m_mapTrack.erase(it);
    CTrack*& slot = m_mapTrack[b.track];
    // A score track already under the new handle gives way to the moved one.
    if (slot && slot != t) delete slot;
    slot = t;
    t->SetHostTrack(b.track);
  } else if (!(f & kNotifyTrackIgnored) && (f & kNotifyChanged) && (f & 1)) {
    _MPTRACKINFO info;
    if (!GetTrack(a.track, &info, kTrackFilterMidi)) return;
    CoTaskMemFree(info.name);
    if (info.type == kTrackKindMidi && !FindTrack(a.track)) AddTrack(a.track);
  }
}

void CScoreDoc::HandleBlock(const tagMPNOTIFY& n) {
  const DWORD f = n.code;
  const MPOBJECTID& a = n.first;
  const MPOBJECTID& b = n.second;
  if (f & kNotifyInserted) {
    _MPBLOCKINFO info;
    if (!GetBlock(b.track, b.block, &info, kTrackFilterMidi)) return;
    CoTaskMemFree(info.name);
    // A link block is not scanned; passing 0 makes AfterScan just ensure the score track.
    AfterScan(b.track, info.type == kBlockKindLink ? 0 : ScanBlock(b.track, b.block));
  } else if (f & kNotifyDeleted) {
    CTrack* t = FindTrack(a.track);
    if (!t) return;
    for (CArtNumberList* list : {&t->m_items, &t->m_marks}) {
      for (POSITION pos = list->GetHeadPosition(); pos;) {
        const POSITION here = pos;
        CArt* g = FindArt(list->GetNext(pos));
        if (!g || g->m_hostBlock != a.block) continue;
        // The groups of the deleted block lose their event handles and their listing but are not
        // deleted themselves.
        g->m_generated.RemoveAll();
        list->RemoveAt(here);
      }
    }
  } else if (f & kNotifyMoved) {
    MoveBlockGroups(a, b);
  }
}

// Carries the groups of a moved block to its new address and shifts them by as much as the block
// moved, then scans the new block for their event handles.
void CScoreDoc::MoveBlockGroups(const MPOBJECTID& a, const MPOBJECTID& b) {
  _MPTRACKINFO t;
  _MPBLOCKINFO nb;
  if (!GetTrack(b.track, &t, kTrackFilterMidi)) return;
  CoTaskMemFree(t.name);
  if (!GetBlock(b.track, b.block, &nb, kTrackFilterMidi)) return;
  CoTaskMemFree(nb.name);
  const bool otherTrack = a.track != b.track;
  if (otherTrack && !FindTrack(b.track)) AddTrack(b.track);
  if (nb.type == kTrackKindMidi) {
    if (!GetTrack(a.track, &t, kTrackFilterMidi)) return;
    CoTaskMemFree(t.name);
    if (CTrack* from = FindTrack(a.track)) {
      const bool marks[] = {false, true};
      for (bool markList : marks) {
        CArtNumberList& list = markList ? from->m_marks : from->m_items;
        for (POSITION pos = list.GetHeadPosition(); pos;) {
          const POSITION here = pos;
          const LONG art = list.GetNext(pos);
          CArt* g = FindArt(art);
          if (!g || g->m_hostBlock != a.block) continue;
          // On the same track the group is not listed again in this loop; the closing ScanBlock
          // finds it through its events and lists it.
          list.RemoveAt(here);
          g->m_hostBlock = b.block;
          g->m_generated.RemoveAll();
          if (otherTrack) {
            if (!FindTrack(b.track)) AddTrack(b.track);
            if (CTrack* to = FindTrack(b.track)) markList ? to->AddMark(art, g->m_groupTime) : to->AddItem(art, g->m_groupTime);
          }
          _MPBLOCKINFO info;
          if (GetBlock(b.track, b.block, &info, kBlockFilterAll)) {
            CoTaskMemFree(info.name);
            // A group at 2040 in a block moved from 1920 to 3840 lands at 3960. The sum is formed
            // in 64 bits so it cannot overflow, and a negative result becomes 0.
            const int64_t moved = int64_t{g->m_groupTime} + info.start - g->m_blockStart;
            g->m_groupTime = moved < 0 ? 0 : static_cast<LONG>(moved);
            // Updated only after the shift is worked out; the next move is measured from this
            // start.
            g->m_blockStart = static_cast<LONG>(info.start);
          }
        }
      }
    }
  }
  if (ScanBlock(b.track, b.block) == 1) FireRebuild(b.track);
}

// Searches only listed groups, and both the block and the event handle must match. An unlisted
// group is therefore not found.
CArt* CScoreDoc::FindGroupOfEvent(const MPOBJECTID& address) {
  CTrack* t = FindTrack(address.track);
  if (!t) return nullptr;
  for (const CArtNumberList* list : {&t->m_items, &t->m_marks}) {
    for (POSITION pos = list->GetHeadPosition(); pos;) {
      CArt* g = FindArt(list->GetNext(pos));
      if (g && g->m_hostBlock == address.block && g->FindGeneratedEvent(address.event)) return g;
    }
  }
  return nullptr;
}

void CScoreDoc::HandleEvent(const tagMPNOTIFY& n) {
  const DWORD f = n.code;
  const MPOBJECTID& a = n.first;
  const MPOBJECTID& b = n.second;
  if (f & kNotifyInserted) {
    tagMPEVENT rec;
    if (!GetEvent(b.track, b.block, b.event, &rec, kEventFilterAttached)) return;
    const LONG art = AttachedArt(rec);
    ClearEventRecord(&rec);
    CArt* g = art >= 0 ? FindArt(art) : nullptr;
    // Events without a known group are ignored, as are those whose handle the group already has.
    if (!g || g->FindGeneratedEvent(b.event)) return;
    CTrack* t = FindTrack(b.track);
    // The first returning event revives the group, lists it and tells the clients; the following
    // ones find it live and only add their handles.
    if (!g->m_live) {
      // Brought back by the host (its undo): the group lives again.
      g->m_hostBlock = b.block;
      _MPBLOCKINFO info;
      if (GetBlock(b.track, b.block, &info, kBlockFilterAll)) {
        CoTaskMemFree(info.name);
        g->m_blockStart = static_cast<LONG>(info.start);
      }
      g->AddGeneratedEvent(b.event);
      if (t && !t->HasItem(g->m_art) && !t->HasMark(g->m_art)) ListGroup(t, g);
      g->m_live = 1;
      FireGroupEvent(SCORENOTIFY_ATTACH_HOST, b.track, b.block, g);
    } else if (t && (t->HasItem(g->m_art) || t->HasMark(g->m_art)) && b.block == g->m_hostBlock) {
      g->AddGeneratedEvent(b.event);
    }
  } else if (f & kNotifyDeleted) {
    CArt* g = FindGroupOfEvent(a);
    if (!g) return;
    g->m_generated.RemoveAt(g->m_generated.Find(a.event));
    // A group lives as long as one of its events does: of three deletions, the first two only
    // shorten the list and the third unlists the group.
    if (!g->m_generated.IsEmpty()) return;
    // The group stays findable by number, so the insertion branch above can revive it.
    g->m_live = 0;
    if (CTrack* t = FindTrack(a.track)) UnlistGroup(t, g);
    FireGroupEvent(SCORENOTIFY_DETACH, a.track, a.block, g);
  } else if (f & kNotifyEventMoved) {
    CArt* g = FindGroupOfEvent(a);
    if (!g || !b.event) return;
    // Just the handle is exchanged, so the group goes on recognising its event at the new address.
    g->m_generated.RemoveAt(g->m_generated.Find(a.event));
    g->AddGeneratedEvent(b.event);
  }
}
