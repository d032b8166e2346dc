/*
 * Assigns a port and channel to the work tracks behind groups of work blocks. CKadelPasn owns the
 * groups: in each, slot 0 is settled by `ResetSeqOrig` and the later slots by `ResetAll` and
 * `ResetSeqAll`, which also handle every slot of one extra common group. Free pairs come either
 * from a search over the work data and the song, or from voice tables the caller passes, where
 * chosen keys are entered in `taken` for later searches to consult. Blocks are only referenced,
 * never owned. The layer list at the end reads and changes the same track settings for single
 * blocks.
 */
#include "kadel/shell/KadelPasn.h"

#include <algorithm>

#include "kadel/shell/KadelEditorUtil.h"

namespace {

// Grows an array of 16 or more slots so that `index` fits, in steps of 8.
template <class T>
void Fit(std::vector<T>& v, DWORD index, T empty) {
  const size_t size = v.size();
  if (index + 1 <= size) return;
  // The distance is rounded down to whole eights and 8 is added, which still reaches `index`: from
  // 16 slots, index 16 gives 24, and index 30 gives 16 + 8 + 8 = 32. New slots hold `empty`.
  v.resize(size + 8 + ((index - size) & ~size_t{7}), empty);
}

// The channel sits in the low byte and the port above it: port 1, channel 3 is 0x0103. A channel
// over 255 would run into the port bits.
DWORD Key(DWORD port, DWORD ch) { return (port << 8) | ch; }

}  // namespace

// ---- CKadelPasnData ----

void CKadelPasnData::Clear() {
  m_blks.assign(16, nullptr);
  m_count = 0;
}

int CKadelPasnData::IsWrkBlk(CKadelWrkBlk* blk) const {
  for (DWORD i = 0; i < m_count; ++i)
    if (m_blks[i] == blk) return 1;
  return 0;
}

int CKadelPasnData::Get(DWORD index, CKadelWrkBlk** out) const {
  // The bound is the array size, not the count; slots past the count are null and so give 0 as
  // well.
  CKadelWrkBlk* b = index < m_blks.size() ? m_blks[index] : nullptr;
  if (out) *out = b;
  return b ? 1 : 0;
}

CKadelWrkBlk* CKadelPasnData::GetWrkBlkAt(int index) const {
  return index >= 0 && static_cast<size_t>(index) < m_blks.size() ? m_blks[static_cast<size_t>(index)] : nullptr;
}

void CKadelPasnData::Set(DWORD index, CKadelWrkBlk* blk) {
  Fit(m_blks, index, static_cast<CKadelWrkBlk*>(nullptr));
  m_blks[index] = blk;
  // The count is the highest index set plus one, so gaps stay as null slots that loops must skip:
  // setting 0 and 5 gives a count of 6.
  if (index + 1 > m_count) m_count = index + 1;
}

void CKadelPasnData::CopyWrkBlkArray(DWORD count, CKadelWrkBlk* const* blocks) {
  Clear();
  if (!blocks) return;
  for (DWORD i = 0; i < count; ++i) Set(i, blocks[i]);
  m_count = count;
}

DWORD CKadelPasnData::GetPortFromPortID(DWORD id) const { return m_owner ? m_owner->GetPortFromPortID(id) : 0; }

// A pair is refused when the work data uses it or when the song does; `unmutedOnly` picks which of
// the two song checks is asked. On entry `*port` is the port tried first. Without an editor, work
// data or output pointers the result is 0 and nothing is written.
int CKadelPasnData::EmptyPair(CKadelWrkTrk* trk, int portCount, DWORD* port, DWORD* ch, bool unmutedOnly) {
  CKadelWrk* wrk = trk ? trk->GetOwner() : nullptr;
  IMPEventList* list = m_owner ? m_owner->GetCEditorPtr() : nullptr;
  if (!list || !wrk || !port || !ch) return 0;
  IMPClientServices* services = m_owner->GetClientServicesPtr();
  return CKadelEditorUtil::FindFreePair(portCount, port, ch, [&](DWORD p, DWORD c) {
    if (wrk->UsedPortCh(p, c)) return true;
    return (unmutedOnly ? CKadelEditorUtil::UsedPortCh2(list, services, p, c)
                        : CKadelEditorUtil::UsedPortCh(list, services, p, c)) != 0;
  });
}

