/*
 * Prepares the output work data and passes it on to the song's event list, keeping track of
 * positions in lists of its own. EditToWrk changes the work data in place, so a later
 * ConvToCEditorRep writes the moved events. The lock class ties a song edit to a scope: its
 * constructor opens the edit and its destructor ends it.
 */
#include "kadel/shell/KadelTransMgr.h"

#include <cstring>

#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelMessage.h"
#include "kadel/work/KadelWrkUtil.h"
#include "platform/com/Com.h"

namespace {
// 32802, the undo step's name.
constexpr char16_t kUndoName[] = u"Phrasewise";
// 32805: Phrasewise　メッセージ

template <class T>
int Yield(T* value, T** out) {
  // A null `out` is allowed and still yields 1.
  if (out) *out = value;
  return 1;
}
}  // namespace

CKadelTransMgr::CKadelTransMgr(CKadelWrk* midWork, IMPEventList* list, IMPClientServices* services, CKadelPref* pref)
    : m_midWork(midWork), m_list(list), m_services(services), m_pref(pref), m_pos(10), m_outPos(10), m_condPos(10) {}

CKadelTransMgr::~CKadelTransMgr() {
  ClearPosList(&m_pos);
  ClearPosList(&m_outPos);
  ClearPosList(&m_condPos);
}

int CKadelTransMgr::GetClientServices(IMPClientServices** out) const { return Yield(m_services, out); }
int CKadelTransMgr::GetCEditor(IMPEventList** out) const { return Yield(m_list, out); }
int CKadelTransMgr::GetPref(CKadelPref** out) const { return Yield(m_pref, out); }
int CKadelTransMgr::GetPosList(CKadelPosList** out) { return Yield(&m_pos, out); }
int CKadelTransMgr::GetOutPosList(CKadelPosList** out) { return Yield(&m_outPos, out); }

int CKadelTransMgr::SetTrkSolo(DWORD trkNo, int on) {
  return m_list ? CKadelEditorUtil::SetTrkSolo(m_list, static_cast<int>(trkNo), on) : 1;
}

int CKadelTransMgr::SetTrkMute(DWORD trkNo, int on) {
  return m_list ? CKadelEditorUtil::SetTrkMute(m_list, static_cast<int>(trkNo), on) : 1;
}

void CKadelTransMgr::ClearPosList(CKadelPosList* list) { CKadelEditorUtil::ClearPosList(list); }
void CKadelTransMgr::CopyPosList(CKadelPosList* list) { CKadelEditorUtil::CopyPosList(list, &m_pos); }

// Drops the first entry that matches both positions. No match also returns 0; 1 means only that a
// position was null.
int CKadelTransMgr::DelOutPos(POSITION trk, POSITION blk) {
  if (!trk || !blk) return 1;
  for (POSITION p = m_outPos.GetHeadPosition(); p;) {
    POSITION here = p;
    CKadelPos* pos = m_outPos.GetNext(p);
    if (pos->GetTrk() == trk && pos->GetBlk() == blk) {
      m_outPos.RemoveAt(here);
      delete pos;
      break;
    }
  }
  return 0;
}

void CKadelTransMgr::Clear() {
  // Without an event list the position lists are kept; the destructor clears them regardless.
  if (!m_list) return;
  ClearPosList(&m_pos);
  ClearPosList(&m_outPos);
  ClearPosList(&m_condPos);
}

int CKadelTransMgr::ConvToCEditorRep(POSITION* ids, POSITION block, int* out) {
  // The preferences are not checked here and are passed on even when null.
  if (!m_midWork || !m_list || !m_services) return 1;
  return CKadelEditorUtil::ConvAllEvntRep(m_midWork, m_list, m_services, m_pref, &m_outPos, &m_condPos, ids, block,
                                          out);
}

int CKadelTransMgr::EditToWrk() {
  if (!m_midWork) return 0;
  for (POSITION p = m_midWork->GetHeadPos(); p;) {
    CKadelWrkTrk* t = m_midWork->GetNext(p);
    if (t->GetTrkNo() == 0) continue;
    if (const int r = EditToWrkTrk(t)) return r;
  }
  return 0;
}

