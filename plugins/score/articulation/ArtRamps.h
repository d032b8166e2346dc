// The ramps the dynamics and accents build over the curve engine: a hairpin's expression ramp
// with its default ends, and the expression envelope put around one note.
#pragma once

#include "platform/afx/Object.h"

namespace zep::score {

class CPosList1;

class CHairpinRamp : public CObject {
 public:
  explicit CHairpinRamp(LONG resolution) : m_resolution(resolution) {}
  // Rising hairpins (symbols 0, 1) go from 80 to 127, falling ones (2 .. 4) from 127 to 80;
  // other symbols leave the default as it is.
  void SetDefaultStart(BYTE symbol);
  void SetDefaultEnd(BYTE symbol);
  // Controller 11 from the start to the end value, a value of 0 standing for the symbol's
  // default; a new list the caller deletes.
  CPosList1* Build(LONG startTime, BYTE startValue, LONG endTime, BYTE endValue, BYTE symbol);

  LONG m_resolution;
  LONG m_interval = 480;
  LONG m_curve = 0;
  BYTE m_defaultStart = 0;
  BYTE m_defaultEnd = 0;
};

class CExprEnvelope : public CObject {
 public:
  explicit CExprEnvelope(LONG resolution) : m_resolution(resolution) {}
  // A copy of the note's entries with controller 11 at the start level at its start and the
  // end level at its end; the three-point form dips to 48 just after the start.
  CPosList1* MakeTwoPoint(const CPosList1& notes) const;
  CPosList1* MakeThreePoint(const CPosList1& notes) const;

  LONG m_resolution;
  BYTE m_startLevel = 0;
  BYTE m_endLevel = 0;

 private:
  CPosList1* Make(const CPosList1& notes, bool dip) const;
};

}  // namespace zep::score
