/*
 * Owns, through raw pointers, the rule sets, subroutines, numbered globals and scratch entries of
 * a container, and frees them in Clear and in the destructor. A scratch slot may be null, or hold
 * an entry that resolves to no event, so the scratch operations allow for both. Sorts and the time
 * filter build an ordered list of copies and hand it to Refill, which replaces the array; searches
 * and pair tests leave the array as it stands. Result conventions differ from method to method:
 * some return a count, some 1 for success and some 0.
 */
#include "kadel/rules/KadelRul.h"

#include "kadel/rules/KadelRulSub.h"
#include "kadel/work/ListAccess.h"

IMPLEMENT_DYNAMIC(CKadelRul, CObject)

namespace {
bool IsNoteOn(CKadelWrkEvnt* e) { return e && (e->GetStatus() & 0xF0) == 0x90; }
// Evnt(0) resolves the entry without raising an error mark for an entry that has no event, so this
// suits plain enumeration.
CKadelWrkEvnt* EvntOf(CKadelRulDataEvnt* d) { return d ? d->Evnt(0) : nullptr; }
CKadelWrkEvnt* NoteOf(CKadelRulDataEvnt* d) {
  CKadelWrkEvnt* e = d ? d->Evnt(1) : nullptr;
  // Entries resolving to anything other than a note-on count as absent. The mask drops the low
  // nibble, so 0x90 to 0x9F all pass.
  return IsNoteOn(e) ? e : nullptr;
}
template <class A>
void Grow(A& a, unsigned long n) {
  // Sizes grow in steps of five, just far enough to hold index n: from 0, n = 4 gives 5 and n = 5
  // gives 10; from 5, n = 7 gives 10. Callers rely on the added slots being null.
  const auto count = static_cast<unsigned long>(a.GetSize());
  if (n < count) return;
  a.SetSize(static_cast<int>(count + 5 * ((n - count + 5) / 5)));
}
}  // namespace

CKadelRul::CKadelRul(CKadelWrk* wrk, IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client,
                     IMPClientServices* services)
    : m_wrk(wrk), m_list(list), m_time(time), m_client(client), m_services(services) {
  // Both init sections live as long as the container; ClearRulInit empties them in place, so
  // pointers obtained from GetInit stay valid across Clear.
  m_inits[0] = new CKadelRulInit(this);
  m_inits[1] = new CKadelRulInit(this);
}

CKadelRul::~CKadelRul() {
  delete m_inits[0];
  delete m_inits[1];
  ClearRulSetList();
  ClearRulSubList();
  ClearGlobalArray();
  ClearRulDataEvntArray();
}

double CKadelRul::GetGlobal(unsigned long n) const {
  // A number past the end and a null slot both read as 0.0, so reading an unset global neither
  // fails nor grows the array.
  if (n >= static_cast<unsigned long>(m_globals.GetSize()) || !m_globals[static_cast<int>(n)]) return 0.0;
  return *m_globals[static_cast<int>(n)];
}

int CKadelRul::SetGlobal(unsigned long n, double v) {
  const int before = m_globals.GetSize();
  Grow(m_globals, n);
  // Slots added by the growth get their own 0.0, including those between the old end and n.
  for (int i = before; i < m_globals.GetSize(); ++i) m_globals[i] = new double(0.0);
  // CopyGlobalArray can leave null slots inside the old range, and these are filled on first
  // write.
  if (!m_globals[static_cast<int>(n)]) m_globals[static_cast<int>(n)] = new double(0.0);
  *m_globals[static_cast<int>(n)] = v;
  return 1;
}

CKadelRulDataEvnt* CKadelRul::RulDataEvntAt(unsigned long n) const {
  return n < static_cast<unsigned long>(m_scratch.GetSize()) ? m_scratch[static_cast<int>(n)] : nullptr;
}

