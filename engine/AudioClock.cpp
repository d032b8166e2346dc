/*
 * Turns pairs of device sample position and millisecond time into a smoothed rate, an offset and a
 * sample-to-time mapping. Init must succeed before Update takes pairs, and SetBase gives the time
 * that later times are measured from. Each Update swaps the oldest interval of the window for the
 * newest, derives rate and offset from the window sums and publishes them in record_, from which
 * SamplesToMs extrapolates. Reanchor restarts the window at the last position after a break.
 */
#include "engine/AudioClock.h"

#include <new>

#include "platform/win32/Kernel.h"

namespace engine {

int AudioClock::Init(uint32_t rate) {
  if (!history_) {
    history_ = new (std::nothrow) Pair[kHistory];
    if (!history_) return 0;
  }
  ResetHistory(kHistory);
  minimumTracking_ = false;
  rateDropped_ = false;
  secondCarry_ = 0;
  reference_ = 0;
  record_.offset = 0;
  offsetFilter_ = 0;
  first_ = 1;
  record_.nominalRate = rate;
  record_.rate = rate;
  return 1;
}

void AudioClock::Free() {
  delete[] history_;
  history_ = nullptr;
}

void AudioClock::ResetHistory(int count) {
  if (history_)
    for (int i = 0; i < count && i < kHistory; ++i) history_[i] = {0, 0};
  filled_ = 0;
  index_ = 0;
  windowTime_ = 0;
  windowSamples_ = 0;
  area_ = 0;
}

void AudioClock::SetBase(uint32_t time) {
  baseTime_ = time;
  record_.time = time;
}

// Whole seconds are split off because samples * 1000 would overflow 32 bits after about 97 s at
// 44100 Hz. With n = 44100, 66150 samples give 1000 + 500 = 1500 ms. nominalRate must not be zero.
uint32_t AudioClock::MsOf(uint32_t samples) const {
  const uint32_t n = record_.nominalRate;
  return (samples / n) * 1000 + (samples % n) * 1000 / n;
}

int AudioClock::Update(uint32_t time, uint32_t s) {
  rateDropped_ = false;
  if (!history_ || record_.nominalRate == 0) return 0;
  uint32_t dT = time - baseTime_;
  uint32_t rate = record_.rate;
  int32_t offset = record_.offset;
  if (first_) {
    // The device has not moved yet, so the time base slides up to now.
    if (s == 0) {
      baseTime_ = time;
      record_.time = time;
      return 1;
    }
    if (dT == 0) return 0;
    uint32_t estimate = (s / dT) * 1000 + (s % dT) * 1000 / dT;
    (void)estimate;
    if (s < 2) {
      offset = -static_cast<int32_t>(dT);
    } else {
      prevPosition_ = remainder_ = anchor_ = reference_ = s;
      prevTime_ = dT;
      first_ = 0;
      offset = static_cast<int32_t>(MsOf(s) - dT);
      offsetFilter_ = int64_t{offset} * 128;
    }
  } else {
    uint32_t d = dT - prevTime_;
    if (d == 0) return 0;
    uint32_t e = s - prevPosition_;
    prevTime_ = dT;
    prevPosition_ = s;
    Pair old = history_[index_];
    // area_ is twice the area under position over time, so area_ / wt is the window's fitted end
    // position. One 10 ms interval of 441 samples gives 4410, q = 441 and 44100 Hz.
    uint32_t gain = (2 * (windowSamples_ - old.ds + e) - e) * d;
    uint32_t loss = (2 * windowTime_ - old.dt) * old.ds;
    area_ += static_cast<int64_t>(gain) - static_cast<int64_t>(loss);
    windowTime_ += d - old.dt;
    windowSamples_ += e - old.ds;
    const int64_t wt = windowTime_;
    const int64_t q = wt ? area_ / wt : 0;
    uint32_t estimate = wt ? static_cast<uint32_t>((q / wt) * 1000 + (q % wt) * 1000 / wt) : rate;
    if (filled_ < static_cast<uint32_t>(kHistory)) {
      ++filled_;
      rateFilter_ = estimate * 128;
      rate = estimate;
    } else {
      remainder_ += old.ds;
      anchor_ += old.ds;
      rateFilter_ = ((rateFilter_ * 126 + 64) >> 7) + 2 * estimate;
      rate = rateFilter_ >> 7;
    }
    history_[index_] = {d, e};
    reference_ = anchor_ + static_cast<uint32_t>(q);
    index_ = (index_ + 1) % kHistory;
    // Whole seconds move into secondCarry_ as milliseconds, which keeps the remainder small
    // without losing time.
    while (remainder_ >= record_.nominalRate) {
      remainder_ -= record_.nominalRate;
      secondCarry_ += 1000;
    }
    uint32_t x = remainder_ + static_cast<uint32_t>(q);
    offset = static_cast<int32_t>(MsOf(x) + secondCarry_ - dT);
    offsetFilter_ = (offsetFilter_ * 83 + 64) / 128 + 45 * offset;
    offset = static_cast<int32_t>(offsetFilter_ / 128);
  }
  // Rate-drop detector.
  if (!minimumTracking_) {
    if (filled_ == 16) {
      minimumTracking_ = true;
      // The floor lies 1/128 below the rate: 43755 for 44100.
      minimumRate_ = (rate * 127) >> 7;
    }
  } else if (rate < minimumRate_) {
    rateDropped_ = true;
    minimumRate_ = rate;
  } else if (filled_ >= 16 && rate > record_.rate) {
    minimumRate_ = (rate * 127) >> 7;
  }
  record_.rate = rate;
  record_.offset = offset;
  record_.time = baseTime_ + dT;
  if (event_) SetEvent(event_);
  return 1;
}

void AudioClock::Reanchor() {
  if (first_ || record_.nominalRate == 0) return;
  remainder_ += prevPosition_ - anchor_;
  anchor_ = reference_ = prevPosition_;
  offsetFilter_ = int64_t{static_cast<int32_t>(MsOf(remainder_) - prevTime_ + secondCarry_)} * 128;
  ResetHistory(static_cast<int>(filled_));
}

uint32_t AudioClock::SamplesToMs(uint32_t s) const {
  if (record_.rate == 0) return record_.time;
  // Signed, so positions behind the reference map to earlier times, even across a 32-bit wrap of
  // s.
  const int64_t delta = static_cast<int64_t>(static_cast<int32_t>(s - reference_));
  return static_cast<uint32_t>(delta * 1000 / static_cast<int64_t>(record_.rate)) + record_.time;
}

}  // namespace engine
