/*
 * Implements the COM object through which a host drives MIDI and audio. MIDI calls go to one
 * process-wide bridge with the handles h_ (client), q1_ (output side) and q2_ (input side); audio
 * calls go to manager_. Two worker threads run beside the host: one services MIDI input under
 * lock_, the other passes audio clock records to the bridge under managerLock_ whenever its event
 * is signalled. SetClockMode joins the two halves by giving that event to the manager. Start-up
 * and shutdown follow a fixed order, because the workers use the handles, the manager and both
 * locks.
 */
#include "engine/CoreMain.h"

#include <new>

#include "platform/media/midi/MidiDevices.h"
#include "platform/rt/Clock.h"
#include "platform/win32/CodePage.h"

namespace engine {
namespace {

inline HRESULT Ok(int bridgeResult) { return bridgeResult ? S_OK : E_FAIL; }

// Splits the time, held in ten-thousandths of a millisecond, into whole milliseconds and a
// remainder over 10000: 12345678 becomes 1234 and 5678.
media::BridgePosition ToBridge(const PositionRecord& p) {
  return {p.kind, static_cast<int32_t>(p.time / 10000), static_cast<int32_t>(p.time % 10000), 10000, p.tick};
}

void FromBridge(const media::BridgePosition& b, PositionRecord* p) {
  // A zero divisor is read as 10000 to keep the division below defined. Other divisors are
  // rescaled: 2 ms with remainder 240 of 480 gives 20000 + 5000 = 25000. The record's kind is left
  // as it was.
  const int64_t divisor = b.divisor ? b.divisor : 10000;
  p->tick = b.tick;
  p->time = static_cast<int64_t>(b.ms) * 10000 + static_cast<int64_t>(b.remainder) * 10000 / divisor;
}

// The corrected clock time handed to the bridge: time plus offset, or time when that is negative.
uint32_t Corrected(const ClockRecord& r) {
  // Added in 64 bits so that a negative offset cannot wrap the unsigned time: time 5 with offset
  // -8 gives -3, and the uncorrected 5 is returned.
  const int64_t sum = static_cast<int64_t>(r.time) + r.offset;
  return sum < 0 ? r.time : static_cast<uint32_t>(sum);
}

}  // namespace

media::MidiBridge& Bridge() {
  // Connected once and kept for the process: its scheduler thread must never outlive the
  // module's code, so the module stays loaded from here on.
  static media::MidiBridge* bridge = [] {
    zep::com::Module::Lock();
    return new media::MidiBridge;
  }();
  return *bridge;
}

// The order counts: the locks come before the workers that enter them, h_ before the two sides
// opened with it, and manager_ before ClockThread, which reads it.
CBrevanoCoreMain::CBrevanoCoreMain() {
  InitializeCriticalSection(&lock_);
  InitializeCriticalSection(&managerLock_);
  zep::com::Module::Lock();
  media::MidiBridge& b = Bridge();
  h_ = b.OpenClient();
  q1_ = b.OpenOutputSide(h_, 128, 4096, 4, 40);
  if (q1_) {
    b.SetupOutputSide(q1_, 128, 4);
    b.SetupOutputSide(q1_, 128, 4);
  }
  q2_ = b.OpenInputSide(h_, 512, 4096, 8);
  // With nothrow, a failed allocation leaves manager_ null instead of throwing out of the
  // constructor. The MIDI methods can still reach the bridge, while the IEngineLink methods return
  // E_FAIL.
  manager_.reset(new (std::nothrow) AudioDeviceManager(nullptr));
  StartWorker(clock_, &CBrevanoCoreMain::ClockThread);
  StartWorker(poll_, &CBrevanoCoreMain::PollThread);
}

CBrevanoCoreMain::~CBrevanoCoreMain() {
  // PollThread passes q2_ to the bridge, so it is stopped before CloseInputSide.
  StopWorker(poll_);
  media::MidiBridge& b = Bridge();
  b.CloseInputSide(q2_);
  b.CloseClient(h_);
  b.CloseOutputSide(q1_);
  // Clears manager_ before the clock worker is stopped, so a last pass of ClockThread finds it
  // null and skips the update.
  DropDeviceManager();
  StopWorker(clock_);
  zep::com::Module::Unlock();
  DeleteCriticalSection(&managerLock_);
  DeleteCriticalSection(&lock_);
}

void CBrevanoCoreMain::DropDeviceManager() {
  if (manager_) manager_->SetClockEvent(nullptr);
  // Waits for a ClockThread pass in progress, which holds managerLock_ while it uses manager_.
  // Without the lock the object could be deleted during that use.
  zep::CriticalSectionLock lock(managerLock_);
  manager_.reset();
}

void CBrevanoCoreMain::StartWorker(Worker& w, LPTHREAD_START_ROUTINE entry) {
  w.stop = false;
  // The event is auto-reset: one signal releases one wait, and signals that arrive before the wait
  // merge into one. It must exist before the thread, which waits on it in its first pass.
  w.event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  w.thread = CreateThread(nullptr, 0, entry, this, 0, nullptr);
  if (w.thread) SetThreadPriority(w.thread, THREAD_PRIORITY_ABOVE_NORMAL);
}

// Sets the stop flag and signals the event, again about every millisecond, until the thread has
// exited. The caller must not hold the lock that the thread enters in its loop (managerLock_ for
// clock_, lock_ for poll_): a thread blocked there would not reach its stop check, and this loop
// would not end.
void CBrevanoCoreMain::StopWorker(Worker& w) {
  // The manager has to let go of the clock event before its handle is closed below.
  if (&w == &clock_ && manager_) manager_->SetClockEvent(nullptr);
  if (w.thread) {
    DWORD code = STILL_ACTIVE;
    do {
      w.stop = true;
      SetEvent(w.event);
      if (!GetExitCodeThread(w.thread, &code)) break;
      if (code == STILL_ACTIVE) Sleep(1);
    } while (code == STILL_ACTIVE);
    CloseHandle(w.thread);
    w.thread = nullptr;
  }
  if (w.event) CloseHandle(w.event);
  w.event = nullptr;
}

DWORD WINAPI CBrevanoCoreMain::ClockThread(LPVOID self) {
  auto core = static_cast<CBrevanoCoreMain*>(self);
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  while (true) {
    WaitForSingleObject(core->clock_.event, INFINITE);
    if (core->clock_.stop) break;
    ClockRecord r;
    zep::CriticalSectionLock lock(core->managerLock_);
    if (core->manager_ && SUCCEEDED(core->manager_->GetClockRecord(&r)))
      Bridge().ClockUpdate(core->h_, r.time, Corrected(r), r.rate, r.nominalRate);
  }
  CoUninitialize();
  return 0;
}

DWORD WINAPI CBrevanoCoreMain::PollThread(LPVOID self) {
  auto core = static_cast<CBrevanoCoreMain*>(self);
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  while (true) {
    // The 10 ms timeout sets the normal pace of input servicing; StopWorker signals the event to
    // end the wait early.
    WaitForSingleObject(core->poll_.event, 10);
    if (core->poll_.stop) break;
    // Keeps ServiceInput apart from the methods that open, close or count input ports, which take
    // the same lock.
    zep::CriticalSectionLock lock(core->lock_);
    Bridge().ServiceInput(core->q2_);
  }
  CoUninitialize();
  return 0;
}

// ---- IEngineCore ----

STDMETHODIMP CBrevanoCoreMain::GetMidiOutCount(INT* count) {
  if (!count) return E_POINTER;
  // The caller lists the devices from here: a port made since the last list is offered.
  media::MidiDevices::Instance().Refresh(true);
  *count = Bridge().OutputDeviceCount();
  return S_OK;
}

// Looks up one device name and returns it in memory from CoTaskMemAlloc, which the caller must
// release with CoTaskMemFree. Unlike the two count methods it does not call Refresh, so asking for
// several names in a row does not itself renumber the devices.
HRESULT CBrevanoCoreMain::Name(bool output, UINT index, LPWSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  const int count = output ? Bridge().OutputDeviceCount() : Bridge().InputDeviceCount();
  std::string text;
  if (index >= static_cast<UINT>(count)) return E_FAIL;
  auto& devices = media::MidiDevices::Instance();
  if (!(output ? devices.OutputName(static_cast<int>(index), &text) : devices.InputName(static_cast<int>(index), &text)))
    return E_FAIL;
  const std::u16string wide = zep::Utf8ToUtf16(text);
  auto copy = static_cast<LPWSTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(char16_t)));
  if (!copy) return E_OUTOFMEMORY;
  std::copy(wide.begin(), wide.end(), copy);
  copy[wide.size()] = 0;
  *name = copy;
  return S_OK;
}

