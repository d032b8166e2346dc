#include "kadel/rules/search/KadelSrchEvnt.h"

#include <cmath>

namespace {
CKadelSrchHost*& Installed() {
  static CKadelSrchHost* host = nullptr;
  return host;
}

constexpr const char* kVal = "CKadelRulDataVal";
constexpr const char* kStr = "CKadelRulDataStr";
constexpr const char* kEvnt = "CKadelRulDataEvnt";
constexpr const char* kAry = "CKadelRulDataAry";
constexpr const char* kVAry = "CKadelRulDataVAry";
}  // namespace

namespace zep::kadel::srch {
int64_t Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}
uint32_t ULow32(double v) { return static_cast<uint32_t>(static_cast<uint64_t>(Trunc(v))); }
int32_t Low32(double v) { return static_cast<int32_t>(ULow32(v)); }
uint8_t Low8(double v) { return static_cast<uint8_t>(ULow32(v)); }
}  // namespace zep::kadel::srch

void CKadelSrchHost::Install(CKadelSrchHost* host) { Installed() = host; }
CKadelSrchHost* CKadelSrchHost::Get() { return Installed(); }

CKadelSrchEvnt::CKadelSrchEvnt(CKadelRulSet* set, int no, int inNum, int outNum,
                               std::initializer_list<const CKadelRulElm*> elements)
    : m_set(set), m_no(no), m_inNum(inNum), m_outNum(outNum) {
  int i = 0;
  for (const CKadelRulElm* e : elements) {
    if (i >= kMaxIn + kMaxOut) break;
    m_elm[i++] = e && Host() ? Host()->CopyElm(e) : nullptr;
  }
}

CKadelSrchEvnt::~CKadelSrchEvnt() {
  for (CKadelRulElm*& e : m_elm)
    if (e && Host()) {
      Host()->DeleteElm(e);
      e = nullptr;
    }
}

CKadelWrk* CKadelSrchEvnt::GetWrk() const { return Host() ? Host()->GetWrk(m_set) : nullptr; }

CKadelWrkEvnt* CKadelSrchEvnt::GetCurrentNote() const { return Host() ? Host()->GetCurrentNote(m_set) : nullptr; }

bool CKadelSrchEvnt::IsKind(CKadelRulElm* elm, const char* kind, CKadelRulData** data) {
  if (!elm || !Host()) return false;
  CKadelSrchHost::Elm f;
  Host()->GetElm(elm, &f);
  if (!f.data || Host()->GetClassName(f.data) != kind) return false;
  if (data) *data = f.data;
  return true;
}

int CKadelSrchEvnt::GetRulDataVal(CKadelRulElm* elm, CKadelRulData** data) { return IsKind(elm, kVal, data) ? 0 : 1; }
int CKadelSrchEvnt::GetRulDataStr(CKadelRulElm* elm, CKadelRulData** data) { return IsKind(elm, kStr, data) ? 0 : 1; }
int CKadelSrchEvnt::GetRulDataEvnt(CKadelRulElm* elm, CKadelRulData** data) { return IsKind(elm, kEvnt, data) ? 0 : 1; }
int CKadelSrchEvnt::GetRulDataAry(CKadelRulElm* elm, CKadelRulData** data) { return IsKind(elm, kAry, data) ? 0 : 1; }
int CKadelSrchEvnt::GetRulDataVAry(CKadelRulElm* elm, CKadelRulData** data) {
  return IsKind(elm, kVAry, data) ? 0 : 1;
}

int CKadelSrchEvnt::GetWrkEvnt(CKadelRulElm* elm, CKadelWrkEvnt** note) {
  CKadelRulData* data = nullptr;
  if (!IsKind(elm, kEvnt, &data)) return 1;
  CKadelSrchHost::Elm f;
  Host()->GetElm(elm, &f);
  if (f.type < 1 || f.type > 5) return 1;
  CKadelWrkEvnt* e = Host()->ResolveEvnt(data, f.type);
  if (!e) return 1;
  if (note) *note = e;
  return 0;
}

int CKadelSrchEvnt::ReadWrkEvnt(CKadelRulElm* elm, CKadelWrkEvnt** note) {
  const int before = GetErrInfo(elm);
  const int failed = GetWrkEvnt(elm, note);
  const int after = GetErrInfo(elm);
  if (failed) SetErrInfo(elm);
  if (before == 0 && after == 1) SetErrInfo(elm, 0);
  return failed;
}

int CKadelSrchEvnt::GetData(CKadelRulElm* elm, CString* text) {
  if (!elm || !Host()) return 1;
  CKadelSrchHost::Elm f;
  Host()->GetElm(elm, &f);
  if (f.data) {
    if (Host()->GetClassName(f.data) != kStr || f.type != 0) return 1;
    if (text) *text = Host()->GetStr(f.data);
    return 0;
  }
  if (f.hasSub || f.type != 0 || f.text.IsEmpty()) return 1;
  if (text) *text = f.text;
  return 0;
}

