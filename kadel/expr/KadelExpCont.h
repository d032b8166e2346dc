// Controller stress expressions at notes: a control change set at a tick offset
// from each listed note (a fixed value, or the value in force shifted by an
// amount), with the earlier value put back at the next note (or at a point
// relative to the next note after the note's start or end), the controller's
// events between cleared or shifted on request; or a controller curve between
// two offsets from each note. At positions of the middle work block: a fixed
// controller value, the values shifted up to the next expression mark, the
// values of an area scaled and shifted, or a relative controller curve between
// two points.
#pragma once

#include "kadel/expr/KadelExpStres.h"

class CKadelExpStresCont : public CKadelExpStres {
  DECLARE_DYNAMIC(CKadelExpStresCont)
  KADEL_EXP_PASSES(CKadelExpStresCont)

 public:
  using CKadelExpStres::CKadelExpStres;
};

class CKadelExpStresContCc : public CKadelExpStresCont {
  DECLARE_DYNAMIC(CKadelExpStresContCc)
  KADEL_EXP_PASSES(CKadelExpStresContCc)

 public:
  CKadelExpStresContCc(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, BYTE cc)
      : CKadelExpStresCont(owner, evntNo, events), m_cc(cc) {}
  virtual BYTE GetContNo() const { return m_cc; }
  virtual void SetContNo(BYTE cc) { m_cc = cc; }
  void CopyFrom(const CKadelExpStresContCc& other);

 private:
  BYTE m_cc;
};

class CKadelExpStresContCcNote : public CKadelExpStresContCc {
  DECLARE_DYNAMIC(CKadelExpStresContCcNote)
  KADEL_EXP_PASSES(CKadelExpStresContCcNote)

 public:
  CKadelExpStresContCcNote(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, BYTE type, BYTE cc)
      : CKadelExpStresContCc(owner, evntNo, events, cc), m_type(type) {}
  virtual BYTE GetType() const { return m_type; }
  virtual void SetType(BYTE type) { m_type = type; }
  void CopyFrom(const CKadelExpStresContCcNote& other);
  int ConvToWrk() override;

 protected:
  // The detail text of a failed conversion.
  virtual const char* FailureDetail() const;
  // The kind's walk over its notes with the switches of its type bits.
  virtual int Convert() = 0;
  // Calls `place(block, note)` for every listed note that has a block: a
  // non-zero result stops the walk; 1 when there is no list or no note was
  // placed.
  template <class F>
  int ForNotes(F place) {
    CKadelEvntList* list = GetWrkEvntListPtr();
    if (!list) return 1;
    int rc = 1;
    for (POSITION p = list->GetHeadPosition(); p;) {
      CKadelWrkEvnt* e = list->GetNext(p);
      CKadelWrkBlk* blk = e ? e->GetOwner() : nullptr;
      if (!blk) continue;
      if ((rc = place(blk, e))) return rc;
    }
    return rc;
  }
  // The first note-on of the block strictly after `time`, or the largest time
  // when none.
  static int64_t NextNote(CKadelWrkBlk* blk, int64_t time, int* found);
  // The return point of the second-offset kinds: the next note after the note's
  // start (or its end when `fromEnd`), moved by `timeR`; unbounded when there
  // is no next note.
  static int ReturnPoint(CKadelWrkBlk* blk, int64_t t, int64_t gate, BYTE fromEnd, LONG timeR, int64_t* back,
                         int* found);
  // The value in force at `time` (the block's last event of the controller at
  // or before it).
  BYTE ValueAt(CKadelWrkBlk* blk, int64_t time) const;
  // Sets `value` at `start`; with `restore` the value in force at `back` is put
  // back there (when `found`); the controller's events between are cleared, or
  // shifted by `add`, on request.
  int Place(CKadelWrkBlk* blk, int64_t start, int64_t back, int found, BYTE value, BYTE restore, BYTE clear, BYTE shift,
            short add);

 private:
  BYTE m_type;
};

class CKadelExpStresContCcNoteCreAbs : public CKadelExpStresContCcNote {
  DECLARE_DYNAMIC(CKadelExpStresContCcNoteCreAbs)
  KADEL_EXP_PASSES(CKadelExpStresContCcNoteCreAbs)

 public:
  CKadelExpStresContCcNoteCreAbs(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, BYTE type, BYTE cc,
                                 LONG time, BYTE value)
      : CKadelExpStresContCcNote(owner, evntNo, events, type, cc), m_time(time), m_value(value) {}
  virtual LONG GetTime() const { return m_time; }
  virtual BYTE GetVal() const { return m_value; }
  virtual void SetTime(LONG time) { m_time = time; }
  virtual void SetVal(BYTE value) { m_value = value; }
  void CopyFrom(const CKadelExpStresContCcNoteCreAbs& other);

