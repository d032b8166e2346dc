// Key shift expressions: the target notes are transposed by a signed number of semitones, and
// the key bytes of their position records (up to the event each stands for) follow.
#pragma once

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/expr/KadelExpTargets.h"

class CKadelExpKey : public CKadelExpEvnt {
  DECLARE_DYNAMIC(CKadelExpKey)
  KADEL_EXP_PASSES(CKadelExpKey)
  KADEL_EXP_TARGETS

 public:
  CKadelExpKey(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets)
      : CKadelExpEvnt(owner, evntNo), m_targets(targets) {}
  // The block of the first target the middle work data holds, or null.
  virtual CKadelWrkBlk* GetTargetWrkBlk() const;
  void CopyFrom(const CKadelExpKey& other);
};

class CKadelExpKeySft : public CKadelExpKey {
  DECLARE_DYNAMIC(CKadelExpKeySft)
  KADEL_EXP_PASSES(CKadelExpKeySft)

 public:
  CKadelExpKeySft(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, char shift)
      : CKadelExpKey(owner, evntNo, targets), m_shift(shift) {}
  virtual char GetShift() const { return m_shift; }
  virtual void SetShift(char shift) { m_shift = shift; }
  void CopyFrom(const CKadelExpKeySft& other);
  int ConvToWrk() override;

 protected:
  // Store the key in the event's position record and in those of the events it stands for.
  virtual int SetKeyHead(CKadelWrk* wrk, CKadelWrkEvnt* e, BYTE key);
  virtual int SetKeyTail(CKadelWrk* wrk, CKadelWrkEvnt* e, BYTE key);

 private:
  char m_shift;
};
