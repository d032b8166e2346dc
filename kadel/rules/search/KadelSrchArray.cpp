#include "kadel/rules/search/KadelSrchArray.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "kadel/rules/KadelRul.h"
#include "kadel/rules/KadelRulData.h"
#include "kadel/rules/KadelSrchUtil.h"
#include "kadel/rules/search/KadelSrchNoteCmp.h"
#include "kadel/work/KadelWrkUtil.h"

using zep::kadel::srch::Trunc;

namespace {
bool IsNote(const CKadelWrkEvnt* e) { return e && (e->GetStatus() & 0xF0) == 0x90; }

using Sort = int (CKadelRul::*)();
const Sort kSorts[] = {
    &CKadelRul::SortFwdKeyRulDataEvntArray, &CKadelRul::SortRvsKeyRulDataEvntArray,
    &CKadelRul::SortFwdTimeRulDataEvntArray, &CKadelRul::SortRvsTimeRulDataEvntArray,
    &CKadelRul::SortFwdNoRulDataEvntArray, &CKadelRul::SortRvsNoRulDataEvntArray,
    &CKadelRul::SortFwdDurRulDataEvntArray, &CKadelRul::SortRvsDurRulDataEvntArray,
    &CKadelRul::SortFwdOffRulDataEvntArray, &CKadelRul::SortRvsOffRulDataEvntArray,
    &CKadelRul::SortFwdGenRulDataEvntArray, &CKadelRul::SortRvsGenRulDataEvntArray,
};
}  // namespace

CKadelWrkEvnt* CKadelSrchArrayBase::NoteAt(CKadelRul* rul, int i) {
  CKadelRulDataEvnt* d = i >= 0 ? rul->RulDataEvntAt(static_cast<unsigned long>(i)) : nullptr;
  CKadelWrkEvnt* e = d ? d->Evnt(0) : nullptr;
  return IsNote(e) ? e : nullptr;
}

CKadelRul* CKadelSrchArrayBase::Rul() const { return Host() ? Host()->GetRul(GetRulSet()) : nullptr; }

int CKadelSrchArrayBase::Append(CKadelRul* rul, CKadelEvntList& list, CKadelWrkEvnt* first) {
  int k = rul->GetTailElmNoRulDataEvnt();
  int stored = 0;
  if (first) rul->SetRulDataEvnt(static_cast<unsigned long>(++k), first);
  for (POSITION p = list.GetHeadPosition(); p;) {
    rul->SetRulDataEvnt(static_cast<unsigned long>(++k), list.GetNext(p));
    ++stored;
  }
  return stored;
}

int CKadelSrchArrayBase::Done(int rc, double count) {
  if (GetOutNum() >= 1 && !WriteVal(1, count)) return 1;
  return rc;
}

bool CKadelSrchArrayBase::InAry(int k, CKadelEvntList* events) {
  CKadelRulData* d = nullptr;
  if (GetRulDataAry(GetInElm(k), &d) == 0 && Host()->GetAryEvnts(d, events) == 0) return true;
  SetErrInfo(GetInElm(k));
  return false;
}

int CKadelSrchArrayBase::AryDone(bool ok, const CKadelEvntList& events) {
  const bool out = ok && OutAry(1, events);
  if (!WriteVal(2, out ? events.GetCount() : 0)) return 1;
  return out ? 0 : 1;
}

bool CKadelSrchArrayBase::OutAry(int k, const CKadelEvntList& events) {
  CKadelRulData* d = nullptr;
  if (GetRulDataAry(GetOutElm(k), &d) == 0 && Host()->SetAryEvnts(d, events) == 0) return true;
  SetErrInfo(GetOutElm(k));
  return false;
}

// ---- getting ----

int CKadelSrchGetArrayEvnt::Search() {
  double index = 0;
  bool ok = ReadIn(1, &index);
  OutEvnt(1, &ok);
  CKadelRul* rul = Rul();
  CKadelWrkEvnt* found = nullptr;
  const bool run = ok && rul && GetWrk() && index >= 0;
  if (run) found = NoteAt(rul, static_cast<int>(std::min<int64_t>(Trunc(index), INT32_MAX)));
  if (!WriteEvnt(1, found)) return 1;
  return run ? 0 : 1;
}

int CKadelSrchGetArrayEvntType::Search() {
  double kind = 0, key = 0;
  bool ok = ReadIn(1, &kind);
  ok = ReadIn(2, &key) && ok;
  OutEvnt(1, &ok);
  if (ok && key < 0) {
    SetErrInfo(GetInElm(2));
    ok = false;
  }
  CKadelRul* rul = Rul();
  const int64_t k = Trunc(kind);
  CKadelWrkEvnt* found = nullptr;
  const bool run = ok && rul && GetWrk() && k >= 0 && k <= 5;
  if (run) {
    const auto byte = static_cast<BYTE>(Trunc(key));
    const auto time = static_cast<unsigned long>(static_cast<uint32_t>(Trunc(key)));
    switch (k) {
      case 0: rul->SearchFwdKeyRulDataEvntArray(byte, &found); break;
      case 1: rul->SearchRvsKeyRulDataEvntArray(byte, &found); break;
      case 2: rul->SearchFwdTimeRulDataEvntArray(time, &found); break;
      case 3: rul->SearchRvsTimeRulDataEvntArray(time, &found); break;
      case 4: rul->SearchFwdGenRulDataEvntArray(byte, &found); break;
      default: rul->SearchRvsGenRulDataEvntArray(byte, &found); break;
    }
  }
  if (!WriteEvnt(1, IsNote(found) ? found : nullptr)) return 1;
  return run ? 0 : 1;
}

