#include "platform/media/midi/MidiBridge.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/rt/Clock.h"
#include "platform/rt/Priority.h"
#include "platform/media/midi/MidiDevices.h"

namespace media {
namespace {

constexpr uint32_t kClient = 0x4D31, kOutput = 0x4D32, kInput = 0x4D33;
constexpr int kDefaultRecords = 4096;

// Transport record kinds.
constexpr uint8_t kJump = 33, kLeadInEnd = 32, kRepeatStop = 34;

bool IsLong(uint8_t status) { return status == 0xF0 || status == 0xF7 || status == 0xFF; }

int ShortLength(uint8_t status) {
  switch (status & 0xF0) {
    case 0xC0: case 0xD0: return 2;
    case 0xF0:
      if (status == 0xF1 || status == 0xF3) return 2;
      if (status == 0xF2) return 3;
      return 1;
    default: return 3;
  }
}

// Length of a quarter frame (100 ns) at a time-code rate; drop-frame code runs at 29.97 fps.
int64_t QuarterFrame(int rate) {
  switch (rate) {
    case 0: return 10000000 / 96;
    case 1: return 10000000 / 100;
    case 2: return 10010000 / 120;
    default: return 10000000 / 120;
  }
}

int64_t TimeCodeTime(int hours, int minutes, int seconds, int frames, int rate) {
  return TimeCodeToTime(hours, minutes, seconds, frames, 0, rate);
}

}  // namespace

uint32_t MidiBridge::Milliseconds() { return zep::rt::MonotonicMs(); }

MidiBridge::MidiBridge() {
  MidiDevices::Instance().SetInputSink([this](const MidiInput& in) {
    OnInput(in.device, in.bytes, in.length, in.timeNs);
  });
  thread_ = std::thread([this] { Scheduler(); });
}

MidiBridge::~MidiBridge() {
  MidiDevices::Instance().SetInputSink(nullptr);
  {
    const Lock lock(*this);
    quit_ = true;
  }
  wake_.Wake();
  thread_.join();
  CloseOutputSide(output_);
  CloseInputSide(input_);
}

// ---- client, sides, devices ----

uint32_t MidiBridge::OpenClient() {
  const Lock lock(*this);
  client_ = kClient;
  return client_;
}

int MidiBridge::CloseClient(uint32_t h) {
  const Lock lock(*this);
  if (!ValidH(h)) return 0;
  StopLocked();
  client_ = 0;
  return 1;
}

uint32_t MidiBridge::OpenOutputSide(uint32_t h, int records, int bytes, int, int) {
  const Lock lock(*this);
  if (!ValidH(h)) return 0;
  ring_.assign(records > kDefaultRecords ? records : kDefaultRecords, Slot{});
  head_ = count_ = 0;
  if (bytes > 0) sysExOutSize_ = bytes;
  output_ = kOutput;
  return output_;
}

int MidiBridge::SetupOutputSide(uint32_t q1, int, int) { return ValidQ1(q1) ? 1 : 0; }

int MidiBridge::CloseOutputSide(uint32_t q1) {
  if (!ValidQ1(q1)) return 0;
  for (int d = 0; d < kMaxDevices; ++d) CloseOutputPort(q1, d);
  const Lock lock(*this);
  output_ = 0;
  count_ = 0;
  return 1;
}

uint32_t MidiBridge::OpenInputSide(uint32_t h, int records, int bytes, int) {
  const Lock lock(*this);
  if (!ValidH(h) || records <= 0) return 0;
  inputRing_.assign(records, InputSlot{});
  inHead_ = inCount_ = 0;
  if (bytes > 0) sysExInSize_ = bytes;
  input_ = kInput;
  return input_;
}

int MidiBridge::CloseInputSide(uint32_t q2) {
  if (!ValidQ2(q2)) return 0;
  const int n = MidiDevices::Instance().InputCount();
  for (int d = 0; d < n; ++d) MidiDevices::Instance().CloseInput(d);
  const Lock lock(*this);
  input_ = 0;
  inCount_ = 0;
  return 1;
}

int MidiBridge::ServiceInput(uint32_t q2) {
  if (!ValidQ2(q2)) return 0;
  MidiDevices::Instance().PollInput();
  const Lock lock(*this);
  CheckTimeCodeLossLocked(zep::rt::MonotonicNs());
  return 1;
}

int MidiBridge::OutputDeviceCount() { return MidiDevices::Instance().OutputCount(); }
int MidiBridge::InputDeviceCount() { return MidiDevices::Instance().InputCount(); }

int MidiBridge::SetOutputPortCount(uint32_t q1, int count) {
  const Lock lock(*this);
  if (!ValidQ1(q1) || count < 0) return 0;
  outPortCount_ = count;
  return 1;
}

int MidiBridge::OpenOutputPort(uint32_t q1, int device, int) {
  if (!ValidQ1(q1) || device < 0 || device >= kMaxDevices) return 0;
  if (!MidiDevices::Instance().OpenOutput(device)) return 0;
  outOpen_[device] = true;
  return 1;
}

int MidiBridge::CloseOutputPort(uint32_t q1, int device) {
  if (!ValidQ1(q1) || device < 0 || device >= kMaxDevices) return 0;
  if (!outOpen_[device].exchange(false)) return 1;
  MidiDevices::Instance().CloseOutput(device);
  return 1;
}

int MidiBridge::SetInputPortCount(uint32_t q2, int count) {
  const Lock lock(*this);
  if (!ValidQ2(q2) || count < 0) return 0;
  inPortCount_ = count;
  return 1;
}

int MidiBridge::OpenInputPort(uint32_t q2, int device, int) {
  if (!ValidQ2(q2)) return 0;
  return MidiDevices::Instance().OpenInput(device) ? 1 : 0;
}

int MidiBridge::CloseInputPort(uint32_t q2, int device) {
  if (!ValidQ2(q2)) return 0;
  MidiDevices::Instance().CloseInput(device);
  return 1;
}

// ---- buffer settings ----

int MidiBridge::ReadOutputPair(uint32_t q1, int32_t pair[2], int selector) {
  const Lock lock(*this);
  if (!ValidQ1(q1) || !pair || selector < 0 || selector > 2) return 0;
  pair[0] = outPairs_[selector][0];
  pair[1] = outPairs_[selector][1];
  return 1;
}

int MidiBridge::WriteOutputPair(uint32_t q1, const int32_t pair[2], int selector) {
  const Lock lock(*this);
  if (!ValidQ1(q1) || !pair || selector < 0 || selector > 2) return 0;
  outPairs_[selector][0] = pair[0];
  outPairs_[selector][1] = pair[1];
  return 1;
}

int MidiBridge::ReadInputPair(uint32_t q2, int32_t pair[2], int selector) {
  const Lock lock(*this);
  if (!ValidQ2(q2) || !pair || selector != 3) return 0;
  pair[0] = inPair_[0];
  pair[1] = inPair_[1];
  return 1;
}

int MidiBridge::WriteInputPair(uint32_t q2, const int32_t pair[2], int selector) {
  const Lock lock(*this);
  if (!ValidQ2(q2) || !pair || selector != 3) return 0;
  inPair_[0] = pair[0];
  inPair_[1] = pair[1];
  return 1;
}

int MidiBridge::SysExOutSize(uint32_t q1) { return ValidQ1(q1) ? sysExOutSize_ : 0; }

int MidiBridge::SetSysExOutSize(uint32_t q1, int size) {
  if (!ValidQ1(q1) || size <= 0) return 0;
  sysExOutSize_ = size;
  return 1;
}

int MidiBridge::SetSysExInterval(uint32_t q1, int ms) {
  if (!ValidQ1(q1) || ms < 0) return 0;
  sysExInterval_ = ms;
  return 1;
}

int MidiBridge::SysExInSize(uint32_t q2) { return ValidQ2(q2) ? sysExInSize_ : 0; }

int MidiBridge::SetSysExInSize(uint32_t q2, int size) {
  const Lock lock(*this);
  if (!ValidQ2(q2) || size <= 0) return 0;
  sysExInSize_ = size;
  return 1;
}

// ---- MIDI time ----

// A tick lasts tempo * 1000 / timebase ns of the device: following the audio clock, the
// wall-clock length of a tick is scaled by nominal / rate of the audio device.
// Following time code, a tick lasts tempo * 1000 / timebase ns of time code instead.
int64_t MidiBridge::RunTickAt(int64_t ns) const {
  int64_t run;
  if (followTc_) {
    const int64_t tc = TimeCodeAt(ns);
    if (tc <= baseTc_) return std::min(baseRun_, extCap_);
    run = baseRun_ + static_cast<int64_t>(static_cast<__int128>(tc - baseTc_) * timebase_ /
                                          (static_cast<__int128>(tempo_) * 10));
  } else {
    if (ns <= baseNs_) return std::min(baseRun_, extCap_);
    run = baseRun_ + static_cast<int64_t>(static_cast<__int128>(ns - baseNs_) * timebase_ * speedRate_ /
                                          (static_cast<__int128>(tempo_) * 1000 * speedNominal_));
  }
  return std::min(run, extCap_);
}

int64_t MidiBridge::DeadlineOf(int64_t runTick) const {
  if (followTc_) {
    const int64_t tc = baseTc_ + static_cast<int64_t>(static_cast<__int128>(runTick - baseRun_) * tempo_ * 10 /
                                                      timebase_);
    return tcNs_ + (tc - tcTime_) * 100;
  }
  return baseNs_ + static_cast<int64_t>(static_cast<__int128>(runTick - baseRun_) * tempo_ * 1000 * speedNominal_ /
                                        (static_cast<__int128>(timebase_) * speedRate_));
}

// The time code (100 ns) at a moment: interpolated from the last quarter frame, never more than
// two quarter frames past it, so that MIDI time holds when the time code stops.
int64_t MidiBridge::TimeCodeAt(int64_t ns) const {
  const int64_t ahead = ns > tcNs_ ? (ns - tcNs_) / 100 : 0;
  return tcTime_ + std::min(ahead, 2 * QuarterFrame(tcRate_));
}

// The furthest run tick the outside clock allows with what has arrived so far.
int64_t MidiBridge::MaxRunLocked() const {
  if (!following_) return INT64_MAX;
  if (followTc_) return RunTickAt(tcNs_ + 2 * QuarterFrame(tcRate_) * 100);
  return extCap_;
}

// Moves the base to a run tick at the time it falls.
void MidiBridge::RebaseToRunLocked(int64_t run) {
  const int64_t ns = DeadlineOf(run);
  if (followTc_)
    baseTc_ += static_cast<int64_t>(static_cast<__int128>(run - baseRun_) * tempo_ * 10 / timebase_);
  baseNs_ = ns;
  baseRun_ = run;
}

// Moves the base to the last whole tick before now, at the exact time it fell, so that changing
// the tempo or speed loses no fraction of a tick.
void MidiBridge::RebaseLocked() {
  const int64_t now = zep::rt::MonotonicNs();
  if (!followTc_ && now <= baseNs_) return;
  RebaseToRunLocked(RunTickAt(now));
}

void MidiBridge::SetSpeedLocked(int64_t rate, int64_t nominal) {
  if (rate == 0 || nominal == 0) rate = nominal = 1;
  if (static_cast<__int128>(rate) * speedNominal_ == static_cast<__int128>(nominal) * speedRate_) return;
  if (running_) RebaseLocked();  // the new speed takes over from now
  speedRate_ = rate;
  speedNominal_ = nominal;
  wake_.Wake();
}

int32_t MidiBridge::SongTickAt(int64_t ns) const {
  if (!running_) return setTick_;
  const int64_t run = RunTickAt(ns);
  return posTick_ + static_cast<int32_t>(run > posRunBase_ ? run - posRunBase_ : 0);
}

int64_t MidiBridge::SongTimeAt(int64_t ns) const {
  if (!running_) return setTime_;
  return posTime_ + (ns > posNs_ ? (ns - posNs_) / 100 : 0);
}

int MidiBridge::SetTimebase(uint32_t h, int tpq) {
  const Lock lock(*this);
  if (!ValidH(h) || tpq <= 0 || running_) return 0;
  timebase_ = tpq;
  return 1;
}

int MidiBridge::SetClientParameter(uint32_t h, int16_t id, int16_t value) {
  const Lock lock(*this);
  if (!ValidH(h) || id < 0 || id >= 16) return 0;
  parameters_[id] = value;
  return 1;
}

int MidiBridge::ResetClient(uint32_t h) {
  {
    const Lock lock(*this);
    if (!ValidH(h)) return 0;
    StopLocked();
    setTick_ = 0;
    setTime_ = 0;
    tempo_ = 500000;
    transpose_ = 0;
    trackTable_.clear();
  }
  AllNotesOff();
  return 1;
}

// Asked by the audio device's buffer on its real-time thread: no lock. A start handed over runs
// from the moment it was given, so the buffer after the one that gave it plays.
int MidiBridge::GetTransportState(uint32_t h, int32_t* state) {
  if (!ValidH(h) || !state) return 0;
  *state = running_ || handedStart_.load(std::memory_order_acquire) ? ENGINE_STATE_RUNNING : 0;
  return 1;
}

void MidiBridge::StopLocked() {
  handedStart_.store(0, std::memory_order_release);  // a start not yet taken never runs after the stop
  if (running_) {
    const int64_t now = zep::rt::MonotonicNs();
    setTick_ = SongTickAt(now);
    setTime_ = SongTimeAt(now);
    running_ = false;
  }
  following_ = followTc_ = false;
  extCap_ = INT64_MAX;
  armed_ = lockReported_ = clockHeld_ = false;
  if (clockMode_ == 1)
    SetSpeedLocked(audioClock_[2], audioClock_[3]);
  else
    SetSpeedLocked(1, 1);
  count_ = 0;
  lastQueuedRun_ = 0;
  wake_.Wake();
}

int MidiBridge::TransportCommand(uint32_t h, int mode, uint32_t ms) {
  bool stopped = false;
  int clockDevice = -1;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ValidH(h)) return 0;
    if (mode != 0 && mode != 6) {
      TakeHandedStartLocked();
      StartLocked(mode, ms);
      return 1;
    }
    stopped = running_;
    StopLocked();
    // Wait for a record being sent so nothing leaves after the stop.
    fired_.wait(lock, [this] { return !firing_; });
    if (clockOutput_) clockDevice = syncOutput_;
  }
  if (stopped) {
    AllNotesOff();
    if (clockDevice >= 0) {
      const uint8_t stop = 0xFC;
      SendWhenRoom(clockDevice, &stop, 1, zep::rt::MonotonicNs() + kFullRetryNs);
    }
  }
  return 1;
}