 protected:
  virtual int CreWrkContCc(CKadelWrkBlk* blk, int64_t start, int64_t t, BYTE restore, BYTE clear);
  virtual int CreWrkContCc(BYTE restore, BYTE clear);
  int Convert() override;

 private:
  LONG m_time;
  BYTE m_value;
};

class CKadelExpStresContCcNoteCreAbs2 : public CKadelExpStresContCcNoteCreAbs {
  DECLARE_DYNAMIC(CKadelExpStresContCcNoteCreAbs2)
  KADEL_EXP_PASSES(CKadelExpStresContCcNoteCreAbs2)

 public:
  CKadelExpStresContCcNoteCreAbs2(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, BYTE type, BYTE cc,
                                  LONG time, LONG timeR, BYTE value)
      : CKadelExpStresContCcNoteCreAbs(owner, evntNo, events, type, cc, time, value), m_timeR(timeR) {}
  virtual LONG GetTimeR() const { return m_timeR; }
  virtual void SetTimeR(LONG time) { m_timeR = time; }
  void CopyFrom(const CKadelExpStresContCcNoteCreAbs2& other);

 protected:
  using CKadelExpStresContCcNoteCreAbs::CreWrkContCc;
  virtual int CreWrkContCc(CKadelWrkBlk* blk, int64_t start, int64_t t, int64_t gate, BYTE restore, BYTE clear,
                           BYTE fromEnd);
  virtual int CreWrkContCc(BYTE restore, BYTE clear, BYTE fromEnd);
  int Convert() override;

 private:
  LONG m_timeR;
};

class CKadelExpStresContCcNoteCreRel : public CKadelExpStresContCcNote {
  DECLARE_DYNAMIC(CKadelExpStresContCcNoteCreRel)
  KADEL_EXP_PASSES(CKadelExpStresContCcNoteCreRel)

 public:
  CKadelExpStresContCcNoteCreRel(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, BYTE type, BYTE cc,
                                 LONG time, char add)
      : CKadelExpStresContCcNote(owner, evntNo, events, type, cc), m_time(time), m_add(add) {}
  virtual LONG GetTime() const { return m_time; }
  virtual char GetAdd() const { return m_add; }
  virtual void SetTime(LONG time) { m_time = time; }
  virtual void SetAdd(char add) { m_add = add; }
  void CopyFrom(const CKadelExpStresContCcNoteCreRel& other);

 protected:
  virtual int CreWrkContCc(CKadelWrkBlk* blk, int64_t start, int64_t t, BYTE restore, BYTE clear, BYTE shift);
  virtual int CreWrkContCc(BYTE restore, BYTE clear, BYTE shift);
  int Convert() override;
  // The value in force at `start` moved by the add, within 0..127.
  BYTE Shifted(CKadelWrkBlk* blk, int64_t start) const;

 private:
  LONG m_time;
  char m_add;
};

class CKadelExpStresContCcNoteCreRel2 : public CKadelExpStresContCcNoteCreRel {
  DECLARE_DYNAMIC(CKadelExpStresContCcNoteCreRel2)
  KADEL_EXP_PASSES(CKadelExpStresContCcNoteCreRel2)

 public:
  CKadelExpStresContCcNoteCreRel2(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, BYTE type, BYTE cc,
                                  LONG time, LONG timeR, char add)
      : CKadelExpStresContCcNoteCreRel(owner, evntNo, events, type, cc, time, add), m_timeR(timeR) {}
  virtual LONG GetTimeR() const { return m_timeR; }
  virtual void SetTimeR(LONG time) { m_timeR = time; }
  void CopyFrom(const CKadelExpStresContCcNoteCreRel2& other);

 protected:
  using CKadelExpStresContCcNoteCreRel::CreWrkContCc;
  virtual int CreWrkContCc(CKadelWrkBlk* blk, int64_t start, int64_t t, int64_t gate, BYTE restore, BYTE clear,
                           BYTE shift, BYTE fromEnd);
  virtual int CreWrkContCc(BYTE restore, BYTE clear, BYTE shift, BYTE fromEnd);
  int Convert() override;

 private:
  LONG m_timeR;
};

class CKadelExpStresContCcNoteCrv : public CKadelExpStresContCcNote {
  DECLARE_DYNAMIC(CKadelExpStresContCcNoteCrv)
  KADEL_EXP_PASSES(CKadelExpStresContCcNoteCrv)

 public:
  // Type bits: 1 the curve replaces the values (else adds to them); 2 the
  // earlier value comes back at the curve's end (else at the first note at or
  // after it); 4 the plain curve writer (else, for a positive start offset, the
  // one that also takes the note's start); 8 handed on to the curve writer.
  CKadelExpStresContCcNoteCrv(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, BYTE type, BYTE cc,
                              LONG start, LONG end, short startAdd, short endAdd, char curve, WORD devide)
      : CKadelExpStresContCcNote(owner, evntNo, events, type, cc),
        m_start(start),
        m_end(end),
        m_startAdd(startAdd),
        m_endAdd(endAdd),
        m_curve(curve),
        m_devide(devide) {}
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
  void CopyFrom(const CKadelExpStresContCcNoteCrv& other);

