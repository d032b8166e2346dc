/*
 * Implements one event of a work: its position, status and data bytes, an optional block of bytes
 * and optional per-rule results. The rule results sit in a side object made on demand; reads go
 * through Peek or a null test and do not create it, while writes go through Side. Until written, a
 * rule array is an empty one shared by the whole process, and Own swaps in the event's own array
 * first, since a write to the shared one would show up in other events. The chain from owner block
 * to track to root serves the conversions between time and measure and lets a dying event detach
 * its position entry.
 */
#include "kadel/work/KadelWrkEvnt.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "kadel/shell/KadelErr.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelWrk.h"
#include "kadel/work/KadelWrkUtil.h"
#include "platform/win32/Global.h"

IMPLEMENT_DYNCREATE(CKadelWrkEvnt, CObject)

// A loaded note writes every byte of its event: a line and a half, no more.
static_assert(sizeof(CKadelWrkEvnt) == 96);

namespace {

// The per-rule arrays: a missing array fails, an index beyond it grows it by fives, and a
// zero into an empty cell allocates nothing.
template <class T>
T GetCell(const CArray<T*, T*>* a, int i) {
  // A missing array, an index outside it and a cell never written all read as zero.
  if (!a || i < 0 || i >= a->GetSize() || !a->GetAt(i)) return T{};
  return *a->GetAt(i);
}

template <class T>
void Grow(CArray<T*, T*>* a, int i) {
  const int old = a->GetSize();
  if (old < i + 1) {
    // Grows by the fewest fives that make i valid: size 0 and i 0 give 5, size 5 and i 5 give 10,
    // size 5 and i 12 give 15.
    a->SetSize(old + 5 * ((i - old + 5) / 5));
    for (int k = old; k < a->GetSize(); ++k) a->SetAt(k, nullptr);
  }
}

template <class T>
int SetCell(CArray<T*, T*>* a, int i, T v) {
  if (!a || i < 0) return 0;
  Grow(a, i);
  T*& cell = a->ElementAt(i);
  // The array has grown even so, but the null cell reads as zero. A cell that already exists does
  // take the zero.
  if (!cell && v == T{}) return 1;
  if (!cell) cell = new T;
  *cell = v;
  return 1;
}

template <class T>
int ClearCells(CArray<T*, T*>* a) {
  if (!a) return 0;
  // The array owns its cells, so they go before the pointers to them. On the shared array the loop
  // finds nothing.
  for (int i = 0; i < a->GetSize(); ++i) delete a->GetAt(i);
  a->RemoveAll();
  return 1;
}

// The array every event's present but never written rule array is. It lives as long as the
// process: events of static objects still let theirs go after static destruction began.
template <class T>
CArray<T*, T*>* Empty() {
  static auto* empty = new CArray<T*, T*>;
  return empty;
}

// All of them, found once: a new event takes them with one guard instead of one per array.
struct Empties {
  // One array serves all four int members of a side object, so their pointers are equal until they
  // are written.
  CKadelIntArray* ints;
  CKadelDoubleArray* doubles;
  CKadelStrListArray* lists;
};
const Empties& TheEmpties() {
  static const Empties empties{Empty<int>(), Empty<double>(), Empty<CStringList>()};
  return empties;
}

template <class T>
void NewArray(CArray<T*, T*>*& a) {
  // An array that is already the event's own is emptied and kept; a deleted one comes back as the
  // shared empty one.
  ClearCells(a);
  if (!a) a = Empty<T>();
}

template <class T>
void DeleteArray(CArray<T*, T*>*& a) {
  ClearCells(a);
  // Just the pointer is dropped, because the array object belongs to the process or to RuleArrays.
  // Null marks the array as missing, and the setters then return 0 until it is made anew.
  a = nullptr;
}

// `own` makes the array the event's own before it is written.
template <class T, class Own>
void CopyArray(CArray<T*, T*>*& a, Own own, const CArray<T*, T*>* src) {
  // Own replaces the shared empty array but passes null through, so null must become the shared
  // one before own() runs.
  if (!a) a = Empty<T>();
  ClearCells(a);
  if (!src || src->IsEmpty()) return;
  // `a` refers to the side object's field, so after this call it names the event's own array and
  // SetSize cannot touch the shared one.
  own();
  a->SetSize(src->GetSize());
  // Null cells stay null, so "never written" survives the copy.
  for (int i = 0; i < src->GetSize(); ++i) a->SetAt(i, src->GetAt(i) ? new T(*src->GetAt(i)) : nullptr);
}

template <class Own>
void CopyLists(CKadelStrListArray*& a, Own own, const CKadelStrListArray* src) {
  if (!a) a = Empty<CStringList>();
  for (int i = 0; i < a->GetSize(); ++i) delete a->GetAt(i);
  a->RemoveAll();
  if (!src || src->IsEmpty()) return;
  own();
  a->SetSize(src->GetSize());
  for (int i = 0; i < src->GetSize(); ++i) {
    const CStringList* s = src->GetAt(i);
    CStringList* copy = nullptr;
    // A null list stays null, while a list holding nothing but empty texts becomes an empty list,
    // as empty texts are left out.
    if (s) {
      copy = new CStringList(10);
      for (POSITION p = s->GetHeadPosition(); p;) {
        const CString& t = s->GetNext(p);
        if (!t.IsEmpty()) copy->AddTail(t);
      }
    }
    a->SetAt(i, copy);
  }
}

}  // namespace

