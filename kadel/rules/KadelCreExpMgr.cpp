/*
 * Turns rule sets into expression texts in three stages: a search records a probability and
 * candidate texts on note-ons, a weighted random draw marks some of them, and an output pass
 * copies the texts of the marked notes into expression blocks. The stages share no return data;
 * they communicate through per-event entries indexed by the set number, so a set needs a
 * non-negative number and its stages must run in that order. Create drives the whole run after
 * clearing earlier results. A nonzero result from a search, draw or output step ends the run at
 * once.
 */
#include "kadel/rules/KadelCreExpMgr.h"

#include "kadel/expr/KadelExpUtil.h"
#include "kadel/shell/KadelUtil.h"

namespace {
// The mask drops the channel bits, so 0x93 on channel 4 tests as 0x90. Null gives false, which
// lets callers pass list entries unchecked. The velocity is not looked at.
bool IsNoteOn(const CKadelWrkEvnt* e) { return e && (e->GetStatus() & 0xF0) == 0x90; }

// Visits the note-ons of one block until f returns nonzero, and passes that value on. A block
// without notes gives 0, unlike an empty track in EachBlk.
template <class F>
int ForNotes(CKadelWrkBlk* blk, bool forward, F f) {
  CKadelEvntList* list = blk->GetEvntList();
  for (POSITION p = forward ? list->GetHeadPosition() : list->GetTailPosition(); p;) {
    CKadelWrkEvnt* e = forward ? list->GetNext(p) : list->GetPrev(p);
    if (!IsNoteOn(e)) continue;
    if (int rc = f(e)) return rc;
  }
  return 0;
}
}  // namespace

// Over every block of every track; 1 for no tracks or a track without blocks.
template <class F>
int CKadelCreExpMgr::EachBlk(F f) {
  // The result starts at 1 and is reset to 1 for each track, so only a block that was really
  // visited can turn it into 0. An empty track therefore ends the walk, and later tracks are not
  // reached.
  int result = 1;
  for (POSITION tp = m_wrk->GetHeadPos(); tp;) {
    CKadelWrkTrk* trk = m_wrk->GetNext(tp);
    if (!trk) continue;
    result = 1;
    for (POSITION bp = trk->GetHeadPos(); bp;) {
      CKadelWrkBlk* blk = trk->GetNext(bp);
      if (!blk) continue;
      result = f(blk);
      if (result) return result;
    }
    if (result) return result;
  }
  return result;
}

// Walks the event position table of m_wrk in either direction, taking one event per position and
// skipping those that are not note-ons. A negative index ends the loop. A missing table counts as
// success with nothing visited.
template <class F>
int CKadelCreExpMgr::EachPosition(bool forward, F f) {
  const CKadelEvntPosTable* array = m_wrk->GetEvntPosArray();
  if (!array) return 0;
  for (int k = forward ? array->Next(0) : array->Prev(array->GetSize() - 1); k >= 0;
       k = forward ? array->Next(k + 1) : array->Prev(k - 1)) {
    CKadelWrkEvnt* e = nullptr;
    m_wrk->GetEvntInEvntPosArray(static_cast<DWORD>(k), &e);
    if (!IsNoteOn(e)) continue;
    if (int rc = f(e)) return rc;
  }
  return 0;
}

int CKadelCreExpMgr::OutExpStrList(CStringList& out) {
  if (!m_exp) return 1;
  out.RemoveAll();
  return m_exp->OutStrList(out);
}

// All three parts are cleared even if an earlier one fails, because the results are collected
// before they are combined. Without a rule object the result is 1.
int CKadelCreExpMgr::Clear() {
  const int a = ClearWrk(1);
  const int b = ClearExp();
  const int c = ClearRul();
  return a || b || c ? 1 : 0;
}

int CKadelCreExpMgr::ClearWrk(int flag) {
  if (!m_wrk) return 0;
  int result = 0;
  for (POSITION p = m_wrk->GetHeadPos(); p;)
    if (int rc = ClearWrkTrk(m_wrk->GetNext(p), flag)) result = rc;
  return result;
}

