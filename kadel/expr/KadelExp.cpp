/*
 * Keeps expressions in a tree of root, tracks, blocks and events, and runs them in passes that
 * turn them into work data. A pass enters at the root and is handed down to the blocks, which call
 * each expression in list order. ConvToWrk also notes which expressions take part in the three
 * later passes, and while that plan is valid those passes visit only the noted ones. The root
 * holds an array from expression number to its positions in the tree, filled as expressions are
 * placed in a block. A block can also list expressions borrowed from other blocks, for sorting and
 * copying, and it must not delete those.
 */
#include "kadel/expr/KadelExp.h"

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpTargets.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/work/KadelWrkUtil.h"
#include "kadel/work/ListAccess.h"
#include "kadel/work/RegisteredExp.h"

#include <typeinfo>

namespace et = zep::kadel::exptext;

IMPLEMENT_DYNAMIC(CKadelExp, CObject)
IMPLEMENT_DYNAMIC(CKadelExpTrk, CObject)
IMPLEMENT_DYNAMIC(CKadelExpBlk, CObject)

namespace {
using zep::kadel::At;
using zep::kadel::PosAt;
using zep::kadel::RemoveAt;
using zep::kadel::RemoveFrom;
using zep::kadel::Yield;

// Next and Prev accept a position that has run off the end: a null position gives a null pointer
// instead of a step in the list.
template <class List, class T>
int Next(List& list, POSITION& pos, T** out) {
  return pos ? zep::kadel::Step(list, pos, out, true) : Yield<T>(nullptr, out);
}
template <class List, class T>
int Prev(List& list, POSITION& pos, T** out) {
  return pos ? zep::kadel::Step(list, pos, out, false) : Yield<T>(nullptr, out);
}
template <class List, class T>
int AtIndex(List& list, int index, T** out) {
  return At(list, PosAt(list, index), out);
}

// "TRK:<no>[, ch<ch+1>][, port<port>]".
CString TrkLine(unsigned long no, unsigned long ch, unsigned long port) {
  CString line = CString("TRK:") + et::Num(static_cast<long>(no));
  // Channels are held from 0 and printed from 1, while ports are printed as they are. The values
  // -1 and -2 print no channel, and -1 prints no port. Track 3 with channel 9 and port 0 gives
  // "TRK:3, ch10, port0".
  if (ch != static_cast<unsigned long>(-2) && ch != static_cast<unsigned long>(-1))
    line += ", ch" + et::Num(static_cast<long>(ch + 1));
  if (port != static_cast<unsigned long>(-1)) line += ", port" + et::Num(static_cast<long>(port));
  return line;
}

// Progress of a pass: 51 to 90 in steps of 1, then round again from 50.
class PassProgress {
 public:
  explicit PassProgress(CKadelProcView* view) : m_view(view) {}
  void Step() {
    if (!m_view) return;
    // The value is kept tenfold. The first step makes 510 and shows 51, the fortieth makes 900 and
    // shows 90, and the next goes over the limit and shows 50.
    m_value += 10;
    if (m_value > 900) m_value = 500;
    m_view->SetPos(m_value / 10);
  }

 private:
  CKadelProcView* m_view;
  int m_value = 500;
};
}  // namespace

// ==== block ====

CKadelExpBlk::CKadelExpBlk(CKadelExpTrk* owner, unsigned long blkNo) : m_owner(owner), m_blkNo(blkNo) {}

CKadelExpBlk::~CKadelExpBlk() {
  DeleteEvntList();
  DeleteEvntStrList();
}

void CKadelExpBlk::ClearEvntStrList() { m_texts.RemoveAll(); }

// Asks the expressions themselves for their text and stops at the first error, leaving the lines
// added so far in the list. OutStrList prints the stored texts instead.
int CKadelExpBlk::GetStrList(CStringList& list) {
  list.AddTail(CString("BLK:") + et::Num(static_cast<long>(m_blkNo)));
  for (POSITION p = m_evnts.GetHeadPosition(); p;) {
    CKadelExpEvnt* e = m_evnts.GetNext(p);
    if (!e) continue;
    if (int rc = e->GetStrList(list)) return rc;
  }
  return 0;
}

// The counter is the caller's and goes on from block to block, so the numbers are unique over the
// whole output. An empty text uses no number: with the counter at 4, the texts "a", "" and "b"
// give "e4:a" and "e5:b".
int CKadelExpBlk::OutStrList(unsigned long& counter, CStringList& list) {
  list.AddTail(CString("BLK:") + et::Num(static_cast<long>(m_blkNo)));
  for (POSITION p = m_texts.GetHeadPosition(); p;) {
    const CString& text = m_texts.GetNext(p);
    if (text.IsEmpty()) continue;
    list.AddTail(CString("e") + et::Num(static_cast<long>(counter++)) + ":" + text);
  }
  return 0;
}

