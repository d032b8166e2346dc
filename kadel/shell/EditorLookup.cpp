// The bridge's lookups in the song: tracks and blocks, port numbers and addresses, pairs in
// use, solo and mute, and the values the conductor sets at a time.
#include <cmath>
#include <cstring>
#include <vector>

#include "interfaces/MPGuids.h"
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelPref.h"
#include "platform/com/Com.h"

namespace {

// The song's port identifiers in port-number order; false when the host refuses.
bool PortIds(IMPClientServices* services, std::vector<DWORD>* ids) {
  // Ids are appended to the vector, so callers pass an empty one.
  if (!services) return false;
  MPPORTLIST list{};
  if (FAILED(services->GetPortList(TRUE, &list))) return false;
  // An id's place in the vector is its port number, so none may be skipped or reordered here.
  for (DWORD i = 0; i < list.count && list.entries; ++i) {
    ids->push_back(list.entries[i].port);
    CoTaskMemFree(list.entries[i].name);
  }
  // The array is an allocation of its own and goes last, because the names are reached through it.
  CoTaskMemFree(list.entries);
  return true;
}

CKadelPrefSep* Sep() {
  CKadelPref* pref = CKadelEditorUtil::GetPref();
  return pref ? pref->GetSep() : nullptr;
}

// The separation's entry of a port identifier.
const CKadelPrefSepPort* EntryOf(DWORD portId) {
  // The entry belongs to the separation's list and is not to be deleted by the caller. Null comes
  // back when no preferences are set or the port has no entry.
  CKadelPrefSep* sep = Sep();
  if (!sep) return nullptr;
  auto* ports = sep->GetPortInfoList();
  for (POSITION p = ports->GetHeadPosition(); p;) {
    const CKadelPrefSepPort* e = ports->GetNext(p);
    if (e && e->m_portId == portId) return e;
  }
  return nullptr;
}

// Device and address must both match; the same address on another device is passed over.
const CKadelPrefSepPort* EntryAt(int device, DWORD adrs) {
  CKadelPrefSep* sep = Sep();
  if (!sep) return nullptr;
  auto* ports = sep->GetPortInfoList();
  for (POSITION p = ports->GetHeadPosition(); p;) {
    const CKadelPrefSepPort* e = ports->GetNext(p);
    if (e && e->m_device == device && static_cast<DWORD>(e->m_address) == adrs) return e;
  }
  return nullptr;
}

// Tells whether a track other than track 0 plays on this port number and channel and has at least
// one block. GetPortFromPortID answers 0 for an unknown id, so a track with such a port is
// compared as port 0. Bit 2 of the flags is the mute that SetTrkMute sets.
int UsedPair(IMPEventList* list, IMPClientServices* services, DWORD portNo, DWORD ch, bool skipMuted) {
  if (!list || !services) return 0;
  MPOBJECTID ids{};
  POSITION next = nullptr;
  _MPTRACKINFO t{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_TRACK, &t, &next, 2))) return 0;
  while (ids.track) {
    CKadelEditorUtil::FreeMemTrk(t);
    const bool counts = t.index != 0 && !(skipMuted && (t.flags & 2)) &&
                        CKadelEditorUtil::GetPortFromPortID(services, t.port) == portNo && t.channel == ch;
    if (counts) {
      // Copies of the ids and a separate next position keep the look into the blocks from
      // disturbing the track walk.
      MPOBJECTID b = ids;
      POSITION bn = nullptr;
      _MPBLOCKINFO blk{};
      if (FAILED(list->GetFirst(&b, MPLEVEL_BLOCK, &blk, &bn, 6))) return 0;
      CKadelEditorUtil::FreeMemBlk(blk);
      if (b.block) return 1;
    }
    if (!next) break;
    // When the walk breaks off, the plain question answers "in use" and the one that skips muted
    // tracks answers "not in use".
    if (FAILED(list->GetNext(&ids, MPLEVEL_TRACK, &t, &next, 2))) return skipMuted ? 0 : 1;
  }
  return 0;
}

