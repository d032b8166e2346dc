// Reading the selected notes of the song into work data, and the scans of port and channel
// pairs that decide its tracks.
#include "kadel/expr/KadelExp.h"
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/work/KadelWrkUtil.h"

namespace {

constexpr DWORD kAnyChannel = 0xFFFFFFFF;

DWORD KeyOf(DWORD portNo, DWORD trackCh, const tagMPEVENT& e) {
  return portNo * 256 + (trackCh == kAnyChannel ? (e.channel & 0x0F) : trackCh);
}

// Walks one host list level from its first object; f returns false to stop with failure.
template <class Rec, class F>
bool WalkLevel(IMPEventList* list, MPOBJECTID& ids, int level, DWORD filter, Rec& rec, F f) {
  POSITION next = nullptr;
  POSITION* field = level == MPLEVEL_TRACK ? &ids.track : level == MPLEVEL_BLOCK ? &ids.block : &ids.event;
  if (FAILED(list->GetFirst(&ids, level, &rec, &next, filter))) return false;
  while (*field) {
    if (!f()) return false;
    if (!next) break;
    if (FAILED(list->GetNext(&ids, level, &rec, &next, filter))) return false;
  }
  return true;
}

// Whether a taken event is read: every one with `all`, else as the read filter says. Note-offs
// never are: the writer has no place for them.
bool Reads(tagMPEVENT& e, bool all) {
  return e.kind != MPEVENT_NOTEOFF && (all || CKadelEditorUtil::IsConvWrkEvnt(e));
}

}  // namespace

int CKadelEditorUtil::CreateWrkBlk(CKadelWrk* wrk) {
  if (!wrk) return 1;
  wrk->Clear();
  CKadelEditorMgr* mgr = nullptr;
  GetEditorMgr(&mgr);
  const int n = mgr ? mgr->GetUsedArrayCh()->GetOrigiChNum() : 0;
  for (int i = 0; i <= n; ++i) {
    DWORD ch = 0xFFFFFFFE, port = 0xFFFFFFFF;
    if (i > 0) {
      const DWORD key = static_cast<DWORD>(mgr->GetUsedArrayCh()->GetOrigiCh(i - 1));
      ch = key & 0x0F;
      port = (key >> 8) & 0xFF;
    }
    auto* trk = new CKadelWrkTrk(wrk, static_cast<DWORD>(i), ch, port);
    wrk->AddTail(trk);
    auto* blk = new CKadelWrkBlk(trk, 0);
    trk->AddTail(blk);
    blk->SetTimeStartOrg(0);
  }
  return 0;
}

int CKadelEditorUtil::FindEvnt(CKadelPosList* list, POSITION trk, POSITION blk, POSITION ev) {
  if (!list || !trk || !blk || !ev) return 0;
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelPos* pos = list->GetNext(p);
    if (pos->GetTrk() == trk && pos->GetBlk() == blk && pos->GetEvnt() == ev) return 1;
  }
  return 0;
}

int CKadelEditorUtil::SearchEvnt(IMPEventList* list, CKadelPosList* sel, CKadelPosList* out) {
  if (!list || !sel || !out) return 1;
  MPOBJECTID ids{};
  POSITION next = nullptr;
  _MPTRACKINFO t{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_TRACK, &t, &next, 2))) return 1;
  FreeMemTrk(t);
  _MPBLOCKINFO b{};
  if (ids.track && SUCCEEDED(list->GetFirst(&ids, MPLEVEL_BLOCK, &b, &next, 6)) && ids.block) {
    FreeMemBlk(b);
    tagMPEVENT e{};
    const bool ok = WalkLevel(list, ids, MPLEVEL_EVENT, MPFILTER_ALLKINDS, e, [&] {
      FreeMemEvnt(e);
      out->AddTail(new CKadelPos(ids.track, ids.block, ids.event));
      return true;
    });
    if (!ok) return 1;
  }
  for (POSITION p = sel->GetHeadPosition(); p;) {
    const CKadelPos* s = sel->GetNext(p);
    if (s->GetTrk() && s->GetBlk() && s->GetEvnt()) out->AddTail(new CKadelPos(s->GetTrk(), s->GetBlk(), s->GetEvnt()));
  }
  return 0;
}