int CKadelExpBlk::GetNext(POSITION& pos, CKadelExpEvnt** out) { return Next(m_evnts, pos, out); }
int CKadelExpBlk::GetPrev(POSITION& pos, CKadelExpEvnt** out) { return Prev(m_evnts, pos, out); }
// The pointer starts as null, so the caller gets null when there is nothing left.
CKadelExpEvnt* CKadelExpBlk::GetNextPtr(POSITION& pos) {
  CKadelExpEvnt* e = nullptr;
  GetNext(pos, &e);
  return e;
}
CKadelExpEvnt* CKadelExpBlk::GetPrevPtr(POSITION& pos) {
  CKadelExpEvnt* e = nullptr;
  GetPrev(pos, &e);
  return e;
}
int CKadelExpBlk::Get(int index, CKadelExpEvnt** out) { return AtIndex(m_evnts, index, out); }
int CKadelExpBlk::Get(POSITION& pos, CKadelExpEvnt** out) { return At(m_evnts, pos, out); }
CKadelExpEvnt* CKadelExpBlk::GetPtrByIndex(int index) {
  CKadelExpEvnt* e = nullptr;
  Get(index, &e);
  return e;
}
CKadelExpEvnt* CKadelExpBlk::GetPtrByPos(POSITION pos) {
  CKadelExpEvnt* e = nullptr;
  Get(pos, &e);
  return e;
}

namespace {
// The expression must be told its position first, because SetEvntPos reads it back from the
// expression to build the index record. A null expression is listed all the same but gets no
// record.
POSITION Placed(CKadelExpBlk* blk, CKadelExpEvnt* e, POSITION pos) {
  if (!e) return pos;
  e->SetPosEvnt(pos);
  blk->SetEvntPos(e);
  return pos;
}
}  // namespace

POSITION CKadelExpBlk::AddHead(CKadelExpEvnt* e) {
  Changed();
  return Placed(this, e, m_evnts.AddHead(e));
}
POSITION CKadelExpBlk::AddTail(CKadelExpEvnt* e) {
  Changed();
  return Placed(this, e, m_evnts.AddTail(e));
}
POSITION CKadelExpBlk::InsertAfter(POSITION& pos, CKadelExpEvnt* e) {
  Changed();
  return Placed(this, e, m_evnts.InsertAfter(pos, e));
}
POSITION CKadelExpBlk::InsertBefore(POSITION& pos, CKadelExpEvnt* e) {
  Changed();
  return Placed(this, e, m_evnts.InsertBefore(pos, e));
}

void CKadelExpBlk::Remove(CKadelExpEvnt* e, POSITION start) {
  Changed();
  RemoveFrom(m_evnts, e, start);
  m_borrowed.erase(e);
}

// Takes the entry out of the list without deleting the expression. The borrowed mark is erased
// while the position still leads to the pointer: a mark left behind would keep ClearEvntList from
// deleting a later expression at the same address. The caller's position is set to null because
// its entry is gone.
void CKadelExpBlk::Remove(POSITION& pos) {
  Changed();
  if (!pos) return;
  m_borrowed.erase(m_evnts.GetAt(pos));
  m_evnts.RemoveAt(pos);
  pos = nullptr;
}

// Forgets the expressions without deleting them, unlike ClearEvntList.
void CKadelExpBlk::RemoveAll() {
  Changed();
  m_evnts.RemoveAll();
  m_borrowed.clear();
}

// The caller can change the list through this pointer without Changed being called. HandOut comes
// first for that reason: while m_handedOut is set, RunPass does not declare its plan valid.
int CKadelExpBlk::GetEvntList(CKadelExpEvntList** out) {
  HandOut();
  if (out) *out = &m_evnts;
  return 1;
}

int CKadelExpBlk::GetEvntStrList(CStringList** out) {
  if (out) *out = &m_texts;
  return 1;
}

// Returns 1 when there is something to give and 0 when not. SetEvntPos and GetEvntPos of the root
// work the other way round, with 0 for success.
int CKadelExpBlk::GetOwner(CKadelExpTrk** out) const {
  if (out) *out = m_owner;
  return m_owner ? 1 : 0;
}

int CKadelExpBlk::GetExp(CKadelExp** out) const {
  CKadelExp* exp = GetExpPtr();
  if (out) *out = exp;
  return exp ? 1 : 0;
}

CKadelExp* CKadelExpBlk::GetExpPtr() const { return m_owner ? m_owner->GetOwnerExp() : nullptr; }

int CKadelExpBlk::GetBlkName(CString& name) const {
  name = m_name;
  return 1;
}

// A block outside a tree has no index to enter the expression in. It returns 1 then, and Placed
// ignores that, so such a block can still be filled.
int CKadelExpBlk::SetEvntPos(CKadelExpEvnt* e) {
  CKadelExp* exp = GetExpPtr();
  return exp ? exp->SetEvntPos(e) : 1;
}

void CKadelExpBlk::Clear() {
  ClearEvntList();
  ClearEvntStrList();
}

int CKadelExpBlk::GetWrkBlk(CKadelWrkBlk** out) const {
  if (out) *out = m_wrkBlk;
  return m_wrkBlk ? 1 : 0;
}

// Adds to the texts already there, so a caller who wants an exact copy clears the list first, as
// CopyBlkList does. Empty texts are dropped.
void CKadelExpBlk::CopyEvntStrList(const CStringList* texts) {
  if (!texts) return;
  for (POSITION p = texts->GetHeadPosition(); p;) {
    const CString& t = texts->GetNext(p);
    if (!t.IsEmpty()) m_texts.AddTail(t);
  }
}

void CKadelExpBlk::ClearEvntList() {
  Changed();
  for (POSITION p = m_evnts.GetHeadPosition(); p;) {
    CKadelExpEvnt* e = m_evnts.GetNext(p);
    // A borrowed expression is still listed in the block that owns it, which would be left with a
    // dangling pointer and delete it a second time.
    if (!m_borrowed.count(e)) delete e;
  }
  m_evnts.RemoveAll();
  m_borrowed.clear();
}

