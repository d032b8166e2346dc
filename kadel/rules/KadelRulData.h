// The variables of the rule language: event variables (bound to a work event, or derived from
// another event variable by a relation), value variables (an element list evaluated strictly
// left to right; with its exv and inv numbers also a set's probability), string variables,
// event arrays, arrays of reserved event numbers, the exv and searched-mark data of a set and
// the parameter links of subroutines. Each knows its set (null for scratch entries) and its
// number in the set's table.
#pragma once

#include "kadel/rules/KadelRulElm.h"
#include "kadel/shell/KadelCash.h"
#include "kadel/work/KadelWrk.h"

class CKadelRulSet;
class CKadelRulDataEvnt;
class CKadelRulDataVEvnt;

using CKadelDataList = CTypedPtrList<CObList, CKadelData*>;
using CKadelRulDataEvntArray = CArray<CKadelRulDataEvnt*, CKadelRulDataEvnt*>;
using CKadelRulDataVEvntArray = CArray<CKadelRulDataVEvnt*, CKadelRulDataVEvnt*>;

inline constexpr unsigned long KADEL_NO_EVNT_NO = 0x7FFFFFFF;

class CKadelRulData : public CObject {
  DECLARE_DYNAMIC(CKadelRulData)

 public:
  CKadelRulData(CKadelRulSet* set, unsigned long no) : m_set(set), m_no(no) {}
  CKadelRulData(const CKadelRulData&) = delete;

  virtual void GetClassName(CString* name) const { *name = GetClassName(); }
  virtual CString GetClassName() const { return GetRuntimeClass()->m_lpszClassName; }
  virtual int GetRulSet(CKadelRulSet** out) const;
  virtual CKadelRulSet* RulSet() const { return m_set; }
  virtual unsigned long GetDataNo() const { return m_no; }
  virtual void SetRulSet(CKadelRulSet* set) { m_set = set; }
  virtual void SetDataNo(unsigned long no) { m_no = no; }

 protected:
  // The work event of the set's own event variable, or null.
  CKadelWrkEvnt* CurrentEvnt() const;

 private:
  CKadelRulSet* m_set;
  unsigned long m_no;
};

class CKadelRulDataEvnt : public CKadelRulData {
  DECLARE_DYNAMIC(CKadelRulDataEvnt)

 public:
  CKadelRulDataEvnt(CKadelRulSet* set, unsigned long no, CKadelWrkEvnt* evnt = nullptr);
  CKadelRulDataEvnt(CKadelRulSet* set, unsigned long no, CKadelRulDataEvnt* base, unsigned char relation);
  void CopyFrom(const CKadelRulDataEvnt& src);

  virtual int GetEvnt(CKadelWrkEvnt** out);
  // The bound event, else the base's event through the relation; with `mark` a missing event
  // marks the current event's error for the set.
  virtual CKadelWrkEvnt* Evnt(int mark);
  virtual int GetNext(CKadelWrkEvnt** out);
  virtual CKadelWrkEvnt* Next(int mark);
  virtual int GetPrev(CKadelWrkEvnt** out);
  virtual CKadelWrkEvnt* Prev(int mark);
  virtual int GetWrkNext(CKadelWrkEvnt** out);
  virtual CKadelWrkEvnt* WrkNext(int mark);
  virtual int GetWrkPrev(CKadelWrkEvnt** out);
  virtual CKadelWrkEvnt* WrkPrev(int mark);
  // The event selected by a relation code 1 to 5, or null.
  CKadelWrkEvnt* Related(unsigned char relation, int mark);
  virtual int64_t GetTime();
  virtual int64_t GetGateTime();
  virtual BYTE GetNote();
  virtual BYTE GetVelo();
  virtual BYTE GetGen();
  virtual BYTE GetFng();
  virtual int GetPos();
  virtual char GetCho();
  virtual double GetProb(unsigned long setNo);
  virtual int GetOut(unsigned long setNo);
  virtual unsigned long GetWrkEvntNo(int mark);
  virtual unsigned long GetNextWrkEvntNo(int mark);
  virtual unsigned long GetPrevWrkEvntNo(int mark);
  virtual unsigned long GetWrkNextWrkEvntNo(int mark);
  virtual unsigned long GetWrkPrevWrkEvntNo(int mark);
  virtual unsigned char GetDataType() const { return m_relation; }
  virtual int GetDataEvnt(CKadelRulDataEvnt** out) const;
  virtual CKadelRulDataEvnt* DataEvnt() const { return m_base; }
  virtual int GetErrInfo();
  // Binds a note-on; any other event binds nothing. Clears base and relation.
  virtual void SetEvnt(CKadelWrkEvnt* evnt);
  virtual void SetDataType(unsigned char relation) { m_relation = relation; }
  virtual void SetDataEvnt(CKadelRulDataEvnt* base, unsigned char relation);
  virtual void SetDataEvnt(CKadelRulDataEvnt* base);
  virtual void SetErrStrInfo();
  virtual void SetErrInfo(int v);

