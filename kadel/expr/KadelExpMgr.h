// CKadelExpMgr: the shell's handle on the expressions of one processing run. It dumps the work
// data, the intermediate work data and the expressions, maps a work block to the intermediate
// blocks that stand for it, prepares the sorted block (gather, copy for the intermediate work
// data, sort or keep the tree's order) and runs the four conversion passes over it.
#pragma once

#include "kadel/expr/KadelExp.h"

class CKadelExpMgr : public CObject {
  DECLARE_DYNAMIC(CKadelExpMgr)

 public:
  CKadelExpMgr(CKadelWrk* wrk, CKadelExp* exp, CKadelExpBlk* sortedBlk, CKadelPasn* pasn, CKadelWrk* midWrk)
      : m_wrk(wrk), m_exp(exp), m_sorted(sortedBlk), m_pasn(pasn), m_midWrk(midWrk) {}

  virtual int GetWrkStrList(int trkIndex, int blkIndex, CStringList& list, unsigned long opt1, int opt2);
  virtual int GetWrkStrList(CStringList& list, unsigned long opt1, int opt2);
  virtual int GetMidStrList(int trkIndex, int blkIndex, CStringList& list);
  virtual int GetMidStrList(CStringList& list);
  virtual int GetExpStrList(int trkIndex, int blkIndex, CStringList& list);
  virtual int GetExpStrList(CStringList& list);
  // The caller's arrays must hold every pair.
  virtual int GetMidTrkBlkNo(int trkIndex, int blkIndex, int* count, int* trkIndices, int* blkIndices);
  virtual int GetMidTrkBlkPos(int trkIndex, int blkIndex, int* count, POSITION* trkPositions,
                              POSITION* blkPositions);
  virtual CKadelWrk* GetWrk() const { return m_wrk; }
  virtual CKadelExp* GetExp() const { return m_exp; }
  virtual void SetWrk(CKadelWrk* wrk) { m_wrk = wrk; }
  virtual void SetExp(CKadelExp* exp) { m_exp = exp; }
  virtual void SetProcDialog(CKadelProcView* view) { m_view = view; }
  virtual int SortExp(CStringList& order);
  virtual int ReLinkExp();
  virtual int ConvToWrk();
  virtual int ConvToWrkCombine();
  virtual int ConvToWrk2();
  virtual int ConvToWrk3();

 private:
  int WrkDump(CKadelWrk* wrk, int trkIndex, int blkIndex, CStringList& list, unsigned long opt1, int opt2);
  int Gather();

  CKadelWrk* m_wrk;
  CKadelExp* m_exp;
  CKadelExpBlk* m_sorted;
  CKadelPasn* m_pasn;
  CKadelWrk* m_midWrk;
  CKadelProcView* m_view = nullptr;
};