// Sets or clears a flag bit of the track's record: 0, or 1 when the song refuses.
int SetTrkFlagAt(IMPEventList* list, POSITION trk, int on, DWORD bit, DWORD mask) {
  MPOBJECTID ids{trk, nullptr, nullptr};
  _MPTRACKINFO t{};
  if (FAILED(list->Get(&ids, MPLEVEL_TRACK, &t, 2))) return 1;
  // The record is read first so that the other flags survive: clearing bit 2 in flags 3 leaves 1.
  t.flags = on ? (t.flags | bit) : (t.flags & ~bit);
  const HRESULT hr = list->Set(&ids, MPLEVEL_TRACK, &t, mask);
  // The record still carries its name during Set, so the name is released afterwards, and before
  // the result is looked at so that a refusal leaks nothing.
  CKadelEditorUtil::FreeMemTrk(t);
  return FAILED(hr) ? 1 : 0;
}

int SetTrkFlag(IMPEventList* list, int trkNo, int on, DWORD bit, DWORD mask) {
  POSITION trk = CKadelEditorUtil::GetTrkID(list, trkNo);
  if (!trk) return 1;
  return SetTrkFlagAt(list, trk, on, bit, mask);
}

// Walks the conductor's first block up to `time` (work ticks) and hands each meta event to f.
template <class F>
int WalkConductor(IMPEventList* list, DWORD time, F f) {
  POSITION trk = CKadelEditorUtil::GetTrkID(list, 0);
  if (!trk) return 1;
  MPOBJECTID ids{trk, nullptr, nullptr};
  POSITION next = nullptr;
  _MPBLOCKINFO b{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_BLOCK, &b, &next, 6)) || !ids.block) return 1;
  CKadelEditorUtil::FreeMemBlk(b);
  int64_t start = 0;
  if (!CKadelEditorUtil::TimeConvert(b.start, b.format, 0, &start, MPTIME_TICKS, 0)) return 1;
  tagMPEVENT e{};
  // ids still names the block just found, so this walks that block's events. The next position is
  // reused, as no further block is visited.
  if (FAILED(list->GetFirst(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return 1;
  while (ids.event) {
    int64_t t = 0;
    const bool ok = CKadelEditorUtil::TimeConvert(e.time, e.format, 0, &t, MPTIME_TICKS, 0);
    if (!ok) {
      CKadelEditorUtil::FreeMemEvnt(e);
      return 1;
    }
    const int64_t at = start + t;
    // An event exactly at the asked time still counts. Ending at the first later one relies on the
    // events coming in time order.
    if (at > static_cast<int64_t>(time)) {
      CKadelEditorUtil::FreeMemEvnt(e);
      break;
    }
    // f gets the time from the song's start and the time within the block. It must check e.length
    // before reading past data[0], and must not keep the data pointer, which is released right
    // after. Callbacks overwrite their results, so the last matching event wins; with no match the
    // walk still returns 0.
    if (e.kind == MPEVENT_META && e.data) f(e, at, t);
    CKadelEditorUtil::FreeMemEvnt(e);
    if (!next) break;
    if (FAILED(list->GetNext(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return 1;
  }
  return 0;
}

}  // namespace

// Matches the number the song keeps in the track record, not the place in the walk. Null stands
// both for a missing track and for a failed walk.
POSITION CKadelEditorUtil::GetTrkID(IMPEventList* list, int trkNo) {
  if (!list) return nullptr;
  MPOBJECTID ids{};
  POSITION next = nullptr;
  _MPTRACKINFO t{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_TRACK, &t, &next, MPFILTER_ALLTYPES))) return nullptr;
  while (ids.track) {
    FreeMemTrk(t);
    if (static_cast<int>(t.index) == trkNo) return ids.track;
    if (!next || FAILED(list->GetNext(&ids, MPLEVEL_TRACK, &t, &next, MPFILTER_ALLTYPES))) return nullptr;
  }
  return nullptr;
}

// Counts from 0 with the same block filter as the conductor walk in ForCondBlocks, so an index
// from there names the same block here.
POSITION CKadelEditorUtil::GetBlkID(IMPEventList* list, POSITION trk, int index) {
  if (!list || !trk) return nullptr;
  MPOBJECTID ids{trk, nullptr, nullptr};
  POSITION next = nullptr;
  _MPBLOCKINFO b{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_BLOCK, &b, &next, 6))) return nullptr;
  for (int i = 0; ids.block; ++i) {
    FreeMemBlk(b);
    if (i == index) return ids.block;
    if (!next || FAILED(list->GetNext(&ids, MPLEVEL_BLOCK, &b, &next, 6))) return nullptr;
  }
  return nullptr;
}

