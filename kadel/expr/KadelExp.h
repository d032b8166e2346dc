// The expression tree: a root (CKadelExp) owns expression tracks, a track owns expression
// blocks, a block owns expression events and the expression texts the creation run wrote. The
// root indexes every registered expression by its event number. The stand-alone sorted block
// gathers the tree's expressions for conversion, replaces them by copies bound to the
// intermediate work data and runs the passes over them.
#pragma once

#include <unordered_set>
#include <utility>
#include <vector>

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/shell/KadelProcView.h"

class CKadelExp;
class CKadelExpTrk;

using CKadelExpTrkList = CTypedPtrList<CObList, CKadelExpTrk*>;
using CKadelExpBlkList = CTypedPtrList<CObList, CKadelExpBlk*>;
using CKadelExpPosArray = CArray<CKadelPos*, CKadelPos*>;

class CKadelExpBlk : public CObject {
  DECLARE_DYNAMIC(CKadelExpBlk)

 public:
  CKadelExpBlk(CKadelExpTrk* owner, unsigned long blkNo);
  CKadelExpBlk(const CKadelExpBlk&) = delete;
  ~CKadelExpBlk() override;

  virtual void ClearEvntStrList();
  virtual int GetStrList(CStringList& list);
  virtual int OutStrList(unsigned long& counter, CStringList& list);
  virtual int GetCount() const { return m_evnts.GetCount(); }
  virtual POSITION GetHeadPos() const { return m_evnts.GetHeadPosition(); }
  virtual POSITION GetTailPos() const { return m_evnts.GetTailPosition(); }
  virtual POSITION GetPos(int index) const { return m_evnts.FindIndex(index); }
  virtual int GetNext(POSITION& pos, CKadelExpEvnt** out);
  virtual int GetPrev(POSITION& pos, CKadelExpEvnt** out);
  virtual CKadelExpEvnt* GetNextPtr(POSITION& pos);
  virtual CKadelExpEvnt* GetPrevPtr(POSITION& pos);
  virtual int Get(int index, CKadelExpEvnt** out);
  virtual int Get(POSITION& pos, CKadelExpEvnt** out);
  virtual CKadelExpEvnt* GetPtrByIndex(int index);
  virtual CKadelExpEvnt* GetPtrByPos(POSITION pos);
  // Insertion sets the expression's position and registers it with the tree's root.
  virtual POSITION AddHead(CKadelExpEvnt* e);
  virtual POSITION AddTail(CKadelExpEvnt* e);
  virtual POSITION InsertAfter(POSITION& pos, CKadelExpEvnt* e);
  virtual POSITION InsertBefore(POSITION& pos, CKadelExpEvnt* e);
  virtual POSITION Find(CKadelExpEvnt* e) const { return m_evnts.Find(e); }
  virtual void Remove(CKadelExpEvnt* e, POSITION start);
  virtual void Remove(POSITION& pos);
  virtual void RemoveAll();
  virtual int GetEvntList(CKadelExpEvntList** out);
  virtual CKadelExpEvntList* GetEvntListPtr() {
    HandOut();
    return &m_evnts;
  }
  virtual int GetEvntStrList(CStringList** out);
  virtual CStringList* GetEvntStrListPtr() { return &m_texts; }
  virtual int GetOwner(CKadelExpTrk** out) const;
  virtual CKadelExpTrk* GetOwnerTrk() const { return m_owner; }
  virtual int GetExp(CKadelExp** out) const;
  virtual CKadelExp* GetExpPtr() const;
  virtual unsigned long GetBlkNo() const { return m_blkNo; }
  virtual void SetBlkNo(unsigned long no) { m_blkNo = no; }
  virtual int GetBlkName(CString& name) const;
  virtual CString* GetBlkNamePtr() { return &m_name; }
  virtual void SetBlkName(CString name) { m_name = name; }
  virtual int SetEvntPos(CKadelExpEvnt* e);
  virtual void Clear();
  virtual unsigned long GetEvntNum() const { return m_evnts.GetCount(); }
  virtual POSITION GetPosBlk() const { return m_posBlk; }
  virtual void SetPosBlk(POSITION pos) { m_posBlk = pos; }
  virtual int GetWrkBlk(CKadelWrkBlk** out) const;
  virtual CKadelWrkBlk* GetWrkBlkPtr() const { return m_wrkBlk; }
  virtual void SetWrkBlk(CKadelWrkBlk* blk) { m_wrkBlk = blk; }
  virtual void SetProcDialog(CKadelProcView* view) { m_view = view; }
  virtual void CopyEvntStrList(const CStringList* texts);
  virtual void DeleteEvntStrList() { m_texts.RemoveAll(); }
  virtual int ConvToWrk();
  virtual int ConvToWrkCombine();
  virtual int ConvToWrk2();
  virtual int ConvToWrk3();
  virtual int PasnExp(CKadelPasn* pasn);
  // Appends this block's expressions to the target's list; the tree keeps them.
  virtual int CopyExp(CKadelExpBlk* target);
  virtual int SortExp(CStringList& order);
  // Replaces the gathered expressions by copies for the intermediate work data, grouped by
  // the class names of `order`, unlisted classes last.
  virtual int SortExp(CStringList& order, CKadelWrk* midWrk);
  virtual int ReLinkExp(CKadelWrk* midWrk);

