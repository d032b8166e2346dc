/*
 * Implements the variables rule text works on: event references, numeric expressions, event
 * arrays, reserved event numbers, mark lists and subroutine parameters. Reads are worked out on
 * demand: an event variable follows its chain of bases and a value walks its operand list, so a
 * later change to a base or operand shows in the next read. A failed event lookup is flagged,
 * under the owning set's number, on the event that set is currently at. In and out parameters
 * carry data between caller and subroutine, choosing the conversion by the exact class names on
 * both sides.
 */
#include "kadel/rules/KadelRulData.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kadel/rules/KadelRul.h"
#include "kadel/rules/KadelRulSet.h"
#include "kadel/work/KadelWrkUtil.h"

IMPLEMENT_DYNAMIC(CKadelRulData, CObject)
IMPLEMENT_DYNAMIC(CKadelRulDataEvnt, CKadelRulData)
IMPLEMENT_DYNAMIC(CKadelRulDataVal, CKadelRulData)
IMPLEMENT_DYNAMIC(CKadelRulDataSrchd, CKadelRulDataVal)
IMPLEMENT_DYNAMIC(CKadelRulDataStr, CKadelRulData)
IMPLEMENT_DYNAMIC(CKadelRulDataAry, CKadelRulData)
IMPLEMENT_DYNAMIC(CKadelRulDataVEvnt, CKadelRulData)
IMPLEMENT_DYNAMIC(CKadelRulDataVAry, CKadelRulData)
IMPLEMENT_DYNAMIC(CKadelRulDataExv, CKadelRulData)
IMPLEMENT_DYNAMIC(CKadelRulDataIn, CKadelRulData)
IMPLEMENT_DYNAMIC(CKadelRulDataOut, CKadelRulData)

namespace zep::kadel {
void DeleteDataList(CKadelDataList* list) {
  // Frees the elements and the list object itself, so callers have to reset their pointer
  // afterwards.
  if (!list) return;
  while (!list->IsEmpty()) delete list->RemoveHead();
  delete list;
}

void CopyDataList(const CKadelDataList* src, CKadelDataList* dst) {
  // Appends to dst without emptying it. Null elements are dropped, so the copy can be shorter than
  // the source.
  if (!src || !dst) return;
  for (POSITION p = src->GetHeadPosition(); p;)
    if (const CKadelData* d = src->GetNext(p)) {
      auto* copy = new CKadelData(d->GetIntData());
      copy->SetDoubleData(d->GetDoubleData());
      dst->AddTail(copy);
    }
}
}  // namespace zep::kadel

namespace {
bool IsNoteOn(const CKadelWrkEvnt* e) { return e && (e->GetStatus() & 0xF0) == 0x90; }
// Compares the exact runtime class name, so a derived object does not match its base: a
// CKadelRulDataSrchd is not taken for a CKadelRulDataVal. Null matches nothing.
bool Is(const CObject* o, const char* name) {
  return o && std::strcmp(o->GetRuntimeClass()->m_lpszClassName, name) == 0;
}

// Grows an entry array in steps of five so that entry n exists.
template <class A>
void Fit(A& a, int n) {
  const int count = a.GetSize();
  // An index below the size needs no growth, and a negative one falls in here too, so callers
  // reject negatives themselves. From size 5, n = 5 to 9 gives 10.
  if (n < count) return;
  a.SetSize(count + 5 * ((n - count + 5) / 5));
}
}  // namespace

int CKadelRulData::GetRulSet(CKadelRulSet** out) const {
  // The result is 1 even when the variable belongs to no set; test *out for null.
  if (out) *out = m_set;
  return 1;
}

// The event the owning set is working on, which is where marks are read and errors noted. It is
// not the event this variable refers to.
CKadelWrkEvnt* CKadelRulData::CurrentEvnt() const { return m_set ? m_set->CurWrkEvnt() : nullptr; }

// ==== event variable ====

CKadelRulDataEvnt::CKadelRulDataEvnt(CKadelRulSet* set, unsigned long no, CKadelWrkEvnt* evnt)
    : CKadelRulData(set, no) {
  // Goes through SetEvnt so that an event other than a note-on leaves the variable empty.
  SetEvnt(evnt);
}

CKadelRulDataEvnt::CKadelRulDataEvnt(CKadelRulSet* set, unsigned long no, CKadelRulDataEvnt* base,
                                     unsigned char relation)
    : CKadelRulData(set, no), m_relation(relation), m_base(base) {}

void CKadelRulDataEvnt::CopyFrom(const CKadelRulDataEvnt& src) {
  // SetEvnt clears base and relation, so it has to run before they are copied. Owning set and data
  // number stay those of the target, and both variables then share the same base.
  SetEvnt(src.m_evnt);
  m_base = src.m_base;
  m_relation = src.m_relation;
}

CKadelWrkEvnt* CKadelRulDataEvnt::Missing(CKadelWrkEvnt* e, int mark) {
  // With mark 0 a lookup can fail silently; any other mark flags the failure.
  if (!e && mark) SetErrInfo(1);
  return e;
}

