// A stand-in for the rule interpreter under the search functions: rule sets and rule variables
// as plain records that the fake host hands to the functions as the interpreter's opaque
// pointers. Argument elements are the interpreter's own CKadelRulElm objects, since the
// functions keep them in element lists.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kadel/rules/KadelRulElm.h"
#include "kadel/rules/search/KadelSrchEvnt.h"
#include "kadel/tests/WorkFixture.h"
#include "kadel/work/KadelWrkUtil.h"

namespace kadeltest {

struct FakeData {
  std::string kind;  // run-time class name
  int no = 0;
  double val = 0.0;
  CString str;
  CKadelWrkEvnt* note = nullptr;
  std::vector<CKadelWrkEvnt*> events;  // an array variable's
};

struct FakeSet {
  CKadelWrk* wrk = nullptr;
  int setNo = 0;
  CKadelWrkEvnt* current = nullptr;
  CString errText;
  bool brk = false;
  IMPEventList* song = nullptr;
  int64_t areaStart = 0, areaEnd = -1;  // -1: no processing range
  bool rule = true;
  std::vector<double> globals;
  CKadelRul* rul = nullptr;  // the loaded rules with their array of events
};

class FakeSrchHost : public CKadelSrchHost {
 public:
  FakeSrchHost() : m_before(Get()) { Install(this); }
  ~FakeSrchHost() override { Install(m_before); }

  // ---- making arguments ----
  CKadelRulElm* Lit(double v) {
    Elm e;
    e.number = v < 0 ? -v : v;
    e.plus = v < 0 ? 0 : 1;
    return Keep(e);
  }
  CKadelRulElm* Text(const char* s) {
    Elm e;
    e.text = s;
    return Keep(e);
  }
  FakeData* Data(const char* kind, int no, double val = 0.0) {
    datas.push_back({kind, no, val, CString(), nullptr});
    return &datas.back();
  }
  CKadelRulElm* Ref(FakeData* d, BYTE type = 0, bool minus = false, double number = 0.0) {
    Elm e;
    e.data = reinterpret_cast<CKadelRulData*>(d);
    e.type = type;
    e.plus = minus ? 0 : 1;
    e.number = number;
    return Keep(e);
  }
  CKadelRulSet* Set(FakeSet* s) { return reinterpret_cast<CKadelRulSet*>(s); }

  // ---- the interface ----
  CKadelWrk* GetWrk(CKadelRulSet* set) override { return S(set)->wrk; }
  int GetSetNo(CKadelRulSet* set) override { return S(set)->setNo; }
  CKadelWrkEvnt* GetCurrentNote(CKadelRulSet* set) override { return S(set)->current; }
  IMPEventList* GetEventList(CKadelRulSet* set) override { return S(set)->song; }
  int GetGlobal(CKadelRulSet* set, DWORD n, double* value) override {
    if (!S(set)->rule) return 1;
    *value = n < S(set)->globals.size() ? S(set)->globals[n] : 0.0;
    return 0;
  }
  int SetGlobal(CKadelRulSet* set, DWORD n, double value) override {
    if (!S(set)->rule) return 1;
    if (n >= S(set)->globals.size()) S(set)->globals.resize(n + 1, 0.0);
    S(set)->globals[n] = value;
    return 0;
  }
  int GetProcArea(CKadelRulSet* set, int64_t* start, int64_t* end) override {
    if (S(set)->areaEnd < 0) return 1;
    *start = S(set)->areaStart;
    *end = S(set)->areaEnd;
    return 0;
  }
  CKadelRul* GetRul(CKadelRulSet* set) override { return S(set)->rul; }
  void SetErrInfo(CKadelRulSet* set, CString text) override { S(set)->errText = text; }
  void SetBreak(CKadelRulSet* set) override { S(set)->brk = true; }
  // Records the call; a subroutine that doubles its first input into its first output.
  int CallSub(CKadelRulSet* set, int subNo, const CTypedPtrList<CPtrList, CKadelRulElm*>& in,
              const CTypedPtrList<CPtrList, CKadelRulElm*>& out) override {
    lastSub = subNo;
    lastIn = in.GetCount();
    if (in.IsEmpty() || out.IsEmpty()) return 0;
    Elm a, b;
    GetElm(in.GetHead(), &a);
    GetElm(out.GetHead(), &b);
    if (!b.data) return 1;
    D(b.data)->val = 2 * (a.data ? D(a.data)->val : a.number);
    (void)set;
    return 0;
  }
  int lastSub = -1;
  int lastIn = 0;
  void GetElm(const CKadelRulElm* elm, Elm* out) override {
    out->data = elm->RulData();
    out->type = elm->GetDataType();
    out->sign = elm->GetSign();
    out->plus = static_cast<BYTE>(elm->GetPlus());
    out->number = elm->GetData();
    out->text = elm->GetStrData();
    out->hasSub = elm->RulElmList() != nullptr;
  }
  CKadelRulElm* CopyElm(const CKadelRulElm* elm) override {
    ++copies;
    auto* copy = new CKadelRulElm;
    copy->CopyFrom(*elm);
    return copy;
  }
  void DeleteElm(CKadelRulElm* elm) override {
    --copies;
    delete elm;
  }
  CString GetClassName(CKadelRulData* d) override { return D(d)->kind.c_str(); }
  int GetDataNo(CKadelRulData* d) override { return D(d)->no; }
  bool GetVal(CKadelRulData* d, double* out) override {
    *out = D(d)->val;
    return true;
  }
  void SetVal(CKadelRulData* d, double v) override { D(d)->val = v; }
  CString GetStr(CKadelRulData* d) override { return D(d)->str; }
  void SetStr(CKadelRulData* d, CString s) override { D(d)->str = s; }
  int GetAryEvnts(CKadelRulData* d, CKadelEvntList* out) override {
    if (D(d)->kind != "CKadelRulDataAry") return 1;
    for (CKadelWrkEvnt* e : D(d)->events) out->AddTail(e);
    return 0;
  }
  int SetAryEvnts(CKadelRulData* d, const CKadelEvntList& events) override {
    if (D(d)->kind != "CKadelRulDataAry") return 1;
    D(d)->events.clear();
    for (POSITION p = events.GetHeadPosition(); p;) D(d)->events.push_back(events.GetNext(p));
    return 0;
  }
  void SetEvnt(CKadelRulData* d, CKadelWrkEvnt* note) override {
    D(d)->note = note && (note->GetStatus() & 0xF0) == 0x90 ? note : nullptr;
  }
  CKadelWrkEvnt* ResolveEvnt(CKadelRulData* d, BYTE relation) override {
    CKadelWrkEvnt* e = D(d)->note;
    if (e && relation == 4) e = CKadelWrkUtil::GetWrkNextNoteEvnt(e);
    if (e && relation == 5) e = CKadelWrkUtil::GetWrkPrevNoteEvnt(e);
    if (e && (relation == 2 || relation == 3)) {
      CKadelWrkBlk* b = e->GetOwner();
      POSITION p = e->GetPosEvnt();
      CKadelWrkEvnt* found = nullptr;
      if (relation == 2) b->GetNext(p);
      else b->GetPrev(p);
      while (p && !found) {
        CKadelWrkEvnt* c = relation == 2 ? b->GetNext(p) : b->GetPrev(p);
        if ((c->GetStatus() & 0xF0) == 0x90) found = c;
      }
      e = found;
    }
    if (!e && marking && marking->current) marking->current->SetErr(marking->setNo, 1);
    return e;
  }

