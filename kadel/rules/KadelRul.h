// CKadelRul: everything one rule text becomes: the rule sets and subroutines, the nesting
// settings of the creation run, the global values and a scratch array of event references that
// the search functions sort and filter. It carries the host interfaces and the work data the
// sets reach through it, and hands out event numbers for events that rules create.
#pragma once

#include "interfaces/MPHost.h"
#include "kadel/rules/KadelRulInit.h"
#include "kadel/rules/KadelRulSet.h"

class CKadelTimeInfo;
class CKadelRulSub;

using CKadelRulSetList = CTypedPtrList<CObList, CKadelRulSet*>;
using CKadelRulDataList = CTypedPtrList<CObList, CKadelRulDataEvnt*>;

class CKadelRul : public CObject {
  DECLARE_DYNAMIC(CKadelRul)

 public:
  CKadelRul(CKadelWrk* wrk, IMPEventList* list, IMPTimeInfo* time, IMPClientInfo* client,
            IMPClientServices* services);
  CKadelRul(const CKadelRul&) = delete;
  ~CKadelRul() override;

  virtual void DispErrMsg(CString title, CString message, CString place, CString detail) {}

  virtual CKadelWrk* Wrk() const { return m_wrk; }
  // The parent container that reserves new event numbers.
  virtual CKadelRul* Rul() const { return m_parent; }
  virtual CKadelTimeInfo* RangeInfo() const { return m_range; }
  virtual IMPEventList* EventList() const { return m_list; }
  virtual IMPTimeInfo* TimeInfo() const { return m_time; }
  virtual IMPClientInfo* ClientInfo() const { return m_client; }
  virtual IMPClientServices* ClientServices() const { return m_services; }
  virtual int GetProcNestFlag() const { return m_procNestFlag; }
  virtual int GetProcNest() const { return m_procNest; }
  virtual int GetDirection() const { return m_direction; }
  virtual unsigned long GetEvntCount() const { return m_evntCount; }
  virtual double GetGlobal(unsigned long n) const;
  virtual CKadelRulDataEvnt* RulDataEvntAt(unsigned long n) const;
  virtual int GetRulDataEvntAll(CKadelEvntList* list) const;
  virtual int GetTailElmNoRulDataEvnt() const;
  // The work data's first free number plus the counter, which then grows.
  virtual unsigned long GetFreeEvntNo();
  virtual CKadelRulSetList* RulSetList() { return &m_sets; }
  virtual CKadelRulSetList* RulSubList() { return &m_subs; }
  virtual CKadelRulDataEvntArray* RulDataEvntArray() { return &m_scratch; }
  // Init section 0 or 1; null for any other index.
  virtual CKadelRulInit* GetInit(int index) const { return index == 0 || index == 1 ? m_inits[index] : nullptr; }

  virtual void SetWrk(CKadelWrk* wrk) { m_wrk = wrk; }
  virtual void SetRul(CKadelRul* parent) { m_parent = parent; }
  virtual void SetTimeInfo(CKadelTimeInfo* range) { m_range = range; }
  virtual void SetTimeInfo(IMPTimeInfo* time, IMPClientInfo* client) {
    m_time = time;
    m_client = client;
  }
  virtual void SetCEditor(IMPEventList* list) { m_list = list; }
  virtual void SetClientServices(IMPClientServices* services) { m_services = services; }
  virtual void SetProcNestFlag(int v) { m_procNestFlag = v; }
  virtual void SetProcNest(int v) { m_procNest = v; }
  virtual void SetDirection(int v) { m_direction = v; }
  virtual void SetEvntCount(unsigned long v) { m_evntCount = v; }
  virtual int SetGlobal(unsigned long n, double v);
  virtual int SetRulDataEvnt(unsigned long n, CKadelWrkEvnt* evnt);
  virtual int SetRulDataEvnt(unsigned long n, CKadelRulDataEvnt* src);