// A directly held event wins; otherwise the base is resolved and the relation applied to it. If C
// is the next of B and B the next of A, resolving C steps from A's event twice. The base is asked
// with mark 1, so a failure further down the chain is flagged even if the caller passed 0.
CKadelWrkEvnt* CKadelRulDataEvnt::Evnt(int mark) {
  // Chains of bases that loop are refused at load; the bound keeps a hand-made loop finite.
  static thread_local int depth = 0;
  CKadelWrkEvnt* e = m_evnt;
  if (!e && m_base && depth < 256) {
    ++depth;
    CKadelWrkEvnt* base = m_base->Evnt(1);
    --depth;
    switch (m_relation) {
      case RULELM_EVNT: e = base; break;
      case RULELM_NEXT: e = CKadelWrkUtil::GetNextSameGenNote(base); break;
      case RULELM_PRE: e = CKadelWrkUtil::GetPrevSameGenNote(base); break;
      case RULELM_WRKNEXT: e = CKadelWrkUtil::GetWrkNextNoteEvnt(base); break;
      case RULELM_WRKPRE: e = CKadelWrkUtil::GetWrkPrevNoteEvnt(base); break;
      default: break;
    }
  }
  return Missing(e, mark);
}

// Start note for the four neighbour methods: the own event, or what the base resolves to. The own
// relation is not applied here.
CKadelWrkEvnt* CKadelRulDataEvnt::From() { return m_evnt ? m_evnt : m_base ? m_base->Evnt(1) : nullptr; }

CKadelWrkEvnt* CKadelRulDataEvnt::Next(int mark) { return Missing(CKadelWrkUtil::GetNextSameGenNote(From()), mark); }
CKadelWrkEvnt* CKadelRulDataEvnt::Prev(int mark) { return Missing(CKadelWrkUtil::GetPrevSameGenNote(From()), mark); }
CKadelWrkEvnt* CKadelRulDataEvnt::WrkNext(int mark) {
  return Missing(CKadelWrkUtil::GetWrkNextNoteEvnt(From()), mark);
}
CKadelWrkEvnt* CKadelRulDataEvnt::WrkPrev(int mark) {
  return Missing(CKadelWrkUtil::GetWrkPrevNoteEvnt(From()), mark);
}

CKadelWrkEvnt* CKadelRulDataEvnt::Related(unsigned char relation, int mark) {
  switch (relation) {
    case RULELM_EVNT: return Evnt(mark);
    case RULELM_NEXT: return Next(mark);
    case RULELM_PRE: return Prev(mark);
    case RULELM_WRKNEXT: return WrkNext(mark);
    case RULELM_WRKPRE: return WrkPrev(mark);
    // An unknown relation gives null without raising the error flag.
    default: return nullptr;
  }
}

namespace {
int Out(CKadelWrkEvnt* e, CKadelWrkEvnt** out) {
  // Writes null on failure too, so the caller's pointer does not keep an old value.
  if (out) *out = e;
  return e ? 1 : 0;
}
// A missing event becomes the reserved no-number value, because 0 would look like a number.
unsigned long NoOf(CKadelWrkEvnt* e) { return e ? e->GetEvntNo() : KADEL_NO_EVNT_NO; }
}  // namespace

int CKadelRulDataEvnt::GetEvnt(CKadelWrkEvnt** out) { return Out(Evnt(1), out); }
int CKadelRulDataEvnt::GetNext(CKadelWrkEvnt** out) { return Out(Next(1), out); }
int CKadelRulDataEvnt::GetPrev(CKadelWrkEvnt** out) { return Out(Prev(1), out); }
int CKadelRulDataEvnt::GetWrkNext(CKadelWrkEvnt** out) { return Out(WrkNext(1), out); }
int CKadelRulDataEvnt::GetWrkPrev(CKadelWrkEvnt** out) { return Out(WrkPrev(1), out); }

int64_t CKadelRulDataEvnt::GetTime() {
  CKadelWrkEvnt* e = Evnt(1);
  // A missing event yields 0 here and in the getters below; the flag raised by Evnt(1) is what
  // sets it apart from a real 0.
  return e ? e->GetTime() : 0;
}
int64_t CKadelRulDataEvnt::GetGateTime() {
  CKadelWrkEvnt* e = Evnt(1);
  return e ? e->GetGateTime() : 0;
}
BYTE CKadelRulDataEvnt::GetNote() {
  CKadelWrkEvnt* e = Evnt(1);
  return e ? e->GetPost1() : 0;
}
BYTE CKadelRulDataEvnt::GetVelo() {
  CKadelWrkEvnt* e = Evnt(1);
  return e ? e->GetPost2() : 0;
}

CKadelFngrInfo* CKadelRulDataEvnt::Info() {
  CKadelWrkEvnt* e = Evnt(1);
  if (!e) return nullptr;
  CKadelFngrInfo* info = e->GetFngrInfo();
  // The note exists but has no fingering data. This case also records the variable's name, whereas
  // a missing event only raises the flag.
  if (!info) SetErrStrInfo();
  return info;
}

BYTE CKadelRulDataEvnt::GetGen() {
  CKadelFngrInfo* i = Info();
  return i ? i->GetGen() : 0;
}
BYTE CKadelRulDataEvnt::GetFng() {
  CKadelFngrInfo* i = Info();
  return i ? i->GetFng() : 0;
}
int CKadelRulDataEvnt::GetPos() {
  CKadelFngrInfo* i = Info();
  return i ? i->GetPos() : 0;
}
char CKadelRulDataEvnt::GetCho() {
  CKadelFngrInfo* i = Info();
  return i ? i->GetCho() : 0;
}
double CKadelRulDataEvnt::GetProb(unsigned long setNo) {
  CKadelWrkEvnt* e = Evnt(1);
  return e ? e->GetProb(static_cast<int>(setNo)) : 0.0;
}
int CKadelRulDataEvnt::GetOut(unsigned long setNo) {
  CKadelWrkEvnt* e = Evnt(1);
  return e ? e->GetOut(static_cast<int>(setNo)) : 0;
}