// Copies src into slot n, so the caller keeps ownership of src. A null src empties the slot but
// does not shrink the array; the growth happens even then.
int CKadelRul::SetRulDataEvnt(unsigned long n, CKadelRulDataEvnt* src) {
  Grow(m_scratch, n);
  CKadelRulDataEvnt*& entry = m_scratch[static_cast<int>(n)];
  if (!src) {
    delete entry;
    entry = nullptr;
    return 1;
  }
  // Scratch entries belong to no rule set, so a failed lookup made directly on them has no current
  // event to mark.
  if (!entry) entry = new CKadelRulDataEvnt(nullptr, n);
  entry->CopyFrom(*src);
  return 1;
}

int CKadelRul::SetRulDataEvnt(unsigned long n, CKadelWrkEvnt* evnt) {
  Grow(m_scratch, n);
  CKadelRulDataEvnt*& entry = m_scratch[static_cast<int>(n)];
  if (!evnt) {
    delete entry;
    entry = nullptr;
    return 1;
  }
  if (!entry) entry = new CKadelRulDataEvnt(nullptr, n);
  entry->SetEvnt(evnt);
  return 1;
}

int CKadelRul::GetRulDataEvntAll(CKadelEvntList* list) const {
  // The result is inverted compared with the setters: 0 means at least one event was appended, 1
  // means none or no list. Events already in the list stay there.
  if (!list) return 1;
  int added = 0;
  for (int i = 0; i < m_scratch.GetSize(); ++i)
    if (CKadelWrkEvnt* e = EvntOf(m_scratch[i])) {
      list->AddTail(e);
      ++added;
    }
  return added ? 0 : 1;
}

// Gives the highest index whose entry resolves to an event, or -1. Growth in steps of five leaves
// empty slots at the end, so the array size cannot serve for this.
int CKadelRul::GetTailElmNoRulDataEvnt() const {
  for (int i = m_scratch.GetSize() - 1; i >= 0; --i)
    if (EvntOf(m_scratch[i])) return i;
  return -1;
}

unsigned long CKadelRul::GetFreeEvntNo() {
  if (!m_wrk) return KADEL_NO_EVNT_NO;
  // The counter keeps successive reservations apart while the work data's own number stands still:
  // with 100 there, three calls give 100, 101 and 102. Clear restarts the counter.
  return m_wrk->GetFreeEvntNo() + m_evntCount++;
}

void CKadelRul::Clear() {
  // Host interfaces, work data, parent and range stay set, so the container can be filled again
  // without wiring it up anew.
  m_procNestFlag = m_procNest = m_direction = 0;
  m_evntCount = 0;
  ClearRulInit();
  ClearRulSetList();
  ClearRulSubList();
  ClearGlobalArray();
  ClearRulDataEvntArray();
}

void CKadelRul::ClearRulInit() {
  m_inits[0]->Clear();
  m_inits[1]->Clear();
}

void CKadelRul::ClearRulSetList() { zep::kadel::DeleteAll(m_sets); }
void CKadelRul::ClearRulSubList() { zep::kadel::DeleteAll(m_subs); }

void CKadelRul::ClearGlobalArray() {
  for (int i = 0; i < m_globals.GetSize(); ++i) delete m_globals[i];
  m_globals.RemoveAll();
}

void CKadelRul::ClearRulDataEvntArray() {
  for (int i = 0; i < m_scratch.GetSize(); ++i) delete m_scratch[i];
  m_scratch.RemoveAll();
}

// Replaces the scratch array by the list, in list order, and empties the list. The old entries are
// deleted first, so the list must hold copies and not the array's own entries.
void CKadelRul::Refill(CKadelRulDataList& list) {
  ClearRulDataEvntArray();
  unsigned long k = 0;
  while (!list.IsEmpty()) {
    CKadelRulDataEvnt* d = list.RemoveHead();
    SetRulDataEvnt(k++, d);
    delete d;
  }
  // Cuts off the spare slots from growing in fives: three entries leave a size of 5, which becomes
  // 3. The cut slots are null, so nothing is lost.
  m_scratch.SetSize(static_cast<int>(k));
}

