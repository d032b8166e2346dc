// The editor manager's selection, output bookkeeping, song edit and the song changes made
// around a write.
#include "kadel/shell/KadelEditorMgr.h"

#include <cstring>
#include <vector>

#include "platform/com/Com.h"
#include "kadel/shell/KadelEditorUtil.h"

namespace {

constexpr DWORD kBlockSelected = 4;
constexpr DWORD kLinkBlock = 4;

}  // namespace

CKadelEditorMgr::~CKadelEditorMgr() {
  m_lock.reset();
  CKadelEditorUtil::ClearPosList(&m_blks);
  CKadelEditorUtil::ClearPosList(&m_sel);
  ClearOutEvntList();
}

int CKadelEditorMgr::SetBlkPosList() {
  if (!m_list) return 1;
  CKadelEditorUtil::ClearPosList(&m_blks);
  MPOBJECTID ids{};
  POSITION next = nullptr;
  _MPTRACKINFO t{};
  if (FAILED(m_list->GetFirst(&ids, MPLEVEL_TRACK, &t, &next, 2))) return 1;
  while (ids.track) {
    CKadelEditorUtil::FreeMemTrk(t);
    if (t.index != 0) {
      MPOBJECTID b{ids.track, nullptr, nullptr};
      POSITION nextBlk = nullptr;
      _MPBLOCKINFO rec{};
      if (FAILED(m_list->GetFirst(&b, MPLEVEL_BLOCK, &rec, &nextBlk, 6))) return 1;
      while (b.block) {
        CKadelEditorUtil::FreeMemBlk(rec);
        m_blks.AddTail(new CKadelPos(ids.track, b.block, nullptr));
        if (!nextBlk) break;
        if (FAILED(m_list->GetNext(&b, MPLEVEL_BLOCK, &rec, &nextBlk, 6))) return 1;
      }
    }
    if (!next) break;
    if (FAILED(m_list->GetNext(&ids, MPLEVEL_TRACK, &t, &next, 2))) return 1;
  }
  return 0;
}

void CKadelEditorMgr::NewPosList(CKadelPosList** list) {
  if (list && !*list) *list = new CKadelPosList;
}

void CKadelEditorMgr::DeletePosList(CKadelPosList** list) {
  if (!list || !*list) return;
  CKadelEditorUtil::ClearPosList(*list);
  delete *list;
  *list = nullptr;
}

int CKadelEditorMgr::SetSelectBlkPosList(CKadelPosList* list) {
  if (!m_list || !list) return 1;
  CKadelEditorUtil::ClearPosList(&m_sel);
  CKadelEditorUtil::CopyPosList(list, &m_sel);
  return CalcFirstNoteOnTime(&m_firstNoteOn);
}

int CKadelEditorMgr::SetSelectBlkPosList(IMPEventList*, IMPClientServices*, CKadelPosList* list) {
  int result = 1;
  if (m_list && list) {
    CKadelEditorUtil::ClearPosList(&m_sel);
    CKadelEditorUtil::CopyPosList(list, &m_sel);
    result = CalcFirstNoteOnTime(&m_firstNoteOn) | CalcLastEventTime(&m_lastEvent) | CalcFirstEventTime(&m_firstEvent);
  }
  return result | CalcArrayCh();
}

int CKadelEditorMgr::SetSelectEvntPosList(IMPEventList*, IMPClientServices*, CKadelPosList* list) {
  int result = 1;
  if (m_list && list) {
    CKadelEditorUtil::ClearPosList(&m_sel);
    CKadelEditorUtil::CopyPosList(list, &m_sel);
    result = EvntSelCalcFirstNoteOnTime(&m_firstNoteOn) | EvntSelCalcLastEventTime(&m_lastEvent) |
             EvntSelCalcFirstEventTime(&m_firstEvent);
  }
  return result | CalcArrayCh();
}

