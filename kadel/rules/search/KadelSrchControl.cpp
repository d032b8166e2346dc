#include "kadel/rules/search/KadelSrchControl.h"

using zep::kadel::srch::Trunc;

int CKadelSrchBreak::Search() {
  double x = 0;
  if (!ReadIn(1, &x)) return 1;
  if (x == 0 && Host()) Host()->SetBreak(GetRulSet());
  return 0;
}

int CKadelSrchSelType::Search() {
  double v[3] = {};
  for (int k = 1; k <= 3; ++k)
    if (!ReadIn(k, &v[k - 1])) return 0;
  CKadelRulData* out = nullptr;
  if (GetRulDataVal(GetOutElm(1), &out)) {
    SetErrInfo(GetOutElm(1));
    return 1;
  }
  const double a = v[1], b = v[2];
  double result = 0;
  int code = 0;
  switch (Trunc(v[0])) {
    case 0: result = a > b ? a : b; break;
    case 1: result = a >= b ? b : a; break;
    case 2: result = a != 0 ? a : b; break;
    default:
      SetErrInfo(GetInElm(1));
      code = 1;
  }
  Host()->SetVal(out, result);
  return code;
}

int CKadelSrchSelSw::Search() {
  double sw = 0, a = 0, b = 0;
  if (!ReadIn(1, &sw)) return 0;
  const bool readA = ReadIn(2, &a);
  const bool readB = ReadIn(3, &b);
  CKadelRulData* out = nullptr;
  if (GetRulDataVal(GetOutElm(1), &out)) {
    SetErrInfo(GetOutElm(1));
    return 1;
  }
  const bool second = sw != 0;
  const double result = second ? (readB ? b : 0) : (readA ? a : 0);
  Host()->SetVal(out, result);
  return readA && readB ? 0 : 1;
}

int CKadelSrchSelEvntSw::Search() {
  double sw = 0;
  if (!ReadIn(1, &sw)) return 0;
  CKadelWrkEvnt *a = nullptr, *b = nullptr;
  const bool readA = ReadWrkEvnt(GetInElm(2), &a) == 0;
  const bool readB = ReadWrkEvnt(GetInElm(3), &b) == 0;
  CKadelRulData* out = nullptr;
  if (GetRulDataEvnt(GetOutElm(1), &out)) {
    SetErrInfo(GetOutElm(1));
    return 1;
  }
  Host()->SetEvnt(out, sw != 0 ? (readB ? b : nullptr) : (readA ? a : nullptr));
  return readA && readB ? 0 : 1;
}

CKadelSrchSubRoutine::~CKadelSrchSubRoutine() {
  Clear(m_in);
  Clear(m_out);
}

void CKadelSrchSubRoutine::Clear(CKadelRulElmList& list) {
  while (!list.IsEmpty()) {
    CKadelRulElm* e = list.RemoveHead();
    if (e && Host()) Host()->DeleteElm(e);
  }
}

void CKadelSrchSubRoutine::Copy(CKadelRulElmList& to, const CKadelRulElmList& from) {
  Clear(to);
  for (POSITION p = from.GetHeadPosition(); p;) {
    const CKadelRulElm* e = from.GetNext(p);
    to.AddTail(e && Host() ? Host()->CopyElm(e) : nullptr);
  }
}

int CKadelSrchSubRoutine::Search() {
  if (!GetRulSet() || m_subNo < 0 || !Host()) return 0;
  // Empty entries are passed over; the parameters count the arguments that are there.
  CKadelRulElmList in, out;
  for (POSITION p = m_in.GetHeadPosition(); p;)
    if (CKadelRulElm* e = m_in.GetNext(p)) in.AddTail(e);
  for (POSITION p = m_out.GetHeadPosition(); p;)
    if (CKadelRulElm* e = m_out.GetNext(p)) out.AddTail(e);
  return Host()->CallSub(GetRulSet(), m_subNo, in, out);
}