// Keeps the first entry for an event and drops later ones together with empty entries: A, null, B,
// A becomes A, B with result 2. Survivors are moved, not copied, so they keep their old data
// numbers.
int CKadelRul::ClearDupRulDataEvntArray() {
  CKadelRulDataList kept;
  for (int i = 0; i < m_scratch.GetSize(); ++i) {
    CKadelRulDataEvnt* d = m_scratch[i];
    if (!d) continue;
    CKadelWrkEvnt* e = EvntOf(d);
    // Starting from true for an entry without an event skips the comparison loop and sends it
    // straight to deletion.
    bool dup = !e;
    for (POSITION p = kept.GetHeadPosition(); p && !dup;) dup = EvntOf(kept.GetNext(p)) == e;
    if (dup) delete d;
    else kept.AddTail(d);
    // Ownership has passed to the kept list or ended, so the slot must not hold the pointer any
    // longer.
    m_scratch[i] = nullptr;
  }
  m_scratch.RemoveAll();
  for (POSITION p = kept.GetHeadPosition(); p;) m_scratch.Add(kept.GetNext(p));
  return m_scratch.GetSize();
}

// Removes entries whose event is in the given list, and empty ones, then closes the gaps. Without
// a list it returns 0 and changes nothing, so that 0 is not the array's size.
int CKadelRul::ClearExvRulDataEvntArray(CKadelEvntList* list) {
  if (!list) return 0;
  CKadelRulDataList kept;
  for (int i = 0; i < m_scratch.GetSize(); ++i) {
    CKadelRulDataEvnt* d = m_scratch[i];
    if (!d) continue;
    CKadelWrkEvnt* e = EvntOf(d);
    if (!e || list->Find(e)) delete d;
    else kept.AddTail(d);
    m_scratch[i] = nullptr;
  }
  m_scratch.RemoveAll();
  for (POSITION p = kept.GetHeadPosition(); p;) m_scratch.Add(kept.GetNext(p));
  return m_scratch.GetSize();
}

void CKadelRul::CopyRulSetList(CKadelRulSetList* src) {
  if (!src) return;
  // The own sets go before the source is read, so src must not be this container's own list. The
  // copies are bound to this container and its work data.
  ClearRulSetList();
  for (POSITION p = src->GetHeadPosition(); p;) {
    CKadelRulSet* s = src->GetNext(p);
    if (!s) continue;
    auto* copy = new CKadelRulSet(this, m_wrk);
    copy->CopyFrom(*s);
    m_sets.AddTail(copy);
  }
}

void CKadelRul::CopyRulSubList(CKadelRulSetList* src) {
  if (!src) return;
  ClearRulSubList();
  for (POSITION p = src->GetHeadPosition(); p;) {
    // The list type only promises rule sets; the cast requires that src holds subroutines
    // throughout.
    auto* s = static_cast<CKadelRulSub*>(src->GetNext(p));
    if (!s) continue;
    auto* copy = new CKadelRulSub(this, m_wrk);
    copy->CopyFrom(*s);
    m_subs.AddTail(copy);
  }
}

void CKadelRul::CopyGlobalArray(const CArray<double*, double*>* src) {
  if (!src) return;
  ClearGlobalArray();
  m_globals.SetSize(src->GetSize());
  // Null slots are copied as null and go on reading as 0.0.
  for (int i = 0; i < src->GetSize(); ++i) m_globals[i] = src->GetAt(i) ? new double(*src->GetAt(i)) : nullptr;
}

void CKadelRul::CopyRulDataEvntArray(const CKadelRulDataEvntArray* src) {
  if (!src) return;
  ClearRulDataEvntArray();
  m_scratch.SetSize(src->GetSize());
  // Gaps keep their positions, so an index means the same in source and copy.
  for (int i = 0; i < src->GetSize(); ++i)
    if (src->GetAt(i)) SetRulDataEvnt(static_cast<unsigned long>(i), src->GetAt(i));
}