int CKadelEditorUtil::ConvWrk_ch(IMPEventList* list, IMPClientServices* services, CKadelPosList* positions,
                                 int convertAll, int voices, int flatVelo, int quietNotes, int threshold,
                                 CKadelWrk* wrk) {
  if (!list || !services || !wrk) return 1;
  SetVeloFilter(flatVelo, quietNotes, threshold);
  const int r = ConvWrk_ch(list, services, positions, convertAll, voices, wrk);
  SetVeloFilter(0, 0, -1);
  return r;
}

int CKadelEditorUtil::ConvWrk_ch(IMPEventList* list, IMPClientServices* services, CKadelPosList* positions,
                                 int convertAll, int voices, CKadelWrk* wrk) {
  if (wrk) wrk->Clear();
  CKadelEditorMgr* mgr = nullptr;
  GetEditorMgr(&mgr);
  if (!list || !services || !wrk || !mgr) return 1;
  CKadelArrayCh* used = mgr->GetUsedArrayCh();
  if (CreateWrkBlk(wrk)) return 1;
  const BYTE selMode = mgr->GetSelMode();
  int result = 1;
  bool failed = false;
  bool conductor = true;
  // The measure table is held from the first track after the conductor on: the measure block
  // is complete then, and the events of the other tracks never go into it.
  CKadelMeasHold measures(wrk, false);
  MPOBJECTID ids{};
  _MPTRACKINFO t{};
  const bool walked = WalkLevel(list, ids, MPLEVEL_TRACK, 2, t, [&] {
    FreeMemTrk(t);
    const bool isConductor = conductor;
    conductor = false;
    if (!isConductor) measures.Hold();
    const DWORD portNo = GetPortFromPortID(services, t.port);
    const DWORD trackCh = t.channel;
    MPOBJECTID bids{ids.track, nullptr, nullptr};
    _MPBLOCKINFO b{};
    // The pair, its index and work block of the last event read: a track's events mostly
    // share one pair, and the work tracks stay as they are while the song is read.
    DWORD lastKey = 0;
    int lastIndex = -1;
    CKadelWrkBlk* lastBlk = nullptr;
    return WalkLevel(list, bids, MPLEVEL_BLOCK, 6, b, [&] {
      FreeMemBlk(b);
      const bool selected = (b.flags & 4) && selMode == 0;
      int64_t start = 0;
      if (!TimeConvert(b.start, b.format, 0, &start, MPTIME_TICKS, 0)) return false;
      MPOBJECTID eids{bids.track, bids.block, nullptr};
      tagMPEVENT e{};
      return WalkLevel(list, eids, MPLEVEL_EVENT, MPFILTER_ALLKINDS, e, [&] {
        const bool taken = isConductor || selected ||
                           (selMode == 1 && positions && FindEvnt(positions, eids.track, eids.block, eids.event));
        if (!taken || !Reads(e, isConductor && convertAll)) {
          FreeMemEvnt(e);
          return true;
        }
        const DWORD key = KeyOf(portNo, trackCh, e);
        int index = lastIndex;
        CKadelWrkBlk* wb = lastBlk;
        if (!wb || key != lastKey) {
          index = used->SearchOrigiCh(key);
          CKadelWrkTrk* wt = nullptr;
          if (isConductor) {
            wt = wrk->GetTrkAt(0);
          } else if (index >= 0 && index <= 5) {
            wt = wrk->GetTrkAt(index + 1);
          }
          wb = wt ? wt->GetBlkAt(0) : nullptr;
          lastKey = key;
          lastIndex = index;
          lastBlk = wb;
        }
        if (!wb) {
          FreeMemEvnt(e);
          failed = true;
          return false;
        }
        if (isConductor && !wrk->GetMeasBlk()) wrk->SetMeasBlk(wb);
        CKadelWrkEvnt* we = nullptr;
        if (CKadelWrkUtil::CreateWrkEvnt(wrk, wb, &we)) {
          FreeMemEvnt(e);
          failed = true;
          return false;
        }
        if (index >= 0) we->SetFngrInfo(0, static_cast<BYTE>(index), 0, 0);
        result = ConvEvnt(&e, we, start);
        FreeMemEvnt(e);
        wb->Sort(we, 1);
        return true;
      });
    });
  });
  measures.Release();
  if (!walked || failed) return 1;
  if (voices && ProcVceSet(wrk)) return 1;
  return result;
}

