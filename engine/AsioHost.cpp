// The driver family of the device manager: the installed drivers, holding one driver at a
// time, probing, the control panel, active channels, opening the double buffers and the
// driver callbacks that run the buffer cycle.

#include <atomic>
#include <cassert>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/AudioDeviceManager.h"
#include "engine/Conversion.h"
#include "platform/rt/Clock.h"

namespace engine {

// Driver callbacks carry no context: they reach the manager through this module-wide pointer,
// set by the manager that gives the driver its buffers (and the callbacks with them), so that a
// manager made or ended while another streams leaves that stream its callbacks. The driver's
// thread reads it while other threads make and end managers: atomic. A callback uses the manager
// it loaded without keeping it alive: the driver calls back only between its start and its stop,
// and a manager stops its driver and unloads it before it goes (its destructor), so no callback
// is under way or comes later once the manager is unregistered (checked in the debug build).
struct AsioCallbackContext {
  static inline std::atomic<AudioDeviceManager*> manager{nullptr};
  static void Register(AudioDeviceManager* m) { manager.store(m); }
  static void Unregister(AudioDeviceManager* m) {
    // The caller must have stopped and unloaded the driver first, because a callback under way
    // would go on using the manager.
    assert(!m->driver_ && m->runState_.load() == 0 && "a manager goes only once its driver has stopped");
    // Clears the pointer only if it still names this manager; when another one has registered
    // since, its stream keeps its callbacks.
    manager.compare_exchange_strong(m, nullptr);
  }
  // Entry for drivers that pass no time. It asks for the sample position itself; if that fails,
  // the flags stay 0 and AsioCycle falls back to its own frame count and clock.
  static void BufferSwitch(LONG index, BOOL) {
    AudioDeviceManager* m = manager.load();
    if (!m || !m->driver_) return;
    AsioTime time{};
    if (m->driver_->GetSamplePosition(&time.timeInfo.samplePosition, &time.timeInfo.systemTimeNs) == kAsioOk)
      time.timeInfo.flags = kAsioSystemTimeValid | kAsioSamplePositionValid;
    m->AsioCycle(index, &time);
  }
  static AsioTime* BufferSwitchTimeInfo(AsioTime* time, LONG index, BOOL) {
    if (AudioDeviceManager* m = manager.load()) m->AsioCycle(index, time);
    return nullptr;
  }
  static void RateChanged(double) {}
  static LONG Message(LONG selector, LONG value, void*, double*) {
    AudioDeviceManager* m = manager.load();
    return m ? m->AsioMessage(selector, value) : 0;
  }
  static constexpr AsioCallbacks kCallbacks = {BufferSwitch, RateChanged, Message, BufferSwitchTimeInfo};
};

void RegisterCallbackManager(AudioDeviceManager* manager) { AsioCallbackContext::Register(manager); }
void UnregisterCallbackManager(AudioDeviceManager* manager) { AsioCallbackContext::Unregister(manager); }

namespace {
constexpr const char kSettleDriver[] = "MOTU 324";

// Some drivers need half a second between unload and the next load.
void Settle(const DeviceRecord* r) {
  // The wait goes in steps of 100 ms until more than 500 ms have passed. Other drivers, and a null
  // record, do not wait.
  if (!r || r->name != kSettleDriver) return;
  const auto t0 = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - t0 <= std::chrono::milliseconds(500))
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
}  // namespace

// Reads the registry only while the list is not built. Records are added in registry order, so a
// record's index in asioList_ is also its entry number; AcquireDriver and UnloadDriver depend on
// this when they turn a record pointer into a number.
HRESULT AudioDeviceManager::EnumerateAsio(INT* count) {
  if (!asioListBuilt_) {
    if (!registry_) registry_ = new AsioDriverRegistry;
    registry_->Read();
    asioList_.clear();
    for (int i = 0; i < registry_->Count(); ++i) {
      DeviceRecord r;
      r.name = registry_->Find(i)->name;
      r.flags = kRecordAsio;
      asioList_.push_back(r);
    }
    asioListBuilt_ = true;
  }
  *count = static_cast<INT>(asioList_.size());
  return S_OK;
}

DeviceRecord* AudioDeviceManager::AsioRecord(int index) {
  return index >= 0 && index < static_cast<int>(asioList_.size()) ? &asioList_[index] : nullptr;
}

// Takes one hold on the driver of r, which must point into asioList_. While holds exist, only the
// same record and window may join. With none, a driver that is still loaded is used again unless
// the record changed, a reset was requested, or the window changed without probeKept_ being set.
// Each success needs one ReleaseDriver.
HRESULT AudioDeviceManager::AcquireDriver(DeviceRecord* r, HWND window) {
  zep::CriticalSectionLock lock(driverLock_);
  if (holdCount_ > 0) {
    if (r != heldRecord_ || window != heldWindow_) return E_FAIL;
  } else if (r != heldRecord_ || (window != heldWindow_ && !probeKept_) || resetRequest_ || !driver_) {
    UnloadDriver();
    IAsio* d = nullptr;
    if (registry_->Open(static_cast<int>(r - asioList_.data()), &d) != 0 || !d) return E_FAIL;
    driver_ = d;
    // Set before Init, because UnloadDriver finds the registry entry to close through heldRecord_.
    heldRecord_ = r;
    // Cleared before Init, so that a reset requested from here on stays pending.
    resetRequest_ = false;
    if (!driver_->Init(window)) {
      UnloadDriver();
      return E_FAIL;
    }
  }
  heldRecord_ = r;
  heldWindow_ = window;
  probeKept_ = false;
  ++holdCount_;
  return S_OK;
}

// Lets a driver outlive its last hold, so the next AcquireDriver can take it over even with
// another window. That acquire clears the flag again.
void AudioDeviceManager::KeepProbedDriver(bool keep) {
  zep::CriticalSectionLock lock(driverLock_);
  probeKept_ = keep;
}

// The last release unloads the driver unless keepDriver_ or probeKept_ is set; a pending close
// overrides both. A release without a hold does nothing.
void AudioDeviceManager::ReleaseDriver() {
  zep::CriticalSectionLock lock(driverLock_);
  if (holdCount_ > 0 && --holdCount_ == 0) {
    if ((!keepDriver_ && !probeKept_) || closePending_) UnloadDriver();
    closePending_ = false;
  }
}

// While someone holds the driver, the unload is only noted and ReleaseDriver carries it out with
// the last hold.
void AudioDeviceManager::ReleaseIfIdle() {
  zep::CriticalSectionLock lock(driverLock_);
  if (holdCount_ > 0)
    closePending_ = true;
  else
    UnloadDriver();
}

// Called with driverLock_ held. The reference belongs to the registry entry, so the driver is
// given up through Close and driver_ is just cleared.
void AudioDeviceManager::UnloadDriver() {
  if (!driver_) return;
  Settle(heldRecord_);
  if (registry_ && heldRecord_) registry_->Close(static_cast<int>(heldRecord_ - asioList_.data()));
  driver_ = nullptr;
  heldRecord_ = nullptr;
  heldWindow_ = nullptr;
  probeKept_ = false;
}

HRESULT AudioDeviceManager::ReadClockSources(DeviceRecord* r) {
  // The next multiple of 8 above the last known count: 3 sources give room for 8, and 8 give 16.
  LONG room = r->sources.empty() ? 8 : static_cast<LONG>(r->sources.size() / 8 * 8 + 8);
  std::vector<AsioClockSource> table;
  LONG count = 0;
  AsioResult result;
  while (true) {
    table.assign(room, AsioClockSource{});
    count = room;
    result = driver_->GetClockSources(table.data(), &count);
    // A completely filled table may have cut the list short, so it is read again with more room. A
    // driver with 10 sources fills 8, then returns 10 of 16 and ends the loop.
    if (result != kAsioOk || count != room) break;
    room += 8;
  }
  if (result != kAsioOk || count <= 0) {
    // When the driver reports no sources, a single current one stands in, so the list is never
    // empty after this call.
    AsioClockSource internal{};
    internal.channel = -1;
    internal.isCurrent = TRUE;
    std::strcpy(internal.name, "Internal");
    r->sources.assign(1, internal);
  } else {
    table.resize(count);
    r->sources = table;
  }
  return S_OK;
}

// Fills the record from the loaded driver, so the caller must hold it through AcquireDriver. The
// words are: 0 and 1 the input and output channels, 2 and 3 the latencies, 4 the preferred buffer
// size, 5 the bits of the supported rates, 6 whether input monitoring is offered.
HRESULT AudioDeviceManager::ProbeAsio(DeviceRecord* r) {
  LONG in = 0, out = 0, min = 0, max = 0, pref = 0, gran = 0, inLat = 0, outLat = 0;
  if (driver_->GetChannels(&in, &out) != kAsioOk || driver_->GetBufferSize(&min, &max, &pref, &gran) != kAsioOk ||
      driver_->GetLatencies(&inLat, &outLat) != kAsioOk) {
    r->flags &= ~kRecordProbed;
    return E_FAIL;
  }
  r->words[0] = static_cast<DWORD>(in);
  r->words[1] = static_cast<DWORD>(out);
  r->words[4] = static_cast<DWORD>(pref);
  // A latency of 0 counts as not given: with a preferred size of 256 frames, input then gets 256
  // and output 512.
  r->words[2] = static_cast<DWORD>(inLat ? inLat : pref);
  r->words[3] = static_cast<DWORD>(outLat ? outLat : 2 * pref);
  DWORD bits = 0;
  for (const RateEntry& e : kRates)
    if (driver_->CanSampleRate(e.hz) == kAsioOk) bits |= e.bit;
  r->words[5] = bits;
  // Future answers success with a code of its own, not with kAsioOk.
  r->words[6] = driver_->Future(kAsioCanInputMonitor, nullptr) == kAsioFutureOk ? 1 : 0;
  ReadClockSources(r);
  r->flags |= kRecordProbed;
  return S_OK;
}

// Makes a probed driver the choice for the next AsioOpen, with the first two channels of each
// direction active. A stream already open is not touched, because it goes by openDriver_.
HRESULT AudioDeviceManager::SelectAsioDriver(int index) {
  DeviceRecord* r = AsioRecord(index);
  if (!r || !(r->flags & kRecordProbed)) return E_INVALIDARG;
  if (r->words[5] == 0) return E_FAIL;
  activeIn_.assign(r->words[0], 0);
  activeOut_.assign(r->words[1], 0);
  activeInCount_ = activeOutCount_ = 0;
  for (int k = 0; k < 2; ++k) {
    if (k < static_cast<int>(activeIn_.size())) activeIn_[k] = 1, ++activeInCount_;
    if (k < static_cast<int>(activeOut_.size())) activeOut_[k] = 1, ++activeOutCount_;
  }
  asioDriver_ = index;
  asioRateBits_ = r->words[5];
  if (mode_ == ENGINE_MODE_ASIO) {
    // The host sees an even number of channels: 5 driver channels become 6. The added one has no
    // driver channel behind it, and its pointers stay null.
    hostIn_ = static_cast<int>((r->words[0] + 1) & ~1u);
    hostOut_ = static_cast<int>((r->words[1] + 1) & ~1u);
  }
  // With -1, CreateAsioBuffers leaves the driver's clock source as it is.
  asioClockSource_ = -1;
  return S_OK;
}

HRESULT AudioDeviceManager::SetActiveChannels(const ActiveChannelMask* mask) {
  if (!mask) return E_POINTER;
  const DeviceRecord* r = AsioRecord(asioDriver_);
  if (!r) return E_FAIL;
  // The masks are applied to copies, so an error in either direction leaves the active channels
  // unchanged. The new choice takes effect when buffers are next created.
  std::vector<BYTE> in = activeIn_, out = activeOut_;
  struct Dir {
    INT words;
    const DWORD* bits;
    std::vector<BYTE>* flags;
    DWORD channels;
  } dirs[2] = {{mask->inputWords, mask->inputBits, &in, r->words[0]}, {mask->outputWords, mask->outputBits, &out, r->words[1]}};
  for (Dir& d : dirs) {
    // A direction with no words keeps its present channels.
    if (d.words == 0) continue;
    if (!d.bits) return E_POINTER;
    // One bit for each channel, 32 to a word: 40 channels need exactly 2 words, and channel 33 is
    // bit 1 of the second.
    if (d.words != static_cast<INT>((d.channels + 31) / 32)) return E_INVALIDARG;
    d.flags->assign(d.channels, 0);
    for (DWORD k = 0; k < d.channels; ++k) (*d.flags)[k] = (d.bits[k / 32] >> (k % 32)) & 1;
  }
  int inCount = 0, outCount = 0;
  for (BYTE f : in) inCount += f;
  for (BYTE f : out) outCount += f;
  if (inCount + outCount == 0) return E_INVALIDARG;
  activeIn_ = in;
  activeOut_ = out;
  activeInCount_ = inCount;
  activeOutCount_ = outCount;
  return S_OK;
}

HRESULT AudioDeviceManager::AsioCommand(INT command, INT_PTR a, INT_PTR b) {
  switch (command) {
    case 0: {  // control panel
      auto panelResult = [](AsioResult r) { return r == kAsioOk ? S_OK : r == kAsioNotPresent ? E_UNEXPECTED : E_FAIL; };
      // While a stream runs, only its own driver can show its panel, through the hold the stream
      // already has; a request for another one returns S_FALSE.
      if (runState_ != 0)
        return openMode_ == ENGINE_MODE_ASIO && a == openDriver_ ? panelResult(driver_->ControlPanel()) : S_FALSE;
      DeviceRecord* r = AsioRecord(static_cast<int>(a));
      if (!r) return E_INVALIDARG;
      Settle(r);
      HRESULT hr = AcquireDriver(r, CallbackWindow(reinterpret_cast<HWND>(b)));
      if (FAILED(hr)) return hr;
      hr = ProbeAsio(r);
      if (SUCCEEDED(hr) && r->words[0] + r->words[1] > 0) {
        // The panel is shown with buffers for one channel in place: output 0, or input 0 if there
        // are no outputs. buffersCreated_ stays false, so AsioCycle ignores buffer switches
        // meanwhile.
        AsioBufferInfo one{r->words[1] == 0, 0, {}};
        RegisterCallbackManager(this);
        if (driver_->CreateBuffers(&one, 1, static_cast<LONG>(r->words[4]), &AsioCallbackContext::kCallbacks) != kAsioOk) {
          hr = E_FAIL;
        } else {
          hr = panelResult(driver_->ControlPanel());
          driver_->DisposeBuffers();
        }
      }
      ReleaseDriver();
      return hr;
    }
    case 1: return SetActiveChannels(reinterpret_cast<const ActiveChannelMask*>(a));
    case 2:
    case 3:
    case 4: {
      if (!b) return E_POINTER;
      const DeviceRecord* r = AsioRecord(static_cast<int>(a));
      if (!r || !(r->flags & kRecordProbed)) return E_INVALIDARG;
      if (command == 2) {
        *reinterpret_cast<INT*>(b) = static_cast<INT>(r->sources.size());
      } else if (command == 4) {
        // Stays 0 if no source is marked current.
        INT current = 0;
        for (size_t i = 0; i < r->sources.size(); ++i)
          if (r->sources[i].isCurrent) current = static_cast<INT>(i);
        *reinterpret_cast<INT*>(b) = current;
      } else {
        auto req = reinterpret_cast<ClockSourceNameRequest*>(b);
        if (req->index < 0 || req->index >= static_cast<INT>(r->sources.size())) return E_INVALIDARG;
        const char* name = r->sources[req->index].name;
        const INT length = static_cast<INT>(strnlen(name, sizeof r->sources[0].name));
        // Without a buffer the call only reports the size needed, zero included: "Internal" gives
        // 9. With a buffer of 5 bytes the name is cut to "Inte" and its zero.
        if (!req->buffer) {
          req->size = length + 1;
        } else {
          if (req->size <= 0) return E_INVALIDARG;
          const INT n = length < req->size - 1 ? length : req->size - 1;
          std::memcpy(req->buffer, name, n);
          req->buffer[n] = 0;
        }
      }
      return S_OK;
    }
    case 5: {
      const DeviceRecord* r = AsioRecord(asioDriver_);
      if (!r || !(r->flags & kRecordProbed)) return E_FAIL;
      if (a < 0 || a >= static_cast<INT_PTR>(r->sources.size())) return E_INVALIDARG;
      // Only stores the choice; the driver is switched in CreateAsioBuffers.
      asioClockSource_ = static_cast<int>(a);
      return S_OK;
    }
    default: return E_NOTIMPL;
  }
}

HRESULT AudioDeviceManager::SetInputMonitor(void* record) {
  if (openMode_ != ENGINE_MODE_ASIO || runState_ == 0 || !driver_) return E_FAIL;
  const AsioResult r = driver_->Future(kAsioSetInputMonitor, record);
  if (r == kAsioOk || r == kAsioFutureOk) return S_OK;
  return r == kAsioInvalidParameter ? E_UNEXPECTED : E_FAIL;
}

// Takes the stream's hold and prepares buffers, clock source and sample rate. On a failure it
// leaves what it has made in place, and AsioOpen cleans up with DisposeAsio. If the driver asks
// for a reset during the clock switch, retry is set and S_FALSE returned, which still counts as
// success.
HRESULT AudioDeviceManager::CreateAsioBuffers(bool* retry) {
  *retry = false;
  DeviceRecord* r = AsioRecord(openDriver_);
  if (!r) return E_FAIL;
  HRESULT hr = AcquireDriver(r, window_);
  if (FAILED(hr)) return hr;
  // From here on DisposeAsio owes one ReleaseDriver.
  streamHold_ = true;
  struct Messages {  // driver messages stay off while buffers are made
    bool& flag;
    explicit Messages(bool& f) : flag(f) { flag = false; }
    // Runs on each way out, early returns included. AsioMessage still records a reset request
    // while the flag is off.
    ~Messages() { flag = true; }
  } messages(messagesEnabled_);
  // Without the probed flag, SelectAsioDriver refuses the record until a new probe has succeeded.
  auto fail = [r](HRESULT e) {
    r->flags &= ~kRecordProbed;
    return e;
  };
  LONG in = 0, out = 0, min = 0, max = 0, pref = 0, gran = 0;
  // The active flags and host channel counts come from the last probe, so a driver whose channel
  // counts have changed since is turned down.
  if (driver_->GetChannels(&in, &out) != kAsioOk || static_cast<DWORD>(in) != r->words[0] ||
      static_cast<DWORD>(out) != r->words[1] || driver_->GetBufferSize(&min, &max, &pref, &gran) != kAsioOk)
    return fail(E_FAIL);
  driverIn_ = in;
  driverOut_ = out;
  bufferFrames_ = pref;
  bufferInfos_.clear();
  for (LONG k = 0; k < in; ++k)
    if (k < static_cast<LONG>(activeIn_.size()) && activeIn_[k]) bufferInfos_.push_back({TRUE, k, {}});
  for (LONG k = 0; k < out; ++k)
    if (k < static_cast<LONG>(activeOut_.size()) && activeOut_[k]) bufferInfos_.push_back({FALSE, k, {}});
  // Registered first, since the driver may send messages from within CreateBuffers.
  RegisterCallbackManager(this);
  if (bufferInfos_.empty() ||
      driver_->CreateBuffers(bufferInfos_.data(), static_cast<LONG>(bufferInfos_.size()), pref,
                             &AsioCallbackContext::kCallbacks) != kAsioOk) {
    bufferInfos_.clear();
    return fail(E_FAIL);
  }
  buffersCreated_ = true;
  if (asioClockSource_ >= 0 && r->sources.size() > 1) {
    ReadClockSources(r);
    int current = -1;
    for (size_t i = 0; i < r->sources.size(); ++i)
      if (r->sources[i].isCurrent) current = static_cast<int>(i);
    if (current != asioClockSource_) {
      // The list was just read again and may be shorter than when the source was chosen.
      if (asioClockSource_ >= static_cast<int>(r->sources.size())) return fail(E_FAIL);
      if (driver_->SetClockSource(r->sources[asioClockSource_].index) != kAsioOk) return fail(E_FAIL);
      if (resetRequest_) {
        *retry = true;
        return S_FALSE;
      }
      // The clock may take time to lock, so the list is read once a second. After about five
      // seconds the open goes on without an error, even if the source is not yet current.
      const DWORD t0 = zep::rt::MonotonicMs();
      while (zep::rt::MonotonicMs() - t0 <= 5000) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ReadClockSources(r);
        if (r->sources.size() > static_cast<size_t>(asioClockSource_) && r->sources[asioClockSource_].isCurrent) break;
      }
    }
  }
  double rate = 0;
  // The rate is compared without its fraction, so 44100.5 passes for 44100 and the driver is not
  // set again.
  if (driver_->GetSampleRate(&rate) != kAsioOk || static_cast<int>(rate) != rate_) {
    if (driver_->SetSampleRate(rate_) != kAsioOk) return fail(E_FAIL);
  }
  return S_OK;
}