  // Appends an expression that another container owns (the gathering); it is never deleted
  // here and a failed sort or relink lets go of it.
  void AddBorrowed(CKadelExpEvnt* e);
  int GetBorrowedCount() const { return static_cast<int>(m_borrowed.size()); }

 protected:
  virtual void ClearEvntList();
  virtual void CopyEvntList(CKadelExpEvntList* src);
  virtual void DeleteEvntList() { ClearEvntList(); }

 private:
  using Pass = int (CKadelExpEvnt::*)();
  // The pass is a template argument, so that each walk calls its expressions' own virtual
  // operation directly.
  template <Pass kPass>
  int RunPass(bool keepError);
  // A later pass (0 combine, 1 second, 2 third) over the expressions the plan lists for it.
  template <Pass kPass>
  int RunPlanned(int later, bool keepError);
  void Changed() { m_plan.valid = false; }
  void HandOut() {
    Changed();
    m_handedOut = true;
  }
  int Copy(CKadelExpEvnt* e, CKadelWrk* midWrk);
  void ReportUnsorted(CKadelExpEvnt* e);
  void DropBorrowed();

  CKadelExpTrk* m_owner;
  POSITION m_posBlk = nullptr;
  CKadelExpEvntList m_evnts;
  CStringList m_texts;
  unsigned long m_blkNo;
  CString m_name;
  CKadelWrkBlk* m_wrkBlk = nullptr;
  CKadelProcView* m_view = nullptr;
  std::unordered_set<CKadelExpEvnt*> m_borrowed;
  // The expressions (with their place among the non-null ones) that have work in each later pass,
  // gathered by the first pass. It holds until the list changes through this block. A list once
  // handed out may change behind the block's back at any time, so its passes make no plan: each
  // later pass walks the whole list.
  struct LaterPlan {
    bool valid = false;
    int steps = 0;
    std::vector<std::pair<int, CKadelExpEvnt*>> runs[3];
  };
  LaterPlan m_plan;
  bool m_handedOut = false;
  friend class CKadelExpTrk;
};

class CKadelExpTrk : public CObject {
  DECLARE_DYNAMIC(CKadelExpTrk)

 public:
  CKadelExpTrk(CKadelExp* owner, unsigned long trkNo, unsigned long ch, unsigned long port);
  CKadelExpTrk(const CKadelExpTrk&) = delete;
  ~CKadelExpTrk() override;

