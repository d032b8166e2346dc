/*
 * Plays the engine for transport tests out of plain members instead of a device. Commands and
 * settings the transport sends become text lines or stored records, while reads answer from values
 * that the test or an earlier setter left behind. One mutex guards this data because the transport
 * may call from several threads; the transport state is atomic as well, so it can be read without
 * the mutex. Log takes that mutex itself, so methods that both log and touch members call Log
 * first and lock afterwards.
 */
#include "main/transport/testing/FakeEngineCore.h"

#include <cstdio>

namespace zep::transport::testing {

// Takes the non-recursive m_lock, so a caller already holding it would deadlock.
void FakeEngineCore::Log(std::string line) {
  std::lock_guard<std::mutex> g(m_lock);
  m_calls.push_back(std::move(line));
}

STDMETHODIMP FakeEngineCore::GetMidiOutCount(INT* count) {
  if (count) *count = 0;
  return S_OK;
}
STDMETHODIMP FakeEngineCore::GetMidiInCount(INT* count) {
  if (count) *count = 0;
  return S_OK;
}
STDMETHODIMP FakeEngineCore::SetClientParameter(INT id, INT value) {
  Log("SetClientParameter " + std::to_string(id) + " " + std::to_string(value));
  return S_OK;
}
STDMETHODIMP FakeEngineCore::ResetClient() {
  Log("ResetClient");
  return S_OK;
}
STDMETHODIMP FakeEngineCore::GetTransportState(INT* state) {
  // Asked by the device callback: answered without the lock, as the engine does.
  if (state) *state = m_state.load();
  return S_OK;
}
// The line is logged before the failure check, so a command that answers E_FAIL still appears in
// Calls, but leaves the state as it was. While following, modes 0 and 6 stop and 1 to 3 run;
// another mode, say 4, is logged and changes nothing.
STDMETHODIMP FakeEngineCore::TransportCommand(INT mode, INT value) {
  Log("TransportCommand " + std::to_string(mode) + " " + std::to_string(value));
  std::lock_guard<std::mutex> g(m_lock);
  if (m_failCommands) return E_FAIL;
  if (m_follow) {
    if (mode == 0 || mode == 6) m_state = 0;
    else if (mode == 1 || mode == 2 || mode == 3) m_state = ENGINE_STATE_RUNNING;
  }
  return S_OK;
}
STDMETHODIMP FakeEngineCore::GetPosition0(PositionRecord* p) {
  std::lock_guard<std::mutex> g(m_lock);
  p->tick = m_tick;
  p->time = m_time;
  return S_OK;
}
STDMETHODIMP FakeEngineCore::GetPosition1(PositionRecord* p) { return GetPosition0(p); }
STDMETHODIMP FakeEngineCore::GetPosition2(PositionRecord* p) { return GetPosition0(p); }
// Later position reads answer this tick and time, until SetPlayTick or another SetPosition
// replaces them. Only the tick goes into the log line.
STDMETHODIMP FakeEngineCore::SetPosition(const PositionRecord* p) {
  Log("SetPosition " + std::to_string(p->tick));
  std::lock_guard<std::mutex> g(m_lock);
  m_tick = p->tick;
  m_time = p->time;
  return S_OK;
}
STDMETHODIMP FakeEngineCore::GetTempo(INT* tempo) {
  std::lock_guard<std::mutex> g(m_lock);
  *tempo = m_tempo;
  return S_OK;
}
STDMETHODIMP FakeEngineCore::SetTempo(INT tempo) {
  Log("SetTempo " + std::to_string(tempo));
  std::lock_guard<std::mutex> g(m_lock);
  m_tempo = tempo;
  return S_OK;
}
STDMETHODIMP FakeEngineCore::SetClockMode(INT mode) {
  Log("SetClockMode " + std::to_string(mode));
  return S_OK;
}
STDMETHODIMP FakeEngineCore::SetSyncSettings(const SyncSettings* s) {
  Log("SetSyncSettings " + std::to_string(s->words[0]));
  return S_OK;
}
STDMETHODIMP FakeEngineCore::GetThruSettings(void* record) {
  std::lock_guard<std::mutex> g(m_lock);
  *static_cast<EngineThruRecord*>(record) = m_thru;
  return S_OK;
}
STDMETHODIMP FakeEngineCore::SetThruSettings(const void* record) {
  std::lock_guard<std::mutex> g(m_lock);
  m_thru = *static_cast<const EngineThruRecord*>(record);
  return S_OK;
}
// Peeks at the oldest input without removing it, so repeated calls give the same record until
// RemoveInputEvent. When bytes were queued, data points into the queue's own copy and is valid
// only until that removal; later pushes don't move it, as a deque keeps its elements in place when
// growing at the end.
STDMETHODIMP FakeEngineCore::GetNextInputEvent(MidiEventRecord* record) {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_input.empty()) return E_FAIL;
  *record = m_input.front().record;
  if (!m_input.front().bytes.empty()) record->data = m_input.front().bytes.data();
  return S_OK;
}
STDMETHODIMP FakeEngineCore::RemoveInputEvent() {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_input.empty()) return E_FAIL;
  m_input.pop_front();
  return S_OK;
}
STDMETHODIMP FakeEngineCore::PrepareOutput() {
  Log("PrepareOutput");
  return S_OK;
}
// Each entry is two WORDs, so a count of 3 copies 6 words. The copy lets the caller reuse its
// table after the call.
STDMETHODIMP FakeEngineCore::SetPortTable(INT count, const void* entries) {
  std::lock_guard<std::mutex> g(m_lock);
  const WORD* w = static_cast<const WORD*>(entries);
  m_tables.emplace_back(w, w + 2 * count);
  return S_OK;
}
STDMETHODIMP FakeEngineCore::SetClickState(INT index, INT state) {
  Log("SetClickState " + std::to_string(index) + " " + std::to_string(state));
  return S_OK;
}
STDMETHODIMP FakeEngineCore::SetMasterTranspose(INT semitones) {
  Log("SetMasterTranspose " + std::to_string(semitones));
  return S_OK;
}