int MidiBridge::HandOverStart(uint32_t h, int mode, uint32_t ms) {
  if (mode != 1 && mode != 2) return TransportCommand(h, mode, ms);
  if (!ValidH(h)) return 0;
  handedStart_.store(kHanded | static_cast<uint64_t>(mode) << 32 | ms, std::memory_order_release);
  wake_.Wake();
  return 1;
}

void MidiBridge::TakeHandedStartLocked() {
  const uint64_t handed = handedStart_.exchange(0, std::memory_order_acq_rel);
  if (handed) StartLocked(static_cast<int>((handed >> 32) & 0xFF), static_cast<uint32_t>(handed));
}

void MidiBridge::StartLocked(int mode, uint32_t ms) {
  if (mode == 4) return;  // a synchronised start is prepared by PrepareOutput; nothing to hold here
  if (running_) return;
  if (syncMode_ == 1 && mode == 1) {  // wait for the time code to lock
    armed_ = true;
    lockReported_ = false;
    return;
  }
  if (syncMode_ == 2 && mode == 7) return;  // the start after it follows the clock
  const int64_t nowNs = zep::rt::MonotonicNs();
  if (mode == 1 || mode == 2) {
    // The start is a whole millisecond of the monotonic clock (ms holds its low 32 bits).
    const int64_t nowMs = nowNs / 1000000;
    const int32_t ahead = static_cast<int32_t>(ms - static_cast<uint32_t>(nowMs));
    baseNs_ = (nowMs + ahead) * 1000000;
  } else {
    baseNs_ = nowNs;  // the other starts carry no time: they start now
  }
  if (mode == 3 && syncMode_ == 2) {
    // MIDI clock: tick 0 falls on the first clock after the start.
    following_ = true;
    clocks_ = 0;
    clockHeld_ = false;
    extCap_ = 0;
    speedRate_ = speedNominal_ = 1;
  } else if (mode == 3 && syncMode_ == 1) {
    // Time code: tick 0 is the time code of the locked sequence (or the latest one).
    following_ = followTc_ = true;
    baseTc_ = lockReported_ ? refTc_ : tcTime_;
    if (lockReported_) baseNs_ = refNs_;
  }
  baseRun_ = 0;
  posRunBase_ = 0;
  posTick_ = setTick_;
  posTime_ = setTime_;
  posNs_ = baseNs_;
  nextClockRun_ = 0;
  running_ = true;
  wake_.Wake();
}

