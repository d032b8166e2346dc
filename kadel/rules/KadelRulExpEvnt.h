// CKadelRulExpEvnt: one expression call of a rule set ("#exp" + N) or of the init section:
// the expression class name, its compiled arguments, an optional condition value and the
// "nSrch" and "Mstr" options. After a run it renders the call as an expression text.
#pragma once

#include "kadel/rules/KadelRulData.h"

class CKadelRulExpEvnt : public CObject {
  DECLARE_DYNAMIC(CKadelRulExpEvnt)

 public:
  CKadelRulExpEvnt(CKadelRulSet* set, unsigned long no) : m_set(set), m_no(no) { NewRulElmList(); }
  CKadelRulExpEvnt(const CKadelRulExpEvnt&) = delete;
  ~CKadelRulExpEvnt() override { DeleteRulElmList(); }
  void CopyFrom(const CKadelRulExpEvnt& src);

  virtual void NewRulElmList();
  virtual void DeleteRulElmList();
  virtual void ClearRulElmList() { CKadelRulElm::ClearList(m_args); }
  virtual void CopyRulElmList(const CKadelRulElmList* src);
  // The argument texts joined by ", "; elements that give no text are left out.
  virtual CString GetArgument(CKadelRulElmList* list);
  virtual CString GetClassName() const { return GetRuntimeClass()->m_lpszClassName; }
  virtual CKadelRulSet* RulSet() const { return m_set; }
  virtual unsigned long GetEvntNo() const { return m_no; }
  virtual CString GetExpEvntName() const { return m_name; }
  // "<name>(<arguments>)", empty without a name.
  virtual CString GetExpEvnt();
  virtual CKadelRulElmList* RulElmList() const { return m_args; }
  virtual CKadelRulDataVal* RulDataVal() const { return m_cond; }
  // The condition's value, 1.0 without one.
  virtual double GetCreateFlag();
  virtual int GetSearched() const { return m_searched; }
  virtual int GetMstr() const { return m_mstr; }
  virtual void SetRulSet(CKadelRulSet* set) { m_set = set; }
  virtual void SetDataNo(unsigned long no) { m_no = no; }
  virtual void SetExpEvntName(CString name) { m_name = name; }
  virtual void SetRulElmList(CKadelRulElmList* list);
  virtual int SetSearchFlag(CKadelWrkEvnt* bound, CKadelRulElmList* list, int flag);
  virtual int SetSearchFlag(int flag);
  virtual void SetRulDataVal(CKadelRulDataVal* cond) { m_cond = cond; }
  virtual void SetSearched(int v) { m_searched = v; }
  virtual void SetMstr(int v) { m_mstr = v; }

 private:
  CKadelRulSet* m_set;
  unsigned long m_no;
  CKadelRulDataVal* m_cond = nullptr;
  int m_searched = 1;
  int m_mstr = 0;
  CString m_name;
  CKadelRulElmList* m_args = nullptr;
};

using CKadelRulExpEvntList = CTypedPtrList<CObList, CKadelRulExpEvnt*>;