// The event's own arrays, made together at the first write to any of them and freed together by
// the destructor. The pointers in the side object lead to these members or to the shared empties.
struct CKadelWrkEvnt::RuleArrays {
  AFX_POOLED
  CKadelIntArray exv, search, out, err;
  CKadelDoubleArray prob;
  CKadelStrListArray expEvnt;
};

template <class A>
A* CKadelWrkEvnt::Own(A*& array, A RuleArrays::*which) const {
  using T = std::remove_pointer_t<typename std::remove_reference_t<decltype(std::declval<A&>().ElementAt(0))>>;
  // Already the event's own, or null after a delete: both are returned unchanged, so a deleted
  // array is not revived by a write.
  if (array != Empty<T>()) return array;
  Extra& side = Side();
  if (!side.arrays) side.arrays = new RuleArrays;
  // The reference must be to a field of this event's side object, or the swap would be lost to
  // later reads.
  array = &(side.arrays->*which);
  return array;
}

namespace {
// A side object as an event without one has it: every rule array there and empty.
template <class Extra>
Extra WithEmptyArrays() {
  const Empties& empty = TheEmpties();
  Extra x;
  x.exv = x.search = x.out = x.err = empty.ints;
  x.prob = empty.doubles;
  x.expEvnt = empty.lists;
  return x;
}
}  // namespace

const CKadelWrkEvnt::Extra& CKadelWrkEvnt::Peek() const {
  if (m_extra) return *m_extra;
  static const Extra none = WithEmptyArrays<Extra>();
  return none;
}

CKadelWrkEvnt::Extra& CKadelWrkEvnt::Side() const {
  // Const, as is GetOutArray, which needs the side object even though it is a getter.
  if (!m_extra) m_extra = new Extra(WithEmptyArrays<Extra>());
  return *m_extra;
}

CKadelWrkEvnt::~CKadelWrkEvnt() {
  // Must come while the owner is still set, as the root is found through it. An event whose owner
  // was cleared skips the detaching.
  DeleteEvntPos();
  DeleteGmem();
  if (Extra* x = m_extra) {
    ClearCells(x->exv);
    ClearCells(x->search);
    ClearCells(x->prob);
    ClearCells(x->out);
    ClearCells(x->err);
    ClearCells(x->expEvnt);
    // After the cells, since the own arrays that hold their pointers are members of this object.
    delete x->arrays;
    delete x;
  }
}

