// CKadelRulInit: the init section of a rule text: the run-wide settings ("#procNest") and
// expression calls with constant arguments, grouped by track ("#trk" + N) and block ("#blk" +
// N), which the creation run writes once before any rule set runs.
#pragma once

#include "kadel/loader/ExString.h"
#include "kadel/rules/KadelRulExpEvnt.h"

class CKadelRul;
class CKadelRulInit;
// Needed for the block's back pointer; the track's members are used in the .cpp file, where the
// class is complete.
class CKadelRulInitTrk;

// One block of a track. It owns the calls added to it, and since a plain copy would give them two
// owners, copying goes through CopyFrom.
class CKadelRulInitBlk : public CObject {
 public:
  CKadelRulInitBlk(CKadelRulInitTrk* owner, unsigned long blkNo) : m_owner(owner), m_blkNo(blkNo) {}
  CKadelRulInitBlk(const CKadelRulInitBlk&) = delete;
  ~CKadelRulInitBlk() override { ClearEvntList(); }
  void CopyFrom(const CKadelRulInitBlk& src);

  // "BLK:<no>" and the text of each call.
  virtual int GetStrList(CStringList& list);
  virtual int GetCount() const { return m_calls.GetCount(); }
  virtual CKadelRulExpEvnt* FindEvnt(unsigned long no) const;
  // Takes over the call. Its number is not compared with the others here; the loader asks FindEvnt
  // first.
  virtual POSITION AddTail(CKadelRulExpEvnt* e) { return m_calls.AddTail(e); }
  // The live list, not a copy: changes made through it change the block.
  virtual CKadelRulExpEvntList* GetEvntListPtr() { return &m_calls; }
  virtual CKadelRulInitTrk* GetOwnerPtr() const { return m_owner; }
  virtual unsigned long GetBlkNo() const { return m_blkNo; }
  // The new number is not compared with the track's other blocks, of which FindBlk returns the
  // first match.
  virtual void SetBlkNo(unsigned long no) { m_blkNo = no; }
  // The owning track's number and this block's; 1 without a track.
  virtual int GetTrkNoBlkNo(unsigned long* trkNo, unsigned long* blkNo) const;
  virtual void ClearEvntList();

 private:
  // Back pointer, not owned; null makes GetTrkNoBlkNo return 1.
  CKadelRulInitTrk* m_owner;
  CKadelRulExpEvntList m_calls;
  unsigned long m_blkNo;
};

// One track of the init section, owning its blocks in the order in which they were added.
class CKadelRulInitTrk : public CObject {
 public:
  CKadelRulInitTrk(CKadelRulInit* owner, unsigned long trkNo) : m_owner(owner), m_trkNo(trkNo) {}
  CKadelRulInitTrk(const CKadelRulInitTrk&) = delete;
  ~CKadelRulInitTrk() override { ClearBlkList(); }
  void CopyFrom(const CKadelRulInitTrk& src);

  // Writes "TRK:<no>" and then the lines of each block; the caller's list is added to, not
  // emptied.
  virtual int GetStrList(CStringList& list);
  virtual int GetCount() const { return m_blks.GetCount(); }
  virtual CKadelRulInitBlk* FindBlk(unsigned long no) const;
  virtual POSITION AddTail(CKadelRulInitBlk* b) { return m_blks.AddTail(b); }
  virtual CTypedPtrList<CObList, CKadelRulInitBlk*>* GetBlkListPtr() { return &m_blks; }
  virtual CKadelRulInit* GetOwnerPtr() const { return m_owner; }
  virtual unsigned long GetTrkNo() const { return m_trkNo; }
  virtual void SetTrkNo(unsigned long no) { m_trkNo = no; }
  virtual void ClearBlkList();

 private:
  CKadelRulInit* m_owner;
  CTypedPtrList<CObList, CKadelRulInitBlk*> m_blks;
  unsigned long m_trkNo;
};

// Top of the tree of tracks, blocks and calls. Clearing or destroying it frees what is below, so a
// pointer got from FindTrk does not outlive the next Load.
class CKadelRulInit : public CObject {
  DECLARE_DYNAMIC(CKadelRulInit)

 public:
  // The argument is accepted but not kept.
  explicit CKadelRulInit(CKadelRul*) {}
  CKadelRulInit(const CKadelRulInit&) = delete;
  ~CKadelRulInit() override { ClearTrkList(); }
  void CopyFrom(const CKadelRulInit& src);

  virtual void DispLoadErrMsg(CString place, CString line, int result);
  // Accepts the texts and shows or records nothing.
  virtual void DispErrMsg(CString title, CString message, CString place, CString detail) {}
  virtual int GetCount() const { return m_trks.GetCount(); }
  virtual CKadelRulInitTrk* FindTrk(unsigned long no) const;
  virtual CTypedPtrList<CObList, CKadelRulInitTrk*>* GetTrkListPtr() { return &m_trks; }
  virtual int GetInitNo() const { return m_initNo; }
  virtual int GetProcNestFlag() const { return m_procNestFlag; }
  virtual int GetProcNest() const { return m_procNest; }
  virtual int GetDirection() const { return m_direction; }
  virtual void SetInitNo(int n) { m_initNo = n; }
  virtual void SetProcNestFlag(int v) { m_procNestFlag = v; }
  virtual void SetProcNest(int v) { m_procNest = v; }
  virtual void SetDirection(int v) { m_direction = v; }
  virtual CString GetClassName() const { return GetRuntimeClass()->m_lpszClassName; }
  // Settings and tracks go; the init number stays.
  virtual void Clear();
  // Gives 0 when each line was accepted, 1 for an empty list, otherwise the code of the last line
  // that failed.
  virtual int Load(CStringList& lines);
  virtual void ClearTrkList();

 private:
  // trk and blk carry the current position from line to line; "#trk" and "#blk" lines change them.
  int LoadLine1(CExString& line, unsigned long& trk, unsigned long& blk);
  int MakeProcNest(CExString& rest);
  int MakeInitTrk(unsigned long n);
  int MakeInitBlk(unsigned long t, unsigned long n);
  int MakeExpEvnt(unsigned long t, unsigned long b, unsigned long n, CExString& rest);
  int CheckExpArgument(CExString& rest, int count, const int* masks);
  int MakeExpArgument(CExString& rest, CKadelRulElmList* list);

  // Stays -1 until a line, a setter or a copy gives a number; the loader itself stores only 1 or
  // 2.
  int m_initNo = -1;
  CTypedPtrList<CObList, CKadelRulInitTrk*> m_trks;
  // Tells a "#procNest" that was given with 0 from one that was not given, as m_procNest is 0 in
  // both cases.
  int m_procNestFlag = 0;
  int m_procNest = 0;
  int m_direction = 0;
  BYTE m_errKind = 0;
};