// Empties the text lists but leaves the tracks and blocks in place, so later stages can still find
// them by number.
int CKadelCreExpMgr::ClearExp() {
  if (!m_exp) return 0;
  for (POSITION p = m_exp->GetHeadPos(); p;) ClearExpTrk(m_exp->GetNextPtr(p));
  return 0;
}

int CKadelCreExpMgr::ClearRul() {
  if (!m_rul) return 1;
  m_rul->ClearGlobalArray();
  m_rul->ClearRulDataEvntArray();
  return 0;
}

void CKadelCreExpMgr::Get(CKadelWrk** wrk, CKadelExp** exp, CKadelRul** rul, CKadelTimeInfo** info) const {
  if (wrk) *wrk = m_wrk;
  if (exp) *exp = m_exp;
  if (rul) *rul = m_rul;
  if (info) *info = m_info;
}

// Null for the first three arguments keeps the current object, but the time info is always
// replaced, even by null. It is also handed to the rule object, which SetTimeInfo does not do.
void CKadelCreExpMgr::Set(CKadelWrk* wrk, CKadelExp* exp, CKadelRul* rul, CKadelTimeInfo* info) {
  if (wrk) m_wrk = wrk;
  if (exp) m_exp = exp;
  if (rul) m_rul = rul;
  m_info = info;
  if (m_rul) m_rul->SetTimeInfo(info);
}

// Goes from the event up to its block and track, then looks up the expression block with the same
// two numbers. Null means a missing owner or no expression data.
CKadelExpBlk* CKadelCreExpMgr::FindExpBlk(CKadelWrkEvnt* evnt) {
  CKadelWrkBlk* blk = evnt ? evnt->GetOwner() : nullptr;
  CKadelWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
  if (!m_exp || !trk) return nullptr;
  return CKadelExpUtil::GetExpBlk(m_exp, trk->GetTrkNo(), blk->GetBlkNo());
}

int CKadelCreExpMgr::ClearWrkTrk(CKadelWrkTrk* trk, int flag) {
  if (!trk) return 0;
  int result = 0;
  for (POSITION p = trk->GetHeadPos(); p;)
    if (int rc = ClearWrkBlk(trk->GetNext(p), flag)) result = rc;
  return result;
}

// With flag 0 the events keep their results; any other value wipes what earlier runs recorded on
// them.
int CKadelCreExpMgr::ClearWrkBlk(CKadelWrkBlk* blk, int flag) {
  if (!flag || !blk) return 0;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    if (!e) continue;
    e->ClearProbArray();
    e->ClearExvArray();
    e->ClearSearchArray();
    e->ClearOutArray();
    e->ClearErrArray();
    e->ClearExpEvntListArray();
    e->ClearNoteInfo();
  }
  return 0;
}

int CKadelCreExpMgr::ClearExpTrk(CKadelExpTrk* trk) {
  if (!trk) return 0;
  for (POSITION p = trk->GetHeadPos(); p;)
    if (CKadelExpBlk* b = trk->GetNextPtr(p)) b->ClearEvntStrList();
  return 0;
}

// Init texts are written first, so they precede rule texts in a shared block. Nest mode 0 searches
// all sets before the first draw; mode 1 finishes search, draw and output of one set before the
// next is searched. Any other mode stops after the init texts and returns 0.
int CKadelCreExpMgr::Create() {
  if (!m_wrk || !m_exp || !m_rul) return 1;
  const int mode = m_rul->GetProcNest();
  if (int r = Clear()) return r;
  for (int i = 0; i < 2; ++i)
    if (CKadelRulInit* init = m_rul->GetInit(i))
      if (int r = CreateExp(init)) return r;
  if (mode == 0) {
    ClearWrk(0);
    if (int r = SearchWrk(m_wrk)) return r;
    for (POSITION p = m_rul->RulSetList()->GetHeadPosition(); p;) {
      CKadelRulSet* set = m_rul->RulSetList()->GetNext(p);
      if (!set) continue;
      if (int r = CreateExp(set)) return r;
      if (int r = OutExp(set)) return r;
    }
    return 0;
  }
  if (mode == 1) {
    ClearWrk(0);
    int progress = 20;
    for (POSITION p = m_rul->RulSetList()->GetHeadPosition(); p;) {
      CKadelRulSet* set = m_rul->RulSetList()->GetNext(p);
      if (!set) continue;
      if (m_view) m_view->SetPos(progress);
      // The display cycles through 20, 30 and so on up to 80, then starts again at 20, so the
      // eighth set shows 20.
      progress += 10;
      if (progress > 80) progress = 20;
      if (int r = SearchWrk(m_wrk, set)) return r;
      if (int r = CreateExp(set)) return r;
      if (int r = OutExp(set)) return r;
    }
  }
  return 0;
}