int MidiBridge::GetPosition(uint32_t h, BridgePosition* p, int selector) {
  const Lock lock(*this);
  if (!ValidH(h) || !p || selector < 0 || selector > 2) return 0;
  const int64_t now = zep::rt::MonotonicNs();
  int64_t time;
  if (selector == 2) {  // the running tick count since the start and its time
    p->tick = running_ ? static_cast<int32_t>(RunTickAt(now)) : 0;
    time = running_ && now > baseNs_ ? (now - baseNs_) / 100 : 0;
  } else {
    p->tick = SongTickAt(now);
    time = SongTimeAt(now);
  }
  p->ms = static_cast<int32_t>(time / 10000);
  p->remainder = static_cast<int32_t>(time % 10000);
  p->divisor = 10000;
  return 1;
}

int MidiBridge::SetPosition(uint32_t h, const BridgePosition* p, int selector) {
  const Lock lock(*this);
  if (!ValidH(h) || !p || selector != 0 || running_) return 0;
  setTick_ = p->tick;
  const int64_t divisor = p->divisor ? p->divisor : 10000;
  setTime_ = static_cast<int64_t>(p->ms) * 10000 + static_cast<int64_t>(p->remainder) * 10000 / divisor;
  return 1;
}

int MidiBridge::GetTempo(uint32_t h) {
  const Lock lock(*this);
  return ValidH(h) ? tempo_ : 0;
}

