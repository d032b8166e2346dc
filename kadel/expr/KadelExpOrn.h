// Trills and turns: the first target note is replaced by ornament notes. The first pass makes
// the figure's notes in the note's block, the second deletes the ornamented note, and only when
// the first pass made a note and the note is still the work data's (another ornament or a join
// may have deleted it already). Trill1 and Turn1 to Turn3 find the neighbours by semitone
// offsets, Trill2 and Turn4 to Turn6 as the scale neighbours in the key in force.
#pragma once

#include "kadel/expr/KadelExpArray.h"

class CKadelExpArrayOrnament : public CKadelExpArray {
  DECLARE_DYNAMIC(CKadelExpArrayOrnament)

 public:
  using CKadelExpArray::CKadelExpArray;
  // 1 for a null event or one whose status is not exactly a note-on; else its values and 0.
  virtual int CreWrkEvntInfo(CKadelWrkEvnt* e, int64_t* time, int64_t* gate, BYTE* key, BYTE* velo);
  int ConvToWrk2() override;
  // One step of a figure: the note itself (0), its upper (1) or lower (2) neighbour, for a
  // number of units.
  struct Step {
    BYTE which;
    BYTE units;
  };

 protected:
  // The conductor-free pieces the passes need: the note's block (middle work block 0), its work
  // data and the ornamented note; false when one is missing.
  bool Parts(CKadelWrkBlk** blk, CKadelWrk** wrk, CKadelWrkEvnt** note) const;
  // The figure's notes one after another from `start`, `total` ticks split into `n` units, the
  // last note taking the rest; the first failure is the result.
  static int Figure(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t total, int n, const Step* steps,
                    int count, const BYTE keys[3], BYTE velo);
  // Runs a first pass over the note and records whether it made any note.
  template <class F>
  int Counting(CKadelWrkBlk* blk, CKadelWrkEvnt* note, F pass);

 private:
  int m_made = -1;  // -1 not converted, 0 nothing made, 1 notes made
  unsigned long m_noteNo = 0;
};

class CKadelExpArrayTrill : public CKadelExpArrayOrnament {
  DECLARE_DYNAMIC(CKadelExpArrayTrill)

 public:
  CKadelExpArrayTrill(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, DWORD trillTime,
                      char trillNote, char downNote, BYTE front, DWORD frontTime, BYTE back, DWORD backTime)
      : CKadelExpArrayOrnament(owner, evntNo, targets), m_trillTime(trillTime), m_trillNote(trillNote),
        m_downNote(downNote), m_front(front), m_frontTime(frontTime), m_back(back), m_backTime(backTime) {}
  virtual DWORD GetTrillTime() const { return m_trillTime; }
  virtual char GetTrillNote() const { return m_trillNote; }
  virtual char GetDownNote() const { return m_downNote; }
  virtual BYTE GetFront() const { return m_front; }
  virtual DWORD GetFrontTime() const { return m_frontTime; }
  virtual BYTE GetBack() const { return m_back; }
  virtual DWORD GetBackTime() const { return m_backTime; }
  virtual void SetTrillTime(DWORD v) { m_trillTime = v; }
  virtual void SetTrillNote(char v) { m_trillNote = v; }
  virtual void SetDownNote(char v) { m_downNote = v; }
  virtual void SetFront(BYTE v) { m_front = v; }
  virtual void SetFrontTime(DWORD v) { m_frontTime = v; }
  virtual void SetBack(BYTE v) { m_back = v; }
  virtual void SetBackTime(DWORD v) { m_backTime = v; }
  // The trill proper from start to end: the note alternating with its upper neighbour.
  virtual int CreWrkOnlyTrill(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, BYTE key, BYTE velo);
  virtual int CreWrkTrillFrontBack(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* note, BYTE front, BYTE back);
  void CopyFrom(const CKadelExpArrayTrill& other);
  int ConvToWrk() override;

 protected:
  // The upper and lower neighbours of the key for a figure starting at `time`.
  virtual int Neighbours(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE key, BYTE* upper, BYTE* lower);
  // The key of front figure 1.
  virtual BYTE SingleFront(BYTE key, BYTE upper) const;

 private:
  DWORD m_trillTime;
  char m_trillNote;
  char m_downNote;
  BYTE m_front;
  DWORD m_frontTime;
  BYTE m_back;
  DWORD m_backTime;
};

class CKadelExpArrayTrill1 : public CKadelExpArrayTrill {
  DECLARE_DYNAMIC(CKadelExpArrayTrill1)

 public:
  using CKadelExpArrayTrill::CKadelExpArrayTrill;
  void CopyFrom(const CKadelExpArrayTrill1& other) { CKadelExpArrayTrill::CopyFrom(other); }
};

class CKadelExpArrayTrill2 : public CKadelExpArrayTrill {
  DECLARE_DYNAMIC(CKadelExpArrayTrill2)