int CKadelPasnData::GetEmptyPortCh(CKadelWrkTrk* trk, int portCount, DWORD* port, DWORD* ch) {
  return EmptyPair(trk, portCount, port, ch, false);
}

int CKadelPasnData::GetEmptyPortCh2(CKadelWrkTrk* trk, int portCount, DWORD* port, DWORD* ch) {
  return EmptyPair(trk, portCount, port, ch, true);
}

int CKadelPasnData::GetEmptyPortCh(CKadelWrkTrk* trk, CKadelWrkBlk* blk, DWORD* port, DWORD* ch, CKadelArrayCh*,
                                   CKadelArrayCh* voices, CKadelArrayCh* used, CKadelArrayCh* taken) {
  if (!blk) return 0;
  // The voice looked for is the one the block itself carries.
  return GetEmptyPortChLayer(trk, blk, port, ch, voices, used, taken, blk->GetBSelMsb(), blk->GetBSelLsb(),
                             blk->GetProNo());
}

// Looks first for a channel in `voices` that already has the bank and program, then for any free
// channel on a single port. Only the second step respects `used`; both respect `taken`. On failure
// neither `*port` nor `*ch` is written.
int CKadelPasnData::GetEmptyPortChLayer(CKadelWrkTrk* trk, CKadelWrkBlk* blk, DWORD* port, DWORD* ch,
                                        CKadelArrayCh* voices, CKadelArrayCh* used, CKadelArrayCh* taken,
                                        BYTE bankMsb, BYTE bankLsb, BYTE program) {
  if (!m_owner || !m_owner->GetCEditorPtr() || !trk || !trk->GetOwner() || !blk || !port || !ch || !taken) return 0;
  DWORD p = *port;
  if (voices) {
    for (int i = 0; i < voices->GetOrigiChNum(); ++i) {
      const CKadelChInfo* info = voices->GetInfo(i);
      if (!info || info->m_proNo != program || info->m_bselMsb != bankMsb || info->m_bselLsb != bankLsb) continue;
      // Even a match that is already taken moves the later search to its port: key 0x0103 makes it
      // port 1. With several taken matches the last one decides.
      p = info->m_key >> 8;
      if (taken->SearchOrigiCh(info->m_key) >= 0) continue;
      // The channel already plays the voice: no set-up needed.
      taken->UpdateOrigiCh(info->m_key);
      *port = p;
      *ch = info->m_key & 0xFF;
      blk->SetOutVceSet(0);
      return 1;
    }
  }
  for (DWORD c = 0; c < 16; ++c) {
    // The drum channel is never handed out, which leaves 15 candidates on the port.
    if (c == 9) continue;
    const DWORD key = Key(p, c);
    if ((used && used->SearchOrigiCh(key) >= 0) || taken->SearchOrigiCh(key) >= 0) continue;
    taken->UpdateOrigiCh(key);
    *port = p;
    *ch = c;
    blk->SetOutVceSet(1);
    return 1;
  }
  // The port has no free channel; the block is still marked as needing its voice set-up.
  blk->SetOutVceSet(1);
  return 0;
}

// Slot 0 is left to `ResetSeqOrig`, and blocks of track 0, the conductor, never get a pair here.
bool CKadelPasnData::IsResetTarget(DWORD index, CKadelWrkBlk* blk) const {
  return index >= 1 && blk && blk->GetOwner() && blk->GetOwner()->GetTrkNo() != 0;
}

int CKadelPasnData::ResetAll(DWORD port, DWORD ch) {
  for (DWORD i = 0; i < m_count; ++i) {
    CKadelWrkBlk* b = m_blks[i];
    if (!IsResetTarget(i, b)) continue;
    b->GetOwner()->SetPort(port);
    b->GetOwner()->SetCh(ch);
  }
  return 0;
}

int CKadelPasnData::ResetSeq(int portCount, DWORD port, DWORD ch, bool unmutedOnly) {
  int result = 0;
  for (DWORD i = 0; i < m_count; ++i) {
    CKadelWrkBlk* b = m_blks[i];
    if (!IsResetTarget(i, b)) continue;
    CKadelWrkTrk* t = b->GetOwner();
    DWORD p = port, c = ch;
    // With no free pair left the layer shares the requested one, and the caller learns of it.
    if (!EmptyPair(t, portCount, &p, &c, unmutedOnly)) {
      p = port;
      c = ch;
      result = 1;
    }
    // The pair is stored before the next block's search, which asks the work data again for pairs
    // in use.
    t->SetPort(p);
    t->SetCh(c);
  }
  return result;
}