  virtual void ClearEvntStrList();
  virtual int GetStrList(CStringList& list);
  virtual int OutStrList(unsigned long& counter, CStringList& list);
  virtual int GetCount() const { return m_blks.GetCount(); }
  virtual POSITION GetHeadPos() const { return m_blks.GetHeadPosition(); }
  virtual POSITION GetTailPos() const { return m_blks.GetTailPosition(); }
  virtual POSITION GetPos(int index) const { return m_blks.FindIndex(index); }
  virtual int GetNext(POSITION& pos, CKadelExpBlk** out);
  virtual int GetPrev(POSITION& pos, CKadelExpBlk** out);
  virtual CKadelExpBlk* GetNextPtr(POSITION& pos);
  virtual CKadelExpBlk* GetPrevPtr(POSITION& pos);
  virtual int Get(unsigned long blkNo, CKadelExpBlk** out);
  virtual int Get(int index, CKadelExpBlk** out);
  virtual int Get(POSITION& pos, CKadelExpBlk** out);
  virtual CKadelExpBlk* GetPtrByNo(unsigned long blkNo);
  virtual CKadelExpBlk* GetPtrByIndex(int index);
  virtual CKadelExpBlk* GetPtrByPos(POSITION pos);
  virtual POSITION AddHead(CKadelExpBlk* b);
  virtual POSITION AddTail(CKadelExpBlk* b);
  virtual POSITION InsertAfter(POSITION& pos, CKadelExpBlk* b);
  virtual POSITION InsertBefore(POSITION& pos, CKadelExpBlk* b);
  virtual POSITION Find(CKadelExpBlk* b) const { return m_blks.Find(b); }
  virtual void Remove(CKadelExpBlk* b, POSITION start);
  virtual void Remove(POSITION& pos);
  virtual void RemoveAll() { m_blks.RemoveAll(); }
  virtual int GetBlkList(CKadelExpBlkList** out);
  virtual CKadelExpBlkList* GetBlkListPtr() { return &m_blks; }
  virtual int GetOwner(CKadelExp** out) const;
  virtual CKadelExp* GetOwnerExp() const { return m_owner; }
  virtual unsigned long GetTrkNo() const { return m_trkNo; }
  virtual void SetTrkNo(unsigned long no) { m_trkNo = no; }
  virtual unsigned long GetCh() const { return m_ch; }
  virtual void SetCh(unsigned long ch) { m_ch = ch; }
  virtual unsigned long GetPort() const { return m_port; }
  virtual void SetPort(unsigned long port) { m_port = port; }
  virtual int GetTrkName(CString& name) const;
  virtual CString* GetTrkNamePtr() { return &m_name; }
  virtual void SetTrkName(CString name) { m_name = name; }
  virtual void Clear() { ClearBlkList(); }
  virtual unsigned long GetEvntNum() const;
  virtual POSITION GetPosTrk() const { return m_posTrk; }
  virtual void SetPosTrk(POSITION pos) { m_posTrk = pos; }
  virtual int GetWrkTrk(CKadelWrkTrk** out) const;
  virtual CKadelWrkTrk* GetWrkTrkPtr() const { return m_wrkTrk; }
  virtual void SetWrkTrk(CKadelWrkTrk* trk) { m_wrkTrk = trk; }
  virtual int ConvToWrk();
  virtual int ConvToWrkCombine();
  virtual int ConvToWrk2();
  virtual int ConvToWrk3();
  virtual int PasnExp(CKadelPasn* pasn);
  virtual int CopyExp(CKadelExpBlk* target);
  virtual int SortExp(CStringList& order);

 protected:
  virtual void ClearBlkList();
  virtual void CopyBlkList(CKadelExpBlkList* src);
  virtual void DeleteBlkList() { ClearBlkList(); }

 private:
  CKadelExp* m_owner;
  POSITION m_posTrk = nullptr;
  CKadelExpBlkList m_blks;
  unsigned long m_trkNo;
  unsigned long m_ch;
  unsigned long m_port;
  CString m_name;
  CKadelWrkTrk* m_wrkTrk = nullptr;
  friend class CKadelExp;
};

