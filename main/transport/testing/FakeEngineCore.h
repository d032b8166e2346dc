// A logging stand-in for the engine core: every call the transport makes is recorded in order,
// positions, transport state and tempo are set by the test, and queue and send calls can be
// made to refuse. Input records queued by the test come back through GetNextInputEvent.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/EngineCore.h"
#include "interfaces/EngineLink.h"

namespace zep::transport::testing {

struct LoggedRecord {
  std::string call;  // "queue" (scheduled) or "send" (direct)
  MidiEventRecord record{};
  std::vector<BYTE> bytes;
};

class FakeEngineCore : public IEngineCore {
 public:
  // IUnknown: the test owns the object.
  // Answers IEngineLink with the link the test hands over (none by default).
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IEngineLink && m_link) {
      *out = m_link;
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  void SetLink(IEngineLink* link) { m_link = link; }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP GetMidiOutCount(INT* count) override;
  STDMETHODIMP GetMidiOutName(UINT, LPWSTR*) override { return E_FAIL; }
  STDMETHODIMP GetMidiInCount(INT* count) override;
  STDMETHODIMP GetMidiInName(UINT, LPWSTR*) override { return E_FAIL; }
  STDMETHODIMP SetMidiOutPortCount(INT) override { return S_OK; }
  STDMETHODIMP OpenMidiOut(INT) override { return S_OK; }
  STDMETHODIMP CloseMidiOut(INT) override { return S_OK; }
  STDMETHODIMP SetMidiInPortCount(INT) override { return S_OK; }
  STDMETHODIMP OpenMidiIn(INT) override { return S_OK; }
  STDMETHODIMP CloseMidiIn(INT) override { return S_OK; }
  STDMETHODIMP GetMidiBufferSettings(MidiBufferSettings*) override { return S_OK; }
  STDMETHODIMP SetMidiBufferSettings(const MidiBufferSettings*) override { return S_OK; }
  STDMETHODIMP SetSysExOutput(INT, INT) override { return S_OK; }
  STDMETHODIMP SetSysExInputBuffer(INT) override { return S_OK; }
  STDMETHODIMP SetTimebase(INT) override { return S_OK; }
  STDMETHODIMP SetClientParameter(INT id, INT value) override;
  STDMETHODIMP ResetClient() override;
  STDMETHODIMP GetTransportState(INT* state) override;
  STDMETHODIMP TransportCommand(INT mode, INT value) override;
  STDMETHODIMP GetPosition0(PositionRecord* position) override;
  STDMETHODIMP SetPosition(const PositionRecord* position) override;
  STDMETHODIMP GetPosition1(PositionRecord* position) override;
  STDMETHODIMP GetPosition2(PositionRecord* position) override;
  STDMETHODIMP GetTempo(INT* tempo) override;
  STDMETHODIMP SetTempo(INT tempo) override;
  STDMETHODIMP SetClockMode(INT mode) override;
  STDMETHODIMP SetSyncSettings(const SyncSettings* settings) override;
  STDMETHODIMP GetThruSettings(void* record) override;
  STDMETHODIMP SetThruSettings(const void* record) override;
  STDMETHODIMP GetNextInputEvent(MidiEventRecord* record) override;
  STDMETHODIMP RemoveInputEvent() override;
  STDMETHODIMP QueueLongEvent(MidiEventRecord* record) override { return Take("queue", record); }
  STDMETHODIMP QueueShortEvent(MidiEventRecord* record) override { return Take("queue", record); }
  STDMETHODIMP PrepareOutput() override;
  STDMETHODIMP SendLongEvent(MidiEventRecord* record) override { return Take("send", record); }
  STDMETHODIMP SendShortEvent(MidiEventRecord* record) override { return Take("send", record); }
  STDMETHODIMP PrepareOutputAlt() override { return S_OK; }
  STDMETHODIMP SetPortTable(INT count, const void* entries) override;
  STDMETHODIMP SetClickState(INT index, INT state) override;
  STDMETHODIMP SetOutputOption(INT, INT) override { return S_OK; }
  STDMETHODIMP SetMasterTranspose(INT semitones) override;

  // ---- What the test sets ----
  void SetState(INT state);
  void SetPlayTick(int tick, int64_t time = 0);  // what the three position reads answer
  void SetEngineTempo(INT tempo);
  void RefuseRecords(bool refuse);  // queue and send calls fail while set
  void FailCommands(bool fail);     // TransportCommand fails while set
  void PushInput(const MidiEventRecord& record, std::vector<BYTE> bytes = {});
  // Running after a start command, stopped after a stop: the state follows the commands.
  void FollowCommands(bool follow);

  // ---- What the test reads ----
  std::vector<std::string> Calls();  // "TransportCommand 1 0", "SetPosition 1920", ...
  std::vector<LoggedRecord> Records();
  std::vector<std::vector<WORD>> PortTables();
  EngineThruRecord LastThru();
  void Clear();

 private:
  HRESULT Take(const char* call, MidiEventRecord* record);
  void Log(std::string line);

  std::mutex m_lock;
  IEngineLink* m_link = nullptr;
  std::atomic<INT> m_state{0};
  bool m_follow = false;
  int m_tick = 0;
  int64_t m_time = 0;
  INT m_tempo = 500000;
  bool m_refuse = false;
  bool m_failCommands = false;
  EngineThruRecord m_thru{0, 0, 16, 0, 0, 0};
  std::vector<std::string> m_calls;
  std::vector<LoggedRecord> m_records;
  std::vector<std::vector<WORD>> m_tables;
  struct Input {
    MidiEventRecord record;
    std::vector<BYTE> bytes;
  };
  std::deque<Input> m_input;
};

}  // namespace zep::transport::testing
