// The JACK-backed driver: a JACK client with two input and two output ports; every process
// callback of the server is one buffer switch, so the host runs on JACK's thread in step with
// the server. Init fails (and the driver is unusable) when no server is running.
#include <jack/jack.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/media/JackClientOpen.h"
#include "platform/media/asio/jack/JackAsioDriver.h"
#include "platform/rt/Clock.h"
#include "platform/rt/RealTime.h"

namespace media {
namespace {

void Quiet(const char*) {}

class JackAsioDriver final : public AsioDriver {
 public:
  JackAsioDriver() : AsioDriver(CLSID_JackAsioDriver) {}
  ~JackAsioDriver() override {
    Stop();
    if (client_) jack_client_close(client_);
  }

  STDMETHODIMP_(BOOL) Init(void*) override {
    if (client_) return TRUE;
    jack_status_t status;
    // A missing server is an ordinary answer here, not worth a message on the terminal.
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    client_ = OpenJackClient("zep", JackNoStartServer, &status);
    if (!client_) return FALSE;
    for (int i = 0; i < 2; ++i) {
      ins_[i] = jack_port_register(client_, ("in_" + std::to_string(i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
      outs_[i] = jack_port_register(client_, ("out_" + std::to_string(i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
      if (!ins_[i] || !outs_[i]) {
        jack_client_close(client_);
        client_ = nullptr;
        return FALSE;
      }
    }
    jack_set_process_callback(client_, &JackAsioDriver::Process, this);
    jack_set_buffer_size_callback(client_, &JackAsioDriver::BufferSize, this);
    bufferFrames_ = static_cast<int>(jack_get_buffer_size(client_));
    rate_ = jack_get_sample_rate(client_);
    jack_latency_range_t range;
    jack_port_get_latency_range(outs_[0], JackPlaybackLatency, &range);
    extraLatency_ = static_cast<int>(range.max);
    return TRUE;
  }
  // The server's rate is the only rate.
  STDMETHODIMP_(AsioResult) CanSampleRate(double rate) override {
    return client_ && rate == rate_ ? kAsioOk : kAsioNotPresent;
  }
  STDMETHODIMP_(AsioResult) SetSampleRate(double rate) override {
    return CanSampleRate(rate) == kAsioOk ? kAsioOk : kAsioInvalidParameter;
  }
  STDMETHODIMP_(AsioResult) Start() override {
    if (!client_ || !buffersCreated_) return kAsioNotPresent;
    if (active_) return kAsioOk;
    if (jack_activate(client_) != 0) return kAsioFailure;
    active_ = true;
    return kAsioOk;
  }
  STDMETHODIMP_(AsioResult) Stop() override {
    if (active_) jack_deactivate(client_);
    active_ = false;
    return kAsioOk;
  }
  // The buffers made again after a reset take the server's new size.
  STDMETHODIMP_(AsioResult) DisposeBuffers() override {
    const AsioResult r = AsioDriver::DisposeBuffers();
    if (const int frames = serverFrames_.load(); frames > 0) bufferFrames_ = frames;
    return r;
  }

 private:
  static int Process(jack_nframes_t frames, void* arg) {
    const zep::rt::RealTimeScope realTime;
    auto self = static_cast<JackAsioDriver*>(arg);
    if (static_cast<int>(frames) != self->bufferFrames_) return 0;
    const int half = self->Half();
    for (Channel& c : self->Channels())
      if (c.input)
        std::memcpy(c.halves[half].data(), jack_port_get_buffer(self->ins_[c.channel], frames), sizeof(float) * frames);
    // The cycle's start on the server's smoothed clock, moved onto ours: the server's
    // microsecond clock need not be CLOCK_MONOTONIC (it can run apart from it by a growing
    // amount), and the MIDI started from this time is stamped on ours.
    jack_nframes_t current = 0;
    jack_time_t start = 0, next = 0;
    float period = 0;
    const LONGLONG offset = zep::rt::MonotonicNs() - static_cast<LONGLONG>(jack_get_time()) * 1000;
    const LONGLONG now = jack_get_cycle_times(self->client_, &current, &start, &next, &period) == 0
                             ? static_cast<LONGLONG>(start) * 1000 + offset
                             : zep::rt::MonotonicNs();
    self->Switch(now);
    for (int i = 0; i < 2; ++i) {
      auto out = static_cast<float*>(jack_port_get_buffer(self->outs_[i], frames));
      bool active = false;
      for (Channel& c : self->Channels())
        if (!c.input && c.channel == i) {
          std::memcpy(out, c.halves[half].data(), sizeof(float) * frames);
          active = true;
        }
      if (!active) std::memset(out, 0, sizeof(float) * frames);
    }
    return 0;
  }

  // The server changed its period (jack_bufsize): the cycles of the old size go silent and the
  // host is asked to reset, as a driver whose settings changed asks.
  static int BufferSize(jack_nframes_t frames, void* arg) {
    auto self = static_cast<JackAsioDriver*>(arg);
    self->serverFrames_ = static_cast<int>(frames);
    if (static_cast<int>(frames) != self->bufferFrames_) self->Message(kAsioResetRequest, 0);
    return 0;
  }

  jack_client_t* client_ = nullptr;
  std::atomic<int> serverFrames_{0};
  jack_port_t* ins_[2] = {};
  jack_port_t* outs_[2] = {};
  bool active_ = false;
};

}  // namespace

IAsio* CreateJackAsioDriver() { return new JackAsioDriver; }

}  // namespace media