template <class Key>
int CKadelRul::SortBy(Key key, bool forward) {
  CKadelRulDataList order;
  for (int i = 0; i < m_scratch.GetSize(); ++i) {
    CKadelRulDataEvnt* d = m_scratch[i];
    CKadelWrkEvnt* e = NoteOf(d);
    if (!e) continue;
    const auto k = key(e);
    POSITION p = order.GetHeadPosition();
    for (; p; order.GetNext(p)) {
      const auto other = key(NoteOf(order.GetAt(p)));
      if (forward ? other > k : other < k) break;
    }
    auto* copy = new CKadelRulDataEvnt(nullptr, 0);
    copy->CopyFrom(*d);
    if (p) order.InsertBefore(p, copy);
    else order.AddTail(copy);
  }
  Refill(order);
  return m_scratch.GetSize();
}

namespace {
auto Key = [](CKadelWrkEvnt* e) { return static_cast<int>(e->GetPost1()); };
auto Time = [](CKadelWrkEvnt* e) { return e->GetTime(); };
auto No = [](CKadelWrkEvnt* e) { return e->GetEvntNo(); };
auto Dur = [](CKadelWrkEvnt* e) { return e->GetGateTime(); };
auto Off = [](CKadelWrkEvnt* e) { return e->GetTime() + e->GetGateTime(); };
// Notes without fingering data sort as 0, ahead of higher values when ascending.
auto Gen = [](CKadelWrkEvnt* e) { return e->GetFngrInfo() ? static_cast<int>(e->GetFngrInfo()->GetGen()) : 0; };
}  // namespace

int CKadelRul::SortFwdKeyRulDataEvntArray() { return SortBy(Key, true); }
int CKadelRul::SortRvsKeyRulDataEvntArray() { return SortBy(Key, false); }
int CKadelRul::SortFwdTimeRulDataEvntArray() { return SortBy(Time, true); }
int CKadelRul::SortRvsTimeRulDataEvntArray() { return SortBy(Time, false); }
int CKadelRul::SortFwdNoRulDataEvntArray() { return SortBy(No, true); }
int CKadelRul::SortRvsNoRulDataEvntArray() { return SortBy(No, false); }
int CKadelRul::SortFwdDurRulDataEvntArray() { return SortBy(Dur, true); }
int CKadelRul::SortRvsDurRulDataEvntArray() { return SortBy(Dur, false); }
int CKadelRul::SortFwdOffRulDataEvntArray() { return SortBy(Off, true); }
int CKadelRul::SortRvsOffRulDataEvntArray() { return SortBy(Off, false); }
int CKadelRul::SortFwdGenRulDataEvntArray() { return SortBy(Gen, true); }
int CKadelRul::SortRvsGenRulDataEvntArray() { return SortBy(Gen, false); }
int CKadelRul::SortFwdNoteInfoRulDataEvntArray(int n) {
  // An index outside 0 to 9 leaves the array unsorted and unfiltered, and the 0 returned does not
  // mean it is empty.
  if (n < 0 || n > 9) return 0;
  return SortBy([n](CKadelWrkEvnt* e) { return e->GetNoteInfo(n); }, true);
}
int CKadelRul::SortRvsNoteInfoRulDataEvntArray(int n) {
  if (n < 0 || n > 9) return 0;
  return SortBy([n](CKadelWrkEvnt* e) { return e->GetNoteInfo(n); }, false);
}

// Inserts into the caller's list without clearing it and leaves the scratch array alone. Notes at
// 480/64, 480/60 and 0/72 (time/note) come out as 72, 60, 64. The caller must free the entries.
void CKadelRul::TimeOrder(CKadelRulDataList* list) const {
  for (int i = 0; i < m_scratch.GetSize(); ++i) {
    CKadelWrkEvnt* e = NoteOf(m_scratch[i]);
    if (!e) continue;
    POSITION p = list->GetHeadPosition();
    for (; p; list->GetNext(p)) {
      CKadelWrkEvnt* o = NoteOf(list->GetAt(p));
      if (!o) continue;
      if (o->GetTime() > e->GetTime() || (o->GetTime() == e->GetTime() && o->GetPost1() > e->GetPost1())) break;
    }
    auto* entry = new CKadelRulDataEvnt(nullptr, 0, e);
    if (p) list->InsertBefore(p, entry);
    else list->AddTail(entry);
  }
}

