// The event-position array of the work root: registration, renumbering support and the
// searches by event number.
#include "kadel/work/KadelWrk.h"
#include "kadel/work/KadelWrkUtil.h"

#include <algorithm>

namespace {
// The low four bits of a MIDI status hold the channel, so masking them off accepts a note on all
// 16 channels: 0x93 & 0xF0 gives 0x90. Meta and system-exclusive events, 0xF0 and up, fail the
// test.
bool IsNote(const CKadelWrkEvnt* e) { return (e->GetStatus() & 0xF0) == 0x90; }
}  // namespace

// ---- the table ----

namespace {
// Numbers up to this many slots take a slot of the plain array however few entries there are.
constexpr size_t kNearFloor = 1024;
}  // namespace

// Looks only in the ordered map, which holds the numbers lying past the end of the plain array.
// Null means no entry there.
CKadelPos* CKadelEvntPosTable::FarAt(DWORD no) const {
  const auto it = m_far.find(no);
  return it == m_far.end() ? nullptr : it->second;
}

// The plain array may be extended for a number below this bound, so its memory stays in proportion
// to the entries held. With 100 entries the bound is 1024 + 400 = 1424; a single entry numbered
// 1000000 goes to the map instead of claiming a million slots.
size_t CKadelEvntPosTable::NearBound() const { return kNearFloor + 4 * static_cast<size_t>(m_count); }

// Doubling, capped by the bound, keeps rising numbers from resizing the array at each step. With
// 600 slots, 100 entries and 601 wanted, the array goes to 1200.
void CKadelEvntPosTable::Widen(size_t slots) {
  const size_t doubled = std::min(2 * m_near.size(), NearBound());
  m_near.resize(std::max(slots, doubled), nullptr);
  // Keeps the rule the searches rest on: every number in the map is at or past the end of the
  // array. Map entries that the longer array now covers move into their slots; m_count stays, as
  // they are moved and not added.
  while (!m_far.empty() && m_far.begin()->first < m_near.size()) {
    m_near[m_far.begin()->first] = m_far.begin()->second;
    m_far.erase(m_far.begin());
  }
}

// Growing changes only the logical size and takes no memory. Shrinking drops the entries at or
// past the new size and takes them off m_count, but does not delete the CKadelPos objects; that is
// left to the caller.
void CKadelEvntPosTable::SetSize(int size) {
  if (size < 0) size = 0;
  if (size < m_size) {
    const auto bound = static_cast<size_t>(size);
    for (size_t k = bound; k < m_near.size(); ++k) m_count -= m_near[k] ? 1 : 0;
    if (bound < m_near.size()) m_near.resize(bound);
    for (auto it = m_far.lower_bound(static_cast<DWORD>(size)); it != m_far.end(); it = m_far.erase(it)) --m_count;
  }
  m_size = size;
}

// Stores, replaces or, with a null entry, removes at a number. The logical size grows first, even
// for a null entry, and a negative number is ignored. m_count changes only when a number gains or
// loses its entry, not when one entry replaces another; the entry replaced is not deleted.
void CKadelEvntPosTable::SetAtFar(int no, CKadelPos* entry) {
  if (no < 0) return;
  if (no >= m_size) SetSize(no + 1);
  const auto at = static_cast<size_t>(no);
  if (at < m_near.size()) return SetAt(no, entry);
  const auto it = m_far.find(static_cast<DWORD>(no));
  if (!entry) {
    if (it != m_far.end()) {
      m_far.erase(it);
      --m_count;
    }
  } else if (it != m_far.end()) {
    it->second = entry;
  } else if (at < NearBound()) {
    Widen(at + 1);
    m_near[at] = entry;
    ++m_count;
  } else {
    m_far.emplace(static_cast<DWORD>(no), entry);
    ++m_count;
  }
}

void CKadelEvntPosTable::RemoveAll() {
  // Swapping with an empty vector gives the memory back, which clear() would not do. The entries
  // themselves are not deleted, so the caller must have done that before.
  std::vector<CKadelPos*>().swap(m_near);
  m_far.clear();
  m_size = 0;
  m_count = 0;
}

// Smallest occupied number at or after `from`, or -1. As map numbers all lie past the array,
// scanning the array first and the map second yields rising order. Walks go by number and hold no
// iterator, so a caller may clear the current slot and carry on with Next(i + 1).
int CKadelEvntPosTable::Next(int from) const {
  size_t k = from < 0 ? 0 : static_cast<size_t>(from);
  for (; k < m_near.size(); ++k)
    if (m_near[k]) return static_cast<int>(k);
  const auto it = m_far.lower_bound(static_cast<DWORD>(k));
  return it == m_far.end() ? -1 : static_cast<int>(it->first);
}