int CKadelEditorUtil::ProcVceSet(CKadelWrk* wrk) {
  CKadelEditorMgr* mgr = nullptr;
  GetEditorMgr(&mgr);
  CKadelArrayCh* used = mgr ? mgr->GetUsedArrayCh() : nullptr;
  if (!wrk || !used || used->GetOrigiChNum() + 1 != wrk->GetCount() || wrk->GetCount() < 2) return 1;
  bool firstDone = false;
  for (int i = 1; i < wrk->GetCount(); ++i) {
    CKadelWrkTrk* t = wrk->GetTrkAt(i);
    CKadelWrkBlk* b = t && t->GetCount() > 0 ? t->GetBlkAt(0) : nullptr;
    if (!b) continue;
    const DWORD key = static_cast<DWORD>(used->GetOrigiCh(i - 1));
    const DWORD ch = key & 0x0F, port = (key >> 8) & 0xFF;
    if (i == 1) {
      if (const int r = mgr->OutEvntFirstBlk(wrk, b, ch, port)) return r;
      if (const int r = mgr->OutEvntFirstBlkNonCh(wrk, b)) return r;
      firstDone = true;
      continue;
    }
    mgr->OutEvntOtherBlk(wrk, b, ch, port);
    // Without the first pair's set-up the read cannot stand.
    if (!firstDone) return 1;
  }
  return firstDone ? 0 : 1;
}

int CKadelEditorUtil::ConvWrkEvnt(IMPEventList* list, POSITION trk, POSITION hostBlk, POSITION ev, int all,
                                  CKadelWrk* wrk, CKadelWrkBlk* blk, DWORD ch, DWORD port, CKadelArrayCh* pairs,
                                  int64_t blockStart, int noStart) {
  if (!list || !wrk || !blk) return 1;
  MPOBJECTID ids{trk, hostBlk, ev};
  tagMPEVENT e{};
  if (FAILED(list->Get(&ids, MPLEVEL_EVENT, &e, MPFILTER_ALLKINDS))) return 1;
  int r = 0;
  if (Reads(e, all != 0)) {
    CKadelWrkEvnt* we = nullptr;
    if (CKadelWrkUtil::CreateWrkEvnt(wrk, blk, &we)) {
      r = 1;
    } else {
      const DWORD key = ((port & 0xFFFFFF) << 8) + (ch == kAnyChannel ? (e.channel & 0x0F) : ch);
      const int index = pairs ? pairs->SearchOrigiCh(key) : -1;
      if (index >= 0) we->SetFngrInfo(0, static_cast<BYTE>(index), 0, 0);
      r = ConvEvnt(&e, we, noStart ? KADEL_NO_TIME : blockStart) ? 1 : 0;
      blk->Sort(we, 1);
    }
  }
  FreeMemEvnt(e);
  return r;
}

namespace {
constexpr DWORD kMutedFlag = 2;

// A ZV multi-part parameter change: 43H 1nH 4CH 08H part parameter value.
bool IsZvChange(const tagMPEVENT& e) {
  return e.kind == MPEVENT_SYSEX && e.data && e.length > 6 && e.data[0] == 0x43 && (e.data[1] & 0xF0) == 0x10 &&
         e.data[2] == 0x4C && e.data[3] == 0x08;
}
}  // namespace