int CKadelEditorUtil::GetBlkNum(IMPEventList* list, POSITION trk) {
  if (!list || !trk) return 0;
  MPOBJECTID ids{trk, nullptr, nullptr};
  POSITION next = nullptr;
  _MPBLOCKINFO b{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_BLOCK, &b, &next, 6))) return 0;
  int n = 0;
  while (ids.block) {
    FreeMemBlk(b);
    ++n;
    if (!next) break;
    if (FAILED(list->GetNext(&ids, MPLEVEL_BLOCK, &b, &next, 6))) return 1;
  }
  return n;
}

// Has three kinds of answer: the last block, null for a track without blocks or for null
// arguments, and kHostFailure when the walk fails. A caller must rule out kHostFailure before
// using the result as a position.
POSITION CKadelEditorUtil::GetTailBlkID(IMPEventList* list, POSITION trk) {
  if (!list || !trk) return nullptr;
  MPOBJECTID ids{trk, nullptr, nullptr};
  POSITION next = nullptr;
  _MPBLOCKINFO b{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_BLOCK, &b, &next, 6))) return kHostFailure;
  POSITION last = nullptr;
  while (ids.block) {
    FreeMemBlk(b);
    last = ids.block;
    if (!next) break;
    if (FAILED(list->GetNext(&ids, MPLEVEL_BLOCK, &b, &next, 6))) return kHostFailure;
  }
  return last;
}

// 0 means the first port as well as an unknown id or a refused port list; callers cannot tell
// these apart.
DWORD CKadelEditorUtil::GetPortFromPortID(IMPClientServices* services, DWORD portId) {
  std::vector<DWORD> ids;
  if (!PortIds(services, &ids)) return 0;
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == portId) return static_cast<DWORD>(i);
  return 0;
}

DWORD CKadelEditorUtil::GetPortIDFromPort(IMPClientServices* services, DWORD portNo) {
  std::vector<DWORD> ids;
  if (!PortIds(services, &ids) || portNo >= ids.size()) return 0;
  return ids[portNo];
}

// Goes from port number to id and from id to the separation's entry, which holds the address.
// Returns 0 on success; on 1, *adrs keeps its old value.
int CKadelEditorUtil::GetPortAdrsFromPortNo(IMPClientServices* services, DWORD portNo, DWORD* adrs) {
  std::vector<DWORD> ids;
  if (!PortIds(services, &ids) || portNo >= ids.size()) return 1;
  const CKadelPrefSepPort* e = EntryOf(ids[portNo]);
  if (!e) return 1;
  if (adrs) *adrs = static_cast<DWORD>(e->m_address);
  return 0;
}

// portId supplies the device and adrs the address on it. If portId lies on device 1 and adrs is 2,
// the entry with device 1 and address 2 is wanted.
int CKadelEditorUtil::GetPortIDFromPortAdrs(IMPClientServices*, DWORD adrs, DWORD portId, DWORD* out) {
  const CKadelPrefSepPort* own = EntryOf(portId);
  const CKadelPrefSepPort* found = own ? EntryAt(own->m_device, adrs) : nullptr;
  if (!found) return 1;
  if (out) *out = found->m_portId;
  return 0;
}

int CKadelEditorUtil::GetPortNoFromPortAdrs(IMPClientServices* services, DWORD adrs, DWORD portId, DWORD* out) {
  DWORD id = 0;
  if (GetPortIDFromPortAdrs(services, adrs, portId, &id)) return 1;
  // The port number of the port found, as its callers key their pairs by.
  if (out) *out = GetPortFromPortID(services, id);
  return 0;
}

int CKadelEditorUtil::ResetPortName(CStringList* names, DWORD* ids, int count) {
  CKadelPrefSep* sep = Sep();
  if (!names || !ids || !sep) return 1;
  sep->SetPortList(names);
  sep->SetPortIDArray(ids, count);
  sep->UpdatePortInfo();
  return 0;
}

int CKadelEditorUtil::UsedPortCh(IMPEventList* list, IMPClientServices* services, DWORD portNo, DWORD ch) {
  return UsedPair(list, services, portNo, ch, false);
}

int CKadelEditorUtil::UsedPortCh2(IMPEventList* list, IMPClientServices* services, DWORD portNo, DWORD ch) {
  return UsedPair(list, services, portNo, ch, true);
}

// Solo is bit 1 and mute is bit 2 of the same flags field, each written with its own mask.
int CKadelEditorUtil::SetTrkSolo(IMPEventList* list, int trkNo, int on) { return SetTrkFlag(list, trkNo, on, 1, 0x1000); }
int CKadelEditorUtil::SetTrkMute(IMPEventList* list, int trkNo, int on) { return SetTrkFlag(list, trkNo, on, 2, 0x2000); }

