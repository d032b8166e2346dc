// Rewriting the song's conductor track from the conductor work track: the meter and tempo at
// the song start are replaced in place, the other conductor events deleted and written anew
// as the conductor modes ask.
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelUtil.h"
#include "platform/com/Com.h"

namespace {

// Scans, clears and refills the conductor track in the host's event list. CheckEvnt records the
// positions of a meter and a tempo at song time zero in the manager, DeleteEvnt spares those
// events while it clears a block, and ConvBlk with ConvEvnt writes the work events back. The
// recorded positions are the state these steps share, so InitMeasTempoInfo must reset them before
// a fresh scan, and an event is spared only if the scan came before the deletion. LoadCondTrack
// and StoreCondTrack take a block's events out and put them back around such a clearing.
int g_outMode = 3;
// Read while writing, in ConvEvnt: 1 leaves tempos out, 2 leaves out everything but tempos, other
// values let both through. The output mode above is read by DeleteEvnt instead.
int g_filterMode = 3;

CKadelEditorMgr* Mgr() {
  CKadelEditorMgr* mgr = nullptr;
  CKadelEditorUtil::GetEditorMgr(&mgr);
  return mgr;
}

// Gives 0 for anything but a meta event with data. A meta event of type 0 gives 0 too, so
// DeleteEvnt treats it like a non-meta event.
BYTE MetaType(const tagMPEVENT& e) {
  return e.kind == MPEVENT_META && e.data && e.length ? e.data[0] : 0;
}

// Calls f(block position, block start in work ticks) for the blocks of a track (normal and
// link) until f returns non-zero, which becomes the result; 1 when the walk fails.
template <class F>
int ForCondBlocks(IMPEventList* list, POSITION trk, F f) {
  MPOBJECTID ids{trk, nullptr, nullptr};
  POSITION next = nullptr;
  _MPBLOCKINFO b{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_BLOCK, &b, &next, 6))) return 1;
  for (int index = 0; ids.block; ++index) {
    CKadelEditorUtil::FreeMemBlk(b);
    int64_t start = 0;
    if (!CKadelEditorUtil::TimeConvert(b.start, b.format, 0, &start, MPTIME_TICKS, 0)) return 1;
    // A negative answer ends the walk early but counts as success; a positive one ends it as a
    // failure. Callbacks use -1 once the work track has no block for this index.
    if (const int r = f(ids.block, start, index)) return r < 0 ? 0 : r;
    if (!next) break;
    if (FAILED(list->GetNext(&ids, MPLEVEL_BLOCK, &b, &next, 6))) return 1;
  }
  return 0;
}

}  // namespace

void CKadelEditorUtil::SetCondModes(int output, int filter) {
  g_outMode = output;
  g_filterMode = filter;
}
int CKadelEditorUtil::GetCondOutMode() { return g_outMode; }
int CKadelEditorUtil::GetCondFilterMode() { return g_filterMode; }

// Clears the flags together with the positions, because CheckEvnt passes over a meter whose flag
// is still set and InitMeasTempo goes by the positions alone.
void CKadelEditorUtil::InitMeasTempoInfo() {
  CKadelEditorMgr* mgr = Mgr();
  if (!mgr) return;
  mgr->SetIsMeas(0);
  mgr->SetMeasTrk(nullptr);
  mgr->SetMeasBlk(nullptr);
  mgr->SetMeasEvnt(nullptr);
  mgr->SetIsTempo(0);
  mgr->SetTempoTrk(nullptr);
  mgr->SetTempoBlk(nullptr);
  mgr->SetTempoEvnt(nullptr);
}