int CKadelEditorUtil::GetProNum(IMPEventList* list, IMPClientServices* services, POSITION trk, POSITION hostBlk,
                                int64_t time, BYTE* msb, BYTE* lsb, BYTE* program) {
  if (!list || !services || !trk || !msb || !lsb || !program) return 1;
  *msb = *lsb = *program = 0;
  MPOBJECTID own{trk, nullptr, nullptr};
  _MPTRACKINFO ot{};
  if (FAILED(list->Get(&own, MPLEVEL_TRACK, &ot, 2))) return 1;
  FreeMemTrk(ot);
  const DWORD ownPort = GetPortFromPortID(services, ot.port);
  DWORD ownCh = ot.channel;
  if (ownCh == kAnyChannel) {
    // A track of any channel plays the channel of the given block's first event.
    MPOBJECTID bids{trk, hostBlk, nullptr};
    tagMPEVENT first{};
    POSITION next = nullptr;
    if (!hostBlk || FAILED(list->GetFirst(&bids, MPLEVEL_EVENT, &first, &next, MPFILTER_ALLKINDS)) || !bids.event)
      return 1;
    ownCh = first.channel & 0x0F;
    FreeMemEvnt(first);
  }
  BYTE pendingMsb = 0, pendingLsb = 0;
  int64_t lastTake = INT64_MIN;
  MPOBJECTID ids{};
  _MPTRACKINFO t{};
  const bool ok = WalkLevel(list, ids, MPLEVEL_TRACK, 2, t, [&] {
    FreeMemTrk(t);
    if (t.index == 0 || (t.flags & kMutedFlag)) return true;
    const DWORD portNo = GetPortFromPortID(services, t.port);
    MPOBJECTID bids{ids.track, nullptr, nullptr};
    _MPBLOCKINFO b{};
    return WalkLevel(list, bids, MPLEVEL_BLOCK, 6, b, [&] {
      FreeMemBlk(b);
      int64_t start = 0;
      if (!TimeConvert(b.start, b.format, 0, &start, MPTIME_TICKS, 0)) return false;
      MPOBJECTID eids{bids.track, bids.block, nullptr};
      tagMPEVENT e{};
      return WalkLevel(list, eids, MPLEVEL_EVENT, MPFILTER_ALLKINDS, e, [&] {
        int64_t at = 0;
        const bool converted = TimeConvert(e.time, e.format, 0, &at, MPTIME_TICKS, 0);
        // A ZV change names its pair itself: a port of the carrying track's device and a channel.
        bool ours = false;
        if (IsZvChange(e)) {
          DWORD zvPort = 0;
          ours = GetPortNoFromPortAdrs(services, e.data[4] >> 4, t.port, &zvPort) == 0 && zvPort == ownPort &&
                 (e.data[4] & 0x0F) == ownCh;
        } else {
          ours = portNo == ownPort && (t.channel == kAnyChannel ? (e.channel & 0x0F) : t.channel) == ownCh;
        }
        if (converted && ours && start + at <= time) {
          int take = -1;
          if (IsZvChange(e)) {
            if (e.data[5] == 1) pendingMsb = e.data[6];
            if (e.data[5] == 2) pendingLsb = e.data[6];
            if (e.data[5] == 3) take = e.data[6];
          } else if (e.kind == MPEVENT_VOICE) {
            pendingMsb = e.bytes[0];
            pendingLsb = e.bytes[1];
            take = e.bytes[2];
          } else if (e.kind == MPEVENT_CONTROL) {
            if (e.bytes[0] == 0) pendingMsb = e.bytes[1];
            if (e.bytes[0] == 32) pendingLsb = e.bytes[1];
          } else if (e.kind == MPEVENT_PROGRAM) {
            take = e.bytes[0];
          }
          if (take >= 0 && at >= lastTake) {
            lastTake = at;
            *msb = pendingMsb;
            *lsb = pendingLsb;
            *program = static_cast<BYTE>(take);
          }
        }
        FreeMemEvnt(e);
        return converted;
      });
    });
  });
  return ok ? 0 : 1;
}

