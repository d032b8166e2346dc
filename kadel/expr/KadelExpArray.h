// The base of the expressions over a group of notes (slurs, ties, stops, trills, turns and the
// per-note initialisation kinds): the target notes in the order the rule gave them.
#pragma once

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/expr/KadelExpTargets.h"

class CKadelExpArray : public CKadelExpEvnt {
  DECLARE_DYNAMIC(CKadelExpArray)
  KADEL_EXP_TARGETS

 public:
  CKadelExpArray(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets)
      : CKadelExpEvnt(owner, evntNo), m_targets(targets) {}
  void CopyFrom(const CKadelExpArray& other) {
    CKadelExpEvnt::CopyFrom(other);
    ClearEvntList();
    CopyEvntList(other.GetWrkEvntListPtr());
  }
};
