// Area functions: the first or last other note of a given pitch that starts within a window
// after (or before) a note, in its block or in the whole work, and the time range of the
// current processing run.
#pragma once

#include "kadel/rules/search/KadelSrchEvnt.h"

// Number type (0 first, 1 last), event, number from, number to, number key, &event, &value.
class CKadelSrchAreaType : public CKadelSrchEvnt {
 public:
  CKadelSrchAreaType(CKadelRulSet* set, int no, const CKadelRulElm* type = nullptr, const CKadelRulElm* e = nullptr,
                     const CKadelRulElm* from = nullptr, const CKadelRulElm* to = nullptr,
                     const CKadelRulElm* key = nullptr, const CKadelRulElm* o1 = nullptr,
                     const CKadelRulElm* o2 = nullptr)
      : CKadelSrchEvnt(set, no, 5, 2, {type, e, from, to, key, o1, o2}) {}
  CString GetClassNameA() const override { return "CKadelSrchAreaType"; }
  int Search() override { return Find(false); }

 protected:
  int Find(bool work);
};

class CKadelSrchAreaTypeWrk : public CKadelSrchAreaType {
 public:
  CKadelSrchAreaTypeWrk(CKadelRulSet* set, int no, const CKadelRulElm* type = nullptr,
                        const CKadelRulElm* e = nullptr, const CKadelRulElm* from = nullptr,
                        const CKadelRulElm* to = nullptr, const CKadelRulElm* key = nullptr,
                        const CKadelRulElm* o1 = nullptr, const CKadelRulElm* o2 = nullptr)
      : CKadelSrchAreaType(set, no, type, e, from, to, key, o1, o2) {}
  CString GetClassNameA() const override { return "CKadelSrchAreaTypeWrk"; }
  int Search() override { return Find(true); }
};

// &value start, &value end of the processing range.
class CKadelSrchProcArea : public CKadelSrchEvnt {
 public:
  CKadelSrchProcArea(CKadelRulSet* set, int no, const CKadelRulElm* o1 = nullptr, const CKadelRulElm* o2 = nullptr)
      : CKadelSrchEvnt(set, no, 0, 2, {o1, o2}) {}
  CString GetClassNameA() const override { return "CKadelSrchProcArea"; }
  int Search() override;
};