// ---- putting ----

namespace {
// Reads an index (number) and an event; false when either is missing or the index negative.
bool IndexAndNote(CKadelSrchEvnt& f, int k, int64_t* index, CKadelWrkEvnt** note) {
  double i = 0;
  bool ok = f.ReadIn(k, &i);
  ok = f.ReadWrkEvnt(f.GetInElm(k + 1), note) == 0 && ok;
  *index = Trunc(i);
  return ok && i >= 0 && *index <= 0x7FFFFFF;
}
}  // namespace

int CKadelSrchPutArrayEvnt::Search() {
  int64_t index = 0;
  CKadelWrkEvnt* note = nullptr;
  const bool ok = IndexAndNote(*this, 1, &index, &note);
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk()) return 1;
  rul->SetRulDataEvnt(static_cast<unsigned long>(index), note);
  return 0;
}

int CKadelSrchPutArrayEvntType::Search() {
  double sw = 0;
  bool ok = ReadIn(1, &sw);
  int64_t index = 0;
  CKadelWrkEvnt* note = nullptr;
  ok = IndexAndNote(*this, 2, &index, &note) && ok;
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk()) return 1;
  if (sw != 0) rul->SetRulDataEvnt(static_cast<unsigned long>(index), note);
  return 0;
}

namespace {
// Reads from and to (ticks, not negative, to not before from).
bool Span(CKadelSrchEvnt& f, int64_t* from, int64_t* to) {
  double a = 0, b = 0;
  bool ok = f.ReadIn(1, &a);
  ok = f.ReadIn(2, &b) && ok;
  if (!ok) return false;
  bool good = true;
  if (a < 0) f.SetErrInfo(f.GetInElm(1)), good = false;
  if (b < 0) f.SetErrInfo(f.GetInElm(2)), good = false;
  if (good && b < a) {
    f.SetErrInfo(f.GetInElm(1));
    f.SetErrInfo(f.GetInElm(2));
    good = false;
  }
  *from = Trunc(a);
  *to = Trunc(b);
  return good;
}
}  // namespace

int CKadelSrchPutArrayEvntArea::Search() {
  int64_t from = 0, to = 0;
  bool ok = Span(*this, &from, &to);
  OutVal(1, &ok);
  CKadelRul* rul = Rul();
  CKadelWrkEvnt* current = GetCurrentNote();
  CKadelWrkBlk* blk = current ? current->GetOwner() : nullptr;
  if (!ok || !rul || !GetWrk() || !blk) return Done(1, 0);
  CKadelEvntList list;
  CKadelWrkUtil::GetAreaNote(blk, from, to, &list);
  return Done(0, Append(rul, list));
}

int CKadelSrchPutArrayEvntAreaWrk::Search() {
  int64_t from = 0, to = 0;
  bool ok = Span(*this, &from, &to);
  OutVal(1, &ok);
  CKadelRul* rul = Rul();
  CKadelWrk* w = GetWrk();
  if (!ok || !rul || !w) return Done(1, 0);
  CKadelEvntList list;
  w->GetAreaEvntInEvntPosArray(from, to, 1, &list);
  return Done(0, Append(rul, list));
}

int CKadelSrchPutArrayEvntAreaEvnt::Search() {
  CKadelWrkEvnt *a = nullptr, *b = nullptr;
  const bool haveA = ReadWrkEvnt(GetInElm(1), &a) == 0;
  const bool haveB = ReadWrkEvnt(GetInElm(2), &b) == 0;
  bool ok = haveA || haveB;
  // One note that resolves stands for both; the other's failure is no failure of the call.
  if (ok && !haveA) {
    SetErrInfo(GetInElm(1), 0);
    a = b;
  }
  if (ok && !haveB) {
    SetErrInfo(GetInElm(2), 0);
    b = a;
  }
  if (ok) SetErrInfo(CString());
  OutVal(1, &ok);
  CKadelRul* rul = Rul();
  CKadelWrk* w = GetWrk();
  if (!ok || !rul || !w) return Done(1, 0);
  DWORD low = a->GetEvntNo(), high = b->GetEvntNo();
  if (high < low) std::swap(low, high);
  CKadelEvntList list;
  for (DWORD no = low;; ++no) {
    CKadelWrkEvnt* e = w->GetEvntOf(no, 1);
    if (IsNote(e)) list.AddTail(e);
    if (no == high) break;
  }
  return Done(0, Append(rul, list));
}

