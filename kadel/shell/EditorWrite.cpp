// Writing work data back into the song: one undoable edit that removes what the previous
// write added, rewrites the conductor as the preferences ask and inserts the converted events.
#include <cstring>
#include <vector>

#include "interfaces/MPGuids.h"
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelMessage.h"
#include "kadel/shell/KadelProc.h"
#include "kadel/shell/KadelProcView.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {

// Gives null when no manager was handed out, so callers must test the result.
CKadelEditorMgr* Mgr() {
  CKadelEditorMgr* mgr = nullptr;
  CKadelEditorUtil::GetEditorMgr(&mgr);
  return mgr;
}

// A task-memory wide copy of a Shift-JIS name; an empty string for none.
WCHAR* TaskName(const CString& name) {
  // The byte length is passed explicitly, so the conversion neither counts nor writes a
  // terminator. Four bytes holding two double-byte characters give `chars` 2 and room for three
  // wide characters, the last being the zero set below. The caller frees the copy with
  // CoTaskMemFree.
  const int bytes = name.GetLength();
  const LPCSTR src = name;
  const int chars = bytes > 0 ? MultiByteToWideChar(932, 0, src, bytes, nullptr, 0) : 0;
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc(sizeof(WCHAR) * static_cast<size_t>(chars + 1)));
  if (!out) return nullptr;
  if (chars > 0) MultiByteToWideChar(932, 0, src, bytes, out, chars);
  out[chars] = 0;
  return out;
}

// Passes every call on to the song and notes whether one that changes it was accepted: the
// song drops an edit's empty step, so only then is the newest step this write's own.
class ChangeWatch final : public IMPEventList {
 public:
  // Both pointers are borrowed, and the song gets no extra reference, so song and flag must
  // outlive the watcher.
  ChangeWatch(IMPEventList* song, bool* changed) : m_song(song), m_changed(changed) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // Asking for the event list or IUnknown returns the watcher, so edits made through that
    // pointer are still noted. Other interfaces come straight from the song and bypass it.
    if (riid == IID_IMPEventList || riid == IID_IUnknown) {
      *ppv = static_cast<IMPEventList*>(this);
      return S_OK;
    }
    return m_song->QueryInterface(riid, ppv);
  }
  // Lives on the writer's stack, for the write only.
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  // The constant count means a Release cannot destroy the stack object; equally, holding a
  // reference does not prolong its life.
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetFirst(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) override {
    return m_song->GetFirst(ids, level, record, next, filter);
  }
  STDMETHODIMP GetNext(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) override {
    return m_song->GetNext(ids, level, record, next, filter);
  }
  STDMETHODIMP GetPrev(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) override {
    return m_song->GetPrev(ids, level, record, next, filter);
  }
  STDMETHODIMP Get(MPOBJECTID* ids, int level, void* record, DWORD filter) override {
    return m_song->Get(ids, level, record, filter);
  }
  STDMETHODIMP Set(MPOBJECTID* ids, int level, const void* record, DWORD mask) override {
    return Note(m_song->Set(ids, level, record, mask));
  }
  STDMETHODIMP Insert(MPOBJECTID* ids, int level, const void* record) override {
    return Note(m_song->Insert(ids, level, record));
  }
  STDMETHODIMP Move(int level, MPOBJECTID* from, MPOBJECTID* to, int64_t time, _MPTIME_FORMAT format) override {
    return Note(m_song->Move(level, from, to, time, format));
  }
  STDMETHODIMP Reserved10() override { return m_song->Reserved10(); }
  STDMETHODIMP Delete(int level, MPOBJECTID* ids) override { return Note(m_song->Delete(level, ids)); }
  // Opening or closing an edit is not noted, since a step without an accepted change leaves
  // nothing of this write to take back.
  STDMETHODIMP BeginEdit(int mode, const WCHAR* undoName) override { return m_song->BeginEdit(mode, undoName); }
  STDMETHODIMP EndEdit(BOOL commit) override { return m_song->EndEdit(commit); }
  STDMETHODIMP Select(int level, int op, DWORD mask, MPOBJECTID* ids, DWORD r1, DWORD r2, DWORD r3, DWORD r4,
                      DWORD r5) override {
    return m_song->Select(level, op, mask, ids, r1, r2, r3, r4, r5);
  }
  STDMETHODIMP GetUndoName(WCHAR** name, BOOL redo) override { return m_song->GetUndoName(name, redo); }
  STDMETHODIMP Undo(BOOL redo) override { return m_song->Undo(redo); }

 private:
  HRESULT Note(HRESULT hr) {
    // The flag is only ever raised, so a later failed call cannot hide an earlier change, and two
    // watchers can share one flag.
    if (SUCCEEDED(hr)) *m_changed = true;
    return hr;
  }
  IMPEventList* m_song;
  bool* m_changed;
};

