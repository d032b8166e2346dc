// Searches by probability mark: the nearest note before or after the current note (or a given
// one), in block order on its string or in work order, whose probability for a set number is
// above 0; the note and a found flag.
#pragma once

#include "kadel/rules/search/KadelSrchNeighbour.h"

// Set number, (event,) &event, &value (not called by name).
class CKadelSrchProb : public CKadelSrchIs {
 public:
  // The 1 counts the inputs and the 2 the outputs; the element list has to hold them in that
  // order.
  CKadelSrchProb(CKadelRulSet* set, int no, const CKadelRulElm* n = nullptr, const CKadelRulElm* o1 = nullptr,
                 const CKadelRulElm* o2 = nullptr)
      : CKadelSrchIs(set, no, 1, {n, o1, o2}, 2) {}
  CString GetClassNameA() const override { return "CKadelSrchProb"; }

 protected:
  // For subclasses with more inputs: `inNum` must match the number of input elements standing
  // before the two outputs in `e`.
  CKadelSrchProb(CKadelRulSet* set, int no, int inNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchIs(set, no, inNum, e, 2) {}
  // Resolves both outputs, searches in the given order and returns 0 even when no note is found.
  // With `fromArgument` the start note is read from input 2, otherwise it is the current note.
  int Find(Order order, bool fromArgument);
};

// Base of the variants that start from a given event. The event sits between set number and
// outputs, which makes it the input 2 that Find reads.
class CKadelSrchProb2 : public CKadelSrchProb {
 public:
  CKadelSrchProb2(CKadelRulSet* set, int no, const CKadelRulElm* n = nullptr, const CKadelRulElm* e = nullptr,
                  const CKadelRulElm* o1 = nullptr, const CKadelRulElm* o2 = nullptr)
      : CKadelSrchProb(set, no, 2, {n, e, o1, o2}) {}
  CString GetClassNameA() const override { return "CKadelSrchProb2"; }
};

// Defines a search from the current note. `O` is placed inside the body of Search, so an
// enumerator such as kPre is looked up in the scope of the class. A new order also needs its own
// case in Find, or the search ends with nothing found.
#define KADEL_SRCH_PROB(Name, O)                                                                       \
  class Name : public CKadelSrchProb {                                                                 \
   public:                                                                                             \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* n = nullptr, const CKadelRulElm* o1 = nullptr, \
         const CKadelRulElm* o2 = nullptr)                                                             \
        : CKadelSrchProb(set, no, n, o1, o2) {}                                                        \
    CString GetClassNameA() const override { return #Name; }                                           \
    int Search() override { return Find(O, false); }                                                   \
  };
// The same for a given start event. The `true` belongs with the two-input base: on the one-input
// base, Find would take an event from an input that the constructor does not declare.
#define KADEL_SRCH_PROB2(Name, O)                                                                     \
  class Name : public CKadelSrchProb2 {                                                               \
   public:                                                                                            \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* n = nullptr, const CKadelRulElm* e = nullptr, \
         const CKadelRulElm* o1 = nullptr, const CKadelRulElm* o2 = nullptr)                          \
        : CKadelSrchProb2(set, no, n, e, o1, o2) {}                                                   \
    CString GetClassNameA() const override { return #Name; }                                          \
    int Search() override { return Find(O, true); }                                                   \
  };
KADEL_SRCH_PROB(CKadelSrchProbPre, kPre)
KADEL_SRCH_PROB(CKadelSrchProbNext, kNext)
KADEL_SRCH_PROB(CKadelSrchProbWrkPre, kWrkPre)
KADEL_SRCH_PROB(CKadelSrchProbWrkNext, kWrkNext)
KADEL_SRCH_PROB2(CKadelSrchProbPre2, kPre)
KADEL_SRCH_PROB2(CKadelSrchProbNext2, kNext)
KADEL_SRCH_PROB2(CKadelSrchProbWrkPre2, kWrkPre)
KADEL_SRCH_PROB2(CKadelSrchProbWrkNext2, kWrkNext)
#undef KADEL_SRCH_PROB
#undef KADEL_SRCH_PROB2