void CKadelExpBlk::CopyEvntList(CKadelExpEvntList* src) {
  Changed();
  // A root is required because AddTail enters each copy in its index.
  if (!src || !m_owner || !m_owner->GetOwnerExp()) return;
  for (POSITION p = src->GetHeadPosition(); p;) {
    CKadelExpEvnt* e = src->GetNext(p);
    CKadelExpEvnt* made = nullptr;
    // The copy keeps its number, so that number must still be free in this tree's index. CopyEvnt
    // returns 0 for success; an expression that cannot be copied is left out and the rest go on.
    if (e && CKadelExpUtil::CopyEvnt(e, &made, this, e->GetEvntNo(), nullptr) == 0 && made) AddTail(made);
  }
}

namespace {
// The later passes of the expressions' kinds, asked once per kind: the answer is the kind's
// alone (GetLaterPasses), and a block's expressions are mostly of a few kinds in turn.
class LaterPassesByKind {
 public:
  unsigned Of(const CKadelExpEvnt* e) {
    // typeid gives the dynamic class here, so e must not be null. Comparing addresses is enough:
    // if one class had two type records, it would merely be asked again.
    const std::type_info* kind = &typeid(*e);
    for (const Known& k : m_known)
      if (k.kind == kind) return k.later;
    // The four entries are replaced in turn. After the fourth, m_next returns to 0, so a fifth
    // kind takes the place of the first. Unused entries hold a null kind and match nothing.
    Known& k = m_known[m_next];
    m_next = (m_next + 1) % kKinds;
    k = {kind, e->GetLaterPasses()};
    return k.later;
  }

 private:
  static constexpr int kKinds = 4;
  struct Known {
    const std::type_info* kind = nullptr;
    unsigned later = 0;
  };
  Known m_known[kKinds];
  int m_next = 0;
};

// Inlined into the walks: a pass over thousands of small expressions is mostly this. The
// walk clears the registered expression once it ends (ReportedTo), not after each one.
template <int (CKadelExpEvnt::*kPass)()>
[[gnu::always_inline]] inline int RunOne(CKadelExpEvnt* e, bool keepError) {
  // Registered before the call, so that a failure reported from inside the pass is tied to this
  // expression.
  zep::kadel::g_registeredExp = e;
  const int rc = (e->*kPass)();
  // A zero result is not stored, so a pass that succeeds does not wipe out the error of an earlier
  // one.
  if (keepError && rc) e->SetError(rc);
  return rc;
}

// No expression stays registered for failure reports once a walk is over.
struct ReportedTo {
  // Deleting the copy constructor takes away the implicit default one, so it is asked for here.
  // The destructor clears the registration on every way out of a walk, also when an exception
  // leaves it.
  ReportedTo() = default;
  ReportedTo(const ReportedTo&) = delete;
  ~ReportedTo() { zep::kadel::g_registeredExp = nullptr; }
};
}  // namespace

// Every expression in list order. The first pass also notes which expressions the later
// passes need, so those walk only their own.
template <CKadelExpBlk::Pass kPass>
int CKadelExpBlk::RunPass(bool keepError) {
  // A pointer to a virtual member is no constant expression, so this is an ordinary test that
  // the optimiser folds.
  const bool first = kPass == &CKadelExpEvnt::ConvToWrk;
  // The old plan goes before the first pass collects a new one. When a later pass falls back on
  // this function, the plan is left untouched.
  if (first)
    for (auto& run : m_plan.runs) run.clear();
  int result = 0, steps = 0;
  PassProgress progress(m_view);
  LaterPassesByKind kinds;
  ReportedTo reported;
  for (POSITION p = m_evnts.GetHeadPosition(); p;) {
    CKadelExpEvnt* e = m_evnts.GetNext(p);
    if (!e) continue;
    // An error does not stop the walk. The block returns the last nonzero code, and zero only if
    // all expressions gave zero.
    if (const int rc = RunOne<kPass>(e, keepError)) result = rc;
    // Bit 0 stands for ConvToWrkCombine, bit 1 for ConvToWrk2 and bit 2 for ConvToWrk3. A value of
    // 5 enters the expression in runs[0] and runs[2]. The step stored with it is its place among
    // the expressions that are not null.
    if (first) {
      if (const unsigned later = kinds.Of(e))
        for (int n = 0; n < 3; ++n)
          if (later & (1u << n)) m_plan.runs[n].emplace_back(steps, e);
    }
    progress.Step();
    ++steps;
  }
  if (first) {
    m_plan.valid = !m_handedOut;
    m_plan.steps = steps;
  }
  return result;
}

// The plan holds bare pointers into the list, which is why each method here that alters the list
// calls Changed first. Without a valid plan, the whole list is walked.
template <CKadelExpBlk::Pass kPass>
int CKadelExpBlk::RunPlanned(int later, bool keepError) {
  if (!m_plan.valid) return RunPass<kPass>(keepError);
  // The others would do nothing; the progress still moves once for each expression.
  int result = 0, done = 0;
  PassProgress progress(m_view);
  ReportedTo reported;
  // With entries at steps 2 and 5 out of 7, the progress moves twice, the first expression runs
  // and moves it once more, steps 3 and 4 are made up, the second runs, and the loop after this
  // one adds the last. That makes 7 moves, as in a full walk.
  for (const auto& [step, e] : m_plan.runs[later]) {
    // Without a view the steps would show nothing, so the catching up is skipped.
    if (m_view)
      for (; done < step; ++done) progress.Step();
    if (const int rc = RunOne<kPass>(e, keepError)) result = rc;
    progress.Step();
    done = step + 1;
  }
  if (m_view)
    for (; done < m_plan.steps; ++done) progress.Step();
  return result;
}

