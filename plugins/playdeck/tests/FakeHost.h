// A transport host for the bars' tests: it keeps a song's transport state in fields, converts
// time in one meter at one resolution (120 beats a minute), and logs every call with its
// arguments ("Locate 3840").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/TransportBar.h"

namespace zep::playdeck::test {

// Both interfaces are served by one object, so QueryInterface has to cast to the one asked for.
// The reference count is kept but nothing is deleted when it reaches zero, which lets a test hold
// the host as a local variable.
class FakeHost : public ITransportHost, public ITransportHost2 {
 public:
  // Meter numerator and denominator, ticks per quarter note.
  int numerator = 4, denominator = 4, resolution = 960;
  // When FALSE, a query for ITransportHost2 gets E_NOINTERFACE and a null pointer, as from a host
  // that has just the first interface.
  BOOL answersHost2 = TRUE;
  BOOL writesBeats = TRUE;       // GetMeasureBeats writes the measure's beats
  // A refused write is still logged and still returns S_OK; the one sign of the refusal is that
  // record keeps its old values.
  BOOL refusesRecordSettings = FALSE;
  UINT position = 0, songEnd = 0;
  TransportLoop loop{};
  TransportRecordSettings record{};
  TransportOptions options{};
  // Microseconds per quarter note: 60,000,000 / 500,000 = 120 beats a minute. The millisecond
  // conversions use a fixed 500 ms per quarter note, so changing this field does not change them.
  UINT tempo = 500000;
  INT tempoMode = 0;
  std::vector<std::string> log;
  ULONG refs = 0;

  // A beat is the note named by the denominator: in 6/8 at 960 it is 960 * 4 / 8 = 480 ticks, and
  // a measure is 6 * 480 = 2880.
  int TicksPerBeat() const { return resolution * 4 / denominator; }
  int TicksPerMeasure() const { return TicksPerBeat() * numerator; }
  // Measure and beat count from 1, the tick from 0, so (1, 1, 0) is tick 0 and (3, 1, 0) in 4/4 at
  // 960 is 7680.
  UINT TickOf(int measure, int beat, int tick) const {
    // Wide arithmetic: a wind past the song asks for measures whose ticks pass 32 bits.
    return static_cast<UINT>(int64_t(measure - 1) * TicksPerMeasure() + int64_t(beat - 1) * TicksPerBeat() + tick);
  }
  // The calls made since the last Take, without the questions (Get..., conversions).
  std::vector<std::string> TakeChanges();

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  // Like the other one-line setters, this logs without changing a field or notifying the panel; a
  // test that needs the new state sets the field and sends the notification itself.
  STDMETHODIMP SetSyncMode(INT mode) override { return Log("SetSyncMode", mode); }
  STDMETHODIMP Play() override { return Log("Play"); }
  STDMETHODIMP Stop() override { return Log("Stop"); }
  STDMETHODIMP SetRecord(INT on) override { return Log("SetRecord", on); }
  // The new position is stored, so a later GetPosition sees it and repeated steps move on from one
  // another.
  STDMETHODIMP Locate(UINT tick) override {
    position = tick;
    return Log("Locate", static_cast<long long>(tick));
  }
  STDMETHODIMP SetLoop(const TransportLoop* l) override {
    loop = *l;
    return Log("SetLoop", l->on, l->start, l->end);
  }
  STDMETHODIMP SetClick(INT on) override { return Log("SetClick", on); }
  STDMETHODIMP SetRecordSettings(const TransportRecordSettings* s) override {
    // Logged before the refusal is looked at, so a test sees the attempt either way. The order is
    // mode, type, punch in, punch out.
    Log("SetRecordSettings", s->mode, s->type, s->punchIn, s->punchOut);
    if (!refusesRecordSettings) record = *s;
    return S_OK;
  }
  STDMETHODIMP SetTranspose(INT semitones) override { return Log("SetTranspose", semitones); }
  STDMETHODIMP UseTempoTrack() override { return Log("UseTempoTrack"); }
  STDMETHODIMP ApplyTempoToTrack() override { return Log("ApplyTempoToTrack"); }
  STDMETHODIMP SetTempo(INT t) override { return Log("SetTempo", t); }
  STDMETHODIMP SetTempoMode(INT mode) override { return Log("SetTempoMode", mode); }
  STDMETHODIMP TickToMeasure(UINT tick, MeasurePosition* out) override;
  STDMETHODIMP MeasureToTick(const MeasurePosition* in, UINT* tick) override;
  STDMETHODIMP TickToMilliseconds(UINT tick, LONGLONG* ms) override;
  STDMETHODIMP MillisecondsToTick(LONGLONG ms, UINT* tick) override;
  STDMETHODIMP GetMeasureBeats(INT measure, INT* beats) override;
  STDMETHODIMP GetTimeBase(INT* out) override { return Give(out, 960); }
  STDMETHODIMP GetTransportOptions(TransportOptions* out) override { return Give(out, options); }
  STDMETHODIMP GetSongEnd(UINT* out) override { return Give(out, songEnd); }
  STDMETHODIMP GetTempo(UINT* t, INT* mode) override {
    Give(mode, tempoMode);
    return Give(t, tempo);
  }
  STDMETHODIMP GetLoop(TransportLoop* out) override { return Give(out, loop); }
  STDMETHODIMP GetPosition(UINT* out) override { return Give(out, position); }
  STDMETHODIMP GetRecordSettings(TransportRecordSettings* out) override { return Give(out, record); }
  STDMETHODIMP BeginBarDrag(INT x, INT y) override { return Log("BeginBarDrag", x, y); }
  STDMETHODIMP ReturnToLastLocation() override { return Log("ReturnToLastLocation"); }

 private:
  // The getters answer through this and leave no entry in the log.
  template <class T>
  static HRESULT Give(T* out, const T& value) {
    *out = value;
    return S_OK;
  }
  // Appends each argument after a space: Log("SetLoop", 1, 960, 3840) records "SetLoop 1 960
  // 3840", and without arguments the bare name is recorded. Tests compare these strings exactly,
  // so the spacing and the argument order matter.
  template <class... A>
  HRESULT Log(const char* name, A... args) {
    std::string s = name;
    ((s += " " + std::to_string(static_cast<long long>(args))), ...);
    log.push_back(s);
    return S_OK;
  }
};

}  // namespace zep::playdeck::test
