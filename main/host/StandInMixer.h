// The program's stand-in audio mixer: a channel table of mono channels (neighbours can be
// joined to stereo pairs), per-channel latencies, and a mixing engine that sums the song's
// mixer channels, the click and the audition channels into the first two device outputs and
// into the capture buffers. A song without an audio mixer plug-in mixes through it.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "interfaces/MPClient.h"
#include "interfaces/MPGuids.h"
#include "platform/com/Object.h"

namespace zep::host {

// "NativeType" bit of an audio mixer.
inline constexpr DWORD kNativeMixer = 0x2;

class StandInMixer final : public zep::com::Implements<IMPMixerClient, IMPMixerData> {
 public:
  explicit StandInMixer(UINT channels = 16);

  STDMETHODIMP GetBusSummary(void* out12) override;
  STDMETHODIMP GetChannelSummary(void* out16) override;
  STDMETHODIMP SetChannel(int index, int mode, const void* record8) override;
  STDMETHODIMP GetChannel(int index, void* out16) override;
  STDMETHODIMP SetChannelLock(int, DWORD, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP Start() override;
  STDMETHODIMP SetHostInfo(const void* record44) override;
  // Sums into outputs 0 and 1 (others silent): a joined pair as left and right, a mono channel
  // into both; the extra channels scaled by their level / 127.
  STDMETHODIMP MixRecord(const AudioMixRecord* record) override;
  STDMETHODIMP BeginStreaming() override {
    ++m_begins;
    return S_OK;
  }
  STDMETHODIMP ResetMixer() override;

  STDMETHODIMP GetMixerData(const GUID* key, DWORD a, DWORD b, DWORD format, void* out) override;
  STDMETHODIMP SetMixerData(const GUID* key, DWORD a, DWORD b, DWORD format, const void* in) override;

  // For the tests and the settings: a channel's reported latency in frames.
  void SetLatency(UINT channel, DWORD frames);
  UINT ChannelCount() const { return static_cast<UINT>(m_channels.size()); }
  int Started() const { return m_started; }
  int Resets() const { return m_resets; }
  int Begins() const { return m_begins; }
  std::vector<DWORD> SoftSynths() const;

 private:
  mutable std::mutex m_lock;  // the table; the mixing engine reads the joined flags only
  std::vector<MixerChannelRecord> m_channels;
  std::vector<std::atomic<BYTE>> m_joined;
  std::map<UINT, DWORD> m_latency;
  std::vector<DWORD> m_softSynths;
  BYTE m_hostInfo[44] = {};
  int m_started = 0;
  std::atomic<int> m_resets{0};
  std::atomic<int> m_begins{0};
};

}  // namespace zep::host