// The first two passes store an error in the expression as well. ConvToWrk2 and ConvToWrk3 report
// theirs through the return value alone. The index 0 to 2 must match the bit tested in RunPass.
int CKadelExpBlk::ConvToWrk() { return RunPass<&CKadelExpEvnt::ConvToWrk>(true); }
int CKadelExpBlk::ConvToWrkCombine() { return RunPlanned<&CKadelExpEvnt::ConvToWrkCombine>(0, true); }
int CKadelExpBlk::ConvToWrk2() { return RunPlanned<&CKadelExpEvnt::ConvToWrk2>(1, false); }
int CKadelExpBlk::ConvToWrk3() { return RunPlanned<&CKadelExpEvnt::ConvToWrk3>(2, false); }

int CKadelExpBlk::PasnExp(CKadelPasn* pasn) {
  // Needs the work block to be set already, as the new data entry is built around it.
  if (!m_wrkBlk || !pasn) return 1;
  auto* data = new CKadelPasnData(pasn);
  data->AddTail(m_wrkBlk);
  pasn->AddTail(data);
  // All expressions of the block share this one data object, the borrowed ones included.
  for (POSITION p = m_evnts.GetHeadPosition(); p;)
    if (CKadelExpEvnt* e = m_evnts.GetNext(p)) e->SetPasnData(data);
  return 0;
}

// Does not go through Placed: the expression's own position and its record in the index keep
// pointing to the block that owns it.
void CKadelExpBlk::AddBorrowed(CKadelExpEvnt* e) {
  Changed();
  m_evnts.AddTail(e);
  if (e) m_borrowed.insert(e);
}

// Lends the expressions rather than copying them, so this block must outlive their stay in the
// target. The result is 1 in any case, which is no error; the track ignores it.
int CKadelExpBlk::CopyExp(CKadelExpBlk* target) {
  if (target)
    for (POSITION p = m_evnts.GetHeadPosition(); p;) target->AddBorrowed(m_evnts.GetNext(p));
  return 1;
}

void CKadelExpBlk::ReportUnsorted(CKadelExpEvnt* e) {
  e->DispErrMsg(et::kSortFailed, et::kSortUnlisted, et::kSortWhere,
                CString(et::kEvntNoIs) + et::Num(static_cast<long>(e->GetEvntNo())));
  e->SetErrKind(0);
}

// Sorts by class name in the sequence of the order list. Within one class the old sequence is
// kept: with the order B, A the list A1, B1, A2 becomes B1, A1, A2. An empty order leaves the list
// as it is.
int CKadelExpBlk::SortExp(CStringList& order) {
  Changed();
  if (order.IsEmpty() || m_evnts.IsEmpty()) return 0;
  CKadelExpEvntList sorted;
  for (POSITION op = order.GetHeadPosition(); op;) {
    const CString& name = order.GetNext(op);
    for (POSITION p = m_evnts.GetHeadPosition(); p;) {
      // The position is saved before GetNext moves on, so removing this entry leaves the walk's
      // own position valid.
      POSITION at = p;
      CKadelExpEvnt* e = m_evnts.GetNext(p);
      if (e && e->GetClassName() == name) {
        sorted.AddTail(e);
        m_evnts.RemoveAt(at);
      }
    }
  }
  // What remains has a class the order does not name. It is reported and put at the end, so no
  // expression is lost by sorting.
  for (POSITION p = m_evnts.GetHeadPosition(); p;) {
    CKadelExpEvnt* e = m_evnts.GetNext(p);
    if (e) ReportUnsorted(e);
    sorted.AddTail(e);
  }
  m_evnts.RemoveAll();
  for (POSITION p = sorted.GetHeadPosition(); p;) {
    CKadelExpEvnt* e = sorted.GetNext(p);
    POSITION at = m_evnts.AddTail(e);
    // Rebuilding the list made the old positions invalid. Expressions owned by this block get
    // their new one, whereas a borrowed one must keep its position in its own block.
    if (e && !m_borrowed.count(e) && e->GetOwnerBlk() == this) e->SetPosEvnt(at);
  }
  return 0;
}

// Takes the borrowed expressions out of the list and leaves the block's own in place. Nothing is
// deleted.
void CKadelExpBlk::DropBorrowed() {
  Changed();
  for (POSITION p = m_evnts.GetHeadPosition(); p;) {
    POSITION at = p;
    if (m_borrowed.count(m_evnts.GetNext(p))) m_evnts.RemoveAt(at);
  }
  m_borrowed.clear();
}

