// Common part of our drivers: reference counting, channel and buffer bookkeeping, clock
// sources and the per-half switch. A backend supplies the channel counts, rates and the thread
// that calls Switch once per buffer.
#pragma once

#include <atomic>
#include <vector>

#include "platform/media/asio/Asio.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_media)

namespace media {

class AsioDriver : public IAsio {
 public:
  explicit AsioDriver(const CLSID& clsid) : clsid_(clsid) {}
  virtual ~AsioDriver() = default;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP_(AsioResult) GetChannels(LONG* inputs, LONG* outputs) override;
  STDMETHODIMP_(AsioResult) GetLatencies(LONG* input, LONG* output) override;
  STDMETHODIMP_(AsioResult) GetBufferSize(LONG* minimum, LONG* maximum, LONG* preferred, LONG* granularity) override;
  STDMETHODIMP_(AsioResult) GetSampleRate(double* rate) override;
  STDMETHODIMP_(AsioResult) GetClockSources(AsioClockSource* sources, LONG* count) override;
  STDMETHODIMP_(AsioResult) SetClockSource(LONG index) override;
  STDMETHODIMP_(AsioResult) GetSamplePosition(LONGLONG* position, LONGLONG* systemTimeNs) override;
  STDMETHODIMP_(AsioResult) GetChannelInfo(AsioChannelInfo* info) override;
  STDMETHODIMP_(AsioResult) CreateBuffers(AsioBufferInfo* infos, LONG count, LONG bufferSize,
                                         const AsioCallbacks* callbacks) override;
  STDMETHODIMP_(AsioResult) DisposeBuffers() override;
  STDMETHODIMP_(AsioResult) ControlPanel() override { return kAsioOk; }
  STDMETHODIMP_(AsioResult) Future(LONG, void*) override { return kAsioNotPresent; }
  STDMETHODIMP_(AsioResult) OutputReady() override { return kAsioOk; }

 protected:
  struct Channel {
    bool input;
    int channel;
    std::vector<float> halves[2];
  };
  // Runs one buffer: the host processes the current half, then the halves swap.
  int Switch(LONGLONG timeNs);  // returns the half just processed
  // The active channels' halves for the current switch.
  std::vector<Channel>& Channels() { return channels_; }
  int Half() const { return half_; }
  // A message to the host through the callbacks of its buffers; 0 without them.
  LONG Message(LONG selector, LONG value);

  int inputs_ = 2;
  int outputs_ = 2;
  int bufferFrames_ = 256;
  int extraLatency_ = 0;
  double rate_ = 48000;
  bool buffersCreated_ = false;

 private:
  CLSID clsid_;
  std::atomic<ULONG> refs_{1};
  std::vector<Channel> channels_;
  AsioCallbacks callbacks_{};
  int half_ = 0;
  std::atomic<LONGLONG> position_{0};
  std::atomic<LONGLONG> positionTime_{0};
  AsioTime time_{};
};

// Creates our null driver with one reference (the JACK driver: jack/JackAsioDriver.h).
IAsio* CreateNullAsioDriver();

}  // namespace media

ZEP_PUBLIC_END(zep_media)
