// Expressions that join or re-time a group of notes: legato by length (SlurDur), ties of one
// pitch (Tie), and chord stops that split a three- or four-note chord into a group at the
// chord's start and a group after it (Stop, UsrStop). A tie joins in the combine pass and
// deletes the absorbed notes in the second pass, and only when the combine pass succeeded.
#pragma once

#include "kadel/expr/KadelExpArray.h"
#include "kadel/expr/KadelExpJoin.h"
#include "kadel/shell/KadelPos.h"

// Type bits of the joining kinds.
enum : BYTE {
  KADEL_SLUR_KEEP_LAST = 1,   // keep the last note of each pair (else the first)
  KADEL_SLUR_LAST_VELO = 2,   // the joined note takes the last note's velocity (else the first's)
  KADEL_SLUR_ANY_KEY = 4,     // tie: notes of other note numbers are accepted
  KADEL_SLUR_ANY_BLOCK = 8,   // tie: notes of other blocks are accepted
};

class CKadelExpArraySlur : public CKadelExpArray {
  DECLARE_DYNAMIC(CKadelExpArraySlur)

 public:
  CKadelExpArraySlur(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type)
      : CKadelExpArray(owner, evntNo, targets), m_type(type) {}
  virtual BYTE GetType() const { return m_type; }
  virtual void SetType(BYTE type) { m_type = type; }
  // 1 when there are two or more targets, none null, all in the block of the first (last).
  virtual int IsSameWrkBlkType0() const;
  virtual int IsSameWrkBlkType1() const;
  // The block of the first target the middle work data still holds; null for fewer than two
  // targets or without middle work data.
  virtual CKadelWrkBlk* GetFirstWrkBlk() const;
  void CopyFrom(const CKadelExpArraySlur& other);

 protected:
  bool KeepLast() const { return (m_type & KADEL_SLUR_KEEP_LAST) != 0; }

 private:
  BYTE m_type;
};

class CKadelExpArraySlurDur : public CKadelExpArraySlur {
  DECLARE_DYNAMIC(CKadelExpArraySlurDur)

 public:
  CKadelExpArraySlurDur(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, LONG gap)
      : CKadelExpArraySlur(owner, evntNo, targets, type), m_gap(gap) {}
  virtual LONG GetGap() const { return m_gap; }
  virtual void SetGap(LONG gap) { m_gap = gap; }
  // Every target but the last lasts until the next starts, less the gap.
  virtual int CreWrkSlurDur();
  void CopyFrom(const CKadelExpArraySlurDur& other);
  int ConvToWrk() override;

 private:
  LONG m_gap;
};

// The joining kinds' shared part: the pair being joined, their roots, and the pair's entries
// where a new root begins; the walks over the targets' pairs and the deletion of the absorbed
// notes in the second pass.
class CKadelExpArrayJoin : public CKadelExpArraySlur {
  DECLARE_DYNAMIC(CKadelExpArrayJoin)

 public:
  using CKadelExpArraySlur::CKadelExpArraySlur;
  ~CKadelExpArrayJoin() override;
  void CopyFrom(const CKadelExpArrayJoin& other);
  int ConvToWrk2() override;

  CKadelEvntList& EvntList2() { return m_lists.pair; }
  CKadelEvntList& RefEvntList() { return m_lists.refs; }
  CKadelEvntList& PrsEvntList() { return m_lists.present; }
  virtual int SetRefEvntList(CKadelWrk* wrk);
  virtual int SetPrsEvntList(CKadelWrk* wrk);
  virtual int ResetRefEvntList0(CKadelWrk* wrk, CKadelWrkEvnt* first, CKadelWrkEvnt* last);
  virtual int ResetRefEvntList1(CKadelWrk* wrk, CKadelWrkEvnt* first, CKadelWrkEvnt* last);
  // The later root starts where the earlier root started and keeps its end.
  virtual int GrowWrkNote1(CKadelWrkBlk* blk);
  // Deletes the absorbed targets still registered: all but the first (last); 0 when one went.
  virtual int DelWrkNoteType0(CKadelWrk* wrk);
  virtual int DelWrkNoteType1(CKadelWrk* wrk);

 protected:
  // The targets' pairs from the head (tail), each pair of different roots joined by `twin`;
  // then the joined note's velocity.
  template <class Twin>
  int Walk(bool backwards, Twin twin);

 private:
  zep::kadel::join::Lists m_lists;
};

class CKadelExpArrayTie : public CKadelExpArrayJoin {
  DECLARE_DYNAMIC(CKadelExpArrayTie)

 public:
  CKadelExpArrayTie(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type)
      : CKadelExpArrayJoin(owner, evntNo, targets, type) {}
  void CopyFrom(const CKadelExpArrayTie& other) { CKadelExpArrayJoin::CopyFrom(other); }
  int ConvToWrkCombine() override;
  virtual int CreWrkTieType0();
  virtual int CreWrkTieType1();
  virtual int CreWrkTieType0Twin();
  virtual int CreWrkTieType1Twin();
  virtual int GrowWrkNote0(CKadelWrkBlk* blk);
};