// An event whose search entry for this set is already nonzero is skipped. The set must be pointed
// at the event before it searches and yields its value. The probability is stored even when zero
// or negative, but texts are kept only for a positive one.
int CKadelCreExpMgr::RunSet(CKadelRulSet* set, CKadelWrkEvnt* evnt) {
  const int n = set->GetSetNo();
  if (n < 0) return 1;
  if (evnt->GetSearch(n)) return 0;
  if (int r = set->SetWrkEvnt(evnt)) return r;
  set->ClearOnlyEvntOfDataAryArray();
  if (int r = set->Search()) return r;
  double prob = 0.0;
  if (int r = set->GetDataVal(&prob)) return r;
  evnt->SetProb(n, prob);
  if (prob > 0) {
    set->SetSearchFlag(1);
    CStringList texts;
    set->GetExpEvnt(texts);
    evnt->SetExpEvntList(n, &texts);
  }
  return 0;
}

int CKadelCreExpMgr::SearchWrk(CKadelWrk* wrk) {
  if (!wrk || !m_rul) return 1;
  switch (m_rul->GetDirection()) {
    case 0: return SearchFwdWrk(wrk);
    case 1: return SearchRvsWrk(wrk);
    default: return 1;
  }
}

int CKadelCreExpMgr::SearchFwdWrk(CKadelWrk* wrk) {
  if (!wrk) return 1;
  return EachPosition(true, [this](CKadelWrkEvnt* e) { return SearchWrkEvnt(e); });
}

int CKadelCreExpMgr::SearchRvsWrk(CKadelWrk* wrk) {
  if (!wrk) return 1;
  return EachPosition(false, [this](CKadelWrkEvnt* e) { return SearchWrkEvnt(e); });
}

// An empty set list is an error here and ends the walk at the first note-on.
int CKadelCreExpMgr::SearchWrkEvnt(CKadelWrkEvnt* evnt) {
  if (!evnt || !m_rul) return 1;
  if (m_rul->RulSetList()->IsEmpty()) return 1;
  for (POSITION p = m_rul->RulSetList()->GetHeadPosition(); p;) {
    CKadelRulSet* set = m_rul->RulSetList()->GetNext(p);
    if (!set) continue;
    if (int r = RunSet(set, evnt)) return r;
  }
  return 0;
}

// Directions 0 and 1 follow the position table forwards and backwards. Directions 2 and 3 go block
// by block through the event lists instead, reaching all note-ons of a block.
int CKadelCreExpMgr::SearchWrk(CKadelWrk* wrk, CKadelRulSet* set) {
  if (!wrk || !set) return 1;
  switch (set->GetDirection()) {
    case 0: return SearchFwdWrk(wrk, set);
    case 1: return SearchRvsWrk(wrk, set);
    case 2:
    case 3: return SearchWrk(set);
    default: return 1;
  }
}

int CKadelCreExpMgr::SearchFwdWrk(CKadelWrk* wrk, CKadelRulSet* set) {
  if (!wrk || !set) return 1;
  return EachPosition(true, [this, set](CKadelWrkEvnt* e) { return SearchWrkEvnt(e, set); });
}

int CKadelCreExpMgr::SearchRvsWrk(CKadelWrk* wrk, CKadelRulSet* set) {
  if (!wrk || !set) return 1;
  return EachPosition(false, [this, set](CKadelWrkEvnt* e) { return SearchWrkEvnt(e, set); });
}