STDMETHODIMP CBrevanoCoreMain::GetMidiOutName(UINT index, LPWSTR* name) { return Name(true, index, name); }

STDMETHODIMP CBrevanoCoreMain::GetMidiInCount(INT* count) {
  if (!count) return E_POINTER;
  media::MidiDevices::Instance().Refresh(false);
  *count = Bridge().InputDeviceCount();
  return S_OK;
}

STDMETHODIMP CBrevanoCoreMain::GetMidiInName(UINT index, LPWSTR* name) { return Name(false, index, name); }
STDMETHODIMP CBrevanoCoreMain::SetMidiOutPortCount(INT count) { return Ok(Bridge().SetOutputPortCount(q1_, count)); }
STDMETHODIMP CBrevanoCoreMain::OpenMidiOut(INT index) { return Ok(Bridge().OpenOutputPort(q1_, index, 0)); }
STDMETHODIMP CBrevanoCoreMain::CloseMidiOut(INT index) { return Ok(Bridge().CloseOutputPort(q1_, index)); }

STDMETHODIMP CBrevanoCoreMain::SetMidiInPortCount(INT count) {
  // PollThread services q2_ under this lock, so the ports cannot change in the middle of a pass.
  // The output port methods work on q1_, which that thread does not touch.
  zep::CriticalSectionLock lock(lock_);
  return Ok(Bridge().SetInputPortCount(q2_, count));
}
STDMETHODIMP CBrevanoCoreMain::OpenMidiIn(INT index) {
  zep::CriticalSectionLock lock(lock_);
  return Ok(Bridge().OpenInputPort(q2_, index, 128));
}
STDMETHODIMP CBrevanoCoreMain::CloseMidiIn(INT index) {
  zep::CriticalSectionLock lock(lock_);
  return Ok(Bridge().CloseInputPort(q2_, index));
}