int CKadelEditorMgr::CalcBound(int64_t* out, int kind, int events) {
  int64_t value = kind == 2 ? (events ? 0 : -1) : KADEL_NO_TIME;
  if (out) *out = value;
  if (!m_list || !out) return 1;
  // Takes one event at `start` (work ticks) into the running value; false when its times fail.
  auto take = [&](const tagMPEVENT& e, int64_t start) {
    int64_t t = 0;
    if (!CKadelEditorUtil::TimeConvert(e.time, e.format, 0, &t, MPTIME_TICKS, 0)) return false;
    int64_t at = start + t;
    if (kind == 0 && e.kind != MPEVENT_NOTE) return true;
    if (kind == 2 && e.kind == MPEVENT_NOTE) {
      int64_t length = 0;
      if (!CKadelEditorUtil::TimeConvert(e.duration, e.format, 0, &length, MPTIME_TICKS, 0)) return false;
      at += length;
    }
    if (kind == 2 ? at > value : at < value) value = at;
    return true;
  };
  for (POSITION p = m_sel.GetHeadPosition(); p;) {
    CKadelPos* pos = m_sel.GetNext(p);
    if (!pos->GetTrk() || !pos->GetBlk() || (events && !pos->GetEvnt())) continue;
    int64_t start = 0;
    if (GetBlkTimeStart(pos->GetTrk(), pos->GetBlk(), &start)) return 1;
    MPOBJECTID ids{pos->GetTrk(), pos->GetBlk(), pos->GetEvnt()};
    tagMPEVENT e{};
    if (events) {
      if (FAILED(m_list->Get(&ids, MPLEVEL_EVENT, &e, 0))) return 1;
      const bool ok = take(e, start);
      CKadelEditorUtil::FreeMemEvnt(e);
      if (!ok) return 1;
      continue;
    }
    POSITION next = nullptr;
    ids.event = nullptr;
    if (FAILED(m_list->GetFirst(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return 1;
    while (ids.event) {
      const bool ok = take(e, start);
      CKadelEditorUtil::FreeMemEvnt(e);
      if (!ok) return 1;
      if (!next) break;
      if (FAILED(m_list->GetNext(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return 1;
    }
  }
  *out = value;
  return 0;
}

int CKadelEditorMgr::CalcArrayCh() {
  int result = 0;
  int count = 0;
  m_client.InitOrigiCh();
  if (m_initSep == 1 || m_initSep == 2) {
    result = m_client.ScanClientCh(m_list, m_services, m_initSep - 1, m_firstNoteOn, &count);
    if (count < 0) result = 1;
  } else {
    result = 1;
  }
  m_client.SortOrigiCh();
  // The selection's pairs take the song's voices.
  auto voices = [&](CKadelArrayCh& scan) {
    for (int i = 0; i < scan.GetOrigiChNum(); ++i) {
      const DWORD key = static_cast<DWORD>(scan.GetOrigiCh(i));
      const int at = m_client.SearchOrigiCh(key);
      CKadelChInfo* from = at >= 0 ? m_client.GetInfo(at) : nullptr;
      if (!from) {
        result |= 1;
        continue;
      }
      scan.UpdateBSelMsb(key, from->m_bselMsb);
      scan.UpdateBSelLsb(key, from->m_bselLsb);
      scan.UpdateProNo(key, from->m_proNo);
    }
  };
  m_origi.InitOrigiCh();
  result |= m_origi.ScanOrigiCh(m_list, m_services, &m_sel, &count);
  if (count < 0) result = 1;
  m_origi.SortOrigiCh();
  voices(m_origi);
  m_used.InitOrigiCh();
  result |= m_used.ScanUsedCh(m_list, m_services, &m_sel, &count);
  if (count < 0 || count > 6) result = 1;
  m_used.SortOrigiCh();
  voices(m_used);
  return result;
}

int CKadelEditorMgr::GetEmptyPair(CKadelPrefSep* sep, int portCount, DWORD* port, DWORD* ch, int unmutedOnly) {
  if (!m_list || !m_services || !port || !ch) return 0;
  auto used = [&](DWORD p, DWORD c) {
    if (sep && sep->UsedPortCh1(p, c)) return true;
    return (unmutedOnly ? CKadelEditorUtil::UsedPortCh2(m_list, m_services, p, c)
                        : CKadelEditorUtil::UsedPortCh(m_list, m_services, p, c)) != 0;
  };
  return CKadelEditorUtil::FindFreePair(portCount, port, ch, used);
}

int CKadelEditorMgr::GetEmptyPortCh(CKadelPrefSep* sep, int portCount, DWORD* port, DWORD* ch) {
  return GetEmptyPair(sep, portCount, port, ch, 0);
}

int CKadelEditorMgr::GetEmptyPortCh2(CKadelPrefSep* sep, int portCount, DWORD* port, DWORD* ch) {
  return GetEmptyPair(sep, portCount, port, ch, 1);
}

int CKadelEditorMgr::IsSelectTrk(POSITION trk) { return CKadelEditorUtil::IsTrk(&m_sel, trk); }

int CKadelEditorMgr::GetSelTrk(POSITION* tracks, int* numbers) {
  if (!m_list || !tracks || !numbers) return 0;
  int found = 0;
  for (int n = 0;; ++n) {
    POSITION trk = CKadelEditorUtil::GetTrkID(m_list, n);
    if (!trk) break;
    if (!IsSelectTrk(trk)) continue;
    tracks[found] = trk;
    numbers[found] = n;
    ++found;
  }
  return found;
}

int CKadelEditorMgr::GetFirstSelectBlk(POSITION* trk, POSITION* blk) {
  if (trk) *trk = nullptr;
  if (blk) *blk = nullptr;
  if (m_sel.IsEmpty() || !trk || !blk) return 1;
  *trk = m_sel.GetHead()->GetTrk();
  *blk = m_sel.GetHead()->GetBlk();
  return 0;
}

int CKadelEditorMgr::GetSelBlkID(POSITION trk, POSITION* blk) {
  for (POSITION p = m_sel.GetHeadPosition(); p;) {
    CKadelPos* pos = m_sel.GetNext(p);
    if (pos->GetTrk() != trk) continue;
    if (blk) *blk = pos->GetBlk();
    return 0;
  }
  return 1;
}

int CKadelEditorMgr::GetTrkCh(POSITION trk, DWORD* ch) {
  if (ch) *ch = 0;
  if (!m_list || !trk) return 1;
  MPOBJECTID ids{trk, nullptr, nullptr};
  _MPTRACKINFO t{};
  if (FAILED(m_list->Get(&ids, MPLEVEL_TRACK, &t, 2))) return 1;
  CKadelEditorUtil::FreeMemTrk(t);
  if (ch) *ch = t.channel;
  return 0;
}

int CKadelEditorMgr::AllocData(const BYTE* data, int len, BYTE** out) {
  if (!data || len <= 0 || !out) return 1;
  *out = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<size_t>(len)));
  if (!*out) return 1;
  std::memcpy(*out, data, static_cast<size_t>(len));
  return 0;
}

int CKadelEditorMgr::IsSelectBlk() {
  if (!m_list || m_sel.IsEmpty()) return 0;
  if (m_sel.GetCount() == 1) return 1;
  bool oneTrack = true, repeated = false;
  const POSITION first = m_sel.GetHead()->GetTrk();
  for (POSITION p = m_sel.GetHeadPosition(); p;) {
    const POSITION here = p;
    const POSITION trk = m_sel.GetNext(p)->GetTrk();
    if (trk != first) oneTrack = false;
    // Seen among the entries before this one?
    for (POSITION q = m_sel.GetHeadPosition(); q && q != here;)
      if (m_sel.GetNext(q)->GetTrk() == trk) repeated = true;
  }
  if (oneTrack) return 2;
  return repeated ? 4 : 3;
}

int CKadelEditorMgr::Clear() {
  CKadelEditorUtil::ClearPosList(&m_blks);
  CKadelEditorUtil::ClearPosList(&m_sel);
  m_firstNoteOn = 0;
  m_voiceState = 0;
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

int CKadelEditorMgr::DeleteSelectBlockEvents() {
  if (!m_list) return 1;
  for (POSITION p = m_sel.GetHeadPosition(); p;) {
    CKadelPos* pos = m_sel.GetNext(p);
    if (!pos) return 1;
    if (!pos->GetTrk() || !pos->GetBlk() || pos->GetEvnt()) continue;
    std::vector<POSITION> events;
    MPOBJECTID ids{pos->GetTrk(), pos->GetBlk(), nullptr};
    POSITION next = nullptr;
    tagMPEVENT e{};
    if (FAILED(m_list->GetFirst(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return 1;
    while (ids.event) {
      CKadelEditorUtil::FreeMemEvnt(e);
      events.push_back(ids.event);
      if (!next) break;
      if (FAILED(m_list->GetNext(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return 1;
    }
    for (POSITION event : events) {
      MPOBJECTID one{pos->GetTrk(), pos->GetBlk(), event};
      if (FAILED(m_list->Delete(MPLEVEL_EVENT, &one))) return 1;
    }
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