int CKadelRul::SortFwdTimeRulDataEvntArray(CKadelRulDataList* list) {
  if (!list) return 0;
  TimeOrder(list);
  // Counts the whole list, including what it held before the call.
  return list->GetCount();
}

// Keeps the notes within width of the first entry's time, bounds included. With the first at 100
// and width 240 the range is 0 to 340, so a note at 340 stays and one at 341 goes. If the first
// slot has no note-on, the array ends up empty.
int CKadelRul::RmvTimeCmpRulDataEvntArray(unsigned long width) {
  CKadelRulDataList kept;
  CKadelWrkEvnt* first = m_scratch.GetSize() ? NoteOf(m_scratch[0]) : nullptr;
  if (first) {
    const auto t0 = static_cast<int32_t>(first->GetTime());
    int32_t low = static_cast<int32_t>(static_cast<uint32_t>(t0) - static_cast<uint32_t>(width));
    int32_t high = static_cast<int32_t>(static_cast<uint32_t>(t0) + static_cast<uint32_t>(width));
    // A range reaching below zero is clipped to start at 0.
    if (low < 0) low = 0;
    if (high < 0) high = 0;
    for (int i = 0; i < m_scratch.GetSize(); ++i) {
      CKadelWrkEvnt* e = NoteOf(m_scratch[i]);
      if (!e || (i > 0 && (e->GetTime() < low || e->GetTime() > high))) continue;
      auto* copy = new CKadelRulDataEvnt(nullptr, 0);
      copy->CopyFrom(*m_scratch[i]);
      kept.AddTail(copy);
    }
  }
  Refill(kept);
  return m_scratch.GetSize();
}

template <class Match>
int CKadelRul::SearchBy(Match match, bool forward, CKadelWrkEvnt** out) {
  // Clearing the output first is what tells a miss from a hit, as the result is 0 in both cases.
  // Callers have to look at *out.
  if (out) *out = nullptr;
  const int n = m_scratch.GetSize();
  for (int k = 0; k < n; ++k) {
    CKadelWrkEvnt* e = NoteOf(m_scratch[forward ? k : n - 1 - k]);
    if (e && match(e)) {
      if (out) *out = e;
      break;
    }
  }
  return 0;
}

int CKadelRul::SearchFwdKeyRulDataEvntArray(unsigned char key, CKadelWrkEvnt** out) {
  return SearchBy([key](CKadelWrkEvnt* e) { return e->GetPost1() == key; }, true, out);
}
int CKadelRul::SearchRvsKeyRulDataEvntArray(unsigned char key, CKadelWrkEvnt** out) {
  return SearchBy([key](CKadelWrkEvnt* e) { return e->GetPost1() == key; }, false, out);
}
namespace {
bool AtTime(CKadelWrkEvnt* e, unsigned long time) {
  const auto t = static_cast<uint64_t>(e->GetTime());
  // Times above 32 bits do not match even when their low half does; a negative time converts to a
  // value with high bits set and fails too.
  return (t >> 32) == 0 && static_cast<uint32_t>(t) == static_cast<uint32_t>(time);
}
// A note without fingering data matches no value, not even 0, unlike in the sort, where it counts
// as 0.
bool OfGen(CKadelWrkEvnt* e, unsigned char gen) { return e->GetFngrInfo() && e->GetFngrInfo()->GetGen() == gen; }
}  // namespace
int CKadelRul::SearchFwdTimeRulDataEvntArray(unsigned long time, CKadelWrkEvnt** out) {
  return SearchBy([time](CKadelWrkEvnt* e) { return AtTime(e, time); }, true, out);
}
int CKadelRul::SearchRvsTimeRulDataEvntArray(unsigned long time, CKadelWrkEvnt** out) {
  return SearchBy([time](CKadelWrkEvnt* e) { return AtTime(e, time); }, false, out);
}
int CKadelRul::SearchFwdGenRulDataEvntArray(unsigned char gen, CKadelWrkEvnt** out) {
  return SearchBy([gen](CKadelWrkEvnt* e) { return OfGen(e, gen); }, true, out);
}
int CKadelRul::SearchRvsGenRulDataEvntArray(unsigned char gen, CKadelWrkEvnt** out) {
  return SearchBy([gen](CKadelWrkEvnt* e) { return OfGen(e, gen); }, false, out);
}

