/*
 * Implements the backend-independent half of a driver: the host creates buffers, and the backend's
 * thread then calls Switch once per buffer. CreateBuffers allocates two halves per channel, gives
 * their addresses to the host and copies its callbacks. Switch has the host process one half,
 * advances the position and flips to the other. Channel counts, buffer size and rate come from
 * protected fields that a backend can set, and the queries answer from them.
 */
#include "platform/media/asio/AsioDriver.h"

#include <cstdio>
#include <cstring>

namespace media {

// Accepts the driver's own class identifier as an interface, because hosts ask for it in place of
// a common one.
STDMETHODIMP AsioDriver::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == clsid_) {
    *ppv = static_cast<IAsio*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) AsioDriver::Release() {
  // The count is kept in a local because refs_ is gone once the object deletes itself.
  const ULONG n = --refs_;
  if (n == 0) delete this;
  return n;
}

STDMETHODIMP_(AsioResult) AsioDriver::GetChannels(LONG* inputs, LONG* outputs) {
  if (!inputs || !outputs) return kAsioInvalidParameter;
  *inputs = inputs_;
  *outputs = outputs_;
  return kAsioOk;
}

STDMETHODIMP_(AsioResult) AsioDriver::GetLatencies(LONG* input, LONG* output) {
  if (!input || !output) return kAsioInvalidParameter;
  *input = bufferFrames_ + extraLatency_;
  *output = bufferFrames_ + extraLatency_;
  return kAsioOk;
}

STDMETHODIMP_(AsioResult) AsioDriver::GetBufferSize(LONG* minimum, LONG* maximum, LONG* preferred, LONG* granularity) {
  if (!minimum || !maximum || !preferred || !granularity) return kAsioInvalidParameter;
  *minimum = *maximum = *preferred = bufferFrames_;
  *granularity = 0;
  return kAsioOk;
}

STDMETHODIMP_(AsioResult) AsioDriver::GetSampleRate(double* rate) {
  if (!rate) return kAsioInvalidParameter;
  *rate = rate_;
  return kAsioOk;
}

STDMETHODIMP_(AsioResult) AsioDriver::GetClockSources(AsioClockSource* sources, LONG* count) {
  // count must offer room for at least one entry, since exactly one source is reported. Its index
  // is 0 from the memset, the only index SetClockSource accepts.
  if (!sources || !count || *count < 1) return kAsioInvalidParameter;
  std::memset(sources, 0, sizeof *sources);
  sources->channel = -1;
  sources->isCurrent = TRUE;
  std::strcpy(sources->name, "Internal");
  *count = 1;
  return kAsioOk;
}

STDMETHODIMP_(AsioResult) AsioDriver::SetClockSource(LONG index) {
  return index == 0 ? kAsioOk : kAsioInvalidParameter;
}

STDMETHODIMP_(AsioResult) AsioDriver::GetSamplePosition(LONGLONG* position, LONGLONG* systemTimeNs) {
  if (!position || !systemTimeNs) return kAsioInvalidParameter;
  if (!buffersCreated_) return kAsioNotPresent;
  *position = position_;
  *systemTimeNs = positionTime_;
  return kAsioOk;
}

STDMETHODIMP_(AsioResult) AsioDriver::GetChannelInfo(AsioChannelInfo* info) {
  // The direction picks the limit: with two outputs, output channels 0 and 1 pass and 2 is
  // refused.
  if (!info || info->channel < 0 || info->channel >= (info->isInput ? inputs_ : outputs_))
    return kAsioInvalidParameter;
  info->isActive = FALSE;
  for (const Channel& c : channels_)
    if (c.input == static_cast<bool>(info->isInput) && c.channel == info->channel) info->isActive = TRUE;
  info->group = 0;
  info->type = 19;  // 32-bit float, little-endian
  // Names count from one, so output channel 0 is "Out 1".
  std::snprintf(info->name, sizeof info->name, "%s %d", info->isInput ? "In" : "Out",
                static_cast<int>(info->channel) + 1);
  return kAsioOk;
}

STDMETHODIMP_(AsioResult) AsioDriver::CreateBuffers(AsioBufferInfo* infos, LONG count, LONG bufferSize,
                                                    const AsioCallbacks* callbacks) {
  if (buffersCreated_) return kAsioInvalidMode;
  if (!infos || count <= 0 || !callbacks || bufferSize != bufferFrames_) return kAsioInvalidParameter;
  channels_.clear();
  for (LONG i = 0; i < count; ++i) {
    if (infos[i].channel < 0 || infos[i].channel >= (infos[i].isInput ? inputs_ : outputs_)) {
      // Drops the channels gathered so far; otherwise GetChannelInfo would report them as active
      // after a failed call.
      channels_.clear();
      return kAsioInvalidParameter;
    }
    Channel c{infos[i].isInput != 0, static_cast<int>(infos[i].channel), {}};
    channels_.push_back(std::move(c));
  }
  for (LONG i = 0; i < count; ++i) {
    // Both halves start as silence. The addresses handed out below stay valid until DisposeBuffers
    // clears channels_, so nothing may resize the halves before then.
    for (auto& h : channels_[i].halves) h.assign(bufferFrames_, 0.0f);
    infos[i].buffers[0] = channels_[i].halves[0].data();
    infos[i].buffers[1] = channels_[i].halves[1].data();
  }
  // Copied, so the host's structure need not outlive this call, though the functions it points to
  // must.
  callbacks_ = *callbacks;
  half_ = 0;
  position_ = 0;
  buffersCreated_ = true;
  return kAsioOk;
}

STDMETHODIMP_(AsioResult) AsioDriver::DisposeBuffers() {
  if (!buffersCreated_) return kAsioInvalidMode;
  // Stopping comes first because Switch must not run once the halves are freed.
  Stop();
  buffersCreated_ = false;
  channels_.clear();
  return kAsioOk;
}

LONG AsioDriver::Message(LONG selector, LONG value) {
  return buffersCreated_ && callbacks_.message ? callbacks_.message(selector, value, nullptr, nullptr) : 0;
}

// Prefers the callback with time information and falls back to the plain one. The host sees the
// position of the half's first frame, since the advance comes afterwards: with 256 frames, 0 on
// the first switch and 256 on the second.
int AsioDriver::Switch(LONGLONG timeNs) {
  const int processed = half_;
  positionTime_ = timeNs;
  if (callbacks_.bufferSwitchTimeInfo) {
    time_.timeInfo = {1.0, timeNs, position_, rate_, kAsioSystemTimeValid | kAsioSamplePositionValid};
    callbacks_.bufferSwitchTimeInfo(&time_, half_, TRUE);
  } else if (callbacks_.bufferSwitch) {
    callbacks_.bufferSwitch(half_, TRUE);
  }
  position_ += bufferFrames_;
  half_ ^= 1;
  // half_ has already flipped, so the backend needs this value to find the samples the host just
  // handled.
  return processed;
}

}  // namespace media
