// The editor manager's selection, output bookkeeping, song edit and the song changes made
// around a write.
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"

namespace {

constexpr DWORD kBlockSelected = 4;
constexpr DWORD kLinkBlock = 4;

}  // namespace

CKadelEditorMgr::~CKadelEditorMgr() {
  m_lock.reset();
  ClearOutEvntList();
  CKadelEditorUtil::ClearPosList(&m_sel);
}

void CKadelEditorMgr::SetSelectBlkPosList(CKadelPosList* list) {
  CKadelEditorUtil::ClearPosList(&m_sel);
  CKadelEditorUtil::CopyPosList(list, &m_sel);
  m_selMode = 0;
}

void CKadelEditorMgr::SetSelectEvntPosList(CKadelPosList* list) {
  CKadelEditorUtil::ClearPosList(&m_sel);
  CKadelEditorUtil::CopyPosList(list, &m_sel);
  m_selMode = 1;
}

int CKadelEditorMgr::Clear() {
  CKadelEditorUtil::ClearPosList(&m_sel);
  return 0;
}

void CKadelEditorMgr::AddOutEvnt(POSITION trk, POSITION blk, POSITION evnt) {
  if (!m_outEvnts) m_outEvnts = std::make_unique<CKadelEvntIDList>();
  m_outEvnts->AddTail(new CKadelEvntID(trk, blk, evnt));
}

void CKadelEditorMgr::ClearOutEvntList() {
  if (!m_outEvnts) return;
  while (!m_outEvnts->IsEmpty()) delete m_outEvnts->RemoveHead();
  m_outEvnts.reset();
}

int CKadelEditorMgr::DeleteOutEvnt(IMPEventList* list) {
  if (!list || !m_outEvnts) return 0;
  for (POSITION p = m_outEvnts->GetHeadPosition(); p;) {
    MPOBJECTID ids{};
    m_outEvnts->GetNext(p)->GetEvntID(&ids.track, &ids.block, &ids.event);
    if (FAILED(list->Delete(MPLEVEL_EVENT, &ids))) return 1;
  }
  return 0;
}

HRESULT CKadelEditorMgr::CreateMpLock(int mode) {
  if (!m_list) return E_FAIL;
  if (m_lock) return E_UNEXPECTED;
  m_lock = std::make_unique<CKadelMpLock>(m_list, mode);
  const HRESULT hr = m_lock->GetResult();
  // A refused edit is not held: the next write may try again.
  if (FAILED(hr)) m_lock.reset();
  return hr;
}

HRESULT CKadelEditorMgr::DeleteMpLock() {
  if (!m_list) return E_FAIL;
  if (!m_lock) return E_UNEXPECTED;
  m_lock.reset();
  return S_OK;
}