int CKadelPasnData::ResetSeqAll(int portCount, DWORD port, DWORD ch) { return ResetSeq(portCount, port, ch, false); }
int CKadelPasnData::ResetSeqAll2(int portCount, DWORD port, DWORD ch) { return ResetSeq(portCount, port, ch, true); }

int CKadelPasnData::ResetSeqAll(DWORD port, DWORD ch, CKadelArrayCh* a, CKadelArrayCh* voices, CKadelArrayCh* used,
                                CKadelArrayCh* taken) {
  int result = 0;
  for (DWORD i = 0; i < m_count; ++i) {
    CKadelWrkBlk* b = m_blks[i];
    if (!IsResetTarget(i, b)) continue;
    CKadelWrkTrk* t = b->GetOwner();
    DWORD p = port, c = ch;
    // This call is virtual: a common group searches for a fixed voice, other groups for the
    // block's own.
    const bool found = SearchVoice(t, b, &p, &c, a, voices, used, taken) != 0;
    if (!found) {
      p = port;
      c = ch;
      result = 1;
    }
    // A shared fallback pair is entered too, so that later searches see it as taken.
    if (taken) taken->UpdateOrigiCh(Key(p, c));
    b->SetOutVceSet(found ? 1 : 0);
    t->SetPort(p);
    t->SetCh(c);
  }
  return result;
}

namespace {
// The song track a block was read from, when it names one.
POSITION SourceTrack(CKadelWrkBlk* b) {
  POSITION trk = nullptr, blk = nullptr;
  b->GetPos(0, trk, blk);
  // A position with only one of its two parts set counts as no source.
  return trk && blk ? trk : nullptr;
}
// Port 0xFFFFFFFF and channels 0xFFFFFFFF and 0xFFFFFFFE count as not assigned.
bool HasPair(CKadelWrkTrk* t) { return t->GetPort() != 0xFFFFFFFF && t->GetCh() != 0xFFFFFFFF && t->GetCh() != 0xFFFFFFFE; }
}  // namespace

// Settles slot 0 of one group. The first group read from the song takes over its song track's port
// and channel; a block without a song track keeps the pair it already has; the others get a free
// pair or, with none left, the requested one. `first` is shared by all groups of one call, so just
// one group can claim its song track's pair.
int CKadelPasnData::ResetSeqOrig(int portCount, DWORD port, DWORD ch, int& first) {
  CKadelWrkBlk* b = GetWrkBlkAt(0);
  CKadelWrkTrk* t = b ? b->GetOwner() : nullptr;
  if (!t || t->GetTrkNo() == 0) return 0;
  const POSITION source = m_owner ? SourceTrack(b) : nullptr;
  if (source) {
    IMPEventList* list = m_owner->GetCEditorPtr();
    const bool takeSource = first && list;
    // Cleared even when the track cannot be read: this group then falls through to the search
    // below, and no later group tries again.
    first = 0;
    if (takeSource) {
      MPOBJECTID ids{source, nullptr, nullptr};
      _MPTRACKINFO info{};
      if (SUCCEEDED(list->Get(&ids, MPLEVEL_TRACK, &info, 2))) {
        // Only the port and channel are needed from the record, so its memory is released at once.
        CKadelEditorUtil::FreeMemTrk(info);
        // The song stores a port ID, the work track a port number.
        t->SetPort(GetPortFromPortID(info.port));
        t->SetCh(info.channel);
        return 0;
      }
    }
  } else if (t->GetPort() != 0xFFFFFFFF && t->GetCh() != 0xFFFFFFFE) {
    return 0;
  }
  DWORD p = port, c = ch;
  if (!GetEmptyPortCh(t, portCount, &p, &c)) {
    p = port;
    c = ch;
  }
  t->SetPort(p);
  t->SetCh(c);
  return 0;
}

