// First and last notes of a block (block order) or of the whole work (work order): of all
// notes, of the measure of a note, of the measure holding a time, or of that measure's window
// shifted earlier by an offset. The measure forms mark the current note with the set's error
// flag when they find none.
#pragma once

#include "kadel/rules/search/KadelSrchEvnt.h"

// The shared reading and search of the family (not called by name).
class CKadelSrchFirstLast : public CKadelSrchEvnt {
 public:
  enum Scope { kAll, kMeas, kMeas2, kMeas3 };

 protected:
  CKadelSrchFirstLast(CKadelRulSet* set, int no, int inNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchEvnt(set, no, inNum, 1, e) {}
  int Run(bool last, bool work, Scope scope);
};

// (event or time,) &event.
#define KADEL_SRCH_FIRSTLAST1(Name, Last, Work, Scope)                                                \
  class Name : public CKadelSrchFirstLast {                                                           \
   public:                                                                                            \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* a = nullptr, const CKadelRulElm* o = nullptr) \
        : CKadelSrchFirstLast(set, no, 1, {a, o}) {}                                                  \
    CString GetClassNameA() const override { return #Name; }                                          \
    int Search() override { return Run(Last, Work, Scope); }                                          \
  };
// time, offset, &event.
#define KADEL_SRCH_FIRSTLAST2(Name, Last, Work)                                                        \
  class Name : public CKadelSrchFirstLast {                                                            \
   public:                                                                                             \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* t = nullptr, const CKadelRulElm* f = nullptr,  \
         const CKadelRulElm* o = nullptr)                                                              \
        : CKadelSrchFirstLast(set, no, 2, {t, f, o}) {}                                                \
    CString GetClassNameA() const override { return #Name; }                                           \
    int Search() override { return Run(Last, Work, kMeas3); }                                          \
  };

KADEL_SRCH_FIRSTLAST1(CKadelSrchFirstEvnt, false, false, kAll)
KADEL_SRCH_FIRSTLAST1(CKadelSrchLastEvnt, true, false, kAll)
KADEL_SRCH_FIRSTLAST1(CKadelSrchFirstEvntMeas, false, false, kMeas)
KADEL_SRCH_FIRSTLAST1(CKadelSrchLastEvntMeas, true, false, kMeas)
KADEL_SRCH_FIRSTLAST1(CKadelSrchFirstEvntMeas2, false, false, kMeas2)
KADEL_SRCH_FIRSTLAST1(CKadelSrchLastEvntMeas2, true, false, kMeas2)
KADEL_SRCH_FIRSTLAST2(CKadelSrchFirstEvntMeas3, false, false)
KADEL_SRCH_FIRSTLAST2(CKadelSrchLastEvntMeas3, true, false)
KADEL_SRCH_FIRSTLAST1(CKadelSrchWrkFirstEvntMeas, false, true, kMeas)
KADEL_SRCH_FIRSTLAST1(CKadelSrchWrkLastEvntMeas, true, true, kMeas)
KADEL_SRCH_FIRSTLAST1(CKadelSrchWrkFirstEvntMeas2, false, true, kMeas2)
KADEL_SRCH_FIRSTLAST1(CKadelSrchWrkLastEvntMeas2, true, true, kMeas2)
KADEL_SRCH_FIRSTLAST2(CKadelSrchWrkFirstEvntMeas3, false, true)
KADEL_SRCH_FIRSTLAST2(CKadelSrchWrkLastEvntMeas3, true, true)
#undef KADEL_SRCH_FIRSTLAST1
#undef KADEL_SRCH_FIRSTLAST2

// &event: the first or last note of the work.
#define KADEL_SRCH_WRKFIRSTLAST(Name, Last)                                      \
  class Name : public CKadelSrchFirstLast {                                      \
   public:                                                                       \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* o = nullptr)             \
        : CKadelSrchFirstLast(set, no, 0, {o}) {}                                \
    CString GetClassNameA() const override { return #Name; }                     \
    int Search() override { return Run(Last, true, kAll); }                      \
  };
KADEL_SRCH_WRKFIRSTLAST(CKadelSrchWrkFirstEvnt, false)
KADEL_SRCH_WRKFIRSTLAST(CKadelSrchWrkLastEvnt, true)
#undef KADEL_SRCH_WRKFIRSTLAST