int CKadelSrchPutArrayEvntChord::Search() {
  CKadelWrkEvnt* e = nullptr;
  bool ok = ReadWrkEvnt(GetInElm(1), &e) == 0;
  double span = 0;
  ok = ReadIn(2, &span) && ok;
  OutVal(1, &ok);
  CKadelRul* rul = Rul();
  CKadelWrk* w = GetWrk();
  if (!ok || !rul || !w) return Done(1, 0);
  const int64_t t = std::max<int64_t>(e->GetTime(), 0);
  const int64_t end = std::max<int64_t>(t + Trunc(span), 0);
  CKadelEvntList list;
  w->GetAreaEvntInEvntPosArray(std::min(t, end), std::max(t, end), 1, &list);
  Append(rul, list);
  return Done(0, rul->GetTailElmNoRulDataEvnt() + 1);
}

int CKadelSrchPutArrayEvntHarmo::Search() {
  CKadelWrkEvnt* e = nullptr;
  bool ok = ReadWrkEvnt(GetInElm(1), &e) == 0;
  double margin = 0;
  ok = ReadIn(2, &margin) && ok;
  OutVal(1, &ok);
  if (ok && margin < 0) SetErrInfo(GetInElm(2)), ok = false;
  CKadelRul* rul = Rul();
  CKadelWrk* w = GetWrk();
  if (!ok || !rul || !w) return Done(1, 0);
  CKadelEvntList list;
  CKadelWrkUtil::GetWrkHarmoNote(e, Trunc(margin), &list);
  Append(rul, list);
  return Done(0, rul->GetTailElmNoRulDataEvnt() + 1);
}

namespace {
template <typename Query>
int Measure(CKadelSrchArrayBase& f, CKadelRul* rul, CKadelWrk* w, Query query) {
  CKadelWrkEvnt* e = nullptr;
  bool ok = f.ReadWrkEvnt(f.GetInElm(1), &e) == 0;
  f.OutVal(1, &ok);
  if (!ok || !rul || !w) return -1;
  CKadelEvntList list;
  query(e, &list);
  return CKadelSrchArrayBase::Append(rul, list);
}
}  // namespace

int CKadelSrchPutArrayEvntMeas::Search() {
  const int n = Measure(*this, Rul(), GetWrk(), &CKadelWrkUtil::GetSameMeasNote);
  return n < 0 ? Done(1, 0) : Done(0, n);
}

int CKadelSrchPutArrayEvntMeasWrk::Search() {
  const int n = Measure(*this, Rul(), GetWrk(), &CKadelWrkUtil::GetSameWrkMeasNote);
  return n < 0 ? Done(1, 0) : Done(0, n);
}

namespace {
// The event and the n - 1 notes the query gives after it; the count is the last used index + 1.
template <typename Query>
int Neighbours(CKadelSrchArrayBase& f, CKadelRul* rul, CKadelWrk* w, Query query, double* end) {
  CKadelWrkEvnt* e = nullptr;
  bool ok = f.ReadWrkEvnt(f.GetInElm(1), &e) == 0;
  double n = 0;
  ok = f.ReadIn(2, &n) && ok;
  f.OutVal(1, &ok);
  *end = 0;
  if (!ok || !rul || !w || n < 1) return 1;
  CKadelEvntList list;
  const int64_t more = std::min<int64_t>(Trunc(n) - 1, 0x7FFFFFF);
  if (more > 0) query(e, static_cast<int>(more), &list);
  CKadelSrchArrayBase::Append(rul, list, e);
  *end = rul->GetTailElmNoRulDataEvnt() + 1;
  return 0;
}
}  // namespace

int CKadelSrchPutArrayEvntNumNext::Search() {
  double end = 0;
  const int rc = Neighbours(*this, Rul(), GetWrk(), &CKadelWrkUtil::GetNextNote, &end);
  return Done(rc, end);
}
int CKadelSrchPutArrayEvntNumPre::Search() {
  double end = 0;
  const int rc = Neighbours(*this, Rul(), GetWrk(), &CKadelWrkUtil::GetPrevNote, &end);
  return Done(rc, end);
}
int CKadelSrchPutArrayEvntNumWrkNext::Search() {
  double end = 0;
  const int rc = Neighbours(*this, Rul(), GetWrk(), &CKadelWrkUtil::GetWrkNextNote, &end);
  return Done(rc, end);
}
int CKadelSrchPutArrayEvntNumWrkPre::Search() {
  double end = 0;
  const int rc = Neighbours(*this, Rul(), GetWrk(), &CKadelWrkUtil::GetWrkPrevNote, &end);
  return Done(rc, end);
}

// ---- clearing and removing ----

int CKadelSrchClrAllArrayEvnt::Search() {
  if (CKadelRul* rul = Rul()) rul->ClearRulDataEvntArray();
  return 0;
}

int CKadelSrchClrAllArrayEvntType::Search() {
  double sw = 0;
  const bool ok = ReadIn(1, &sw);
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk()) return 1;
  if (sw != 0) rul->ClearRulDataEvntArray();
  return 0;
}