 protected:
  virtual int CreWrkContCc(CKadelWrkBlk* blk, int64_t s, int64_t e, int64_t t, BYTE mode, BYTE restoreNext,
                           BYTE fromNote, BYTE flag);
  virtual int CreWrkContCc(BYTE mode, BYTE restoreNext, BYTE fromNote, BYTE flag);
  int Convert() override;
  const char* FailureDetail() const override;

 private:
  int Curve(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE mode, BYTE fromNote, BYTE flag, int64_t t, int64_t s, int64_t e,
            int64_t rangeEnd);

  LONG m_start;
  LONG m_end;
  short m_startAdd;
  short m_endAdd;
  char m_curve;
  WORD m_devide;
};

class CKadelExpStresContCcTime : public CKadelExpStresContCc {
  DECLARE_DYNAMIC(CKadelExpStresContCcTime)
  KADEL_EXP_PASSES(CKadelExpStresContCcTime)

 public:
  CKadelExpStresContCcTime(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* pos, BYTE cc);
  virtual BYTE GetType() const { return m_type; }
  virtual void GetMeas(DWORD* m, DWORD* b, DWORD* t) const { m_pos.Get(m, b, t); }
  virtual void SetType(BYTE type) { m_type = type; }
  virtual void SetMeas(DWORD m, DWORD b, DWORD t) { m_pos.Set(m, b, t); }
  void CopyFrom(const CKadelExpStresContCcTime& other);
  const CKadelMeas& Pos() const { return m_pos; }

 protected:
  // The position's tick in the block's work data, moved to the nearest note
  // when `nearest` (a missing note fails only when `needNote`).
  int Start(CKadelWrk* wrk, CKadelWrkBlk* blk, bool nearest, bool needNote, int64_t* time);
  // Reports a failed step of type 0 or 1.
  void ReportStep(BYTE step);

 private:
  BYTE m_type;
  CKadelMeas m_pos;
};

class CKadelExpStresContCcTimeAbs : public CKadelExpStresContCcTime {
  DECLARE_DYNAMIC(CKadelExpStresContCcTimeAbs)
  KADEL_EXP_PASSES(CKadelExpStresContCcTimeAbs)

 public:
  CKadelExpStresContCcTimeAbs(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* pos, BYTE cc,
                              BYTE value)
      : CKadelExpStresContCcTime(owner, evntNo, type, pos, cc), m_value(value) {}
  virtual BYTE GetContVal() const { return m_value; }
  virtual void SetContVal(BYTE value) { m_value = value; }
  void CopyFrom(const CKadelExpStresContCcTimeAbs& other);
  int ConvToWrk() override;

 protected:
  virtual int CreWrkContCcType0();
  virtual int CreWrkContCcType1();

 private:
  int Create(bool nearest);

  BYTE m_value;
};

// The length form of the relative kinds with length 0: the change runs from the
// position.
class CKadelExpStresContCcTimeRelFix : public CKadelExpStresContCcTime {
  DECLARE_DYNAMIC(CKadelExpStresContCcTimeRelFix)
  KADEL_EXP_PASSES(CKadelExpStresContCcTimeRelFix)

 public:
  CKadelExpStresContCcTimeRelFix(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* pos, BYTE cc,
                                 char add)
      : CKadelExpStresContCcTime(owner, evntNo, type, pos, cc), m_add(add) {
    SetEvntType(2);
  }
  virtual char GetAdd() const { return m_add; }
  virtual void SetAdd(char add) { m_add = add; }
  void CopyFrom(const CKadelExpStresContCcTimeRelFix& other);
  int ConvToWrk() override;

 protected:
  virtual int CreWrkContCcType0(BYTE unlimited, BYTE flag);
  virtual int CreWrkContCcType1(BYTE unlimited, BYTE flag);

 private:
  int Shift(bool nearest, BYTE unlimited);

  char m_add;
};

// The kinds that work over a stretch: from the position to an end position
// (event type 1) or over a length (event type 2).
class CKadelExpStresContCcTimeRel : public CKadelExpStresContCcTime {
  DECLARE_DYNAMIC(CKadelExpStresContCcTimeRel)
  KADEL_EXP_PASSES(CKadelExpStresContCcTimeRel)

