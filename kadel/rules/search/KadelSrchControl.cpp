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