int CKadelSrchClrArrayEvnt::Search() {
  double index = 0;
  const bool ok = ReadIn(1, &index);
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk() || index < 0 || Trunc(index) > 0x7FFFFFF) return 1;
  rul->SetRulDataEvnt(static_cast<unsigned long>(Trunc(index)), static_cast<CKadelWrkEvnt*>(nullptr));
  return 0;
}

int CKadelSrchClrNumArrayEvnt::Search() {
  double mode = 0, n = 0;
  bool ok = ReadIn(1, &mode);
  ok = ReadIn(2, &n) && ok;
  OutVal(1, &ok);
  const int64_t m = Trunc(mode);
  if (m != 0 && m != 1) ok = false;
  if (n < 0) ok = false;
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk()) return Done(1, 0);
  const int64_t first = Trunc(n);
  int64_t seen = 0, kept = 0;
  const int last = rul->GetTailElmNoRulDataEvnt();
  for (int i = 0; i <= last; ++i) {
    CKadelRulDataEvnt* d = rul->RulDataEvntAt(static_cast<unsigned long>(i));
    if (!d || !d->Evnt(0)) continue;
    const bool early = seen++ < first;
    if (early == (m == 0)) {
      ++kept;
    } else {
      rul->SetRulDataEvnt(static_cast<unsigned long>(i), static_cast<CKadelWrkEvnt*>(nullptr));
    }
  }
  return Done(0, static_cast<double>(kept));
}

int CKadelSrchClrDupArrayEvnt::Search() {
  bool ok = true;
  OutVal(1, &ok);
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk()) return Done(1, 0);
  return Done(0, rul->ClearDupRulDataEvntArray());
}

int CKadelSrchRmvArrayEvntTimeCmp::Search() {
  double span = 0;
  bool ok = ReadIn(1, &span);
  OutVal(1, &ok);
  if (ok && span < 0) SetErrInfo(GetInElm(1)), ok = false;
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk()) return Done(1, 0);
  return Done(0, rul->RmvTimeCmpRulDataEvntArray(static_cast<unsigned long>(std::min<int64_t>(Trunc(span), 0x7FFFFFFF))));
}

namespace {
// The events of the resolvable entries in index order (repeats kept).
std::vector<CKadelWrkEvnt*> Events(CKadelRul* rul) {
  std::vector<CKadelWrkEvnt*> out;
  for (int i = 0; i < rul->RulDataEvntArray()->GetSize(); ++i) {
    CKadelRulDataEvnt* d = rul->RulDataEvntAt(static_cast<unsigned long>(i));
    if (CKadelWrkEvnt* e = d ? d->Evnt(0) : nullptr) out.push_back(e);
  }
  return out;
}

// The array of events made of the list, at indices 0, 1, ...; gives its length.
int Rebuild(CKadelRul* rul, const std::vector<CKadelWrkEvnt*>& list) {
  rul->ClearRulDataEvntArray();
  for (size_t i = 0; i < list.size(); ++i) rul->SetRulDataEvnt(static_cast<unsigned long>(i), list[i]);
  rul->RulDataEvntArray()->SetSize(static_cast<int>(list.size()));
  return static_cast<int>(list.size());
}

template <typename Keep>
int Filter(CKadelRul* rul, Keep keep) {
  std::vector<CKadelWrkEvnt*> kept;
  for (CKadelWrkEvnt* e : Events(rul))
    if (IsNote(e) && keep(e)) kept.push_back(e);
  return Rebuild(rul, kept);
}

// Reads the numbers of a removal; a failed range check names the argument.
bool Numbers(CKadelSrchEvnt& f, int count, double* v) {
  bool ok = true;
  for (int k = 1; k <= count; ++k) ok = f.ReadIn(k, &v[k - 1]) && ok;
  return ok;
}
bool InRange(CKadelSrchEvnt& f, int k, double v, int64_t low, int64_t high) {
  const int64_t t = Trunc(v);
  if (v < 0 && low >= 0) {
    f.SetErrInfo(f.GetInElm(k));
    return false;
  }
  if (t < low || t > high) {
    f.SetErrInfo(f.GetInElm(k));
    return false;
  }
  return true;
}
}  // namespace

