// Value and arithmetic search functions: copy, integer and fraction parts, random numbers,
// powers, remainders, bits, limits, comparisons and hexadecimal texts. Copy, Int, Rnd and Rem
// stop at the first unreadable input and leave the output as it was; the others read every
// argument and write their output also after a failure (0, the empty text, or for Lim the value
// as read).
#pragma once

#include "kadel/rules/search/KadelSrchEvnt.h"

class CKadelSrchCalc : public CKadelSrchEvnt {
 public:
  CKadelSrchCalc(CKadelRulSet* set, int no, const CKadelRulElm* i1 = nullptr, const CKadelRulElm* o1 = nullptr)
      : CKadelSrchEvnt(set, no, 1, 1, {i1, o1}) {}
  CString GetClassNameA() const override { return "CKadelSrchCalc"; }

 protected:
  CKadelSrchCalc(CKadelRulSet* set, int no, int inNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchEvnt(set, no, inNum, 1, e) {}
  // The read-all reading: every input read and named; the output written in any case with
  // `f`'s result, or `failValue` after a failure.
  template <typename F>
  int ReadAll(F f, double failValue);
};

#define KADEL_SRCH_CALC1(Name)                                                                          \
  class Name : public CKadelSrchCalc {                                                                  \
   public:                                                                                              \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* i1 = nullptr, const CKadelRulElm* o1 = nullptr) \
        : CKadelSrchCalc(set, no, i1, o1) {}                                                            \
    CString GetClassNameA() const override { return #Name; }                                            \
    int Search() override;                                                                              \
  };

KADEL_SRCH_CALC1(CKadelSrchCopy)
KADEL_SRCH_CALC1(CKadelSrchInt)
KADEL_SRCH_CALC1(CKadelSrchFrac)
KADEL_SRCH_CALC1(CKadelSrchRnd)
#undef KADEL_SRCH_CALC1

class CKadelSrchPow : public CKadelSrchCalc {
 public:
  CKadelSrchPow(CKadelRulSet* set, int no, const CKadelRulElm* i1 = nullptr, const CKadelRulElm* i2 = nullptr,
                const CKadelRulElm* o1 = nullptr)
      : CKadelSrchCalc(set, no, 2, {i1, i2, o1}) {}
  CString GetClassNameA() const override { return "CKadelSrchPow"; }
  int Search() override;

 protected:
  CKadelSrchPow(CKadelRulSet* set, int no, int inNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchCalc(set, no, inNum, e) {}
};

class CKadelSrchRem : public CKadelSrchCalc {
 public:
  CKadelSrchRem(CKadelRulSet* set, int no, const CKadelRulElm* i1 = nullptr, const CKadelRulElm* i2 = nullptr,
                const CKadelRulElm* o1 = nullptr)
      : CKadelSrchCalc(set, no, 2, {i1, i2, o1}) {}
  CString GetClassNameA() const override { return "CKadelSrchRem"; }
  int Search() override;
};

class CKadelSrchGetBit : public CKadelSrchPow {
 public:
  CKadelSrchGetBit(CKadelRulSet* set, int no, const CKadelRulElm* i1 = nullptr, const CKadelRulElm* i2 = nullptr,
                   const CKadelRulElm* o1 = nullptr)
      : CKadelSrchPow(set, no, i1, i2, o1) {}
  CString GetClassNameA() const override { return "CKadelSrchGetBit"; }
  int Search() override;
};

class CKadelSrchPutBit : public CKadelSrchPow {
 public:
  CKadelSrchPutBit(CKadelRulSet* set, int no, const CKadelRulElm* i1 = nullptr, const CKadelRulElm* i2 = nullptr,
                   const CKadelRulElm* i3 = nullptr, const CKadelRulElm* o1 = nullptr)
      : CKadelSrchPow(set, no, 3, {i1, i2, i3, o1}) {}
  CString GetClassNameA() const override { return "CKadelSrchPutBit"; }
  int Search() override;
};

class CKadelSrchLim : public CKadelSrchEvnt {
 public:
  CKadelSrchLim(CKadelRulSet* set, int no, const CKadelRulElm* i1 = nullptr, const CKadelRulElm* i2 = nullptr,
                const CKadelRulElm* i3 = nullptr, const CKadelRulElm* o1 = nullptr)
      : CKadelSrchEvnt(set, no, 3, 1, {i1, i2, i3, o1}) {}
  CString GetClassNameA() const override { return "CKadelSrchLim"; }
  int Search() override;
};

class CKadelSrchValCmp : public CKadelSrchVal {
 public:
  CKadelSrchValCmp(CKadelRulSet* set, int no, const CKadelRulElm* i1 = nullptr, const CKadelRulElm* i2 = nullptr,
                   const CKadelRulElm* i3 = nullptr, const CKadelRulElm* o1 = nullptr)
      : CKadelSrchVal(set, no, 3, 1, {i1, i2, i3, o1}) {}
  CString GetClassNameA() const override { return "CKadelSrchValCmp"; }
  int Search() override;

 protected:
  CKadelSrchValCmp(CKadelRulSet* set, int no, int inNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchVal(set, no, inNum, 1, e) {}
};

#define KADEL_SRCH_VAL2(Name)                                                                         \
  class Name : public CKadelSrchVal {                                                                 \
   public:                                                                                            \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* i1 = nullptr, const CKadelRulElm* i2 = nullptr, \
         const CKadelRulElm* o1 = nullptr)                                                            \
        : CKadelSrchVal(set, no, i1, i2, o1) {}                                                       \
    CString GetClassNameA() const override { return #Name; }                                          \
    int Search() override;                                                                            \
                                                                                                      \
   protected:                                                                                         \
    Name(CKadelRulSet* set, int no, int inNum, std::initializer_list<const CKadelRulElm*> e)         \
        : CKadelSrchVal(set, no, inNum, 1, e) {}                                                      \
  };

KADEL_SRCH_VAL2(CKadelSrchValMore)
KADEL_SRCH_VAL2(CKadelSrchValLess)
KADEL_SRCH_VAL2(CKadelSrchValToHexStr)
#undef KADEL_SRCH_VAL2