STDMETHODIMP CBrevanoCoreMain::GetMidiBufferSettings(MidiBufferSettings* s) {
  if (!s) return E_POINTER;
  media::MidiBridge& b = Bridge();
  s->sysExOutSize = b.SysExOutSize(q1_);
  s->sysExInSize = b.SysExInSize(q2_);
  for (int sel = 0; sel < 3; ++sel)
    if (!b.ReadOutputPair(q1_, s->outPair[sel], sel)) return E_FAIL;
  return Ok(b.ReadInputPair(q2_, s->inPair, 3));
}

STDMETHODIMP CBrevanoCoreMain::SetMidiBufferSettings(const MidiBufferSettings* s) {
  if (!s) return E_POINTER;
  media::MidiBridge& b = Bridge();
  // Every setting is attempted even after one fails.
  bool ok = b.SetSysExOutSize(q1_, s->sysExOutSize) != 0;
  // The &= operator evaluates its right side even when ok is already false, which && would not do.
  // Settings made before or after a failed one are not rolled back when E_FAIL is returned.
  ok &= b.SetSysExInSize(q2_, s->sysExInSize) != 0;
  for (int sel = 0; sel < 3; ++sel) ok &= b.WriteOutputPair(q1_, s->outPair[sel], sel) != 0;
  ok &= b.WriteInputPair(q2_, s->inPair, 3) != 0;
  return ok ? S_OK : E_FAIL;
}

STDMETHODIMP CBrevanoCoreMain::SetSysExOutput(INT bufferSize, INT interval) {
  const bool a = Bridge().SetSysExOutSize(q1_, bufferSize) != 0;
  const bool b = Bridge().SetSysExInterval(q1_, interval) != 0;
  return a && b ? S_OK : E_FAIL;
}

STDMETHODIMP CBrevanoCoreMain::SetSysExInputBuffer(INT bufferSize) { return Ok(Bridge().SetSysExInSize(q2_, bufferSize)); }
STDMETHODIMP CBrevanoCoreMain::SetTimebase(INT tpq) { return Ok(Bridge().SetTimebase(h_, tpq)); }
STDMETHODIMP CBrevanoCoreMain::SetClientParameter(INT id, INT value) {
  // Both numbers are cut to 16 bits: a value of 70000 would arrive as 4464.
  return Ok(Bridge().SetClientParameter(h_, static_cast<int16_t>(id), static_cast<int16_t>(value)));
}
STDMETHODIMP CBrevanoCoreMain::ResetClient() { return Ok(Bridge().ResetClient(h_)); }