int CKadelSrchRmvArrayEvntChord::Search() {
  double v[2] = {};
  bool ok = Numbers(*this, 2, v);
  ok = ok && InRange(*this, 1, v[0], 0, 3) && InRange(*this, 2, v[1], 0, INT64_MAX);
  OutVal(1, &ok);
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk()) return Done(1, 0);
  const int mode = static_cast<int>(Trunc(v[0]));
  const int64_t window = Trunc(v[1]);
  std::vector<CKadelWrkEvnt*> list = Events(rul);
  if (list.size() < 2) return Done(0, 0);
  for (size_t p = 0; p < list.size();) {
    // The chord from p: notes starting within the window of the first, up to the first that
    // does not.
    std::vector<size_t> chord;
    int64_t t0 = 0;
    for (size_t q = p; q < list.size(); ++q) {
      CKadelWrkEvnt* e = list[q];
      if (!IsNote(e)) continue;
      if (chord.empty()) t0 = e->GetTime();
      else if (e->GetTime() < t0 || e->GetTime() > t0 + window) break;
      chord.push_back(q);
    }
    if (chord.size() < 2) {
      ++p;
      continue;
    }
    BYTE top = 0, bottom = 255;
    for (size_t q : chord) {
      top = std::max(top, list[q]->GetPost1());
      bottom = std::min(bottom, list[q]->GetPost1());
    }
    const BYTE mark = mode == 0 || mode == 2 ? top : bottom;
    std::vector<size_t> drop;
    bool keptOne = false;
    for (size_t q : chord) {
      const bool marked = list[q]->GetPost1() == mark;
      if (mode <= 1) {
        // Keep only the first marked note.
        if (marked && !keptOne) keptOne = true;
        else drop.push_back(q);
      } else if (marked) {
        drop.push_back(q);
      }
    }
    if (mode >= 2 && drop.size() == chord.size()) drop.erase(drop.begin());
    if (drop.empty()) {
      ++p;
      continue;
    }
    const bool atP = std::find(drop.begin(), drop.end(), p) != drop.end();
    for (auto it = drop.rbegin(); it != drop.rend(); ++it) list.erase(list.begin() + static_cast<std::ptrdiff_t>(*it));
    if (!atP) ++p;
  }
  return Done(0, Rebuild(rul, list));
}

int CKadelSrchRmvArrayEvntProb::Search() {
  double v[2] = {};
  bool ok = Numbers(*this, 2, v);
  ok = ok && InRange(*this, 1, v[0], 0, 3) && InRange(*this, 2, v[1], 0, INT32_MAX);
  OutVal(1, &ok);
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk()) return Done(1, 0);
  const int64_t mode = Trunc(v[0]);
  const int set = static_cast<int>(Trunc(v[1]));
  // Modes 2 and 3 have no test of their own: no note passes them.
  return Done(0, Filter(rul, [mode, set](CKadelWrkEvnt* e) {
    return (mode == 0 && e->GetProb(set) > 0) || (mode == 1 && e->GetProb(set) == 0);
  }));
}

int CKadelSrchRmvArrayEvntType::Search() {
  double v[2] = {};
  bool ok = Numbers(*this, 2, v);
  ok = ok && InRange(*this, 1, v[0], 0, 9);
  OutVal(1, &ok);
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk()) return Done(1, 0);
  const int kind = static_cast<int>(Trunc(v[0]));
  const int64_t bound = v[1] < 0 ? 0 : static_cast<int64_t>(static_cast<uint32_t>(Trunc(v[1])));
  const int byte = static_cast<int>(bound & 0xFF);
  return Done(0, Filter(rul, [kind, bound, byte](CKadelWrkEvnt* e) {
    const bool atLeast = kind % 2 == 0;
    int64_t value = 0;
    switch (kind / 2) {
      case 0: value = e->GetTime(); break;
      case 1: value = e->GetGateTime(); break;
      case 2: value = e->GetTime() + e->GetGateTime(); break;
      case 3: return atLeast ? e->GetPost2() >= byte : e->GetPost2() <= byte;
      default: return atLeast ? e->GetPost1() >= byte : e->GetPost1() <= byte;
    }
    return atLeast ? value >= bound : value <= bound;
  }));
}

int CKadelSrchRmvArrayEvntNoteInfoType::Search() {
  double v[3] = {};
  bool ok = Numbers(*this, 3, v);
  ok = ok && InRange(*this, 1, v[0], 0, 9);
  OutVal(1, &ok);
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk()) return Done(1, 0);
  const int field = static_cast<int>(Trunc(v[0]));
  const int64_t kind = Trunc(v[1]);
  if (kind != 0 && kind != 1) return Done(0, 0);
  const double bound = v[2];
  return Done(0, Filter(rul, [field, kind, bound](CKadelWrkEvnt* e) {
    const double x = e->GetNoteInfo(field);
    return kind == 0 ? x >= bound : x <= bound;
  }));
}

// ---- the arrays of a set ----

namespace {
// The distinct events of a list, in the order of their first standing.
std::vector<CKadelWrkEvnt*> Distinct(const CKadelEvntList& list) {
  std::vector<CKadelWrkEvnt*> out;
  for (POSITION p = list.GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list.GetNext(p);
    if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
  }
  return out;
}

void ToList(const std::vector<CKadelWrkEvnt*>& v, CKadelEvntList* list) {
  for (CKadelWrkEvnt* e : v) list->AddTail(e);
}

// Checks that output k is an array variable (naming it when not).
bool IsOutAry(CKadelSrchEvnt& f, int k) {
  CKadelRulData* d = nullptr;
  if (f.GetRulDataAry(f.GetOutElm(k), &d) == 0) return true;
  f.SetErrInfo(f.GetOutElm(k));
  return false;
}
}  // namespace


int CKadelSrchGetArrayEvntAry::Search() {
  bool ok = IsOutAry(*this, 1);
  OutVal(2, &ok);
  CKadelRul* rul = Rul();
  CKadelEvntList events;
  ok = ok && rul && GetWrk();
  if (ok) ToList(Events(rul), &events);
  return AryDone(ok, events);
}