int MidiBridge::SetTempo(uint32_t h, int tempo) {
  const Lock lock(*this);
  if (!ValidH(h) || tempo <= 0) return 0;
  if (running_) RebaseLocked();  // the new tempo takes over from now
  tempo_ = tempo;
  wake_.Wake();
  return 1;
}

int MidiBridge::SetClockMode(uint32_t h, int mode) {
  const Lock lock(*this);
  if (!ValidH(h) || mode < 0 || mode > 1) return 0;
  clockMode_ = mode;
  if (following_) return 1;  // an outside clock leads until the run stops
  if (mode == 1)
    SetSpeedLocked(audioClock_[2], audioClock_[3]);
  else
    SetSpeedLocked(1, 1);
  return 1;
}

int MidiBridge::ClockHandover(uint32_t h, uint32_t time, uint32_t corrected, uint32_t rate,
                              uint32_t nominal, int) {
  return ClockUpdate(h, time, corrected, rate, nominal);
}

int MidiBridge::ClockUpdate(uint32_t h, uint32_t time, uint32_t corrected, uint32_t rate,
                            uint32_t nominal) {
  const Lock lock(*this);
  if (!ValidH(h)) return 0;
  audioClock_[0] = time;
  audioClock_[1] = corrected;
  audioClock_[2] = rate;
  audioClock_[3] = nominal;
  if (clockMode_ == 1 && !following_) SetSpeedLocked(rate, nominal);
  return 1;
}

// ---- synchronisation and thru ----

int MidiBridge::SetSyncMode(uint32_t h, int value) {
  const Lock lock(*this);
  if (!ValidH(h)) return 0;
  syncMode_ = value;
  return 1;
}

int MidiBridge::SetClockOutput(uint32_t h, int value) {
  const Lock lock(*this);
  if (!ValidH(h)) return 0;
  clockOutput_ = value;
  return 1;
}

int MidiBridge::SetTimeCode(uint32_t h, int a, int b, int c) {
  if (!ValidH(h)) return 0;
  timeCode_[0] = a;
  timeCode_[1] = b;
  timeCode_[2] = c;
  return 1;
}

