// CKadelRulSub: a subroutine ("#sub:N"): a rule set with numbered input and output parameters
// and only the statements that compute values, strings and events. CKadelSrchSubRoutine is
// the statement that calls one from a rule set or another subroutine.
#pragma once

#include <vector>

#include "kadel/rules/KadelRulSet.h"

class CKadelRulSub : public CKadelRulSet {
  DECLARE_DYNAMIC(CKadelRulSub)

 public:
  CKadelRulSub(CKadelRul* rul, CKadelWrk* wrk) : CKadelRulSet(rul, wrk) {}
  void CopyFrom(const CKadelRulSub& src);

  void DispLoadErrMsg(CString phase, CString line, int result) override;
  void Clear() override;
  int LoadLine1(CExString& line) override;
  int LoadLine2(CExString& line) override;
  int CheckHeader(CExString& keyword, CExString& rest, CExString& kind, CExString& member, int& number,
                  int phase) override;
  virtual int GetInCount() const;
  virtual int GetOutCount() const;
  virtual int GetSubNo() const { return m_subNo; }
  virtual CKadelRulDataIn* DataInAt(long n) const { return m_ins.At(n); }
  virtual CKadelRulDataOut* DataOutAt(long n) const { return m_outs.At(n); }
  virtual void SetSubNo(int no) { m_subNo = no; }
  virtual int SetDataIn(CKadelRulDataIn* in) { return in ? m_ins.Set(in->GetDataNo(), in) : 0; }
  virtual int SetDataOut(CKadelRulDataOut* out) { return out ? m_outs.Set(out->GetDataNo(), out) : 0; }
  virtual int CheckInParam(CExString& rest);
  virtual int CheckOutParam(CExString& rest);
  virtual int MakeInInfo(CExString& rest, CExString& kind, int number);
  virtual int MakeOutInfo(CExString& rest, CExString& kind, int number);

 private:
  // The variable a parameter line names ("_val3", "_evnt1", ...), or null; `create` declares a
  // missing one, `check` (the first pass) refuses a member on an event variable declared before.
  CKadelRulData* ParamVariable(CExString& rest, bool create, bool check, int* rc);
  int Line(CExString& line, int phase);

  int m_subNo = -1;
  CKadelRulTable<CKadelRulDataIn> m_ins;
  CKadelRulTable<CKadelRulDataOut> m_outs;
};

class CKadelSrchSubRoutine : public CKadelSrchEvnt {
  DECLARE_DYNAMIC(CKadelSrchSubRoutine)

 public:
  CKadelSrchSubRoutine(CKadelRulSet* set, unsigned long no) : CKadelSrchEvnt(set, no) {}
  ~CKadelSrchSubRoutine() override;
  void CopyFrom(const CKadelSrchSubRoutine& src);
  // Binds the subroutine to the caller's set number and event, passes the inputs, runs it and
  // writes its outputs back; the first failed write is the result.
  int Search() override;
  // The call itself, for a statement or the search functions' host: the inputs go to the
  // subroutine's "#in" parameters in order and its "#out" parameters back into the outputs.
  static int Call(CKadelRulSet* set, int subNo, const std::vector<CKadelRulElm*>& in,
                  const std::vector<CKadelRulElm*>& out);
  virtual void SetSubNo(int no) { m_subNo = no; }
  virtual int GetSubNo() const { return m_subNo; }
  virtual CKadelRulElmList* GetRulElmInList() { return &m_in; }
  virtual CKadelRulElmList* GetRulElmOutList() { return &m_out; }
  void GetRulElmList(CKadelRulElmList& list) const override;

 private:
  int m_subNo = -1;
  CKadelRulElmList m_in, m_out;
};