// Shared by the queue and send calls; a refused record leaves no trace in Records.
HRESULT FakeEngineCore::Take(const char* call, MidiEventRecord* record) {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_refuse) return E_FAIL;
  LoggedRecord r{call, *record, {}};
  const BYTE s = record->status;
  // System exclusive and meta events carry their content behind a pointer, so the bytes are copied
  // while the caller's buffer is still there. Tests should read bytes, as the logged record keeps
  // the caller's pointer. A note-on, status 0x90, leaves bytes empty.
  if ((s == 0xF0 || s == 0xF7 || s == 0xFF) && record->data && record->length > 0)
    r.bytes.assign(record->data, record->data + record->length);
  m_records.push_back(std::move(r));
  return S_OK;
}

void FakeEngineCore::SetState(INT state) {
  std::lock_guard<std::mutex> g(m_lock);
  m_state = state;
}
void FakeEngineCore::SetPlayTick(int tick, int64_t time) {
  std::lock_guard<std::mutex> g(m_lock);
  m_tick = tick;
  m_time = time;
}
// Unlike SetTempo this logs nothing, so a tempo change made by the test isn't mistaken for one
// from the transport.
void FakeEngineCore::SetEngineTempo(INT tempo) {
  std::lock_guard<std::mutex> g(m_lock);
  m_tempo = tempo;
}
void FakeEngineCore::RefuseRecords(bool refuse) {
  std::lock_guard<std::mutex> g(m_lock);
  m_refuse = refuse;
}
void FakeEngineCore::FailCommands(bool fail) {
  std::lock_guard<std::mutex> g(m_lock);
  m_failCommands = fail;
}
void FakeEngineCore::FollowCommands(bool follow) {
  std::lock_guard<std::mutex> g(m_lock);
  m_follow = follow;
}
void FakeEngineCore::PushInput(const MidiEventRecord& record, std::vector<BYTE> bytes) {
  std::lock_guard<std::mutex> g(m_lock);
  m_input.push_back({record, std::move(bytes)});
}
// Returns a copy, so the test can walk it while other threads go on logging.
std::vector<std::string> FakeEngineCore::Calls() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_calls;
}
std::vector<LoggedRecord> FakeEngineCore::Records() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_records;
}
std::vector<std::vector<WORD>> FakeEngineCore::PortTables() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_tables;
}
EngineThruRecord FakeEngineCore::LastThru() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_thru;
}
// Empties only what was recorded; state, position, tempo, thru settings, failure switches and
// queued input stay.
void FakeEngineCore::Clear() {
  std::lock_guard<std::mutex> g(m_lock);
  m_calls.clear();
  m_records.clear();
  m_tables.clear();
}

}  // namespace zep::transport::testing