namespace {
// Walks consecutive pairs of the time-ordered note-ons; 0 for fewer than two.
template <class Holds>
int AllPairs(CKadelRulDataList& list, Holds holds) {
  int result = 0;
  CKadelWrkEvnt* prev = nullptr;
  for (POSITION p = list.GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list.GetNext(p)->Evnt(0);
    if (prev) {
      result = holds(prev, e) ? 1 : 0;
      // One failing pair decides the result, but the loop is left by break so that the entries
      // made by TimeOrder are still released below.
      if (!result) break;
    }
    prev = e;
  }
  zep::kadel::DeleteAll(list);
  return result;
}
}  // namespace

int CKadelRul::GapTimeRulDataEvntArray(unsigned long width) {
  CKadelRulDataList list;
  TimeOrder(&list);
  return AllPairs(list, [width](CKadelWrkEvnt* a, CKadelWrkEvnt* b) {
    // The next note must start before the previous one's end plus width. A note at 0 lasting 240
    // with width 10 accepts a start at 249 but not at 250; overlapping notes pass.
    return b->GetTime() < a->GetTime() + a->GetGateTime() + static_cast<int64_t>(width);
  });
}

int CKadelRul::IntervalTimeRulDataEvntArray(unsigned long width) {
  CKadelRulDataList list;
  TimeOrder(&list);
  return AllPairs(list, [width](CKadelWrkEvnt* a, CKadelWrkEvnt* b) {
    // Measures from start to start, ignoring length. As the notes are in time order, width 0 fails
    // for any pair.
    return b->GetTime() < a->GetTime() + static_cast<int64_t>(width);
  });
}

int CKadelRul::IntervalKeyRulDataEvntArray(unsigned char width) {
  CKadelRulDataList list;
  TimeOrder(&list);
  return AllPairs(list, [width](CKadelWrkEvnt* a, CKadelWrkEvnt* b) {
    const int prev = a->GetPost1(), note = b->GetPost1();
    // Both limits are exclusive: after note 60, width 5 accepts 56 to 64. Working in int keeps the
    // subtraction from wrapping for low notes.
    return prev - width < note && note < prev + width;
  });
}

CKadelRulSet* CKadelRul::Get(int index) const {
  POSITION p = zep::kadel::PosAt(m_sets, index);
  return p ? m_sets.GetAt(p) : nullptr;
}

CKadelRulSet* CKadelRul::GetBySetNo(int no) const {
  for (POSITION p = m_sets.GetHeadPosition(); p;) {
    CKadelRulSet* s = m_sets.GetNext(p);
    // With duplicate numbers the set nearest the head wins.
    if (s && s->GetSetNo() == no) return s;
  }
  return nullptr;
}

int CKadelRul::GetSetNo(int index) const {
  CKadelRulSet* s = Get(index);
  // A missing index also gives 0, which cannot be told from a set numbered 0.
  return s ? s->GetSetNo() : 0;
}

CKadelRulSub* CKadelRul::GetBySubNo(int no) const {
  for (POSITION p = m_subs.GetHeadPosition(); p;) {
    // AddSubTail accepts any rule set, so this cast depends on callers adding only subroutines
    // there.
    auto* s = static_cast<CKadelRulSub*>(m_subs.GetNext(p));
    if (s && s->GetSubNo() == no) return s;
  }
  return nullptr;
}