// A copy for the intermediate work data, appended; an expression this block owned itself goes
// once its copy is made.
int CKadelExpBlk::Copy(CKadelExpEvnt* e, CKadelWrk* midWrk) {
  Changed();
  CKadelExpEvnt* made = nullptr;
  const int rc = CKadelExpUtil::CopyEvnt(e, &made, this, e ? e->GetEvntNo() : 0, midWrk);
  // Appended to the list directly, not through AddTail, so the copy is not entered in the root's
  // index, where its number may already be taken.
  if (rc == 0 && made) m_evnts.AddTail(made);
  // The caller must have taken e off m_evnts beforehand, as SortExp and ReLinkExp do by moving the
  // list into pending. A borrowed one stays alive for its owner.
  if (e && !m_borrowed.count(e)) delete e;
  return rc;
}

// Sorts like the version without work data, but leaves copies made for midWrk in the list instead
// of the expressions themselves. Without midWrk it drops the borrowed expressions and returns 1.
int CKadelExpBlk::SortExp(CStringList& order, CKadelWrk* midWrk) {
  Changed();
  if (!midWrk) {
    DropBorrowed();
    return 1;
  }
  if (m_evnts.IsEmpty()) return 0;
  // The entries move to a second list because Copy appends to m_evnts: a walk over that same list
  // would come upon its own copies.
  CKadelExpEvntList pending;
  for (POSITION p = m_evnts.GetHeadPosition(); p;) pending.AddTail(m_evnts.GetNext(p));
  m_evnts.RemoveAll();
  for (POSITION op = order.GetHeadPosition(); op;) {
    const CString& name = order.GetNext(op);
    for (POSITION p = pending.GetHeadPosition(); p;) {
      POSITION at = p;
      CKadelExpEvnt* e = pending.GetNext(p);
      if (e && e->GetClassName() == name) {
        Copy(e, midWrk);
        pending.RemoveAt(at);
      }
    }
  }
  for (POSITION p = pending.GetHeadPosition(); p;) {
    CKadelExpEvnt* e = pending.GetNext(p);
    if (e) ReportUnsorted(e);
    Copy(e, midWrk);
  }
  // The marks must last until here, since Copy uses them to decide what to delete. Afterwards the
  // list holds the copies, which belong to this block.
  m_borrowed.clear();
  return 0;
}

// Replaces the expressions with copies for midWrk as SortExp does, but keeps their sequence.
int CKadelExpBlk::ReLinkExp(CKadelWrk* midWrk) {
  Changed();
  if (!midWrk) {
    DropBorrowed();
    return 1;
  }
  CKadelExpEvntList pending;
  for (POSITION p = m_evnts.GetHeadPosition(); p;) pending.AddTail(m_evnts.GetNext(p));
  m_evnts.RemoveAll();
  for (POSITION p = pending.GetHeadPosition(); p;) Copy(pending.GetNext(p), midWrk);
  m_borrowed.clear();
  return 0;
}

// ==== track ====

CKadelExpTrk::CKadelExpTrk(CKadelExp* owner, unsigned long trkNo, unsigned long ch, unsigned long port)
    : m_owner(owner), m_trkNo(trkNo), m_ch(ch), m_port(port) {}

CKadelExpTrk::~CKadelExpTrk() { DeleteBlkList(); }

void CKadelExpTrk::ClearEvntStrList() {
  for (POSITION p = m_blks.GetHeadPosition(); p;)
    if (CKadelExpBlk* b = m_blks.GetNext(p)) b->ClearEvntStrList();
}

int CKadelExpTrk::GetStrList(CStringList& list) {
  list.AddTail(TrkLine(m_trkNo, m_ch, m_port));
  for (POSITION p = m_blks.GetHeadPosition(); p;) {
    CKadelExpBlk* b = m_blks.GetNext(p);
    if (!b) continue;
    if (int rc = b->GetStrList(list)) return rc;
  }
  return 0;
}

int CKadelExpTrk::OutStrList(unsigned long& counter, CStringList& list) {
  list.AddTail(TrkLine(m_trkNo, m_ch, m_port));
  for (POSITION p = m_blks.GetHeadPosition(); p;) {
    CKadelExpBlk* b = m_blks.GetNext(p);
    if (!b) continue;
    if (int rc = b->OutStrList(counter, list)) return rc;
  }
  return 0;
}

int CKadelExpTrk::GetNext(POSITION& pos, CKadelExpBlk** out) { return Next(m_blks, pos, out); }
int CKadelExpTrk::GetPrev(POSITION& pos, CKadelExpBlk** out) { return Prev(m_blks, pos, out); }
CKadelExpBlk* CKadelExpTrk::GetNextPtr(POSITION& pos) {
  CKadelExpBlk* b = nullptr;
  GetNext(pos, &b);
  return b;
}
CKadelExpBlk* CKadelExpTrk::GetPrevPtr(POSITION& pos) {
  CKadelExpBlk* b = nullptr;
  GetPrev(pos, &b);
  return b;
}
// The type of the argument decides what it means: an unsigned long is a block number, an int is a
// place in the list. A plain literal such as 0 is taken as a place.
int CKadelExpTrk::Get(unsigned long blkNo, CKadelExpBlk** out) {
  CKadelExpBlk* b = GetPtrByNo(blkNo);
  if (out) *out = b;
  return b ? 1 : 0;
}
int CKadelExpTrk::Get(int index, CKadelExpBlk** out) { return AtIndex(m_blks, index, out); }
int CKadelExpTrk::Get(POSITION& pos, CKadelExpBlk** out) { return At(m_blks, pos, out); }
// Searches from the head, so of two blocks with the same number the first is found.
CKadelExpBlk* CKadelExpTrk::GetPtrByNo(unsigned long blkNo) {
  for (POSITION p = m_blks.GetHeadPosition(); p;) {
    CKadelExpBlk* b = m_blks.GetNext(p);
    if (b && b->GetBlkNo() == blkNo) return b;
  }
  return nullptr;
}
CKadelExpBlk* CKadelExpTrk::GetPtrByIndex(int index) {
  CKadelExpBlk* b = nullptr;
  Get(index, &b);
  return b;
}
CKadelExpBlk* CKadelExpTrk::GetPtrByPos(POSITION pos) {
  CKadelExpBlk* b = nullptr;
  Get(pos, &b);
  return b;
}

