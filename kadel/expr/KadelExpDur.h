// Duration expressions: they rewrite the gate time of notes. Fixed (Abs), scaled by a
// percentage (Rel, 1024 standing for 100 %), shifted by ticks (Rel2), or changed at a break
// point (Bp: shorter notes scaled, longer ones lose a fixed amount), the last also for every
// note of the block between two positions (All).
#pragma once

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/expr/KadelExpTargets.h"

// Base of the duration expressions. A subclass supplies DurWrkNote for a single note, and the walk
// over the targets, the error report and the copying of the target list are shared from here.
class CKadelExpDur : public CKadelExpEvnt {
  DECLARE_DYNAMIC(CKadelExpDur)
  KADEL_EXP_PASSES(CKadelExpDur)
  KADEL_EXP_TARGETS

 public:
  CKadelExpDur(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets)
      : CKadelExpEvnt(owner, evntNo), m_targets(targets) {}

  // Not virtual; a subclass version calls this one first and then copies its own fields, so a new
  // field must be added to its class's CopyFrom or copies will lack it.
  void CopyFrom(const CKadelExpDur& other);
  int ConvToWrk() override;

 protected:
  // 1 for a null event, else 0.
  virtual int DurWrkNote(CKadelWrkEvnt* e) = 0;
  int Failed(int rc);
  // A template, so that a lambda or other callable can be passed as it is. The edit takes an event
  // pointer and returns 0 for success; a nonzero result of the walk is reported once and returned.
  template <class Edit>
  int EditTargets(Edit edit) {
    const int rc = Targets().Walk(edit);
    return rc ? Failed(rc) : 0;
  }
};

class CKadelExpDurAbs : public CKadelExpDur {
  DECLARE_DYNAMIC(CKadelExpDurAbs)
  KADEL_EXP_PASSES(CKadelExpDurAbs)
  KADEL_EXP_EDIT_TARGETS(DurWrkNote)

 public:
  CKadelExpDurAbs(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, DWORD dur)
      : CKadelExpDur(owner, evntNo, targets), m_dur(dur) {}
  virtual DWORD GetDur() const { return m_dur; }
  virtual void SetDur(DWORD dur) { m_dur = dur; }
  void CopyFrom(const CKadelExpDurAbs& other);

 protected:
  // Final, so a class derived from this one cannot change the edit, and calls made through this
  // type can be bound directly.
  int DurWrkNote(CKadelWrkEvnt* e) final;

 private:
  // Replaces the old gate outright; the previous length plays no part in the result.
  DWORD m_dur;
};

class CKadelExpDurRel : public CKadelExpDur {
  DECLARE_DYNAMIC(CKadelExpDurRel)
  KADEL_EXP_PASSES(CKadelExpDurRel)
  KADEL_EXP_EDIT_TARGETS(DurWrkNote)

 public:
  CKadelExpDurRel(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, WORD mag)
      : CKadelExpDur(owner, evntNo, targets), m_mag(mag) {}
  virtual WORD GetMag() const { return m_mag; }
  virtual void SetMag(WORD mag) { m_mag = mag; }
  void CopyFrom(const CKadelExpDurRel& other);
  // The scale factor of a percentage, 1024 for 100 %.
  static int Factor(WORD mag);

 protected:
  int DurWrkNote(CKadelWrkEvnt* e) final;

 private:
  // Kept as the plain percentage and converted by Factor at each edit, so GetMag returns exactly
  // what was set. Being unsigned, it cannot produce a negative factor.
  WORD m_mag;
};

class CKadelExpDurRel2 : public CKadelExpDur {
  DECLARE_DYNAMIC(CKadelExpDurRel2)
  KADEL_EXP_PASSES(CKadelExpDurRel2)
  KADEL_EXP_EDIT_TARGETS(DurWrkNote)

 public:
  CKadelExpDurRel2(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, LONG add)
      : CKadelExpDur(owner, evntNo, targets), m_add(add) {}
  virtual LONG GetAdd() const { return m_add; }
  virtual void SetAdd(LONG add) { m_add = add; }
  void CopyFrom(const CKadelExpDurRel2& other);

 protected:
  int DurWrkNote(CKadelWrkEvnt* e) final;

 private:
  // Signed: positive values lengthen a note and negative ones shorten it, down to 0.
  LONG m_add;
};

class CKadelExpDurBp : public CKadelExpDur {
  DECLARE_DYNAMIC(CKadelExpDurBp)
  KADEL_EXP_PASSES(CKadelExpDurBp)
  KADEL_EXP_EDIT_TARGETS(DurWrkNote)

 public:
  CKadelExpDurBp(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, DWORD beatUnit, WORD mag)
      : CKadelExpDur(owner, evntNo, targets), m_beatUnit(beatUnit), m_mag(mag) {}
  virtual WORD GetMag() const { return m_mag; }
  virtual DWORD GetBeatUnit() const { return m_beatUnit; }
  virtual void SetMag(WORD mag) { m_mag = mag; }
  virtual void SetBeatUnit(DWORD unit) { m_beatUnit = unit; }
  void CopyFrom(const CKadelExpDurBp& other);
  // The break-point change of one gate time.
  static int64_t BreakPoint(int64_t gate, DWORD beatUnit, WORD mag);

 protected:
  int DurWrkNote(CKadelWrkEvnt* e) final;

 private:
  // Serves twice: it is the longest gate that is still scaled, and the base from which the fixed
  // cut for longer gates is worked out.
  DWORD m_beatUnit;
  WORD m_mag;
};

// Derives from CKadelExpDur rather than CKadelExpDurBp, because it passes a null target list and
// finds its notes by position; the static BreakPoint gives both classes the same arithmetic.
class CKadelExpDurAll : public CKadelExpDur {
  DECLARE_DYNAMIC(CKadelExpDurAll)
  KADEL_EXP_PASSES(CKadelExpDurAll)

 public:
  CKadelExpDurAll(CKadelExpBlk* owner, unsigned long evntNo, const CKadelMeas* start, const CKadelMeas* end,
                  DWORD beatUnit, WORD mag);
  virtual void GetMeas(DWORD* m, DWORD* b, DWORD* t) const { m_start.Get(m, b, t); }
  virtual void GetEndMeas(DWORD* m, DWORD* b, DWORD* t) const { m_end.Get(m, b, t); }
  virtual WORD GetMag() const { return m_mag; }
  virtual DWORD GetBeatUnit() const { return m_beatUnit; }
  // The order of start and end is not checked here. If the end resolves to a time before the
  // start, no note can satisfy both bounds and ConvToWrk returns 0 without a change.
  virtual void SetMeas(DWORD m, DWORD b, DWORD t) { m_start.Set(m, b, t); }
  virtual void SetEndMeas(DWORD m, DWORD b, DWORD t) { m_end.Set(m, b, t); }
  virtual void SetMag(WORD mag) { m_mag = mag; }
  virtual void SetBeatUnit(DWORD unit) { m_beatUnit = unit; }
  void CopyFrom(const CKadelExpDurAll& other);
  // Replaces the target walk with one over the block's event list, and stops at the first nonzero
  // code; notes already changed by then keep their new gates.
  int ConvToWrk() override;
  const CKadelMeas& Start() const { return m_start; }
  const CKadelMeas& End() const { return m_end; }

 protected:
  int DurWrkNote(CKadelWrkEvnt* e) override;

 private:
  // Musical positions, turned into times on each conversion and not cached.
  CKadelMeas m_start, m_end;
  DWORD m_beatUnit;
  WORD m_mag;
};