int CKadelPasnData::ResetSeqOrig(DWORD port, DWORD ch, int& first, CKadelArrayCh* a, CKadelArrayCh* voices,
                                 CKadelArrayCh* used, CKadelArrayCh* taken) {
  CKadelWrkBlk* b = GetWrkBlkAt(0);
  CKadelWrkTrk* t = b ? b->GetOwner() : nullptr;
  if (!t) return 1;
  if (t->GetTrkNo() == 0) return 0;
  const bool fromSong = SourceTrack(b) != nullptr;
  const DWORD key = Key(t->GetPort(), t->GetCh());
  // The pair the track already has stays only for the first group, and only if it is fully
  // assigned and either the block was read from the song or `taken` lists the pair.
  const bool keep = first && HasPair(t) && (fromSong || (taken && taken->SearchOrigiCh(key) >= 0));
  // Cleared whether or not the pair is kept, so every later group searches. In the other overload
  // only a block read from the song clears it.
  first = 0;
  if (keep) {
    if (taken) taken->UpdateOrigiCh(key);
    b->SetOutVceSet(0);
    return 0;
  }
  DWORD p = port, c = ch;
  const int found = SearchVoice(t, b, &p, &c, a, voices, used, taken);
  t->SetPort(found ? p : port);
  t->SetCh(found ? c : ch);
  return found ? 0 : 1;
}

int CKadelPasnData::SearchVoice(CKadelWrkTrk* trk, CKadelWrkBlk* blk, DWORD* port, DWORD* ch, CKadelArrayCh* a,
                                CKadelArrayCh* voices, CKadelArrayCh* used, CKadelArrayCh* taken) {
  return GetEmptyPortCh(trk, blk, port, ch, a, voices, used, taken);
}

// Finds the counterpart of slot 0 in `wrk` by track number and block number: block 2 of track 3
// becomes block 2 of track 3 there. Without a counterpart the result is 1 and the slot keeps its
// old block.
int CKadelPasnData::ReLinkWrkBlk(CKadelWrk* wrk) {
  CKadelWrkBlk* b = GetWrkBlkAt(0);
  if (!wrk || !b || !b->GetOwner()) return 1;
  if (b->GetWrk() == wrk) return 0;
  CKadelWrkTrk* t = wrk->GetTrk(b->GetOwner()->GetTrkNo());
  CKadelWrkBlk* mine = t ? t->GetBlk(b->GetBlkNo()) : nullptr;
  if (!mine) return 1;
  m_blks[0] = mine;
  return 0;
}

// ---- CKadelPasnCommon ----

void CKadelPasnCommon::Clear() {
  CKadelPasnData::Clear();
  m_users.clear();
}

void CKadelPasnCommon::Set(DWORD index, CKadelWrkBlk* common, CKadelWrkBlk* user) {
  CKadelPasnData::Set(index, common);
  Entry(index, user);
}

void CKadelPasnCommon::Entry(DWORD index, CKadelWrkBlk* user) {
  // The user lists run parallel to the block slots, so they grow to at least the block count.
  if (m_users.size() <= index) m_users.resize(std::max<size_t>(index + 1, GetBlkNum()));
  auto& users = m_users[index];
  // A user is entered once per slot, so that setting the same pair of blocks again adds nothing.
  for (CKadelWrkBlk* u : users)
    if (u == user) return;
  users.push_back(user);
}

// Appends each common block that `blk` uses, starting at `*count`, which is not reset here;
// results can thus follow those already in `out`. The caller provides the room, up to one entry
// per common slot.
int CKadelPasnCommon::GetWrkBlkArray(CKadelWrkBlk* blk, int* count, CKadelWrkBlk** out) {
  if (!count || !out) return 0;
  int found = 0;
  for (size_t i = 0; i < m_users.size(); ++i) {
    CKadelWrkBlk* common = GetWrkBlkAt(static_cast<int>(i));
    if (!common) continue;
    for (CKadelWrkBlk* u : m_users[i])
      if (u == blk) {
        out[(*count)++] = common;
        found = 1;
        break;
      }
  }
  return found;
}

// In the common group slot 0 is an ordinary slot, and the track number is not looked at.
bool CKadelPasnCommon::IsResetTarget(DWORD, CKadelWrkBlk* blk) const { return blk && blk->GetOwner(); }