unsigned long CKadelRulDataEvnt::GetWrkEvntNo(int mark) { return NoOf(Evnt(mark)); }
unsigned long CKadelRulDataEvnt::GetNextWrkEvntNo(int mark) { return NoOf(Next(mark)); }
unsigned long CKadelRulDataEvnt::GetPrevWrkEvntNo(int mark) { return NoOf(Prev(mark)); }
unsigned long CKadelRulDataEvnt::GetWrkNextWrkEvntNo(int mark) { return NoOf(WrkNext(mark)); }
unsigned long CKadelRulDataEvnt::GetWrkPrevWrkEvntNo(int mark) { return NoOf(WrkPrev(mark)); }

int CKadelRulDataEvnt::GetDataEvnt(CKadelRulDataEvnt** out) const {
  if (out) *out = m_base;
  return m_base ? 1 : 0;
}

void CKadelRulDataEvnt::SetEvnt(CKadelWrkEvnt* evnt) {
  // Status 0x93 is accepted, 0x83 is stored as null. Setting an event cuts the link to any base,
  // so the variable stops following it.
  m_evnt = IsNoteOn(evnt) ? evnt : nullptr;
  m_base = nullptr;
  m_relation = 0;
}

void CKadelRulDataEvnt::SetDataEvnt(CKadelRulDataEvnt* base, unsigned char relation) {
  // A held event would take precedence over the link, so it has to go.
  m_evnt = nullptr;
  m_base = base;
  m_relation = relation;
}

void CKadelRulDataEvnt::SetDataEvnt(CKadelRulDataEvnt* base) { SetDataEvnt(base, 0); }

void CKadelRulDataEvnt::SetErrStrInfo() {
  CKadelRulSet* set = RulSet();
  // Without a set there is nowhere to put the text or the flag.
  if (!set) return;
  CString text;
  // The text follows the names used in rules: the set's own current-event variable is thisEvnt,
  // data number 3 gives evnt3.
  if (set->ThisDataEvnt() == this) text = "thisEvnt";
  else text.Format("evnt%d", static_cast<int>(GetDataNo()));
  set->SetErrInfo(text);
  SetErrInfo(1);
}

void CKadelRulDataEvnt::SetErrInfo(int v) {
  CKadelRulSet* set = RulSet();
  // Errors are stored per set number on the set's current event, and a negative number has no
  // place there.
  if (!set || set->GetSetNo() < 0) return;
  if (CKadelWrkEvnt* e = set->CurWrkEvnt()) e->SetErr(set->GetSetNo(), v);
}

int CKadelRulDataEvnt::GetErrInfo() {
  CKadelRulSet* set = RulSet();
  if (!set || set->GetSetNo() < 0) return 0;
  CKadelWrkEvnt* e = set->CurWrkEvnt();
  return e ? e->GetErr(set->GetSetNo()) : 0;
}

// Tells whether following bases from here meets other or comes back to this variable. The step
// limit ends the walk on a loop further along that contains neither.
int CKadelRulDataEvnt::Reaches(const CKadelRulDataEvnt* other) const {
  int depth = 0;
  for (const CKadelRulDataEvnt* v = m_base; v && depth < 4096; v = v->m_base, ++depth)
    if (v == other || v == this) return 1;
  return 0;
}

// ==== value variable ====

CKadelRulDataVal::CKadelRulDataVal(CKadelRulSet* set, unsigned long no) : CKadelRulData(set, no) {
  // The New calls first delete what the pointer holds, so they rely on the three list pointers
  // starting out null.
  NewRulElmList();
  NewExvNoList();
  NewInvNoList();
}

CKadelRulDataVal::~CKadelRulDataVal() {
  DeleteRulElmList();
  DeleteExvNoList();
  DeleteInvNoList();
}

void CKadelRulDataVal::CopyFrom(const CKadelRulDataVal& src) {
  // A list missing in the source leaves the target's list as it was, instead of emptying it.
  if (src.m_elms) CopyRulElmList(src.m_elms);
  if (src.m_exv) CopyExvNoList(src.m_exv);
  if (src.m_inv) CopyInvNoList(src.m_inv);
}