namespace {
// Blocks have no index, so storing the position in the block is enough. It has to be set before
// expressions are added, because their records include it.
template <class T>
POSITION PlacedBlk(T* b, POSITION pos) {
  if (b) b->SetPosBlk(pos);
  return pos;
}
}  // namespace

POSITION CKadelExpTrk::AddHead(CKadelExpBlk* b) { return PlacedBlk(b, m_blks.AddHead(b)); }
POSITION CKadelExpTrk::AddTail(CKadelExpBlk* b) { return PlacedBlk(b, m_blks.AddTail(b)); }
POSITION CKadelExpTrk::InsertAfter(POSITION& pos, CKadelExpBlk* b) { return PlacedBlk(b, m_blks.InsertAfter(pos, b)); }
POSITION CKadelExpTrk::InsertBefore(POSITION& pos, CKadelExpBlk* b) {
  return PlacedBlk(b, m_blks.InsertBefore(pos, b));
}
void CKadelExpTrk::Remove(CKadelExpBlk* b, POSITION start) { RemoveFrom(m_blks, b, start); }
void CKadelExpTrk::Remove(POSITION& pos) { RemoveAt(m_blks, pos); }

int CKadelExpTrk::GetBlkList(CKadelExpBlkList** out) {
  if (out) *out = &m_blks;
  return 1;
}

int CKadelExpTrk::GetOwner(CKadelExp** out) const {
  if (out) *out = m_owner;
  return m_owner ? 1 : 0;
}

int CKadelExpTrk::GetTrkName(CString& name) const {
  name = m_name;
  return 1;
}

unsigned long CKadelExpTrk::GetEvntNum() const {
  unsigned long n = 0;
  for (POSITION p = m_blks.GetHeadPosition(); p;)
    if (CKadelExpBlk* b = m_blks.GetNext(p)) n += b->GetEvntNum();
  return n;
}

int CKadelExpTrk::GetWrkTrk(CKadelWrkTrk** out) const {
  if (out) *out = m_wrkTrk;
  return m_wrkTrk ? 1 : 0;
}

namespace {
// Skips null children and goes on after an error, returning the last nonzero code. The track and
// the root both pass their calls down through it.
template <class List, class F>
int Each(List& list, F f) {
  int result = 0;
  for (POSITION p = list.GetHeadPosition(); p;)
    if (auto* child = list.GetNext(p))
      if (int rc = f(child)) result = rc;
  return result;
}
}  // namespace

int CKadelExpTrk::ConvToWrk() { return Each(m_blks, [](CKadelExpBlk* b) { return b->ConvToWrk(); }); }
int CKadelExpTrk::ConvToWrkCombine() { return Each(m_blks, [](CKadelExpBlk* b) { return b->ConvToWrkCombine(); }); }
int CKadelExpTrk::ConvToWrk2() { return Each(m_blks, [](CKadelExpBlk* b) { return b->ConvToWrk2(); }); }
int CKadelExpTrk::ConvToWrk3() { return Each(m_blks, [](CKadelExpBlk* b) { return b->ConvToWrk3(); }); }
int CKadelExpTrk::PasnExp(CKadelPasn* pasn) {
  Each(m_blks, [pasn](CKadelExpBlk* b) { return b->PasnExp(pasn); });
  return 0;
}
// The code from Each is dropped, since a block's CopyExp answers 1 even when it has done its work.
int CKadelExpTrk::CopyExp(CKadelExpBlk* target) {
  Each(m_blks, [target](CKadelExpBlk* b) { return b->CopyExp(target); });
  return 0;
}
int CKadelExpTrk::SortExp(CStringList& order) {
  Each(m_blks, [&order](CKadelExpBlk* b) { return b->SortExp(order); });
  return 0;
}

void CKadelExpTrk::ClearBlkList() {
  zep::kadel::DeleteAll(m_blks);
}

void CKadelExpTrk::CopyBlkList(CKadelExpBlkList* src) {
  if (!src) return;
  for (POSITION p = src->GetHeadPosition(); p;) {
    CKadelExpBlk* sb = src->GetNext(p);
    if (!sb) continue;
    auto* b = new CKadelExpBlk(this, sb->GetBlkNo());
    // The block joins the track before its content is copied. CopyEvntList enters each expression
    // in the index together with the block's position, which must be known by then.
    POSITION at = AddTail(b);
    b->SetBlkName(*sb->GetBlkNamePtr());
    b->Clear();
    b->CopyEvntList(sb->GetEvntListPtr());
    b->CopyEvntStrList(sb->GetEvntStrListPtr());
    b->SetPosBlk(at);
  }
}

// ==== root ====

CKadelExp::CKadelExp() { m_index.SetSize(2); }

CKadelExp::~CKadelExp() {
  DeleteTrkList();
  DeleteEvntPosArray();
}