int CKadelSrchGetDupArrayEvnt::Search() {
  bool ok = IsOutAry(*this, 1);
  OutVal(2, &ok);
  CKadelRul* rul = Rul();
  CKadelEvntList events;
  ok = ok && rul && GetWrk();
  if (ok) {
    const std::vector<CKadelWrkEvnt*> all = Events(rul);
    std::vector<CKadelWrkEvnt*> seen;
    for (CKadelWrkEvnt* e : all) {
      if (std::find(seen.begin(), seen.end(), e) != seen.end()) continue;
      seen.push_back(e);
      if (std::count(all.begin(), all.end(), e) > 1) events.AddTail(e);
    }
  }
  return AryDone(ok, events);
}

int CKadelSrchGetHarmoArrayEvntAry::Search() {
  CKadelWrkEvnt* at = nullptr;
  bool ok = ReadWrkEvnt(GetInElm(1), &at) == 0;
  ok = IsOutAry(*this, 1) && ok;
  OutVal(2, &ok);
  CKadelRul* rul = Rul();
  CKadelEvntList events;
  ok = ok && rul && GetWrk();
  if (ok) {
    const int64_t t = at->GetTime();
    for (CKadelWrkEvnt* e : Events(rul))
      if (IsNote(e) && e->GetTime() <= t && t < e->GetTime() + e->GetGateTime()) events.AddTail(e);
  }
  return AryDone(ok, events);
}

int CKadelSrchPutArrayEvntAry::Search() {
  CKadelEvntList events;
  bool ok = InAry(1, &events);
  OutVal(1, &ok);
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk()) return Done(1, 0);
  Append(rul, events);
  return Done(0, rul->GetTailElmNoRulDataEvnt() + 1);
}

int CKadelSrchClrExvArrayEvnt::Search() {
  CKadelEvntList events;
  bool ok = InAry(1, &events);
  OutVal(1, &ok);
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk()) return Done(1, 0);
  return Done(0, rul->ClearExvRulDataEvntArray(&events));
}

int CKadelSrchCmpAry::Search() {
  CKadelEvntList a, b;
  bool ok = InAry(1, &a);
  ok = InAry(2, &b) && ok;
  OutVal(1, &ok);
  if (!ok) return Done(1, 0);
  const std::vector<CKadelWrkEvnt*> da = Distinct(a), db = Distinct(b);
  bool same = !da.empty() && da.size() == db.size();
  for (CKadelWrkEvnt* e : da) same = same && std::find(db.begin(), db.end(), e) != db.end();
  return Done(0, same ? 1 : 0);
}

int CKadelSrchGetDupAry::Search() {
  CKadelEvntList a, b, events;
  bool ok = InAry(1, &a);
  ok = InAry(2, &b) && ok;
  ok = IsOutAry(*this, 1) && ok;
  OutVal(2, &ok);
  if (ok) {
    const std::vector<CKadelWrkEvnt*> db = Distinct(b);
    for (CKadelWrkEvnt* e : Distinct(a))
      if (std::find(db.begin(), db.end(), e) != db.end()) events.AddTail(e);
  }
  return AryDone(ok, events);
}

int CKadelSrchGetExvAry::Search() {
  CKadelEvntList a, b, events;
  bool ok = InAry(1, &a);
  ok = InAry(2, &b) && ok;
  ok = IsOutAry(*this, 1) && ok;
  OutVal(2, &ok);
  if (ok)
    for (POSITION p = a.GetHeadPosition(); p;) {
      CKadelWrkEvnt* e = a.GetNext(p);
      if (!b.Find(e)) events.AddTail(e);
    }
  return AryDone(ok, events);
}

// ---- evaluation ----

namespace {
using Notes = std::vector<CKadelWrkEvnt*>;

int32_t SpanOf(const Notes& n, size_t from, size_t size) {
  const auto s = static_cast<int32_t>(static_cast<uint32_t>(n[from + size - 1]->GetTime()) -
                                      static_cast<uint32_t>(n[from]->GetTime()));
  return s < 0 ? 0 : s;
}

std::vector<BYTE> ContourOf(const Notes& n, size_t from, size_t size) {
  std::vector<BYTE> c;
  for (size_t k = from + 1; k < from + size; ++k) {
    const BYTE a = n[k - 1]->GetPost1(), b = n[k]->GetPost1();
    c.push_back(b > a ? 1 : b < a ? 255 : 0);
  }
  return c;
}

// Each group rises into a lower next note or falls into a higher one (or turns inside itself).
bool Turns(const Notes& n, size_t size) {
  for (size_t g = 0; g + size < n.size(); g += size) {
    bool up = false, down = false;
    for (size_t k = g + 1; k < g + size; ++k) {
      up = up || n[k]->GetPost1() > n[k - 1]->GetPost1();
      down = down || n[k]->GetPost1() < n[k - 1]->GetPost1();
    }
    if (!up && !down) return false;
    if (up && down) continue;
    const BYTE last = n[g + size - 1]->GetPost1(), next = n[g + size]->GetPost1();
    if (up ? !(next < last) : !(next > last)) return false;
  }
  return true;
}

int Period(const Notes& n, int64_t tolerance) {
  if (n.size() <= 3) return 0;
  for (const CKadelWrkEvnt* e : n)
    if (!IsNote(e)) return 0;
  for (size_t i = 2; n.size() / i >= 2; ++i) {
    if (n.size() % i) continue;
    // The reference is the group of the smallest span (the first of them).
    size_t ref = 0;
    for (size_t g = 0; g < n.size(); g += i)
      if (SpanOf(n, g, i) < SpanOf(n, ref, i)) ref = g;
    const int64_t s0 = SpanOf(n, ref, i);
    const std::vector<BYTE> c0 = ContourOf(n, ref, i);
    bool all = true;
    for (size_t g = 0; g < n.size() && all; g += i) {
      if (g == ref) continue;
      const int64_t s = SpanOf(n, g, i);
      all = s >= s0 && s <= s0 + tolerance && ContourOf(n, g, i) == c0;
    }
    if (all && Turns(n, i)) return static_cast<int>(i);
  }
  return 0;
}
}  // namespace

