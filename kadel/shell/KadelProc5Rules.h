// The rule text of the articulation plug-in's document: which rule sets and subroutine groups
// the user's rule parameters need, in which order they are written, and the text itself, with
// its header of contents and the user's free rule text at its place in the set order.
#pragma once

#include "kadel/params/KadelRulPrm.h"

class CKadelProc5Rules {
 public:
  static constexpr int kOrderSize = 500;

  CKadelProc5Rules();
  virtual ~CKadelProc5Rules() = default;

  virtual void InitSetOrder();
  virtual void InitSubOrder();
  // Marks the needed sets and subroutine groups (500 flags each, cleared by the caller) and
  // switches off what the instrument category has no use for.
  virtual int SelectRuleSets(BYTE* sets, BYTE* subs);
  // Types: 0 a rule set, 2 a subroutine group (the header line's kind).
  virtual void BuildRuleSet(int type, int number, CString& body, CString& header);
  virtual void BuildRuleSub(int type, int number, CString& body, CString& header);
  virtual void AppendRuleText(int type, CKadelRulPrm* group, CString& body, CString& header);
  virtual void BuildRuleText(CString& out);

  // Writes or reads the parameter file (.prm); after a load the document takes the file's
  // instrument category. 1 when the file was written or read; a failed load changed nothing.
  virtual int Serialize(CArchive& ar);

  CKadelRulPrmSet& Params() { return m_params; }
  int GetCategory() const { return m_category; }
  void SetCategory(int category) { m_category = category; }
  int* SetOrder() { return m_setOrder; }
  int* SubOrder() { return m_subOrder; }

 private:
  CKadelRulPrmSet m_params;
  int m_category = 0;
  int m_setOrder[kOrderSize];
  int m_subOrder[kOrderSize];
};
