// What a rule set needs of a compiled statement: the search-function calls and subroutine
// calls it runs in text order. The search functions derive from CKadelSrchEvnt.
#pragma once

#include "kadel/rules/KadelRulElm.h"

class CKadelRulSet;

class CKadelSrchEvnt : public CObject {
  DECLARE_DYNAMIC(CKadelSrchEvnt)

 public:
  CKadelSrchEvnt(CKadelRulSet* set, unsigned long no) : m_set(set), m_no(no) {}
  CKadelSrchEvnt(const CKadelSrchEvnt&) = delete;
  // Runs the statement for the set's bound event; the set does not use the result.
  virtual int Search() { return 0; }
  virtual unsigned long GetEvntNo() const { return m_no; }
  virtual CKadelRulSet* GetRulSet() const { return m_set; }
  virtual void GetClassName(CString* name) const { *name = GetClassName(); }
  virtual CString GetClassName() const { return GetRuntimeClass()->m_lpszClassName; }
  // Appends the statement's argument elements (its own), in call order.
  virtual void GetRulElmList(CKadelRulElmList& list) const {}

 private:
  CKadelRulSet* m_set;
  unsigned long m_no;
};