void CKadelRulDataVal::NewRulElmList() {
  DeleteRulElmList();
  m_elms = new CKadelRulElmList;
}
void CKadelRulDataVal::NewExvNoList() {
  DeleteExvNoList();
  m_exv = new CKadelDataList;
}
void CKadelRulDataVal::NewInvNoList() {
  DeleteInvNoList();
  m_inv = new CKadelDataList;
}
void CKadelRulDataVal::DeleteRulElmList() {
  // Elements are cleared before the list object goes, since deleting a pointer list does not
  // delete what it points to.
  CKadelRulElm::ClearList(m_elms);
  delete m_elms;
  m_elms = nullptr;
}
void CKadelRulDataVal::DeleteExvNoList() {
  zep::kadel::DeleteDataList(m_exv);
  m_exv = nullptr;
}
void CKadelRulDataVal::DeleteInvNoList() {
  zep::kadel::DeleteDataList(m_inv);
  m_inv = nullptr;
}
// Keeps the list object and empties it, while the two methods below replace theirs. Pointers from
// GetExvNoList or GetInvNoList are therefore stale after a clear.
void CKadelRulDataVal::ClearRulElmList() { CKadelRulElm::ClearList(m_elms); }
void CKadelRulDataVal::ClearExvNoList() { NewExvNoList(); }
void CKadelRulDataVal::ClearInvNoList() { NewInvNoList(); }
void CKadelRulDataVal::CopyRulElmList(const CKadelRulElmList* src) {
  if (!m_elms) NewRulElmList();
  // The own elements are freed before src is read, so src must not be this variable's own list.
  ClearRulElmList();
  CKadelRulElm::CopyList(src, m_elms);
}
void CKadelRulDataVal::CopyExvNoList(const CKadelDataList* src) {
  NewExvNoList();
  zep::kadel::CopyDataList(src, m_exv);
}
void CKadelRulDataVal::CopyInvNoList(const CKadelDataList* src) {
  NewInvNoList();
  zep::kadel::CopyDataList(src, m_inv);
}

// Gives the operand without its sign, which callers apply through GetPlus. The skip flag separates
// an operand that has no numeric meaning from one whose value is 0.
double CKadelRulDataVal::ElmValue(const CKadelRulElm* elm, bool* skip) {
  *skip = false;
  CKadelRulData* r = elm->RulData();
  const unsigned char t = elm->GetDataType();
  if (Is(r, "CKadelRulDataVal") && t == RULELM_VALUE) return static_cast<CKadelRulDataVal*>(r)->GetData();
  if (Is(r, "CKadelRulDataExv") && t == RULELM_VALUE) return static_cast<CKadelRulDataExv*>(r)->GetData();
  if (Is(r, "CKadelRulDataEvnt")) {
    auto* ev = static_cast<CKadelRulDataEvnt*>(r);
    switch (t) {
      case RULELM_TIME: return static_cast<double>(ev->GetTime());
      case RULELM_DUR: return static_cast<double>(ev->GetGateTime());
      case RULELM_KEY: return ev->GetNote();
      case RULELM_VELO: return ev->GetVelo();
      case RULELM_GEN: return ev->GetGen();
      case RULELM_FNG: return ev->GetFng();
      case RULELM_POS: return ev->GetPos();
      // The signedness of plain char depends on the platform; the cast makes a stored 0xFF read as
      // -1 on all of them.
      case RULELM_CHO: return static_cast<signed char>(ev->GetCho());
      // Converting a negative double straight to an unsigned type is undefined, so the number
      // passes through long first. GetProb turns it back into an int.
      case RULELM_PROB: return ev->GetProb(static_cast<unsigned long>(static_cast<long>(elm->GetData())));
      case RULELM_CRE: return ev->GetOut(static_cast<unsigned long>(static_cast<long>(elm->GetData())));
      default: break;
    }
  }
  // A bracketed group: its list is evaluated as a nested read, so an empty group counts as 0.0 and
  // is not skipped.
  if (!r && elm->RulElmList()) return GetData(elm->RulElmList());  // counted in the same read
  if (!r && !elm->RulElmList() && t == RULELM_VALUE) return elm->GetData();
  *skip = true;
  return 0.0;
}

namespace {
// Values are evaluated anew on every read; a text whose values each read the one before twice
// would take exponential time. One read visits at most this many operands.
constexpr long kEvalBudget = 1L << 20;
thread_local long g_evalLeft = 0;
thread_local int g_evalDepth = 0;
thread_local bool g_evalCut = false;  // the outermost read ran past its bound
}  // namespace

double CKadelRulDataVal::GetData(const CKadelRulElmList* list) {
  // Reset before the empty-list return; otherwise reading an empty value after a cut one would
  // still report the old cut.
  if (g_evalDepth == 0) g_evalCut = false;
  if (!list || list->IsEmpty()) return 0.0;
  // Only the outermost read refills the budget. Nested reads draw on the same one, so the bound
  // holds for the whole tree and not per variable.
  if (g_evalDepth == 0) g_evalLeft = kEvalBudget;
  ++g_evalDepth;
  const double v = Evaluate(list);
  --g_evalDepth;
  return v;
}

// Applies operators strictly from left to right, without precedence: 2 + 3 * 4 gives 20. Grouping
// has to come from nested lists.
double CKadelRulDataVal::Evaluate(const CKadelRulElmList* list) {
  // Past the operand budget, or more than 256 levels deep, the branch counts as 0.0 and the cut is
  // noted for ReadData. The depth limit also ends a value that reads itself.
  if (g_evalLeft <= 0 || g_evalDepth > 256) {
    g_evalCut = true;
    return 0.0;
  }
  // The whole list is charged in advance, so the remainder may drop below zero; the test above
  // allows for that.
  g_evalLeft -= list->GetCount();
  double result = 0.0;
  bool first = true;
  unsigned char pending = RULOP_NONE;
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelRulElm* elm = list->GetNext(p);
    if (!elm) continue;
    bool skip = false;
    const double v = ElmValue(elm, &skip) * (elm->GetPlus() ? 1.0 : -1.0);
    // A skipped operand takes its following operator with it: in a + x * b with x skipped, the
    // plus stays pending and the result is a + b.
    if (skip) continue;
    if (first) {
      result = v;
      first = false;
    } else {
      switch (pending) {
        case RULOP_PLUS: result += v; break;
        case RULOP_MINUS: result -= v; break;
        case RULOP_TIMES: result *= v; break;
        // Dividing by zero does not stop the evaluation; with IEEE doubles it gives infinity or
        // NaN, which carries on into the result.
        case RULOP_DIVIDE: result /= v; break;
        default: break;
      }
    }
    // An element's operator joins it to the operand after it, so it is kept for the next round and
    // the last one has no effect.
    pending = elm->GetSign();
  }
  return result;
}

