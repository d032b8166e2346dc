// Swing functions: the on time and duration a note gets when the division point N of D equal
// parts of every group of L ticks is moved to S ticks from the group start (the group's start
// and end stay put). CKadelSrchNoteInfoSwing takes the on time and duration from two fields of
// the note information. Flags: bit 0 lays groups from time 0 (else from the note's on time),
// bit 1 keeps the on time, bit 2 keeps the off time.
#pragma once

#include "kadel/rules/search/KadelSrchEvnt.h"

// Flags, event, L, D, N, S, &on time, &duration.
class CKadelSrchSwing : public CKadelSrchEvnt {
 public:
  CKadelSrchSwing(CKadelRulSet* set, int no, const CKadelRulElm* flags = nullptr, const CKadelRulElm* e = nullptr,
                  const CKadelRulElm* l = nullptr, const CKadelRulElm* d = nullptr, const CKadelRulElm* n = nullptr,
                  const CKadelRulElm* s = nullptr, const CKadelRulElm* on = nullptr,
                  const CKadelRulElm* dur = nullptr)
      : CKadelSrchEvnt(set, no, 6, 2, {flags, e, l, d, n, s, on, dur}) {}
  CString GetClassNameA() const override { return "CKadelSrchSwing"; }
  int Search() override;

  // The warped on time and duration of a note from `on` lasting `dur`; 0 or the failing
  // step's code (results 0).
  int SimWrkSwingType01(int64_t on, int64_t dur, int mode, bool moveOn, bool moveOff, int64_t* newOn,
                        int64_t* newDur);

 protected:
  CKadelSrchSwing(CKadelRulSet* set, int no, int inNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchEvnt(set, no, inNum, 2, e) {}
  // Reads in rule-text order flags, event, the two fields (when `fields` is given, inputs 3
  // and 4) and the four numbers from input `first` on; false after a failure.
  bool ReadGroup(int first, CKadelWrkEvnt** note, int* flags, double* fields = nullptr);
  int Finish(bool ok, int code, int64_t on, int64_t dur);

  uint32_t m_len = 0;
  BYTE m_div = 0;
  BYTE m_point = 0;
  uint32_t m_pos = 0;
};

// Flags, event, on-time field, duration field, L, D, N, S, &on time, &duration.
class CKadelSrchNoteInfoSwing : public CKadelSrchSwing {
 public:
  CKadelSrchNoteInfoSwing(CKadelRulSet* set, int no, const CKadelRulElm* flags = nullptr,
                          const CKadelRulElm* e = nullptr, const CKadelRulElm* onIdx = nullptr,
                          const CKadelRulElm* durIdx = nullptr, const CKadelRulElm* l = nullptr,
                          const CKadelRulElm* d = nullptr, const CKadelRulElm* n = nullptr,
                          const CKadelRulElm* s = nullptr, const CKadelRulElm* on = nullptr,
                          const CKadelRulElm* dur = nullptr)
      : CKadelSrchSwing(set, no, 8, {flags, e, onIdx, durIdx, l, d, n, s, on, dur}) {}
  CString GetClassNameA() const override { return "CKadelSrchNoteInfoSwing"; }
  int Search() override;
};
