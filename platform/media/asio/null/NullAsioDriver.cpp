// The null driver: two inputs of silence and two outputs that go nowhere, switched by a thread
// paced with absolute deadlines at the chosen rate.
#include <time.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/media/asio/AsioDriver.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Priority.h"

namespace media {
namespace {

class NullAsioDriver final : public AsioDriver {
 public:
  NullAsioDriver() : AsioDriver(CLSID_NullAsioDriver) {}
  ~NullAsioDriver() override { Stop(); }

  // The buffer size may be chosen through ZEP_NULL_AUDIO_FRAMES (16 to 8192 frames).
  STDMETHODIMP_(BOOL) Init(void*) override {
    if (const char* frames = std::getenv("ZEP_NULL_AUDIO_FRAMES")) {
      const int n = std::atoi(frames);
      if (n >= 16 && n <= 8192) bufferFrames_ = n;
    }
    return TRUE;
  }
  STDMETHODIMP_(AsioResult) CanSampleRate(double rate) override {
    for (double r : {11025.0, 22050.0, 44100.0, 48000.0, 96000.0})
      if (rate == r) return kAsioOk;
    return kAsioNotPresent;
  }
  STDMETHODIMP_(AsioResult) SetSampleRate(double rate) override {
    if (CanSampleRate(rate) != kAsioOk) return kAsioInvalidParameter;
    if (running_) return kAsioInvalidMode;
    rate_ = rate;
    return kAsioOk;
  }
  STDMETHODIMP_(AsioResult) Start() override {
    if (!buffersCreated_) return kAsioNotPresent;
    if (running_.exchange(true)) return kAsioOk;
    thread_ = std::thread([this] { Run(); });
    return kAsioOk;
  }
  STDMETHODIMP_(AsioResult) Stop() override {
    if (!running_.exchange(false)) return kAsioOk;
    thread_.join();
    return kAsioOk;
  }

 private:
  void Run() {
    // The device's clock: real-time scheduling where the system grants it.
    zep::rt::RaiseToRealTime(0, zep::rt::DeviceThreadPriority());
    const int64_t start = zep::rt::MonotonicNs();
    int64_t frames = 0;
    while (running_) {
      const int64_t due = start + frames * 1000000000 / static_cast<int64_t>(rate_);
      timespec ts{static_cast<time_t>(due / 1000000000), static_cast<long>(due % 1000000000)};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
      if (!running_) break;
      for (Channel& c : Channels())
        if (c.input) std::memset(c.halves[Half()].data(), 0, sizeof(float) * bufferFrames_);
      Switch(due);
      frames += bufferFrames_;
    }
  }

  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace

IAsio* CreateNullAsioDriver() { return new NullAsioDriver; }

}  // namespace media