// Mutes or unmutes the listed tracks but leaves the conductor out. Returns 1 if no track was
// changed, and also at the first refusal, when the tracks before it have already been changed.
int CKadelEditorUtil::SetTrkMute(IMPEventList* list, CKadelPosList* tracks, int on) {
  if (!list || !tracks) return 1;
  POSITION conductor = GetTrkID(list, 0);
  int changed = 0;
  for (POSITION p = tracks->GetHeadPosition(); p;) {
    POSITION trk = tracks->GetNext(p)->GetTrk();
    if (!trk || trk == conductor) continue;
    if (SetTrkFlagAt(list, trk, on, 2, 0x2000)) return 1;
    changed = 1;
  }
  return changed ? 0 : 1;
}

// The bytes come out as stored in the meta event, where the denominator is a power of two: 6/8
// gives 6 and 3. With no meter up to the time, the outputs keep what the caller put there and the
// result is still 0.
int CKadelEditorUtil::GetCurBeat(IMPEventList* list, DWORD time, BYTE* num, BYTE* den) {
  return WalkConductor(list, time, [&](const tagMPEVENT& e, int64_t, int64_t) {
    if (e.data[0] != 0x58 || e.length <= 2) return;
    if (num) *num = e.data[1];
    if (den) *den = e.data[2];
  });
}

int CKadelEditorUtil::GetCurTempo(IMPEventList* list, DWORD time, WORD* tempo) {
  return GetCurTempo(list, time, tempo, nullptr);
}

// Gives the tempo in force at the time, or 120 at time 0 when none was set before. *tempoTime
// counts from the start of the conductor's block. A zero tempo anywhere up to the time makes the
// call return 1, even if a valid one follows; the outputs are then not written.
int CKadelEditorUtil::GetCurTempo(IMPEventList* list, DWORD time, WORD* tempo, DWORD* tempoTime) {
  WORD bpm = 120;
  DWORD at = 0;
  bool zero = false;
  const int r = WalkConductor(list, time, [&](const tagMPEVENT& e, int64_t, int64_t inBlock) {
    if (e.data[0] != 0x51 || e.length <= 3) return;
    // Three bytes, highest first: 07 A1 20 is 500000 microseconds per beat.
    const DWORD us = (DWORD{e.data[1]} << 16) | (DWORD{e.data[2]} << 8) | e.data[3];
    if (us == 0) {
      zero = true;  // a tempo of zero microseconds has no beats per minute
      return;
    }
    // Rounds to the nearest whole number: 500000 gives 120, and 700000 gives 85.7 and so 86.
    bpm = static_cast<WORD>(std::floor(60000000.0 / us + 0.5));
    at = static_cast<DWORD>(inBlock);
  });
  if (r || zero) return 1;
  if (tempo) *tempo = bpm;
  if (tempoTime) *tempoTime = at;
  return 0;
}

// The outputs are zeroed first, so a song without a key signature reads as 0 and 0, which is C
// major. The key byte is a signed count of sharps kept in a BYTE: two flats come out as 0xFE.
int CKadelEditorUtil::GetCurKey(IMPEventList* list, DWORD time, BYTE* key, BYTE* mode) {
  if (key) *key = 0;
  if (mode) *mode = 0;
  return WalkConductor(list, time, [&](const tagMPEVENT& e, int64_t, int64_t) {
    if (e.data[0] != 0x59 || e.length <= 2) return;
    if (key) *key = e.data[1];
    if (mode) *mode = e.data[2];
  });
}

int CKadelEditorUtil::GetCurChord(IMPEventList* list, DWORD time, BYTE* root, BYTE* type, BYTE* bassRoot,
                                  BYTE* bassType) {
  BYTE* outs[4] = {root, type, bassRoot, bassType};
  for (BYTE* o : outs)
    if (o) *o = 0;
  return WalkConductor(list, time, [&](const tagMPEVENT& e, int64_t, int64_t) {
    // Sequencer-specific events of other kinds share type 0x7F, so the three bytes after it are
    // checked too. The chord's four values sit in bytes 4 to 7, hence the need for eight bytes.
    if (e.data[0] != 0x7F || e.length <= 7 || e.data[1] != 0x43 || e.data[2] != 0x7B || e.data[3] != 0x01) return;
    for (int i = 0; i < 4; ++i)
      if (outs[i]) *outs[i] = e.data[4 + i];
  });
}

