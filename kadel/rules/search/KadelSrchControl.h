// Control and selection functions: stopping the set for the current note, choosing between
// two values or two notes, the host's selected-track count, and the call of a subroutine of
// the rule text with input and output arguments.
#pragma once

#include "kadel/rules/search/KadelSrchCalc.h"

// Number x: when x is 0 the set runs no further function for the current note.
class CKadelSrchBreak : public CKadelSrchEvnt {
 public:
  CKadelSrchBreak(CKadelRulSet* set, int no, const CKadelRulElm* x = nullptr) : CKadelSrchEvnt(set, no, 1, 0, {x}) {}
  CString GetClassNameA() const override { return "CKadelSrchBreak"; }
  int Search() override;
};

// Number type, number a, number b, &value: 0 the larger, 1 the smaller, 2 a unless it is 0.
class CKadelSrchSelType : public CKadelSrchCalc {
 public:
  CKadelSrchSelType(CKadelRulSet* set, int no, const CKadelRulElm* t = nullptr, const CKadelRulElm* a = nullptr,
                    const CKadelRulElm* b = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchCalc(set, no, 3, {t, a, b, o}) {}
  CString GetClassNameA() const override { return "CKadelSrchSelType"; }
  int Search() override;
};

// Number switch, number a, number b, &value: a for switch 0, else b.
class CKadelSrchSelSw : public CKadelSrchSelType {
 public:
  CKadelSrchSelSw(CKadelRulSet* set, int no, const CKadelRulElm* s = nullptr, const CKadelRulElm* a = nullptr,
                  const CKadelRulElm* b = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchSelType(set, no, s, a, b, o) {}
  CString GetClassNameA() const override { return "CKadelSrchSelSw"; }
  int Search() override;
};

// Number switch, event a, event b, &event: note a for switch 0, else note b.
class CKadelSrchSelEvntSw : public CKadelSrchSelType {
 public:
  CKadelSrchSelEvntSw(CKadelRulSet* set, int no, const CKadelRulElm* s = nullptr, const CKadelRulElm* a = nullptr,
                      const CKadelRulElm* b = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchSelType(set, no, s, a, b, o) {}
  CString GetClassNameA() const override { return "CKadelSrchSelEvntSw"; }
  int Search() override;
};

// &value: the number of tracks selected in the host, which the host never reports (0).
class CKadelSrchSelTrk : public CKadelSrchEvnt {
 public:
  CKadelSrchSelTrk(CKadelRulSet* set, int no, const CKadelRulElm* o = nullptr) : CKadelSrchEvnt(set, no, 0, 1, {o}) {}
  CString GetClassNameA() const override { return "CKadelSrchSelTrk"; }
  int Search() override { return WriteVal(1, 0.0) ? 0 : 1; }
};

// The "#subN(...)" call is the interpreter's own CKadelSrchSubRoutine (kadel/rules/KadelRulSub.h).