double CKadelRulDataVal::GetData() { return GetData(m_elms); }

// Returns 0 with the value stored, or 1 with *out untouched if the read was cut short. A nested
// call does not report the cut itself, as its outermost read will.
int CKadelRulDataVal::ReadData(double* out) {
  const bool outermost = g_evalDepth == 0;
  const double v = GetData();
  if (outermost && g_evalCut) return 1;
  if (out) *out = v;
  return 0;
}

namespace {
// Searches depth first through operands, the values they refer to and nested groups. Event
// variables are compared with the target but their bases are not followed.
int ReadsFrom(const CKadelRulElmList* list, const CKadelRulData* target, std::vector<const CKadelRulData*>& seen) {
  if (!list) return 0;
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelRulElm* elm = list->GetNext(p);
    if (!elm) continue;
    CKadelRulData* r = elm->RulData();
    // The target must not be null: a literal has no RulData and would count as a match.
    if (r == target) return 1;
    if (Is(r, "CKadelRulDataVal") && std::find(seen.begin(), seen.end(), r) == seen.end()) {
      // Noted before descending, so values that refer to each other in a circle end the search,
      // and a value used many times is walked once.
      seen.push_back(r);
      if (ReadsFrom(static_cast<CKadelRulDataVal*>(r)->RulElmList(), target, seen)) return 1;
    }
    if (ReadsFrom(elm->RulElmList(), target, seen)) return 1;
  }
  return 0;
}
}  // namespace

int CKadelRulDataVal::Reads(const CKadelRulElmList* list, const CKadelRulData* target) {
  std::vector<const CKadelRulData*> seen;
  return ReadsFrom(list, target, seen);
}

int CKadelRulDataVal::GetRulElmList(CKadelRulElmList** out) const {
  if (out) *out = m_elms;
  return 1;
}
int CKadelRulDataVal::GetExvNoList(CKadelDataList** out) const {
  if (out) *out = m_exv;
  return 1;
}
int CKadelRulDataVal::GetInvNoList(CKadelDataList** out) const {
  if (out) *out = m_inv;
  return 1;
}

namespace {
// 1 when the event carries the exv mark of some number of the list.
bool AnyMark(CKadelWrkEvnt* e, const CKadelDataList* list) {
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelData* d = list->GetNext(p);
    // Negative numbers are passed over, as they are no valid mark index.
    if (d && d->GetIntData() >= 0 && e->GetExv(d->GetIntData())) return true;
  }
  return false;
}
}  // namespace

// 1 lets the event through, 0 means it carries one of the listed marks. With mark 2 listed and set
// on the event, this gives 0 while GetInv gives 1 for the same list.
int CKadelRulDataVal::GetExv() {
  CKadelWrkEvnt* e = CurrentEvnt();
  if (!RulSet() || !m_exv || !e) return 1;
  return AnyMark(e, m_exv) ? 0 : 1;
}

int CKadelRulDataVal::GetInv() {
  CKadelWrkEvnt* e = CurrentEvnt();
  // Lacking a set, list or current event, or with an empty list, nothing is demanded and the
  // answer is 1. Once numbers are listed, the event must carry at least one of them.
  if (!RulSet() || !m_inv || !e || m_inv->IsEmpty()) return 1;
  return AnyMark(e, m_inv) ? 1 : 0;
}

void CKadelRulDataVal::SetRulElmList(CKadelRulElmList* list) {
  // Takes over ownership of the list. Without this test, passing the current list would delete it
  // and keep a dangling pointer.
  if (list == m_elms) return;
  DeleteRulElmList();
  m_elms = list;
}

void CKadelRulDataVal::SetData(double v) {
  if (!m_elms) NewRulElmList();
  // The whole expression gives way to one literal. As v was computed before the call, a new value
  // may be derived from the variable's own old one.
  ClearRulElmList();
  auto* elm = new CKadelRulElm;
  elm->SetData(v);
  m_elms->AddTail(elm);
}

int CKadelRulDataVal::AddExvNo(int n) {
  // Here 1 means failure and 0 success; without a list the number is not stored.
  if (!m_exv) return 1;
  m_exv->AddTail(new CKadelData(n));
  return 0;
}

int CKadelRulDataVal::AddInvNo(int n) {
  if (!m_inv) return 1;
  m_inv->AddTail(new CKadelData(n));
  return 0;
}

// ==== searched marks ====

