/*
 * Answers interface queries, turns ticks into measures or milliseconds and back, and filters the
 * call log for the tests. The conversions depend on the meter and resolution fields that a test
 * sets beforehand. TakeChanges reads the log that the host's calls fill and empties it, so each
 * take starts a new stretch.
 */
#include "plugins/playdeck/tests/FakeHost.h"

namespace zep::playdeck::test {

std::vector<std::string> FakeHost::TakeChanges() {
  std::vector<std::string> changes;
  // Selection is by name prefix, so a new state-changing call whose name starts differently would
  // drop out of the results unnoticed.
  for (const std::string& s : log)
    if (s.rfind("Set", 0) == 0 || s.rfind("Play", 0) == 0 || s.rfind("Stop", 0) == 0 || s.rfind("Locate", 0) == 0 ||
        s.rfind("Use", 0) == 0 || s.rfind("Apply", 0) == 0 || s.rfind("Return", 0) == 0 || s.rfind("Begin", 0) == 0)
      changes.push_back(s);
  log.clear();
  return changes;
}

STDMETHODIMP FakeHost::QueryInterface(REFIID iid, void** out) {
  if (iid == IID_IUnknown || iid == IID_ITransportHost) {
    *out = static_cast<ITransportHost*>(this);
  } else if (iid == IID_ITransportHost2 && answersHost2) {
    *out = static_cast<ITransportHost2*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP FakeHost::TickToMeasure(UINT tick, MeasurePosition* out) {
  log.push_back("TickToMeasure");
  const int t = static_cast<int>(tick);
  // In 4/4 at 960, tick 8647 gives 8647 / 3840 + 1 = measure 3, 967 / 960 + 1 = beat 2, and tick
  // 7.
  out->measure = t / TicksPerMeasure() + 1;
  out->beat = t % TicksPerMeasure() / TicksPerBeat() + 1;
  out->tick = t % TicksPerBeat();
  return S_OK;
}

STDMETHODIMP FakeHost::MeasureToTick(const MeasurePosition* in, UINT* tick) {
  log.push_back("MeasureToTick");
  *tick = TickOf(in->measure, in->beat, in->tick);
  return S_OK;
}

STDMETHODIMP FakeHost::TickToMilliseconds(UINT tick, LONGLONG* ms) {
  *ms = static_cast<LONGLONG>(tick) * 500 / resolution;
  return S_OK;
}

STDMETHODIMP FakeHost::MillisecondsToTick(LONGLONG ms, UINT* tick) {
  *tick = static_cast<UINT>(ms * resolution / 500);
  return S_OK;
}

STDMETHODIMP FakeHost::GetMeasureBeats(INT, INT* beats) {
  // With writesBeats off the call still succeeds but leaves the caller's variable as it was.
  if (writesBeats) *beats = numerator;
  return S_OK;
}

}  // namespace zep::playdeck::test
