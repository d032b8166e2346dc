// Tempo expressions: they write and rescale the tempo events of the conductor block (middle
// work block 0). An absolute tempo from a point on (Abs), the tempo before it back from a point
// on (AbsRel), a percentage from a point on (RelFix), a curve between two points (RelCrv), and
// per listed note a held tempo for a fermata or a breath. A point is a measure position or a
// tick time; the type says whether the point itself, the start of its measure or of its beat
// counts. Tick per beat, tempo and percentages of 0 are refused: 1 and a report.
#pragma once

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/expr/KadelExpTargets.h"
#include "kadel/shell/KadelPos.h"

class CKadelExpTempo : public CKadelExpEvnt {
  DECLARE_DYNAMIC(CKadelExpTempo)

 public:
  CKadelExpTempo(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* pos);
  CKadelExpTempo(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, int64_t time);
  virtual BYTE GetType() const { return m_type; }
  virtual void GetMeas(DWORD* m, DWORD* b, DWORD* t) const { m_pos.Get(m, b, t); }
  virtual int64_t GetTime() const { return m_time; }
  virtual void SetType(BYTE type) { m_type = type; }
  virtual void SetMeas(DWORD m, DWORD b, DWORD t) { m_pos.Set(m, b, t); }
  virtual void SetTime(int64_t time) { m_time = time; }
  void CopyFrom(const CKadelExpTempo& other);
  const CKadelMeas& Pos() const { return m_pos; }
  // "m/b/t" for a position, the time's low 32 bits for a time, nothing for another form.
  void PointParam(CStringList& params) const;

 protected:
  // The conductor block and its work data; false (and nothing set) when a link is missing.
  bool Target(CKadelWrkBlk** blk, CKadelWrk** wrk) const;
  // Point kinds: the point's time moved by the type, then `step` at it; failures reported with
  // the detail of the type.
  template <class Step>
  int AtPoint(const char* const details[3], Step step);
  // 1 and a report naming a value that is 0.
  int Zero(const char* detail, const char* name, const char* where = "ConvToWrk");

 private:
  BYTE m_type;
  CKadelMeas m_pos;
  int64_t m_time;
};

class CKadelExpTempoAbs : public CKadelExpTempo {
  DECLARE_DYNAMIC(CKadelExpTempoAbs)

 public:
  CKadelExpTempoAbs(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* pos, WORD tickPerBeat,
                    WORD tempo)
      : CKadelExpTempo(owner, evntNo, type, pos), m_tickPerBeat(tickPerBeat), m_tempo(tempo) {}
  CKadelExpTempoAbs(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, DWORD time, WORD tickPerBeat, WORD tempo)
      : CKadelExpTempo(owner, evntNo, type, static_cast<int64_t>(time)), m_tickPerBeat(tickPerBeat), m_tempo(tempo) {}
  virtual WORD GetTickPerBeat() const { return m_tickPerBeat; }
  virtual WORD GetTempo() const { return m_tempo; }
  virtual void SetTickPerBeat(WORD v) { m_tickPerBeat = v; }
  virtual void SetTempo(WORD v) { m_tempo = v; }
  virtual int CreWrkTempoAbs(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, WORD tickPerBeat, WORD tempo);
  void CopyFrom(const CKadelExpTempoAbs& other);
  int ConvToWrk() override;

 private:
  WORD m_tickPerBeat;
  WORD m_tempo;
};

class CKadelExpTempoAbsRel : public CKadelExpTempo {
  DECLARE_DYNAMIC(CKadelExpTempoAbsRel)

 public:
  CKadelExpTempoAbsRel(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* pos)
      : CKadelExpTempo(owner, evntNo, type, pos) {}
  CKadelExpTempoAbsRel(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, int64_t time)
      : CKadelExpTempo(owner, evntNo, type, time) {}
  virtual int CreWrkTempoAbsRel(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time);
  void CopyFrom(const CKadelExpTempoAbsRel& other) { CKadelExpTempo::CopyFrom(other); }
  int ConvToWrk() override;
};

class CKadelExpTempoRelFix : public CKadelExpTempo {
  DECLARE_DYNAMIC(CKadelExpTempoRelFix)

 public:
  CKadelExpTempoRelFix(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* pos, WORD mag)
      : CKadelExpTempo(owner, evntNo, type, pos), m_mag(mag) {}
  CKadelExpTempoRelFix(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, DWORD time, WORD mag)
      : CKadelExpTempo(owner, evntNo, type, static_cast<int64_t>(time)), m_mag(mag) {}
  virtual WORD GetMag() const { return m_mag; }
  virtual void SetMag(WORD mag) { m_mag = mag; }
  virtual int CreWrkTempoRelFix(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, WORD mag);
  void CopyFrom(const CKadelExpTempoRelFix& other);
  int ConvToWrk() override;

 private:
  WORD m_mag;
};

// Two points: start and end positions (event type 1), start position and length (2), or start
// time and length (3). Converts nothing itself.
class CKadelExpTempoRel : public CKadelExpTempo {
  DECLARE_DYNAMIC(CKadelExpTempoRel)