int CKadelEditorUtil::CreExpFromWrk(CKadelWrk* wrk, CKadelExp* exp) {
  if (!wrk || !exp) return 1;
  exp->Clear();
  for (POSITION tp = wrk->GetHeadPos(); tp;) {
    CKadelWrkTrk* wt = wrk->GetNext(tp);
    auto* et = new CKadelExpTrk(exp, wt->GetTrkNo(), wt->GetCh(), wt->GetPort());
    et->SetWrkTrk(wt);
    exp->AddTail(et);
    for (POSITION bp = wt->GetHeadPos(); bp;) {
      CKadelWrkBlk* wb = wt->GetNext(bp);
      auto* eb = new CKadelExpBlk(et, wb->GetBlkNo());
      eb->SetWrkBlk(wb);
      et->AddTail(eb);
    }
  }
  return 0;
}

// ---- scans of port and channel pairs ----

namespace {
// The common walk of the two selection scans: each position's track is read; a track with a
// fixed channel gives its pair, an any-channel track hands its events (as `anyChannel` reads
// them) to the pair of each event's channel.
template <class AnyChannel>
int ScanPositions(CKadelArrayCh& pairs, IMPEventList* list, IMPClientServices* services, CKadelPosList* positions,
                  int* count, AnyChannel anyChannel) {
  pairs.InitOrigiCh();
  if (count) *count = -1;
  if (!list || !services || !positions) {
    if (count) *count = 0;
    return 1;
  }
  int r = 0;
  for (POSITION p = positions->GetHeadPosition(); p && r == 0;) {
    const CKadelPos* pos = positions->GetNext(p);
    MPOBJECTID ids{pos->GetTrk(), pos->GetBlk(), pos->GetEvnt()};
    _MPTRACKINFO t{};
    if (FAILED(list->Get(&ids, MPLEVEL_TRACK, &t, 2))) {
      r = 1;
      break;
    }
    CKadelEditorUtil::FreeMemTrk(t);
    const DWORD portNo = CKadelEditorUtil::GetPortFromPortID(services, t.port);
    if (t.channel != kAnyChannel) {
      pairs.UpdateOrigiCh(portNo * 256 + t.channel);
      continue;
    }
    auto add = [&](const tagMPEVENT& e) { pairs.UpdateOrigiCh(KeyOf(portNo, t.channel, e)); };
    if (!anyChannel(ids, add)) r = 1;
  }
  if (count) *count = pairs.GetOrigiChNum();
  return r;
}
}  // namespace

int CKadelArrayCh::ScanOrigiCh(IMPEventList* list, IMPClientServices* services, CKadelPosList* positions, int* count) {
  return ScanPositions(*this, list, services, positions, count, [&](MPOBJECTID ids, auto add) {
    ids.block = ids.event = nullptr;
    _MPBLOCKINFO b{};
    return WalkLevel(list, ids, MPLEVEL_BLOCK, MPFILTER_ALLTYPES, b, [&] {
      CKadelEditorUtil::FreeMemBlk(b);
      MPOBJECTID eids = ids;
      tagMPEVENT e{};
      return WalkLevel(list, eids, MPLEVEL_EVENT, MPFILTER_ALLKINDS, e, [&] {
        if (e.kind < MPEVENT_SYSEX) add(e);
        CKadelEditorUtil::FreeMemEvnt(e);
        return true;
      });
    });
  });
}

int CKadelArrayCh::ScanUsedCh(IMPEventList* list, IMPClientServices* services, CKadelPosList* positions, int* count) {
  return ScanPositions(*this, list, services, positions, count, [&](MPOBJECTID ids, auto add) {
    tagMPEVENT e{};
    if (ids.event) {
      if (FAILED(list->Get(&ids, MPLEVEL_EVENT, &e, MPFILTER_ALLKINDS))) return false;
      if (e.kind == MPEVENT_NOTE) add(e);
      CKadelEditorUtil::FreeMemEvnt(e);
      return true;
    }
    return WalkLevel(list, ids, MPLEVEL_EVENT, MPFILTER_ALLKINDS, e, [&] {
      if (e.kind == MPEVENT_NOTE) add(e);
      CKadelEditorUtil::FreeMemEvnt(e);
      return true;
    });
  });
}