// Looks for the meter and tempo at song time 0, with blockStart in work ticks. Of several meters
// the first is recorded. What was found stays recorded even if the walk breaks off and 1 is
// returned.
int CKadelEditorUtil::CheckEvnt(IMPEventList* list, POSITION trk, POSITION blk, int64_t blockStart) {
  CKadelEditorMgr* mgr = Mgr();
  if (!list || !trk || !blk || !mgr) return 1;
  MPOBJECTID ids{trk, blk, nullptr};
  POSITION next = nullptr;
  tagMPEVENT e{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return 1;
  int result = 0;
  while (ids.event) {
    int64_t t = 0;
    if (!TimeConvert(e.time, e.format, 0, &t, MPTIME_TICKS, 0)) {
      result = 1;
      FreeMemEvnt(e);
      break;
    }
    const int64_t at = blockStart + t;
    // Stopping here relies on the list handing out events in time order. Events before time 0 are
    // passed over.
    if (at > 0) {
      FreeMemEvnt(e);
      break;
    }
    if (at == 0) {
      const BYTE type = MetaType(e);
      if (type == 0x58 && !mgr->GetIsMeas()) {
        mgr->SetIsMeas(1);
        mgr->SetMeasTrk(trk);
        mgr->SetMeasBlk(blk);
        mgr->SetMeasEvnt(ids.event);
      } else if (type == 0x51 && !mgr->GetIsTempo()) {
        // The last tempo at the start is the one kept.
        mgr->SetTempoTrk(trk);
        mgr->SetTempoBlk(blk);
        mgr->SetTempoEvnt(ids.event);
      }
    }
    FreeMemEvnt(e);
    if (!next) break;
    if (FAILED(list->GetNext(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) {
      result = 1;
      break;
    }
  }
  // The flag is raised after the loop, so that a later tempo at time 0 in this block can still
  // replace an earlier one. Once it is up, a scan of a further block leaves the recorded tempo
  // alone.
  if (mgr->GetTempoTrk() && mgr->GetTempoBlk() && mgr->GetTempoEvnt()) mgr->SetIsTempo(1);
  return result;
}

int CKadelEditorUtil::CheckBlk(CKadelWrkTrk* wrkTrk, IMPEventList* list, POSITION trk) {
  if (!wrkTrk || !list || !trk) return 1;
  return ForCondBlocks(list, trk, [&](POSITION blk, int64_t start, int index) {
    // Only as many host blocks are scanned as the work track has blocks.
    if (index >= wrkTrk->GetCount()) return -1;
    return CheckEvnt(list, trk, blk, start);
  });
}

// Clears one block as the output mode asks: 1 removes everything but tempos, 2 tempos, 3 both. At
// time 0 of the block the rules differ, and non-meta events there go in any mode. An error in the
// middle returns 1 with the earlier deletions done.
int CKadelEditorUtil::DeleteEvnt(IMPEventList* list, POSITION trk, POSITION blk) {
  CKadelEditorMgr* mgr = Mgr();
  if (!list || !trk || !blk || !mgr) return 1;
  const int mode = g_outMode;
  MPOBJECTID ids{trk, blk, nullptr};
  POSITION next = nullptr;
  tagMPEVENT e{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return 1;
  while (ids.event) {
    const POSITION at = ids.event;
    // The recorded events must survive whatever the mode, since ConvEvnt, StoreCondTrack and
    // InitMeasTempo later write into them by position.
    const bool kept = (mgr->GetIsMeas() && at == mgr->GetMeasEvnt()) || (mgr->GetIsTempo() && at == mgr->GetTempoEvnt());
    int64_t t = 0;
    if (!TimeConvert(e.time, e.format, 0, &t, MPTIME_TICKS, 0)) {
      FreeMemEvnt(e);
      return 1;
    }
    const BYTE type = MetaType(e);
    bool erase = false;
    if (kept) {
    } else if (t != 0) {
      erase = mode == 3 || (mode == 1 && type != 0x51) || (mode == 2 && type == 0x51);
    } else if (type != 0) {
      if (type == 0x51) {
        // Without a recorded tempo a tempo at time 0 is left standing, so the song start is not
        // stripped of the one it has.
        if ((mode == 2 || mode == 3) && mgr->GetIsTempo()) {
          // The song keeps a tempo at its start that it is asked to delete: move it off the
          // start first, so that only the recorded tempo stays there.
          e.time = 1;
          e.format = MPTIME_TICKS;
          if (FAILED(list->Set(&ids, MPLEVEL_EVENT, &e, 0xFFFF))) {
            FreeMemEvnt(e);
            return 1;
          }
          erase = true;
        }
      } else {
        erase = mode != 2;
      }
    } else {
      erase = true;
    }
    FreeMemEvnt(e);
    if (erase) {
      // The deletion gets its own copy of the ids, and the next position was fetched beforehand,
      // so the walk can go on after the event is gone.
      MPOBJECTID del{trk, blk, at};
      list->Delete(MPLEVEL_EVENT, &del);
    }
    if (!next) break;
    if (FAILED(list->GetNext(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return 1;
  }
  return 0;
}

int CKadelEditorUtil::ClearBlk(IMPEventList* list, POSITION trk) {
  if (!list || !trk) return 1;
  return ForCondBlocks(list, trk, [&](POSITION blk, int64_t, int) { return DeleteEvnt(list, trk, blk); });
}

// Writes the events of one work block into host block blkNo of track trkNo. The first event that
// cannot be converted or is refused by the song ends the work with 1; those written before it
// stay.
int CKadelEditorUtil::ConvEvnt(CKadelWrkBlk* blk, IMPEventList* list, int trkNo, int blkNo) {
  CKadelEditorMgr* mgr = Mgr();
  if (!blk || !list || !mgr) return 1;
  CKadelWrkTrk* owner = blk->GetOwner();
  // The original pair is passed on as the source that Readdress compares with the address in the
  // data.
  const DWORD ch = owner ? owner->GetOrigCh() : 0, port = owner ? owner->GetOrigPort() : 0;
  CKadelEvntList* events = blk->GetEvntList();
  for (POSITION p = events->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = events->GetNext(p);
    POSITION hostTrk = GetTrkID(list, trkNo);
    POSITION hostBlk = GetBlkID(list, hostTrk, blkNo);
    if (!hostTrk || !hostBlk) continue;
    const bool tempo = e->GetStatus() == 0xFF && e->GetMetaType() == 0x51;
    if ((g_filterMode == 1 && tempo) || (g_filterMode == 2 && !tempo)) continue;
    // Note-offs have no entry in KindOf, so preproConvEvnt would fail on one and end the whole
    // block.
    if (e->GetStatus() == 0x80) continue;
    tagMPEVENT rec{};
    int insert = 0;
    if (const int r = preproConvEvnt(blk, e, hostTrk, hostBlk, &rec, ch, port, &insert)) return r;
    HRESULT hr = S_OK;
    // Only on the master, and only for meta events at time 0, are the recorded events overwritten.
    // That happens whatever the insert flag says; the flag decides for the remaining events.
    const bool start = mgr->GetIsMaster() && e->GetTime() == 0 && e->GetStatus() == 0xFF;
    if (start && e->GetMetaType() == 0x58 && mgr->GetIsMeas()) {
      MPOBJECTID ids{mgr->GetMeasTrk(), mgr->GetMeasBlk(), mgr->GetMeasEvnt()};
      hr = list->Set(&ids, MPLEVEL_EVENT, &rec, 0xFFFF);
    } else if (start && tempo && mgr->GetIsTempo()) {
      MPOBJECTID ids{mgr->GetTempoTrk(), mgr->GetTempoBlk(), mgr->GetTempoEvnt()};
      hr = list->Set(&ids, MPLEVEL_EVENT, &rec, 0xFFFF);
    } else if (insert == 1) {
      MPOBJECTID ids{hostTrk, hostBlk, nullptr};
      hr = list->Insert(&ids, MPLEVEL_EVENT, &rec);
    }
    // Released before the result is tested, so that a refused record does not leak its data.
    FreeMemEvnt(rec);
    if (FAILED(hr)) return 1;
  }
  return 0;
}

// Pairs blocks by index: host block 0 takes work block 0, and so on. With three host blocks and
// two work blocks the walk stops at index 2 and still returns 0; surplus work blocks are not
// written.
int CKadelEditorUtil::ConvBlk(CKadelWrkTrk* wrkTrk, IMPEventList* list, int trkNo, int, int) {
  if (!wrkTrk || !list) return 1;
  POSITION trk = GetTrkID(list, trkNo);
  if (!trk) return 1;
  return ForCondBlocks(list, trk, [&](POSITION, int64_t, int index) {
    CKadelWrkBlk* b = index < wrkTrk->GetCount() ? wrkTrk->GetBlkAt(index) : nullptr;
    if (!b) return -1;
    b->SetMidiBlkNo(static_cast<DWORD>(index));
    return ConvEvnt(b, list, trkNo, index);
  });
}

// Appends an entry for each event of the conductor's first block without emptying the list first.
// The entries belong to the caller, who can delete them with ClearPosList. This has to run before
// ClearCondTrack, or there is little left to store.
int CKadelEditorUtil::LoadCondTrack(IMPEventList* list, CKadelPosList* out) {
  if (!list || !out) return 1;
  POSITION trk = GetTrkID(list, 0);
  POSITION blk = GetBlkID(list, trk, 0);
  if (!trk || !blk) return 1;
  MPOBJECTID ids{trk, blk, nullptr};
  POSITION next = nullptr;
  tagMPEVENT e{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return 1;
  while (ids.event) {
    auto* pos = new CKadelPos(trk, blk, ids.event);
    pos->Set(&e);
    out->AddTail(pos);
    FreeMemEvnt(e);
    if (!next) break;
    if (FAILED(list->GetNext(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return 1;
  }
  return 0;
}

namespace {

// The conductor's first block and its start in work ticks; false when there is none.
bool CondFirstBlock(IMPEventList* list, POSITION* trk, POSITION* blk, int64_t* start) {
  *trk = CKadelEditorUtil::GetTrkID(list, 0);
  if (!*trk) return false;
  MPOBJECTID ids{*trk, nullptr, nullptr};
  POSITION next = nullptr;
  _MPBLOCKINFO b{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_BLOCK, &b, &next, 2)) || !ids.block) return false;
  CKadelEditorUtil::FreeMemBlk(b);
  *blk = ids.block;
  // By now *blk is set, so a caller that gets false can tell a failed time conversion (block
  // present) from a missing block. DeleteTrk depends on this.
  return CKadelEditorUtil::TimeConvert(b.start, b.format, 0, start, MPTIME_TICKS, 0) != 0;
}

// Replaces the event at (trk, blk, evnt) by one of the same time with the given meta data;
// false when the event cannot be read, else the song's answer to the replacement in *hr.
bool ReplaceMeta(IMPEventList* list, POSITION trk, POSITION blk, POSITION evnt, BYTE type, const BYTE* data,
                 DWORD length, HRESULT* hr) {
  MPOBJECTID ids{trk, blk, evnt};
  tagMPEVENT e{};
  if (FAILED(list->Get(&ids, MPLEVEL_EVENT, &e, 0))) return false;
  // The old data goes while e.kind still describes it. The time and format read from the song stay
  // in the record and carry over to the new event.
  CKadelEditorUtil::FreeMemEvnt(e);
  e.kind = MPEVENT_META;
  CKadelUtil::SetMeta(&e, type, length, data);
  *hr = list->Set(&ids, MPLEVEL_EVENT, &e, 0xFFFF);
  CKadelEditorUtil::FreeMemEvnt(e);
  return true;
}

}  // namespace

// Puts back what LoadCondTrack took. The first meter and the first tempo overwrite the recorded
// events, and later ones are inserted, so ClearCondTrack must have recorded the positions before.
// The list and its entries remain the caller's.
int CKadelEditorUtil::StoreCondTrack(IMPEventList* list, CKadelPosList* stored) {
  CKadelEditorMgr* mgr = Mgr();
  if (!list || !stored || !mgr) return 1;
  POSITION trk = GetTrkID(list, 0);
  POSITION blk = GetBlkID(list, trk, 0);
  if (!trk || !blk) return 1;
  bool meterDone = false, tempoDone = false;
  for (POSITION p = stored->GetHeadPosition(); p;) {
    tagMPEVENT* rec = nullptr;
    stored->GetNext(p)->Get(&rec);
    if (!rec) continue;
    const BYTE type = MetaType(*rec);
    // A record the song refuses is passed over; the others are put back all the same.
    if (type == 0x58 && !meterDone) {
      meterDone = true;
      MPOBJECTID ids{mgr->GetMeasTrk(), mgr->GetMeasBlk(), mgr->GetMeasEvnt()};
      list->Set(&ids, MPLEVEL_EVENT, rec, 0xFFFF);
    } else if (type == 0x51 && !tempoDone) {
      tempoDone = true;
      MPOBJECTID ids{mgr->GetTempoTrk(), mgr->GetTempoBlk(), mgr->GetTempoEvnt()};
      list->Set(&ids, MPLEVEL_EVENT, rec, 0xFFFF);
    } else {
      MPOBJECTID ids{trk, blk, nullptr};
      list->Insert(&ids, MPLEVEL_EVENT, rec);
    }
  }
  return 0;
}

int CKadelEditorUtil::ClearCondTrack(IMPEventList* list) {
  if (!list) return 1;
  POSITION trk = nullptr, blk = nullptr;
  int64_t start = 0;
  if (!CondFirstBlock(list, &trk, &blk, &start)) return 1;
  // A position left from an earlier scan would make CheckEvnt skip the present meter, and
  // DeleteEvnt would then not spare it.
  InitMeasTempoInfo();
  if (const int r = CheckEvnt(list, trk, blk, start)) return r;
  return DeleteEvnt(list, trk, blk);
}

// Resets the recorded meter to 4/4 and the recorded tempo to 120. The answer is 0 if either was
// reset, so a tempo refused after a good meter still gives 0, and 1 if nothing was recorded. A
// meter that cannot be read ends the call before the tempo is tried.
int CKadelEditorUtil::InitMeasTempo(IMPEventList* list) {
  CKadelEditorMgr* mgr = Mgr();
  if (!list || !mgr) return 1;
  int result = 1;
  if (mgr->GetMeasTrk() && mgr->GetMeasBlk() && mgr->GetMeasEvnt()) {
    BYTE beat[4] = {};
    CKadelUtil::SetBeat(beat, 4, 4, 480);
    // The meter counts as reset once its event was read, whatever the song answers.
    HRESULT hr = S_OK;
    if (!ReplaceMeta(list, mgr->GetMeasTrk(), mgr->GetMeasBlk(), mgr->GetMeasEvnt(), 0x58, beat, 4, &hr)) return 1;
    result = 0;
  }
  if (mgr->GetTempoTrk() && mgr->GetTempoBlk() && mgr->GetTempoEvnt()) {
    BYTE tempo[3] = {};
    CKadelUtil::SetTempo(tempo, 480, 120);
    HRESULT hr = E_FAIL;
    if (ReplaceMeta(list, mgr->GetTempoTrk(), mgr->GetTempoBlk(), mgr->GetTempoEvnt(), 0x51, tempo, 3, &hr) &&
        SUCCEEDED(hr))
      result = 0;
  }
  return result;
}

// Removes the blocks of a track one by one. A failure returns 1 with the earlier blocks already
// gone.
int CKadelEditorUtil::DeleteBlk(IMPEventList* list, POSITION trk) {
  if (!list || !trk) return 1;
  MPOBJECTID ids{trk, nullptr, nullptr};
  POSITION next = nullptr;
  _MPBLOCKINFO b{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_BLOCK, &b, &next, 6))) return 1;
  while (ids.block) {
    FreeMemBlk(b);
    MPOBJECTID del = ids;
    if (FAILED(list->Delete(MPLEVEL_BLOCK, &del))) return 1;
    if (!next) break;
    if (FAILED(list->GetNext(&ids, MPLEVEL_BLOCK, &b, &next, 6))) return 1;
  }
  return 0;
}

// Empties the song but keeps its tracks: track 0 loses events as the output mode asks and keeps
// its blocks, the others lose their blocks. Afterwards the start is scanned again and reset to the
// default meter and tempo.
int CKadelEditorUtil::DeleteTrk(IMPEventList* list) {
  if (!list) return 1;
  // With nothing recorded, DeleteEvnt spares no event by position but leaves tempos at a block's
  // time 0 standing. The scan at the end can then find one for InitMeasTempo to reset.
  InitMeasTempoInfo();
  MPOBJECTID ids{};
  POSITION next = nullptr;
  _MPTRACKINFO t{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_TRACK, &t, &next, 2))) return 1;
  while (ids.track) {
    FreeMemTrk(t);
    if (t.index != 0) DeleteBlk(list, ids.track);
    else ClearBlk(list, ids.track);
    if (!next) break;
    if (FAILED(list->GetNext(&ids, MPLEVEL_TRACK, &t, &next, 2))) return 1;
  }
  POSITION trk = nullptr, blk = nullptr;
  int64_t start = 0;
  if (!GetTrkID(list, 0)) return 0;
  // A conductor without a block has nothing to reset and counts as success; a block whose start
  // cannot be converted is a failure.
  if (!CondFirstBlock(list, &trk, &blk, &start)) return blk ? 1 : 0;
  CheckEvnt(list, trk, blk, start);
  InitMeasTempo(list);
  return 0;
}

int CKadelEditorUtil::DeleteAll(IMPEventList* list) { return DeleteTrk(list); }