  // 1 when following the bases from this variable meets `other` (or this variable again).
  int Reaches(const CKadelRulDataEvnt* other) const;
  // The bound work event only.
  CKadelWrkEvnt* Bound() const { return m_evnt; }

 private:
  CKadelFngrInfo* Info();
  // Where the walks start: the bound event, else the base's event.
  CKadelWrkEvnt* From();
  CKadelWrkEvnt* Missing(CKadelWrkEvnt* e, int mark);

  CKadelWrkEvnt* m_evnt = nullptr;
  unsigned char m_relation = 0;
  CKadelRulDataEvnt* m_base = nullptr;
};

class CKadelRulDataVal : public CKadelRulData {
  DECLARE_DYNAMIC(CKadelRulDataVal)

 public:
  CKadelRulDataVal(CKadelRulSet* set, unsigned long no);
  ~CKadelRulDataVal() override;
  void CopyFrom(const CKadelRulDataVal& src);

  virtual void NewRulElmList();
  virtual void NewExvNoList();
  virtual void NewInvNoList();
  virtual void DeleteRulElmList();
  virtual void DeleteExvNoList();
  virtual void DeleteInvNoList();
  virtual void ClearRulElmList();
  virtual void ClearExvNoList();
  virtual void ClearInvNoList();
  virtual void CopyRulElmList(const CKadelRulElmList* src);
  virtual void CopyExvNoList(const CKadelDataList* src);
  virtual void CopyInvNoList(const CKadelDataList* src);
  virtual double GetData();
  // The value into *out and 0; 1 with *out untouched when the read ran past its bound.
  virtual int ReadData(double* out);
  // Left to right, no precedence; groups are sub-lists.
  static double GetData(const CKadelRulElmList* list);
  virtual int GetRulElmList(CKadelRulElmList** out) const;
  virtual CKadelRulElmList* RulElmList() const { return m_elms; }
  virtual int GetExvNoList(CKadelDataList** out) const;
  virtual CKadelDataList* ExvNoList() const { return m_exv; }
  virtual int GetInvNoList(CKadelDataList** out) const;
  virtual CKadelDataList* InvNoList() const { return m_inv; }
  // 0 when the current event carries one of the exv numbers; else 1.
  virtual int GetExv();
  // 1 when the current event carries one of the inv numbers (or the list is empty); else 0.
  virtual int GetInv();
  virtual void SetRulElmList(CKadelRulElmList* list);
  virtual void SetData(double v);
  virtual int AddExvNo(int n);
  virtual int AddInvNo(int n);

  // One left-to-right pass over a list, within the budget of the current read.
  static double Evaluate(const CKadelRulElmList* list);
  // The value of one operand before its sign; 1 in *skip when the element yields none.
  static double ElmValue(const CKadelRulElm* elm, bool* skip);
  // 1 when evaluating the list would read `target`.
  static int Reads(const CKadelRulElmList* list, const CKadelRulData* target);

 private:
  CKadelRulElmList* m_elms = nullptr;
  CKadelDataList* m_exv = nullptr;
  CKadelDataList* m_inv = nullptr;
};

class CKadelRulDataSrchd : public CKadelRulDataVal {
  DECLARE_DYNAMIC(CKadelRulDataSrchd)

 public:
  using CKadelRulDataVal::CKadelRulDataVal;
  virtual int GetWrkEvnt(CKadelRulElm* elm, CKadelWrkEvnt** out);
  virtual int SetSearchFlag(int v);
  double GetData() override { return 0.0; }
  void SetData(double) override {}
};

class CKadelRulDataStr : public CKadelRulData {
  DECLARE_DYNAMIC(CKadelRulDataStr)

 public:
  using CKadelRulData::CKadelRulData;
  void CopyFrom(const CKadelRulDataStr& src) { m_text = src.m_text; }
  virtual CString GetData() const { return m_text; }
  virtual void SetData(CString* text) {
    if (text) m_text = *text;
  }

 private:
  CString m_text;
};

class CKadelRulDataAry : public CKadelRulData {
  DECLARE_DYNAMIC(CKadelRulDataAry)

 public:
  using CKadelRulData::CKadelRulData;
  ~CKadelRulDataAry() override { ClearRulDataEvntArray(); }
  void CopyFrom(const CKadelRulDataAry& src) { CopyRulDataEvntArray(&src.m_entries); }