int CKadelSrchEvaArrayEvntArp::Search() {
  double tol = 0;
  bool ok = ReadIn(1, &tol);
  OutVal(1, &ok);
  if (ok && tol < 0) SetErrInfo(GetInElm(1)), ok = false;
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk()) return Done(1, 0);
  const Notes notes = Events(rul);
  if (notes.empty()) return Done(1, 0);
  return Done(0, Period(notes, Trunc(tol)));
}

int CKadelSrchEvaArrayEvntRng::Search() {
  double kind = 0;
  bool ok = ReadIn(1, &kind);
  OutVal(1, &ok);
  const int64_t k = Trunc(kind);
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk() || k < 0 || k > 8) return Done(1, 0);
  Notes notes;
  for (CKadelWrkEvnt* e : Events(rul))
    if (IsNote(e)) notes.push_back(e);
  if (notes.empty()) return Done(1, 0);
  auto value = [k](const CKadelWrkEvnt* e) -> int64_t {
    switch (k / 3) {
      case 0: return e->GetPost1();
      case 1: return e->GetGateTime();
      default: return e->GetPost2();
    }
  };
  const int what = static_cast<int>(k % 3);
  if (what == 2) {
    uint32_t sum = 0;
    for (const CKadelWrkEvnt* e : notes) sum += static_cast<uint32_t>(value(e));
    return Done(0, std::trunc(static_cast<double>(sum) / static_cast<double>(notes.size()) + 0.5));
  }
  int64_t best = what == 0 ? 0 : (k / 3 == 1 ? INT32_MAX : 127);
  for (const CKadelWrkEvnt* e : notes) best = what == 0 ? std::max(best, value(e)) : std::min(best, value(e));
  return Done(0, static_cast<double>(static_cast<uint32_t>(best)));
}

int CKadelSrchEvaArrayEvntType::Search() {
  double kind = 0, param = 0;
  bool ok = ReadIn(1, &kind);
  ok = ReadIn(2, &param) && ok;
  OutVal(1, &ok);
  if (ok && param < 0) SetErrInfo(GetInElm(2)), ok = false;
  const int64_t k = Trunc(kind);
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk() || k < 0 || k > 2) return Done(1, 0);
  const int64_t p = Trunc(param);
  const auto width = static_cast<unsigned long>(std::min<int64_t>(p, 0xFFFFFFFF));
  int holds = 0;
  if (k == 0) holds = rul->GapTimeRulDataEvntArray(width);
  else if (k == 1) holds = rul->IntervalTimeRulDataEvntArray(width);
  else holds = rul->IntervalKeyRulDataEvntArray(static_cast<unsigned char>(p & 0xFF));
  return Done(0, holds ? 1 : 0);
}

// ---- sorting ----

namespace {
int Sorted(CKadelSrchArrayBase& f, CKadelRul* rul, int kind, double* count) {
  bool ok = true;
  f.OutVal(1, &ok);
  *count = 0;
  if (!ok || !rul) return 1;
  *count = (rul->*kSorts[kind])();
  return 0;
}
}  // namespace

int CKadelSrchSortArrayEvntFwdKey::Search() {
  double n = 0;
  const int rc = Sorted(*this, Rul(), 0, &n);
  return Done(rc, n);
}
int CKadelSrchSortArrayEvntRvsKey::Search() {
  double n = 0;
  const int rc = Sorted(*this, Rul(), 1, &n);
  return Done(rc, n);
}
int CKadelSrchSortArrayEvntFwdTime::Search() {
  double n = 0;
  const int rc = Sorted(*this, Rul(), 2, &n);
  return Done(rc, n);
}
int CKadelSrchSortArrayEvntRvsTime::Search() {
  double n = 0;
  const int rc = Sorted(*this, Rul(), 3, &n);
  return Done(rc, n);
}