int CKadelPasnCommon::SearchVoice(CKadelWrkTrk* trk, CKadelWrkBlk* blk, DWORD* port, DWORD* ch, CKadelArrayCh*,
                                  CKadelArrayCh* voices, CKadelArrayCh* used, CKadelArrayCh* taken) {
  // The block's own bank and program are ignored: the search is for bank 0/0, program 120.
  return GetEmptyPortChLayer(trk, blk, port, ch, voices, used, taken, 0, 0, 120);
}

// ---- CKadelPasn ----

CKadelPasn::CKadelPasn(IMPEventList* list, IMPClientServices* services)
    : m_list(list), m_services(services), m_data(16, nullptr), m_common(new CKadelPasnCommon(this)) {}

CKadelPasn::~CKadelPasn() {
  for (CKadelPasnData* d : m_data) delete d;
  delete m_common;
}

void CKadelPasn::Clear() {
  for (CKadelPasnData* d : m_data) delete d;
  m_data.assign(16, nullptr);
  m_count = 0;
  m_common->Clear();
}

// Makes new groups that this object owns, while the work blocks inside them stay shared with the
// source. The common group is left as it is, unlike in `Clear`.
void CKadelPasn::CopyPasnDataArray(DWORD count, CKadelPasnData* const* groups) {
  for (CKadelPasnData* d : m_data) delete d;
  m_data.assign(16, nullptr);
  m_count = 0;
  if (!groups) return;
  for (DWORD i = 0; i < count; ++i) {
    const CKadelPasnData* src = groups[i];
    if (!src) continue;
    std::vector<CKadelWrkBlk*> blocks;
    for (DWORD j = 0; j < src->GetBlkNum(); ++j) blocks.push_back(src->GetWrkBlkAt(static_cast<int>(j)));
    auto* copy = new CKadelPasnData(this);
    copy->CopyWrkBlkArray(src->GetBlkNum(), blocks.data());
    Set(i, copy);
  }
  // Every slot copied counts, so that the resets and queries see the copied groups.
  if (count) Fit(m_data, count - 1, static_cast<CKadelPasnData*>(nullptr));
  m_count = count;
}

int CKadelPasn::IsLayer() const {
  // A group with a single block is no layer; it takes a second block or any block in the common
  // group.
  for (DWORD i = 0; i < m_count; ++i)
    if (m_data[i] && m_data[i]->GetBlkNum() > 1) return 1;
  return m_common->GetBlkNum() > 0 ? 1 : 0;
}

DWORD CKadelPasn::GetPortFromPortID(DWORD id) const {
  return m_services ? CKadelEditorUtil::GetPortFromPortID(m_services, id) : 0;
}

int CKadelPasn::Get(DWORD index, CKadelPasnData** out) const {
  CKadelPasnData* d = index < m_data.size() ? m_data[index] : nullptr;
  if (out) *out = d;
  return d ? 1 : 0;
}

int CKadelPasn::Get(CKadelWrkBlk* blk, CKadelPasnData** out) const {
  for (DWORD i = 0; i < m_count; ++i)
    if (m_data[i] && m_data[i]->IsWrkBlk(blk)) {
      if (out) *out = m_data[i];
      return 1;
    }
  if (out) *out = nullptr;
  return 0;
}

CKadelPasnData* CKadelPasn::GetPasnData(int index) const {
  CKadelPasnData* d = nullptr;
  // A negative index becomes a very large DWORD, fails the bound in `Get` and gives null.
  Get(static_cast<DWORD>(index), &d);
  return d;
}

void CKadelPasn::Set(DWORD index, CKadelPasnData* data) {
  Fit(m_data, index, static_cast<CKadelPasnData*>(nullptr));
  // The object takes ownership of `data`, so the group replaced is deleted. Setting the same
  // pointer again must not delete it, or the slot would be left pointing to freed memory.
  if (m_data[index] != data) delete m_data[index];
  m_data[index] = data;
  if (data) data->SetOwner(this);
  if (index + 1 > m_count) m_count = index + 1;
}

// Runs `f` on each existing group and on the common one last. The first nonzero result ends the
// walk and is returned, so when `ResetSeqAll` runs out of pairs in one group, the groups after it
// and the common one keep their settings.
template <class F>
int CKadelPasn::ForGroups(F f) {
  for (DWORD i = 0; i < m_count; ++i)
    if (m_data[i])
      if (const int r = f(*m_data[i])) return r;
  return f(*m_common);
}

