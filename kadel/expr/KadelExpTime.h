// Timing expressions: notes shifted by ticks (Sft), or swung: time is cut into groups of equal
// length and inside each group one (Swing) or two (Waltz) division points move, the note-on
// and note-off times following piecewise linearly.
#pragma once

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/expr/KadelExpTargets.h"

// Common base of the timing kinds: it holds the target events and the group mapping, and the
// derived classes supply ConvToWrk.
class CKadelExpTime : public CKadelExpEvnt {
  DECLARE_DYNAMIC(CKadelExpTime)
  KADEL_EXP_PASSES(CKadelExpTime)
  KADEL_EXP_TARGETS

 public:
  // m_targets is declared by the macros above. The list may be null here: the kind table passes
  // nullptr, and CopyFrom can fill the targets later.
  CKadelExpTime(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets)
      : CKadelExpEvnt(owner, evntNo), m_targets(targets) {}
  // Not virtual: each class has its own overload, so it must be called on the concrete type or the
  // derived fields are left out of the copy.
  void CopyFrom(const CKadelExpTime& other);

 protected:
  // Maps every target's on and off through `map` group by group from `base`.
  template <class Map>
  int Regroup(int64_t base, DWORD groupTime, bool onToo, bool offToo, Map map);
};

class CKadelExpTimeSft : public CKadelExpTime {
  DECLARE_DYNAMIC(CKadelExpTimeSft)
  KADEL_EXP_PASSES(CKadelExpTimeSft)

 public:
  CKadelExpTimeSft(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, LONG time)
      : CKadelExpTime(owner, evntNo, targets), m_time(time) {}
  virtual LONG GetTime() const { return m_time; }
  virtual void SetTime(LONG time) { m_time = time; }
  void CopyFrom(const CKadelExpTimeSft& other);
  int ConvToWrk() override;

 private:
  // Signed shift in ticks; a negative value moves notes earlier, but not below 0.
  LONG m_time;
};

class CKadelExpTimeSwing : public CKadelExpTime {
  DECLARE_DYNAMIC(CKadelExpTimeSwing)
  KADEL_EXP_PASSES(CKadelExpTimeSwing)

 public:
  CKadelExpTimeSwing(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, DWORD groupTime,
                     BYTE devNum, BYTE point, DWORD pointTime)
      : CKadelExpTime(owner, evntNo, targets),
        m_type(type), m_groupTime(groupTime), m_devNum(devNum), m_point(point), m_pointTime(pointTime) {}
  // Despite its name this overload stores the type; the one without an argument reads it.
  virtual void GetType(BYTE type) { m_type = type; }
  virtual BYTE GetType() const { return m_type; }
  virtual DWORD GetGroupTime() const { return m_groupTime; }
  virtual BYTE GetDevNum() const { return m_devNum; }
  virtual BYTE GetPoint() const { return m_point; }
  virtual DWORD GetPointTime() const { return m_pointTime; }
  virtual void SetGroupTime(DWORD t) { m_groupTime = t; }
  virtual void SetDevNum(BYTE n) { m_devNum = n; }
  virtual void SetPoint(BYTE p) { m_point = p; }
  virtual void SetPointTime(DWORD t) { m_pointTime = t; }
  void CopyFrom(const CKadelExpTimeSwing& other);
  int ConvToWrk() override;

 protected:
  // The flags are m_type already decoded: non-zero onSwing moves note-ons, non-zero offSwing moves
  // note-offs.
  virtual int CreWrkSwingType01(BYTE aligned, BYTE onSwing, BYTE offSwing);

 private:
  // Bit flags: 1 aligns the base, 2 keeps note-ons fixed, 4 keeps note-offs fixed.
  BYTE m_type;
  // Length of one group in ticks; with zero the conversion changes nothing and returns 1.
  DWORD m_groupTime;
  // The group is cut into m_devNum parts and m_point names the division point that moves; point 1
  // of 2 is the middle.
  BYTE m_devNum, m_point;
  // The same value serves every group, so it counts from the start of the group and not from the
  // start of the piece.
  DWORD m_pointTime;
};

class CKadelExpTimeWaltz : public CKadelExpTime {
  DECLARE_DYNAMIC(CKadelExpTimeWaltz)
  KADEL_EXP_PASSES(CKadelExpTimeWaltz)

 public:
  CKadelExpTimeWaltz(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, BYTE type, DWORD groupTime,
                     BYTE devNum, BYTE point1, DWORD point1Time, BYTE point2, DWORD point2Time)
      : CKadelExpTime(owner, evntNo, targets),
        m_type(type), m_groupTime(groupTime), m_devNum(devNum), m_point1(point1), m_point1Time(point1Time),
        m_point2(point2), m_point2Time(point2Time) {}
  virtual void GetType(BYTE type) { m_type = type; }
  virtual BYTE GetType() const { return m_type; }
  virtual DWORD GetGroupTime() const { return m_groupTime; }
  virtual BYTE GetDevNum() const { return m_devNum; }
  virtual BYTE GetPoint1() const { return m_point1; }
  virtual DWORD GetPoint1Time() const { return m_point1Time; }
  virtual BYTE GetPoint2() const { return m_point2; }
  virtual DWORD GetPoint2Time() const { return m_point2Time; }
  virtual void SetGroupTime(DWORD t) { m_groupTime = t; }
  virtual void SetDevNum(BYTE n) { m_devNum = n; }
  virtual void SetPoint1(BYTE p) { m_point1 = p; }
  virtual void SetPoint1Time(DWORD t) { m_point1Time = t; }
  virtual void SetPoint2(BYTE p) { m_point2 = p; }
  virtual void SetPoint2Time(DWORD t) { m_point2Time = t; }
  void CopyFrom(const CKadelExpTimeWaltz& other);
  int ConvToWrk() override;

 protected:
  // Takes no on and off flags, since a waltz moves both sides of a note.
  virtual int CreWrkWaltzType01(BYTE aligned);

 private:
  // The conversion reads only flag 1, the aligned base; other bits have no effect.
  BYTE m_type;
  DWORD m_groupTime;
  // Points and times belong in pairs: in a group of 1440 with 3 parts, points 1 and 2 lie at 480
  // and 960.
  BYTE m_devNum, m_point1;
  DWORD m_point1Time;
  BYTE m_point2;
  DWORD m_point2Time;
};
