// Searched-mark functions: mark one note, or every note between two notes in work order, as
// searched for a set number (given, or the calling set's own) when their switch is 1 or more,
// so that the set is not run again for those notes.
#pragma once

#include "kadel/rules/search/KadelSrchEvnt.h"

// The shared reading and marking (not called by name).
class CKadelSrchSearchedBase : public CKadelSrchEvnt {
 protected:
  CKadelSrchSearchedBase(CKadelRulSet* set, int no, int inNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchEvnt(set, no, inNum, 0, e) {}
  int Mark(bool area, bool own);
};

// Number switch, event, number set.
class CKadelSrchSetSearched : public CKadelSrchSearchedBase {
 public:
  CKadelSrchSetSearched(CKadelRulSet* set, int no, const CKadelRulElm* sw = nullptr, const CKadelRulElm* e = nullptr,
                        const CKadelRulElm* n = nullptr)
      : CKadelSrchSearchedBase(set, no, 3, {sw, e, n}) {}
  CString GetClassNameA() const override { return "CKadelSrchSetSearched"; }
  int Search() override { return Mark(false, false); }
};

// Number switch, event.
class CKadelSrchSetSearchedThis : public CKadelSrchSearchedBase {
 public:
  CKadelSrchSetSearchedThis(CKadelRulSet* set, int no, const CKadelRulElm* sw = nullptr,
                            const CKadelRulElm* e = nullptr)
      : CKadelSrchSearchedBase(set, no, 2, {sw, e}) {}
  CString GetClassNameA() const override { return "CKadelSrchSetSearchedThis"; }
  int Search() override { return Mark(false, true); }
};

// Number switch, event a, event b, number set.
class CKadelSrchSetSearchedArea : public CKadelSrchSearchedBase {
 public:
  CKadelSrchSetSearchedArea(CKadelRulSet* set, int no, const CKadelRulElm* sw = nullptr,
                            const CKadelRulElm* a = nullptr, const CKadelRulElm* b = nullptr,
                            const CKadelRulElm* n = nullptr)
      : CKadelSrchSearchedBase(set, no, 4, {sw, a, b, n}) {}
  CString GetClassNameA() const override { return "CKadelSrchSetSearchedArea"; }
  int Search() override { return Mark(true, false); }
};

// Number switch, event a, event b.
class CKadelSrchSetSearchedAreaThis : public CKadelSrchSearchedBase {
 public:
  CKadelSrchSetSearchedAreaThis(CKadelRulSet* set, int no, const CKadelRulElm* sw = nullptr,
                                const CKadelRulElm* a = nullptr, const CKadelRulElm* b = nullptr)
      : CKadelSrchSearchedBase(set, no, 3, {sw, a, b}) {}
  CString GetClassNameA() const override { return "CKadelSrchSetSearchedAreaThis"; }
  int Search() override { return Mark(true, true); }
};