 public:
  CKadelExpArrayTrill2(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, DWORD trillTime, char temp,
                       char upShift, char downShift, BYTE front, DWORD frontTime, BYTE back, DWORD backTime)
      : CKadelExpArrayTrill(owner, evntNo, targets, trillTime, 1, 1, front, frontTime, back, backTime), m_temp(temp),
        m_upShift(upShift), m_downShift(downShift) {}
  virtual char GetTemp() const { return m_temp; }
  virtual char GetUpShift() const { return m_upShift; }
  virtual char GetDownShift() const { return m_downShift; }
  virtual void SetTemp(char v) { m_temp = v; }
  virtual void SetUpShift(char v) { m_upShift = v; }
  virtual void SetDownShift(char v) { m_downShift = v; }
  int CreWrkOnlyTrill(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, BYTE key, BYTE velo) override;
  void CopyFrom(const CKadelExpArrayTrill2& other);

 protected:
  int Neighbours(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE key, BYTE* upper, BYTE* lower) override;
  BYTE SingleFront(BYTE key, BYTE upper) const override;

 private:
  char m_temp;
  char m_upShift;
  char m_downShift;
};

class CKadelExpArrayTurn : public CKadelExpArrayOrnament {
  DECLARE_DYNAMIC(CKadelExpArrayTurn)

 public:
  CKadelExpArrayTurn(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, char upNote,
                     char downNote, char temp, char upShift, char downShift)
      : CKadelExpArrayOrnament(owner, evntNo, targets), m_type(type), m_upNote(upNote), m_downNote(downNote),
        m_temp(temp), m_upShift(upShift), m_downShift(downShift) {}
  virtual BYTE GetType() const { return m_type; }
  virtual char GetUpNote() const { return m_upNote; }
  virtual char GetDownNote() const { return m_downNote; }
  virtual char GetTemp() const { return m_temp; }
  virtual char GetUpShift() const { return m_upShift; }
  virtual char GetDownShift() const { return m_downShift; }
  virtual void SetType(BYTE v) { m_type = v; }
  virtual void SetUpNote(char v) { m_upNote = v; }
  virtual void SetDownNote(char v) { m_downNote = v; }
  virtual void SetTemp(char v) { m_temp = v; }
  virtual void SetUpShift(char v) { m_upShift = v; }
  virtual void SetDownShift(char v) { m_downShift = v; }
  void CopyFrom(const CKadelExpArrayTurn& other);
  int ConvToWrk() override;
  // The figure of a type over the note; 1 for a type the kind does not offer.
  virtual int CreWrkTurnType(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* note, BYTE type);

 protected:
  // Scale neighbours (Turn4 to Turn6) instead of semitone offsets.
  virtual bool Diatonic() const { return false; }
  // The figure of a type for this kind: its unit count and steps; false when not offered.
  virtual bool Pattern(BYTE type, int* n, const Step** steps, int* count) const = 0;

 private:
  BYTE m_type;
  char m_upNote;
  char m_downNote;
  char m_temp;
  char m_upShift;
  char m_downShift;
};

namespace zep::kadel {
// The figures of the three turn groups (1: Turn1/Turn4, 2: Turn2/Turn5, 3: Turn3/Turn6).
bool TurnPattern(int group, BYTE type, int* n, const CKadelExpArrayOrnament::Step** steps, int* count);
}  // namespace zep::kadel

#define KADEL_EXP_TURN_BODY(Name, Group)                                                       \
  void CopyFrom(const Name& other) { CKadelExpArrayTurn::CopyFrom(other); }                    \
                                                                                               \
 protected:                                                                                    \
  bool Pattern(BYTE type, int* n, const Step** steps, int* count) const override {             \
    return zep::kadel::TurnPattern(Group, type, n, steps, count);                              \
  }

// Neighbours by semitone offsets.
#define KADEL_EXP_TURN_OFFSET(Name, Group)                                                     \
  class Name : public CKadelExpArrayTurn {                                                     \
    DECLARE_DYNAMIC(Name)                                                                      \
                                                                                               \
   public:                                                                                     \
    Name(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, char upNote, \
         char downNote)                                                                        \
        : CKadelExpArrayTurn(owner, evntNo, targets, type, upNote, downNote, 0, 0, 0) {}       \
    KADEL_EXP_TURN_BODY(Name, Group)                                                           \
  };

// Scale neighbours with an accidental and shifts.
#define KADEL_EXP_TURN_DIA(Name, Group)                                                        \
  class Name : public CKadelExpArrayTurn {                                                     \
    DECLARE_DYNAMIC(Name)                                                                      \
                                                                                               \
   public:                                                                                     \
    Name(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, char temp, char upShift, \
         char downShift)                                                                       \
        : CKadelExpArrayTurn(owner, evntNo, targets, type, 1, 1, temp, upShift, downShift) {}  \
    KADEL_EXP_TURN_BODY(Name, Group)                                                           \
    bool Diatonic() const override { return true; }                                            \
  };

KADEL_EXP_TURN_OFFSET(CKadelExpArrayTurn1, 1)
KADEL_EXP_TURN_OFFSET(CKadelExpArrayTurn2, 2)
KADEL_EXP_TURN_OFFSET(CKadelExpArrayTurn3, 3)
KADEL_EXP_TURN_DIA(CKadelExpArrayTurn4, 1)
KADEL_EXP_TURN_DIA(CKadelExpArrayTurn5, 2)
KADEL_EXP_TURN_DIA(CKadelExpArrayTurn6, 3)
#undef KADEL_EXP_TURN_OFFSET
#undef KADEL_EXP_TURN_DIA
#undef KADEL_EXP_TURN_BODY
