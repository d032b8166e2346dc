// Waveform peaks of a wave file for the block area: per 256 frames the largest and the
// smallest sample of each channel as offset-binary bytes, kept in memory (CWavePeakCache, shared
// by the audio blocks of one pane) and on disk in a ".awc" file beside the wave, reused while it
// is newer than the wave.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/audio/WaveFile.h"
#include "platform/win32/Types.h"

class CBrevanoDoc;
class CDC;

inline constexpr UINT kPeakStep = 256;

// Where the progress of a build goes (the status bar in the program).
class IPeakProgress {
 public:
  virtual void Begin(UINT total) = 0;
  virtual void Step(UINT done) = 0;
  virtual void End() = 0;

 protected:
  ~IPeakProgress() = default;
};

struct PeakDrawInfo {
  CDC* dc = nullptr;
  const CBrevanoDoc* song = nullptr;
  int ticksPerPixel = 1;
  int left = 0, top = 0, right = 0, bottom = 0;  // the left edge stands for firstTick
  int64_t regionStart = 0;                       // 100 ns into the wave file
  int64_t regionEnd = 0;
  int firstTick = 0;
  int64_t blockStartTime = 0;  // song time of the block's start, 100 ns
};

class CWavePeakCache {
 public:
  explicit CWavePeakCache(const WaveFormat& format);
  virtual ~CWavePeakCache();
  CWavePeakCache(const CWavePeakCache&) = delete;
  CWavePeakCache& operator=(const CWavePeakCache&) = delete;

  // The peak file of a wave: "take.wav" has "take.awc"; any other name keeps all of itself and
  // gets ".awc" ("take.WAV.awc", "loop.awc.awc"), one without a "." gets "..awc" ("take..awc"),
  // so two waves of one stem, or a wave and its own cache, never share a name.
  static std::string CacheFileName(const std::string& wavePath);

  // 1: another file; 0: this file, unchanged since the fill; 2: this file, changed or unreadable.
  int Match(const std::string& path) const;
  // FALSE, touching nothing, when the file at the cache name is not the size of this wave's
  // peaks (it is not ours); a stale or damaged one of the right size is deleted.
  BOOL Load(const std::string& path);
  BOOL Build(const std::string& path, IPeakProgress* progress = nullptr);
  BOOL Save() const;
  void Draw(const PeakDrawInfo& info) const;

  int m_refs = 0;
  const std::string& WavePath() const { return m_path; }
  UINT StepCount() const { return m_steps; }
  int Channels() const { return m_format.channels; }
  // Entry j of a channel: (largest, smallest); null past the data.
  const BYTE* Entry(int channel, UINT j) const;

 private:
  void Free();
  std::string m_path;
  WaveFormat m_format;
  std::vector<BYTE> m_channel[2];
  UINT m_steps = 0;
  int64_t m_waveTime = 0;  // the wave's modification time, nanoseconds
};

// The pane's caches: one per wave file in use.
class CWavePeakCacheList {
 public:
  // The cache serving `path` with its count raised, made (and built) when none serves it; a
  // cache of the same file that went stale is built again in place. Null when the wave cannot
  // be read.
  CWavePeakCache* Acquire(const std::string& path, IPeakProgress* progress = nullptr);
  static void Release(CWavePeakCache* cache) {
    if (cache && cache->m_refs > 0) --cache->m_refs;
  }
  // Builds every cache in use again from its wave.
  void RebuildAll(IPeakProgress* progress = nullptr);
  void Clear() { m_caches.clear(); }
  size_t Count() const { return m_caches.size(); }

 private:
  std::vector<std::unique_ptr<CWavePeakCache>> m_caches;
};