 public:
  CKadelExpStresContCcTimeRel(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start,
                              const CKadelMeas* end, BYTE cc);
  CKadelExpStresContCcTimeRel(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start,
                              DWORD length, BYTE cc);
  virtual void GetEndMeas(DWORD* m, DWORD* b, DWORD* t) const { m_end.Get(m, b, t); }
  virtual DWORD GetTimeW() const { return m_length; }
  virtual void SetEndMeas(DWORD m, DWORD b, DWORD t) { m_end.Set(m, b, t); }
  virtual void SetTimeW(DWORD length) { m_length = length; }
  void CopyFrom(const CKadelExpStresContCcTimeRel& other);
  const CKadelMeas& EndPos() const { return m_end; }
  // type; start position; end (by the event type); controller number.
  int HeadParam(CStringList& params);

 protected:
  // The stretch's end tick from `start` by the event type; 1 for another event
  // type.
  int End(CKadelWrk* wrk, int64_t start, int64_t* end);
  // Runs `step` with the block's work data and event list and a scratch list of
  // events, freed on every path; 1 without them or for an event type that is
  // neither form.
  template <class F>
  int WithBlock(F step);
  // Reports a failed step: 0 between the points, 1 from the nearest note to the
  // next note-on, 3 to its note-off.
  void ReportRange(BYTE step);

 private:
  CKadelMeas m_end;
  DWORD m_length = 0;
};

class CKadelExpStresContCcTimeRelAreaFix : public CKadelExpStresContCcTimeRel {
  DECLARE_DYNAMIC(CKadelExpStresContCcTimeRelAreaFix)
  KADEL_EXP_PASSES(CKadelExpStresContCcTimeRelAreaFix)

 public:
  CKadelExpStresContCcTimeRelAreaFix(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start,
                                     const CKadelMeas* end, BYTE cc, WORD mag, char add)
      : CKadelExpStresContCcTimeRel(owner, evntNo, type, start, end, cc), m_mag(mag), m_add(add) {}
  CKadelExpStresContCcTimeRelAreaFix(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start,
                                     DWORD length, BYTE cc, WORD mag, char add)
      : CKadelExpStresContCcTimeRel(owner, evntNo, type, start, length, cc), m_mag(mag), m_add(add) {}
  virtual WORD GetMag() const { return m_mag; }
  virtual char GetAdd() const { return m_add; }
  virtual void SetMag(WORD mag) { m_mag = mag; }
  virtual void SetAdd(char add) { m_add = add; }
  void CopyFrom(const CKadelExpStresContCcTimeRelAreaFix& other);
  int ConvToWrk() override;

 protected:
  virtual int CreWrkContCcType0(BYTE flag);
  virtual int CreWrkContCcType1(BYTE flag);

 private:
  int Area(bool nearest, BYTE flag);

  WORD m_mag;
  char m_add;
};

class CKadelExpStresContCcTimeRelCrv : public CKadelExpStresContCcTimeRel {
  DECLARE_DYNAMIC(CKadelExpStresContCcTimeRelCrv)
  KADEL_EXP_PASSES(CKadelExpStresContCcTimeRelCrv)

 public:
  CKadelExpStresContCcTimeRelCrv(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start,
                                 const CKadelMeas* end, BYTE cc, char startAdd, char endAdd, char curve, WORD devide)
      : CKadelExpStresContCcTimeRel(owner, evntNo, type, start, end, cc),
        m_startAdd(startAdd),
        m_endAdd(endAdd),
        m_curve(curve),
        m_devide(devide) {}
  CKadelExpStresContCcTimeRelCrv(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start,
                                 DWORD length, BYTE cc, char startAdd, char endAdd, char curve, WORD devide)
      : CKadelExpStresContCcTimeRel(owner, evntNo, type, start, length, cc),
        m_startAdd(startAdd),
        m_endAdd(endAdd),
        m_curve(curve),
        m_devide(devide) {}
  virtual BYTE GetStartAdd() const { return static_cast<BYTE>(m_startAdd); }
  virtual BYTE GetEndAdd() const { return static_cast<BYTE>(m_endAdd); }
  virtual BYTE GetCurve() const { return static_cast<BYTE>(m_curve); }
  virtual WORD GetDevide() const { return m_devide; }
  virtual void SetStartAdd(char v) { m_startAdd = v; }
  virtual void SetEndAdd(char v) { m_endAdd = v; }
  virtual void SetCurve(char v) { m_curve = v; }
  virtual void SetDevide(WORD v) { m_devide = v; }
  void CopyFrom(const CKadelExpStresContCcTimeRelCrv& other);
  int ConvToWrk() override;

 protected:
  virtual int CreWrkContCcType0(BYTE restore);
  virtual int CreWrkContCcType1(BYTE restore);
  virtual int CreWrkContCcType3(BYTE restore);

 private:
  int Curve(BYTE kind, BYTE restore);

  char m_startAdd;
  char m_endAdd;
  char m_curve;
  WORD m_devide;
};
