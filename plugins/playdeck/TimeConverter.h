// The bars' time arithmetic over the host's conversions: ticks, measure/beat/tick positions and
// milliseconds, the steps of the buttons, wheel and drags, and a position's text and its parser.
// Without a host every operation gives 0.
#pragma once

#include "interfaces/TransportBar.h"
#include "platform/afx/String.h"

class CTimeConverter {
 public:
  explicit CTimeConverter(ITransportHost* host) : m_host(host) {}

  BOOL TickToMeasure(int tick, MeasurePosition* out) const;
  int MeasureToTick(const MeasurePosition& position) const;
  LONGLONG TickToMs(int tick) const;
  int MsToTick(int ms) const;
  int GetBeatCount(int measure, int* beats) const;

  int NextMeasure(int tick) const;
  int NextBeat(int tick) const;
  int PreviousMeasure(int tick) const;
  int PreviousBeat(int tick) const;
  // part 0 the last segment of the text (milliseconds or tick), 1 the middle, 2 the first.
  int StepUp(BOOL timeMode, int part, int value) const;
  int StepDown(BOOL timeMode, int part, int value) const;

  void Format(BOOL timeMode, int value, CString* out) const;
  int Parse(BOOL timeMode, LPCTSTR text) const;
  int ConvertForMode(BOOL toTimeMode, int value) const;

  ITransportHost* Host() const { return m_host; }

 private:
  ITransportHost* m_host;  // the document's, without a reference of its own
};
