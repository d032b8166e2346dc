// Guitar bends and slides: a run of notes of one line becomes one sounding note whose pitch
// moves by pitch bend. The combine pass bends (a curve) or slides (steps along the frets) to
// each later (or earlier) note of the run and lengthens the kept note; the second pass deletes
// the notes no longer sounded, and only when the combine pass succeeded. Type bit 0 keeps the
// last note (else the first); bit 1 is the velocity option of the joining kinds. A curve step
// of 0 is refused.
#pragma once

#include "kadel/expr/KadelExpJoin.h"
#include "kadel/expr/KadelExpPitch.h"

class CKadelExpPitchGtr : public CKadelExpPitch {
  DECLARE_DYNAMIC(CKadelExpPitchGtr)

 public:
  CKadelExpPitchGtr(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, LONG startTime,
                    LONG endTime, char upCurve, char downCurve, WORD devide)
      : CKadelExpPitch(owner, evntNo, targets, type), m_startTime(startTime), m_endTime(endTime),
        m_upCurve(upCurve), m_downCurve(downCurve), m_devide(devide) {}
  virtual LONG GetStartTime() const { return m_startTime; }
  virtual LONG GetEndTime() const { return m_endTime; }
  virtual char GetUpCurve() const { return m_upCurve; }
  virtual char GetDownCurve() const { return m_downCurve; }
  virtual WORD GetDevide() const { return m_devide; }
  virtual void SetStartTime(LONG v) { m_startTime = v; }
  virtual void SetEndTime(LONG v) { m_endTime = v; }
  virtual void SetUpCurve(char v) { m_upCurve = v; }
  virtual void SetDownCurve(char v) { m_downCurve = v; }
  virtual void SetDevide(WORD v) { m_devide = v; }
  // The block of the first target the middle work data holds; null for fewer than two targets.
  virtual CKadelWrkBlk* GetFirstTargetWrkBlk() const;
  virtual int CreWrkPitchType0();
  virtual int CreWrkPitchType1();
  virtual int CreWrkPitchType0Twin();
  virtual int CreWrkPitchType1Twin();
  void CopyFrom(const CKadelExpPitchGtr& other);
  int ConvToWrkCombine() override;
  int ConvToWrk2() override;
  int GtrParam(CStringList& params) const;

 protected:
  // One bend step from `from` to `to` over [start, end] crossing `semitones`.
  virtual int Step(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, short from, short to,
                   short semitones, char curve) = 0;

 private:
  int64_t S(const CKadelWrkEvnt* e) const;
  int64_t E(const CKadelWrkEvnt* e) const;
  int GrowWrkNote0(CKadelWrkBlk* blk);
  int ShiftWrkPitch0(CKadelWrk* wrk, CKadelWrkBlk* blk);
  int ShiftWrkPitch1(CKadelWrk* wrk, CKadelWrkBlk* blk);
  int CreWrkPitchBend0(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* p, CKadelWrkEvnt* n, bool last, char curve);
  int CreWrkPitchBend1(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* l, CKadelWrkEvnt* e, bool first, char curve);
  int CreWrkLastPitchBend0(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* l);
  int CreWrkFirstPitchBend1(CKadelWrk* wrk, CKadelWrkBlk* blk);
  int Unit() const;

  LONG m_startTime;
  LONG m_endTime;
  char m_upCurve;
  char m_downCurve;
  WORD m_devide;
  // Working values of one combine pass.
  BYTE m_curKey = 0;
  LONG m_range = 2;
  LONG m_shift = 0;
  int64_t m_restoreTime = 0;
  short m_restoreLevel = 0;
  BYTE m_keptKey = 0;
  short m_lastShift = 0;
  int64_t m_firstTime = 0;
  short m_firstLevel = 0;
  zep::kadel::join::Lists m_lists;
};

class CKadelExpPitchGtrBend : public CKadelExpPitchGtr {
  DECLARE_DYNAMIC(CKadelExpPitchGtrBend)

 public:
  using CKadelExpPitchGtr::CKadelExpPitchGtr;
  void CopyFrom(const CKadelExpPitchGtrBend& other) { CKadelExpPitchGtr::CopyFrom(other); }

 protected:
  int Step(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, short from, short to, short semitones,
           char curve) override;
};

class CKadelExpPitchGtrSlide : public CKadelExpPitchGtr {
  DECLARE_DYNAMIC(CKadelExpPitchGtrSlide)

 public:
  using CKadelExpPitchGtr::CKadelExpPitchGtr;
  void CopyFrom(const CKadelExpPitchGtrSlide& other) { CKadelExpPitchGtr::CopyFrom(other); }

 protected:
  int Step(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, short from, short to, short semitones,
           char curve) override;
};