// Largest occupied number at or before `from`, or -1; a `from` past the end is pulled back to the
// last number.
int CKadelEvntPosTable::Prev(int from) const {
  if (from >= m_size) from = m_size - 1;
  if (from < 0) return -1;
  const auto at = static_cast<size_t>(from);
  if (at >= m_near.size() && !m_far.empty()) {
    // upper_bound gives the first number above `from`, so one step back is the largest not above
    // it. With 2000 and 5000 in the map, 3000 finds 2000, while 1500 finds nothing here and falls
    // through to the array.
    auto it = m_far.upper_bound(static_cast<DWORD>(from));
    if (it != m_far.begin() && (--it)->first >= m_near.size()) return static_cast<int>(it->first);
  }
  // k starts one past the first slot to test and is lowered before use, so slot 0 is still tested
  // and the unsigned counter ends the loop there.
  for (size_t k = std::min(at + 1, m_near.size()); k-- > 0;)
    if (m_near[k]) return static_cast<int>(k);
  return -1;
}

// ---- registration ----

int CKadelWrk::SetEvntPos(CKadelWrkEvnt* e) {
  if (!e) return 1;
  POSITION trk, blk;
  zep::kadel::TreePos(e, &trk, &blk, nullptr);
  return SetEvntPos(e, trk, blk);
}

// Registers the event under its own number when that slot is free. If it is taken, the event gets
// a new number when m_changeEvntNo is set; otherwise the clash is reported, 1 is returned and the
// earlier entry stays as it was.
int CKadelWrk::SetEvntPosSlow(CKadelWrkEvnt* e, POSITION trkPos, POSITION blkPos) {
  DWORD no = e->GetEvntNo();
  auto grow = [this](DWORD n) {
    const int count = m_evntPos.GetSize();
    // Grows by an even amount that just covers n: from size 10, numbers 10 and 11 both give 12,
    // and 12 gives 14.
    if (n >= static_cast<DWORD>(count)) m_evntPos.SetSize(count + 2 * ((static_cast<int>(n) - count + 2) / 2));
  };
  // The entry is made only for a number it can take.
  auto enter = [&] {
    // `no` is captured by reference, so after a renumbering the entry lands at the new number.
    m_evntPos.SetAt(static_cast<int>(no), new CKadelPos(trkPos, blkPos, e->GetPosEvnt(), e, e->GetPosKey()));
    if (static_cast<int>(no) > m_maxEvntNo) m_maxEvntNo = static_cast<int>(no);
    return 0;
  };
  if (no <= kMaxEvntNo) {
    grow(no);
    if (!m_evntPos.GetAt(static_cast<int>(no))) return enter();
    if (m_changeEvntNo) {
      // The free number may be one past the array, hence the second grow before the slot is looked
      // at.
      no = GetFreeEvntNo(no);
      grow(no);
      if (!m_evntPos.GetAt(static_cast<int>(no))) {
        // The event must carry the new number, since later lookups go from the event to its entry
        // by GetEvntNo().
        e->SetEvntNo(no);
        return enter();
      }
    }
  }
  DispErrMsg("", "CKadelWrk", "SetEvntPos", "");
  return 1;
}

void CKadelWrk::ExpectEvntNos(size_t count) { m_evntPos.Reserve(count); }

// Brings an existing entry up to date after its event has moved in the tree. It makes no entry: an
// event whose number has none gets 1. The entry is found by number alone, so whatever event it
// pointed at is replaced by this one.
int CKadelWrk::ResetEvntPos(CKadelWrkEvnt* e) {
  if (!e) return 1;
  const DWORD no = e->GetEvntNo();
  if (no >= static_cast<DWORD>(m_evntPos.GetSize()) || !m_evntPos.GetAt(static_cast<int>(no))) return 1;
  POSITION trk, blk, evnt;
  e->GetPos(&trk, &blk, &evnt);
  CKadelPos* entry = m_evntPos.GetAt(static_cast<int>(no));
  entry->Set(trk, blk, evnt);
  entry->SetOwnWrkEvnt(e);
  return 0;
}

