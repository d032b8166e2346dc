// Velocity stress expressions: accents. The note kinds set (Abs) or shift (Rel) the velocity of
// listed notes; the time kinds do the same for every note of the middle work block from a
// position (or the note nearest it) up to the next velocity mark, the absolute one setting a
// mark there. CKadelExpStres is also the base of the controller and packed parameter kinds.
#pragma once

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/expr/KadelExpTargets.h"

class CKadelExpStres : public CKadelExpEvnt {
  DECLARE_DYNAMIC(CKadelExpStres)
  KADEL_EXP_TARGETS

 public:
  CKadelExpStres(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events)
      : CKadelExpEvnt(owner, evntNo), m_targets(events) {}

  void CopyFrom(const CKadelExpStres& other);
};

class CKadelExpStresVelo : public CKadelExpStres {
  DECLARE_DYNAMIC(CKadelExpStresVelo)

 public:
  using CKadelExpStres::CKadelExpStres;
};

class CKadelExpStresVeloNote : public CKadelExpStresVelo {
  DECLARE_DYNAMIC(CKadelExpStresVeloNote)

 public:
  using CKadelExpStresVelo::CKadelExpStresVelo;
  int ConvToWrk() override;

 protected:
  // 1 for a null event or one that is not exactly a note-on (0x90).
  virtual int ModWrkNoteVel(CKadelWrkEvnt* e) = 0;
};

class CKadelExpStresVeloNoteAbs : public CKadelExpStresVeloNote {
  DECLARE_DYNAMIC(CKadelExpStresVeloNoteAbs)

 public:
  CKadelExpStresVeloNoteAbs(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, BYTE velo)
      : CKadelExpStresVeloNote(owner, evntNo, events), m_velo(velo) {}
  virtual BYTE GetVelo() const { return m_velo; }
  virtual void SetVelo(BYTE velo) { m_velo = velo; }
  void CopyFrom(const CKadelExpStresVeloNoteAbs& other);

 protected:
  int ModWrkNoteVel(CKadelWrkEvnt* e) override;

 private:
  BYTE m_velo;
};

class CKadelExpStresVeloNoteRel : public CKadelExpStresVeloNote {
  DECLARE_DYNAMIC(CKadelExpStresVeloNoteRel)

 public:
  CKadelExpStresVeloNoteRel(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, char add)
      : CKadelExpStresVeloNote(owner, evntNo, events), m_add(add) {}
  virtual char GetAdd() const { return m_add; }
  virtual void SetAdd(char add) { m_add = add; }
  void CopyFrom(const CKadelExpStresVeloNoteRel& other);
  int ConvToWrk() override;

 protected:
  int ModWrkNoteVel(CKadelWrkEvnt* e) override;

 private:
  char m_add;
};

class CKadelExpStresVeloTime : public CKadelExpStresVelo {
  DECLARE_DYNAMIC(CKadelExpStresVeloTime)

 public:
  // Type 0: from the position; 1: from the note nearest it.
  CKadelExpStresVeloTime(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* pos);
  virtual BYTE GetType() const { return m_type; }
  virtual void GetMeas(DWORD* m, DWORD* b, DWORD* t) const { m_pos.Get(m, b, t); }
  virtual void SetType(BYTE type) { m_type = type; }
  virtual void SetMeas(DWORD m, DWORD b, DWORD t) { m_pos.Set(m, b, t); }
  void CopyFrom(const CKadelExpStresVeloTime& other);
  int ConvToWrk() override;
  const CKadelMeas& Pos() const { return m_pos; }

 protected:
  virtual int ResetWrkVeloType0();
  virtual int ResetWrkVeloType1();
  // The edit of the notes from `time` on.
  virtual int Apply(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time) = 0;

 private:
  int Reset(bool nearest);

  BYTE m_type;
  CKadelMeas m_pos;
};

class CKadelExpStresVeloTimeAbs : public CKadelExpStresVeloTime {
  DECLARE_DYNAMIC(CKadelExpStresVeloTimeAbs)

 public:
  CKadelExpStresVeloTimeAbs(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* pos, BYTE velo)
      : CKadelExpStresVeloTime(owner, evntNo, type, pos), m_velo(velo) {}
  virtual BYTE GetVelo() const { return m_velo; }
  virtual void SetVelo(BYTE velo) { m_velo = velo; }
  void CopyFrom(const CKadelExpStresVeloTimeAbs& other);

 protected:
  int Apply(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time) override;

 private:
  BYTE m_velo;
};

class CKadelExpStresVeloTimeRel : public CKadelExpStresVeloTime {
  DECLARE_DYNAMIC(CKadelExpStresVeloTimeRel)

 public:
  CKadelExpStresVeloTimeRel(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* pos, char add)
      : CKadelExpStresVeloTime(owner, evntNo, type, pos), m_add(add) {}
  virtual char GetAdd() const { return m_add; }
  virtual void SetAdd(char add) { m_add = add; }
  void CopyFrom(const CKadelExpStresVeloTimeRel& other);

 protected:
  int Apply(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time) override;

 private:
  char m_add;
};
