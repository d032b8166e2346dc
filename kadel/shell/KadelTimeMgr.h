// Processing time ranges: the processed time divided into ranges, each with its own rule type
// and rule file. A range (CKadelTimeInfo) holds its own copy of the part of the work data that
// falls into it, its expression skeleton, its rule object and three text dumps; the manager
// (CKadelTimeMgr) divides the main data into the ranges and merges the results back.
// CKadelTimeData is the record with which the range dialog hands a new set of ranges over.
#pragma once

#include "kadel/expr/KadelExp.h"
#include "kadel/rules/KadelRul.h"
#include "kadel/work/KadelWrk.h"

class CKadelTimeMgr;

class CKadelTimeInfo : public CObject {
  DECLARE_DYNAMIC(CKadelTimeInfo)

 public:
  explicit CKadelTimeInfo(CKadelTimeMgr* manager);
  CKadelTimeInfo(const CKadelTimeInfo&) = delete;
  ~CKadelTimeInfo() override;

  virtual void Clear();
  virtual void ClearRul();
  virtual void ClearExp();
  virtual int IsCreate() const { return m_create; }
  virtual int GetTimeMgr(CKadelTimeMgr** out) const { return Put(out, m_manager); }
  CKadelTimeMgr* TimeMgr() const { return m_manager; }
  virtual int64_t GetTimeS() const { return m_start; }
  virtual int64_t GetTimeE() const { return m_end; }
  // The range's line of the range list; empty without work data.
  virtual CString GetString();
  virtual int GetWrk(CKadelWrk** out) const { return Put(out, m_wrk); }
  CKadelWrk* Wrk() const { return m_wrk; }
  virtual int GetExp(CKadelExp** out) const { return Put(out, m_exp); }
  CKadelExp* Exp() const { return m_exp; }
  virtual int GetRul(CKadelRul** out) const { return Put(out, m_rul); }
  CKadelRul* Rul() const { return m_rul; }
  virtual int GetStrWrkList(CStringList** out) const { return Put(out, m_wrkText); }
  CStringList* StrWrkList() const { return m_wrkText; }
  virtual int GetStrExpList(CStringList** out) const { return Put(out, m_expText); }
  CStringList* StrExpList() const { return m_expText; }
  virtual int GetStrRulList(CStringList** out) const { return Put(out, m_rulText); }
  CStringList* StrRulList() const { return m_rulText; }
  virtual int GetRulType() const { return m_type; }
  virtual CString GetRulFileName() const { return m_file; }
  virtual void SetTimeS(int64_t t) { m_start = t; }
  virtual void SetTimeE(int64_t t) { m_end = t; }
  virtual void SetWrk(CKadelWrk* wrk) { m_wrk = wrk; }
  virtual void SetExp(CKadelExp* exp) { m_exp = exp; }
  virtual void SetRul(CKadelRul* rul) { m_rul = rul; }
  virtual void SetStrWrkList(CStringList* list) { m_wrkText = list; }
  virtual void SetStrExpList(CStringList* list) { m_expText = list; }
  virtual void SetStrRulList(CStringList* list) { m_rulText = list; }
  virtual void SetRulType(int type) { m_type = type; }
  virtual void SetRulFileName(CString name) { m_file = name; }
  virtual void SetCreate(int on) { m_create = on; }
  // Copies the range's share of the main work data and the expression skeleton.
  virtual int Devide();
  virtual int Merge(int withFingering);
  // Rule results back onto the main work events of the same numbers.
  virtual int MergeWrk(int withFingering);
  // The range's expression texts appended to the main expressions.
  virtual int MergeExp();

 protected:
  virtual void ClearStrList(CStringList* list);
  virtual void CopyStrList(const CStringList* src, CStringList* dst);
  virtual int DevideWrk(int64_t start, int64_t end);
  virtual int DevideExp();
  virtual int CopyWrkTrkMstr(CKadelWrk* src, CKadelWrk* dst);
  virtual int MergeWrkEvnt(CKadelWrkEvnt* src, CKadelWrkEvnt* dst, int withFingering);

 private:
  template <class T>
  static int Put(T** out, T* value) {
    if (!out) return 0;
    *out = value;
    return 1;
  }

  CKadelTimeMgr* m_manager;
  int64_t m_start = 0;
  int64_t m_end = 0;
  CKadelWrk* m_wrk;
  CKadelExp* m_exp;
  CKadelRul* m_rul;
  CStringList* m_wrkText;
  CStringList* m_expText;
  CStringList* m_rulText;
  int m_type = 0;
  CString m_file;
  int m_create = 0;
};