// Changes just the event an entry points at; the track, block and event positions in the entry
// stay.
int CKadelWrk::ResetEvntPos(DWORD no, CKadelWrkEvnt* e, int) {
  if (no >= static_cast<DWORD>(m_evntPos.GetSize()) || !m_evntPos.GetAt(static_cast<int>(no))) return 1;
  m_evntPos.GetAt(static_cast<int>(no))->SetOwnWrkEvnt(e);
  return 0;
}

// Deletes the entry but not the event. m_maxEvntNo is not lowered, so GetFreeEvntNo() goes on from
// the old maximum until ResetAllEvntPos() works it out anew.
int CKadelWrk::DeleteEvntPos(CKadelWrkEvnt* e) {
  if (!e) return 1;
  const DWORD no = e->GetEvntNo();
  if (no >= static_cast<DWORD>(m_evntPos.GetSize()) || !m_evntPos.GetAt(static_cast<int>(no))) return 1;
  delete m_evntPos.GetAt(static_cast<int>(no));
  m_evntPos.SetAt(static_cast<int>(no), nullptr);
  return 0;
}

// Compares pointers and does not follow `e`, so the question can be asked of an event that may be
// gone. The price is a walk over all entries. Returns 1 for yes, unlike the registration calls,
// where 1 means failure.
int CKadelWrk::IsEvntPos(const CKadelWrkEvnt* e) const {
  for (int i = m_evntPos.Next(0); i >= 0; i = m_evntPos.Next(i + 1)) {
    const CKadelPos* p = m_evntPos.GetAt(i);
    if (p && p->GetWrkEvntPtr() == e) return 1;
  }
  return 0;
}

int CKadelWrk::GetEvntPos(CKadelWrkEvnt* e, CKadelPos** out) {
  // IsEvntPos() has to come first: the next line reads the number from the event, which is allowed
  // only once the pointer is known to be in the table.
  if (!e || !IsEvntPos(e)) return 1;
  const DWORD no = e->GetEvntNo();
  if (no >= static_cast<DWORD>(m_evntPos.GetSize()) || !m_evntPos.GetAt(static_cast<int>(no))) return 1;
  if (out) *out = m_evntPos.GetAt(static_cast<int>(no));
  return 0;
}

int CKadelWrk::GetEvntPos(DWORD no, CKadelWrkEvnt** e) { return GetEvntPos(no, e, nullptr); }

// Returns 0 when the number has an entry, 1 when not. Either output may be null, and both are left
// alone on failure.
int CKadelWrk::GetEvntPos(DWORD no, CKadelWrkEvnt** e, CKadelWrkEvnt** ref) {
  if (no >= static_cast<DWORD>(m_evntPos.GetSize()) || !m_evntPos.GetAt(static_cast<int>(no))) return 1;
  CKadelPos* entry = m_evntPos.GetAt(static_cast<int>(no));
  if (e) *e = entry->GetWrkEvntPtr();
  if (ref) *ref = entry->GetRefWrkEvntPtr();
  return 0;
}

// Looks upward from one past the highest number, so gaps below it are not filled. With maximum 7
// and size 10 the answer is 8 if that slot is empty; with maximum 9 it is 10, which lies outside
// the array until the caller grows it.
DWORD CKadelWrk::GetFreeEvntNo() const {
  const int count = m_evntPos.GetSize();
  const int next = m_maxEvntNo + 1;
  if (next < count && !m_evntPos.GetAt(next)) return static_cast<DWORD>(next);
  for (int i = next; i < count; ++i)
    if (!m_evntPos.GetAt(i)) return static_cast<DWORD>(i);
  return static_cast<DWORD>(count);
}

DWORD CKadelWrk::GetFreeEvntNo(DWORD no) const {
  if (no >= static_cast<DWORD>(m_evntPos.GetSize()) || !m_evntPos.GetAt(static_cast<int>(no))) return no;
  return GetFreeEvntNo();
}

// Deletes the events that sit in neither a track nor a block, together with their entries, and
// sets m_maxEvntNo to the highest number left, or 0 if none is. Surviving events keep their
// numbers.
int CKadelWrk::ResetAllEvntPos() {
  int last = 0;
  for (int i = m_evntPos.Next(0); i >= 0; i = m_evntPos.Next(i + 1)) {
    CKadelPos* p = m_evntPos.GetAt(i);
    if (!p) continue;
    if (!p->GetTrk() && !p->GetBlk()) {
      CKadelWrkEvnt* e = p->GetWrkEvntPtr();
      // The event pointer is read before its entry goes, and the slot is nulled before the event
      // is deleted, so nothing running in the event's destructor can find the deleted entry
      // through the table.
      delete p;
      m_evntPos.SetAt(i, nullptr);
      delete e;
      continue;
    }
    last = i;
  }
  m_maxEvntNo = last;
  return 0;
}