bool IsOurStep(IMPEventList* list) {
  WCHAR* name = nullptr;
  if (FAILED(list->GetUndoName(&name, FALSE)) || !name) return false;
  // The view merely borrows the text, so the comparison has to come before the memory is freed.
  const bool ours = std::u16string_view(name) == u"Phrasewise";
  CoTaskMemFree(name);
  return ours;
}

}  // namespace

void CKadelEditorUtil::SetOutTrkBlkID(POSITION trk, POSITION blk) {
  if (CKadelEditorMgr* mgr = Mgr()) {
    mgr->SetOutTrkID(trk);
    mgr->SetOutBlkID(blk);
  }
}

// Either pointer may be null; without a manager the requested positions come back as null.
void CKadelEditorUtil::GetOutTrkBlkID(POSITION* trk, POSITION* blk) {
  CKadelEditorMgr* mgr = Mgr();
  if (trk) *trk = mgr ? mgr->GetOutTrkID() : nullptr;
  if (blk) *blk = mgr ? mgr->GetOutBlkID() : nullptr;
}

// Returns 1 when no output block is on record, which is normal on a first write. The stored
// positions are left as they are, so the caller must replace or clear them afterwards.
int CKadelEditorUtil::DeleteOutBlk(IMPEventList* list) {
  CKadelEditorMgr* mgr = Mgr();
  if (!list || !mgr || !mgr->GetOutTrkID() || !mgr->GetOutBlkID()) return 1;
  MPOBJECTID ids{mgr->GetOutTrkID(), mgr->GetOutBlkID(), nullptr};
  return FAILED(list->Delete(MPLEVEL_BLOCK, &ids)) ? 1 : 0;
}

void CKadelEditorUtil::ClearOutEvntList() {
  if (CKadelEditorMgr* mgr = Mgr()) mgr->ClearOutEvntList();
}

void CKadelEditorUtil::AddOutEvnt(POSITION trk, POSITION blk, POSITION evnt) {
  if (CKadelEditorMgr* mgr = Mgr()) mgr->AddOutEvnt(trk, blk, evnt);
}

// Without a manager there is no recorded output, which counts as success.
int CKadelEditorUtil::DeleteOutEvnt(IMPEventList* list) {
  CKadelEditorMgr* mgr = Mgr();
  return mgr ? mgr->DeleteOutEvnt(list) : 0;
}

namespace {
// The processing facade's first run on a selection (a repeat replaces only its own output).
bool IsFirstRun(CKadelProcView* view) {
  CKadelProc* proc = view ? view->GetProc() : nullptr;
  return proc && proc->GetIsFirst();
}
}  // namespace