STDMETHODIMP CBrevanoCoreMain::GetTransportState(INT* state) {
  if (!state) return E_POINTER;
  return Ok(Bridge().GetTransportState(h_, state));
}

// A start given from the audio device's own buffer (its host call) takes that buffer's time and
// the clock record the buffer keeps without the stream lock (the device manager knows its
// cycle's thread), and the bridge takes the command without waiting for its lock.
STDMETHODIMP CBrevanoCoreMain::TransportCommand(INT mode, INT value) {
  // For modes other than 1 and 2 this value goes to the bridge unchanged; for those two it is
  // replaced by a start time in milliseconds.
  uint32_t time = static_cast<uint32_t>(value);
  if (mode == 1 || mode == 2) {
    INT bufferTime = 0, latency = 0;
    ClockRecord r{};
    // In clock mode 1 the start time is the buffer's time plus the latency, converted from
    // samples: 441 at 44100 Hz is 10 ms, so a buffer time of 5000 gives 5010 and the value
    // argument is not used. A nominal rate of zero takes the other branch, since it is the
    // divisor.
    if (clockMode_ == 1 && manager_ && SUCCEEDED(manager_->GetInfo(3, &bufferTime, &latency)) &&
        SUCCEEDED(manager_->GetClockRecord(&r)) && r.nominalRate)
      time = static_cast<uint32_t>(static_cast<int64_t>(latency) * 1000 / r.nominalRate) + static_cast<uint32_t>(bufferTime);
    else
      time = zep::rt::MonotonicMs() + static_cast<uint32_t>(value / 10000);
  }
  if (manager_ && manager_->OnCycleThread()) return Ok(Bridge().HandOverStart(h_, mode, time));
  return Ok(Bridge().TransportCommand(h_, mode, time));
}

// The record works in both directions: its fields go to the bridge with the request, then tick and
// time are written back and kind is kept. If the bridge refuses, the record stays unchanged.
HRESULT CBrevanoCoreMain::Position(int selector, PositionRecord* p) {
  if (!p) return E_POINTER;
  media::BridgePosition b = ToBridge(*p);
  if (!Bridge().GetPosition(h_, &b, selector)) return E_FAIL;
  FromBridge(b, p);
  return S_OK;
}

STDMETHODIMP CBrevanoCoreMain::GetPosition0(PositionRecord* p) { return Position(0, p); }
STDMETHODIMP CBrevanoCoreMain::GetPosition1(PositionRecord* p) { return Position(1, p); }
STDMETHODIMP CBrevanoCoreMain::GetPosition2(PositionRecord* p) { return Position(2, p); }

STDMETHODIMP CBrevanoCoreMain::SetPosition(const PositionRecord* p) {
  if (!p) return E_POINTER;
  const media::BridgePosition b = ToBridge(*p);
  return Ok(Bridge().SetPosition(h_, &b, 0));
}

STDMETHODIMP CBrevanoCoreMain::GetTempo(INT* tempo) {
  if (!tempo) return E_POINTER;
  *tempo = Bridge().GetTempo(h_);
  return S_OK;
}

STDMETHODIMP CBrevanoCoreMain::SetTempo(INT tempo) { return Ok(Bridge().SetTempo(h_, tempo)); }

STDMETHODIMP CBrevanoCoreMain::SetClockMode(INT mode) {
  if (mode != clockMode_) {
    if (!manager_) {
      // Clock mode 1 runs on the audio device's clock records, so it is refused without a manager;
      // other modes go on to the bridge.
      if (mode == 1) return E_FAIL;
    } else if (mode == 1) {
      ClockRecord r{};
      manager_->GetClockRecord(&r);
      // The bridge gets a clock record before the event is attached, so it has a starting point
      // when the updates from ClockThread begin.
      Bridge().ClockHandover(h_, r.time, Corrected(r), r.rate, r.nominalRate, 50);
      manager_->SetClockEvent(clock_.event);
    } else {
      manager_->SetClockEvent(nullptr);
    }
  }
  if (!Bridge().SetClockMode(h_, mode)) return E_FAIL;
  // Stored only once the bridge has accepted the mode, because TransportCommand chooses its time
  // source by this field.
  clockMode_ = mode;
  return S_OK;
}