// Deletes every entry. With `withFree` set, events belonging to no track and no block are deleted
// too, as nothing in the tree would do it; events in the tree are left to it.
void CKadelWrk::ClearEvntPosArray(int withFree) {
  for (int i = m_evntPos.Next(0); i >= 0; i = m_evntPos.Next(i + 1)) {
    CKadelPos* p = m_evntPos.GetAt(i);
    if (!p) continue;
    CKadelWrkEvnt* free = withFree && !p->GetTrk() && !p->GetBlk() ? p->GetWrkEvntPtr() : nullptr;
    m_evntPos.SetAt(i, nullptr);
    delete p;
    delete free;
  }
  m_evntPos.RemoveAll();
  m_maxEvntNo = 0;
}

CKadelWrkEvnt* CKadelWrk::GetEvnt(POSITION trk, POSITION blk, POSITION evnt) const {
  if (!trk || !blk || !evnt) return nullptr;
  // Positions may be stale: compare them with live nodes rather than following them.
  for (POSITION tp = m_trks.GetHeadPosition(); tp;) {
    // GetNext() moves the position on while returning the current element, so the current position
    // is kept for the comparison.
    POSITION tHere = tp;
    CKadelWrkTrk* t = m_trks.GetNext(tp);
    if (tHere != trk) continue;
    CKadelBlkList* blks = t->GetBlkList();
    for (POSITION bp = blks->GetHeadPosition(); bp;) {
      POSITION bHere = bp;
      CKadelWrkBlk* b = blks->GetNext(bp);
      if (bHere != blk) continue;
      CKadelEvntList* evnts = b->GetEvntList();
      for (POSITION ep = evnts->GetHeadPosition(); ep;) {
        POSITION eHere = ep;
        CKadelWrkEvnt* e = evnts->GetNext(ep);
        if (eHere == evnt) return e;
      }
      // A position belongs to one node, so once the block is found and the event is not in it,
      // searching other blocks is pointless.
      return nullptr;
    }
    return nullptr;
  }
  return nullptr;
}

int CKadelWrk::GetEvnt(POSITION trk, POSITION blk, POSITION evnt, CKadelWrkEvnt** out) const {
  CKadelWrkEvnt* e = GetEvnt(trk, blk, evnt);
  // `out` is written even on failure, with null; GetEvntInEvntPosArray() instead leaves it as it
  // was. Both return 1 for found.
  if (out) *out = e;
  return e ? 1 : 0;
}

// With `treeOnly` 0 an event outside the tree is returned as well; otherwise its three positions
// must be set, equal those in the entry, and lead up to this root. An entry gone out of date after
// a move therefore hides its event until ResetEvntPos() is called.
CKadelWrkEvnt* CKadelWrk::GetEvntOf(DWORD no, int treeOnly) const {
  if (no >= static_cast<DWORD>(m_evntPos.GetSize())) return nullptr;
  const CKadelPos* p = m_evntPos.GetAt(static_cast<int>(no));
  // A destroyed event nulls its entry's links, so a linked event is alive; it is reached
  // through the tree when it still sits at the entry's positions.
  CKadelWrkEvnt* e = p ? p->GetWrkEvntPtr() : nullptr;
  if (!e) return nullptr;
  POSITION trk, blk, evnt;
  e->GetPos(&trk, &blk, &evnt);
  const bool inTree = trk && blk && evnt && trk == p->GetTrk() && blk == p->GetBlk() && evnt == p->GetEvnt() &&
                      e->GetRoot() == this;
  return inTree || !treeOnly ? e : nullptr;
}

int CKadelWrk::GetEvntInEvntPosArray(DWORD no, CKadelWrkEvnt** out) const {
  CKadelWrkEvnt* e = GetEvntOf(no, 1);
  if (out && e) *out = e;
  return e ? 1 : 0;
}

// The filter the scans below share: null for an empty number, an event outside the tree or, with
// `notesOnly`, anything but a note. Callers skip a null and go on.
CKadelWrkEvnt* CKadelWrk::Reach(int no, int notesOnly) const {
  CKadelWrkEvnt* e = GetEvntOf(static_cast<DWORD>(no), 1);
  if (!e || (notesOnly && !IsNote(e))) return nullptr;
  return e;
}

