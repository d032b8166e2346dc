/*
 * Runs the host-facing audio control: it dispatches listing, selection and format queries to the
 * driver, wave or kernel-streaming code, and carries one stream through closed, open and running.
 * Mode and rate selections are copied by CommonOpen, which also prepares the clock and the meters
 * and lets the chosen family open. While the stream runs, a cycle calls the host through CallHost
 * and ends in Bookkeeping, which feeds the clock and gathers load and dropouts. streamLock_ guards
 * these against status queries from other threads, and the cycle only tries that lock. A callback
 * must be set before Open can succeed.
 */
#include "engine/AudioDeviceManager.h"

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "engine/Conversion.h"
#include "engine/KsAudioDevice.h"
#include "platform/rt/Clock.h"
#include "platform/win32/Profile.h"

namespace engine {
namespace {

// Time-stamp ticks per millisecond, measured once per process: twice, note the millisecond
// time and the stamp and wait out 100 ms; the second round gives the figure. The first device
// manager starts the measurement on a thread of its own, so that the program's start goes on
// meanwhile; the first stream to open takes the figure, waiting for the rest of it if need be.
std::shared_future<DWORD> TicksPerMsCalibration() {
  static const std::shared_future<DWORD> ticks = std::async(std::launch::async, [] {
    DWORD result = 1;
    for (int round = 0; round < 2; ++round) {
      const DWORD t0 = zep::rt::MonotonicMs();
      const uint64_t s0 = zep::rt::CycleStamp();
      // The stamp keeps its rate while the thread sleeps: only the last millisecond is waited out.
      std::this_thread::sleep_for(std::chrono::milliseconds(99));
      DWORD t = t0;
      while ((t = zep::rt::MonotonicMs()) - t0 < 100) {
      }
      result = static_cast<DWORD>((zep::rt::CycleStamp() - s0) / (t - t0));
    }
    return result ? result : 1;
  }).share();
  return ticks;
}

constexpr const char kIniFile[] = "merluneaudio.ini";

// Cuts the name to fit and ends it with a zero, so size must be at least 1: a 10-character name in
// an 8-byte buffer keeps 7 characters.
void CopyName(const std::string& name, char* buffer, INT size) {
  const size_t n = name.size() < static_cast<size_t>(size - 1) ? name.size() : static_cast<size_t>(size - 1);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
}

}  // namespace

int RateIndexOf(int hz) {
  for (int i = 0; i < 5; ++i)
    if (kRates[i].hz == hz) return i;
  return -1;
}

EngineIniKeys ReadIniKeys() {
  EngineIniKeys k;
  k.show = static_cast<int>(GetPrivateProfileIntA("debug", "show", 0, kIniFile));
  k.change = static_cast<int>(GetPrivateProfileIntA("debug", "change", 0, kIniFile));
  k.syncInput = static_cast<int>(GetPrivateProfileIntA("sync", "input", 0, kIniFile));
  return k;
}

int ReadShowKey() { return static_cast<int>(GetPrivateProfileIntA("debug", "show", 0, kIniFile)); }

AudioDeviceManager::AudioDeviceManager(HINSTANCE) {
  InitializeCriticalSection(&streamLock_);
  InitializeCriticalSection(&driverLock_);
  // Starts the measurement without waiting. The function's static future keeps the shared state,
  // so dropping the returned copy does not block.
  TicksPerMsCalibration();
  ks_ = std::make_unique<KsAudioDevice>(this);
}

// The order matters: closing the stream still needs the driver, ks_ and callback_, and the driver
// is unloaded under driverLock_, so the locks go last.
AudioDeviceManager::~AudioDeviceManager() {
  CloseOrStop();
  EnterCriticalSection(&driverLock_);
  holdCount_ = 0;
  UnloadDriver();
  LeaveCriticalSection(&driverLock_);
  ks_.reset();
  delete registry_;
  if (callback_) callback_->Release();
  UnregisterCallbackManager(this);
  DeleteCriticalSection(&driverLock_);
  DeleteCriticalSection(&streamLock_);
}

// ---- lists and selections ----

HRESULT AudioDeviceManager::EnumerateDevices(INT kind, INT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  switch (kind) {
    case ENGINE_KIND_ASIO: return EnumerateAsio(count);
    case ENGINE_KIND_WAVE_IN: return EnumerateWave(false, count);
    case ENGINE_KIND_WAVE_OUT:
    case ENGINE_KIND_WAVE_OUT2: return EnumerateWave(true, count);
    case ENGINE_KIND_KS_IN: return ks_->EnumerateDevices(false, count);
    case ENGINE_KIND_KS_OUT: return ks_->EnumerateDevices(true, count);
    default: return E_INVALIDARG;
  }
}

// A null buffer asks for the size alone. For driver and wave kinds, needed counts the whole name
// and its terminating zero, even when the copy is cut.
HRESULT AudioDeviceManager::GetDeviceName(INT kind, INT index, char* buffer, INT size, INT* needed) {
  if (buffer && size <= 0) return E_INVALIDARG;
  const DeviceRecord* r = nullptr;
  switch (kind) {
    case ENGINE_KIND_ASIO: r = AsioRecord(index); break;
    case ENGINE_KIND_WAVE_IN: r = WaveRecord(false, index); break;
    case ENGINE_KIND_WAVE_OUT:
    case ENGINE_KIND_WAVE_OUT2: r = WaveRecord(true, index); break;
    case ENGINE_KIND_KS_IN: return ks_->GetDeviceName(false, index, buffer, size, needed);
    case ENGINE_KIND_KS_OUT: return ks_->GetDeviceName(true, index, buffer, size, needed);
    default: return E_INVALIDARG;
  }
  if (!r) return E_INVALIDARG;
  if (buffer) CopyName(r->name, buffer, size);
  if (needed) *needed = static_cast<INT>(r->name.size()) + 1;
  return S_OK;
}

// out must have room for seven DWORDs for a driver and four for a wave device. A driver is
// acquired for the probe only while no stream is open; with one open, a query for any driver but
// the streaming one returns S_FALSE, which FAILED does not catch, and leaves out unwritten.
HRESULT AudioDeviceManager::GetDeviceFormats(HWND window, INT kind, INT index, INT channels, void* out) {
  if (!out) return E_POINTER;
  if (kind != ENGINE_KIND_ASIO) ReleaseIfIdle();
  switch (kind) {
    case ENGINE_KIND_ASIO: {
      DeviceRecord* r = AsioRecord(index);
      if (runState_ != 0) {
        if (openMode_ != ENGINE_MODE_ASIO || index != openDriver_ || !r) return S_FALSE;
        const HRESULT hr = ProbeAsio(r);
        if (FAILED(hr)) return hr;
      } else {
        if (!r) return E_INVALIDARG;
        const HWND driverWindow = CallbackWindow(window);
        HRESULT hr = AcquireDriver(r, driverWindow);
        if (FAILED(hr)) return hr;
        hr = ProbeAsio(r);
        // Decided before ReleaseDriver, so that the release can act on it; only a successful probe
        // without a window asks to keep the driver.
        KeepProbedDriver(SUCCEEDED(hr) && !driverWindow);
        ReleaseDriver();
        if (FAILED(hr)) return hr;
      }
      std::memcpy(out, r->words, 7 * sizeof(DWORD));
      return S_OK;
    }
    case ENGINE_KIND_WAVE_IN:
    case ENGINE_KIND_WAVE_OUT:
    case ENGINE_KIND_WAVE_OUT2: {
      if (channels != 1 && channels != 2) return E_INVALIDARG;
      const bool output = kind != ENGINE_KIND_WAVE_IN;
      DeviceRecord* r = WaveRecord(output, index);
      if (!r) return E_INVALIDARG;
      if (!(r->flags & kRecordProbed)) {
        const HRESULT hr = ProbeWave(output, r);
        if (FAILED(hr)) return hr;
      }
      std::memcpy(out, r->words + (channels == 1 ? 0 : 4), 4 * sizeof(DWORD));
      return S_OK;
    }
    case ENGINE_KIND_KS_IN: return ks_->GetDeviceFormats(false, index, channels, static_cast<DWORD*>(out));
    case ENGINE_KIND_KS_OUT: return ks_->GetDeviceFormats(true, index, channels, static_cast<DWORD*>(out));
    default: return E_INVALIDARG;
  }
}

HRESULT AudioDeviceManager::SelectDevice(INT kind, INT index, INT channels) {
  switch (kind) {
    case ENGINE_KIND_ASIO: return SelectAsioDriver(index);
    case ENGINE_KIND_WAVE_IN: return SelectWaveDevice(false, index, channels);
    case ENGINE_KIND_WAVE_OUT:
    case ENGINE_KIND_WAVE_OUT2: return SelectWaveDevice(true, index, channels);
    case ENGINE_KIND_KS_IN: return ks_->SelectDevice(false, index, channels);
    case ENGINE_KIND_KS_OUT: return ks_->SelectDevice(true, index, channels);
    default: return E_INVALIDARG;
  }
}

// mode_ changes last, so a refused mode or format leaves the earlier mode in force. An open stream
// keeps the openMode_ copied when it opened.
HRESULT AudioDeviceManager::SetMode(INT mode, INT format) {
  if (mode != ENGINE_MODE_ASIO) ReleaseIfIdle();
  switch (mode) {
    case ENGINE_MODE_WAVE:
      if (format < 0 || format > 3) return E_INVALIDARG;
      if (WaveRateMask(format) == 0) return E_FAIL;
      formatIndex_ = format;
      hostIn_ = waveInDevice_ < 0 ? 0 : 2;
      hostOut_ = 2;
      break;
    case ENGINE_MODE_KS: {
      if (format < 0 || format > 3) return E_INVALIDARG;
      const HRESULT hr = ks_->SetFormat(format);
      if (FAILED(hr)) return hr;
      break;
    }
    case ENGINE_MODE_ASIO: {
      const DeviceRecord* r = AsioRecord(asioDriver_);
      if (!r || asioRateBits_ == 0) return E_FAIL;
      // The host sees an even number of channels: a driver with 5 inputs is shown as 6, one with 4
      // stays at 4. GetChannelInfo reports the added one with state 2.
      hostIn_ = static_cast<int>((r->words[0] + 1) & ~1u);
      hostOut_ = static_cast<int>((r->words[1] + 1) & ~1u);
      break;
    }
    default: return E_INVALIDARG;
  }
  mode_ = mode;
  return S_OK;
}

HRESULT AudioDeviceManager::DeviceCommand(INT mode, INT command, INT_PTR a, INT_PTR b) {
  switch (mode) {
    case ENGINE_MODE_ASIO: return AsioCommand(command, a, b);
    case ENGINE_MODE_WAVE: {
      auto record = reinterpret_cast<DWORD*>(a);
      if (command == 0) {
        if (!record) return E_POINTER;
        std::memcpy(record, waveSettings_, sizeof waveSettings_);
        return S_OK;
      }
      if (command != 1) return E_NOTIMPL;
      if (!record) return E_POINTER;
      // Checked before anything is stored, so a refused record changes nothing. Words 0 to 3 are
      // each skipped when zero; words 4 to 7 are taken together, and only if word 4 is nonzero. A
      // record of {0, 256} followed by zeros changes just the second setting, from its initial 128
      // to 256.
      if (record[4] != 0 && (record[5] == 0 || record[7] > 1)) return E_INVALIDARG;
      for (int i = 0; i < 4; ++i)
        if (record[i] != 0) waveSettings_[i] = record[i];
      if (record[4] != 0)
        for (int i = 4; i < 8; ++i) waveSettings_[i] = record[i];
      return S_OK;
    }
    case ENGINE_MODE_KS: return ks_->DeviceCommand(command, a, b);
    default: return E_INVALIDARG;
  }
}

// Takes one callback at a time; a second needs ReleaseCallback first. The reference from
// QueryInterface is held until then or until the destructor, and is given back here when the host
// yields no main window.
HRESULT AudioDeviceManager::SetCallback(IUnknown* host) {
  if (callback_) return E_FAIL;
  if (!host) return E_POINTER;
  void* p = nullptr;
  if (FAILED(host->QueryInterface(IID_IEngineCallback, &p)) || !p) return E_FAIL;
  auto cb = static_cast<IEngineCallback*>(p);
  HWND window = nullptr;
  if (FAILED(cb->GetMainWindow(&window)) || !window) {
    cb->Release();
    return E_FAIL;
  }
  callback_ = cb;
  window_ = window;
  return S_OK;
}

HRESULT AudioDeviceManager::ReleaseCallback() {
  if (!callback_) return E_FAIL;
  CloseOrStop();
  callback_->Release();
  callback_ = nullptr;
  window_ = nullptr;
  return S_OK;
}

// Stores an index that CommonOpen turns into rate_. Driver and wave modes test the rate's bit
// against the device's mask, 0x20 for 48000: an empty mask gives E_FAIL, a missing bit
// E_INVALIDARG.
HRESULT AudioDeviceManager::SetSampleRate(INT hz) {
  const int index = RateIndexOf(hz);
  if (index < 0) return E_INVALIDARG;
  if (mode_ == ENGINE_MODE_KS) {
    const HRESULT hr = ks_->SetRate(true, hz);
    if (FAILED(hr)) return hr;
  } else {
    const DWORD bits = mode_ == ENGINE_MODE_ASIO ? asioRateBits_ : WaveRateMask(formatIndex_);
    if (bits == 0) return E_FAIL;
    if (!(bits & kRates[index].bit)) return E_INVALIDARG;
    ks_->SetRate(false, hz);
  }
  rateIndex_ = index;
  return S_OK;
}

HRESULT AudioDeviceManager::GetChannelCounts(INT* in, INT* out) {
  if (!in || !out) return E_POINTER;
  if (mode_ == ENGINE_MODE_KS) return ks_->GetChannelCounts(in, out);
  *in = hostIn_;
  *out = hostOut_;
  return S_OK;
}

HRESULT AudioDeviceManager::GetChannelInfo(INT isInput, INT index, ChannelInfo* info, INT size, INT* needed) {
  if (mode_ == ENGINE_MODE_KS) return ks_->GetChannelInfo(isInput, index, info, size, needed);
  const int count = isInput ? hostIn_ : hostOut_;
  if (index < 0 || index >= count) return E_INVALIDARG;
  if (info && size < kChannelInfoHeader) return E_INVALIDARG;
  int state = 0;
  const DeviceRecord* r = nullptr;
  if (mode_ == ENGINE_MODE_ASIO) {
    r = AsioRecord(asioDriver_);
    if (!r) return E_FAIL;
    const int driverCount = static_cast<int>(r->words[isInput ? 0 : 1]);
    const auto& flags = isInput ? activeIn_ : activeOut_;
    // State 0 is an active channel, 1 an inactive driver channel, 2 a place without a device
    // channel behind it, such as the one added by rounding or the second input of a mono wave
    // device.
    if (index >= driverCount)
      state = 2;
    else
      state = index < static_cast<int>(flags.size()) && flags[index] ? 0 : 1;
  } else {
    r = WaveRecord(!isInput, isInput ? waveInDevice_ : waveOutDevice_);
    if (isInput && index >= waveInChannels_) state = 2;
  }
  WriteChannelInfo(info, size, needed, state, index, count, r ? r->name : std::string());
  return S_OK;
}

void WriteChannelInfo(ChannelInfo* info, INT size, INT* needed, INT state, INT index, INT count,
                      const std::string& name) {
  if (info) {
    info->state = state;
    info->index = index;
    info->channelCount = count;
    // size must be at least kChannelInfoHeader, as GetChannelInfo ensures, since the unsigned room
    // would otherwise wrap to a huge value.
    const size_t room = static_cast<size_t>(size - kChannelInfoHeader);
    const size_t n = name.size() < room ? name.size() : room;
    char* text = info->name;  // runs on past the declared four bytes, into the caller's room
    std::memcpy(text, name.data(), n);
    text[n] = 0;
  }
  if (needed) *needed = static_cast<INT>(name.size()) + kChannelInfoHeader;
}

// Answers for the open stream, so it goes by openMode_, not mode_, and fails while closed. For
// wave input the second figure is the format index, plus 8 for two channels: format 1 in stereo
// gives 9.
HRESULT AudioDeviceManager::GetChannelFormat(INT index, INT out[2]) {
  if (!out) return E_POINTER;
  if (runState_ == 0) return E_FAIL;
  switch (openMode_) {
    case ENGINE_MODE_ASIO:
      if (index < 0 || index >= driverIn_) return E_INVALIDARG;
      out[0] = 0;
      out[1] = inChannels_[index].type;
      return S_OK;
    case ENGINE_MODE_WAVE:
      if (index < 0 || index >= wIn_.channels) return E_INVALIDARG;
      out[0] = 1;
      out[1] = formatIndex_ + (wIn_.channels == 2 ? 8 : 0);
      return S_OK;
    default: return ks_->GetChannelFormat(index, out);
  }
}

// ---- stream life cycle ----

HRESULT AudioDeviceManager::Open(INT out[3]) {
  if (!out) return E_POINTER;
  if (!callback_ || runState_ == 2) return E_FAIL;
  if (runState_ == 1) {
    out[0] = openResult_.inputLatency;
    out[1] = openResult_.outputLatency;
    out[2] = openResult_.bufferFrames;
    return S_OK;
  }
  return CommonOpen(out);
}

// Brings the stream from closed to open. The clock's history is allocated first and freed again if
// the family's open fails, leaving runState_ at 0. openMode_ is fixed here, so a later SetMode
// does not redirect the stream.
HRESULT AudioDeviceManager::CommonOpen(INT out[3]) {
  rate_ = kRates[rateIndex_].hz;
  if (!clock_.Init(static_cast<uint32_t>(rate_))) return E_OUTOFMEMORY;
  ini_ = ReadIniKeys();
  // Measured while streaming from here on.
  if (ticksPerMs_ == 0) ticksPerMs_ = TicksPerMsCalibration().get();
  openMode_ = mode_;
  HRESULT hr;
  switch (openMode_) {
    case ENGINE_MODE_ASIO: hr = asioRateBits_ ? AsioOpen() : E_FAIL; break;
    case ENGINE_MODE_WAVE: hr = WaveOpen(); break;
    default: hr = ks_->Open(&openResult_, ini_.syncInput); break;
  }
  if (FAILED(hr)) {
    clock_.Free();
    return hr;
  }
  {
    frameCounter_ = 0;
    load_ = peakLoad_ = 0;
    busyTicks_ = 0;
    dropouts_ = 0;
    carried_ = {};
    dropoutReported_ = false;
    clockHold_ = 0;
    // Stamp ticks that one buffer lasts, the 100 percent mark for load_: 3000000 ticks per ms and
    // 441 frames at 44100 Hz give 30000000. The 64-bit product avoids overflow, and the floor of 1
    // keeps Bookkeeping's division valid.
    ticksPerBuffer_ = static_cast<uint64_t>(ticksPerMs_) * bufferFrames_ * 1000 / rate_;
    if (ticksPerBuffer_ == 0) ticksPerBuffer_ = 1;
  }
  runState_ = 1;
  out[0] = openResult_.inputLatency;
  out[1] = openResult_.outputLatency;
  out[2] = openResult_.bufferFrames;
  return S_OK;
}

// Works only on an open stream. It sets the starting points from which Bookkeeping measures its
// intervals, so they are written before the family is started.
HRESULT AudioDeviceManager::Start() {
  zep::CriticalSectionLock lock(streamLock_);
  if (runState_ != 1) return E_FAIL;
  const DWORD now = zep::rt::MonotonicMs();
  lastRateTime_ = now;
  lastRateStamp_ = zep::rt::CycleStamp();
  meterStart_ = lastRateStamp_;
  lastShowRead_ = now;
  if (openMode_ == ENGINE_MODE_KS) {
    clock_.SetBase(now);
    lastClockUpdate_ = now;
    runState_ = 2;
    const HRESULT hr = ks_->Start();
    if (FAILED(hr)) runState_ = 1;
    return hr;
  }
  if (openMode_ == ENGINE_MODE_ASIO) {
    // Dated one interval back, so the first driver cycle can already update the clock; kernel
    // streaming waits a full interval for its first update.
    lastClockUpdate_ = now - static_cast<DWORD>(clockInterval_);
    clock_.SetBase(now);
    runState_ = 2;  // before the driver runs, so its first buffer finds the stream running
    if (driver_->Start() != kAsioOk) {
      runState_ = 1;
      return E_FAIL;
    }
    return S_OK;
  }
  const HRESULT hr = WaveStart();
  if (SUCCEEDED(hr)) runState_ = 2;
  return hr;
}

// The family's streams are stopped outside the stream lock: their threads take it in every
// cycle, so waiting for them while holding it would never end.
HRESULT AudioDeviceManager::Stop() {
  if (runState_ == 1) return Close();
  if (runState_ != 2) return E_FAIL;
  switch (openMode_) {
    case ENGINE_MODE_ASIO:
      driver_->Stop();
      DisposeAsio();
      break;
    case ENGINE_MODE_WAVE: WaveCloseStream(); break;
    default: ks_->Stop(); break;
  }
  zep::CriticalSectionLock lock(streamLock_);
  runState_ = 0;
  clock_.Free();
  return S_OK;
}

HRESULT AudioDeviceManager::Close() {
  if (runState_ != 1) return E_FAIL;
  switch (openMode_) {
    case ENGINE_MODE_ASIO:
      // Set before Start, because a driver may call back as soon as it starts; the stream is still
      // in state 1 during this short run.
      silence_ = true;
      driver_->Start();
      driver_->Stop();
      DisposeAsio();
      break;
    case ENGINE_MODE_WAVE: WaveCloseStream(); break;
    default: ks_->Close(); break;
  }
  zep::CriticalSectionLock lock(streamLock_);
  runState_ = 0;
  clock_.Free();
  return S_OK;
}

void AudioDeviceManager::CloseOrStop() {
  if (runState_ == 2)
    Stop();
  else if (runState_ == 1)
    Close();
}

// ---- the buffer cycle's common steps ----

void AudioDeviceManager::SilenceOutputs() {
  for (float* f : floatOut_)
    if (f) std::memset(f, 0, sizeof(float) * bufferFrames_);
}

void AudioDeviceManager::CallHost(DWORD bufferTime, INT inCount, void** raw, float** in, INT outCount) {
  bufferTime_.store(bufferTime, std::memory_order_relaxed);
  hostCallThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  const HRESULT hr = callback_->ProcessBuffer(static_cast<INT>(bufferTime), inCount, raw, in, outCount, floatOut_.data(),
                                              static_cast<INT>(ticksPerMs_), static_cast<INT>(load_));
  // The default id matches no running thread, so OnCycleThread is false again outside the host
  // call.
  hostCallThread_.store(std::thread::id(), std::memory_order_relaxed);
  if (FAILED(hr)) SilenceOutputs();
}

// The cycle never waits for the stream lock. Its dropouts, busy time and load go into a record
// only the cycle's thread touches, folded into the meters whenever the cycle gets the lock; while
// a status query holds it they wait for the next cycle, and the rate and clock measures, which
// look at the time since they last ran, run one buffer later.
void AudioDeviceManager::Bookkeeping(DWORD noteMs, uint64_t stamp, DWORD clockTime, DWORD position, int dropouts,
                                     ClockFeed feed) {
  const bool locked = TryEnterCriticalSection(&streamLock_);
  // The inequality keeps the division below from dividing by zero when the interval is set to 0.
  // 300000000 ticks over 100 ms give 3000000 per ms, and the ticks per buffer are refreshed to
  // match.
  if (locked && noteMs - lastRateTime_ >= static_cast<DWORD>(loadInterval_) && noteMs != lastRateTime_) {
    const DWORD elapsed = noteMs - lastRateTime_;
    ticksPerMs_ = static_cast<DWORD>((stamp - lastRateStamp_) / elapsed);
    if (ticksPerMs_ == 0) ticksPerMs_ = 1;
    ticksPerBuffer_ = static_cast<uint64_t>(ticksPerMs_) * bufferFrames_ * 1000 / rate_;
    if (ticksPerBuffer_ == 0) ticksPerBuffer_ = 1;
    lastRateTime_ = noteMs;
    lastRateStamp_ = stamp;
  }
  if (locked && noteMs - lastClockUpdate_ >= static_cast<DWORD>(clockInterval_)) {
    bool have = true;
    // The wave position is asked for here, and the time is read straight after it so that the two
    // belong together; the other feeds use the caller's values.
    if (feed == ClockFeed::kWaveDevice) {
      have = WavePosition(&position);
      clockTime = zep::rt::MonotonicMs();
    }
    if (have && clock_.Update(clockTime, position)) {
      if (feed == ClockFeed::kDriver) {
        // For a driver stream a fall in the measured rate counts as a dropout, and the window
        // restarts at once.
        if (clock_.IsRateDropped()) {
          ReportDropout();
          clock_.Reanchor();
          ++dropouts;
        }
      } else if (clockHold_ > 0 && --clockHold_ == 0) {
        clock_.Reanchor();
      }
      // Moved only after a successful update, so a failed one is tried again in the next cycle
      // that gets the lock.
      lastClockUpdate_ = noteMs;
    }
  }
  carried_.dropouts += dropouts;
  const uint64_t spent = zep::rt::CycleStamp() - stamp;
  carried_.busyTicks += spent;
  // Percentage of the buffer's duration: 6000000 of 30000000 ticks is 20, and a cycle longer than
  // its buffer exceeds 100.
  load_ = static_cast<DWORD>(spent * 100 / ticksPerBuffer_);
  if (load_ > carried_.peakLoad) carried_.peakLoad = load_;
  if (!locked) return;
  dropouts_ += carried_.dropouts;
  busyTicks_ += carried_.busyTicks;
  if (carried_.peakLoad > peakLoad_) peakLoad_ = carried_.peakLoad;
  carried_ = {};
  LeaveCriticalSection(&streamLock_);
}

// Notifies the host once per stream, as CommonOpen clears the flag, but restarts the clock hold on
// every dropout. From Bookkeeping the notification runs with the stream lock held, from KsCycle
// without it.
void AudioDeviceManager::ReportDropout() {
  if (!dropoutReported_ && callback_) {
    dropoutReported_ = true;
    callback_->Notify(1, 0, 0);
  }
  clockHold_ = 3;
}

void AudioDeviceManager::KsCycle(const void* in, int inChannels, int bytes, void* out, int dropouts) {
  const DWORD noteMs = zep::rt::MonotonicMs();
  const uint64_t stamp = zep::rt::CycleStamp();
  void** raw = nullptr;
  if (in) {
    rawIn_[0][0] = const_cast<void*>(in);
    rawIn_[0][1] = inChannels == 2 ? rawIn_[0][0] : nullptr;
    PcmToFloat(bytes, in, floatIn_.data(), inChannels, bufferFrames_);
    raw = rawIn_[0].data();
  }
  // Advanced before the conversion, so the time given to the host is that of the buffer's end. The
  // same count, paired with the time taken at the start of the cycle, feeds the clock below.
  frameCounter_ += bufferFrames_;
  CallHost(clock_.SamplesToMs(frameCounter_), hostIn_, raw, in ? floatIn_.data() : nullptr, 2);
  FloatToPcm(bytes, floatOut_.data(), out, bufferFrames_);
  if (dropouts) ReportDropout();
  Bookkeeping(noteMs, stamp, noteMs, frameCounter_, dropouts, ClockFeed::kFrames);
}

HRESULT AudioDeviceManager::GetInfo(INT kind, INT* a, INT* b) {
  switch (kind) {
    case 0:
      if (!a) return E_POINTER;
      *a = 512;
      return S_OK;
    case 1:
      // For this kind the pointer itself carries the interval in milliseconds; it is never
      // dereferenced.
      loadInterval_ = static_cast<int>(reinterpret_cast<INT_PTR>(a));
      ks_->SetLoadInterval(loadInterval_);
      return S_OK;
    case 2: {
      if (!a || !b) return E_POINTER;
      // The meter's choice is read again here, never in the buffer cycle: a file read there
      // would make the cycle wait.
      if (ini_.change) {
        const DWORD now = zep::rt::MonotonicMs();
        if (now - lastShowRead_ >= 200) {
          ini_.show = ReadShowKey();
          lastShowRead_ = now;
        }
      }
      zep::CriticalSectionLock lock(streamLock_);
      if (runState_ != 2) {
        *a = *b = 0;
        return S_OK;
      }
      *b = static_cast<INT>(peakLoad_);
      ClockRecord r;
      clock_.GetRecord(&r);
      // show picks the figure for a. Of these choices only the default, the average load since the
      // last such reading, clears the meters: 50000000 busy of 500000000 elapsed ticks gives 10.
      // The others let busy time and peak go on accumulating.
      switch (ini_.show) {
        case 1: *a = static_cast<INT>(peakLoad_); break;
        case 2: *a = static_cast<INT>(ticksPerMs_); break;
        case 3: *a = static_cast<INT>(r.time); break;
        case 4: *a = static_cast<INT>(r.rate); break;
        case 5: *a = r.offset; break;
        case 6: *a = dropouts_; break;
        default: {
          const uint64_t now = zep::rt::CycleStamp();
          const uint64_t elapsed = now - meterStart_;
          *a = elapsed ? static_cast<INT>(busyTicks_ * 100 / elapsed) : 0;
          busyTicks_ = 0;
          peakLoad_ = 0;
          meterStart_ = now;
        }
      }
      return S_OK;
    }
    case 3: {
      if (!a || !b) return E_POINTER;
      if (OnCycleThread()) return CycleTiming(a, b);
      zep::CriticalSectionLock lock(streamLock_);
      return CycleTiming(a, b);
    }
    case 4:
      if (runState_ != 0) return E_FAIL;
      keepDriver_ = a != nullptr;
      return S_OK;
    case 5:
      if (runState_ != 0) return E_FAIL;
      ReleaseIfIdle();
      return S_OK;
    default: return E_NOTIMPL;
  }
}

// Looks for lost devices after a device event and closes the stream when needed. Of the bits set
// here, 0x80000000 means a wave device count changed, 0x1 the stream was closed, 0x4 the selected
// wave device is gone, and 0x8 a wave device was removed while driver mode is selected. ks_ gets
// the same result word to work on. Other events leave the result 0 and change nothing.
HRESULT AudioDeviceManager::OnDeviceChange(INT event, const void* header, INT* result) {
  if (!result) return E_POINTER;
  *result = 0;
  if (event != 7 && (event < 0x8000 || event > 0x8004)) return S_OK;
  waveIn_.rescan = waveOut_.rescan = true;
  ks_->DeviceChange(0, false, false, false, false, result);
  bool removed[2] = {false, false};
  for (int d = 0; d < 2; ++d) {
    const bool output = d == 1;
    const UINT now = output ? waveOutGetNumDevs() : waveInGetNumDevs();
    WaveList& list = List(output);
    if (now != list.systemCount) {
      if (now < list.systemCount) removed[d] = true;
      list.systemCount = now;
      *result |= static_cast<INT>(0x80000000u);
    }
  }
  for (int d = 0; d < 2; ++d) {
    if (!removed[d]) continue;
    const bool output = d == 1;
    // The selection is an index among the records present before the rescan; the rescan only
    // appends and marks records, so the record's place in the whole list stays valid.
    const int selected = output ? waveOutDevice_ : waveInDevice_;
    const WaveList& list = List(output);
    const DeviceRecord* chosen = WaveRecord(output, selected);
    // Kept as a position and not as a pointer, because records appended by the rescan can move the
    // vector's storage.
    const ptrdiff_t place = chosen ? chosen - list.records.data() : -1;
    RescanWave(output);
    const bool selectedGone = place >= 0 && (list.records[size_t(place)].flags & kRecordGone);
    const WaveDirection& dir = output ? wOut_ : wIn_;
    if (runState_ != 0 && openMode_ == ENGINE_MODE_WAVE && dir.handle && selectedGone) {
      CloseOrStop();
      *result |= 0x1;
    }
    if (mode_ == ENGINE_MODE_ASIO) *result |= 0x8;
    if (mode_ == ENGINE_MODE_WAVE && selectedGone) *result |= 0x4;
  }
  ks_->DeviceChange(1, removed[0], removed[1], runState_ != 0 && openMode_ == ENGINE_MODE_KS, mode_ == ENGINE_MODE_KS, result);
  if ((*result & 0x1) && runState_ != 0 && openMode_ == ENGINE_MODE_KS) CloseOrStop();
  struct DeviceHeader {
    DWORD size;
    DWORD deviceType;
  };
  auto h = static_cast<const DeviceHeader*>(header);
  // A changed count ends a stream of any mode; the device-type test applies to the wave and
  // kernel-streaming modes alone. If a step above has already closed the stream, runState_ is 0
  // and this block is skipped.
  if (runState_ != 0 && ((*result & static_cast<INT>(0x80000000u)) ||
                         (openMode_ != ENGINE_MODE_ASIO && (event == 0x8000 || event == 0x8004) && h && h->deviceType == 1))) {
    CloseOrStop();
    *result |= 0x3;
  }
  return S_OK;
}

HRESULT AudioDeviceManager::SetClockInterval(INT ms) {
  clockInterval_ = ms;
  ks_->SetClockInterval(ms);
  return S_OK;
}

HRESULT AudioDeviceManager::GetClockInterval(INT* ms) {
  if (!ms) return E_POINTER;
  *ms = clockInterval_;
  return S_OK;
}

// The clock signals the event after each update that fills a new record and never closes it, so
// the caller keeps the handle valid. Init and Free leave it set, so it serves later streams too.
HRESULT AudioDeviceManager::SetClockEvent(HANDLE event) {
  clock_.SetEvent(event);
  return S_OK;
}

HRESULT AudioDeviceManager::GetClockRecord(ClockRecord* record) {
  if (!record) return E_POINTER;
  if (OnCycleThread()) return CycleClockRecord(record);
  zep::CriticalSectionLock lock(streamLock_);
  return CycleClockRecord(record);
}

// Needs a running stream; the time is the one last stored by CallHost, the latency the one in
// openResult_.
HRESULT AudioDeviceManager::CycleTiming(INT* bufferTime, INT* latency) const {
  if (runState_ != 2) return E_FAIL;
  *bufferTime = static_cast<INT>(bufferTime_.load(std::memory_order_relaxed));
  *latency = openResult_.outputLatency;
  return S_OK;
}

HRESULT AudioDeviceManager::CycleClockRecord(ClockRecord* record) const {
  if (runState_ != 2) return E_FAIL;
  clock_.GetRecord(record);
  return S_OK;
}

}  // namespace engine