  FakeSet* marking = nullptr;  // the set whose current note resolution failures mark
  int copies = 0;

 private:
  CKadelRulElm* Keep(const Elm& e) {
    auto& elm = elms.emplace_back(std::make_unique<CKadelRulElm>());
    elm->Set(e.data, e.type, e.sign, e.plus, e.number, e.text, e.hasSub ? new CKadelRulElmList : nullptr);
    return elm.get();
  }
  static FakeSet* S(CKadelRulSet* s) { return reinterpret_cast<FakeSet*>(s); }
  static FakeData* D(CKadelRulData* d) { return reinterpret_cast<FakeData*>(d); }
  CKadelSrchHost* m_before;  // the interpreter's own, back in place afterwards
  std::deque<std::unique_ptr<CKadelRulElm>> elms;
  std::deque<FakeData> datas;
};

// Work data, the stand-in interpreter and one rule set over them, whose current note's
// resolution failures the host marks.
struct SrchScene {
  Work work;
  FakeSrchHost host;
  FakeSet set;
  SrchScene() {
    set.wrk = &work.wrk;
    host.marking = &set;
  }
  // An event argument naming the note (or none).
  CKadelRulElm* EvOf(CKadelWrkEvnt* e, BYTE type = 1) {
    FakeData* d = host.Data("CKadelRulDataEvnt", 1);
    d->note = e;
    return host.Ref(d, type);
  }
};

// Makes a search function of class T from its elements in rule-text order (missing ones null).
using SrchMaker = std::function<std::unique_ptr<CKadelSrchEvnt>(CKadelRulSet*, std::vector<CKadelRulElm*>)>;

namespace detail {
// The constructor (rule set, number, N elements) for the largest N that T accepts.
template <typename T, size_t... I>
constexpr bool TakesElements(std::index_sequence<I...>) {
  return std::is_constructible_v<T, CKadelRulSet*, int, decltype((void)I, static_cast<CKadelRulElm*>(nullptr))...>;
}
template <typename T, size_t... I>
std::unique_ptr<CKadelSrchEvnt> MakeWith(CKadelRulSet* set, const std::vector<CKadelRulElm*>& e,
                                         std::index_sequence<I...>) {
  return std::make_unique<T>(set, 1, e[I]...);
}
template <typename T, size_t N>
std::unique_ptr<CKadelSrchEvnt> MakeLargest(CKadelRulSet* set, const std::vector<CKadelRulElm*>& e) {
  if constexpr (N == 0 || TakesElements<T>(std::make_index_sequence<N>{}))
    return MakeWith<T>(set, e, std::make_index_sequence<N>{});
  else
    return MakeLargest<T, N - 1>(set, e);
}
}  // namespace detail

template <typename T>
SrchMaker MakeSrch() {
  return [](CKadelRulSet* set, std::vector<CKadelRulElm*> e) -> std::unique_ptr<CKadelSrchEvnt> {
    e.resize(10, nullptr);
    return detail::MakeLargest<T, 10>(set, e);
  };
}

// A number or text argument of a table row.
struct SrchArg {
  double v = 0;
  const char* text = nullptr;
  SrchArg(double x) : v(x) {}
  SrchArg(int x) : v(x) {}
  SrchArg(const char* t) : text(t) {}
  CKadelRulElm* Make(FakeSrchHost& host) const { return text ? host.Text(text) : host.Lit(v); }
};

}  // namespace kadeltest
