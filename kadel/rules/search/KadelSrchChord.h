// Sounding-together tests: whether two notes sound together by more than a margin, and
// whether some other note before or after a note (in block order or work order, any string)
// overlaps it by more than a margin.
#pragma once

#include "kadel/rules/search/KadelSrchNoteCmp.h"

// Event, event, margin, &value.
class CKadelSrchIsChord : public CKadelSrchDurCmp {
 public:
  CKadelSrchIsChord(CKadelRulSet* set, int no, const CKadelRulElm* a = nullptr, const CKadelRulElm* b = nullptr,
                    const CKadelRulElm* m = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchDurCmp(set, no, a, b, m, o) {}
  CString GetClassNameA() const override { return "CKadelSrchIsChord"; }
  int Search() override;
};

// Event, margin, &value.
#define KADEL_SRCH_HARMO(Name)                                                                        \
  class Name : public CKadelSrchOffTime {                                                             \
   public:                                                                                            \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* m = nullptr, \
         const CKadelRulElm* o = nullptr)                                                             \
        : CKadelSrchOffTime(set, no, e, m, o) {}                                                      \
    CString GetClassNameA() const override { return #Name; }                                          \
    int Search() override;                                                                            \
  };
KADEL_SRCH_HARMO(CKadelSrchHarmoNext)
KADEL_SRCH_HARMO(CKadelSrchHarmoPre)
KADEL_SRCH_HARMO(CKadelSrchHarmoWrkNext)
KADEL_SRCH_HARMO(CKadelSrchHarmoWrkPre)
#undef KADEL_SRCH_HARMO
