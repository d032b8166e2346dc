// The sources sounding on one audio track (or the metronome, or the audition player): each a
// WaveFileReader streaming a file, or a ClickWaveSource serving a built-in click, rendered chunk
// by chunk into the set's own rings and added into the engine's mixer channels buffer by buffer.
#pragma once

#include "interfaces/MPClient.h"
#include "main/files/WaveFileReader.h"
#include "platform/win32/Kernel.h"

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

// One entry of the mixer channel array that the audio stream client hands to its sets.
using AudioMixerChannel = MixerChannelBuffer;

// The two built-in click sounds: 16-bit mono PCM at 44100 Hz.
inline constexpr char kClickHigh[] = "MetroH";
inline constexpr char kClickLow[] = "MetroL";
struct ClickSound {
  const int16_t* samples;
  UINT frames;
};
ClickSound GetClickSound(LPCTSTR name);  // any name but "MetroH" gives "MetroL"

class ClickWaveSource : public WaveFileReader {
 public:
  using WaveFileReader::WaveFileReader;
  BOOL OpenForPlayback(LPCTSTR name) override;
  void Close() override;
  BOOL Seek(LONGLONG offset, DWORD origin) override;
  BOOL Read(void* target, DWORD bytes, DWORD* bytesRead) override;
  LONGLONG GetPosition() const { return m_position; }
  LONGLONG GetLength() const { return m_length; }

 private:
  LONGLONG m_position = 0;
  LONGLONG m_length = 0;
  const int16_t* m_sound = nullptr;
  const int16_t* m_read = nullptr;
};

// Changes come from one thread at a time (the owner serialises them); MixInto runs on the
// device callback beside them and takes no lock: it reads the first mixer channel and the
// channel count once each, and a second ring, once made, stays until the set goes.
class AudioSourceSet {
 public:
  AudioSourceSet(UINT sampleRate, UINT ringFrames, INT trackNumber, UINT mixerChannel,
                 UINT channelCount, UINT interpolationMode, void* rawScratch, float* blockScratch);
  ~AudioSourceSet();
  AudioSourceSet(const AudioSourceSet&) = delete;
  AudioSourceSet& operator=(const AudioSourceSet&) = delete;

  // 0, or -1 when a ring cannot be allocated.
  int AllocateBuffers(UINT samples);
  BOOL SetChannelCount(UINT count);
  // A new track number and first mixer channel for the set.
  void Retarget(INT trackNumber, UINT mixerChannel);
  BOOL AddSegment(DWORD sourceId, LPCTSTR path, LONGLONG delay, LONGLONG fileStart,
                  LONGLONG fileEnd, LONGLONG tail, LONGLONG renderOffset);
  BOOL AddControlPoint(DWORD sourceId, BYTE controller, BYTE value, LONGLONG position);
  BOOL Render(UINT ringOffset, UINT frames, LONGLONG songFramePosition);
  BOOL MixInto(const AudioMixerChannel* channels, UINT channelCount, UINT ringOffset, UINT frames,
               BOOL fade);
  BOOL Remove(DWORD sourceId);
  float GetLevel() const { return m_level.load(std::memory_order_relaxed); }

  INT GetTrackNumber() const { return m_trackNumber; }
  UINT GetChannelCount() const { return m_channelCount.load(std::memory_order_relaxed); }
  size_t GetSourceCount() const { return m_ids.size(); }
  WaveFileReader* FindSource(DWORD sourceId) const;
  float* GetRing(UINT channel) const { return channel < 2 ? m_rings[channel] : nullptr; }

 private:
  WaveFileReader* CreateSource(DWORD sourceId, bool click, UINT interpolationMode);

  INT m_trackNumber;
  std::atomic<UINT> m_mixerChannel;
  std::atomic<UINT> m_channelCount;  // published after the ring it needs
  UINT m_sampleRate;
  UINT m_ringFrames;
  std::unordered_map<DWORD, std::unique_ptr<WaveFileReader>> m_sources;
  float* m_rings[2] = {nullptr, nullptr};
  void* m_rawScratch;
  float* m_blockScratch;
  std::vector<DWORD> m_ids;  // in the order the sources were added
  UINT m_ringSamples = 0;
  UINT m_interpolationMode;
  std::atomic<float> m_level{0.0f};
};