int CKadelWrk::GetOutArray(DWORD no, CKadelIntArray** out) {
  CKadelIntArray* a = GetOutArray(no);
  if (out) *out = a;
  return a ? 1 : 0;
}

CKadelIntArray* CKadelWrk::GetOutArray(DWORD no) {
  // The 0 lets events that are not in the tree give their output array too.
  CKadelWrkEvnt* e = GetEvntOf(no, 0);
  return e ? e->GetOutArray() : nullptr;
}

// Both ends count: from 480 to 960 takes events at 480 and at 960. All entries are visited, so the
// numbers need not follow time. Events are added to whatever the list holds, and the result is 0
// even if none was found.
int CKadelWrk::GetAreaEvntInEvntPosArray(int64_t from, int64_t to, int notesOnly, CKadelEvntList* list) const {
  if (to < from || !list) return 1;
  for (int i = m_evntPos.Next(0); i >= 0; i = m_evntPos.Next(i + 1))
    if (CKadelWrkEvnt* e = Reach(i, notesOnly))
      if (e->GetTime() >= from && e->GetTime() <= to) list->AddTail(e);
  return 0;
}

int CKadelWrk::GetSameMeasEvntInEvntPosArray(DWORD meas, int notesOnly, CKadelEvntList* list) const {
  if (!list) return 1;
  bool any = false;
  for (int i = m_evntPos.Next(0); i >= 0; i = m_evntPos.Next(i + 1)) {
    CKadelWrkEvnt* e = Reach(i, notesOnly);
    if (!e) continue;
    DWORD m;
    e->GetMeas(&m, nullptr, nullptr);
    // Ends the scan early, which relies on numbers rising with the measures. For measures 1, 2, 2,
    // 3 and a search for 2, both are taken and the 3 stops it.
    if (m > meas) break;
    if (m == meas) {
      list->AddTail(e);
      any = true;
    }
  }
  return any ? 0 : 1;
}

// If fewer than n events exist the result is 1, but those found are already in the list.
int CKadelWrk::GetFirstEvntInEvntPosArray(int n, int notesOnly, CKadelEvntList* list) const {
  if (n <= 0 || !list) return 1;
  int found = 0;
  for (int i = m_evntPos.Next(0); i >= 0 && found < n; i = m_evntPos.Next(i + 1))
    if (CKadelWrkEvnt* e = Reach(i, notesOnly)) {
      list->AddTail(e);
      ++found;
    }
  return found == n ? 0 : 1;
}

// Scans downward and appends, so the list runs from the highest number to the lowest.
int CKadelWrk::GetLastEvntInEvntPosArray(int n, int notesOnly, CKadelEvntList* list) const {
  if (n <= 0 || !list) return 1;
  int found = 0;
  for (int i = m_evntPos.Prev(m_evntPos.GetSize() - 1); i >= 0 && found < n; i = m_evntPos.Prev(i - 1))
    if (CKadelWrkEvnt* e = Reach(i, notesOnly)) {
      list->AddTail(e);
      ++found;
    }
  return found == n ? 0 : 1;
}

CKadelWrkEvnt* CKadelWrk::GetFirstEvntInEvntPosArray(int notesOnly) const {
  for (int i = m_evntPos.Next(0); i >= 0; i = m_evntPos.Next(i + 1))
    if (CKadelWrkEvnt* e = Reach(i, notesOnly)) return e;
  return nullptr;
}

CKadelWrkEvnt* CKadelWrk::GetLastEvntInEvntPosArray(int notesOnly) const {
  for (int i = m_evntPos.Prev(m_evntPos.GetSize() - 1); i >= 0; i = m_evntPos.Prev(i - 1))
    if (CKadelWrkEvnt* e = Reach(i, notesOnly)) return e;
  return nullptr;
}

// Searches by time within the measure holding `time`, moved back by `shift`. The other overloads
// compare stored measure positions instead.
CKadelWrkEvnt* CKadelWrk::GetFirstMeasEvntInEvntPosArray(int64_t time, int64_t shift, int notesOnly) const {
  DWORD m = 1;
  if (GetEvntMeas(time, &m, nullptr, nullptr)) return nullptr;
  int64_t start = 0, end = 0;
  GetEvntTime(m, 1, 0, &start);
  GetEvntTime(m + 1, 1, 0, &end);
  // The start of the next measure less one tick is the last tick of this one. If measure 2 runs
  // from 1920 and measure 3 starts at 3840, the range is 1920 to 3839, and a shift of 480 makes it
  // 1440 to 3359.
  if (end > 0) --end;
  // A bound smaller than the shift stays put, so it cannot fall below zero: measure 1 keeps its
  // start of 0.
  if (start >= shift) start -= shift;
  if (end >= shift) end -= shift;
  for (int i = m_evntPos.Next(0); i >= 0; i = m_evntPos.Next(i + 1)) {
    CKadelWrkEvnt* e = Reach(i, notesOnly);
    if (!e) continue;
    // Events are expected in time order by number; the first one past the range ends the search.
    if (e->GetTime() > end) break;
    if (e->GetTime() >= start) return e;
  }
  return nullptr;
}