int CKadelRulDataSrchd::GetWrkEvnt(CKadelRulElm* elm, CKadelWrkEvnt** out) {
  if (out) *out = nullptr;
  if (!elm || !Is(elm->RulData(), "CKadelRulDataEvnt")) return 1;
  auto* v = static_cast<CKadelRulDataEvnt*>(elm->RulData());
  const int before = v->GetErrInfo();
  CKadelWrkEvnt* e = v->Related(elm->GetDataType(), 1);
  // Looking for a neighbour that may not exist is no rule error, so a flag raised by this lookup
  // alone is taken back. One that was set before stays.
  if (before == 0 && v->GetErrInfo() == 1) v->SetErrInfo(0);
  if (out) *out = e;
  return e ? 0 : 1;
}

int CKadelRulDataSrchd::SetSearchFlag(int v) {
  CKadelRulElmList* list = RulElmList();
  CKadelRulSet* set = RulSet();
  if (!list || !set) return 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = nullptr;
    // Operands that resolve to no event are passed over, and the result is still 0. The mark is
    // filed under the owning set's number.
    if (GetWrkEvnt(list->GetNext(p), &e) == 0 && e) e->SetSearch(set->GetSetNo(), v);
  }
  return 0;
}

// ==== event array ====

void CKadelRulDataAry::ClearRulDataEvntArray() {
  for (int i = 0; i < m_entries.GetSize(); ++i) delete m_entries[i];
  m_entries.RemoveAll();
}

void CKadelRulDataAry::CopyRulDataEvntArray(const CKadelRulDataEvntArray* src) {
  ClearRulDataEvntArray();
  if (!src) return;
  // Sized exactly like the source so that gaps and indexes carry over. The new entries belong to
  // no set and are numbered by position.
  m_entries.SetSize(src->GetSize());
  for (int i = 0; i < src->GetSize(); ++i)
    if (const CKadelRulDataEvnt* s = src->GetAt(i)) {
      auto* e = new CKadelRulDataEvnt(nullptr, static_cast<unsigned long>(i));
      e->CopyFrom(*s);
      m_entries[i] = e;
    }
}

int CKadelRulDataAry::GetDataEvnt(int n, CKadelRulDataEvnt** out) const {
  CKadelRulDataEvnt* e = DataEvntAt(n);
  if (out) *out = e;
  return e ? 1 : 0;
}

CKadelRulDataEvnt* CKadelRulDataAry::DataEvntAt(int n) const {
  return n >= 0 && n < m_entries.GetSize() ? m_entries[n] : nullptr;
}

void CKadelRulDataAry::GetEvntList(CKadelEvntList* list) {
  if (!list) return;
  // Replaces the list's content, whereas CKadelRul::GetRulDataEvntAll appends. Two entries with
  // the same event add it twice.
  list->RemoveAll();
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries[i])
      if (CKadelWrkEvnt* e = m_entries[i]->Evnt(1)) list->AddTail(e);
}

namespace {
// Builds the count followed by the numbers in braces: 12 and 15 give 2{:w12, :w15}, and no numbers
// give 0{}.
CString GroupText(const std::vector<unsigned long>& numbers) {
  CString text;
  text.Format("%d{", static_cast<int>(numbers.size()));
  for (size_t i = 0; i < numbers.size(); ++i) {
    CString item;
    item.Format(i ? ", :w%d" : ":w%d", static_cast<int>(numbers[i]));
    text += item;
  }
  text += "}";
  return text;
}
}  // namespace

CString CKadelRulDataAry::GetData() {
  std::vector<unsigned long> numbers;
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries[i])
      if (CKadelWrkEvnt* e = m_entries[i]->Evnt(1)) numbers.push_back(e->GetEvntNo());
  return GroupText(numbers);
}

// Counts occupied slots, including entries that hold no event, so it can exceed the number shown
// by GetData.
int CKadelRulDataAry::GetCount() const {
  int n = 0;
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries[i]) ++n;
  return n;
}

int CKadelRulDataAry::SetDataEvnt(int n, CKadelWrkEvnt* evnt) {
  if (n < 0) return 0;
  Fit(m_entries, n);
  // A null event frees the slot, while an event that is no note-on leaves an entry in place that
  // refers to nothing.
  if (!evnt) {
    delete m_entries[n];
    m_entries[n] = nullptr;
    return 1;
  }
  if (!m_entries[n]) m_entries[n] = new CKadelRulDataEvnt(nullptr, static_cast<unsigned long>(n));
  m_entries[n]->SetEvnt(evnt);
  return 1;
}

int CKadelRulDataAry::SetDataEvnt(CKadelRulDataEvnt* entry) {
  if (!entry) return 0;
  const int n = static_cast<int>(entry->GetDataNo());
  Fit(m_entries, n);
  // An occupied slot is refused. Ownership passes to the array only when 1 is returned; on 0 the
  // caller still has to dispose of the entry.
  if (m_entries[n]) return 0;
  m_entries[n] = entry;
  return 1;
}

// Empties the entries but keeps them, so pointers to them stay valid and GetCount is unchanged.
// ClearRulDataEvntArray deletes them.
void CKadelRulDataAry::ClearEvnts() {
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries[i]) m_entries[i]->SetEvnt(nullptr);
}

// ==== reserved event numbers ====

void CKadelRulDataVAry::ClearRulDataVEvntArray() {
  for (int i = 0; i < m_entries.GetSize(); ++i) delete m_entries[i];
  m_entries.RemoveAll();
}

