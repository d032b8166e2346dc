// The rule interpreter's side of the search functions' host: rule sets, argument elements and
// rule variables as the search functions see them. One instance installs itself when the
// library loads; a test that installs a stand-in puts this one back when it is done.
#include <vector>

#include "kadel/rules/KadelRul.h"
#include "kadel/rules/KadelRulSub.h"
#include "kadel/rules/search/KadelSrchHost.h"
#include "kadel/shell/KadelTimeMgr.h"

namespace zep::kadel {
namespace {

// The cast gives null for null data and for data of another kind alike, so the methods below need
// a single test to cover both.
template <class T>
T* As(CKadelRulData* data) {
  return dynamic_cast<T*>(data);
}

class RulSrchHost final : public CKadelSrchHost {
 public:
  CKadelWrk* GetWrk(CKadelRulSet* set) override { return set ? set->Wrk() : nullptr; }
  int GetSetNo(CKadelRulSet* set) override { return set ? set->GetSetNo() : -1; }
  CKadelWrkEvnt* GetCurrentNote(CKadelRulSet* set) override { return set ? set->CurWrkEvnt() : nullptr; }
  IMPEventList* GetEventList(CKadelRulSet* set) override {
    return set && set->Rul() ? set->Rul()->EventList() : nullptr;
  }
  // The result is 0 on success and 1 when there is no set or no rule behind it, in which case
  // *value keeps what it held. A null value pointer is allowed and turns the call into a plain
  // test for a rule.
  int GetGlobal(CKadelRulSet* set, DWORD n, double* value) override {
    if (!set || !set->Rul()) return 1;
    if (value) *value = set->Rul()->GetGlobal(n);
    return 0;
  }
  int SetGlobal(CKadelRulSet* set, DWORD n, double value) override {
    if (!set || !set->Rul()) return 1;
    set->Rul()->SetGlobal(n, value);
    return 0;
  }
  // Either pointer may be null when the caller wants only one end of the range. On a result of 1
  // neither is written.
  int GetProcArea(CKadelRulSet* set, int64_t* start, int64_t* end) override {
    CKadelTimeInfo* range = set && set->Rul() ? set->Rul()->RangeInfo() : nullptr;
    if (!range) return 1;
    if (start) *start = range->GetTimeS();
    if (end) *end = range->GetTimeE();
    return 0;
  }
  CKadelRul* GetRul(CKadelRulSet* set) override { return set ? set->Rul() : nullptr; }
  void SetErrInfo(CKadelRulSet* set, CString text) override {
    if (set) set->SetErrInfo(text);
  }
  void SetBreak(CKadelRulSet* set) override {
    if (set) set->SetBreak(1);
  }
  int CallSub(CKadelRulSet* set, int subNo, const CTypedPtrList<CPtrList, CKadelRulElm*>& in,
              const CTypedPtrList<CPtrList, CKadelRulElm*>& out) override {
    // Only the pointers are copied, so the elements stay with the caller and the outputs are
    // written straight into them. Null entries are kept here because Call skips them itself.
    std::vector<CKadelRulElm*> ins, outs;
    for (POSITION p = in.GetHeadPosition(); p;) ins.push_back(in.GetNext(p));
    for (POSITION p = out.GetHeadPosition(); p;) outs.push_back(out.GetNext(p));
    return CKadelSrchSubRoutine::Call(set, subNo, ins, outs);
  }

  void GetElm(const CKadelRulElm* elm, Elm* out) override {
    if (!out) return;
    *out = Elm();
    if (!elm) return;
    out->data = elm->RulData();
    out->type = elm->GetDataType();
    out->sign = elm->GetSign();
    out->plus = elm->GetPlus() ? 1 : 0;
    out->number = elm->GetData();
    out->text = elm->GetStrData();
    out->hasSub = elm->RulElmList() && !elm->RulElmList()->IsEmpty();
  }
  // The copy is allocated here and belongs to the caller; DeleteElm is the matching release.
  CKadelRulElm* CopyElm(const CKadelRulElm* elm) override {
    if (!elm) return nullptr;
    auto* copy = new CKadelRulElm;
    copy->CopyFrom(*elm);
    return copy;
  }
  void DeleteElm(CKadelRulElm* elm) override { delete elm; }

  CString GetClassName(CKadelRulData* data) override { return data ? data->GetClassName() : CString(); }
  int GetDataNo(CKadelRulData* data) override { return data ? static_cast<int>(data->GetDataNo()) : 0; }
  // Null data or data that is not a value variable reads as 0.0 and still counts as success. False
  // comes back only when the variable's own read reports an error. Unlike the other getters here,
  // out must not be null.
  bool GetVal(CKadelRulData* data, double* out) override {
    auto* v = As<CKadelRulDataVal>(data);
    if (!v) {
      *out = 0.0;
      return true;
    }
    return v->ReadData(out) == 0;
  }
  void SetVal(CKadelRulData* data, double value) override {
    if (auto* v = As<CKadelRulDataVal>(data)) v->SetData(value);
  }
  CString GetStr(CKadelRulData* data) override {
    auto* s = As<CKadelRulDataStr>(data);
    return s ? s->GetData() : CString();
  }
  void SetStr(CKadelRulData* data, CString text) override {
    // The address is that of the by-value parameter, which lives only until this method returns.
    if (auto* s = As<CKadelRulDataStr>(data)) s->SetData(&text);
  }
  CKadelWrkEvnt* ResolveEvnt(CKadelRulData* data, BYTE relation) override {
    auto* e = As<CKadelRulDataEvnt>(data);
    return e ? e->Related(relation, 1) : nullptr;
  }
  // Events are appended, so whatever the list held before stays in front. Entries that are null or
  // have no event are skipped, which means list positions need not match array indexes: entries A,
  // null, B give the list A, B.
  int GetAryEvnts(CKadelRulData* data, CKadelEvntList* out) override {
    auto* ary = As<CKadelRulDataAry>(data);
    if (!ary || !out) return 1;
    const CKadelRulDataEvntArray& entries = ary->Entries();
    for (int i = 0; i < entries.GetSize(); ++i)
      if (CKadelRulDataEvnt* entry = entries[i])
        if (CKadelWrkEvnt* e = entry->Evnt(0)) out->AddTail(e);
    return 0;
  }
  int SetAryEvnts(CKadelRulData* data, const CKadelEvntList& events) override {
    auto* ary = As<CKadelRulDataAry>(data);
    if (!ary) return 1;
    // The old entries go first because the new ones are numbered from 0 again; without this a
    // shorter list would leave the tail of the old one behind.
    ary->ClearRulDataEvntArray();
    int n = 0;
    for (POSITION p = events.GetHeadPosition(); p;) ary->SetDataEvnt(n++, events.GetNext(p));
    return 0;
  }
  void SetEvnt(CKadelRulData* data, CKadelWrkEvnt* note) override {
    if (auto* e = As<CKadelRulDataEvnt>(data)) e->SetEvnt(note);
  }
};

// The host is a member, so it is fully built before the constructor body hands out its address.
struct Installed {
  RulSrchHost host;
  Installed() { CKadelSrchHost::Install(&host); }
  ~Installed() {
    if (CKadelSrchHost::Get() == &host) CKadelSrchHost::Install(nullptr);
  }
} g_installed;

}  // namespace
}  // namespace zep::kadel
