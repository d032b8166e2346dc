// Neighbour notes and neighbour tests, in block order (the note's block, same string) and in
// work order (event numbers, every string): whether a neighbour exists, the n-th neighbour,
// whether two arguments name one note, the first note after a note has ended, and whether
// the rest before a note is long enough.
#pragma once

#include "kadel/rules/search/KadelSrchNoteCmp.h"

// Event, &value (not called by name).
class CKadelSrchIs : public CKadelSrchEvnt {
 public:
  enum Order { kPre, kNext, kWrkPre, kWrkNext };
  CKadelSrchIs(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchEvnt(set, no, 1, 1, {e, o}) {}
  CString GetClassNameA() const override { return "CKadelSrchIs"; }
  // The neighbour of a note in an order, or null.
  static CKadelWrkEvnt* Neighbour(CKadelWrkEvnt* note, Order order);

 protected:
  CKadelSrchIs(CKadelRulSet* set, int no, int inNum, std::initializer_list<const CKadelRulElm*> e, int outNum = 1)
      : CKadelSrchEvnt(set, no, inNum, outNum, e) {}
  int Test(Order order);
};

#define KADEL_SRCH_IS(Name, O)                                                                       \
  class Name : public CKadelSrchIs {                                                                 \
   public:                                                                                           \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* o = nullptr) \
        : CKadelSrchIs(set, no, e, o) {}                                                             \
    CString GetClassNameA() const override { return #Name; }                                         \
    int Search() override { return Test(O); }                                                        \
  };
KADEL_SRCH_IS(CKadelSrchIsPre, kPre)
KADEL_SRCH_IS(CKadelSrchIsNext, kNext)
KADEL_SRCH_IS(CKadelSrchIsWrkPre, kWrkPre)
KADEL_SRCH_IS(CKadelSrchIsWrkNext, kWrkNext)
#undef KADEL_SRCH_IS

// Event, &value: 1 when the event argument resolves to a note.
class CKadelSrchIsEvnt : public CKadelSrchIs {
 public:
  CKadelSrchIsEvnt(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchIs(set, no, e, o) {}
  CString GetClassNameA() const override { return "CKadelSrchIsEvnt"; }
  int Search() override;
};

// Event, count, &event (not called by name).
class CKadelSrchNum : public CKadelSrchIs {
 public:
  CKadelSrchNum(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* n = nullptr,
                const CKadelRulElm* o = nullptr)
      : CKadelSrchIs(set, no, 2, {e, n, o}) {}
  CString GetClassNameA() const override { return "CKadelSrchNum"; }

 protected:
  int Find(Order order);
};

#define KADEL_SRCH_NUM(Name, O)                                                                        \
  class Name : public CKadelSrchNum {                                                                  \
   public:                                                                                             \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* n = nullptr,  \
         const CKadelRulElm* o = nullptr)                                                              \
        : CKadelSrchNum(set, no, e, n, o) {}                                                           \
    CString GetClassNameA() const override { return #Name; }                                           \
    int Search() override { return Find(O); }                                                          \
  };
KADEL_SRCH_NUM(CKadelSrchPreNum, kPre)
KADEL_SRCH_NUM(CKadelSrchNextNum, kNext)
KADEL_SRCH_NUM(CKadelSrchWrkPreNum, kWrkPre)
KADEL_SRCH_NUM(CKadelSrchWrkNextNum, kWrkNext)
#undef KADEL_SRCH_NUM

// Event, event, &value: 1 when both name one note.
class CKadelSrchIsSameEvnt : public CKadelSrchKey {
 public:
  CKadelSrchIsSameEvnt(CKadelRulSet* set, int no, const CKadelRulElm* a = nullptr, const CKadelRulElm* b = nullptr,
                       const CKadelRulElm* o = nullptr)
      : CKadelSrchKey(set, no, a, b, o) {}
  CString GetClassNameA() const override { return "CKadelSrchIsSameEvnt"; }
  int Search() override;
};

// Event, length, &value: 1 when the rest before the note is at least the length.
#define KADEL_SRCH_REST(Name)                                                                         \
  class Name : public CKadelSrchDur {                                                                 \
   public:                                                                                            \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* d = nullptr, \
         const CKadelRulElm* o = nullptr)                                                             \
        : CKadelSrchDur(set, no, e, d, o) {}                                                          \
    CString GetClassNameA() const override { return #Name; }                                          \
    int Search() override;                                                                            \
  };
KADEL_SRCH_REST(CKadelSrchPreRest)
KADEL_SRCH_REST(CKadelSrchWrkPreRest)
#undef KADEL_SRCH_REST

// Event, margin, &event: the first note (from the block's head, or from event number 0) that
// starts after the note's off time minus the margin.
#define KADEL_SRCH_NONCHORD(Name)                                                                     \
  class Name : public CKadelSrchOffTime {                                                             \
   public:                                                                                            \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* m = nullptr, \
         const CKadelRulElm* o = nullptr)                                                             \
        : CKadelSrchOffTime(set, no, e, m, o) {}                                                      \
    CString GetClassNameA() const override { return #Name; }                                          \
    int Search() override;                                                                            \
  };
KADEL_SRCH_NONCHORD(CKadelSrchNonChord)
KADEL_SRCH_NONCHORD(CKadelSrchWrkNonChord)
#undef KADEL_SRCH_NONCHORD
