// CKadelRulSet: one rule set ("#set:N" and its lines), compiled in two phases into variables
// and statements, then run once per work event: its statements run in text order, and its
// probability and expression texts are read back. Results: 0 success, non-zero failure.
#pragma once

#include <map>

#include "kadel/loader/ExString.h"
#include "kadel/rules/KadelRulData.h"
#include "kadel/rules/KadelRulExpEvnt.h"
#include "kadel/rules/KadelRulTable.h"
#include "kadel/rules/KadelSrchEvnt.h"

class CKadelRul;

using CKadelSrchEvntList = CTypedPtrList<CObList, CKadelSrchEvnt*>;

class CKadelRulSet : public CObject {
  DECLARE_DYNAMIC(CKadelRulSet)

 public:
  CKadelRulSet(CKadelRul* rul, CKadelWrk* wrk);
  CKadelRulSet(const CKadelRulSet&) = delete;
  ~CKadelRulSet() override;
  void CopyFrom(const CKadelRulSet& src);

  // ---- error reporting ----
  virtual void DispLoadErrMsg(CString phase, CString line, int result);
  virtual void DispSrchErrMsg(CKadelSrchEvnt* statement, int flag);
  // Accepts the texts (title, message, place, detail) and shows or records nothing.
  virtual void DispErrMsg(CString title, CString message, CString place, CString detail) {}
  virtual BYTE GetErrKind() const { return m_errKind; }
  virtual void SetErrKind(BYTE kind) { m_errKind = kind; }
  // Takes a leading sign off the text: 0 for "-", else 1 (see the rule language notes).
  virtual int CheckSign(CExString& text, CString separators);

  // ---- getters ----
  virtual CKadelRul* Rul() const { return m_rul; }
  virtual int GetWrk(CKadelWrk** out) const;
  virtual CKadelWrk* Wrk() const { return m_wrk; }
  virtual int GetSetNo() const { return m_setNo; }
  virtual CString GetName() const { return m_name; }
  virtual int GetDirection() const { return m_direction; }
  virtual int GetBreak() const { return m_break; }
  virtual CKadelRulDataEvnt* DataEvntAt(long n) const { return m_evnts.At(n); }
  virtual CKadelRulDataEvnt* ThisDataEvnt() const { return m_this; }
  virtual CKadelRulDataVal* DataValAt(long n) const { return m_vals.At(n); }
  // The probability after a run (0 after a break); 1 without a probability value.
  virtual int GetDataVal(double* out);
  virtual CKadelRulDataVal* ProbDataVal() const { return m_prob; }
  virtual int GetDataExv(double* out);
  virtual CKadelRulDataExv* ExvData() const { return m_exv; }
  virtual CKadelRulDataSrchd* SrchdData() const { return m_srchd; }
  virtual CKadelRulDataStr* DataStrAt(long n) const { return m_strs.At(n); }
  virtual CKadelRulDataAry* DataAryAt(long n) const { return m_arys.At(n); }
  virtual CKadelRulDataVAry* DataVAryAt(long n) const { return m_varys.At(n); }
  virtual CKadelSrchEvnt* SrchEvntAt(long n) const { return m_srchs.At(n); }
  virtual CKadelSrchEvnt* SubRoutineAt(long n) const { return m_subCalls.At(n); }
  virtual CKadelRulExpEvnt* RulExpEvntAt(long n) const { return m_exps.At(n); }
  virtual const CKadelRulExpEvntList& RulExpEvntList() const { return m_expList; }
  virtual CKadelWrkEvnt* CurWrkEvnt() const;
  // Variable n of a kind ("val", "str", "evnt", "ary", "vary"), or null.
  CKadelRulData* Variable(const CString& kind, long n) const;
  // Variables and statements are kept in tables indexed by their number, so a few bytes of text
  // must not ask for gigabytes: numbers above this are refused. Rule texts stay in the hundreds.
  static constexpr unsigned long kMaxDataNo = 9999;
  // Declares variable n of a kind; 1 stored, 0 when the kind is unknown, n is taken or n is
  // above kMaxDataNo.
  int Declare(const CString& kind, unsigned long n);
  virtual CString GetErrInfo() const { return m_errInfo; }
  virtual int IsErrInfo() const { return m_errInfo.IsEmpty() ? 0 : 1; }
  virtual const CKadelSrchEvntList& SrchEvntList() const { return m_statements; }

  // ---- setters (tables: 1 stored, 0 number taken) ----
  virtual void SetRul(CKadelRul* rul) { m_rul = rul; }
  virtual void SetWrk(CKadelWrk* wrk) { m_wrk = wrk; }
  virtual void SetSetNo(int no) { m_setNo = no; }
  virtual void SetName(CString name) { m_name = name; }
  virtual void SetDirection(int dir) { m_direction = dir; }
  virtual void SetBreak(int flag) { m_break = flag; }
  virtual int SetDataEvnt(CKadelRulDataEvnt* v);
  virtual int SetDataVal(CKadelRulDataVal* v);
  virtual int SetDataStr(CKadelRulDataStr* v);
  virtual int SetDataAry(CKadelRulDataAry* v);
  virtual int SetDataVAry(CKadelRulDataVAry* v);
  virtual int SetDataExv(int flag);
  virtual int SetSrchEvnt(CKadelSrchEvnt* s);
  virtual int SetSubRoutine(CKadelSrchEvnt* s);
  virtual int AddTailSrchEvntList(CKadelSrchEvnt* s);
  virtual int SetRulExpEvnt(CKadelRulExpEvnt* e);
  virtual int SetWrkEvnt(CKadelWrkEvnt* evnt);
  virtual int SetSearchFlag(int v);
  virtual void SetErrInfo(CString text) { m_errInfo = text; }