// Runs the whole write. A null `blk` asks for a new block on the given track; otherwise the events
// go into `blk` itself. The edit is opened first, the old output is removed, the tracks are
// converted, and the clean-up at the end runs whatever happened in between. Returns 0 only when
// everything was written.
int CKadelEditorUtil::ConvAllEvntRep(CKadelWrk* wrk, IMPEventList* song, IMPClientServices* services, CKadelPref* pref,
                                     CKadelPosList* selection, CKadelPosList* conductor, POSITION* trk, POSITION blk,
                                     int*) {
  CKadelEditorMgr* mgr = Mgr();
  CKadelProcView* view = GetView();
  if (!wrk || !song || !services || !pref || !selection || !conductor || !mgr || !view) return 1;
  CKadelWrkTrk* first = wrk->GetCount() > 0 ? wrk->GetTrkAt(0) : nullptr;
  SetPref(pref);

  // Starting at 1 makes a refused lock or a changed selection count as a write that did not
  // finish.
  int result = 1;
  // Set once the song accepted a change: before that the newest step is not this write's own.
  bool changed = false;
  ChangeWatch watch(song, &changed);
  IMPEventList* const list = &watch;
  // The manager deletes selected blocks and events through its own song pointer. Swapping in a
  // second watcher on the same flag makes those deletions count as changes too.
  IMPEventList* const mgrSong = mgr->GetCEditorPtr();
  ChangeWatch mgrWatch(mgrSong, &changed);
  if (mgrSong) mgr->SetCEditor(&mgrWatch);
  const HRESULT hr = mgr->CreateMpLock(1);
  if (FAILED(hr)) {
    zep::kadel::ShowMessage(zep::kadel::kMsgLockRefused, "", zep::kadel::kMessageWarning);
  } else if (view->GetSelChangeFlag() || view->GetDataChangeFlag()) {
    zep::kadel::ShowMessage(zep::kadel::kMsgDataChanged, "", zep::kadel::kMessageWarning);
  } else if (hr == S_OK) {
    // The body is a lambda so that an early return leaves only the body: closing the edit,
    // restoring the manager's pointer and the undo still follow.
    result = [&]() -> int {
      ClearPosList(conductor);
      if (const int r = LoadCondTrack(list, conductor)) return r;
      NewFirstBlkList();
      SetResetEvnt(1);
      int64_t firstTime = 0, lastTime = 0;
      GetWrkTimeRange(wrk, &firstTime, &lastTime);
      mgr->SetFirstEventTime(firstTime);
      mgr->SetLastEventTime(lastTime);
      POSITION outTrk = trk ? *trk : nullptr;
      POSITION outBlk = blk;
      // 1 records inserted events one by one, as the block also holds other material; 0 means the
      // block itself is the output and can later be deleted whole.
      int record = 1;
      if (!blk) {
        POSITION created = nullptr;
        const int made = CreateBlk(first, list, selection, outTrk, &created, firstTime, lastTime);
        if (made) return made;
        if (created) {
          mgr->SetEvntChBlkSel();
          // A first run's output takes the place of the selected blocks.
          if (IsFirstRun(view)) {
            if (const int r = mgr->DeleteSelectBlock()) {
              mgr->SetNonSelSelectBlock();
              // The old blocks could not be removed, so the new one must go. DeleteOutBlk finds
              // its target through the stored positions, which is why they are first pointed at
              // the new block.
              SetOutTrkBlkID(outTrk, created);
              DeleteOutBlk(list);
              ClearOutEvntList();
              return r;
            }
          }
          // What the previous write made goes; the new block takes its place.
          DeleteOutBlk(list);
          // The positions may change only now: DeleteOutBlk has just used the old ones to find the
          // previous block.
          SetOutTrkBlkID(outTrk, created);
          ClearOutEvntList();
          outBlk = created;
          record = 0;
        }
      }
      if (record) {
        mgr->SetEvntChEvntSel();
        if (IsFirstRun(view)) {
          if (const int r = mgr->DeleteSelectEvent()) return r;
          // A block taken whole is written back into itself: what it held goes first, or the
          // result would stand beside the notes it replaces.
          if (const int r = mgr->DeleteSelectBlockEvents()) return r;
        }
        // The recorded events must be deleted before the list is cleared, as that list is what
        // tells them apart from the rest of the block.
        if (const int r = DeleteOutEvnt(list)) return r;
        ClearOutEvntList();
        // With no output block on record, a later write cannot delete the block written into here,
        // which was not created by this write.
        SetOutTrkBlkID(nullptr, nullptr);
      }
      const int r = ConvTrkRep(wrk, list, services, selection, outTrk, outBlk, record);
      if (r == 0) SetResetEvnt(0);
      return r;
    }();
  }
  // Only an edit this write opened is taken back; one held before it is not ours to undo.
  const bool opened = SUCCEEDED(hr);
  // Closing the edit comes before the undo below, so that this write's changes stand as the newest
  // step.
  mgr->DeleteMpLock();
  // `mgrWatch` dies with this function, so the manager must get its real pointer back or it would
  // be left with a dangling one.
  if (mgrSong) mgr->SetCEditor(mgrSong);
  DeleteFirstBlkList();
  // A write that did not finish takes its own step back, so the song is as it was.
  if (result != 0 && opened && changed && IsOurStep(list)) {
    list->Undo(FALSE);
    // Positions from before the undo may no longer name the same objects.
    SetOutTrkBlkID(nullptr, nullptr);
    ClearOutEvntList();
  }
  return result;
}