STDMETHODIMP CBrevanoCoreMain::SetSyncSettings(const SyncSettings* s) {
  if (!s) return E_POINTER;
  media::MidiBridge& b = Bridge();
  // Words 0, 2, 4 and 5 go to the client, word 1 to the input side and word 3 to the output side.
  // Each call is made even after a failure, so E_FAIL can leave some settings changed.
  bool ok = b.SetSyncMode(h_, s->words[0]) != 0;
  ok &= b.SetSyncInput(q2_, s->words[1]) != 0;
  ok &= b.SetClockOutput(h_, s->words[2]) != 0;
  ok &= b.SetSyncOutput(q1_, s->words[3]) != 0;
  ok &= b.SetTimeCode(h_, s->words[4], s->words[5], 1) != 0;
  return ok ? S_OK : E_FAIL;
}

STDMETHODIMP CBrevanoCoreMain::GetThruSettings(void* record) { return Ok(Bridge().GetThru(q1_, record)); }
STDMETHODIMP CBrevanoCoreMain::SetThruSettings(const void* record) { return Ok(Bridge().SetThru(q1_, record)); }
STDMETHODIMP CBrevanoCoreMain::GetNextInputEvent(MidiEventRecord* r) { return Ok(Bridge().PeekInput(q2_, r)); }
STDMETHODIMP CBrevanoCoreMain::RemoveInputEvent() { return Ok(Bridge().RemoveInput(q2_)); }
STDMETHODIMP CBrevanoCoreMain::QueueLongEvent(MidiEventRecord* r) { return Ok(Bridge().QueueLong(q1_, r)); }
STDMETHODIMP CBrevanoCoreMain::QueueShortEvent(MidiEventRecord* r) { return Ok(Bridge().QueueShort(q1_, r)); }
// Differs from PrepareOutputAlt only in the last argument, 0 here and 1 there.
STDMETHODIMP CBrevanoCoreMain::PrepareOutput() { return Ok(Bridge().PrepareOutput(q1_, 0)); }
STDMETHODIMP CBrevanoCoreMain::SendLongEvent(MidiEventRecord* r) { return Ok(Bridge().SendLong(q1_, r)); }
STDMETHODIMP CBrevanoCoreMain::SendShortEvent(MidiEventRecord* r) { return Ok(Bridge().SendShort(q1_, r)); }
STDMETHODIMP CBrevanoCoreMain::PrepareOutputAlt() { return Ok(Bridge().PrepareOutput(q1_, 1)); }
STDMETHODIMP CBrevanoCoreMain::SetPortTable(INT count, const void* entries) { return Ok(Bridge().SetTrackTable(q1_, count, entries)); }
STDMETHODIMP CBrevanoCoreMain::SetClickState(INT index, INT state) { return Ok(Bridge().SetClickState(q1_, index, state)); }
STDMETHODIMP CBrevanoCoreMain::SetOutputOption(INT a, INT b) { return Ok(Bridge().SetOutputOption(q1_, a, b)); }
STDMETHODIMP CBrevanoCoreMain::SetMasterTranspose(INT semitones) { return Ok(Bridge().SetMasterTranspose(q1_, semitones)); }

// ---- IEngineSync ----

STDMETHODIMP CBrevanoCoreMain::SetInputPortOption(INT reserved, INT port, INT value) {
  // A non-zero first argument is refused before the bridge is called.
  if (reserved != 0) return E_FAIL;
  return Ok(Bridge().SetInputPortOption(q2_, port, value));
}

// ---- IEngineLink: every method needs the device manager ----

