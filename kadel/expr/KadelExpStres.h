// Velocity stress expressions: accents. The note kinds set (Abs) or shift (Rel) the velocity of
// listed notes; the time kinds do the same for every note of the middle work block from a
// position (or the note nearest it) up to the next velocity mark, the absolute one setting a
// mark there. The curve kind gives the notes of a block between two times a crescendo or a
// diminuendo, added to their velocities or replacing them. CKadelExpStres is also the base of the
// controller and packed parameter kinds.
#pragma once

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/expr/KadelExpTargets.h"

class CKadelExpStres : public CKadelExpEvnt {
  DECLARE_DYNAMIC(CKadelExpStres)
  KADEL_EXP_PASSES(CKadelExpStres)
  KADEL_EXP_TARGETS

 public:
  CKadelExpStres(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events)
      : CKadelExpEvnt(owner, evntNo), m_targets(events) {}

  void CopyFrom(const CKadelExpStres& other);
};

class CKadelExpStresVelo : public CKadelExpStres {
  DECLARE_DYNAMIC(CKadelExpStresVelo)
  KADEL_EXP_PASSES(CKadelExpStresVelo)

 public:
  using CKadelExpStres::CKadelExpStres;
};

class CKadelExpStresVeloNote : public CKadelExpStresVelo {
  DECLARE_DYNAMIC(CKadelExpStresVeloNote)
  KADEL_EXP_PASSES(CKadelExpStresVeloNote)

 public:
  using CKadelExpStresVelo::CKadelExpStresVelo;
  int ConvToWrk() override;

 protected:
  // 1 for a null event or one that is not exactly a note-on (0x90).
  virtual int ModWrkNoteVel(CKadelWrkEvnt* e) = 0;
  template <class Edit>
  int EditTargets(Edit edit) {
    const int rc = Targets().Walk(edit);
    return rc ? Failed(rc) : 0;
  }

 private:
  int Failed(int rc);
};

class CKadelExpStresVeloNoteAbs : public CKadelExpStresVeloNote {
  DECLARE_DYNAMIC(CKadelExpStresVeloNoteAbs)
  KADEL_EXP_PASSES(CKadelExpStresVeloNoteAbs)
  KADEL_EXP_EDIT_TARGETS(ModWrkNoteVel)

 public:
  CKadelExpStresVeloNoteAbs(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, BYTE velo)
      : CKadelExpStresVeloNote(owner, evntNo, events), m_velo(velo) {}
  virtual BYTE GetVelo() const { return m_velo; }
  virtual void SetVelo(BYTE velo) { m_velo = velo; }
  void CopyFrom(const CKadelExpStresVeloNoteAbs& other);

 protected:
  int ModWrkNoteVel(CKadelWrkEvnt* e) final;

 private:
  BYTE m_velo;
};

class CKadelExpStresVeloNoteRel : public CKadelExpStresVeloNote {
  DECLARE_DYNAMIC(CKadelExpStresVeloNoteRel)
  KADEL_EXP_PASSES(CKadelExpStresVeloNoteRel)

 public:
  CKadelExpStresVeloNoteRel(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, char add)
      : CKadelExpStresVeloNote(owner, evntNo, events), m_add(add) {}
  virtual char GetAdd() const { return m_add; }
  virtual void SetAdd(char add) { m_add = add; }
  void CopyFrom(const CKadelExpStresVeloNoteRel& other);
  int ConvToWrk() override;

 protected:
  int ModWrkNoteVel(CKadelWrkEvnt* e) final;

 private:
  char m_add;
};

class CKadelExpStresVeloTime : public CKadelExpStresVelo {
  DECLARE_DYNAMIC(CKadelExpStresVeloTime)
  KADEL_EXP_PASSES(CKadelExpStresVeloTime)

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
  KADEL_EXP_PASSES(CKadelExpStresVeloTimeAbs)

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
  KADEL_EXP_PASSES(CKadelExpStresVeloTimeRel)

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

class CKadelExpStresVeloTimeRelCrv : public CKadelExpStresVelo {
  DECLARE_DYNAMIC(CKadelExpStresVeloTimeRelCrv)
  KADEL_EXP_PASSES(CKadelExpStresVeloTimeRelCrv)

 public:
  // Type bits: 1 between the notes nearest the times (else the times), 2 replace the velocities
  // (else add), 4 the end value also holds after the end up to the next velocity mark.
  enum : BYTE { kNearest = 1, kReplace = 2, kExtend = 4 };
  // End form (event type 1).
  CKadelExpStresVeloTimeRelCrv(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, CKadelEvntList* events,
                               const CKadelMeas* start, const CKadelMeas* end, char startAdd, char endAdd,
                               char curve);
  // Length form (event type 2): the end is start + length ticks.
  CKadelExpStresVeloTimeRelCrv(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, CKadelEvntList* events,
                               const CKadelMeas* start, DWORD length, char startAdd, char endAdd, char curve);

  virtual BYTE GetType() const { return m_type; }
  virtual void GetMeas(DWORD* m, DWORD* b, DWORD* t) const { m_start.Get(m, b, t); }
  virtual void GetEndMeas(DWORD* m, DWORD* b, DWORD* t) const { m_end.Get(m, b, t); }
  virtual DWORD GetTimeW() const { return m_length; }
  virtual BYTE GetStartAdd() const { return static_cast<BYTE>(m_startAdd); }
  virtual BYTE GetEndAdd() const { return static_cast<BYTE>(m_endAdd); }
  virtual BYTE GetCurve() const { return static_cast<BYTE>(m_curve); }
  virtual void SetType(BYTE type) { m_type = type; }
  virtual void SetMeas(DWORD m, DWORD b, DWORD t) { m_start.Set(m, b, t); }
  virtual void SetEndMeas(DWORD m, DWORD b, DWORD t) { m_end.Set(m, b, t); }
  virtual void SetTimeW(DWORD length) { m_length = length; }
  virtual void SetStartAdd(char add) { m_startAdd = add; }
  virtual void SetEndAdd(char add) { m_endAdd = add; }
  virtual void SetCurve(char curve) { m_curve = curve; }
  void CopyFrom(const CKadelExpStresVeloTimeRelCrv& other);
  int ConvToWrk() override;
  const CKadelMeas& StartPos() const { return m_start; }
  const CKadelMeas& EndPos() const { return m_end; }

 protected:
  virtual int CreWrkVeloType0(CKadelWrkBlk* blk, BYTE replace, BYTE extend);
  virtual int CreWrkVeloType1(CKadelWrkBlk* blk, BYTE replace, BYTE extend);
  virtual int AddVeloCrv(CKadelWrkBlk* blk, int64_t start, int64_t end, BYTE extend);
  virtual int ReplaceVeloCrv(CKadelWrkBlk* blk, int64_t start, int64_t end, BYTE extend);

 private:
  // The start and end ticks by the event type, optionally moved to the nearest notes.
  int Times(CKadelWrkBlk* blk, bool nearest, int64_t* start, int64_t* end);
  int CreWrkVelo(CKadelWrkBlk* blk, bool nearest, BYTE replace, BYTE extend);
  int WriteCurve(CKadelWrkBlk* blk, int64_t start, int64_t end, BYTE extend, bool replace);

  BYTE m_type;
  CKadelMeas m_start;
  CKadelMeas m_end;
  DWORD m_length = 0;
  char m_startAdd;
  char m_endAdd;
  char m_curve;
};