void CKadelRulDataVAry::CopyRulDataVEvntArray(const CKadelRulDataVEvntArray* src) {
  ClearRulDataVEvntArray();
  if (!src) return;
  m_entries.SetSize(src->GetSize());
  for (int i = 0; i < src->GetSize(); ++i)
    if (const CKadelRulDataVEvnt* s = src->GetAt(i))
      m_entries[i] = new CKadelRulDataVEvnt(nullptr, static_cast<unsigned long>(i), s->GetEvntNo());
}

// Asks the parent of the container that owns the set, so containers under one parent draw on the
// same counter and do not hand out a number twice. A break in the chain gives the no-number value.
unsigned long CKadelRulDataVAry::GetFreeEvntNo() {
  CKadelRulSet* set = RulSet();
  CKadelRul* rul = set ? set->Rul() : nullptr;
  CKadelRul* parent = rul ? rul->Rul() : nullptr;
  return parent ? parent->GetFreeEvntNo() : KADEL_NO_EVNT_NO;
}

int CKadelRulDataVAry::GetDataEvnt(int n, CKadelRulDataVEvnt** out) const {
  CKadelRulDataVEvnt* e = VEvntAt(n);
  if (out) *out = e;
  return e ? 1 : 0;
}

CKadelRulDataVEvnt* CKadelRulDataVAry::VEvntAt(int n) const {
  return n >= 0 && n < m_entries.GetSize() ? m_entries[n] : nullptr;
}

CString CKadelRulDataVAry::GetData() {
  std::vector<unsigned long> numbers;
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries[i] && m_entries[i]->GetEvntNo() != KADEL_NO_EVNT_NO) numbers.push_back(m_entries[i]->GetEvntNo());
  return GroupText(numbers);
}

int CKadelRulDataVAry::SetDataEvnt(int n, unsigned long evntNo) {
  if (n < 0) return 0;
  Fit(m_entries, n);
  // The no-number value empties the slot, just as a null event does in the event array.
  if (evntNo == KADEL_NO_EVNT_NO) {
    delete m_entries[n];
    m_entries[n] = nullptr;
    return 1;
  }
  if (!m_entries[n]) m_entries[n] = new CKadelRulDataVEvnt(nullptr, static_cast<unsigned long>(n));
  m_entries[n]->SetEvntNo(evntNo);
  return 1;
}

int CKadelRulDataVAry::SetDataEvnt(CKadelRulDataVEvnt* entry) {
  if (!entry) return 0;
  const int n = static_cast<int>(entry->GetDataNo());
  Fit(m_entries, n);
  // Follows the same ownership rule as the event array: refused entries stay with the caller.
  if (m_entries[n]) return 0;
  m_entries[n] = entry;
  return 1;
}

// Reserves count numbers for slots 0 to count - 1: if the next free one is 100, a count of 3
// stores 100, 101 and 102. Higher slots keep what they held, and so does a slot for which no
// number was available.
void CKadelRulDataVAry::SetData(int count) {
  for (int i = 0; i < count; ++i) {
    const unsigned long n = GetFreeEvntNo();
    if (n != KADEL_NO_EVNT_NO) SetDataEvnt(i, n);
  }
}

// ==== exv numbers ====

void CKadelRulDataExv::NewElmList() {
  DeleteElmList();
  m_list = new CKadelDataList;
}
void CKadelRulDataExv::DeleteElmList() {
  zep::kadel::DeleteDataList(m_list);
  m_list = nullptr;
}
void CKadelRulDataExv::ClearElmList() { NewElmList(); }
void CKadelRulDataExv::CopyElmList(const CKadelDataList* src) {
  NewElmList();
  zep::kadel::CopyDataList(src, m_list);
}
int CKadelRulDataExv::GetElmList(CKadelDataList** out) const {
  if (out) *out = m_list;
  return 1;
}

double CKadelRulDataExv::GetData() {
  CKadelWrkEvnt* e = CurrentEvnt();
  if (!RulSet() || !m_list || !e) return 0.0;
  // Gives 1.0 as soon as one listed mark is set on the current event, so the group can be used as
  // a number in expressions.
  return AnyMark(e, m_list) ? 1.0 : 0.0;
}

// Writes v to all listed marks of the current event, while reading needs just one of them.
// Negative numbers are left out.
void CKadelRulDataExv::SetData(int v) {
  CKadelWrkEvnt* e = CurrentEvnt();
  if (!RulSet() || !m_list || !e) return;
  for (POSITION p = m_list->GetHeadPosition(); p;) {
    const CKadelData* d = m_list->GetNext(p);
    if (d && d->GetIntData() >= 0) e->SetExv(d->GetIntData(), v);
  }
}

void CKadelRulDataExv::SetElmList(CKadelDataList* list) {
  // Guards against deleting the list that is being handed in; any other list becomes owned by this
  // object.
  if (list == m_list) return;
  DeleteElmList();
  m_list = list;
}

void CKadelRulDataExv::AddTailElm(int n) {
  if (m_list) m_list->AddTail(new CKadelData(n));
}

// ==== subroutine parameters ====

int CKadelRulDataIn::GetData(CKadelRulData** out) const {
  if (out) *out = m_link;
  return 1;
}

// Ties the parameter to the subroutine's own variable. This overload returns 1 for success, while
// the one taking an element returns 0.
int CKadelRulDataIn::SetData(CKadelRulData* link) {
  m_link = link;
  return 1;
}