int CKadelSrchSortArrayEvntType::Search() {
  double kind = 0;
  bool ok = ReadIn(1, &kind);
  const int64_t k = Trunc(kind);
  if (ok && (k < 0 || k > 11)) SetErrInfo(GetInElm(1)), ok = false;
  double n = 0;
  if (!ok) {
    bool out = true;
    OutVal(1, &out);
    return Done(1, 0);
  }
  const int rc = Sorted(*this, Rul(), static_cast<int>(k), &n);
  return Done(rc, n);
}

int CKadelSrchSortArrayEvntNoteInfoType::Search() {
  double dir = 0, field = 0;
  bool ok = ReadIn(1, &dir);
  ok = ReadIn(2, &field) && ok;
  OutVal(1, &ok);
  const int64_t d = Trunc(dir), f = Trunc(field);
  CKadelRul* rul = Rul();
  if (!ok || !rul || (d != 0 && d != 1) || f < 0 || f > 9) return Done(1, 0);
  const int n = d == 0 ? rul->SortFwdNoteInfoRulDataEvntArray(static_cast<int>(f))
                       : rul->SortRvsNoteInfoRulDataEvntArray(static_cast<int>(f));
  return Done(0, n);
}

// ---- entering the makers ----

namespace {
template <class T>
CKadelSrchEvnt* Make(CKadelRulSet* set, unsigned long number, CKadelRulElm* const* args) {
  if constexpr (std::is_constructible_v<T, CKadelRulSet*, int, CKadelRulElm*, CKadelRulElm*, CKadelRulElm*,
                                        CKadelRulElm*>)
    return new T(set, static_cast<int>(number), args[0], args[1], args[2], args[3]);
  else
    return new T(set, static_cast<int>(number), args[0], args[1], args[2]);
}

#define KADEL_ENTER(Name) CKadelSrchUtil::Enter(#Name, &Make<Name>)
const bool g_entered = [] {
  KADEL_ENTER(CKadelSrchGetArrayEvnt);
  KADEL_ENTER(CKadelSrchGetArrayEvntType);
  KADEL_ENTER(CKadelSrchPutArrayEvnt);
  KADEL_ENTER(CKadelSrchPutArrayEvntType);
  KADEL_ENTER(CKadelSrchPutArrayEvntArea);
  KADEL_ENTER(CKadelSrchPutArrayEvntAreaWrk);
  KADEL_ENTER(CKadelSrchPutArrayEvntAreaEvnt);
  KADEL_ENTER(CKadelSrchPutArrayEvntChord);
  KADEL_ENTER(CKadelSrchPutArrayEvntHarmo);
  KADEL_ENTER(CKadelSrchPutArrayEvntMeas);
  KADEL_ENTER(CKadelSrchPutArrayEvntMeasWrk);
  KADEL_ENTER(CKadelSrchPutArrayEvntNumNext);
  KADEL_ENTER(CKadelSrchPutArrayEvntNumPre);
  KADEL_ENTER(CKadelSrchPutArrayEvntNumWrkNext);
  KADEL_ENTER(CKadelSrchPutArrayEvntNumWrkPre);
  KADEL_ENTER(CKadelSrchClrAllArrayEvnt);
  KADEL_ENTER(CKadelSrchClrAllArrayEvntType);
  KADEL_ENTER(CKadelSrchClrArrayEvnt);
  KADEL_ENTER(CKadelSrchClrNumArrayEvnt);
  KADEL_ENTER(CKadelSrchClrDupArrayEvnt);
  KADEL_ENTER(CKadelSrchRmvArrayEvntTimeCmp);
  KADEL_ENTER(CKadelSrchRmvArrayEvntChord);
  KADEL_ENTER(CKadelSrchRmvArrayEvntProb);
  KADEL_ENTER(CKadelSrchRmvArrayEvntType);
  KADEL_ENTER(CKadelSrchRmvArrayEvntNoteInfoType);
  KADEL_ENTER(CKadelSrchSortArrayEvntFwdKey);
  KADEL_ENTER(CKadelSrchSortArrayEvntRvsKey);
  KADEL_ENTER(CKadelSrchSortArrayEvntFwdTime);
  KADEL_ENTER(CKadelSrchSortArrayEvntRvsTime);
  KADEL_ENTER(CKadelSrchSortArrayEvntType);
  KADEL_ENTER(CKadelSrchSortArrayEvntNoteInfoType);
  KADEL_ENTER(CKadelSrchProNum);
  KADEL_ENTER(CKadelSrchGetArrayEvntAry);
  KADEL_ENTER(CKadelSrchGetDupArrayEvnt);
  KADEL_ENTER(CKadelSrchGetHarmoArrayEvntAry);
  KADEL_ENTER(CKadelSrchPutArrayEvntAry);
  KADEL_ENTER(CKadelSrchClrExvArrayEvnt);
  KADEL_ENTER(CKadelSrchCmpAry);
  KADEL_ENTER(CKadelSrchGetDupAry);
  KADEL_ENTER(CKadelSrchGetExvAry);
  KADEL_ENTER(CKadelSrchEvaArrayEvntArp);
  KADEL_ENTER(CKadelSrchEvaArrayEvntRng);
  KADEL_ENTER(CKadelSrchEvaArrayEvntType);
  return true;
}();
#undef KADEL_ENTER
}  // namespace