  virtual CString GetClassName() const { return GetRuntimeClass()->m_lpszClassName; }
  virtual void Clear();
  virtual void ClearRulInit();
  virtual void ClearRulSetList();
  virtual void ClearRulSubList();
  virtual void ClearGlobalArray();
  virtual void ClearRulDataEvntArray();
  virtual int ClearDupRulDataEvntArray();
  virtual int ClearExvRulDataEvntArray(CKadelEvntList* list);
  virtual void CopyRulSetList(CKadelRulSetList* src);
  // Subroutines copied as subroutines, with their parameters.
  virtual void CopyRulSubList(CKadelRulSetList* src);
  virtual void CopyGlobalArray(const CArray<double*, double*>* src);
  virtual void CopyRulDataEvntArray(const CKadelRulDataEvntArray* src);

  // Sorts keep only note-on entries, stably, renumbered from 0; the result is their number.
  virtual int SortFwdKeyRulDataEvntArray();
  virtual int SortRvsKeyRulDataEvntArray();
  virtual int SortFwdTimeRulDataEvntArray();
  virtual int SortFwdTimeRulDataEvntArray(CKadelRulDataList* list);
  virtual int SortRvsTimeRulDataEvntArray();
  virtual int SortFwdNoRulDataEvntArray();
  virtual int SortRvsNoRulDataEvntArray();
  virtual int SortFwdDurRulDataEvntArray();
  virtual int SortRvsDurRulDataEvntArray();
  virtual int SortFwdOffRulDataEvntArray();
  virtual int SortRvsOffRulDataEvntArray();
  virtual int SortFwdGenRulDataEvntArray();
  virtual int SortRvsGenRulDataEvntArray();
  virtual int SortFwdNoteInfoRulDataEvntArray(int n);
  virtual int SortRvsNoteInfoRulDataEvntArray(int n);
  virtual int RmvTimeCmpRulDataEvntArray(unsigned long width);
  virtual int SearchFwdKeyRulDataEvntArray(unsigned char key, CKadelWrkEvnt** out);
  virtual int SearchRvsKeyRulDataEvntArray(unsigned char key, CKadelWrkEvnt** out);
  virtual int SearchFwdTimeRulDataEvntArray(unsigned long time, CKadelWrkEvnt** out);
  virtual int SearchRvsTimeRulDataEvntArray(unsigned long time, CKadelWrkEvnt** out);
  virtual int SearchFwdGenRulDataEvntArray(unsigned char gen, CKadelWrkEvnt** out);
  virtual int SearchRvsGenRulDataEvntArray(unsigned char gen, CKadelWrkEvnt** out);
  virtual int GapTimeRulDataEvntArray(unsigned long width);
  virtual int IntervalTimeRulDataEvntArray(unsigned long width);
  virtual int IntervalKeyRulDataEvntArray(unsigned char width);

  // ---- rule sets and subroutines ----
  virtual int GetCount() const { return m_sets.GetCount(); }
  virtual CKadelRulSet* Get(int index) const;
  virtual CKadelRulSet* GetBySetNo(int no) const;
  virtual int GetSetNo(int index) const;
  virtual POSITION AddHead(CKadelRulSet* set) { return m_sets.AddHead(set); }
  virtual POSITION AddTail(CKadelRulSet* set) { return m_sets.AddTail(set); }
  virtual int GetSubCount() const { return m_subs.GetCount(); }
  virtual POSITION AddSubTail(CKadelRulSet* sub) { return m_subs.AddTail(sub); }
  // The first subroutine with that number, or null.
  virtual CKadelRulSub* GetBySubNo(int no) const;

 private:
  template <class Key>
  int SortBy(Key key, bool forward);
  // The note-on entries in time order (then note), as fresh unnumbered entries.
  void TimeOrder(CKadelRulDataList* list) const;
  template <class Match>
  int SearchBy(Match match, bool forward, CKadelWrkEvnt** out);
  void Refill(CKadelRulDataList& list);

  CKadelWrk* m_wrk;
  CKadelRul* m_parent = nullptr;
  CKadelTimeInfo* m_range = nullptr;
  IMPEventList* m_list;
  IMPTimeInfo* m_time;
  IMPClientInfo* m_client;
  IMPClientServices* m_services;
  CKadelRulInit* m_inits[2];
  CKadelRulSetList m_sets;
  CKadelRulSetList m_subs;
  int m_procNestFlag = 0;
  int m_procNest = 0;
  int m_direction = 0;
  unsigned long m_evntCount = 0;
  CArray<double*, double*> m_globals;
  CKadelRulDataEvntArray m_scratch;
};