int CKadelPasn::ResetAll(DWORD port, DWORD ch) {
  return ForGroups([&](CKadelPasnData& d) { return d.ResetAll(port, ch); });
}

int CKadelPasn::ResetSeqAll(int portCount, DWORD port, DWORD ch) {
  return ForGroups([&](CKadelPasnData& d) { return d.ResetSeqAll(portCount, port, ch); });
}

int CKadelPasn::ResetSeqAll2(int portCount, DWORD port, DWORD ch) {
  return ForGroups([&](CKadelPasnData& d) { return d.ResetSeqAll2(portCount, port, ch); });
}

int CKadelPasn::ResetSeqAll(DWORD port, DWORD ch, CKadelArrayCh* a, CKadelArrayCh* voices, CKadelArrayCh* used,
                            CKadelArrayCh* taken) {
  return ForGroups([&](CKadelPasnData& d) { return d.ResetSeqAll(port, ch, a, voices, used, taken); });
}

int CKadelPasn::ResetSeqOrig(int portCount, DWORD port, DWORD ch) {
  int first = 1, any = 0;
  for (DWORD i = 0; i < m_count; ++i) {
    if (!m_data[i]) continue;
    any = 1;
    if (const int r = m_data[i]->ResetSeqOrig(portCount, port, ch, first)) return r;
  }
  // The result is 1 when there was no group to settle.
  return any ? 0 : 1;
}

int CKadelPasn::ResetSeqOrig(DWORD port, DWORD ch, CKadelArrayCh* a, CKadelArrayCh* voices, CKadelArrayCh* used,
                             CKadelArrayCh* taken) {
  if (!taken) return 0;
  // Unlike in the overload above, a group that fails does not stop the loop; the results are
  // combined, so a single failure makes the total 1.
  int first = 1, result = 0;
  for (DWORD i = 0; i < m_count; ++i)
    if (m_data[i]) result |= m_data[i]->ResetSeqOrig(port, ch, first, a, voices, used, taken);
  return result;
}

int CKadelPasn::ReLinkWrkBlk(CKadelWrk* wrk) {
  // Groups before the failing one already point into `wrk` by then.
  for (DWORD i = 0; i < m_count; ++i)
    if (m_data[i] && m_data[i]->ReLinkWrkBlk(wrk)) return 1;
  // The common group follows as well; one without blocks has nothing to relink.
  return m_common->GetWrkBlkAt(0) ? m_common->ReLinkWrkBlk(wrk) : 0;
}

// `blk` must be slot 0 of a group to match; a later layer's block finds no group. `out` has no
// size check, so the caller provides room for the whole group and the common blocks.
int CKadelPasn::GetWrkBlkArray(CKadelWrkBlk* blk, int* count, CKadelWrkBlk** out) {
  if (!count || !out) return 0;
  *count = 0;
  int found = 0;
  for (DWORD i = 0; i < m_count; ++i) {
    CKadelPasnData* d = m_data[i];
    if (!d || d->GetWrkBlkAt(0) != blk) continue;
    for (DWORD j = 0; j < d->GetBlkNum(); ++j) out[(*count)++] = d->GetWrkBlkAt(static_cast<int>(j));
    found = 1;
    break;
  }
  // `*count` carries on, so common blocks follow the group: a group of 3 fills entries 0 to 2 and
  // the first common block lands in entry 3.
  return m_common->GetWrkBlkArray(blk, count, out) | found;
}

// ---------------------------------------------------------------- the layer list

IMPLEMENT_DYNAMIC(CKadelLayerInfoData, CObject)
IMPLEMENT_DYNAMIC(CKadelLayerInfo, CObject)

int CKadelLayerInfoData::GetWrkBlk(CKadelWrkBlk** out) const {
  if (!out || !m_blk) return 0;
  *out = m_blk;
  return 1;
}

// Calls that touch the port need `m_sep` as well as a block; those for the channel alone need just
// the block. The track belongs to the work data, so a change shows in every entry whose block lies
// on it.
CKadelWrkTrk* CKadelLayerInfoData::Track(bool needSep) const {
  if ((needSep && !m_sep) || !m_blk) return nullptr;
  return m_blk->GetOwner();
}

int CKadelLayerInfoData::GetInfo(DWORD* port, DWORD* ch) const {
  CKadelWrkTrk* t = Track(true);
  if (!t || !port || !ch) return 0;
  *port = t->GetPort();
  *ch = t->GetCh();
  return 1;
}