namespace {

// The first event of the array (the last, scanning down) whose measure position is `meas`; the
// scan ends at an event already past that measure.
template <class Reach>
CKadelWrkEvnt* InMeas(const CKadelEvntPosTable& table, DWORD meas, bool forward, Reach reach) {
  for (int i = forward ? table.Next(0) : table.Prev(table.GetSize() - 1); i >= 0;
       i = forward ? table.Next(i + 1) : table.Prev(i - 1)) {
    CKadelWrkEvnt* e = reach(i);
    if (!e) continue;
    DWORD m;
    e->GetMeas(&m, nullptr, nullptr);
    // Gaps and filtered events are skipped, but a usable event beyond the measure ends the search
    // with null, so numbers have to follow measure order in both directions.
    if (forward ? m > meas : m < meas) break;
    if (m == meas) return e;
  }
  return nullptr;
}

}  // namespace

CKadelWrkEvnt* CKadelWrk::GetFirstMeasEvntInEvntPosArray(int64_t time, int notesOnly) const {
  DWORD meas = 1;
  if (GetEvntMeas(time, &meas, nullptr, nullptr)) return nullptr;
  return InMeas(m_evntPos, meas, true, [&](int i) { return Reach(i, notesOnly); });
}

// The event's own measure position, as the events scanned are compared by theirs.
CKadelWrkEvnt* CKadelWrk::GetFirstMeasEvntInEvntPosArray(const CKadelWrkEvnt* ev, int notesOnly) const {
  if (!ev) return nullptr;
  DWORD meas = 1;
  ev->GetMeas(&meas, nullptr, nullptr);
  return InMeas(m_evntPos, meas, true, [&](int i) { return Reach(i, notesOnly); });
}

CKadelWrkEvnt* CKadelWrk::GetLastMeasEvntInEvntPosArray(int64_t time, int64_t shift, int notesOnly) const {
  DWORD m = 1;
  if (GetEvntMeas(time, &m, nullptr, nullptr)) return nullptr;
  int64_t start = 0, end = 0;
  GetEvntTime(m, 1, 0, &start);
  GetEvntTime(m + 1, 1, 0, &end);
  if (end > 0) --end;
  if (start >= shift) start -= shift;
  if (end >= shift) end -= shift;
  for (int i = m_evntPos.Prev(m_evntPos.GetSize() - 1); i >= 0; i = m_evntPos.Prev(i - 1)) {
    CKadelWrkEvnt* e = Reach(i, notesOnly);
    if (!e) continue;
    // Mirror of the forward search: going down, an event before the range means that no lower
    // number can be in it.
    if (e->GetTime() < start) break;
    if (e->GetTime() <= end) return e;
  }
  return nullptr;
}

CKadelWrkEvnt* CKadelWrk::GetLastMeasEvntInEvntPosArray(int64_t time, int notesOnly) const {
  DWORD meas = 1;
  if (GetEvntMeas(time, &meas, nullptr, nullptr)) return nullptr;
  return InMeas(m_evntPos, meas, false, [&](int i) { return Reach(i, notesOnly); });
}

CKadelWrkEvnt* CKadelWrk::GetLastMeasEvntInEvntPosArray(const CKadelWrkEvnt* ev, int notesOnly) const {
  if (!ev) return nullptr;
  DWORD meas = 1;
  ev->GetMeas(&meas, nullptr, nullptr);
  return InMeas(m_evntPos, meas, false, [&](int i) { return Reach(i, notesOnly); });
}

// The n-th usable event after `no`, which itself is not counted. Only events that pass Reach()
// count towards n, and `no` need not have an entry.
CKadelWrkEvnt* CKadelWrk::GetNextEvntInEvntPosArray(DWORD no, int n, int notesOnly) const {
  if (n <= 0) return nullptr;
  int seen = 0;
  for (int i = m_evntPos.Next(static_cast<int>(no) + 1); i >= 0; i = m_evntPos.Next(i + 1))
    if (CKadelWrkEvnt* e = Reach(i, notesOnly))
      if (++seen == n) return e;
  return nullptr;
}