// Copies the content but not the owner, the number or the list position: the target keeps its
// place in the tree.
CKadelWrkEvnt& CKadelWrkEvnt::operator=(const CKadelWrkEvnt& o) {
  if (this == &o) return *this;
  m_meas = o.m_meas;
  m_beat = o.m_beat;
  m_tick = o.m_tick;
  m_time = o.m_time;
  m_gateTime = o.m_gateTime;
  m_status = o.m_status;
  std::memcpy(m_post, o.m_post, sizeof m_post);
  // The source's bytes may be its own or a caller's it aliases: either way the copy takes its
  // own, so that it never reads through a pointer that dies with another event.
  const BYTE* srcData = o.DataPtr();
  const DWORD srcLength = o.DataLength();
  // Held aside because the source may point at this event's own block, which is freed on the next
  // line.
  std::string bytes = srcData && srcLength ? std::string(reinterpret_cast<const char*>(srcData), srcLength) : std::string();
  DeleteGmem();
  if (!bytes.empty()) {
    CreateGmem(static_cast<DWORD>(bytes.size()));
    CopyGmem(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  }
  m_metaType = o.m_metaType;  // after the allocation, which resets it
  if (o.m_hasFngr) SetFngrInfo(&o.m_fngrStore);
  else DeleteFngrInfo();
  // Two events without side objects are the common case of a copy: nothing more to do.
  if (!o.m_extra && !m_extra) return *this;
  const Extra& from = o.Peek();
  // If just one of the two has a side object, Peek supplies empty arrays for a source without one,
  // and a target without one gets its own here.
  Extra& to = Side();
  // Empty arrays onto empty arrays: nothing to do.
  auto differs = [](const auto* from, const auto* to) { return from && (!to || from->GetSize() || to->GetSize()); };
  // A null source array is skipped and leaves the target's values in place, whereas an empty one
  // clears a filled target.
  if (differs(from.exv, to.exv)) CopyArray(to.exv, [&] { Own(to.exv, &RuleArrays::exv); }, from.exv);
  if (differs(from.search, to.search)) CopyArray(to.search, [&] { Own(to.search, &RuleArrays::search); }, from.search);
  if (differs(from.prob, to.prob)) CopyArray(to.prob, [&] { Own(to.prob, &RuleArrays::prob); }, from.prob);
  if (differs(from.out, to.out)) CopyArray(to.out, [&] { Own(to.out, &RuleArrays::out); }, from.out);
  if (differs(from.err, to.err)) CopyArray(to.err, [&] { Own(to.err, &RuleArrays::err); }, from.err);
  if (differs(from.expEvnt, to.expEvnt))
    CopyLists(to.expEvnt, [&] { Own(to.expEvnt, &RuleArrays::expEvnt); }, from.expEvnt);
  std::memcpy(to.noteInfo, from.noteInfo, sizeof to.noteInfo);
  to.vceSet = from.vceSet;
  to.vceOtherBlk = from.vceOtherBlk;
  to.selVce = from.selVce;
  return *this;
}

void CKadelWrkEvnt::CreateGmem(DWORD length) {
  // Frees the old bytes and sets the meta type to 0. If the allocation then fails, the event is
  // left with no bytes.
  DeleteGmem();
  HGLOBAL memory = GlobalAlloc(GMEM_FIXED | GMEM_DDESHARE, length);
  if (!memory) return;
  auto* ptr = static_cast<BYTE*>(GlobalLock(memory));
  if (!ptr) {
    GlobalFree(memory);
    return;
  }
  m_bytes = new Bytes{memory, ptr, length};
}

void CKadelWrkEvnt::CopyGmem(const BYTE* data, DWORD length) {
  Bytes* own = m_bytes;
  // An event that merely points at a caller's bytes has no memory handle, so those bytes are not
  // overwritten here.
  if (!own || !own->memory || !own->ptr || !data) return;
  const auto size = static_cast<DWORD>(GlobalSize(own->memory));
  // Cut to what the block holds, and the stored length follows: 20 bytes into a block of 16 leave
  // a length of 16.
  const DWORD n = length < size ? length : size;
  std::memcpy(own->ptr, data, n);
  own->length = n;
}

void CKadelWrkEvnt::DeleteGmem() {
  if (Bytes* own = m_bytes) {
    // Without a handle the bytes belong to a caller, and just the record of them is deleted.
    if (own->memory) {
      GlobalUnlock(own->memory);
      GlobalFree(own->memory);
    }
    delete own;
    m_bytes = nullptr;
  }
  m_metaType = 0;
}

CKadelWrk* CKadelWrkEvnt::GetRoot() const {
  // Gives null as soon as one link is missing, as for a copy whose owner was cleared.
  CKadelWrkTrk* trk = m_owner ? m_owner->GetOwner() : nullptr;
  return trk ? trk->GetOwner() : nullptr;
}

CKadelWrkEvnt* CKadelWrkEvnt::GetPrevBeatEvnt(CKadelWrkBlk* blk, POSITION pos) {
  if (!blk || !pos) return nullptr;
  CKadelWrkEvnt* e = nullptr;
  // Steps off the starting event, so that a beat event is measured from the one before it and not
  // from itself.
  blk->GetPrev(pos, &e);  // the event at pos itself
  CKadelWrk::MeasBeat beat;
  while (pos) {
    e = blk->GetPrev(pos);
    // A beat event that ReadMeasBeat rejects is passed over and the search goes on further back.
    if (e && e->GetStatus() == 0xFF && e->GetMetaType() == 0x58 && CKadelWrk::ReadMeasBeat(e, &beat)) return e;
  }
  return nullptr;
}

int CKadelWrkEvnt::CalcEvntTime(POSITION& pos) {
  CKadelWrkBlk* mb = GetWrkMeasBlk();
  if (!mb || mb->GetCount() == 0) return 1;
  // Null means from the head, and the caller's variable receives that position.
  if (!pos) pos = mb->GetHeadPos();
  int result = 1;
  // Runs forward to the end of the block: later events are timed from an earlier beat event, whose
  // own time must be renewed first.
  for (POSITION p = pos; p;) {
    POSITION here = p;
    CKadelWrkEvnt* e = mb->GetNext(p);
    if (!e) continue;
    // Four beats of 480 ticks from 1/1/0 without a beat event before.
    CKadelWrk::MeasBeat beat{0, 1, 1, 0, 4, 480};
    if (CKadelWrkEvnt* prev = GetPrevBeatEvnt(mb, here)) CKadelWrk::ReadMeasBeat(prev, &beat);
    DWORD m, b, t;
    e->GetMeas(&m, &b, &t);
    // From the default beat, 3/2/10 gives ((3 - 1) * 4 + (2 - 1)) * 480 + 10 = 4330. The casts
    // keep a difference below zero negative instead of letting the unsigned values wrap.
    const int64_t time = beat.time +
                         ((static_cast<int64_t>(m) - beat.m) * beat.n + (static_cast<int64_t>(b) - beat.b)) * beat.q +
                         (static_cast<int64_t>(t) - beat.t);
    e->SetTime(time, 0);
    result = 0;
  }
  return result;
}

int CKadelWrkEvnt::GetEvntTime(DWORD m, DWORD b, DWORD t, int64_t* time) {
  CKadelWrk* root = GetRoot();
  return root ? root->GetEvntTime(m, b, t, time) : 1;
}

int CKadelWrkEvnt::GetEvntMeas(int64_t time, DWORD* m, DWORD* b, DWORD* t) {
  CKadelWrk* root = GetRoot();
  return root ? root->GetEvntMeas(time, m, b, t) : 1;
}

// Without a side object every array is already there and empty, as a new one is.
void CKadelWrkEvnt::NewExvArray() {
  if (m_extra) NewArray(m_extra->exv);
}
void CKadelWrkEvnt::NewSearchArray() {
  if (m_extra) NewArray(m_extra->search);
}
void CKadelWrkEvnt::NewProbArray() {
  if (m_extra) NewArray(m_extra->prob);
}
void CKadelWrkEvnt::NewOutArray() {
  if (m_extra) NewArray(m_extra->out);
}
void CKadelWrkEvnt::NewErrArray() {
  if (m_extra) NewArray(m_extra->err);
}
void CKadelWrkEvnt::NewExpEvntListArray() {
  ClearExpEvntListArray();
  if (m_extra && !m_extra->expEvnt) m_extra->expEvnt = Empty<CStringList>();
}
// The side object is made even to delete from it, because without one the array counts as present
// and empty, not as missing.
void CKadelWrkEvnt::DeleteExvArray() { DeleteArray(Side().exv); }
void CKadelWrkEvnt::DeleteSearchArray() { DeleteArray(Side().search); }
void CKadelWrkEvnt::DeleteProbArray() { DeleteArray(Side().prob); }
void CKadelWrkEvnt::DeleteOutArray() { DeleteArray(Side().out); }
void CKadelWrkEvnt::DeleteErrArray() { DeleteArray(Side().err); }
void CKadelWrkEvnt::DeleteExpEvntListArray() {
  ClearExpEvntListArray();
  Side().expEvnt = nullptr;
}
void CKadelWrkEvnt::CopyExvArray(const CKadelIntArray* src) {
  // Side() has run before the lambda is called, so m_extra is set by the time Own uses it.
  CopyArray(Side().exv, [&] { Own(m_extra->exv, &RuleArrays::exv); }, src);
}
void CKadelWrkEvnt::CopySearchArray(const CKadelIntArray* src) {
  CopyArray(Side().search, [&] { Own(m_extra->search, &RuleArrays::search); }, src);
}
void CKadelWrkEvnt::CopyProbArray(const CKadelDoubleArray* src) {
  CopyArray(Side().prob, [&] { Own(m_extra->prob, &RuleArrays::prob); }, src);
}
void CKadelWrkEvnt::CopyOutArray(const CKadelIntArray* src) {
  CopyArray(Side().out, [&] { Own(m_extra->out, &RuleArrays::out); }, src);
}
void CKadelWrkEvnt::CopyErrArray(const CKadelIntArray* src) {
  CopyArray(Side().err, [&] { Own(m_extra->err, &RuleArrays::err); }, src);
}
void CKadelWrkEvnt::CopyExpEvntListArray(const CKadelStrListArray* src) {
  CopyLists(Side().expEvnt, [&] { Own(m_extra->expEvnt, &RuleArrays::expEvnt); }, src);
}

void CKadelWrkEvnt::NewFngrInfo() {
  // The info lives inside the event and the flag alone tells whether it counts, so making and
  // deleting it allocate and free nothing.
  m_fngrStore = CKadelFngrInfo(0, 0, 0, 0);
  m_hasFngr = true;
}

void CKadelWrkEvnt::DeleteFngrInfo() {
  m_hasFngr = false;
}

void CKadelWrkEvnt::Get(_WRK_EVNT& r) const {
  r.status = m_status;
  r.post1 = m_post[0];
  r.post2 = m_post[1];
  r.post3 = m_post[2];
  r.post4 = m_post[3];
  GetMeas(&r.meas, &r.beat, &r.tick);
  r.time = m_time;
  r.gateTime = m_gateTime;
  r.metaType = m_metaType;
  r.length = DataLength();
  // Hands out the event's own pointer, which stops being valid when the bytes are replaced or the
  // event is deleted.
  r.data = DataPtr();
}

void CKadelWrkEvnt::GetMeas(DWORD* m, DWORD* b, DWORD* t) const {
  if (m) *m = m_meas;
  if (b) *b = m_beat;
  if (t) *t = m_tick;
}

DWORD CKadelWrkEvnt::GetMeta(BYTE* type, BYTE** data) const {
  if (type) *type = m_metaType;
  if (data) *data = DataPtr();
  return DataLength();
}

DWORD CKadelWrkEvnt::GetSys(BYTE** data) const {
  if (data) *data = DataPtr();
  return DataLength();
}

int CKadelWrkEvnt::GetExv(int i) const { return m_extra ? GetCell(m_extra->exv, i) : 0; }
int CKadelWrkEvnt::GetSearch(int i) const { return m_extra ? GetCell(m_extra->search, i) : 0; }
double CKadelWrkEvnt::GetProb(int i) const { return m_extra ? GetCell(m_extra->prob, i) : 0.0; }
int CKadelWrkEvnt::GetOut(int i) const { return m_extra ? GetCell(m_extra->out, i) : 0; }
int CKadelWrkEvnt::GetErr(int i) const { return m_extra ? GetCell(m_extra->err, i) : 0; }

int CKadelWrkEvnt::GetExpEvntList(int i, CStringList** list) const {
  CStringList* l = GetExpEvntList(i);
  if (list) *list = l;
  // Here 1 means found, unlike the calls that give 0 for success. The list still belongs to the
  // event.
  return l ? 1 : 0;
}

CStringList* CKadelWrkEvnt::GetExpEvntList(int i) const {
  const CKadelStrListArray* lists = Peek().expEvnt;
  if (!lists || i < 0 || i >= lists->GetSize()) return nullptr;
  return lists->GetAt(i);
}

// The caller gets an array it may write to, so it must be the event's own and not the shared one.
// A deleted array gives null.
CKadelIntArray* CKadelWrkEvnt::GetOutArray() const { return Own(Side().out, &RuleArrays::out); }

int CKadelWrkEvnt::GetOutArray(CKadelIntArray** array) const {
  if (array) *array = GetOutArray();
  return Peek().out ? 1 : 0;
}

void CKadelWrkEvnt::Set(_WRK_EVNT r) {
  StoreMeas(r.meas, r.beat, r.tick);
  m_time = r.time;
  m_gateTime = r.gateTime;
  m_status = r.status;
  m_post[0] = r.post1;
  m_post[1] = r.post2;
  m_post[2] = r.post3;
  m_post[3] = r.post4;
  m_metaType = r.metaType;
  Bytes* bytes = m_bytes;
  // A record filled by Get and passed back has the same pointer, so the event's own block survives
  // that round trip.
  if (bytes && r.data != bytes->ptr && bytes->memory) {
    // Pointing at other bytes: the own block would be lost, so give it back first.
    GlobalUnlock(bytes->memory);
    GlobalFree(bytes->memory);
    bytes->memory = nullptr;
  }
  if (!r.data && !r.length) {
    // No bytes at all (then none of its own either): the event keeps no room for them.
    delete bytes;
    m_bytes = nullptr;
    return;
  }
  if (!bytes) bytes = m_bytes = new Bytes;
  bytes->length = r.length;
  // Stores the pointer without copying, so the caller's bytes must stay valid for as long as the
  // event refers to them. An event assigned from this one gets bytes of its own.
  bytes->ptr = r.data;
}

void CKadelWrkEvnt::SetMeas(int64_t time) {
  // The root is looked up once: both the measure block and the lookup are its.
  const CKadelWrk* root = GetRoot();
  const CKadelWrkBlk* mb = root ? root->GetMeasBlk() : nullptr;
  if (!mb) return;
  const bool inMeasBlk = m_owner == mb;
  // A 0x58 event in the measure block keeps its measure, since CalcEvntTime derives times from it.
  // Other meta events there, and events of other blocks, take theirs from the time.
  if (!inMeasBlk || (m_status == 0xFF && m_metaType != 0x58)) {
    DWORD m, b, t;
    // If the lookup fails, the old measure stays.
    if (root->GetEvntMeas(time, &m, &b, &t) == 0) StoreMeas(m, b, t);
  }
}

void CKadelWrkEvnt::SetMeas(DWORD m, DWORD b, DWORD t) {
  StoreMeas(m, b, t);
  CKadelWrkBlk* mb = GetWrkMeasBlk();
  if (!mb) return;
  if (m_owner == mb) {
    // In the measure block the events after this one are timed anew as well, as their times may
    // hang on it. Elsewhere just this event's time changes.
    POSITION pos = m_pos ? m_pos : mb->Find(this);
    if (pos) CalcEvntTime(pos);
  } else {
    int64_t time;
    if (GetEvntTime(m, b, t, &time) == 0) m_time = time;
  }
}

void CKadelWrkEvnt::SetMeta(BYTE type, const BYTE* data, DWORD length) {
  // Comes before the type is stored, because it resets the type to 0. It also frees the old bytes,
  // so `data` must not point into them.
  CreateGmem(length);
  m_metaType = type;
  CopyGmem(data, length);
}

void CKadelWrkEvnt::SetSys(const BYTE* data, DWORD length) {
  // Leaves the meta type at 0, unlike SetMeta, which sets it afterwards.
  CreateGmem(length);
  CopyGmem(data, length);
}

// Gives 1 when stored and 0 for a deleted array or a negative index. Even a zero makes the side
// object and the own arrays.
int CKadelWrkEvnt::SetExv(int i, int v) { return SetCell(Own(Side().exv, &RuleArrays::exv), i, v); }
int CKadelWrkEvnt::SetSearch(int i, int v) { return SetCell(Own(Side().search, &RuleArrays::search), i, v); }
int CKadelWrkEvnt::SetProb(int i, double v) { return SetCell(Own(Side().prob, &RuleArrays::prob), i, v); }
int CKadelWrkEvnt::SetOut(int i, int v) { return SetCell(Own(Side().out, &RuleArrays::out), i, v); }
int CKadelWrkEvnt::SetErr(int i, int v) { return SetCell(Own(Side().err, &RuleArrays::err), i, v); }

int CKadelWrkEvnt::SetExpEvntList(int i, const CStringList* texts) {
  if (!Peek().expEvnt || !texts || i < 0) return 0;
  CKadelStrListArray* lists = Own(Side().expEvnt, &RuleArrays::expEvnt);
  Grow(lists, i);
  CStringList*& cell = lists->ElementAt(i);
  // Nothing to store: the cell stays null, so GetExpEvntList still reports no list.
  if (!cell && texts->IsEmpty()) return 1;
  if (!cell) cell = new CStringList(10);
  for (POSITION p = texts->GetHeadPosition(); p;) {
    const CString& t = texts->GetNext(p);
    // Appends to what the cell holds: a list with "a" given "b" and an empty text ends as "a",
    // "b". Clear the array first to replace the texts.
    if (!t.IsEmpty()) cell->AddTail(t);
  }
  return 1;
}

// Without a side object every array is there and empty: nothing to clear.
int CKadelWrkEvnt::ClearExvArray() { return m_extra ? ClearCells(m_extra->exv) : 1; }
int CKadelWrkEvnt::ClearSearchArray() { return m_extra ? ClearCells(m_extra->search) : 1; }
int CKadelWrkEvnt::ClearProbArray() { return m_extra ? ClearCells(m_extra->prob) : 1; }
int CKadelWrkEvnt::ClearOutArray() { return m_extra ? ClearCells(m_extra->out) : 1; }
int CKadelWrkEvnt::ClearErrArray() { return m_extra ? ClearCells(m_extra->err) : 1; }
int CKadelWrkEvnt::ClearExpEvntListArray() { return m_extra ? ClearCells(m_extra->expEvnt) : 1; }

int CKadelWrkEvnt::ClearNoteInfo() {
  if (m_extra) std::memset(m_extra->noteInfo, 0, sizeof m_extra->noteInfo);
  return 1;
}

void CKadelWrkEvnt::GetPos(POSITION* trkPos, POSITION* blkPos, POSITION* evntPos) const {
  zep::kadel::TreePos(this, trkPos, blkPos, evntPos);
}

int CKadelWrkEvnt::DeleteEvntPos() {
  CKadelWrk* root = GetRoot();
  // No root means no position array to update, as with condition copies whose owner was cleared.
  if (!root) return 1;
  // Only the entry that links this very event is detached; a copy of the same number leaves
  // its original's entry alone.
  CKadelWrkEvnt* linked = nullptr;
  if (root->GetEvntPos(m_evntNo, &linked) == 0 && linked != this) return 0;
  return root->ResetEvntPos(m_evntNo, nullptr, 0);
}

int CKadelWrkEvnt::RestoreProb(const CKadelWrkEvnt* other) {
  if (!other) return 1;
  const Extra& from = other->Peek();
  // A source without a side object shows three empty arrays, so this event's values are cleared;
  // an array deleted in the source leaves the one here alone.
  if (from.prob) {
    NewProbArray();
    CopyProbArray(from.prob);
  }
  if (from.out) {
    NewOutArray();
    CopyOutArray(from.out);
  }
  if (from.err) {
    NewErrArray();
    CopyErrArray(from.err);
  }
  return 0;
}

int CKadelWrkEvnt::GetStrList(CStringList& out, DWORD index, int flag) {
  CString status;
  int r = CKadelWrkUtil::GetEvntStatus(m_status, m_metaType, status);
  if (r) return r;
  CStringList params;
  r = CKadelWrkUtil::GetEvntParam(this, params);
  if (r) return r;
  // Meta events are labelled "SysEx" in the text; nothing in the event changes.
  if (status == "META") status = "SysEx";
  CString line;
  line.Format("w%u:%u/%u/%u, %s", m_evntNo, m_meas, m_beat, m_tick,
              static_cast<const char*>(status));
  for (POSITION p = params.GetHeadPosition(); p;) line += ", " + params.GetNext(p);
  // The index 0x7FFFFFFF stands for no rule and suppresses the rule part, as SetErrMsgList uses
  // it.
  if (flag && index != 0x7FFFFFFF) {
    CString extra;
    // Index 3 with prob 0.5, err 2 and out 7 adds ", prob = 0.500000000, err = 2, out = 1": a
    // nonzero out prints as 1.
    extra.Format(", prob = %.9f, err = %d, out = %d", GetProb(static_cast<int>(index)), GetErr(static_cast<int>(index)),
                 GetOut(static_cast<int>(index)) ? 1 : 0);
    line += extra;
  }
  out.AddTail(line);
  return 0;
}

void CKadelWrkEvnt::SetErrMsgList() {
  CStringList lines;
  // An event whose status or parameters cannot be put into words sets no error message.
  if (GetStrList(lines, 0x7FFFFFFF, 0) == 0 && !lines.IsEmpty()) CKadelErr::Set(5, lines.GetHead(), "", "", "");
}

int CKadelWrkEvnt::GetOwner(CKadelWrkBlk** owner) const {
  if (owner) *owner = m_owner;
  // The result is 1 even when the owner is null, so the caller must test the pointer; the same
  // goes for GetWrkMeasBlk below.
  return 1;
}

int CKadelWrkEvnt::GetWrkMeasBlk(CKadelWrkBlk** blk) const {
  if (blk) *blk = GetWrkMeasBlk();
  return 1;
}

CKadelWrkBlk* CKadelWrkEvnt::GetWrkMeasBlk() const {
  CKadelWrk* root = GetRoot();
  return root ? root->GetMeasBlk() : nullptr;
}

void CKadelWrkEvnt::SetFngrInfo(const CKadelFngrInfo* info) {
  // Null leaves any info already there in place; DeleteFngrInfo is the way to drop it.
  if (!info) return;
  if (!m_hasFngr) NewFngrInfo();
  m_fngrStore = *info;
}