// Gives the distance from the last meter event at or before the time: with a meter at 1920, time
// 2400 gives 480. Without one the time itself is the answer. The walk takes a 32-bit time, so the
// value has to fit one.
int CKadelEditorUtil::GetTimeFromMeter(IMPEventList* list, int64_t time, int64_t* out) {
  if (out) *out = time;
  return WalkConductor(list, static_cast<DWORD>(time), [&](const tagMPEVENT& e, int64_t at, int64_t) {
    if (e.data[0] == 0x58 && e.length > 2 && out) *out = time - at;
  });
}

// Asks the same of the host's meter map instead of the conductor track, and in host ticks, without
// the beat multiplier. *out is 0 on failure.
int CKadelEditorUtil::GetTimeFromMeter(IMPTimeInfo* timeInfo, IMPClientInfo* clientInfo, int64_t time,
                                       int64_t* out) {
  if (out) *out = 0;
  if (!timeInfo || !clientInfo) return 1;
  int32_t previous[3] = {};
  bool first = true;
  int64_t changeStart = 0;
  for (int64_t at = 0;;) {
    int32_t meter[3] = {};
    int64_t next = 0;
    if (FAILED(clientInfo->GetData(MPDATA_METER, at, &next, MPDATA_METER_SIZE, meter))) return 1;
    int64_t start = 0;
    // The meter record's measure and the host's positions both count from 1.
    if (FAILED(timeInfo->PositionToTime(meter[0], 1, 0, &start, MPTIME_TICKS, 0))) return 1;
    // Only a change in the second or third value starts a new count, so an entry repeating the
    // same meter does not, unlike in the overload above. The first entry counts as a change
    // because there is nothing to compare it with.
    const bool change = first || meter[1] != previous[1] || meter[2] != previous[2];
    if (change && start <= time) changeStart = start;
    std::memcpy(previous, meter, sizeof meter);
    first = false;
    // The host gives the time of the following entry in next. Ending when it does not move forward
    // also keeps the loop from running on the spot.
    if (next <= at) break;  // no entry follows
    at = next;
  }
  if (out) *out = time - changeStart;
  return 0;
}

int CKadelEditorUtil::IsOutCondTrack() {
  CKadelPref* pref = GetPref();
  CKadelPrefSetting* s = pref ? pref->GetSetting() : nullptr;
  if (!s) return 0;
  // Adds two switches into one value from 0 to 3: 1 for GetWrkMstr(), 2 for GetWrkTempo(), 3 for
  // both.
  return (s->GetWrkMstr() ? 1 : 0) + (s->GetWrkTempo() ? 2 : 0);
}

// Deletes the entries the list points to and leaves the list itself, empty, to its owner.
void CKadelEditorUtil::ClearPosList(CKadelPosList* list) {
  if (!list) return;
  while (!list->IsEmpty()) delete list->RemoveHead();
}

// Appends fresh copies behind whatever the target already holds. The target owns them, so both
// lists can be cleared on their own.
void CKadelEditorUtil::CopyPosList(CKadelPosList* from, CKadelPosList* to) {
  if (!from || !to) return;
  for (POSITION p = from->GetHeadPosition(); p;) {
    auto* c = new CKadelPos;
    *c = *from->GetNext(p);
    to->AddTail(c);
  }
}

int CKadelEditorUtil::IsTrk(CKadelPosList* list, POSITION trk) {
  if (!list) return 0;
  for (POSITION p = list->GetHeadPosition(); p;)
    if (list->GetNext(p)->GetTrk() == trk) return 1;
  return 0;
}

int CKadelEditorUtil::GetFirstSelectBlk(CKadelWrkBlk* blk, POSITION& trk, POSITION& hostBlk) {
  trk = hostBlk = nullptr;
  if (!blk) return 0;
  blk->GetPos(0, trk, hostBlk);
  if (trk && hostBlk) return 1;
  // If just one of the two positions was found, both are nulled, so callers see either a full pair
  // or none.
  trk = hostBlk = nullptr;
  return 0;
}

int CKadelEditorUtil::IsSelectBlk(CKadelWrkBlk* blk, POSITION trk, POSITION hostBlk) {
  return blk && blk->IsPos(trk, hostBlk) ? 1 : 0;
}

int CKadelEditorUtil::GetSelTrkNum(IMPEventList*) { return 0; }