void CKadelExp::ClearEvntStrList() {
  for (POSITION p = m_trks.GetHeadPosition(); p;)
    if (CKadelExpTrk* t = m_trks.GetNext(p)) t->ClearEvntStrList();
}

int CKadelExp::GetStrList(CStringList& list) {
  for (POSITION p = m_trks.GetHeadPosition(); p;) {
    CKadelExpTrk* t = m_trks.GetNext(p);
    if (!t) continue;
    if (int rc = t->GetStrList(list)) return rc;
  }
  return 0;
}

int CKadelExp::OutStrList(CStringList& list) {
  // Numbering starts at 0 once for the whole tree and is passed down by reference.
  unsigned long counter = 0;
  for (POSITION p = m_trks.GetHeadPosition(); p;) {
    CKadelExpTrk* t = m_trks.GetNext(p);
    if (!t) continue;
    if (int rc = t->OutStrList(counter, list)) return rc;
  }
  return 0;
}

int CKadelExp::GetNext(POSITION& pos, CKadelExpTrk** out) { return Next(m_trks, pos, out); }
int CKadelExp::GetPrev(POSITION& pos, CKadelExpTrk** out) { return Prev(m_trks, pos, out); }
CKadelExpTrk* CKadelExp::GetNextPtr(POSITION& pos) {
  CKadelExpTrk* t = nullptr;
  GetNext(pos, &t);
  return t;
}
CKadelExpTrk* CKadelExp::GetPrevPtr(POSITION& pos) {
  CKadelExpTrk* t = nullptr;
  GetPrev(pos, &t);
  return t;
}
int CKadelExp::Get(unsigned long trkNo, CKadelExpTrk** out) {
  CKadelExpTrk* t = GetPtrByNo(trkNo);
  if (out) *out = t;
  return t ? 1 : 0;
}
int CKadelExp::Get(int index, CKadelExpTrk** out) { return AtIndex(m_trks, index, out); }
int CKadelExp::Get(POSITION& pos, CKadelExpTrk** out) { return At(m_trks, pos, out); }
CKadelExpTrk* CKadelExp::GetPtrByNo(unsigned long trkNo) {
  for (POSITION p = m_trks.GetHeadPosition(); p;) {
    CKadelExpTrk* t = m_trks.GetNext(p);
    if (t && t->GetTrkNo() == trkNo) return t;
  }
  return nullptr;
}
CKadelExpTrk* CKadelExp::GetPtrByIndex(int index) {
  CKadelExpTrk* t = nullptr;
  Get(index, &t);
  return t;
}
CKadelExpTrk* CKadelExp::GetPtrByPos(POSITION pos) {
  CKadelExpTrk* t = nullptr;
  Get(pos, &t);
  return t;
}
// Returns 0 for an index without a track, which looks the same as a track numbered 0.
unsigned long CKadelExp::GetTrkNo(int index) {
  CKadelExpTrk* t = GetPtrByIndex(index);
  return t ? t->GetTrkNo() : 0;
}
unsigned long CKadelExp::GetBlkNo(int trkIndex, int blkIndex) {
  CKadelExpTrk* t = GetPtrByIndex(trkIndex);
  CKadelExpBlk* b = t ? t->GetPtrByIndex(blkIndex) : nullptr;
  return b ? b->GetBlkNo() : 0;
}

namespace {
POSITION PlacedTrk(CKadelExpTrk* t, POSITION pos) {
  if (t) t->SetPosTrk(pos);
  return pos;
}
}  // namespace

POSITION CKadelExp::AddHead(CKadelExpTrk* t) { return PlacedTrk(t, m_trks.AddHead(t)); }
POSITION CKadelExp::AddTail(CKadelExpTrk* t) { return PlacedTrk(t, m_trks.AddTail(t)); }
POSITION CKadelExp::InsertAfter(POSITION& pos, CKadelExpTrk* t) { return PlacedTrk(t, m_trks.InsertAfter(pos, t)); }
POSITION CKadelExp::InsertBefore(POSITION& pos, CKadelExpTrk* t) { return PlacedTrk(t, m_trks.InsertBefore(pos, t)); }
void CKadelExp::Remove(CKadelExpTrk* t, POSITION start) { RemoveFrom(m_trks, t, start); }
void CKadelExp::Remove(POSITION& pos) { RemoveAt(m_trks, pos); }

int CKadelExp::GetTrkList(CKadelExpTrkList** out) {
  if (out) *out = &m_trks;
  return 1;
}

int CKadelExp::SetEvntPos(CKadelExpEvnt* e) {
  if (!e) return 1;
  const unsigned long n = e->GetEvntNo();
  POSITION trk = nullptr, blk = nullptr, evnt = nullptr;
  e->GetPos(&trk, &blk, &evnt);
  auto* record = new CKadelPos(trk, blk, evnt);
  const auto size = static_cast<unsigned long>(m_index.GetSize());
  // Grows in twos, just far enough to hold index n. From size 2, n = 2 gives 2 + 2 * (2 / 2) = 4
  // and n = 5 gives 2 + 2 * (5 / 2) = 6. From size 0, n = 0 gives 2.
  if (size < n + 1) m_index.SetSize(static_cast<int>(size + 2 * ((n + 2 - size) / 2)));
  // The first record for a number stays. A second expression with that number is reported, its
  // record is freed and 1 is returned. The test relies on unused entries being null.
  if (!m_index[static_cast<int>(n)]) {
    m_index[static_cast<int>(n)] = record;
    return 0;
  }
  e->DispErrMsg(et::kIndexFailed, et::kIndexTwice, et::kIndexWhere,
                CString(et::kEvntNoIs) + et::Num(static_cast<long>(n)));
  delete record;
  return 1;
}