// Writes the first block of each work track. Track 0 goes to the song's conductor, once; the
// others all go to the same `outTrk` and `outBlk`, with channels kept per event. An empty work is
// a success with nothing written.
int CKadelEditorUtil::ConvTrkRep(CKadelWrk* wrk, IMPEventList* list, IMPClientServices* services,
                                 CKadelPosList* positions, POSITION outTrk, POSITION outBlk, int record) {
  CKadelEditorMgr* mgr = Mgr();
  if (!wrk || !list || !services || !positions || !mgr) return 1;
  if (wrk->GetCount() == 0) return 0;
  InitMeasTempoInfo();
  CKadelProcView* view = GetView();
  int progress = 30;
  bool condPending = true;
  POSITION hostCond = GetTrkID(list, 0);
  for (POSITION tp = wrk->GetHeadPos(); tp;) {
    CKadelWrkTrk* t = wrk->GetNext(tp);
    CKadelWrkBlk* b = t->GetCount() > 0 ? t->GetBlkAt(0) : nullptr;
    if (!b) continue;
    if (t->GetTrkNo() == 0 && condPending) {
      if (!hostCond) continue;
      mgr->SetIsMaster(1);
      mgr->SetIsMeas(0);
      mgr->SetIsTempo(0);
      // Mode 0 leaves the song's conductor untouched.
      const int mode = IsOutCondTrack();
      if (mode != 0) {
        SetCondModes(mode, mode);
        t->SetMidiTrkNo(0);
        // The steps stop at the first error, and the old conductor content is cleared before the
        // new is written, so the two do not mix.
        int r = CheckBlk(t, list, hostCond);
        if (!r) r = ClearBlk(list, hostCond);
        if (!r) r = ConvBlk(t, list, 0, 0, 0);
        if (r) {
          SetCondModes(3, 3);
          return r;
        }
      }
      // The modes go back to 3 here as on the error path, so a conductor setting does not leak
      // into later conversions.
      SetCondModes(3, 3);
      condPending = false;
      continue;
    }
    if (!outTrk) continue;
    const DWORD port = t->GetPort();
    mgr->SetIsMaster(0);
    MPOBJECTID ids{outTrk, nullptr, nullptr};
    _MPTRACKINFO rec{};
    if (FAILED(list->Get(&ids, MPLEVEL_TRACK, &rec, 2))) return 1;
    FreeMemTrk(rec);
    t->SetMidiTrkNo(0);
    // The output track may carry events of several channels, so no channel is forced on it.
    rec.channel = 0xFFFFFFFF;
    // 0xFFFFFFFF means the work track names no port, and the song track keeps its own.
    if (port != 0xFFFFFFFF) rec.port = GetPortIDFromPort(services, port);
    // Tracks with this bit set are passed over when the voice set-up is gathered, so the output
    // track must not keep it.
    rec.flags &= ~2u;
    if (FAILED(list->Set(&ids, MPLEVEL_TRACK, &rec, 0x2030))) return 1;
    b->SetMidiBlkNo(t->GetTrkNo());
    if (const int r = ConvEvnt(b, list, outTrk, outBlk, record)) return r;
    // The bar climbs from 40 to 100 and then starts again at 50, since the number of tracks is not
    // used to scale it.
    progress += 10;
    if (progress > 100) progress = 50;
    if (view) view->SetPos(progress);
  }
  return 0;
}

// Converts and inserts one work block's events. The first error ends it at once; events inserted
// until then stay in the song, and the caller's undo takes them back.
int CKadelEditorUtil::ConvEvnt(CKadelWrkBlk* blk, IMPEventList* list, POSITION trk, POSITION hostBlk, int record) {
  if (!blk || !list || !trk || !hostBlk) return 1;
  CKadelWrkTrk* owner = blk->GetOwner();
  if (!owner) return 0;
  const DWORD ch = owner->GetOrigCh(), port = owner->GetOrigPort();
  CKadelProcView* view = GetView();
  // Counted in tenths of the shown value: the first event shows 51, the display rises to 90 and
  // then drops back to 50.
  int counter = 500;
  CKadelEvntList* events = blk->GetEvntList();
  for (POSITION p = events->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = events->GetNext(p);
    // The reader never takes note-offs; one that a rule left behind is not written.
    if (e->GetStatus() == 0x80) continue;
    tagMPEVENT rec{};
    int insert = 0;
    if (const int r = preproConvEvnt(blk, e, trk, hostBlk, &rec, ch, port, &insert)) return r;
    counter += 10;
    if (counter > 900) counter = 500;
    if (view) view->SetPos(counter / 10);
    // The conversion may succeed without wanting an event written; the record is still released
    // below in that case.
    if (insert == 1) {
      MPOBJECTID ids{trk, hostBlk, nullptr};
      const HRESULT hr = list->Insert(&ids, MPLEVEL_EVENT, &rec);
      if (FAILED(hr)) {
        FreeMemEvnt(rec);
        return 1;
      }
      // Insert has put the new event's position into `ids`. It is kept only when writing into an
      // existing block, so the next run can delete just these events.
      if (record == 1) AddOutEvnt(trk, hostBlk, ids.event);
    }
    // The record's memory remains this function's after the insertion, so it is freed on both
    // paths.
    FreeMemEvnt(rec);
  }
  return 0;
}