#define ZEP_LINK(call) return manager_ ? manager_->call : E_FAIL
// ZEP_LINK contains the return statement, so the manager's own HRESULT reaches the caller
// unchanged. When manager_ is null the method returns E_FAIL and writes none of its output
// arguments. These calls do not enter managerLock_, so they must not overlap the destructor, which
// resets manager_.
STDMETHODIMP CBrevanoCoreMain::EnumerateDevices(INT kind, INT* count) { ZEP_LINK(EnumerateDevices(kind, count)); }
STDMETHODIMP CBrevanoCoreMain::GetDeviceName(INT kind, INT index, char* buffer, INT size, INT* needed) {
  ZEP_LINK(GetDeviceName(kind, index, buffer, size, needed));
}
STDMETHODIMP CBrevanoCoreMain::GetDeviceFormats(HWND window, INT kind, INT index, INT channels, void* out) {
  ZEP_LINK(GetDeviceFormats(window, kind, index, channels, out));
}
STDMETHODIMP CBrevanoCoreMain::SelectDevice(INT kind, INT index, INT channels) { ZEP_LINK(SelectDevice(kind, index, channels)); }
STDMETHODIMP CBrevanoCoreMain::SetMode(INT mode, INT format) { ZEP_LINK(SetMode(mode, format)); }
STDMETHODIMP CBrevanoCoreMain::DeviceCommand(INT mode, INT command, INT_PTR a, INT_PTR b) { ZEP_LINK(DeviceCommand(mode, command, a, b)); }
STDMETHODIMP CBrevanoCoreMain::SetCallback(IUnknown* host) { ZEP_LINK(SetCallback(host)); }
STDMETHODIMP CBrevanoCoreMain::ReleaseCallback() { ZEP_LINK(ReleaseCallback()); }
STDMETHODIMP CBrevanoCoreMain::SetSampleRate(INT hz) { ZEP_LINK(SetSampleRate(hz)); }
STDMETHODIMP CBrevanoCoreMain::GetChannelCounts(INT* in, INT* out) { ZEP_LINK(GetChannelCounts(in, out)); }
STDMETHODIMP CBrevanoCoreMain::GetChannelInfo(INT isInput, INT index, ChannelInfo* info, INT size, INT* needed) {
  ZEP_LINK(GetChannelInfo(isInput, index, info, size, needed));
}
STDMETHODIMP CBrevanoCoreMain::GetChannelFormat(INT index, INT out[2]) { ZEP_LINK(GetChannelFormat(index, out)); }
STDMETHODIMP CBrevanoCoreMain::Open(INT out[3]) { ZEP_LINK(Open(out)); }
STDMETHODIMP CBrevanoCoreMain::Close() { ZEP_LINK(Close()); }
STDMETHODIMP CBrevanoCoreMain::Start() { ZEP_LINK(Start()); }
STDMETHODIMP CBrevanoCoreMain::Stop() { ZEP_LINK(Stop()); }
STDMETHODIMP CBrevanoCoreMain::SetInputMonitor(void* record) { ZEP_LINK(SetInputMonitor(record)); }
STDMETHODIMP CBrevanoCoreMain::GetInfo(INT kind, INT* a, INT* b) { ZEP_LINK(GetInfo(kind, a, b)); }
STDMETHODIMP CBrevanoCoreMain::OnDeviceChange(INT event, const void* header, INT* result) {
  ZEP_LINK(OnDeviceChange(event, header, result));
}
STDMETHODIMP CBrevanoCoreMain::SetClockInterval(INT ms) { ZEP_LINK(SetClockInterval(ms)); }
STDMETHODIMP CBrevanoCoreMain::GetClockInterval(INT* ms) { ZEP_LINK(GetClockInterval(ms)); }
// Reaches the same manager call by which SetClockMode attaches and detaches clock_.event, the
// event that wakes ClockThread.
STDMETHODIMP CBrevanoCoreMain::SetClockEvent(HANDLE event) { ZEP_LINK(SetClockEvent(event)); }
STDMETHODIMP CBrevanoCoreMain::GetClockRecord(ClockRecord* record) { ZEP_LINK(GetClockRecord(record)); }
STDMETHODIMP CBrevanoCoreMain::EnumerateEffects(INT* count) { ZEP_LINK(EnumerateEffects(count)); }
STDMETHODIMP CBrevanoCoreMain::GetEffectInfo(INT index, void* out, INT size, INT* needed) {
  ZEP_LINK(GetEffectInfo(index, out, size, needed));
}
STDMETHODIMP CBrevanoCoreMain::FreeEffects() { ZEP_LINK(FreeEffects()); }
#undef ZEP_LINK

}  // namespace engine
