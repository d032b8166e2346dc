// Pitch-bend curves: one curve over a stretch given by positions (Crv), or one curve or slide
// per target note placed by tick offsets from the note's start (Crv2, Slide, Slide2). The
// toolkit draws the curve; these kinds choose its times and flags and put back, after it, the
// bend that was in force before. A curve step (devide) of 0 is refused.
#pragma once

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/expr/KadelExpTargets.h"
#include "kadel/shell/KadelPos.h"

class CKadelExpPitch : public CKadelExpEvnt {
  DECLARE_DYNAMIC(CKadelExpPitch)
  KADEL_EXP_PASSES(CKadelExpPitch)
  KADEL_EXP_TARGETS

 public:
  // Form 1: two positions; form 2: a position and a width; form 3: target notes.
  CKadelExpPitch(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start,
                 const CKadelMeas* end);
  CKadelExpPitch(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start, DWORD width);
  CKadelExpPitch(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type);
  virtual BYTE GetType() const { return m_type; }
  virtual void GetMeas(DWORD* m, DWORD* b, DWORD* t) const { m_start.Get(m, b, t); }
  virtual void GetEndMeas(DWORD* m, DWORD* b, DWORD* t) const { m_end.Get(m, b, t); }
  virtual DWORD GetTimeW() const { return m_width; }
  virtual void SetType(BYTE v) { m_type = v; }
  virtual void SetMeas(DWORD m, DWORD b, DWORD t) { m_start.Set(m, b, t); }
  virtual void SetEndMeas(DWORD m, DWORD b, DWORD t) { m_end.Set(m, b, t); }
  virtual void SetTimeW(DWORD w) { m_width = w; }
  void CopyFrom(const CKadelExpPitch& other);
  const CKadelMeas& Start() const { return m_start; }
  const CKadelMeas& End() const { return m_end; }

 protected:
  // The curve is drawn by `draw`, then the bend in force at `back` before the curve (at its
  // clamped time with `readClamped`) comes back: with `range` the bends from the clamped time
  // to `back` are cleared and the clamped time gets it (when no note was `found` there, `back` is
  // where the search stopped, unless that is no time at all); without, the bends at exactly
  // `back` are replaced by it.
  template <class Draw>
  static int WithRestore(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t back, bool range, bool found, Draw draw,
                         bool readClamped = false);

 private:
  BYTE m_type;
  CKadelMeas m_start, m_end;
  DWORD m_width = 0;
};

class CKadelExpPitchCrv : public CKadelExpPitch {
  DECLARE_DYNAMIC(CKadelExpPitchCrv)
  KADEL_EXP_PASSES(CKadelExpPitchCrv)

 public:
  CKadelExpPitchCrv(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start,
                    const CKadelMeas* end, short startAdd, short endAdd, char curve, WORD devide)
      : CKadelExpPitch(owner, evntNo, type, start, end), m_startAdd(startAdd), m_endAdd(endAdd), m_curve(curve),
        m_devide(devide) {}
  CKadelExpPitchCrv(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start, DWORD width,
                    short startAdd, short endAdd, char curve, WORD devide)
      : CKadelExpPitch(owner, evntNo, type, start, width), m_startAdd(startAdd), m_endAdd(endAdd), m_curve(curve),
        m_devide(devide) {}
  virtual short GetStartAdd() const { return m_startAdd; }
  virtual short GetEndAdd() const { return m_endAdd; }
  virtual BYTE GetCurve() const { return static_cast<BYTE>(m_curve); }
  virtual WORD GetDevide() const { return m_devide; }
  virtual void SetStartAdd(short v) { m_startAdd = v; }
  virtual void SetEndAdd(short v) { m_endAdd = v; }
  virtual void SetCurve(char v) { m_curve = v; }
  virtual void SetDevide(WORD v) { m_devide = v; }
  // Exactly between the two points; from the note nearest the start to a later note; from that
  // note to its end.
  virtual int CreWrkPitchType0(BYTE add, BYTE nextNote, BYTE cents);
  virtual int CreWrkPitchType1(BYTE add, BYTE nextNote, BYTE cents);
  virtual int CreWrkPitchType3(BYTE add, BYTE nextNote, BYTE cents);
  void CopyFrom(const CKadelExpPitchCrv& other);
  int ConvToWrk() override;