int CKadelCreExpMgr::SearchWrk(CKadelRulSet* set) {
  if (!m_wrk || !set) return 1;
  const int dir = set->GetDirection();
  // Only the order of notes inside a block depends on the direction; tracks and blocks are taken
  // from the head in both cases.
  return EachBlk([this, set, dir](CKadelWrkBlk* blk) {
    if (dir != 2 && dir != 3) return 1;
    return ForNotes(blk, dir == 2, [this, set](CKadelWrkEvnt* e) { return SearchWrkEvnt(e, set); });
  });
}

int CKadelCreExpMgr::SearchWrkEvnt(CKadelWrkEvnt* evnt, CKadelRulSet* set) {
  if (!evnt || !set) return 1;
  return RunSet(set, evnt);
}

double CKadelCreExpMgr::GetProbAll(int setNo) {
  double total = 0.0;
  if (!m_wrk) return total;
  EachBlk([&total, setNo](CKadelWrkBlk* blk) {
    ForNotes(blk, true, [&total, setNo](CKadelWrkEvnt* e) {
      total += DrawWeight(e->GetProb(setNo));
      return 0;
    });
    return 0;
  });
  return total;
}

int CKadelCreExpMgr::CreateExp(CKadelRulInit* init) {
  if (!m_exp || !init) return 1;
  for (POSITION tp = init->GetTrkListPtr()->GetHeadPosition(); tp;) {
    CKadelRulInitTrk* trk = init->GetTrkListPtr()->GetNext(tp);
    if (!trk) continue;
    for (POSITION bp = trk->GetBlkListPtr()->GetHeadPosition(); bp;)
      if (CKadelRulInitBlk* blk = trk->GetBlkListPtr()->GetNext(bp))
        if (int r = CreateExpBlk(blk)) return r;
  }
  return 0;
}

// Creates the named track and block when they don't exist yet. Texts are appended unchanged, so a
// ", Mstr" ending has no special effect here, and empty ones are dropped.
int CKadelCreExpMgr::CreateExpBlk(CKadelRulInitBlk* blk) {
  unsigned long trkNo = 0, blkNo = 0;
  if (!m_exp || !blk || blk->GetTrkNoBlkNo(&trkNo, &blkNo)) return 1;
  CKadelExpTrk* trk = m_exp->GetPtrByNo(trkNo);
  if (!trk) {
    trk = new CKadelExpTrk(m_exp, trkNo, static_cast<unsigned long>(-2), static_cast<unsigned long>(-1));
    m_exp->AddTail(trk);
  }
  CKadelExpBlk* eb = trk->GetPtrByNo(blkNo);
  if (!eb) {
    eb = new CKadelExpBlk(trk, blkNo);
    trk->AddTail(eb);
  }
  for (POSITION p = blk->GetEvntListPtr()->GetHeadPosition(); p;) {
    CKadelRulExpEvnt* entry = blk->GetEvntListPtr()->GetNext(p);
    if (!entry) continue;
    const CString text = entry->GetExpEvnt();
    if (!text.IsEmpty()) eb->GetEvntStrListPtr()->AddTail(text);
  }
  return 0;
}

int CKadelCreExpMgr::CreateExp(CKadelRulSet* set) {
  if (!m_wrk || !m_exp || !set || set->GetSetNo() < 0) return 1;
  const double total = GetProbAll(set->GetSetNo());
  // With no positive weight nothing is drawn, which is a success and also keeps the draw from
  // dividing by zero.
  if (total <= 0) return 0;
  double count = total, mass = total;
  return CreateExp(set, count, mass);
}

// The two references carry the remaining count and weight across blocks and tracks, making it one
// draw over the whole work data.
int CKadelCreExpMgr::CreateExp(CKadelRulSet* set, double& count, double& mass) {
  int result = 1;
  for (POSITION tp = m_wrk->GetHeadPos(); tp && mass > 0;) {
    CKadelWrkTrk* trk = m_wrk->GetNext(tp);
    if (!trk) continue;
    result = 1;
    for (POSITION bp = trk->GetHeadPos(); bp;) {
      CKadelWrkBlk* blk = trk->GetNext(bp);
      if (!blk) continue;
      result = CreateExpBlk(blk, set, count, mass);
      if (result || mass <= 0) break;
    }
    if (result) return result;
  }
  return result;
}

