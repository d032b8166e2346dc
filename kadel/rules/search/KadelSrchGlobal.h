// Global values of the rule (shared by all its sets for the whole run) and the string number
// and position of a note's fingering information.
#pragma once

#include "kadel/rules/search/KadelSrchEvnt.h"

// Number n, &value.
class CKadelSrchGetGlobal : public CKadelSrchEvnt {
 public:
  // The counts 1 and 1 make n the first input and o the first output. An argument left out stays
  // null and keeps its place in the numbering.
  CKadelSrchGetGlobal(CKadelRulSet* set, int no, const CKadelRulElm* n = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchEvnt(set, no, 1, 1, {n, o}) {}
  CString GetClassNameA() const override { return "CKadelSrchGetGlobal"; }
  // A global never written gives 0 with return code 0; a failure also puts 0 in a usable output
  // but returns 1, so the return code is what tells them apart.
  int Search() override;
};

// Number n, number value.
class CKadelSrchPutGlobal : public CKadelSrchEvnt {
 public:
  // The value comes last but counts as an input, because it is read and not written; hence 2
  // inputs and no output.
  CKadelSrchPutGlobal(CKadelRulSet* set, int no, const CKadelRulElm* n = nullptr, const CKadelRulElm* v = nullptr)
      : CKadelSrchEvnt(set, no, 2, 0, {n, v}) {}
  CString GetClassNameA() const override { return "CKadelSrchPutGlobal"; }
  // Returns 1 without calling the host when an argument is unreadable, the number is negative or
  // the set is null; otherwise the host's result decides.
  int Search() override;
};

// Event, &value: the note's string number or position.
class CKadelSrchFngr : public CKadelSrchEvnt {
 protected:
  // The counts must match the order in e, inputs first: the base finds output k at index inNum + k
  // - 1, so with one input the output is the second element.
  CKadelSrchFngr(CKadelRulSet* set, int no, int inNum, int outNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchEvnt(set, no, inNum, outNum, e) {}
  // True reads GetPos, false GetGen. A note without fingering information fails, and the output
  // becomes 0.
  int Get(bool position);
  // With withSwitch the first input is a number that turns the write on or off. The value is kept
  // in 8 bits, so 300 is stored as 44.
  int Put(bool position, bool withSwitch);
};

// P is the position flag handed to Get. The class name text is made from Name, so it can't differ
// from the class itself.
#define KADEL_SRCH_FNGR_GET(Name, P)                                                                 \
  class Name : public CKadelSrchFngr {                                                               \
   public:                                                                                           \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* o = nullptr) \
        : CKadelSrchFngr(set, no, 1, 1, {e, o}) {}                                                   \
    CString GetClassNameA() const override { return #Name; }                                         \
    int Search() override { return Get(P); }                                                         \
  };
// Both arguments are inputs here; the note is changed through its fingering information and no
// rule variable is written.
#define KADEL_SRCH_FNGR_PUT(Name, P)                                                                 \
  class Name : public CKadelSrchFngr {                                                               \
   public:                                                                                           \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* v = nullptr) \
        : CKadelSrchFngr(set, no, 2, 0, {e, v}) {}                                                   \
    CString GetClassNameA() const override { return #Name; }                                         \
    int Search() override { return Put(P, false); }                                                  \
  };
// Put counts its inputs from the switch on, so s must stay in front of e and v.
#define KADEL_SRCH_FNGR_PUTTYPE(Name, P)                                                              \
  class Name : public CKadelSrchFngr {                                                                \
   public:                                                                                            \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* s = nullptr, const CKadelRulElm* e = nullptr, \
         const CKadelRulElm* v = nullptr)                                                             \
        : CKadelSrchFngr(set, no, 3, 0, {s, e, v}) {}                                                 \
    CString GetClassNameA() const override { return #Name; }                                          \
    int Search() override { return Put(P, true); }                                                    \
  };
// Each pair differs in the flag alone: false for the GetGen and SetGen value, true for the GetPos
// and SetPos value.
KADEL_SRCH_FNGR_GET(CKadelSrchGetGen, false)
KADEL_SRCH_FNGR_GET(CKadelSrchGetPos, true)
KADEL_SRCH_FNGR_PUT(CKadelSrchPutGen, false)
KADEL_SRCH_FNGR_PUT(CKadelSrchPutPos, true)
KADEL_SRCH_FNGR_PUTTYPE(CKadelSrchPutGenType, false)
KADEL_SRCH_FNGR_PUTTYPE(CKadelSrchPutPosType, true)
#undef KADEL_SRCH_FNGR_GET
#undef KADEL_SRCH_FNGR_PUT
#undef KADEL_SRCH_FNGR_PUTTYPE