 private:
  // The block, its work data and the stretch's start and end ticks; false when one is missing.
  bool Stretch(CKadelWrkBlk** blk, CKadelWrk** wrk, int64_t* start, int64_t* end);
  int Curve(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE add, BYTE cents, int64_t from, int64_t to, int64_t range);
  // The curve from `from` to the note-off `off`, the restore at the off or at the next note.
  int ToNoteEnd(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE add, BYTE next, BYTE cents, int64_t from, int64_t off,
                bool offFound);
  short m_startAdd;
  short m_endAdd;
  char m_curve;
  WORD m_devide;
};

// The per-note kinds: a curve from the note's start plus `start` to its start plus `end`.
class CKadelExpPitchNote : public CKadelExpPitch {
  DECLARE_DYNAMIC(CKadelExpPitchNote)
  KADEL_EXP_PASSES(CKadelExpPitchNote)

 public:
  CKadelExpPitchNote(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, LONG start,
                     LONG end, short startAdd, short endAdd, char curve, WORD devide)
      : CKadelExpPitch(owner, evntNo, targets, type), m_start(start), m_end(end), m_startAdd(startAdd),
        m_endAdd(endAdd), m_curve(curve), m_devide(devide) {}
  virtual LONG GetStart() const { return m_start; }
  virtual LONG GetEnd() const { return m_end; }
  virtual short GetStartAdd() const { return m_startAdd; }
  virtual short GetEndAdd() const { return m_endAdd; }
  virtual BYTE GetCurve() const { return static_cast<BYTE>(m_curve); }
  virtual WORD GetDevide() const { return m_devide; }
  virtual void SetStart(LONG v) { m_start = v; }
  virtual void SetEnd(LONG v) { m_end = v; }
  virtual void SetStartAdd(short v) { m_startAdd = v; }
  virtual void SetEndAdd(short v) { m_endAdd = v; }
  virtual void SetCurve(char v) { m_curve = v; }
  virtual void SetDevide(WORD v) { m_devide = v; }
  // Flags: add, next note, cents, from note start.
  struct Flags {
    BYTE add, next, cents, fromNote;
  };
  // One note's curve in its block; `noteTime` is the note's start.
  virtual int CreWrkPitch(CKadelWrkBlk* blk, int64_t start, int64_t end, int64_t noteTime, const Flags& flags) = 0;
  // Every target's curve; the first failure stops the walk.
  virtual int CreWrkPitch(const Flags& flags);
  void CopyFrom(const CKadelExpPitchNote& other);
  int ConvToWrk() override;
  int NoteParam(CStringList& params) const;

 protected:
  // Slide2 takes no cents and no from-note-start flag.
  virtual bool Plain() const { return false; }
  char Shape() const { return m_curve; }

 private:
  LONG m_start;
  LONG m_end;
  short m_startAdd;
  short m_endAdd;
  char m_curve;
  WORD m_devide;
};

#define KADEL_EXP_PITCH_NOTE(Name, Extra)                                                                    \
  class Name : public CKadelExpPitchNote {                                                                   \
    DECLARE_DYNAMIC(Name)                                                                                    \
    KADEL_EXP_PASSES(Name)                                                                                    \
                                                                                                             \
   public:                                                                                                   \
    using CKadelExpPitchNote::CKadelExpPitchNote;                                                            \
    using CKadelExpPitchNote::CreWrkPitch;                                                                   \
    int CreWrkPitch(CKadelWrkBlk* blk, int64_t start, int64_t end, int64_t noteTime, const Flags& flags) override; \
    void CopyFrom(const Name& other) { CKadelExpPitchNote::CopyFrom(other); }                                \
    Extra                                                                                                    \
  };

KADEL_EXP_PITCH_NOTE(CKadelExpPitchCrv2, )
KADEL_EXP_PITCH_NOTE(CKadelExpPitchSlide, )
KADEL_EXP_PITCH_NOTE(CKadelExpPitchSlide2, protected : bool Plain() const override { return true; })
#undef KADEL_EXP_PITCH_NOTE