int CKadelArrayCh::ScanClientCh(IMPEventList* list, IMPClientServices* services, int mode, int64_t time, int* count) {
  InitOrigiCh();
  if (count) *count = -1;
  if (!list || !services) return 1;
  auto voice = [&](DWORD key, const tagMPEVENT& e, DWORD trackPortId) {
    switch (e.kind) {
      case MPEVENT_PROGRAM: UpdateProNo(key, e.bytes[0]); break;
      case MPEVENT_CONTROL:
        if (e.bytes[0] == 0) UpdateBSelMsb(key, e.bytes[1]);
        if (e.bytes[0] == 32) UpdateBSelLsb(key, e.bytes[1]);
        break;
      case MPEVENT_VOICE:
        UpdateBSelMsb(key, e.bytes[0]);
        UpdateBSelLsb(key, e.bytes[1]);
        UpdateProNo(key, e.bytes[2]);
        break;
      case MPEVENT_SYSEX:
        if (e.data && e.length == 8 && e.data[0] == 0x43 && (e.data[1] & 0xF0) == 0x10 && e.data[2] == 0x4C &&
            e.data[3] == 0x08 && e.data[7] == 0xF7) {
          DWORD portNo = 0;
          if (CKadelEditorUtil::GetPortNoFromPortAdrs(services, e.data[4] >> 4, trackPortId, &portNo)) break;
          const DWORD zvKey = portNo * 256 + (e.data[4] & 0x0F);
          if (e.data[5] == 1) UpdateBSelMsb(zvKey, e.data[6]);
          if (e.data[5] == 2) UpdateBSelLsb(zvKey, e.data[6]);
          if (e.data[5] == 3) UpdateProNo(zvKey, e.data[6]);
        }
        break;
      default: break;
    }
  };
  MPOBJECTID ids{};
  _MPTRACKINFO t{};
  const bool ok = WalkLevel(list, ids, MPLEVEL_TRACK, 2, t, [&] {
    CKadelEditorUtil::FreeMemTrk(t);
    const bool muted = (t.flags & 2) != 0;
    if (t.index == 0 || (mode == 1 && muted)) return true;
    const DWORD portNo = CKadelEditorUtil::GetPortFromPortID(services, t.port);
    bool any = false;
    MPOBJECTID bids{ids.track, nullptr, nullptr};
    _MPBLOCKINFO b{};
    const bool blocks = WalkLevel(list, bids, MPLEVEL_BLOCK, 6, b, [&] {
      CKadelEditorUtil::FreeMemBlk(b);
      int64_t start = 0;
      if (!CKadelEditorUtil::TimeConvert(b.start, b.format, 0, &start, MPTIME_TICKS, 0)) return false;
      MPOBJECTID eids = bids;
      tagMPEVENT e{};
      bool stop = false;
      const bool events = WalkLevel(list, eids, MPLEVEL_EVENT, MPFILTER_ALLKINDS, e, [&] {
        if (stop) {
          CKadelEditorUtil::FreeMemEvnt(e);
          return true;
        }
        int64_t at = 0;
        if (!CKadelEditorUtil::TimeConvert(e.time, e.format, 0, &at, MPTIME_TICKS, 0)) {
          CKadelEditorUtil::FreeMemEvnt(e);
          return false;
        }
        at += start;
        if (t.channel == kAnyChannel) {
          const DWORD key = KeyOf(portNo, t.channel, e);
          if (e.kind < MPEVENT_SYSEX) UpdateOrigiCh(key);
          if (!muted && at < time) voice(key, e, t.port);
        } else if (time > 0 && at >= time) {
          // The voices in force end here, but the track's pair is the song's all the same.
          stop = true;
          any = true;
        } else {
          any = true;
          if (!muted) voice(portNo * 256 + t.channel, e, t.port);
        }
        CKadelEditorUtil::FreeMemEvnt(e);
        return true;
      });
      return events;
    });
    if (!blocks) return false;
    if (t.channel != kAnyChannel && any) UpdateOrigiCh(portNo * 256 + t.channel);
    return true;
  });
  if (count) *count = GetOrigiChNum();
  return ok ? 0 : 1;
}