int CKadelCreExpMgr::CreateExpBlk(CKadelWrkBlk* blk, CKadelRulSet* set, double& count, double& mass) {
  if (!blk || !m_exp || !set || set->GetSetNo() < 0) return 1;
  const int n = set->GetSetNo();
  CKadelEvntList* list = blk->GetEvntList();
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!IsNoteOn(e)) continue;
    const double weight = DrawWeight(e->GetProb(n));
    // The sum of the probabilities is also the number of notes aimed at. With weights 0.5, 0.5 and
    // 1.0, both values start at 2 and the first threshold is 0.5 / 2 * 2 = 0.5. If that note is
    // chosen, 1.5 weight and a count of 1 remain, so the second threshold is 0.33; if not, the
    // count stays 2 and it is 0.67.
    const double threshold = weight / mass * count;
    if (CKadelUtil::Rand2() < threshold) {
      count -= 1.0;
      e->SetOut(n, 1);
    }
    // The weight leaves the pool whether or not the note was chosen, and only after its own
    // threshold was computed. Stopping at zero protects the next division.
    mass -= weight;
    if (mass <= 0) return 0;
  }
  return 0;
}

int CKadelCreExpMgr::OutExp(CKadelRulSet* set) {
  if (!m_wrk || !m_exp || !set) return 1;
  return EachBlk([this, set](CKadelWrkBlk* blk) { return OutExpBlk(blk, set); });
}

int CKadelCreExpMgr::OutExpBlk(CKadelWrkBlk* blk, CKadelRulSet* set) {
  if (!blk || !set || !m_exp || set->GetSetNo() < 0) return 1;
  const int n = set->GetSetNo();
  return ForNotes(blk, true, [this, set, n](CKadelWrkEvnt* e) {
    const int o = e->GetOut(n);
    if (!o) return 0;
    // The set must point at this event again, since the search left it on another one, before its
    // flags are read.
    if (int r = set->SetWrkEvnt(e)) return r;
    CKadelRulDataVal* prob = set->ProbDataVal();
    const int x = prob ? prob->GetExv() : 1;
    const int i = prob ? prob->GetInv() : 1;
    // This is a bitwise test: a drawn note with 1 stays only if both flags have their lowest bit
    // set. Without a probability value both default to 1, so the draw alone decides.
    const int f = x & i & o;
    if (f) {
      if (int r = OutExpEvnt(e, set)) return r;
      if (set->ExvData()) set->ExvData()->SetData(1);
    }
    // Overwrites the draw mark with the final decision, so a rejected note ends up with 0.
    e->SetOut(n, f);
    return 0;
  });
}

// Having no texts is a success, but the block at track 0, block 0 must exist even if no master
// text is present. If all texts are shorter than six characters, the result is 1.
int CKadelCreExpMgr::OutExpEvnt(CKadelWrkEvnt* evnt, CKadelRulSet* set) {
  if (!evnt || !set) return 1;
  CStringList* texts = evnt->GetExpEvntList(set->GetSetNo());
  if (!texts || texts->IsEmpty()) return 0;
  CKadelExpBlk* blk = FindExpBlk(evnt);
  if (!blk) return 1;
  CKadelExpBlk* master = CKadelExpUtil::GetExpBlk(blk->GetExpPtr(), 0, 0);
  if (!master) return 1;
  int result = 1;
  for (POSITION p = texts->GetHeadPosition(); p;) {
    const CString& text = texts->GetNext(p);
    const int len = text.GetLength();
    if (len < 6) continue;
    // The suffix is six characters long and is cut off: "abc, Mstr" puts "abc" into the master
    // block.
    if (text.Mid(len - 6) == ", Mstr") master->GetEvntStrListPtr()->AddTail(text.Left(len - 6));
    else blk->GetEvntStrListPtr()->AddTail(text);
    result = 0;
  }
  return result;
}