int MidiBridge::SetSyncInput(uint32_t q2, int device) {
  const Lock lock(*this);
  if (!ValidQ2(q2)) return 0;
  syncInput_ = device;
  return 1;
}

int MidiBridge::SetSyncOutput(uint32_t q1, int device) {
  const Lock lock(*this);
  if (!ValidQ1(q1)) return 0;
  syncOutput_ = device;
  return 1;
}

int MidiBridge::GetThru(uint32_t q1, void* record) {
  const Lock lock(*this);
  if (!ValidQ1(q1) || !record) return 0;
  std::memcpy(record, &thru_, sizeof thru_);
  return 1;
}

int MidiBridge::SetThru(uint32_t q1, const void* record) {
  const Lock lock(*this);
  if (!ValidQ1(q1) || !record) return 0;
  std::memcpy(&thru_, record, sizeof thru_);
  return 1;
}

int MidiBridge::SetInputPortOption(uint32_t q2, int, int) { return ValidQ2(q2) ? 1 : 0; }

// ---- input ----

MidiBridge::InputSlot* MidiBridge::PushInputLocked(int device, uint8_t status, int64_t ns) {
  if (!input_ || inCount_ == static_cast<int>(inputRing_.size())) return nullptr;  // full: dropped
  InputSlot& slot = inputRing_[(inHead_ + inCount_) % inputRing_.size()];
  MidiEventRecord& r = slot.record;
  r = MidiEventRecord{};
  r.position = SongTickAt(ns);
  r.device = device;
  r.status = status;
  r.reserved = static_cast<INT>(ns / 1000000);  // arrival, bridge milliseconds
  slot.data.clear();
  ++inCount_;
  return &slot;
}

void MidiBridge::OnInput(int device, const uint8_t* bytes, int length, int64_t ns) {
  if (length <= 0) return;
  EngineThruRecord thru;
  {
    const Lock lock(*this);
    if (!input_) return;
    InputSlot* slot = PushInputLocked(device, bytes[0], ns);
    if (slot) {
      MidiEventRecord& r = slot->record;
      if (IsLong(bytes[0])) {
        const int n = length < sysExInSize_ ? length : sysExInSize_;
        slot->data.assign(bytes, bytes + n);
        r.length = n;
      } else {
        r.data1 = length > 1 ? bytes[1] : 0;
        r.data2 = length > 2 ? bytes[2] : 0;
      }
    }
    if (syncMode_ != 0 && device == syncInput_) OnSyncInputLocked(device, bytes, length, ns);
    if (!slot) return;
    thru = thru_;
  }
  // Direct thru: echo channel messages to the thru destination.
  if (thru.device >= 0 && !(thru.flags & 1) && bytes[0] >= 0x80 && bytes[0] < 0xF0 &&
      (bytes[0] & 0x0F) != thru.thruOffChannel) {
    uint8_t echo[3] = {bytes[0], length > 1 ? bytes[1] : uint8_t(0), length > 2 ? bytes[2] : uint8_t(0)};
    if (thru.channel >= 0 && thru.channel < 16) echo[0] = (echo[0] & 0xF0) | thru.channel;
    SendBytes(thru.device, echo, ShortLength(echo[0]));
  }
}

// ---- external sync ----

void MidiBridge::OnSyncInputLocked(int device, const uint8_t* bytes, int length, int64_t ns) {
  if (syncMode_ == 2) {
    OnClockLocked(bytes[0], bytes, length, ns);
  } else if (syncMode_ == 1) {
    if (bytes[0] == 0xF1 && length >= 2) {
      OnQuarterFrameLocked(device, bytes[1], ns);
    } else if (bytes[0] == 0xF0 && length >= 10 && bytes[1] == 0x7F && bytes[3] == 0x01 && bytes[4] == 0x01) {
      // A full frame moves the time code: wait for a fresh sequence.
      tcValid_ = false;
      nextPiece_ = lastPiece_ = -1;
    }
  }
}

void MidiBridge::OnClockLocked(uint8_t status, const uint8_t* bytes, int length, int64_t ns) {
  const int64_t perClock = timebase_ / 24 > 0 ? timebase_ / 24 : 1;
  switch (status) {
    case 0xF8: {
      if (lastClockNs_ && ns > lastClockNs_ && ns - lastClockNs_ < 1000000000) {
        const int64_t gap = ns - lastClockNs_;
        clockSpacingNs_ = clockSpacingNs_ ? (clockSpacingNs_ * 7 + gap) / 8 : gap;
        const int64_t tempo = clockSpacingNs_ * 24 / 1000;
        // The clock sets the tempo unless a run of our own keeps time.
        if (tempo > 0 && tempo < INT32_MAX && (!running_ || following_)) tempo_ = static_cast<int>(tempo);
      }
      lastClockNs_ = ns;
      if (following_ && running_ && !clockHeld_) {
        baseRun_ = clocks_ * perClock;
        baseNs_ = ns;
        extCap_ = baseRun_ + perClock;
        ++clocks_;
        wake_.Wake();
      }
      break;
    }
    case 0xFA:  // start: from the top
      if (!running_) setTick_ = 0, setTime_ = 0;
      break;
    case 0xF2:  // song position pointer, in sixteenth notes
      if (!running_ && length >= 3) {
        const int64_t sixteenths = ((bytes[2] & 0x7F) << 7) | (bytes[1] & 0x7F);
        setTick_ = static_cast<int32_t>(sixteenths * timebase_ / 4);
        setTime_ = static_cast<int64_t>(setTick_) * tempo_ * 10 / timebase_;
      }
      break;
    case 0xFC:  // stop: MIDI time holds until the transport stops
      if (following_ && running_) {
        extCap_ = RunTickAt(ns);
        clockHeld_ = true;
      }
      break;
    default:
      break;
  }
}