int CKadelEditorMgr::BakeTrackChannel(POSITION trk, DWORD ch, int skipSelected) {
  MPOBJECTID ids{trk, nullptr, nullptr};
  POSITION nextBlk = nullptr;
  _MPBLOCKINFO b{};
  if (FAILED(m_list->GetFirst(&ids, MPLEVEL_BLOCK, &b, &nextBlk, MPFILTER_ALLTYPES))) return 1;
  while (ids.block) {
    CKadelEditorUtil::FreeMemBlk(b);
    if (!skipSelected || (!(b.flags & kBlockSelected) && b.type != kLinkBlock)) {
      MPOBJECTID ev{trk, ids.block, nullptr};
      POSITION next = nullptr;
      tagMPEVENT e{};
      if (FAILED(m_list->GetFirst(&ev, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return 1;
      while (ev.event) {
        e.channel = ch;
        const HRESULT hr = m_list->Set(&ev, MPLEVEL_EVENT, &e, 0xFFFF);
        CKadelEditorUtil::FreeMemEvnt(e);
        if (FAILED(hr)) return 1;
        if (!next) break;
        if (FAILED(m_list->GetNext(&ev, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return 1;
      }
    }
    if (!nextBlk) break;
    if (FAILED(m_list->GetNext(&ids, MPLEVEL_BLOCK, &b, &nextBlk, MPFILTER_ALLTYPES))) return 1;
  }
  return 0;
}

namespace {

// Calls f(track position, channel) for every MIDI track but the conductor with a fixed channel.
template <class F>
int ForFixedChannelTracks(IMPEventList* list, F f) {
  MPOBJECTID ids{};
  POSITION next = nullptr;
  _MPTRACKINFO t{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_TRACK, &t, &next, 2))) return 1;
  while (ids.track) {
    CKadelEditorUtil::FreeMemTrk(t);
    if (t.index != 0 && t.channel != 0xFFFFFFFF && f(ids.track, t.channel)) return 1;
    if (!next) break;
    if (FAILED(list->GetNext(&ids, MPLEVEL_TRACK, &t, &next, 2))) return 1;
  }
  return 0;
}

// Calls f(block record) for each block of a track until f returns true; 1 when the walk fails.
template <class F>
int ForBlocks(IMPEventList* list, POSITION trk, F f) {
  MPOBJECTID ids{trk, nullptr, nullptr};
  POSITION next = nullptr;
  _MPBLOCKINFO b{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_BLOCK, &b, &next, MPFILTER_ALLTYPES))) return 1;
  while (ids.block) {
    CKadelEditorUtil::FreeMemBlk(b);
    if (f(ids.block, b)) return 0;
    if (!next) break;
    if (FAILED(list->GetNext(&ids, MPLEVEL_BLOCK, &b, &next, MPFILTER_ALLTYPES))) return 1;
  }
  return 0;
}

}  // namespace

int CKadelEditorMgr::SetEvntChBlkSel() {
  if (!m_list) return 1;
  return ForFixedChannelTracks(m_list, [&](POSITION trk, DWORD ch) {
    bool selected = false;
    if (ForBlocks(m_list, trk, [&](POSITION, const _MPBLOCKINFO& b) { return selected = (b.flags & kBlockSelected); }))
      return true;
    return selected && BakeTrackChannel(trk, ch, 1) != 0;
  });
}

int CKadelEditorMgr::SetEvntChEvntSel() {
  if (!m_list) return 1;
  return ForFixedChannelTracks(m_list, [&](POSITION trk, DWORD ch) {
    bool selected = false, failed = false;
    if (ForBlocks(m_list, trk, [&](POSITION blk, const _MPBLOCKINFO&) {
          MPOBJECTID ev{trk, blk, nullptr};
          POSITION next = nullptr;
          tagMPEVENT e{};
          if (FAILED(m_list->GetFirst(&ev, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return failed = true;
          CKadelEditorUtil::FreeMemEvnt(e);
          return selected = ev.event && (e.flags & 4);
        }))
      return true;
    if (failed) return true;
    return selected && BakeTrackChannel(trk, ch, 0) != 0;
  });
}

namespace {

// Calls f(ids) for every selection entry with a track and a block; 1 at the first failure.
template <class F>
int ForSelBlocks(CKadelPosList& sel, F f) {
  for (POSITION p = sel.GetHeadPosition(); p;) {
    CKadelPos* pos = sel.GetNext(p);
    if (!pos->GetTrk() || !pos->GetBlk()) continue;
    MPOBJECTID ids{pos->GetTrk(), pos->GetBlk(), nullptr};
    if (f(ids)) return 1;
  }
  return 0;
}

}  // namespace

int CKadelEditorMgr::DeleteSelectBlock() {
  if (!m_list) return 1;
  return ForSelBlocks(m_sel, [&](MPOBJECTID& ids) { return FAILED(m_list->Delete(MPLEVEL_BLOCK, &ids)); });
}

int CKadelEditorMgr::DeleteSelectEvent() {
  if (!m_list) return 1;
  for (POSITION p = m_sel.GetHeadPosition(); p;) {
    CKadelPos* pos = m_sel.GetNext(p);
    if (!pos) return 1;
    if (!pos->GetTrk() || !pos->GetBlk() || !pos->GetEvnt()) continue;
    MPOBJECTID ids{pos->GetTrk(), pos->GetBlk(), pos->GetEvnt()};
    tagMPEVENT e{};
    if (FAILED(m_list->Get(&ids, MPLEVEL_EVENT, &e, 0))) return 1;
    CKadelEditorUtil::FreeMemEvnt(e);
    if (FAILED(m_list->Delete(MPLEVEL_EVENT, &ids))) return 1;
  }
  return 0;
}

int CKadelEditorMgr::SetNonSelSelectBlock() {
  if (!m_list) return 1;
  return ForSelBlocks(m_sel, [&](MPOBJECTID& ids) {
    _MPBLOCKINFO b{};
    if (FAILED(m_list->Get(&ids, MPLEVEL_BLOCK, &b, MPFILTER_ALLTYPES))) return true;
    CKadelEditorUtil::FreeMemBlk(b);
    b.flags = 0;
    return FAILED(m_list->Set(&ids, MPLEVEL_BLOCK, &b, MPMASK_SELECTION));
  });
}
