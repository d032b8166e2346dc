/*
 * Translates positions by asking the host, which alone knows tempo and metre, and builds the steps
 * and the text on those translations. A measure or beat step turns the tick into measure, beat and
 * tick, alters those numbers and has the host turn them back. Format and Parse work with the same
 * three-part text in both modes.
 */
#include "plugins/playdeck/TimeConverter.h"

#include <algorithm>
#include <climits>

namespace {
// Typed numbers stop growing here, so no text overflows the arithmetic behind it.
constexpr LONGLONG kMaxTypedNumber = 99999;

// Narrows without wrapping: a value beyond the int range becomes INT_MIN or INT_MAX.
int ClampToInt(LONGLONG v) { return static_cast<int>(std::clamp<LONGLONG>(v, INT_MIN, INT_MAX)); }
}  // namespace

BOOL CTimeConverter::TickToMeasure(int tick, MeasurePosition* out) const {
  if (!m_host || !out) return FALSE;
  return m_host->TickToMeasure(static_cast<UINT>(tick), out) == S_OK;
}

int CTimeConverter::MeasureToTick(const MeasurePosition& position) const {
  if (!m_host) return 0;
  UINT tick = 0;
  m_host->MeasureToTick(&position, &tick);
  return static_cast<int>(tick);
}

LONGLONG CTimeConverter::TickToMs(int tick) const {
  if (!m_host) return 0;
  LONGLONG ms = 0;
  m_host->TickToMilliseconds(static_cast<UINT>(tick), &ms);
  return ms;
}

int CTimeConverter::MsToTick(int ms) const {
  if (!m_host) return 0;
  UINT tick = 0;
  m_host->MillisecondsToTick(static_cast<LONGLONG>(ms), &tick);
  return static_cast<int>(tick);
}

int CTimeConverter::GetBeatCount(int measure, int* beats) const {
  if (!m_host || !beats) return 0;
  m_host->GetMeasureBeats(measure, beats);
  return *beats;
}

int CTimeConverter::NextMeasure(int tick) const {
  if (!m_host) return 0;
  // 1:1:0 stands in if the host fills nothing in, so the arithmetic below never starts from
  // garbage.
  MeasurePosition p{1, 1, 0};
  TickToMeasure(tick, &p);
  return MeasureToTick({p.measure + 1, 1, 0});
}

int CTimeConverter::NextBeat(int tick) const {
  if (!m_host) return 0;
  MeasurePosition p{1, 1, 0};
  TickToMeasure(tick, &p);
  // The beat is not checked against the measure's length: from beat 4 of a four-beat measure the
  // host is asked for beat 5.
  return MeasureToTick({p.measure, p.beat + 1, 0});
}

int CTimeConverter::PreviousMeasure(int tick) const {
  if (!m_host) return 0;
  MeasurePosition p{1, 1, 0};
  TickToMeasure(tick, &p);
  // Inside a measure the first step goes to its own start: 3:2:000 gives 3:1:000, and from there
  // 2:1:000. Measure 1 is the floor.
  if (p.tick != 0 || p.beat != 1) return MeasureToTick({p.measure, 1, 0});
  return MeasureToTick({std::max(1, p.measure - 1), 1, 0});
}

int CTimeConverter::PreviousBeat(int tick) const {
  if (!m_host) return 0;
  MeasurePosition p{1, 1, 0};
  TickToMeasure(tick, &p);
  // Goes to the start of the current beat first, then back a beat, and from beat 1 to the last
  // beat of the measure before: with four beats there, 3:1:000 gives 2:4:000.
  if (p.tick != 0) return MeasureToTick({p.measure, p.beat, 0});
  if (p.beat >= 2) return MeasureToTick({p.measure, p.beat - 1, 0});
  if (p.measure < 2) return MeasureToTick({1, 1, 0});
  int beats = 0;
  GetBeatCount(p.measure - 1, &beats);
  if (beats <= 0) {
    // A host that does not count beats: the beat the tick before this measure lies in.
    MeasurePosition last{p.measure - 1, 1, 0};
    if (tick > 0) TickToMeasure(tick - 1, &last);
    beats = std::max(1, last.beat);
  }
  return MeasureToTick({p.measure - 1, beats, 0});
}

int CTimeConverter::StepUp(BOOL timeMode, int part, int value) const {
  if (!m_host) return 0;
  if (timeMode) {
    static const int kSteps[] = {500, 1000, 60000};
    // Adding in 64 bits lets a value near INT_MAX stop there. An unknown part gives 0, not the old
    // value.
    return part >= 0 && part <= 2 ? ClampToInt(static_cast<LONGLONG>(value) + kSteps[part]) : 0;
  }
  switch (part) {
    case 0: return value == INT_MAX ? value : value + 1;
    case 1: return NextBeat(value);
    case 2: return NextMeasure(value);
    default: return 0;
  }
}

int CTimeConverter::StepDown(BOOL timeMode, int part, int value) const {
  if (!m_host) return 0;
  if (timeMode) {
    static const int kSteps[] = {500, 1000, 60000};
    // Stops at zero: 300 ms less the 500 ms step gives 0, not -200.
    return part >= 0 && part <= 2 ? std::max(0, value - kSteps[part]) : 0;
  }
  switch (part) {
    case 0: return std::max(0, value - 1);
    case 1: return PreviousBeat(value);
    case 2: return PreviousMeasure(value);
    default: return 0;
  }
}

void CTimeConverter::Format(BOOL timeMode, int value, CString* out) const {
  if (!out) return;
  if (!m_host) {
    out->Empty();
    return;
  }
  if (timeMode) {
    // 83456 ms becomes "1 : 23 : 456".
    out->Format("%d : %02d : %03d", value / 60000, value / 1000 % 60, value % 1000);
    return;
  }
  MeasurePosition p{1, 1, 0};
  TickToMeasure(value, &p);
  out->Format("%04d : %d : %03d", p.measure, p.beat, p.tick);
}

int CTimeConverter::Parse(BOOL timeMode, LPCTSTR text) const {
  if (!m_host || !text) return 0;
  LONGLONG numbers[3] = {0, 0, 0};
  int current = 0;
  // A character other than a digit or a space moves on to the next number, and the third such
  // character ends the scan. Spaces do not separate: "1 2" reads as 12.
  for (const char* c = text; *c && current < 3; ++c) {
    if (*c >= '0' && *c <= '9')
      numbers[current] = std::min(kMaxTypedNumber, numbers[current] * 10 + (*c - '0'));
    else if (*c != ' ')
      ++current;
  }
  // Even capped, 99999 minutes make 5999940000 ms, more than an int holds, hence the 64-bit sum
  // and the clamp.
  if (timeMode) return ClampToInt(numbers[0] * 60000 + numbers[1] * 1000 + numbers[2]);
  MeasurePosition p{static_cast<INT>(numbers[0]), static_cast<INT>(numbers[1]), static_cast<INT>(numbers[2])};
  // A measure typed alone means its first beat: "5" becomes 5:1:0.
  if (p.measure != 0 && p.beat == 0) p.beat = 1;
  return MeasureToTick(p);
}

int CTimeConverter::ConvertForMode(BOOL toTimeMode, int value) const {
  if (!m_host) return 0;
  return toTimeMode ? static_cast<int>(TickToMs(value)) : MsToTick(value);
}