void MidiBridge::OnQuarterFrameLocked(int device, uint8_t value, int64_t ns) {
  CheckTimeCodeLossLocked(ns);
  const int piece = value >> 4;
  if (tcValid_) {
    if (piece == (lastPiece_ + 1) % 8) {
      tcTime_ += QuarterFrame(tcRate_);
      tcNs_ = ns;
    } else {
      tcValid_ = false;  // out of order (a jump or reverse play): wait for a fresh sequence
    }
  }
  lastPiece_ = piece;
  if (piece == 0) nextPiece_ = 0;
  if (piece != nextPiece_) {
    nextPiece_ = -1;
  } else {
    pieces_[piece] = value & 0x0F;
    ++nextPiece_;
  }
  if (nextPiece_ == 8) {  // a complete sequence: the time code of its first frame
    nextPiece_ = -1;
    const int frames = pieces_[0] | (pieces_[1] & 1) << 4;
    const int seconds = pieces_[2] | (pieces_[3] & 3) << 4;
    const int minutes = pieces_[4] | (pieces_[5] & 3) << 4;
    const int hours = pieces_[6] | (pieces_[7] & 1) << 4;
    tcRate_ = (pieces_[7] >> 1) & 3;
    const int64_t start = TimeCodeTime(hours, minutes, seconds, frames, tcRate_);
    tcTime_ = start + 7 * QuarterFrame(tcRate_);
    tcNs_ = ns;
    tcValid_ = true;
    if (armed_) {
      armed_ = false;
      lockReported_ = true;
      refTc_ = start;
      refNs_ = ns - 7 * QuarterFrame(tcRate_) * 100;
      if (InputSlot* slot = PushInputLocked(device, kTimeCodeLocked, ns))
        slot->record.length = frames | seconds << 8 | minutes << 16 | (hours | tcRate_ << 5) << 24;
    }
  }
  if (followTc_) wake_.Wake();
}

void MidiBridge::CheckTimeCodeLossLocked(int64_t ns) {
  if (syncMode_ != 1 || !tcValid_ || ns - tcNs_ <= static_cast<int64_t>(kTimeCodeLossMs) * 1000000) return;
  tcValid_ = false;
  nextPiece_ = lastPiece_ = -1;
  if (lockReported_) {  // someone waits on or runs from this time code
    lockReported_ = false;
    PushInputLocked(syncInput_, kTimeCodeStopped, ns);
  }
}

int MidiBridge::PeekInput(uint32_t q2, MidiEventRecord* record) {
  const Lock lock(*this);
  if (!ValidQ2(q2) || !record || inCount_ == 0) return 0;
  InputSlot& slot = inputRing_[inHead_];
  *record = slot.record;
  record->data = slot.record.length ? slot.data.data() : nullptr;
  return 1;
}

int MidiBridge::RemoveInput(uint32_t q2) {
  const Lock lock(*this);
  if (!ValidQ2(q2) || inCount_ == 0) return 0;
  inHead_ = (inHead_ + 1) % inputRing_.size();
  --inCount_;
  return 1;
}

// ---- output ----

// A long record's bytes as a port takes them. A song keeps a system-exclusive message without
// its leading 0xF0 (as a MIDI file stores it) and hands it on so; a port must send it whole, so
// a record of status 0xF0 whose bytes lack it gets it back in front. A continuation (0xF7) and
// a meta record's bytes stay as they are.
void MidiBridge::WireBytes(const MidiEventRecord& record, std::vector<uint8_t>& out) {
  out.clear();
  if (record.length <= 0 || !record.data) return;
  if (record.status == 0xF0 && record.data[0] != 0xF0) out.push_back(0xF0);
  out.insert(out.end(), record.data, record.data + record.length);
}

int MidiBridge::Queue(uint32_t q1, const MidiEventRecord* record, bool isLong) {
  if (!record) return 0;
  const Lock lock(*this);
  if (!ValidQ1(q1) || count_ == static_cast<int>(ring_.size())) return 0;
  if (isLong && record->length > 0 && !record->data && IsLong(record->status)) return 0;
  Slot& slot = ring_[(head_ + count_) % ring_.size()];
  slot.record = *record;
  lastQueuedRun_ += record->deltaTicks > 0 ? record->deltaTicks : 0;
  slot.runTick = lastQueuedRun_;
  if (isLong && IsLong(record->status) && record->length > 0) {
    WireBytes(*record, slot.data);
    slot.record.length = static_cast<int>(slot.data.size());
  } else {
    slot.data.clear();
  }
  ++count_;
  if (count_ == 1) wake_.Wake();
  return 1;
}

int MidiBridge::QueueLong(uint32_t q1, MidiEventRecord* record) { return Queue(q1, record, true); }
int MidiBridge::QueueShort(uint32_t q1, MidiEventRecord* record) { return Queue(q1, record, false); }