  virtual void GetClassName(CString* name) const { *name = GetClassName(); }
  virtual CString GetClassName() const { return GetRuntimeClass()->m_lpszClassName; }
  virtual void Clear();
  virtual void ClearOnlyEvntOfDataEvntArray();
  virtual void ClearOnlyEvntOfDataAryArray();
  virtual void ClearOnlyEvntOfDataVAryArray();

  // ---- loading and running ----
  virtual int Load(CStringList& lines);
  virtual int Search();
  virtual int Search(CKadelWrkEvnt* evnt);
  // The texts of the calls whose condition holds; 0 when there is at least one.
  virtual int GetExpEvnt(CStringList& texts);
  virtual int LoadLine1(CExString& line);
  virtual int LoadLine2(CExString& line);
  virtual int CheckHeader(CExString& keyword, CExString& rest, CExString& kind, CExString& member, int& number,
                          int phase);

  // ---- statements ----
  virtual int CheckArithmetic(CExString& rest);
  virtual int CheckEvntParam(CExString& rest);
  virtual int CheckStrParam(CExString&) { return 0; }
  virtual int CheckExvParam(CExString& rest);
  virtual int CheckSrchdParam(CExString& rest);
  virtual int CheckSrchFunc(CExString& rest);
  virtual int CheckSrchArgument(CExString& rest, int inCount, const int* inMasks, int outCount, const int* outMasks);
  virtual int CheckProbParam(CExString& rest);
  virtual int CheckSrchSubRoutine(CExString& rest, int subNo);
  virtual int MakeSrchSubRoutine(CExString& rest, CExString& kind, int subNo);
  virtual int CheckExpFunc(CExString& rest);
  virtual int CheckExpArgument(CExString& rest, int count, const int* masks);
  virtual int MakeExpFunc(CExString& rest, CExString& kind, int number);
  virtual int MakeExpArgument(CExString& rest, CKadelRulElmList* list);
  virtual int MakeArithmetic(CExString& rest, CExString& kind, int number);
  virtual int MakeStrInfo(CExString& rest, CExString& kind, int number);
  virtual int MakeEvntInfo(CExString& rest, CExString& kind, int number);
  virtual int MakeProbParam(CExString& rest, CExString& kind, int number);
  virtual int MakeSrchFunc(CExString& rest, CExString& kind, int number);
  virtual int MakeSrchdParam(CExString& rest);
  virtual int SetArithmetic(CExString& text, CKadelRulElmList* list);
  virtual int SetSrchdParam(CExString& rest, CKadelRulElmList* list);
  virtual int MakeSrchArgument(CExString& rest, CExString& className, int number, int inCount, const int* inMasks,
                               int outCount, const int* outMasks);

  // A line as the compiler reads it: tabs and blanks outside quotes gone, cut at the first
  // ";" (a quoted one as well).
  static CString Normalise(const CString& line);

 protected:
  // 1 for a header kind beyond a set's own (a subroutine's parameters).
  virtual int ExtraKind(const CExString&) const { return 0; }
  // Line handlers of the kinds a subroutine adds ("in", "out"); 1 here: not a set's kind.
  virtual int LoadKind1(const CExString& kind, CExString& rest, int number) { return 1; }
  virtual int LoadKind2(const CExString& kind, CExString& rest, int number) { return 1; }
  // Reads the options and the class name of an expression call; 0 with an empty name when the
  // text ends after the options.
  int ExpHead(CExString& text, const char* separators, CExString& name, CKadelRulDataVal** cond, int* searched,
              int* mstr);
  // 1 when the split argument's type fits the class of a parameter's variable.
  static int FitsParam(int type, const CKadelRulData* variable, bool output);
  // The event variable of "thisEvnt" or "evnt" + n, or null.
  CKadelRulDataEvnt* EvntRef(const CExString& name, int number) const;
  // Compiles one argument token of a call into an element (null on failure).
  CKadelRulElm* ArgElm(CExString& token, int plus, bool strings, int* rc);

 private:
  void NewParts();
  // Replaces a table by copies of another set's, noting which copy stands for which original.
  template <class T>
  void CopyTable(CKadelRulTable<T>& mine, const CKadelRulTable<T>& theirs,
                 std::map<const CKadelRulData*, CKadelRulData*>& to);
  void DeleteParts();

  CKadelRul* m_rul;
  CKadelWrk* m_wrk;
  int m_setNo = -1;
  CString m_name;
  int m_direction = 0;
  int m_break = 0;
  int m_subCounter = 0;
  friend class CKadelRulSub;
  CKadelRulDataEvnt* m_this = nullptr;
  CKadelRulDataVal* m_prob = nullptr;
  CKadelRulDataExv* m_exv = nullptr;
  CKadelRulDataSrchd* m_srchd = nullptr;
  CKadelRulTable<CKadelRulDataEvnt> m_evnts;
  CKadelRulTable<CKadelRulDataVal> m_vals;
  CKadelRulTable<CKadelRulDataStr> m_strs;
  CKadelRulTable<CKadelRulDataAry> m_arys;
  CKadelRulTable<CKadelRulDataVAry> m_varys;
  CKadelRulTable<CKadelSrchEvnt> m_srchs;
  CKadelRulTable<CKadelSrchEvnt> m_subCalls;
  CKadelSrchEvntList m_statements;
  CKadelRulTable<CKadelRulExpEvnt> m_exps;
  CKadelRulExpEvntList m_expList;
  BYTE m_errKind = 0;
  CString m_errInfo;
};
