// Controller stress expressions at notes: a control change set at a tick offset from each listed
// note (a fixed value, or the value in force shifted by an amount), with the earlier value put
// back at the next note (or at a point relative to the next note after the note's start or end),
// the controller's events between cleared or shifted on request.
#pragma once

#include "kadel/expr/KadelExpStres.h"

class CKadelExpStresCont : public CKadelExpStres {
  DECLARE_DYNAMIC(CKadelExpStresCont)

 public:
  using CKadelExpStres::CKadelExpStres;
};

class CKadelExpStresContCc : public CKadelExpStresCont {
  DECLARE_DYNAMIC(CKadelExpStresContCc)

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

 public:
  CKadelExpStresContCcNote(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, BYTE type, BYTE cc)
      : CKadelExpStresContCc(owner, evntNo, events, cc), m_type(type) {}
  virtual BYTE GetType() const { return m_type; }
  virtual void SetType(BYTE type) { m_type = type; }
  void CopyFrom(const CKadelExpStresContCcNote& other);
  int ConvToWrk() override;

 protected:
  // The kind's walk over its notes with the switches of its type bits.
  virtual int Convert() = 0;
  // Calls `place(block, note)` for every listed note that has a block: a non-zero result stops
  // the walk; 1 when there is no list or no note was placed.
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
  // The first note-on of the block strictly after `time`, or the largest time when none.
  static int64_t NextNote(CKadelWrkBlk* blk, int64_t time, int* found);
  // The return point of the second-offset kinds: the next note after the note's start (or its
  // end when `fromEnd`), moved by `timeR`; unbounded when there is no next note.
  static int ReturnPoint(CKadelWrkBlk* blk, int64_t t, int64_t gate, BYTE fromEnd, LONG timeR, int64_t* back,
                         int* found);
  // The value in force at `time` (the block's last event of the controller at or before it).
  BYTE ValueAt(CKadelWrkBlk* blk, int64_t time) const;
  // Sets `value` at `start`; with `restore` the value in force at `back` is put back there (when
  // `found`); the controller's events between are cleared, or shifted by `add`, on request.
  int Place(CKadelWrkBlk* blk, int64_t start, int64_t back, int found, BYTE value, BYTE restore, BYTE clear,
            BYTE shift, short add);

 private:
  BYTE m_type;
};

class CKadelExpStresContCcNoteCreAbs : public CKadelExpStresContCcNote {
  DECLARE_DYNAMIC(CKadelExpStresContCcNoteCreAbs)

 public:
  CKadelExpStresContCcNoteCreAbs(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, BYTE type,
                                 BYTE cc, LONG time, BYTE value)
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

 public:
  CKadelExpStresContCcNoteCreAbs2(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, BYTE type,
                                  BYTE cc, LONG time, LONG timeR, BYTE value)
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

 public:
  CKadelExpStresContCcNoteCreRel(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, BYTE type,
                                 BYTE cc, LONG time, char add)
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

 public:
  CKadelExpStresContCcNoteCreRel2(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* events, BYTE type,
                                  BYTE cc, LONG time, LONG timeR, char add)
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
