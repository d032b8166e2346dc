// The audition player: stretches of wave files, with volume and pan points, played through the
// running device while the song need not play. Its clock starts at 0 with Start and advances by
// one chunk per refill; it renders into its own two-channel ring on a worker thread and hands
// one block per device buffer to the audio stream client.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <string>

#include "main/files/AudioSourceSet.h"
#include "main/transport/WorkerThread.h"
#include "platform/win32/Kernel.h"

namespace zep::transport {

class AudioFileStreamer {
 public:
  AudioFileStreamer() = default;
  ~AudioFileStreamer();
  AudioFileStreamer(const AudioFileStreamer&) = delete;
  AudioFileStreamer& operator=(const AudioFileStreamer&) = delete;

  BOOL Setup(UINT sampleRate, UINT framesPerBlock, UINT ringBlocks, UINT blocksPerRefill,
             UINT interpolationMode, void* rawScratch, float* floatScratch);
  // Times in 100-ns units: start from the audition start, the others into the file.
  BOOL AddStream(DWORD id, const std::string& path, int64_t start, int64_t fileStart, int64_t fileEnd,
                 int64_t tail);
  BOOL AddControlPoint(DWORD id, int64_t time, BYTE controller, BYTE value);
  BOOL Start();
  // Adds the next block into the two channels; FALSE once nothing is left.
  BOOL TakeBlock(UINT channelCount, const MixerChannelBuffer* channels);

  BOOL RefillChunk();
  int64_t GetElapsed() const { return m_elapsed; }
  int64_t GetEndTime() const { return m_endTime; }
  int64_t GetBlocksRendered() const { return m_blocksRendered.load(); }
  const AudioSourceSet* GetSourceSet() const { return m_set.get(); }

 private:
  struct StreamEntry {
    DWORD id;
    std::string path;
    int64_t start, fileStart, position, fileEnd, tail;
  };
  struct PointEntry {
    DWORD id;
    BYTE controller, value;
    int64_t time;
  };
  static DWORD WINAPI ThreadProc(LPVOID self);
  void DispatchStreams(int64_t window);
  void DispatchControlPoints(int64_t window);
  void StopWorker();

  UINT m_rate = 44100;
  UINT m_frames = 512;
  UINT m_ringBlocks = 64;
  UINT m_perRefill = 32;
  std::atomic<int64_t> m_blocksRendered{0};
  std::atomic<int64_t> m_blocksTaken{0};
  std::atomic<int64_t> m_pending{0};
  WorkerWake m_wake;
  HANDLE m_thread = nullptr;
  std::unique_ptr<AudioSourceSet> m_set;
  int64_t m_elapsed = 0;
  std::deque<StreamEntry> m_streams;
  std::deque<PointEntry> m_points;
  int64_t m_endTime = 0;
};

}  // namespace zep::transport