// Joins notes of different pitches into one note and bends it to the other pitches.
class CKadelExpArraySlurPb : public CKadelExpArrayJoin {
  DECLARE_DYNAMIC(CKadelExpArraySlurPb)

 public:
  CKadelExpArraySlurPb(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type)
      : CKadelExpArrayJoin(owner, evntNo, targets, type) {}
  void CopyFrom(const CKadelExpArraySlurPb& other) { CKadelExpArrayJoin::CopyFrom(other); }
  int ConvToWrkCombine() override;
  virtual int CreWrkPitchType0();
  virtual int CreWrkPitchType1();
  virtual int CreWrkPitchType0Twin();
  virtual int CreWrkPitchType1Twin();
  virtual int ShiftWrkPitch0(CKadelWrk* wrk, CKadelWrkBlk* blk);
  virtual int ShiftWrkPitch1(CKadelWrk* wrk, CKadelWrkBlk* blk);
  virtual int GrowWrkNote0(CKadelWrkBlk* blk);
  virtual int SetWrkPbAllNote(CKadelWrk* wrk, CKadelWrkBlk* blk);
  virtual int CreWrkFirstPitchBend1(CKadelWrk* wrk, CKadelWrkBlk* blk);
  virtual int CreWrkPitchBend0(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* p, CKadelWrkEvnt* c);
  virtual int CreWrkPitchBend1(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* r, CKadelWrkEvnt* q);
  virtual int CreWrkLastPitchBend0(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* b);
  // Pitch-bend steps per semitone for a range in semitones (0 for a range of 0).
  static int Unit(LONG range);

 private:
  // The pitch-bend values of a conversion (not copied).
  LONG m_range = 2;
  int64_t m_nextTime = 0;
  short m_nextLevel = 0;
  int64_t m_firstTime = 0;
  short m_firstLevel = 0;
};

class CKadelExpArrayStop : public CKadelExpArray {
  DECLARE_DYNAMIC(CKadelExpArrayStop)

 public:
  // The targets are kept in note order, lowest first.
  CKadelExpArrayStop(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, char direction,
                     DWORD directionTime, DWORD allowableTime);
  virtual char GetDirection() const { return m_direction; }
  virtual DWORD GetDirectionTime() const { return m_directionTime; }
  virtual DWORD GetAllowableTime() const { return m_allowableTime; }
  virtual void SetDirection(char d) { m_direction = d; }
  virtual void SetDirectionTime(DWORD t) { m_directionTime = t; }
  virtual void SetAllowableTime(DWORD t) { m_allowableTime = t; }
  virtual int CreWrkNoteStop3();
  virtual int CreWrkNoteStop4();
  // The note at the index starts at t and keeps its end.
  virtual int ResetWrkTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t, int index);
  // The note at the index lasts direction time plus allowable time from t.
  virtual int ContractWrkDuration(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t, int index);
  // The note at the index starts the direction time after t and keeps its end, lasting at
  // least the allowable time.
  virtual int ShiftWrkTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t, int index);
  void CopyFrom(const CKadelExpArrayStop& other);
  int ConvToWrk() override;

 private:
  int Stop(int count);
  CKadelWrkEvnt* At(int index) const;
  // The note lasts at least the allowable time; `where` names the step in the report.
  int AtLeastAllowable(CKadelWrkEvnt* e, const char* where);
  char m_direction;
  DWORD m_directionTime;
  DWORD m_allowableTime;
};

class CKadelExpArrayUsrStop : public CKadelExpArrayStop {
  DECLARE_DYNAMIC(CKadelExpArrayUsrStop)

 public:
  CKadelExpArrayUsrStop(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* text,
                        BYTE dummy, const CKadelMeas* pos, const CKadelMeas* end, char direction, DWORD directionTime,
                        DWORD allowableTime);
  virtual CString GetStrDummy() const { return m_text; }
  virtual BYTE GetDummy() const { return m_dummy; }
  virtual void GetMeas(DWORD* m, DWORD* b, DWORD* t) const { m_pos.Get(m, b, t); }
  virtual void GetEndMeas(DWORD* m, DWORD* b, DWORD* t) const { m_end.Get(m, b, t); }
  virtual void SetStrDummy(CString text) { m_text = text; }
  virtual void SetDummy(BYTE dummy) { m_dummy = dummy; }
  virtual void SetMeas(DWORD m, DWORD b, DWORD t) { m_pos.Set(m, b, t); }
  virtual void SetEndMeas(DWORD m, DWORD b, DWORD t) { m_end.Set(m, b, t); }
  void CopyFrom(const CKadelExpArrayUsrStop& other);
  const CKadelMeas& Pos() const { return m_pos; }
  const CKadelMeas& End() const { return m_end; }

 private:
  CString m_text;
  BYTE m_dummy;
  CKadelMeas m_pos, m_end;
};