int MidiBridge::SendShort(uint32_t q1, MidiEventRecord* record) {
  if (!ValidQ1(q1) || !record) return 0;
  return Send(*record, nullptr, -1);
}

int MidiBridge::SendLong(uint32_t q1, MidiEventRecord* record) {
  if (!ValidQ1(q1) || !record || (record->length > 0 && !record->data)) return 0;
  if (record->status != 0xF0 || record->length <= 0 || record->data[0] == 0xF0)
    return Send(*record, record->data, -1);
  std::vector<uint8_t> bytes;
  MidiEventRecord whole = *record;
  WireBytes(*record, bytes);
  whole.length = static_cast<int>(bytes.size());
  whole.data = bytes.data();
  return Send(whole, bytes.data(), -1);
}

int MidiBridge::PrepareOutput(uint32_t q1, int16_t) {
  const Lock lock(*this);
  if (!ValidQ1(q1) || running_) return 0;
  count_ = 0;
  lastQueuedRun_ = 0;
  return 1;
}

int MidiBridge::SetTrackTable(uint32_t q1, int count, const void* entries) {
  const Lock lock(*this);
  if (!ValidQ1(q1) || count < 0 || (count && !entries)) return 0;
  auto words = static_cast<const uint16_t*>(entries);
  trackTable_.assign(words, words + 2 * count);
  return 1;
}

int MidiBridge::SetClickState(uint32_t q1, int, int state) {
  const Lock lock(*this);
  if (!ValidQ1(q1)) return 0;
  clickState_ = state;
  return 1;
}

int MidiBridge::SetOutputOption(uint32_t q1, int a, int b) {
  if (!ValidQ1(q1)) return 0;
  outputOption_[0] = a;
  outputOption_[1] = b;
  return 1;
}

int MidiBridge::SetMasterTranspose(uint32_t q1, int semitones) {
  const Lock lock(*this);
  if (!ValidQ1(q1) || semitones < -127 || semitones > 127) return 0;
  transpose_ = semitones;
  return 1;
}

int MidiBridge::PendingCount() {
  const Lock lock(*this);
  return count_;
}

namespace {
// The deadline of what the scheduler thread is sending now; 0 elsewhere (direct sends, thru).
// Devices that write at a stamped time (JACK) place the message at its deadline, so the
// thread's wake-up delay does not reach the output.
thread_local int64_t t_sendDeadline = 0;
}  // namespace

MidiBridge::Sent MidiBridge::SendBytes(int device, const uint8_t* bytes, int length) {
  if (device < 0 || device >= kMaxDevices || !outOpen_[device]) return Sent::kDropped;
  const int64_t now = zep::rt::MonotonicNs();
  MidiDevices& devices = MidiDevices::Instance();
  if (devices.SendAt(device, bytes, length, t_sendDeadline && t_sendDeadline <= now ? t_sendDeadline : now))
    return Sent::kSent;
  return devices.SendWaits(device, length) ? Sent::kFull : Sent::kDropped;
}

// Sends one record now; runTick is the record's scheduled tick (-1 for direct records). 0 when
// the device's output queue had no room for it (the same record can be sent again later); 1
// when it was sent or can never be (a closed device, a message the device does not take).
int MidiBridge::Send(const MidiEventRecord& r, const uint8_t* data, int64_t runTick) {
  const uint8_t status = r.status;
  if (status < 0x60) {  // transport record
    bool stop = false;
    {
      const Lock lock(*this);
      if (runTick < 0 || !running_) return 1;
      if (status == kJump || status == kLeadInEnd) {
        posRunBase_ = runTick;
        posTick_ = r.position;
        posTime_ = RecordTime(r);
        posNs_ = DeadlineOf(runTick);
      } else if (status == kRepeatStop) {
        StopLocked();
        stop = true;
      }
    }
    if (stop) AllNotesOff();
    return 1;
  }
  if (status == 0xFF) {  // meta: a tempo record changes the tempo at its tick
    if (data && r.length >= 4 && data[0] == 0x51) {
      const int tempo = (data[1] << 16) | (data[2] << 8) | data[3];
      const Lock lock(*this);
      if (following_ && !followTc_) return 1;  // under MIDI clock the clock gives the tempo
      if (tempo > 0 && runTick >= 0 && running_) RebaseToRunLocked(runTick);
      if (tempo > 0) tempo_ = tempo;
    }
    return 1;
  }
  if (status == 0xF0 || status == 0xF7) {
    if (!data || r.length <= 0) return 1;
    return SendBytes(r.device, data, r.length) != Sent::kFull;
  }
  uint8_t msg[3] = {status, r.data1, r.data2};
  int transpose;
  {
    const Lock lock(*this);
    transpose = transpose_;
    const bool click = status < 0x80;
    const size_t word = static_cast<size_t>(r.source) * 2;
    if (click) {
      // Clicks sound as notes unless silenced as a whole or by the conductor's entry.
      if (clickState_ != 0 || (trackTable_.size() >= 2 && trackTable_[0] == 2)) return 1;
      msg[0] = ((status & 0xF0) == 0x70 ? 0x90 : 0x80) | (status & 0x0F);
    } else if (runTick >= 0 && r.source > 0 && word + 1 < trackTable_.size() && trackTable_[word] == 1 &&
               (status & 0xF0) == 0x90 && r.data2 > 0) {
      return 1;  // muted track: no new notes
    }
  }
  const uint8_t kind = msg[0] & 0xF0;
  if ((kind == 0x80 || kind == 0x90 || kind == 0xA0) && (msg[0] & 0x0F) != 9 && transpose) {
    const int note = msg[1] + transpose;
    if (note < 0 || note > 127) return 1;
    msg[1] = static_cast<uint8_t>(note);
  }
  const Sent sent = SendBytes(r.device, msg, ShortLength(msg[0]));
  // Only a note that went out sounds; a refused one is counted when it is sent again.
  if (sent == Sent::kSent && (kind == 0x80 || kind == 0x90)) {
    std::lock_guard<std::mutex> lock(notesMutex_);
    uint8_t& n = sounding_[r.device][msg[0] & 0x0F][msg[1] & 0x7F];
    if (kind == 0x90 && msg[2] > 0) {
      if (n < 255) ++n;
    } else if (n > 0) {
      --n;
    }
  }
  return sent != Sent::kFull;
}

