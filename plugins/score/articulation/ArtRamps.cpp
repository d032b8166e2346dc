/*
 * Builds lists of controller 11 entries: a ramp for a hairpin, and a start, dip and end envelope
 * around a note. The hairpin class settles its default ends and leaves the interpolation to
 * CArtCurve; the envelope class copies the given entries and puts its own between them. A failed
 * list allocation gives null.
 */
#include "plugins/score/articulation/ArtRamps.h"

#include <new>

#include "plugins/score/articulation/ArtParam.h"
#include "plugins/score/data/Evnt.h"
#include "plugins/score/data/PosList1.h"

namespace zep::score {

void CHairpinRamp::SetDefaultStart(BYTE symbol) {
  if (symbol <= 1) m_defaultStart = 80;
  else if (symbol <= 4) m_defaultStart = 127;
}

void CHairpinRamp::SetDefaultEnd(BYTE symbol) {
  if (symbol <= 1) m_defaultEnd = 127;
  else if (symbol <= 4) m_defaultEnd = 80;
}

CPosList1* CHairpinRamp::Build(LONG startTime, BYTE startValue, LONG endTime, BYTE endValue, BYTE symbol) {
  SetDefaultStart(symbol);
  SetDefaultEnd(symbol);
  CArtCurve engine;
  engine.m_curve = m_curve;
  return engine.MakeExpressionRamp(startValue ? startValue : m_defaultStart, startTime,
                                   endValue ? endValue : m_defaultEnd, endTime, m_interval);
}

CPosList1* CExprEnvelope::MakeTwoPoint(const CPosList1& notes) const { return Make(notes, false); }
CPosList1* CExprEnvelope::MakeThreePoint(const CPosList1& notes) const { return Make(notes, true); }

CPosList1* CExprEnvelope::Make(const CPosList1& notes, bool dip) const {
  const CPos1* first = nullptr;
  for (POSITION p = notes.GetHeadPosition(); p && !first;)
    if (const CPos1* e = notes.GetNext(p); e->m_kind == kEvNote) first = e;
  // Without a note both times are 0, the loop only copies, and the end level is still appended at
  // 0.
  const LONG start = first ? first->m_time : 0;
  const LONG end = first ? first->m_time + static_cast<LONG>(first->m_duration) : 0;
  auto* out = new (std::nothrow) CPosList1;
  if (!out) return nullptr;
  auto expression = [&](LONG time, BYTE value, DWORD channel) {
    CPos1* c = NewEntry(out, time, kEvControl, 11, value);
    if (c) c->m_channel = channel;
    return c != nullptr;
  };
  bool started = false, ended = false;
  for (POSITION p = notes.GetHeadPosition(); p;) {
    const CPos1* e = notes.GetNext(p);
    const bool note = e->m_kind == kEvNote;
    // The start level goes in ahead of the copied note, so it precedes the note in the list.
    if (note && !started && e->m_time >= start) {
      if (!expression(start, m_startLevel, e->m_channel)) return out;
      started = true;
    } else if (note && started && !ended && e->m_time >= end) {
      if (!expression(end, m_endLevel, e->m_channel)) return out;
      ended = true;
    }
    CPos1* copy = nullptr;
    if (!out->AddNew(&copy)) return out;
    copy->m_time = e->m_time;
    copy->m_offset = e->m_offset;
    copy->m_secondTime = e->m_secondTime;
    copy->m_kind = e->m_kind;
    copy->m_channel = e->m_channel;
    for (int i = 0; i < 4; ++i) copy->m_bytes[i] = e->m_bytes[i];
    copy->m_duration = e->m_duration;
    if (dip && e == first) {
      // The dip's time and value are the same at every resolution.
      const LONG at = first->m_duration > 120 ? start + 120 : start < end ? end - 1 : 0;
      // With a start of 480, a note of 240 ticks dips at 600 and one of 100 at 579; a note without
      // length gets no dip.
      if (at > 0 && !expression(at, 48, e->m_channel)) return out;
    }
  }
  // When no later note reached the end, the end level closes the list on the tail entry's channel.
  if (!ended) expression(end, m_endLevel, out->GetTail() ? out->GetTail()->m_channel : 0);
  return out;
}

}  // namespace zep::score