// Carries a call argument into the linked variable. The link's class decides what is accepted: 0
// means stored, 1 means the argument does not fit, or the link or argument is missing.
int CKadelRulDataIn::SetData(CKadelRulElm* elm) {
  if (!elm || !m_link) return 1;
  CKadelRulData* r = elm->RulData();
  const unsigned char t = elm->GetDataType();
  const double sign = elm->GetPlus() ? 1.0 : -1.0;
  if (Is(m_link, "CKadelRulDataVal")) {
    bool skip = false;
    // The argument is reduced to a number here, so the subroutine gets its value at the time of
    // the call and not the expression.
    const double v = CKadelRulDataVal::ElmValue(elm, &skip);
    if (skip) return 1;
    static_cast<CKadelRulDataVal*>(m_link)->SetData(v * sign);
    return 0;
  }
  if (Is(m_link, "CKadelRulDataStr")) {
    CString text;
    if (Is(r, "CKadelRulDataStr") && t == RULELM_VALUE) {
      text = static_cast<CKadelRulDataStr*>(r)->GetData();
    } else if (!r && t == RULELM_VALUE) {
      text = elm->GetStrData();
      // A literal without text is treated as a number and written as an integer, cutting off
      // decimals: 2.7 with a minus sign becomes -2.
      if (text.IsEmpty()) {
        bool skip = false;
        const double v = CKadelRulDataVal::ElmValue(elm, &skip) * sign;
        text.Format("%lld", static_cast<long long>(v));
      }
    } else {
      return 1;
    }
    static_cast<CKadelRulDataStr*>(m_link)->SetData(&text);
    return 0;
  }
  if (Is(m_link, "CKadelRulDataEvnt")) {
    // The range test depends on the five relation codes from RULELM_EVNT to RULELM_WRKPRE lying
    // next to each other without other codes between them.
    if (!Is(r, "CKadelRulDataEvnt") || t < RULELM_EVNT || t > RULELM_WRKPRE) return 1;
    // If the relation leads to no note, the parameter is emptied and the call still counts as
    // successful; the failure shows in the error flag.
    static_cast<CKadelRulDataEvnt*>(m_link)->SetEvnt(static_cast<CKadelRulDataEvnt*>(r)->Related(t, 1));
    return 0;
  }
  if (Is(m_link, "CKadelRulDataAry")) {
    if (!Is(r, "CKadelRulDataAry")) return 1;
    static_cast<CKadelRulDataAry*>(m_link)->CopyFrom(*static_cast<CKadelRulDataAry*>(r));
    return 0;
  }
  if (Is(m_link, "CKadelRulDataVAry")) {
    if (!Is(r, "CKadelRulDataVAry")) return 1;
    static_cast<CKadelRulDataVAry*>(m_link)->CopyFrom(*static_cast<CKadelRulDataVAry*>(r));
    return 0;
  }
  return 1;
}

int CKadelRulDataOut::GetData(CKadelRulData** out) const {
  if (out) *out = m_link;
  return 1;
}

int CKadelRulDataOut::SetData(CKadelRulData* link) {
  m_link = link;
  return 1;
}

// The reverse direction: the linked variable is the source and the element names the caller's
// variable to write. The argument therefore has to be a variable of the matching class, and its
// sign plays no part.
int CKadelRulDataOut::SetData(CKadelRulElm* elm) {
  if (!elm || !m_link) return 1;
  CKadelRulData* r = elm->RulData();
  const unsigned char t = elm->GetDataType();
  if (Is(m_link, "CKadelRulDataVal")) {
    if (!Is(r, "CKadelRulDataVal") || t != RULELM_VALUE) return 1;
    // Stores the evaluated number, so the caller's variable keeps no reference to the subroutine's
    // operands.
    static_cast<CKadelRulDataVal*>(r)->SetData(static_cast<CKadelRulDataVal*>(m_link)->GetData());
    return 0;
  }
  if (Is(m_link, "CKadelRulDataStr")) {
    if (!Is(r, "CKadelRulDataStr") || t != RULELM_VALUE) return 1;
    CString text = static_cast<CKadelRulDataStr*>(m_link)->GetData();
    static_cast<CKadelRulDataStr*>(r)->SetData(&text);
    return 0;
  }
  if (Is(m_link, "CKadelRulDataEvnt")) {
    if (!Is(r, "CKadelRulDataEvnt")) return 1;
    // Passes on the resolved event instead of the link, so the caller's variable does not depend
    // on the subroutine's bases. An unresolved source empties it.
    static_cast<CKadelRulDataEvnt*>(r)->SetEvnt(static_cast<CKadelRulDataEvnt*>(m_link)->Evnt(1));
    return 0;
  }
  if (Is(m_link, "CKadelRulDataAry")) {
    if (!Is(r, "CKadelRulDataAry")) return 1;
    static_cast<CKadelRulDataAry*>(r)->CopyFrom(*static_cast<CKadelRulDataAry*>(m_link));
    return 0;
  }
  if (Is(m_link, "CKadelRulDataVAry")) {
    if (!Is(r, "CKadelRulDataVAry")) return 1;
    static_cast<CKadelRulDataVAry*>(r)->CopyFrom(*static_cast<CKadelRulDataVAry*>(m_link));
    return 0;
  }
  return 1;
}