 public:
  CKadelExpTempoRel(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start,
                    const CKadelMeas* end, WORD startMag);
  CKadelExpTempoRel(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start, int64_t length,
                    WORD startMag);
  CKadelExpTempoRel(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, int64_t start, int64_t length,
                    WORD startMag);
  virtual void GetEndMeas(DWORD* m, DWORD* b, DWORD* t) const { m_end.Get(m, b, t); }
  virtual int64_t GetTimeW() const { return m_length; }
  virtual WORD GetStartMag() const { return m_startMag; }
  virtual void SetEndMeas(DWORD m, DWORD b, DWORD t) { m_end.Set(m, b, t); }
  virtual void SetTimeW(int64_t length) { m_length = length; }
  virtual void SetStartMag(WORD mag) { m_startMag = mag; }
  void CopyFrom(const CKadelExpTempoRel& other);
  const CKadelMeas& End() const { return m_end; }

 private:
  CKadelMeas m_end;
  int64_t m_length = 0;
  WORD m_startMag;
};

class CKadelExpTempoRelCrv : public CKadelExpTempoRel {
  DECLARE_DYNAMIC(CKadelExpTempoRelCrv)

 public:
  CKadelExpTempoRelCrv(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start,
                       const CKadelMeas* end, WORD startMag, WORD endMag, char curve, WORD devide)
      : CKadelExpTempoRel(owner, evntNo, type, start, end, startMag), m_endMag(endMag), m_curve(curve),
        m_devide(devide) {}
  CKadelExpTempoRelCrv(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, const CKadelMeas* start, int64_t length,
                       WORD startMag, WORD endMag, char curve, WORD devide)
      : CKadelExpTempoRel(owner, evntNo, type, start, length, startMag), m_endMag(endMag), m_curve(curve),
        m_devide(devide) {}
  CKadelExpTempoRelCrv(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, int64_t start, int64_t length,
                       WORD startMag, WORD endMag, char curve, WORD devide)
      : CKadelExpTempoRel(owner, evntNo, type, start, length, startMag), m_endMag(endMag), m_curve(curve),
        m_devide(devide) {}
  virtual WORD GetEndMag() const { return m_endMag; }
  virtual char GetCurve() const { return m_curve; }
  virtual WORD GetDevide() const { return m_devide; }
  virtual void SetEndMag(WORD mag) { m_endMag = mag; }
  virtual void SetCurve(char curve) { m_curve = curve; }
  virtual void SetDevide(WORD devide) { m_devide = devide; }
  virtual int CreWrkTempoRelCrv(BYTE type);
  void CopyFrom(const CKadelExpTempoRelCrv& other);
  int ConvToWrk() override;

 private:
  WORD m_endMag;
  char m_curve;
  WORD m_devide;
};

// The listed notes' family: a mag and a time (fermata or breath) per note.
class CKadelExpTempoHold : public CKadelExpTempo {
  DECLARE_DYNAMIC(CKadelExpTempoHold)
  KADEL_EXP_TARGETS

 public:
  CKadelExpTempoHold(CKadelExpBlk* owner, unsigned long evntNo, BYTE type, CKadelEvntList* targets, WORD mag,
                     DWORD time)
      : CKadelExpTempo(owner, evntNo, type, static_cast<const CKadelMeas*>(nullptr)), m_targets(targets), m_mag(mag),
        m_holdTime(time) {}
  virtual int GetWrkEvntList(CKadelEvntList** out) const {
    if (out) *out = m_targets.Get();
    return 1;
  }
  virtual WORD GetMag() const { return m_mag; }
  virtual void SetMag(WORD mag) { m_mag = mag; }
  void CopyFrom(const CKadelExpTempoHold& other);
  // type; events; mag; time.
  int HoldParam(CStringList& params) const;

 protected:
  DWORD HoldTime() const { return m_holdTime; }
  void SetHoldTime(DWORD t) { m_holdTime = t; }

 private:
  WORD m_mag;
  DWORD m_holdTime;
};

class CKadelExpTempoFermata : public CKadelExpTempoHold {
  DECLARE_DYNAMIC(CKadelExpTempoFermata)

 public:
  using CKadelExpTempoHold::CKadelExpTempoHold;
  virtual DWORD GetFermataTime() const { return HoldTime(); }
  virtual void SetFermataTime(DWORD t) { SetHoldTime(t); }
  virtual int CreWrkTempoFermata(int64_t from, int64_t to);
  void CopyFrom(const CKadelExpTempoFermata& other) { CKadelExpTempoHold::CopyFrom(other); }
  int ConvToWrk() override;
};

class CKadelExpTempoBreath : public CKadelExpTempoHold {
  DECLARE_DYNAMIC(CKadelExpTempoBreath)

 public:
  using CKadelExpTempoHold::CKadelExpTempoHold;
  virtual DWORD GetBreathTime() const { return HoldTime(); }
  virtual void SetBreathTime(DWORD t) { SetHoldTime(t); }
  virtual int CreWrkTempoBreath(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t from, int64_t to);
  virtual int CreWrkTempoBreath(CKadelWrkEvnt* e);
  void CopyFrom(const CKadelExpTempoBreath& other) { CKadelExpTempoHold::CopyFrom(other); }
  int ConvToWrk() override;
};