// Both must go together: the index records hold positions in the lists that ClearTrkList frees.
void CKadelExp::Clear() {
  ClearTrkList();
  ClearEvntPosArray();
}

// Counts afresh on each call and keeps the result in m_evntNum.
unsigned long CKadelExp::GetEvntNum() {
  unsigned long n = 0;
  for (POSITION p = m_trks.GetHeadPosition(); p;)
    if (CKadelExpTrk* t = m_trks.GetNext(p)) n += t->GetEvntNum();
  m_evntNum = n;
  return n;
}

int CKadelExp::GetEvntPosArray(CKadelExpPosArray** out) {
  if (out) *out = &m_index;
  return 1;
}

// The record handed out still belongs to the index and lasts until DeleteEvntPos or a clear. On
// failure the result is 1 and out is not written.
int CKadelExp::GetEvntPos(CKadelExpEvnt* e, CKadelPos** out) {
  if (!e || e->GetEvntNo() >= static_cast<unsigned long>(m_index.GetSize())) return 1;
  CKadelPos* record = m_index[static_cast<int>(e->GetEvntNo())];
  if (!record) return 1;
  if (out) *out = record;
  return 0;
}

int CKadelExp::DeleteEvntPos(CKadelExpEvnt* e) {
  if (!e || e->GetEvntNo() >= static_cast<unsigned long>(m_index.GetSize())) return 1;
  // A reference to the array entry, so that setting it to null below frees the number for
  // SetEvntPos. The array keeps its size, and the other numbers stay where they are.
  CKadelPos*& record = m_index[static_cast<int>(e->GetEvntNo())];
  if (!record) return 1;
  delete record;
  record = nullptr;
  return 0;
}

int CKadelExp::GetEvntInEvntPosArray(unsigned long no, CKadelExpEvnt** out) {
  CKadelExpEvnt* e = GetEvntPtrInEvntPosArray(no);
  if (out) *out = e;
  return e ? 1 : 0;
}

CKadelExpEvnt* CKadelExp::GetEvntPtrInEvntPosArray(unsigned long no) {
  if (no >= static_cast<unsigned long>(m_index.GetSize())) return nullptr;
  CKadelPos* record = m_index[static_cast<int>(no)];
  if (!record) return nullptr;
  // A position has meaning only in the list it came from, so the way leads from track to block to
  // expression. If a position is null or a level yields nothing, the result is null.
  POSITION tp = record->GetTrk(), bp = record->GetBlk(), ep = record->GetEvnt();
  CKadelExpTrk* t = tp ? GetPtrByPos(tp) : nullptr;
  CKadelExpBlk* b = t && bp ? t->GetPtrByPos(bp) : nullptr;
  return b && ep ? b->GetPtrByPos(ep) : nullptr;
}

int CKadelExp::ConvToWrk() { return Each(m_trks, [](CKadelExpTrk* t) { return t->ConvToWrk(); }); }
int CKadelExp::ConvToWrkCombine() { return Each(m_trks, [](CKadelExpTrk* t) { return t->ConvToWrkCombine(); }); }
int CKadelExp::ConvToWrk2() { return Each(m_trks, [](CKadelExpTrk* t) { return t->ConvToWrk2(); }); }
int CKadelExp::ConvToWrk3() { return Each(m_trks, [](CKadelExpTrk* t) { return t->ConvToWrk3(); }); }
int CKadelExp::PasnExp(CKadelPasn* pasn) {
  Each(m_trks, [pasn](CKadelExpTrk* t) { return t->PasnExp(pasn); });
  return 0;
}
int CKadelExp::CopyExp(CKadelExpBlk* target) {
  Each(m_trks, [target](CKadelExpTrk* t) { return t->CopyExp(target); });
  return 0;
}
int CKadelExp::SortExp(CStringList& order) {
  Each(m_trks, [&order](CKadelExpTrk* t) { return t->SortExp(order); });
  return 0;
}

// Leaves the array at size 0, so lookups find no number until SetEvntPos makes it grow again.
void CKadelExp::ClearEvntPosArray() {
  for (int i = 0; i < m_index.GetSize(); ++i) {
    delete m_index[i];
    m_index[i] = nullptr;
  }
  m_index.RemoveAll();
}

void CKadelExp::ClearTrkList() {
  zep::kadel::DeleteAll(m_trks);
  m_evntNum = 0;
}

void CKadelExp::CopyTrkList(CKadelExpTrkList* src) {
  if (!src) return;
  for (POSITION p = src->GetHeadPosition(); p;) {
    CKadelExpTrk* st = src->GetNext(p);
    if (!st) continue;
    auto* t = new CKadelExpTrk(this, st->GetTrkNo(), st->GetCh(), st->GetPort());
    // As with blocks, the track is placed before its content is copied, so that the index records
    // made on the way down contain its position.
    POSITION at = AddTail(t);
    t->SetTrkName(*st->GetTrkNamePtr());
    t->ClearBlkList();
    t->CopyBlkList(st->GetBlkListPtr());
    t->SetPosTrk(at);
  }
}