// Opens the selected driver in up to three attempts: the first, one after a reset during the clock
// switch, and one if a reset is still pending. DisposeAsio comes before each new attempt, because
// AcquireDriver reloads the driver only once no hold is left.
HRESULT AudioDeviceManager::AsioOpen() {
  DeviceRecord* r = AsioRecord(asioDriver_);
  if (!r) return E_FAIL;
  openDriver_ = asioDriver_;
  bool retry = false;
  HRESULT hr = CreateAsioBuffers(&retry);
  if (SUCCEEDED(hr) && retry) {
    DisposeAsio();
    hr = CreateAsioBuffers(&retry);
  }
  if (SUCCEEDED(hr) && resetRequest_) {
    DisposeAsio();
    hr = CreateAsioBuffers(&retry);
  }
  if (FAILED(hr) || retry) {
    DisposeAsio();
    return FAILED(hr) ? hr : E_FAIL;
  }
  LONG inLat = 0, outLat = 0;
  if (driver_->GetLatencies(&inLat, &outLat) != kAsioOk) {
    r->flags &= ~kRecordProbed;
    DisposeAsio();
    return E_FAIL;
  }
  if (!inLat) inLat = bufferFrames_;
  if (!outLat) outLat = 2 * bufferFrames_;
  // A driver that accepts this call now gets it again in each cycle, once the outputs are written.
  outputReady_ = driver_->OutputReady() == kAsioOk;
  inChannels_.assign(driverIn_, DriverChannel{false, 0, nullptr, nullptr});
  outChannels_.assign(driverOut_, DriverChannel{false, 0, nullptr, nullptr});
  for (AsioBufferInfo& info : bufferInfos_) {
    DriverChannel& c = (info.isInput ? inChannels_ : outChannels_)[info.channel];
    c.active = true;
    // Points into bufferInfos_, which must therefore not grow or move until DisposeAsio has
    // cleared the channels.
    c.info = &info;
    AsioChannelInfo ci{info.channel, info.isInput, FALSE, 0, 0, {}};
    if (driver_->GetChannelInfo(&ci) == kAsioOk) c.type = ci.type;
  }
  // One table for each half of the double buffer. Inactive channels, and the one added to reach an
  // even count, stay null.
  for (int h = 0; h < 2; ++h) {
    rawIn_[h].assign(hostIn_, nullptr);
    for (int k = 0; k < hostIn_ && k < driverIn_; ++k)
      if (inChannels_[k].active) rawIn_[h][k] = inChannels_[k].info->buffers[h];
  }
  floatStore_.clear();
  // Room for the largest possible number of buffers, so the store does not grow while pointers to
  // its data are handed out.
  floatStore_.reserve(hostIn_ + hostOut_);
  floatIn_.assign(hostIn_, nullptr);
  floatOut_.assign(hostOut_, nullptr);
  for (int d = 0; d < 2; ++d) {
    auto& floats = d == 0 ? floatIn_ : floatOut_;
    auto& channels = d == 0 ? inChannels_ : outChannels_;
    for (size_t k = 0; k < floats.size() && k < channels.size(); ++k) {
      if (!channels[k].active) continue;
      floatStore_.emplace_back(bufferFrames_, 0.0f);
      floats[k] = channels[k].buffer = floatStore_.back().data();
    }
  }
  openResult_ = {inLat, outLat, bufferFrames_};
  silence_ = false;
  return S_OK;
}