int CKadelLayerInfoData::SetInfo(DWORD port, DWORD ch) {
  CKadelWrkTrk* t = Track(true);
  if (!t) return 0;
  t->SetPort(port);
  t->SetCh(ch);
  return 1;
}

int CKadelLayerInfoData::GetPort(DWORD* port) const {
  CKadelWrkTrk* t = Track(true);
  if (!t || !port) return 0;
  *port = t->GetPort();
  return 1;
}

int CKadelLayerInfoData::SetPort(DWORD port) {
  CKadelWrkTrk* t = Track(true);
  if (!t) return 0;
  t->SetPort(port);
  return 1;
}

int CKadelLayerInfoData::GetCh(DWORD* ch) const {
  CKadelWrkTrk* t = Track(false);
  if (!t || !ch) return 0;
  *ch = t->GetCh();
  return 1;
}

int CKadelLayerInfoData::SetCh(DWORD ch) {
  CKadelWrkTrk* t = Track(false);
  if (!t) return 0;
  t->SetCh(ch);
  return 1;
}

// One lookup serves different BYTE fields through the member pointer. `*out` is set to 0 first, so
// a missing table or an unknown key leaves 0 there along with the result 0.
int CKadelLayerInfoData::Voice(DWORD key, BYTE CKadelChInfo::*field, BYTE* out) const {
  if (!out) return 0;
  *out = 0;
  const int at = m_client ? m_client->SearchOrigiCh(key) : -1;
  CKadelChInfo* info = at >= 0 ? m_client->GetInfo(at) : nullptr;
  if (!info) return 0;
  *out = info->*field;
  return 1;
}

void CKadelLayerInfo::ClearLayerInfoDataList() {
  if (!m_list) return;
  // `GetNext` moves on before the entry is deleted; `RemoveAll` then drops the nodes, whose
  // pointers are no longer valid.
  for (POSITION p = m_list->GetHeadPosition(); p;) delete m_list->GetNext(p);
  m_list->RemoveAll();
}

void CKadelLayerInfo::CopyLayerInfoDataList(const CKadelLayerInfoDataList* list) {
  ClearLayerInfoDataList();
  if (!list) return;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelLayerInfoData* d = list->GetNext(p);
    // The copy takes this list's `m_sep`, not the source entry's, and points to the same work
    // block.
    if (d) AddTail(new CKadelLayerInfoData(m_sep, d->GetLayerNo(), d->GetWrkBlkPtr()));
  }
}

void CKadelLayerInfo::DeleteLayerInfoDataList() {
  ClearLayerInfoDataList();
  delete m_list;
  m_list = nullptr;
}

POSITION CKadelLayerInfo::GetPos(int index) const {
  // `FindIndex` walks from the head, so going through the whole list is cheaper with the POSITION
  // overload of `Get`.
  return m_list && index >= 0 && index < GetCount() ? m_list->FindIndex(index) : nullptr;
}

int CKadelLayerInfo::Get(int index, CKadelLayerInfoData** out) const {
  CKadelLayerInfoData* d = GetLayerInfoData(index);
  if (!out || !d) return 0;
  *out = d;
  return 1;
}

int CKadelLayerInfo::Get(POSITION& pos, CKadelLayerInfoData** out) const {
  if (!m_list || !pos || !out) return 0;
  // `pos` advances even when the entry is null and the result is 0; after the last entry it is
  // null.
  CKadelLayerInfoData* d = m_list->GetNext(pos);
  if (!d) return 0;
  *out = d;
  return 1;
}

CKadelLayerInfoData* CKadelLayerInfo::GetLayerInfoData(int index) const {
  POSITION p = GetPos(index);
  return p ? m_list->GetAt(p) : nullptr;
}

CKadelLayerInfoData* CKadelLayerInfo::GetLayerInfoData(POSITION pos) const {
  return m_list && pos ? m_list->GetAt(pos) : nullptr;
}

// Takes ownership in either case: without a list the data is deleted at once, so the caller must
// not go on using it unless the list exists.
void CKadelLayerInfo::AddTail(CKadelLayerInfoData* data) {
  if (m_list) m_list->AddTail(data);
  else delete data;
}