class CKadelExp : public CObject {
  DECLARE_DYNAMIC(CKadelExp)

 public:
  CKadelExp();
  CKadelExp(const CKadelExp&) = delete;
  ~CKadelExp() override;

  virtual void ClearEvntStrList();
  virtual int GetStrList(CStringList& list);
  // The stored expression texts, numbered e0, e1, ... over the whole tree.
  virtual int OutStrList(CStringList& list);
  virtual int GetCount() const { return m_trks.GetCount(); }
  virtual POSITION GetHeadPos() const { return m_trks.GetHeadPosition(); }
  virtual POSITION GetTailPos() const { return m_trks.GetTailPosition(); }
  virtual POSITION GetPos(int index) const { return m_trks.FindIndex(index); }
  virtual int GetNext(POSITION& pos, CKadelExpTrk** out);
  virtual int GetPrev(POSITION& pos, CKadelExpTrk** out);
  virtual CKadelExpTrk* GetNextPtr(POSITION& pos);
  virtual CKadelExpTrk* GetPrevPtr(POSITION& pos);
  virtual int Get(unsigned long trkNo, CKadelExpTrk** out);
  virtual int Get(int index, CKadelExpTrk** out);
  virtual int Get(POSITION& pos, CKadelExpTrk** out);
  virtual CKadelExpTrk* GetPtrByNo(unsigned long trkNo);
  virtual CKadelExpTrk* GetPtrByIndex(int index);
  virtual CKadelExpTrk* GetPtrByPos(POSITION pos);
  virtual unsigned long GetTrkNo(int index);
  virtual unsigned long GetBlkNo(int trkIndex, int blkIndex);
  virtual POSITION AddHead(CKadelExpTrk* t);
  virtual POSITION AddTail(CKadelExpTrk* t);
  virtual POSITION InsertAfter(POSITION& pos, CKadelExpTrk* t);
  virtual POSITION InsertBefore(POSITION& pos, CKadelExpTrk* t);
  virtual POSITION Find(CKadelExpTrk* t) const { return m_trks.Find(t); }
  virtual void Remove(CKadelExpTrk* t, POSITION start);
  virtual void Remove(POSITION& pos);
  virtual void RemoveAll() { m_trks.RemoveAll(); }
  virtual int GetTrkList(CKadelExpTrkList** out);
  virtual CKadelExpTrkList* GetTrkListPtr() { return &m_trks; }
  // 0 registered; 1 no expression, or its number is taken (the first keeps it).
  virtual int SetEvntPos(CKadelExpEvnt* e);
  virtual void Clear();
  virtual unsigned long GetEvntNum();
  virtual int GetEvntPosArray(CKadelExpPosArray** out);
  virtual CKadelExpPosArray* GetEvntPosArrayPtr() { return &m_index; }
  virtual int GetEvntPos(CKadelExpEvnt* e, CKadelPos** out);
  virtual int DeleteEvntPos(CKadelExpEvnt* e);
  virtual int GetEvntInEvntPosArray(unsigned long no, CKadelExpEvnt** out);
  virtual CKadelExpEvnt* GetEvntPtrInEvntPosArray(unsigned long no);
  virtual int ConvToWrk();
  virtual int ConvToWrkCombine();
  virtual int ConvToWrk2();
  virtual int ConvToWrk3();
  virtual int PasnExp(CKadelPasn* pasn);
  virtual int CopyExp(CKadelExpBlk* target);
  virtual int SortExp(CStringList& order);
  virtual void ClearEvntPosArray();
  virtual void DeleteEvntPosArray() { ClearEvntPosArray(); }

 protected:
  virtual void ClearTrkList();
  virtual void CopyTrkList(CKadelExpTrkList* src);
  virtual void DeleteTrkList() { ClearTrkList(); }

 private:
  CKadelExpTrkList m_trks;
  CKadelExpPosArray m_index;
  unsigned long m_evntNum = 0;
};