MidiBridge::Sent MidiBridge::SendWhenRoom(int device, const uint8_t* bytes, int length, int64_t untilNs) {
  Sent sent = SendBytes(device, bytes, length);
  while (sent == Sent::kFull && zep::rt::MonotonicNs() < untilNs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sent = SendBytes(device, bytes, length);
  }
  return sent;
}

void MidiBridge::AllNotesOff() {
  // The note-offs of a stop after a dense passage meet a full output queue; each waits for room
  // (the queue drains within a cycle of the device's server), all of them together no longer
  // than a scheduled record waits, so no note is left sounding.
  const int64_t until = zep::rt::MonotonicNs() + kFullRetryNs;
  std::lock_guard<std::mutex> lock(notesMutex_);
  for (int d = 0; d < kMaxDevices; ++d)
    for (int ch = 0; ch < 16; ++ch)
      for (int note = 0; note < 128; ++note)
        for (uint8_t& n = sounding_[d][ch][note]; n > 0; --n) {
          const uint8_t off[3] = {static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(note), 0};
          SendWhenRoom(d, off, 3, until);
        }
}

int MidiBridge::Fire(const Slot& slot) {
  return Send(slot.record, slot.data.empty() ? nullptr : slot.data.data(), slot.runTick);
}

void MidiBridge::SleepLocked(std::unique_lock<std::mutex>& lock, uint32_t seen, int64_t deadlineNs) {
  lock.unlock();
  wake_.WaitUntil(seen, deadlineNs);
  lock.lock();
}

void MidiBridge::Scheduler() {
  // Real-time scheduling where the system grants it; an ordinary thread otherwise.
  zep::rt::RaiseToRealTime(0, zep::rt::DeviceThreadPriority());
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    const uint32_t seen = wake_.Seen();
    TakeHandedStartLocked();
    const bool clock = clockOutput_ && syncOutput_ >= 0;
    if (!running_ || (count_ == 0 && !clock)) {
      SleepLocked(lock, seen, 0);
      continue;
    }
    int64_t next = count_ ? ring_[head_].runTick : INT64_MAX;
    const bool clockFirst = clock && nextClockRun_ <= next;
    if (clockFirst) next = nextClockRun_;
    if (next > MaxRunLocked()) {  // the outside clock has not got this far yet
      SleepLocked(lock, seen, zep::rt::MonotonicNs() + 20000000);
      continue;
    }
    const int64_t deadline = DeadlineOf(next);
    if (zep::rt::MonotonicNs() < deadline) {
      SleepLocked(lock, seen, deadline);
      continue;
    }
    firing_ = true;
    t_sendDeadline = deadline;
    if (clockFirst) {
      const int device = syncOutput_;
      const bool first = nextClockRun_ == 0;
      nextClockRun_ += timebase_ / 24 > 0 ? timebase_ / 24 : 1;
      lock.unlock();
      if (first) {
        const uint8_t start = 0xFA;
        SendBytes(device, &start, 1);
      }
      const uint8_t tick = 0xF8;
      SendBytes(device, &tick, 1);
      lock.lock();
    } else {
      // The slot stays valid while firing: producers only write past the queued count.
      const Slot* slot = &ring_[head_];
      lock.unlock();
      const bool sent = Fire(*slot) != 0;
      lock.lock();
      // A device whose output queue is full drains within a cycle of its server: the record
      // stays first and is tried again shortly (still stamped with its own time), and only one
      // that has waited kFullRetryNs is given up.
      if (!sent && count_ > 0 && zep::rt::MonotonicNs() - deadline < kFullRetryNs) {
        t_sendDeadline = 0;
        firing_ = false;
        fired_.notify_all();
        SleepLocked(lock, seen, zep::rt::MonotonicNs() + 1000000);
        continue;
      }
      if (count_ > 0) {  // a stop may have emptied the queue meanwhile
        head_ = (head_ + 1) % ring_.size();
        --count_;
      }
    }
    t_sendDeadline = 0;
    firing_ = false;
    fired_.notify_all();
  }
}

}  // namespace media