CKadelWrkEvnt* CKadelWrk::GetPrevEvntInEvntPosArray(DWORD no, int n, int notesOnly) const {
  if (n <= 0) return nullptr;
  int seen = 0;
  for (int i = m_evntPos.Prev(static_cast<int>(no) - 1); i >= 0; i = m_evntPos.Prev(i - 1))
    if (CKadelWrkEvnt* e = Reach(i, notesOnly))
      if (++seen == n) return e;
  return nullptr;
}

CKadelWrkEvnt* CKadelWrk::GetNextEvntInEvntPosArray(DWORD no, int notesOnly) const {
  return GetNextEvntInEvntPosArray(no, 1, notesOnly);
}

CKadelWrkEvnt* CKadelWrk::GetPrevEvntInEvntPosArray(DWORD no, int notesOnly) const {
  return GetPrevEvntInEvntPosArray(no, 1, notesOnly);
}

int CKadelWrk::GetNextEvntInEvntPosArray(DWORD no, int notesOnly, CKadelWrkEvnt** out) const {
  return GetNextEvntInEvntPosArray(no, 1, notesOnly, out);
}

int CKadelWrk::GetPrevEvntInEvntPosArray(DWORD no, int notesOnly, CKadelWrkEvnt** out) const {
  return GetPrevEvntInEvntPosArray(no, 1, notesOnly, out);
}

int CKadelWrk::GetNextEvntInEvntPosArray(DWORD no, int n, int notesOnly, CKadelWrkEvnt** out) const {
  CKadelWrkEvnt* e = GetNextEvntInEvntPosArray(no, n, notesOnly);
  // `out` keeps its old value when nothing is found, so callers should test the result, which is 1
  // for found.
  if (out && e) *out = e;
  return e ? 1 : 0;
}

int CKadelWrk::GetPrevEvntInEvntPosArray(DWORD no, int n, int notesOnly, CKadelWrkEvnt** out) const {
  CKadelWrkEvnt* e = GetPrevEvntInEvntPosArray(no, n, notesOnly);
  if (out && e) *out = e;
  return e ? 1 : 0;
}

// Unlike the single-event overloads, 0 means success here: all n events were found. With fewer,
// the result is 1 and the list holds those there were.
int CKadelWrk::GetNextEvntInEvntPosArray(DWORD no, int n, int notesOnly, CKadelEvntList* list) const {
  if (n <= 0 || !list) return 1;
  int found = 0;
  for (int i = m_evntPos.Next(static_cast<int>(no) + 1); i >= 0 && found < n; i = m_evntPos.Next(i + 1))
    if (CKadelWrkEvnt* e = Reach(i, notesOnly)) {
      list->AddTail(e);
      ++found;
    }
  return found == n ? 0 : 1;
}

// The list comes out nearest first, that is with falling numbers.
int CKadelWrk::GetPrevEvntInEvntPosArray(DWORD no, int n, int notesOnly, CKadelEvntList* list) const {
  if (n <= 0 || !list) return 1;
  int found = 0;
  for (int i = m_evntPos.Prev(static_cast<int>(no) - 1); i >= 0 && found < n; i = m_evntPos.Prev(i - 1))
    if (CKadelWrkEvnt* e = Reach(i, notesOnly)) {
      list->AddTail(e);
      ++found;
    }
  return found == n ? 0 : 1;
}

// Takes the first event by number whose time is later than `time`, which is the nearest in time
// only if numbers follow time. It does not go through Reach(), so linked events outside the tree
// are considered as well.
int CKadelWrk::GetNextTimeInEvntPosArray(DWORD time, int notesOnly, CKadelWrkEvnt** out) const {
  for (int i = m_evntPos.Next(0); i >= 0; i = m_evntPos.Next(i + 1)) {
    const CKadelPos* p = m_evntPos.GetAt(i);
    CKadelWrkEvnt* e = p ? p->GetWrkEvntPtr() : nullptr;
    if (!e || (notesOnly && !IsNote(e))) continue;
    if (e->GetTime() > static_cast<int64_t>(time)) {
      if (out) *out = e;
      return 1;
    }
  }
  return 0;
}

