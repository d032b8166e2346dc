/*
 * Keeps a table of mixer channels and sums the song's audio into a stereo master. SetChannel edits
 * the table under m_lock and mirrors the join state into m_joined, which is what MixRecord reads,
 * so mixing does not wait for that lock. Audio flows from the record's channels and extras into a
 * left and a right target, then into the capture buffers. Latencies and soft synth values are
 * stored beside the table and do not affect the mix.
 */
#include "main/host/StandInMixer.h"

#include <algorithm>
#include <cstring>

namespace zep::host {

// Channel i starts unjoined, with input i in word 0. Both vectors keep the size they get here:
// atomics cannot be moved into a grown vector, and MixRecord reads the size without the lock.
StandInMixer::StandInMixer(UINT channels) : m_channels(channels), m_joined(channels) {
  for (UINT i = 0; i < channels; ++i) {
    m_channels[i] = {{i, 0, 1, 0}};
    m_joined[i] = 0;
  }
}

HRESULT StandInMixer::GetBusSummary(void* out12) {
  if (!out12) return E_POINTER;
  auto* s = static_cast<MixerBusSummary*>(out12);
  s->word0 = 2;
  s->word1 = 0;
  // Allocated afresh on each call and not kept here, so the caller owns it and frees it with
  // CoTaskMemFree.
  s->block = CoTaskMemAlloc(4);
  return s->block ? S_OK : E_OUTOFMEMORY;
}

HRESULT StandInMixer::GetChannelSummary(void* out16) {
  if (!out16) return E_POINTER;
  auto* s = static_cast<MixerChannelSummary*>(out16);
  std::lock_guard<std::mutex> g(m_lock);
  s->word0 = 0;
  s->block = CoTaskMemAlloc(4);
  s->word2 = 0;
  s->count = static_cast<DWORD>(m_channels.size());
  return s->block ? S_OK : E_OUTOFMEMORY;
}

HRESULT StandInMixer::SetChannel(int index, int mode, const void* record8) {
  if (!record8) return E_POINTER;
  const auto* r = static_cast<const DWORD*>(record8);
  std::lock_guard<std::mutex> g(m_lock);
  if (index < 0 || static_cast<size_t>(index) >= m_channels.size()) return E_INVALIDARG;
  if (mode == MIXER_SET_JOIN) {
    // Joins the channel with its right neighbour (1) or parts the pair again (0).
    const size_t left = static_cast<size_t>(index) & ~size_t(1);
    // Masking bit 0 finds the pair: channels 4 and 5 both give left 4. With 15 channels, index 14
    // has no right neighbour and is refused.
    if (r[0] > 1 || left + 1 >= m_channels.size()) return E_INVALIDARG;
    // A joined pair takes its input in stereo (word 1 bit 1) and plays as left and right.
    for (size_t c : {left, left + 1}) {
      m_channels[c].words[3] = r[0];
      // Only bit 1 changes: a word of 1 becomes 3 when joined and 1 again when parted.
      m_channels[c].words[1] = r[0] ? (m_channels[c].words[1] | 2) : (m_channels[c].words[1] & ~DWORD(2));
      m_joined[c] = static_cast<BYTE>(r[0]);
    }
    return S_OK;
  }
  if (mode == MIXER_SET_INPUT) {
    // A stereo input feeds the pair from its even channel: the input and the one after it.
    if (r[1] == 2) {
      const size_t left = static_cast<size_t>(index) & ~size_t(1);
      if (left + 1 >= m_channels.size()) return E_INVALIDARG;
      // Input 6 set in stereo on channel 5 gives channel 4 input 6 and channel 5 input 7.
      m_channels[left].words[0] = r[0];
      m_channels[left + 1].words[0] = r[0] + 1;
    } else {
      m_channels[index].words[0] = r[0];
    }
    return S_OK;
  }
  if (mode == MIXER_SET_WORD2) {
    m_channels[index].words[2] = r[0];
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT StandInMixer::GetChannel(int index, void* out16) {
  if (!out16) return E_POINTER;
  std::lock_guard<std::mutex> g(m_lock);
  if (index < 0 || static_cast<size_t>(index) >= m_channels.size()) return E_INVALIDARG;
  std::memcpy(out16, &m_channels[index], sizeof(MixerChannelRecord));
  return S_OK;
}

HRESULT StandInMixer::Start() {
  ++m_started;
  return S_OK;
}

HRESULT StandInMixer::SetHostInfo(const void* record44) {
  if (!record44) return E_POINTER;
  std::memcpy(m_hostInfo, record44, sizeof m_hostInfo);
  return S_OK;
}

HRESULT StandInMixer::MixRecord(const AudioMixRecord* r) {
  if (!r) return E_POINTER;
  const UINT n = r->frames;
  float* left = r->outputCount > 0 && r->outputs ? r->outputs[0] : nullptr;
  float* right = r->outputCount > 1 && r->outputs ? r->outputs[1] : nullptr;
  // Channels are added onto what the buffers hold, so they must be silent first.
  for (INT c = 0; r->outputs && c < r->outputCount; ++c)
    if (r->outputs[c]) std::fill(r->outputs[c], r->outputs[c] + n, 0.0f);
  // Without device outputs the capture buffers still receive the master.
  float* l = left ? left : r->captureLeft;
  float* rr = right ? right : r->captureRight;
  // A side without a device output mixes straight into its capture buffer, which then needs
  // clearing too.
  if (l && l == r->captureLeft) std::fill(l, l + n, 0.0f);
  if (rr && rr == r->captureRight) std::fill(rr, rr + n, 0.0f);
  auto add = [n](float* to, const float* from, float gain) {
    if (!to || !from) return;
    for (UINT i = 0; i < n; ++i) to[i] += from[i] * gain;
  };
  const UINT count = std::min<UINT>(r->channelCount, static_cast<UINT>(m_joined.size()));
  for (UINT c = 0; r->channels && c < count; ++c) {
    const float* b = r->channels[c].buffer;
    if (m_joined[c].load(std::memory_order_relaxed)) {
      add((c & 1) ? rr : l, b, 1.0f);
    } else {
      add(l, b, 1.0f);
      add(rr, b, 1.0f);
    }
  }
  for (DWORD e = 0; r->extras && e < r->extraCount; ++e) {
    const MixerExtraChannel& x = r->extras[e];
    if (!x.level) continue;
    // Levels above 127 count as 127: 64 gives a gain of about 0.504, 200 gives 1.0.
    const float gain = static_cast<float>(std::min<DWORD>(x.level, 127)) / 127.0f;
    add(l, x.left, gain);
    add(rr, x.right, gain);
  }
  if (r->captureLeft && l && l != r->captureLeft) std::copy(l, l + n, r->captureLeft);
  if (r->captureRight && rr && rr != r->captureRight) std::copy(rr, rr + n, r->captureRight);
  return S_OK;
}

HRESULT StandInMixer::ResetMixer() {
  ++m_resets;
  return S_OK;
}

HRESULT StandInMixer::GetMixerData(const GUID* key, DWORD a, DWORD, DWORD format, void* out) {
  if (!key || !out) return E_POINTER;
  if (*key == MIXERDATA_LATENCY && format == 4) {
    std::lock_guard<std::mutex> g(m_lock);
    const auto it = m_latency.find(a);
    // A channel without an entry reports 0, which is why SetLatency can erase instead of storing
    // 0.
    const DWORD v = it == m_latency.end() ? 0 : it->second;
    std::memcpy(out, &v, 4);
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT StandInMixer::SetMixerData(const GUID* key, DWORD, DWORD, DWORD format, const void* in) {
  if (!key || !in) return E_POINTER;
  if (*key == MIXERDATA_SOFTSYNTH && format == 8) {
    DWORD r[2];
    std::memcpy(r, in, 8);
    std::lock_guard<std::mutex> g(m_lock);
    // Only the second DWORD is kept, and a repeated value is appended again.
    m_softSynths.push_back(r[1]);
    return S_OK;
  }
  return E_INVALIDARG;
}

void StandInMixer::SetLatency(UINT channel, DWORD frames) {
  std::lock_guard<std::mutex> g(m_lock);
  if (frames) m_latency[channel] = frames;
  else m_latency.erase(channel);
}

std::vector<DWORD> StandInMixer::SoftSynths() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_softSynths;
}

}  // namespace zep::host