class CKadelTimeData : public CObject {
  DECLARE_DYNAMIC(CKadelTimeData)

 public:
  CKadelTimeData() = default;
  explicit CKadelTimeData(CKadelTimeInfo* range) : m_range(range) {}

  virtual void Clear() {
    m_range = nullptr;
    m_edit = 0;
  }
  virtual int IsEdit() const { return m_edit; }
  virtual int GetTimeInfo(CKadelTimeInfo** out) const {
    if (!out) return 0;
    *out = m_range;
    return 1;
  }
  CKadelTimeInfo* TimeInfo() const { return m_range; }
  virtual DWORD GetTimeNo() const { return m_no; }
  virtual int64_t GetTimeS() const { return m_start; }
  virtual int64_t GetTimeE() const { return m_end; }
  virtual int GetRulType() const { return m_type; }
  virtual CString GetRulFileName() const { return m_file; }
  virtual void SetTimeInfo(CKadelTimeInfo* range) { m_range = range; }
  virtual void SetTimeNo(DWORD no) { m_no = no; }
  virtual void SetTimeS(int64_t t) { m_start = t; }
  virtual void SetTimeE(int64_t t) { m_end = t; }
  virtual void SetRulType(int type) { m_type = type; }
  virtual void SetRulFileName(CString name) { m_file = name; }
  virtual void SetEdit(int on) { m_edit = on; }

 private:
  DWORD m_no = 0xFFFFFFFF;
  CKadelTimeInfo* m_range = nullptr;
  int64_t m_start = 0;
  int64_t m_end = 0;
  int m_type = 0;
  CString m_file;
  int m_edit = 0;
};

using CKadelTimeInfoList = CTypedPtrList<CObList, CKadelTimeInfo*>;
using CKadelTimeDataList = CTypedPtrList<CObList, CKadelTimeData*>;

class CKadelTimeMgr : public CObject {
  DECLARE_DYNAMIC(CKadelTimeMgr)

 public:
  CKadelTimeMgr(CKadelWrk* wrk, CKadelExp* exp, CKadelRul* rul);
  CKadelTimeMgr(const CKadelTimeMgr&) = delete;
  ~CKadelTimeMgr() override;

  // Back to one range over the whole song with the general rules and no rule file.
  virtual void Clear();
  virtual int GetCount() const { return m_ranges ? m_ranges->GetCount() : 0; }
  virtual int Set(int index, int64_t start, int64_t end, int type, CString file);
  virtual int InsertBefore(int index, int64_t start, int64_t end, int type, CString file);
  virtual int InsertAfter(int index, int64_t start, int64_t end, int type, CString file);
  virtual int AddHead(int64_t start, int64_t end, int type, CString file);
  virtual int AddTail(int64_t start, int64_t end, int type, CString file);
  virtual int Remove(int index);
  virtual void SetWrk(CKadelWrk* wrk) { m_wrk = wrk; }
  virtual void SetExp(CKadelExp* exp) { m_exp = exp; }
  virtual void SetRul(CKadelRul* rul) { m_rul = rul; }
  virtual int Get(int index, int64_t* start, int64_t* end, int* type, CString* file);
  virtual int GetTimeInfo(int index, CKadelTimeInfo** out);
  CKadelTimeInfo* TimeInfo(int index) const;
  virtual int GetInfoStrList(CStringList& list);
  virtual int GetWrk(CKadelWrk** out) const;
  CKadelWrk* Wrk() const { return m_wrk; }
  virtual int GetExp(CKadelExp** out) const;
  CKadelExp* Exp() const { return m_exp; }
  virtual int GetRul(CKadelRul** out) const;
  CKadelRul* Rul() const { return m_rul; }
  // Applies the range dialog's records; `changed` says whether the ranges changed.
  virtual int Edit(CKadelTimeDataList* records, int* changed);
  virtual int Devide();
  virtual int Merge(int withFingering);
  virtual int MergeWrk(int withFingering);
  virtual int MergeExp();

 protected:
  virtual void ClearTimeInfoList();
  virtual void EditTimeInfoList(CKadelTimeInfoList* kept, int* changed);
  virtual void Initialize();

 private:
  CKadelTimeInfo* MakeRange(int64_t start, int64_t end, int type, const CString& file);
  template <class F>
  int EachRange(F f);

  CKadelWrk* m_wrk;
  CKadelExp* m_exp;
  CKadelRul* m_rul;
  CKadelTimeInfoList* m_ranges;
};