// Gives the silence before a note: the smallest gap from the end of an earlier note to its start.
// For a note at 960, notes ending at 480 and 720 leave gaps of 480 and 240, so the rest is 240. It
// is also 0 when no earlier note exists; 1 is returned only for a null `rest` or a number that is
// not a note in the tree.
int CKadelWrk::GetPrevRestInEvntPosArray(DWORD no, int64_t* rest) const {
  if (!rest) return 1;
  *rest = 0;
  CKadelWrkEvnt* note = GetEvntOf(no, 1);
  if (!note || !IsNote(note)) return 1;
  const int64_t s = note->GetTime();
  bool any = false;
  int64_t best = 0;
  for (int i = m_evntPos.Prev(static_cast<int>(no) - 1); i >= 0; i = m_evntPos.Prev(i - 1)) {
    CKadelWrkEvnt* e = Reach(i, 1);
    // Notes starting together with this one, such as those of the same chord, are no predecessors
    // and are passed over.
    if (!e || e->GetTime() >= s) continue;
    const int64_t gap = s - (e->GetTime() + e->GetGateTime());
    // A negative gap means the earlier note still sounds when this one starts, so there is no
    // rest, whatever the other notes give.
    if (gap < 0) {
      *rest = 0;
      return 0;
    }
    if (!any || gap < best) best = gap;
    any = true;
  }
  *rest = any ? best : 0;
  return 0;
}

// Returns the nearest lower-numbered note that began earlier and sounds into this one for more
// than `minOverlap` ticks. Null also answers a `minOverlap` of 0 or less.
CKadelWrkEvnt* CKadelWrk::GetPrevOverlapNote(DWORD no, int64_t minOverlap) const {
  CKadelWrkEvnt* note = GetEvntOf(no, 1);
  if (!note || !IsNote(note) || minOverlap <= 0) return nullptr;
  const int64_t a = note->GetTime(), end = a + note->GetGateTime();
  for (int i = m_evntPos.Prev(static_cast<int>(no) - 1); i >= 0; i = m_evntPos.Prev(i - 1)) {
    CKadelWrkEvnt* e = Reach(i, 1);
    if (!e || e->GetTime() >= a) continue;
    const int64_t f = e->GetTime() + e->GetGateTime();
    // The shared stretch runs from this note's start to whichever end comes first. For a note from
    // 960 to 1440 and an earlier one from 480 to 1080 it is 120, which passes a minimum of 100 but
    // not one of 120.
    const int64_t overlap = f < a ? 0 : (end < f ? end : f) - a;
    if (overlap > minOverlap) return e;
  }
  return nullptr;
}

CKadelWrkEvnt* CKadelWrk::GetNextOverlapNote(DWORD no, int64_t minOverlap) const {
  CKadelWrkEvnt* note = GetEvntOf(no, 1);
  if (!note || !IsNote(note) || minOverlap <= 0) return nullptr;
  const int64_t a = note->GetTime(), end = a + note->GetGateTime();
  for (int i = m_evntPos.Next(static_cast<int>(no) + 1); i >= 0; i = m_evntPos.Next(i + 1)) {
    CKadelWrkEvnt* e = Reach(i, 1);
    // Notes starting at the same time do count here, unlike in GetPrevOverlapNote(). A note beyond
    // the end is skipped without ending the scan, so a later number with an earlier time is still
    // found.
    if (!e || e->GetTime() < a || e->GetTime() > end) continue;
    const int64_t f = e->GetTime() + e->GetGateTime();
    // Measured from the later note's start: with this note from 0 to 480 and the next from 360 to
    // 840, the overlap is 480 - 360 = 120.
    const int64_t overlap = (end < f ? end : f) - e->GetTime();
    if (overlap > minOverlap) return e;
  }
  return nullptr;
}

// Applies fingering lines to events by number. Lines that do not parse and numbers without an
// event in the tree are skipped, and 0 is returned as soon as one line was applied, so it does not
// mean that all were. When two lines name the same event, the later one stands.
int CKadelWrk::SetFngrInfo(CStringList& lines) {
  int applied = 0;
  for (POSITION p = lines.GetHeadPosition(); p;) {
    CString line = lines.GetNext(p);
    DWORD no = 0;
    int pos = 0;
    BYTE gen = 0, fng = 0;
    char cho = 0;
    if (CKadelWrkUtil::GetFngrInfo(line, &no, &pos, &gen, &fng, &cho)) continue;
    if (CKadelWrkEvnt* e = GetEvntOf(no, 1)) {
      e->SetFngrInfo(pos, gen, fng, cho);
      ++applied;
    }
  }
  return applied ? 0 : 1;
}