// Can be called after a partly failed open, since each step checks what exists. The buffers go
// before the hold, because ReleaseDriver may unload the driver.
void AudioDeviceManager::DisposeAsio() {
  if (buffersCreated_ && driver_) driver_->DisposeBuffers();
  buffersCreated_ = false;
  if (streamHold_) {
    streamHold_ = false;
    ReleaseDriver();
  }
  floatIn_.clear();
  floatOut_.clear();
  floatStore_.clear();
  inChannels_.clear();
  outChannels_.clear();
  rawIn_[0].clear();
  rawIn_[1].clear();
  bufferInfos_.clear();
}

void AudioDeviceManager::AsioCycle(long index, const AsioTime* time) {
  // Buffers made only to show a control panel have no stream behind them.
  if (!callback_ || !buffersCreated_ || (floatOut_.empty() && floatIn_.empty())) return;
  // Both times are taken before any work, so that they mark the start of the cycle.
  const DWORD noteMs = zep::rt::MonotonicMs();
  const uint64_t stamp = zep::rt::CycleStamp();
  const int h = index & 1;
  // In silence the host is not called and the frame counter stands still; the loop at the end
  // still converts the float outputs for the driver.
  if (silence_) {
    SilenceOutputs();
  } else {
    const DWORD flags = time ? time->timeInfo.flags : 0;
    // The driver's position is used if it is marked valid, cut to its low 32 bits; otherwise the
    // frames counted so far stand in. Nanoseconds become whole milliseconds below: 2500000 gives
    // 2.
    const DWORD position = (flags & kAsioSamplePositionValid) ? static_cast<DWORD>(time->timeInfo.samplePosition) : frameCounter_;
    const DWORD bufferTime = (flags & kAsioSystemTimeValid) ? static_cast<DWORD>(time->timeInfo.systemTimeNs / 1000000)
                                                             : clock_.SamplesToMs(position);
    const DWORD clockTime = (flags & kAsioSystemTimeValid) ? bufferTime : noteMs;
    frameCounter_ += bufferFrames_;
    for (int k = 0; k < driverIn_; ++k) {
      const DriverChannel& c = inChannels_[k];
      if (c.active && c.buffer) DriverToFloat(c.type, c.info->buffers[h], c.buffer, bufferFrames_);
    }
    CallHost(bufferTime, hostIn_, rawIn_[h].data(), floatIn_.data(), hostOut_);
    for (int k = 0; k < driverOut_; ++k) {
      const DriverChannel& c = outChannels_[k];
      if (c.active && c.buffer) FloatToDriver(c.type, c.buffer, c.info->buffers[h], bufferFrames_);
    }
    // Comes after the conversion, as it tells the driver that this half is complete.
    if (outputReady_) driver_->OutputReady();
    Bookkeeping(noteMs, stamp, clockTime, position, 0, ClockFeed::kDriver);
    return;
  }
  for (int k = 0; k < driverOut_; ++k) {
    const DriverChannel& c = outChannels_[k];
    if (c.active && c.buffer) FloatToDriver(c.type, c.buffer, c.info->buffers[h], bufferFrames_);
  }
}

// Answers the driver's messages. A reset request gets 1 whatever the host returns; the other
// notices get 1 only if Notify returns S_OK, or if there is no host to tell or messages are off.
long AudioDeviceManager::AsioMessage(long selector, long value) {
  auto notify = [&]() -> long {
    if (!callback_ || !messagesEnabled_) return 1;
    const HRESULT r = callback_->Notify(0, selector, selector == kAsioBufferSizeChange ? value : 0);
    return r == S_OK || selector == kAsioResetRequest ? 1 : 0;
  };
  switch (selector) {
    case kAsioSelectorSupported: return value >= 1 && value <= 8 ? 1 : 0;
    case kAsioEngineVersion: return 2;
    // The flag is set even while messages are off, since CreateAsioBuffers and AsioOpen check it.
    // The reload itself waits for an AcquireDriver with no holds left.
    case kAsioResetRequest: resetRequest_ = true; return notify();
    case kAsioBufferSizeChange:
    case kAsioResyncRequest:
    case kAsioLatenciesChanged: return notify();
    // Tells the driver that it may call BufferSwitchTimeInfo, which brings the time along.
    case kAsioSupportsTimeInfo: return 1;
    default: return 0;
  }
}

}  // namespace engine
