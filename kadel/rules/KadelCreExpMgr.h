// CKadelCreExpMgr: one expression-creation run. Every rule set runs over the note-ons of the
// work data (event by event or set by set, in the directions the rules ask for), the
// probabilities it records are drawn from without replacement with the engine's own generator,
// and the expression texts of the chosen events go to the expression blocks of their tracks
// and blocks (master texts to track 0, block 0). Results: 0 success, else the first failure.
#pragma once

#include "kadel/expr/KadelExp.h"
#include "kadel/rules/KadelRul.h"

class CKadelCreExpMgr : public CObject {
 public:
  CKadelCreExpMgr(CKadelWrk* wrk, CKadelExp* exp, CKadelRul* rul) : m_wrk(wrk), m_exp(exp), m_rul(rul) {}

  virtual int OutExpStrList(CStringList& out);
  virtual int Clear();
  virtual int ClearWrk(int flag);
  virtual int ClearExp();
  virtual int ClearRul();
  virtual int Create();
  virtual void Get(CKadelWrk** wrk, CKadelExp** exp, CKadelRul** rul, CKadelTimeInfo** info) const;
  virtual CKadelWrk* Wrk() const { return m_wrk; }
  virtual CKadelExp* Exp() const { return m_exp; }
  virtual CKadelRul* Rul() const { return m_rul; }
  virtual CKadelTimeInfo* TimeInfo() const { return m_info; }
  virtual void Set(CKadelWrk* wrk, CKadelExp* exp, CKadelRul* rul, CKadelTimeInfo* info);
  virtual void SetWrk(CKadelWrk* wrk) { m_wrk = wrk; }
  virtual void SetExp(CKadelExp* exp) { m_exp = exp; }
  virtual void SetRul(CKadelRul* rul) { m_rul = rul; }
  virtual void SetTimeInfo(CKadelTimeInfo* info) { m_info = info; }
  virtual void SetProcDialog(CKadelProcView* view) { m_view = view; }
  virtual CKadelExpBlk* FindExpBlk(CKadelWrkEvnt* evnt);
  virtual int ClearWrkTrk(CKadelWrkTrk* trk, int flag);
  virtual int ClearWrkBlk(CKadelWrkBlk* blk, int flag);
  virtual int ClearExpTrk(CKadelExpTrk* trk);

  // Event by event: every set for one event before the next.
  virtual int SearchWrk(CKadelWrk* wrk);
  virtual int SearchFwdWrk(CKadelWrk* wrk);
  virtual int SearchRvsWrk(CKadelWrk* wrk);
  virtual int SearchWrkEvnt(CKadelWrkEvnt* evnt);
  // Set by set: one set over the work data in its own direction.
  virtual int SearchWrk(CKadelWrk* wrk, CKadelRulSet* set);
  virtual int SearchFwdWrk(CKadelWrk* wrk, CKadelRulSet* set);
  virtual int SearchRvsWrk(CKadelWrk* wrk, CKadelRulSet* set);
  virtual int SearchWrk(CKadelRulSet* set);
  virtual int SearchWrkEvnt(CKadelWrkEvnt* evnt, CKadelRulSet* set);

  // The init section's texts go to the blocks its track and block lines name.
  virtual int CreateExp(CKadelRulInit* init);
  virtual int CreateExpBlk(CKadelRulInitBlk* blk);
  virtual int CreateExp(CKadelRulSet* set);
  virtual int CreateExp(CKadelRulSet* set, double& count, double& mass);
  virtual double GetProbAll(int setNo);
  virtual int CreateExpBlk(CKadelWrkBlk* blk, CKadelRulSet* set, double& count, double& mass);
  virtual int OutExp(CKadelRulSet* set);
  virtual int OutExpBlk(CKadelWrkBlk* blk, CKadelRulSet* set);
  virtual int OutExpEvnt(CKadelWrkEvnt* evnt, CKadelRulSet* set);

  // The probability an event counts with in the draw: a negative one counts as none.
  static double DrawWeight(double prob) { return prob > 0 ? prob : 0.0; }

 private:
  // Runs one set for one event and records its probability and texts.
  int RunSet(CKadelRulSet* set, CKadelWrkEvnt* evnt);
  template <class F>
  int EachBlk(F f);
  template <class F>
  int EachPosition(bool forward, F f);

  CKadelWrk* m_wrk;
  CKadelExp* m_exp;
  CKadelRul* m_rul;
  CKadelTimeInfo* m_info = nullptr;
  CKadelProcView* m_view = nullptr;
};
