// The audio clock: relates the running device's sample position to the millisecond time,
// estimating the device's true rate over a 128-entry sliding window and smoothing the offset
// between sample time and wall time. Integer arithmetic only; each update is constant-time.
#pragma once

#include <cstdint>

#include "interfaces/EngineLink.h"

namespace engine {

class AudioClock {
 public:
  static constexpr int kHistory = 128;

  AudioClock() = default;
  ~AudioClock() { Free(); }
  AudioClock(const AudioClock&) = delete;
  AudioClock& operator=(const AudioClock&) = delete;

  int Init(uint32_t rate);
  void Free();
  void SetBase(uint32_t time);
  int Update(uint32_t time, uint32_t position);
  bool IsRateDropped() const { return rateDropped_; }
  void Reanchor();
  uint32_t SamplesToMs(uint32_t position) const;
  void GetRecord(ClockRecord* record) const { *record = record_; }
  void SetEvent(HANDLE event) { event_ = event; }
  HANDLE Event() const { return event_; }
  void ResetHistory(int count);

 private:
  struct Pair {
    uint32_t dt;
    uint32_t ds;
  };
  uint32_t MsOf(uint32_t samples) const;

  uint32_t baseTime_ = 0;
  uint32_t first_ = 1;
  uint32_t filled_ = 0;
  uint32_t index_ = 0;
  Pair* history_ = nullptr;
  uint32_t secondCarry_ = 0;
  uint32_t remainder_ = 0;
  uint32_t windowTime_ = 0;
  uint32_t windowSamples_ = 0;
  uint32_t prevTime_ = 0;
  uint32_t prevPosition_ = 0;
  int64_t area_ = 0;
  uint32_t rateFilter_ = 0;
  int64_t offsetFilter_ = 0;  // 128 times the offset: wide, as a device far off the wall time overflows 32 bits
  uint32_t anchor_ = 0;
  uint32_t reference_ = 0;
  ClockRecord record_{};
  HANDLE event_ = nullptr;
  bool minimumTracking_ = false;
  bool rateDropped_ = false;
  uint32_t minimumRate_ = 0;
};

}  // namespace engine
