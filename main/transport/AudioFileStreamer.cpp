/*
 * Queued stretches and control points go into an AudioSourceSet, which renders them chunk by chunk
 * into a ring that the playing side empties block by block. Setup must succeed before streams and
 * points are accepted, and Start then fills the ring and creates the worker. From there TakeBlock
 * counts blocks out and requests a refill after every m_perRefill of them, and the worker answers
 * with RefillChunk. The two sides meet only through the atomic counters and m_wake.
 */
#include "main/transport/AudioFileStreamer.h"

#include <algorithm>

#include "main/transport/WorkerThread.h"

namespace zep::transport {

namespace {
constexpr int64_t kUnits = 10000000;
}

// The worker holds a bare pointer to this object, so it has to end before the members go.
AudioFileStreamer::~AudioFileStreamer() { StopWorker(); }

void AudioFileStreamer::StopWorker() {
  StopWorkerThread(&m_thread, m_wake);
}

BOOL AudioFileStreamer::Setup(UINT sampleRate, UINT framesPerBlock, UINT ringBlocks, UINT blocksPerRefill,
                              UINT interpolationMode, void* rawScratch, float* floatScratch) {
  // A ring shorter than one refill could not hold a chunk, and Start would compute zero chunks to
  // prefill.
  if (!rawScratch || !floatScratch || !sampleRate || !framesPerBlock || !blocksPerRefill ||
      ringBlocks < blocksPerRefill)
    return FALSE;
  m_rate = sampleRate;
  m_frames = framesPerBlock;
  m_ringBlocks = ringBlocks;
  m_perRefill = blocksPerRefill;
  m_blocksRendered = m_blocksTaken = m_pending = 0;
  m_elapsed = 0;
  const UINT ringFrames = framesPerBlock * ringBlocks;
  m_set = std::make_unique<AudioSourceSet>(sampleRate, ringFrames, 0, 0, 2, interpolationMode, rawScratch,
                                           floatScratch);
  if (m_set->AllocateBuffers(ringFrames) != 0) {
    m_set.reset();
    return FALSE;
  }
  return TRUE;
}

BOOL AudioFileStreamer::AddStream(DWORD id, const std::string& path, int64_t start, int64_t fileStart,
                                  int64_t fileEnd, int64_t tail) {
  if (!m_set) return FALSE;
  m_streams.push_back({id, path, start, fileStart, fileStart, fileEnd, tail});
  // The tail only extends the end time; it is not part of the segment read from the file.
  m_endTime = std::max(m_endTime, start + (fileEnd - fileStart) + tail);
  return TRUE;
}

BOOL AudioFileStreamer::AddControlPoint(DWORD id, int64_t time, BYTE controller, BYTE value) {
  if (!m_set) return FALSE;
  m_points.push_back({id, controller, value, time});
  return TRUE;
}

void AudioFileStreamer::DispatchStreams(int64_t w) {
  const int64_t limit = m_elapsed + w;
  while (!m_streams.empty()) {
    StreamEntry& e = m_streams.front();
    // Stopping at the first entry beyond the window relies on streams being added in order of
    // start.
    if (e.start >= limit) break;
    const int64_t dataEnd = e.start + (e.fileEnd - e.fileStart);
    const int64_t delay = e.start > m_elapsed ? e.start - m_elapsed : 0;
    if (dataEnd <= limit) {
      m_set->AddSegment(e.id, e.path.c_str(), delay, e.position, e.fileEnd, 0, 0);
      m_streams.pop_front();
      continue;
    }
    // With m_elapsed 0, a window of 4000000 and a start of 1000000, a longer stretch gets delay
    // 1000000 and a run of 3000000; the next window continues from position with no delay.
    const int64_t run = e.start > m_elapsed ? limit - e.start : w;
    m_set->AddSegment(e.id, e.path.c_str(), delay, e.position, e.position + run, 0, 0);
    e.position += run;
    break;  // the entry stays: later entries wait for the next window
  }

}

void AudioFileStreamer::DispatchControlPoints(int64_t w) {
  for (auto it = m_points.begin(); it != m_points.end();) {
    if (it->time > m_elapsed + w) {
      ++it;
      continue;
    }
    // Late points clamp to frame 0. At 44100 Hz, time 5000000 with 3715192 elapsed gives frame
    // 5666 of the chunk.
    const int64_t at = std::max<int64_t>(0, it->time - m_elapsed) * m_rate / kUnits;
    m_set->AddControlPoint(it->id, it->controller, it->value, at);
    it = m_points.erase(it);
  }
}

BOOL AudioFileStreamer::Start() {
  if (!m_set) return FALSE;
  // The whole audition becomes segments at once; the refills dispatch control points only.
  DispatchStreams(m_endTime);
  for (UINT i = 0; i < m_ringBlocks / m_perRefill; ++i)
    if (!RefillChunk()) return FALSE;
  StopWorker();
  m_wake.Rearm();
  m_thread = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
  return m_thread != nullptr;
}

BOOL AudioFileStreamer::RefillChunk() {
  if (!m_set) return FALSE;
  const int64_t d = int64_t(m_perRefill) * m_frames * kUnits / m_rate;
  DispatchControlPoints(d);
  m_elapsed += d;
  // Without sources the clock still advances but no blocks are added, so TakeBlock runs dry and
  // returns FALSE.
  if (m_set->GetSourceCount() > 0) {
    const UINT slot = static_cast<UINT>(m_blocksRendered.load() % m_ringBlocks) * m_frames;
    // Control points are placed relative to the chunk start: the render position stays 0.
    m_set->Render(slot, m_perRefill * m_frames, 0);
    // Published after rendering; the release pairs with the acquire in TakeBlock, so a counted
    // block has its samples in place.
    m_blocksRendered.fetch_add(m_perRefill, std::memory_order_release);
  }
  return TRUE;
}

BOOL AudioFileStreamer::TakeBlock(UINT channelCount, const MixerChannelBuffer* channels) {
  if (channelCount != 2 || !m_set) return FALSE;
  const int64_t taken = m_blocksTaken.load();
  if (taken >= m_blocksRendered.load(std::memory_order_acquire)) return FALSE;
  m_set->MixInto(channels, 2, static_cast<UINT>(taken % m_ringBlocks) * m_frames, m_frames, FALSE);
  const int64_t now = m_blocksTaken.fetch_add(1) + 1;
  if (now % m_perRefill == 0) {
    // Raised before the wake so that the worker finds the request when it looks.
    ++m_pending;
    m_wake.Wake();
  }
  return TRUE;
}

DWORD WINAPI AudioFileStreamer::ThreadProc(LPVOID p) {
  auto* self = static_cast<AudioFileStreamer*>(p);
  while (self->m_wake.Wait()) {
    // Counting requests lets one wake serve several of them.
    while (self->m_pending.load() > 0) {
      if (!self->RefillChunk()) break;
      --self->m_pending;
    }
  }
  return 0;
}

}  // namespace zep::transport