int CKadelSrchEvnt::GetData(CKadelRulElm* elm, double* value) {
  if (!elm || !Host()) return 1;
  CKadelSrchHost::Elm f;
  Host()->GetElm(elm, &f);
  const double sign = f.plus ? 1.0 : -1.0;
  double v = 0.0;
  if (f.data) {
    const CString kind = Host()->GetClassName(f.data);
    if (kind == kVal) {
      if (f.type != 0) return 1;
      if (!Host()->GetVal(f.data, &v)) return 1;
    } else if (kind == kEvnt) {
      CKadelWrkEvnt* e = Host()->ResolveEvnt(f.data, 1);
      if (!e) return 1;
      const CKadelFngrInfo* fi = e->GetFngrInfo();
      switch (f.type) {
        case 11: v = static_cast<double>(e->GetTime()); break;
        case 12: v = static_cast<double>(e->GetGateTime()); break;
        case 13: v = e->GetPost1(); break;
        case 14: v = e->GetPost2(); break;
        case 21: v = fi ? fi->GetGen() : 0; break;
        case 22: v = fi ? fi->GetFng() : 0; break;
        case 23: v = fi ? fi->GetPos() : 0; break;
        case 24: v = fi ? fi->GetCho() : 0; break;
        case 31: v = e->GetProb(static_cast<int>(f.number)); break;
        case 32: v = e->GetOut(static_cast<int>(f.number)); break;
        default: return 1;
      }
    } else {
      return 1;
    }
  } else {
    if (f.hasSub || f.type != 0 || !f.text.IsEmpty()) return 1;
    v = f.number;
  }
  if (value) *value = v * sign;
  return 0;
}

void CKadelSrchEvnt::GetInRulElmList(CKadelRulElmList& list) const {
  for (int i = 0; i < m_inNum; ++i) list.AddTail(m_elm[i]);
}

void CKadelSrchEvnt::GetOutRulElmList(CKadelRulElmList& list) const {
  for (int i = 0; i < m_outNum; ++i) list.AddTail(m_elm[m_inNum + i]);
}

void CKadelSrchEvnt::GetRulElmList(CKadelRulElmList& list) const {
  list.RemoveAll();
  GetInRulElmList(list);
  GetOutRulElmList(list);
}

int CKadelSrchEvnt::GetErrInfo(CKadelRulElm* elm) {
  if (!IsKind(elm, kEvnt, nullptr)) return 0;
  CKadelWrkEvnt* note = GetCurrentNote();
  const int set = Host()->GetSetNo(m_set);
  return note && set >= 0 ? note->GetErr(set) : 0;
}

void CKadelSrchEvnt::SetErrInfo(CKadelRulElm* elm, int flag) {
  if (!IsKind(elm, kEvnt, nullptr)) return;
  CKadelWrkEvnt* note = GetCurrentNote();
  const int set = Host()->GetSetNo(m_set);
  if (note && set >= 0) note->SetErr(set, flag);
}

void CKadelSrchEvnt::SetErrInfo(CKadelRulElm* elm) {
  if (!elm || !Host()) return;
  CKadelSrchHost::Elm f;
  Host()->GetElm(elm, &f);
  CString name;
  if (f.data) {
    const CString kind = Host()->GetClassName(f.data);
    if (kind == kEvnt) return;  // carried by the note's error flag
    const char* prefix = kind == kVal ? "val" : kind == kStr ? "str" : kind == kAry ? "ary" : kind == kVAry ? "vary" : nullptr;
    if (prefix) name.Format("%s%d", prefix, Host()->GetDataNo(f.data));
  } else if (f.text.IsEmpty()) {
    name.Format("%lld", static_cast<long long>(std::trunc(f.number * (f.plus ? 1.0 : -1.0))));
  } else {
    name = f.text;
  }
  SetErrInfo(name);
}

void CKadelSrchEvnt::SetErrInfo(CString text) {
  if (Host()) Host()->SetErrInfo(m_set, text);
}

void CKadelSrchEvnt::SetErrInfo(CKadelWrkEvnt* note) {
  const int set = Host() ? Host()->GetSetNo(m_set) : -1;
  if (note && set >= 0) note->SetErr(set, 1);
}

void CKadelSrchEvnt::SetErrInfo() { SetErrInfo(GetCurrentNote()); }

bool CKadelSrchEvnt::ReadIn(int k, double* value) {
  if (GetData(GetInElm(k), value) == 0) return true;
  SetErrInfo(GetInElm(k));
  return false;
}

bool CKadelSrchEvnt::WriteVal(int k, double value) {
  CKadelRulData* d = nullptr;
  if (GetRulDataVal(GetOutElm(k), &d)) {
    SetErrInfo(GetOutElm(k));
    return false;
  }
  Host()->SetVal(d, value);
  return true;
}

bool CKadelSrchEvnt::WriteStr(int k, CString text) {
  CKadelRulData* d = nullptr;
  if (GetRulDataStr(GetOutElm(k), &d)) {
    SetErrInfo(GetOutElm(k));
    return false;
  }
  Host()->SetStr(d, text);
  return true;
}

bool CKadelSrchEvnt::WriteEvnt(int k, CKadelWrkEvnt* note) {
  CKadelRulData* d = nullptr;
  if (GetRulDataEvnt(GetOutElm(k), &d)) {
    SetErrInfo(GetOutElm(k));
    return false;
  }
  Host()->SetEvnt(d, note);
  return true;
}

namespace {
template <typename Get>
CKadelRulData* CheckedOut(CKadelSrchEvnt* f, int k, bool* ok, Get get) {
  CKadelRulData* d = nullptr;
  if ((f->*get)(f->GetOutElm(k), &d) == 0) return d;
  f->SetErrInfo(f->GetOutElm(k));
  *ok = false;
  return nullptr;
}
}  // namespace

CKadelRulData* CKadelSrchEvnt::OutVal(int k, bool* ok) { return CheckedOut(this, k, ok, &CKadelSrchEvnt::GetRulDataVal); }
CKadelRulData* CKadelSrchEvnt::OutStr(int k, bool* ok) { return CheckedOut(this, k, ok, &CKadelSrchEvnt::GetRulDataStr); }
CKadelRulData* CKadelSrchEvnt::OutEvnt(int k, bool* ok) {
  return CheckedOut(this, k, ok, &CKadelSrchEvnt::GetRulDataEvnt);
}