// Inserts one song block per work block, each spanning `first` to `last`. `newBlk` ends up with
// the last one created, or null when the work track has no blocks.
int CKadelEditorUtil::CreateBlk(CKadelWrkTrk* wrkTrk, IMPEventList* list, CKadelPosList* positions, POSITION trk,
                                POSITION* newBlk, int64_t first, int64_t last) {
  CKadelEditorMgr* mgr = Mgr();
  if (!wrkTrk || !list || !positions || !trk || !newBlk || !mgr || mgr->GetClientBeatMul() == 0) return 1;
  // Converts work time to song ticks: with a multiplier of 4, a start of 480 becomes 1920. Zero is
  // refused above, as it would collapse the block to nothing.
  const LONG mul = mgr->GetClientBeatMul();
  *newBlk = nullptr;
  for (POSITION bp = wrkTrk->GetHeadPos(); bp;) {
    CKadelWrkBlk* b = wrkTrk->GetNext(bp);
    _MPBLOCKINFO rec{};
    rec.type = 2;
    rec.start = first * mul;
    rec.end = last * mul;
    rec.format = MPTIME_TICKS;
    rec.name = TaskName(b->GetBlkName());
    MPOBJECTID ids{trk, *newBlk, nullptr};
    const HRESULT hr = list->Insert(&ids, MPLEVEL_BLOCK, &rec);
    // The name is released before the result is tested, so a failed insertion does not leak it.
    CoTaskMemFree(rec.name);
    if (FAILED(hr)) return 1;
    *newBlk = ids.block;
    positions->AddTail(new CKadelPos(trk, ids.block, nullptr));
  }
  return 0;
}

// Finds the first track that holds no blocks and whose drum or non-drum kind fits `ch`. The
// outputs are preset to null and -1, so they are valid even when 1 is returned for no match.
int CKadelEditorUtil::GetEmptyTrk(IMPEventList* list, DWORD ch, POSITION* trk, int* trkNo) {
  if (trk) *trk = nullptr;
  if (trkNo) *trkNo = -1;
  if (!list) return 1;
  MPOBJECTID ids{};
  POSITION next = nullptr;
  _MPTRACKINFO t{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_TRACK, &t, &next, MPFILTER_ALLTYPES))) return 1;
  const bool drums = (ch & 0x0F) == 0x0A;
  while (ids.track) {
    FreeMemTrk(t);
    const bool drumTrack = (t.channel & 0x0F) == 9;
    // Index 0 is skipped, as that place belongs to the conductor.
    if (t.index != 0 && GetBlkNum(list, ids.track) < 1 && drums == drumTrack) {
      // This search can alter the song: a fitting track of another type is turned into type 2
      // before it is returned.
      if (t.type != 2) {
        t.type = 2;
        if (FAILED(list->Set(&ids, MPLEVEL_TRACK, &t, 1))) return 1;
      }
      if (trk) *trk = ids.track;
      if (trkNo) *trkNo = static_cast<int>(t.index);
      return 0;
    }
    if (!next || FAILED(list->GetNext(&ids, MPLEVEL_TRACK, &t, &next, MPFILTER_ALLTYPES))) break;
  }
  return 1;
}

// Looks for a port and channel that `used` does not report as taken. `port` holds the preferred
// port on entry; both outputs stay unchanged when 0 is returned.
int CKadelEditorUtil::FindFreePair(int portCount, DWORD* port, DWORD* ch, const std::function<bool(DWORD, DWORD)>& used) {
  if (!port || !ch) return 0;
  auto onPort = [&](DWORD p) {
    for (DWORD c = 0; c < 16; ++c) {
      // Channel 9 is passed over even when free, so at most 15 channels per port are offered.
      if (c == 9 || used(p, c)) continue;
      *port = p;
      *ch = c;
      return true;
    }
    return false;
  };
  const DWORD wanted = *port;
  // The preferred port is tried first, even if it lies beyond `portCount`. The others follow in
  // rising order: with three ports and port 1 full, port 0 is tried and then port 2.
  if (onPort(wanted)) return 1;
  for (int p = 0; p < portCount; ++p)
    if (static_cast<DWORD>(p) != wanted && onPort(static_cast<DWORD>(p))) return 1;
  return 0;
}
