// Note comparisons: a note's duration, key, velocity, on time, off time or note-information
// field against a value (Cmp: within a tolerance, More, Less), whether a note is a melodic
// peak among its same-string neighbours, and whether notes in a row keep one length. Each
// writes 1 or 0 into its value variable at the end of every call, 0 after a failure (except
// for a position text that cannot be read, which leaves the variable as it was).
#pragma once

#include "kadel/rules/search/KadelSrchCalc.h"

// The shared reading and comparing of the note-quantity classes (not called by name).
class CKadelSrchNoteCmp : public CKadelSrchEvnt {
 public:
  enum Quantity { kDur, kKey, kVelo, kOnTime, kOffTime };
  enum Test { kCmp, kMore, kLess };

 protected:
  CKadelSrchNoteCmp(CKadelRulSet* set, int no, int inNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchEvnt(set, no, inNum, 1, e) {}
  int Compare(Quantity q, Test t);
  // A position converted to ticks through the set's work data; 1 without work data.
  virtual int GetTime(DWORD measure, DWORD beat, DWORD tick, int64_t* time);
};

#define KADEL_SRCH_NOTE_BASE(Name)                                                                \
  class Name : public CKadelSrchNoteCmp {                                                         \
   public:                                                                                        \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* v = nullptr, \
         const CKadelRulElm* o = nullptr)                                                         \
        : CKadelSrchNoteCmp(set, no, 2, {e, v, o}) {}                                             \
    CString GetClassNameA() const override { return #Name; }                                      \
                                                                                                  \
   protected:                                                                                     \
    Name(CKadelRulSet* set, int no, int inNum, std::initializer_list<const CKadelRulElm*> e)     \
        : CKadelSrchNoteCmp(set, no, inNum, e) {}                                                 \
  };
KADEL_SRCH_NOTE_BASE(CKadelSrchDur)
KADEL_SRCH_NOTE_BASE(CKadelSrchKey)
KADEL_SRCH_NOTE_BASE(CKadelSrchVelo)
KADEL_SRCH_NOTE_BASE(CKadelSrchOnTime)
KADEL_SRCH_NOTE_BASE(CKadelSrchOffTime)
#undef KADEL_SRCH_NOTE_BASE

// Event, value, &value.
#define KADEL_SRCH_NOTE2(Name, Base, Q, T)                                                        \
  class Name : public Base {                                                                      \
   public:                                                                                        \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* v = nullptr, \
         const CKadelRulElm* o = nullptr)                                                         \
        : Base(set, no, e, v, o) {}                                                               \
    CString GetClassNameA() const override { return #Name; }                                      \
    int Search() override { return Compare(Q, T); }                                               \
  };
// Event, value, tolerance, &value.
#define KADEL_SRCH_NOTE3(Name, Base, Q)                                                           \
  class Name : public Base {                                                                      \
   public:                                                                                        \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* v = nullptr, \
         const CKadelRulElm* t = nullptr, const CKadelRulElm* o = nullptr)                        \
        : Base(set, no, 3, {e, v, t, o}) {}                                                       \
    CString GetClassNameA() const override { return #Name; }                                      \
    int Search() override { return Compare(Q, kCmp); }                                            \
  };

KADEL_SRCH_NOTE3(CKadelSrchDurCmp, CKadelSrchDur, kDur)
KADEL_SRCH_NOTE2(CKadelSrchDurMore, CKadelSrchDur, kDur, kMore)
KADEL_SRCH_NOTE2(CKadelSrchDurLess, CKadelSrchDur, kDur, kLess)
KADEL_SRCH_NOTE2(CKadelSrchKeyCmp, CKadelSrchKey, kKey, kCmp)
KADEL_SRCH_NOTE2(CKadelSrchKeyMore, CKadelSrchKey, kKey, kMore)
KADEL_SRCH_NOTE2(CKadelSrchKeyLess, CKadelSrchKey, kKey, kLess)
KADEL_SRCH_NOTE3(CKadelSrchVeloCmp, CKadelSrchVelo, kVelo)
KADEL_SRCH_NOTE2(CKadelSrchVeloMore, CKadelSrchVelo, kVelo, kMore)
KADEL_SRCH_NOTE2(CKadelSrchVeloLess, CKadelSrchVelo, kVelo, kLess)
KADEL_SRCH_NOTE3(CKadelSrchOnTimeCmp, CKadelSrchOnTime, kOnTime)
KADEL_SRCH_NOTE2(CKadelSrchOnTimeMore, CKadelSrchOnTime, kOnTime, kMore)
KADEL_SRCH_NOTE2(CKadelSrchOnTimeLess, CKadelSrchOnTime, kOnTime, kLess)
KADEL_SRCH_NOTE3(CKadelSrchOffTimeCmp, CKadelSrchOffTime, kOffTime)
KADEL_SRCH_NOTE2(CKadelSrchOffTimeMore, CKadelSrchOffTime, kOffTime, kMore)
KADEL_SRCH_NOTE2(CKadelSrchOffTimeLess, CKadelSrchOffTime, kOffTime, kLess)
#undef KADEL_SRCH_NOTE2
#undef KADEL_SRCH_NOTE3

// Event, field, value, tolerance, &value: the field within value +- tolerance.
class CKadelSrchNoteInfoValCmp : public CKadelSrchValCmp {
 public:
  CKadelSrchNoteInfoValCmp(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* f = nullptr,
                           const CKadelRulElm* v = nullptr, const CKadelRulElm* t = nullptr,
                           const CKadelRulElm* o = nullptr);
  CString GetClassNameA() const override { return "CKadelSrchNoteInfoValCmp"; }
  int Search() override;
};

// Event, field, value, &value.
#define KADEL_SRCH_NOTEINFO(Name, Base)                                                            \
  class Name : public Base {                                                                       \
   public:                                                                                         \
    Name(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* f = nullptr, \
         const CKadelRulElm* v = nullptr, const CKadelRulElm* o = nullptr);                        \
    CString GetClassNameA() const override { return #Name; }                                       \
    int Search() override;                                                                         \
  };
KADEL_SRCH_NOTEINFO(CKadelSrchNoteInfoValMore, CKadelSrchValMore)
KADEL_SRCH_NOTEINFO(CKadelSrchNoteInfoValLess, CKadelSrchValLess)
#undef KADEL_SRCH_NOTEINFO

// Event, &value: 1 when the note's key is above those of both same-string neighbours.
class CKadelSrchKeySummit : public CKadelSrchEvnt {
 public:
  CKadelSrchKeySummit(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchEvnt(set, no, 1, 1, {e, o}) {}
  CString GetClassNameA() const override { return "CKadelSrchKeySummit"; }
  int Search() override;
};

// Event, length, count, tolerance, &value: 1 when the note and the next count - 1 same-string
// notes all last length +- tolerance.
class CKadelSrchDurCont : public CKadelSrchEvnt {
 public:
  CKadelSrchDurCont(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* d = nullptr,
                    const CKadelRulElm* n = nullptr, const CKadelRulElm* t = nullptr, const CKadelRulElm* o = nullptr)
      : CKadelSrchEvnt(set, no, 4, 1, {e, d, n, t, o}) {}
  CString GetClassNameA() const override { return "CKadelSrchDurCont"; }
  int Search() override;
};

// Event, &program, &bank MSB, &bank LSB: the voice in force on the note's track's port and
// channel, from the editor manager's table of the song's pairs. Without one the call fails and
// writes nothing.
class CKadelSrchProNum : public CKadelSrchEvnt {
 public:
  CKadelSrchProNum(CKadelRulSet* set, int no, const CKadelRulElm* e = nullptr, const CKadelRulElm* p = nullptr,
                   const CKadelRulElm* msb = nullptr, const CKadelRulElm* lsb = nullptr)
      : CKadelSrchEvnt(set, no, 1, 3, {e, p, msb, lsb}) {}
  CString GetClassNameA() const override { return "CKadelSrchProNum"; }
  int Search() override;
};