  virtual void CopyRulDataEvntArray(const CKadelRulDataEvntArray* src);
  virtual void ClearRulDataEvntArray();
  virtual int GetDataEvnt(int n, CKadelRulDataEvnt** out) const;
  virtual CKadelRulDataEvnt* DataEvntAt(int n) const;
  virtual void GetEvntList(CKadelEvntList* list);
  // "k{:wA, :wB}" of the entries' events.
  virtual CString GetData();
  virtual int GetCount() const;
  virtual int SetDataEvnt(int n, CKadelWrkEvnt* evnt);
  // Takes the entry over at the index of its own number; 0 when that index is taken.
  virtual int SetDataEvnt(CKadelRulDataEvnt* entry);
  const CKadelRulDataEvntArray& Entries() const { return m_entries; }
  // Unbinds every entry's event.
  void ClearEvnts();

 private:
  CKadelRulDataEvntArray m_entries;
};

class CKadelRulDataVEvnt : public CKadelRulData {
  DECLARE_DYNAMIC(CKadelRulDataVEvnt)

 public:
  CKadelRulDataVEvnt(CKadelRulSet* set, unsigned long no, unsigned long evntNo = KADEL_NO_EVNT_NO)
      : CKadelRulData(set, no), m_evntNo(evntNo) {}
  void CopyFrom(const CKadelRulDataVEvnt& src) { m_evntNo = src.m_evntNo; }
  virtual unsigned long GetEvntNo() const { return m_evntNo; }
  virtual void SetEvntNo(unsigned long no) { m_evntNo = no; }

 private:
  unsigned long m_evntNo;
};

class CKadelRulDataVAry : public CKadelRulData {
  DECLARE_DYNAMIC(CKadelRulDataVAry)

 public:
  using CKadelRulData::CKadelRulData;
  ~CKadelRulDataVAry() override { ClearRulDataVEvntArray(); }
  void CopyFrom(const CKadelRulDataVAry& src) { CopyRulDataVEvntArray(&src.m_entries); }

  virtual void CopyRulDataVEvntArray(const CKadelRulDataVEvntArray* src);
  // The next number the parent container hands out; 0x7FFFFFFF when a link is missing.
  virtual unsigned long GetFreeEvntNo();
  virtual void ClearRulDataVEvntArray();
  virtual int GetDataEvnt(int n, CKadelRulDataVEvnt** out) const;
  virtual CKadelRulDataVEvnt* VEvntAt(int n) const;
  virtual CString GetData();
  virtual int SetDataEvnt(int n, unsigned long evntNo);
  virtual int SetDataEvnt(CKadelRulDataVEvnt* entry);
  // Reserves `count` new event numbers.
  virtual void SetData(int count);
  const CKadelRulDataVEvntArray& Entries() const { return m_entries; }
  void ClearEvnts() { ClearRulDataVEvntArray(); }

 private:
  CKadelRulDataVEvntArray m_entries;
};

class CKadelRulDataExv : public CKadelRulData {
  DECLARE_DYNAMIC(CKadelRulDataExv)

 public:
  CKadelRulDataExv(CKadelRulSet* set, unsigned long no) : CKadelRulData(set, no) { NewElmList(); }
  ~CKadelRulDataExv() override { DeleteElmList(); }
  void CopyFrom(const CKadelRulDataExv& src) { CopyElmList(src.m_list); }

  virtual void NewElmList();
  virtual void DeleteElmList();
  virtual void ClearElmList();
  virtual void CopyElmList(const CKadelDataList* src);
  virtual int GetElmList(CKadelDataList** out) const;
  virtual CKadelDataList* ElmList() const { return m_list; }
  virtual double GetData();
  virtual int IsExist() const { return m_list && !m_list->IsEmpty() ? 1 : 0; }
  virtual void SetData(int v);
  virtual void SetElmList(CKadelDataList* list);
  virtual void AddTailElm(int n);

 private:
  CKadelDataList* m_list = nullptr;
};

class CKadelRulDataIn : public CKadelRulData {
  DECLARE_DYNAMIC(CKadelRulDataIn)

 public:
  using CKadelRulData::CKadelRulData;
  virtual int GetData(CKadelRulData** out) const;
  virtual CKadelRulData* Data() const { return m_link; }
  // The argument element's value goes to the linked variable; 0 done.
  virtual int SetData(CKadelRulElm* elm);
  virtual int SetData(CKadelRulData* link);

 private:
  CKadelRulData* m_link = nullptr;
};

class CKadelRulDataOut : public CKadelRulData {
  DECLARE_DYNAMIC(CKadelRulDataOut)

 public:
  using CKadelRulData::CKadelRulData;
  virtual int GetData(CKadelRulData** out) const;
  virtual CKadelRulData* Data() const { return m_link; }
  // The linked variable's value goes to the element's variable; 0 done.
  virtual int SetData(CKadelRulElm* elm);
  virtual int SetData(CKadelRulData* link);

 private:
  CKadelRulData* m_link = nullptr;
};

namespace zep::kadel {
void DeleteDataList(CKadelDataList* list);
void CopyDataList(const CKadelDataList* src, CKadelDataList* dst);
}  // namespace zep::kadel