int CKadelTransMgr::EditToWrkTrk(CKadelWrkTrk* trk) {
  if (!trk) return 0;
  for (POSITION p = trk->GetHeadPos(); p;)
    if (CKadelWrkBlk* b = trk->GetNext(p))
      if (const int r = EditToWrkBlk(b)) return r;
  return 0;
}

int CKadelTransMgr::EditToWrkBlk(CKadelWrkBlk* blk) {
  if (!blk) return 0;
  CKadelEvntList* list = blk->GetEvntList();
  CKadelEvntList notes;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if ((e->GetStatus() & 0xF0) == 0x90) notes.AddTail(e);
  }
  // The events to move are gathered first: moving one while walking would revisit it.
  CKadelEvntList moves;
  // Walks events and note-ons together, which needs the block sorted by time. On equal times only
  // the event side advances, so a controller and a pitch bend both at 480 are matched with the
  // same note-on at 480.
  POSITION ep = list->GetHeadPosition(), np = notes.GetHeadPosition();
  while (ep && np) {
    CKadelWrkEvnt* e = list->GetAt(ep);
    const int64_t tE = e->GetTime(), tN = notes.GetAt(np)->GetTime();
    if (tE < tN) {
      list->GetNext(ep);
    } else if (tE > tN) {
      notes.GetNext(np);
    } else {
      list->GetNext(ep);
      const BYTE kind = e->GetStatus() & 0xF0;
      // 0xE0 is a pitch bend and 0xB0 a control change; the note-on itself also gets here and is
      // passed over.
      if (kind == 0xE0 || kind == 0xB0) moves.AddTail(e);
    }
  }
  int result = 0;
  for (POSITION p = moves.GetHeadPosition(); p && result == 0;) {
    CKadelWrkEvnt* e = moves.GetNext(p);
    const int64_t t = e->GetTime();
    // At 480 the area is 475 to 479 and the event goes to 475. Near the start the move is shorter:
    // from 3 it goes to 0. At 0 or 1 the area is empty and the event stays.
    const int64_t from = t > 5 ? t - 5 : 0, to = t > 1 ? t - 1 : 0;
    if (from >= to) continue;
    // Clearing comes before the move, or the event would land in the area being cleared. The area
    // ends a tick before the event and the moves run in ascending time, so an event still waiting
    // in `moves` is not deleted.
    result = (e->GetStatus() & 0xF0) == 0xE0 ? CKadelWrkUtil::DelPbTimeArea(list, from, to)
                                            : CKadelWrkUtil::DelContCcTimeArea(list, from, to, e->GetPost1());
    if (result) break;
    e->SetTime(from, 1);
    blk->Move(e);
  }
  notes.RemoveAll();
  moves.RemoveAll();
  return result;
}

// The result starts as a failure, so a null list is reported like a refusal. Construction
// completes either way, and the caller has to check GetResult before editing.
CKadelMpLock::CKadelMpLock(IMPEventList* list, int write) : m_list(list), m_write(write), m_result(E_FAIL) {
  // The size includes the terminating zero: 11 characters of 2 bytes, 22 in all. If the allocation
  // fails, the edit is opened with a null name.
  m_undoName = static_cast<WCHAR*>(CoTaskMemAlloc(sizeof kUndoName));
  if (m_undoName) std::memcpy(m_undoName, kUndoName, sizeof kUndoName);
  if (m_list) m_result = m_list->BeginEdit(write ? 1 : 0, m_undoName);
  if (FAILED(m_result)) zep::kadel::ShowMessage(zep::kadel::kMsgLockRefused, zep::kadel::kMsgCaption, zep::kadel::kMessageWarning);
}

CKadelMpLock::~CKadelMpLock() {
  // A refused bracket was never this lock's: closing it would end someone else's edit.
  if (m_list && SUCCEEDED(m_result)) m_list->EndEdit(1);
  // The name is freed only after the edit has ended; CoTaskMemFree accepts null.
  CoTaskMemFree(m_undoName);
}
