// CBrevanoCoreMain, the engine core object: a thin facade whose IEngineCore forwards MIDI and
// timing to the MIDI bridge, whose IEngineLink forwards to the audio device manager, and whose
// IEngineSync carries one input-port option. Two worker threads hand the audio clock to the
// bridge and service the bridge's MIDI input every 10 ms.
#pragma once

#include <atomic>
#include <memory>

#include "engine/AudioDeviceManager.h"
#include "interfaces/EngineCore.h"
#include "interfaces/EngineLink.h"
#include "platform/com/Module.h"
#include "platform/media/midi/MidiBridge.h"

namespace engine {

// The module-wide bridge, connected on first use; it keeps the module loaded.
media::MidiBridge& Bridge();

class CBrevanoCoreMain : public zep::com::Object<IEngineCore, IEngineSync, IEngineLink> {
 public:
  CBrevanoCoreMain();
  ~CBrevanoCoreMain() override;
  HRESULT FinalConstruct() { return AggregateFreeThreadedMarshaler(); }

  // IEngineCore
  STDMETHODIMP GetMidiOutCount(INT* count) override;
  STDMETHODIMP GetMidiOutName(UINT index, LPWSTR* name) override;
  STDMETHODIMP GetMidiInCount(INT* count) override;
  STDMETHODIMP GetMidiInName(UINT index, LPWSTR* name) override;
  STDMETHODIMP SetMidiOutPortCount(INT count) override;
  STDMETHODIMP OpenMidiOut(INT index) override;
  STDMETHODIMP CloseMidiOut(INT index) override;
  STDMETHODIMP SetMidiInPortCount(INT count) override;
  STDMETHODIMP OpenMidiIn(INT index) override;
  STDMETHODIMP CloseMidiIn(INT index) override;
  STDMETHODIMP GetMidiBufferSettings(MidiBufferSettings* settings) override;
  STDMETHODIMP SetMidiBufferSettings(const MidiBufferSettings* settings) override;
  STDMETHODIMP SetSysExOutput(INT bufferSize, INT interval) override;
  STDMETHODIMP SetSysExInputBuffer(INT bufferSize) override;
  STDMETHODIMP SetTimebase(INT ticksPerQuarter) override;
  STDMETHODIMP SetClientParameter(INT id, INT value) override;
  STDMETHODIMP ResetClient() override;
  STDMETHODIMP GetTransportState(INT* state) override;
  STDMETHODIMP TransportCommand(INT mode, INT value) override;
  STDMETHODIMP GetPosition0(PositionRecord* position) override;
  STDMETHODIMP SetPosition(const PositionRecord* position) override;
  STDMETHODIMP GetPosition1(PositionRecord* position) override;
  STDMETHODIMP GetPosition2(PositionRecord* position) override;
  STDMETHODIMP GetTempo(INT* microsecondsPerQuarter) override;
  STDMETHODIMP SetTempo(INT microsecondsPerQuarter) override;
  STDMETHODIMP SetClockMode(INT mode) override;
  STDMETHODIMP SetSyncSettings(const SyncSettings* settings) override;
  STDMETHODIMP GetThruSettings(void* record) override;
  STDMETHODIMP SetThruSettings(const void* record) override;
  STDMETHODIMP GetNextInputEvent(MidiEventRecord* record) override;
  STDMETHODIMP RemoveInputEvent() override;
  STDMETHODIMP QueueLongEvent(MidiEventRecord* record) override;
  STDMETHODIMP QueueShortEvent(MidiEventRecord* record) override;
  STDMETHODIMP PrepareOutput() override;
  STDMETHODIMP SendLongEvent(MidiEventRecord* record) override;
  STDMETHODIMP SendShortEvent(MidiEventRecord* record) override;
  STDMETHODIMP PrepareOutputAlt() override;
  STDMETHODIMP SetPortTable(INT count, const void* entries) override;
  STDMETHODIMP SetClickState(INT index, INT state) override;
  STDMETHODIMP SetOutputOption(INT a, INT b) override;
  STDMETHODIMP SetMasterTranspose(INT semitones) override;

  // IEngineSync
  STDMETHODIMP SetInputPortOption(INT reserved, INT port, INT value) override;

  // IEngineLink
  STDMETHODIMP EnumerateDevices(INT kind, INT* count) override;
  STDMETHODIMP GetDeviceName(INT kind, INT index, char* buffer, INT size, INT* needed) override;
  STDMETHODIMP GetDeviceFormats(HWND window, INT kind, INT index, INT channels, void* out) override;
  STDMETHODIMP SelectDevice(INT kind, INT index, INT channels) override;
  STDMETHODIMP SetMode(INT mode, INT format) override;
  STDMETHODIMP DeviceCommand(INT mode, INT command, INT_PTR a, INT_PTR b) override;
  STDMETHODIMP SetCallback(IUnknown* host) override;
  STDMETHODIMP ReleaseCallback() override;
  STDMETHODIMP SetSampleRate(INT hz) override;
  STDMETHODIMP GetChannelCounts(INT* in, INT* out) override;
  STDMETHODIMP GetChannelInfo(INT isInput, INT index, ChannelInfo* info, INT size, INT* needed) override;
  STDMETHODIMP GetChannelFormat(INT index, INT out[2]) override;
  STDMETHODIMP Open(INT out[3]) override;
  STDMETHODIMP Close() override;
  STDMETHODIMP Start() override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP SetInputMonitor(void* record) override;
  STDMETHODIMP GetInfo(INT kind, INT* a, INT* b) override;
  STDMETHODIMP OnDeviceChange(INT event, const void* header, INT* result) override;
  STDMETHODIMP SetClockInterval(INT ms) override;
  STDMETHODIMP GetClockInterval(INT* ms) override;
  STDMETHODIMP SetClockEvent(HANDLE event) override;
  STDMETHODIMP GetClockRecord(ClockRecord* record) override;
  STDMETHODIMP EnumerateEffects(INT* count) override;
  STDMETHODIMP GetEffectInfo(INT index, void* out, INT size, INT* needed) override;
  STDMETHODIMP FreeEffects() override;

  // For tests: drop the device manager, as when it could not be made.
  void DropDeviceManager();
  int ClockMode() const { return clockMode_; }
  AudioDeviceManager* DeviceManager() const { return manager_.get(); }

 private:
  struct Worker {
    HANDLE event = nullptr;
    std::atomic<bool> stop{false};  // read by the worker between waits
    HANDLE thread = nullptr;
  };
  void StartWorker(Worker& w, LPTHREAD_START_ROUTINE entry);
  void StopWorker(Worker& w);
  static DWORD WINAPI ClockThread(LPVOID self);
  static DWORD WINAPI PollThread(LPVOID self);
  HRESULT Position(int selector, PositionRecord* position);
  HRESULT Name(bool output, UINT index, LPWSTR* name);

  Worker clock_, poll_;
  uint32_t h_ = 0, q1_ = 0, q2_ = 0;
  // Read by a run start on the audio device's thread while the document sets it.
  std::atomic<int> clockMode_{0};
  CRITICAL_SECTION lock_;
  // Held by the clock thread while it reads the device manager, so the manager is never
  // destroyed under it (the clock thread stops only after the manager is gone).
  CRITICAL_SECTION managerLock_;
  std::unique_ptr<AudioDeviceManager> manager_;
};

}  // namespace engine
