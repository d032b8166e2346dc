/*
 * Reduces a wave file to one largest and smallest byte per channel for each step of 256 frames,
 * and draws those pairs as a waveform along the song's tempo map. Acquire finds or creates the
 * cache of a path; Build first tries the peak file through Load, and otherwise reads the wave and
 * writes a new file through Save. Match compares the wave's modification time with the one noted
 * at the fill to detect a changed wave. Times in the drawing code are in units of 100 ns, so a
 * division by 10000000 turns time multiplied by sample rate into samples.
 */
#include "main/trackwin/WavePeakCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "main/files/WaveFileReader.h"
#include "main/song/BrevanoDoc.h"
#include "platform/afx/ui/Gdi.h"

namespace {
// Keeps nanoseconds, so two writes within one second can still differ. ns is left untouched when
// stat fails.
bool FileTime(const std::string& path, int64_t* ns) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  *ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

// File names are case-sensitive here: two spellings are two files.
bool SamePath(const std::string& a, const std::string& b) { return a == b; }

// The frames the wave's header declares; 0 when it cannot be read.
uint64_t WaveFrameCount(const std::string& path) {
  WaveFileReader reader;
  WaveFormat f{};
  if (FAILED(reader.Open(path.c_str(), &f)) || f.channels == 0 || f.bitsPerSample < 8) return 0;
  // Data size over bytes per frame: 4000 bytes of 16-bit stereo at 4 bytes a frame are 1000
  // frames. The check above on channels and bits keeps the divisor from being zero.
  return reader.GetDataSize() / (static_cast<uint64_t>(f.channels) * (f.bitsPerSample / 8));
}

// Passes the reader's progress calls on to an optional receiver. End is sent from the destructor,
// so every return path of Build closes a progress display that was begun, and one that never began
// gets no End.
class ProgressReader : public WaveFileReader {
 public:
  explicit ProgressReader(IPeakProgress* progress) : m_progress(progress) {}
  ~ProgressReader() override {
    if (m_progress && m_begun) m_progress->End();
  }
  void SetProgressRange(UINT count) override {
    m_begun = true;
    if (m_progress) m_progress->Begin(count);
  }
  void StepProgress(UINT index) override {
    if (m_progress) m_progress->Step(index);
  }

 private:
  IPeakProgress* m_progress;
  bool m_begun = false;
};
}  // namespace

CWavePeakCache::CWavePeakCache(const WaveFormat& format) : m_format(format) {}
CWavePeakCache::~CWavePeakCache() = default;

std::string CWavePeakCache::CacheFileName(const std::string& wavePath) {
  // Only ".wav" gives way to ".awc": names differ by case here, so "take.WAV" and "take" are
  // waves of their own beside "take.wav" and keep the whole name ("take.WAV.awc", "take..awc").
  static constexpr char kWave[] = ".wav";
  // Dots are looked for in the file name alone: "a.b/take" counts as having none and becomes
  // "a.b/take..awc".
  const size_t slash = wavePath.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string name = wavePath.substr(nameStart);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, kWave) == 0)
    return wavePath.substr(0, wavePath.size() - 4) + ".awc";
  if (name.find('.') == std::string::npos) return wavePath + "..awc";
  return wavePath + ".awc";
}

// A wave that can no longer be read gives 2, the same as a changed one, which makes Acquire try a
// build.
int CWavePeakCache::Match(const std::string& path) const {
  if (!SamePath(path, m_path)) return 1;
  int64_t t = 0;
  return FileTime(path, &t) && t == m_waveTime ? 0 : 2;
}

// A channel can be empty while m_steps is above zero, because Build skips a channel without peak
// arrays, so both limits are tested.
const BYTE* CWavePeakCache::Entry(int channel, UINT j) const {
  if (channel < 0 || channel > 1 || j >= m_steps || m_channel[channel].size() < 2 * (j + 1)) return nullptr;
  return &m_channel[channel][2 * j];
}

void CWavePeakCache::Free() {
  m_channel[0].clear();
  m_channel[1].clear();
  m_steps = 0;
}

BOOL CWavePeakCache::Load(const std::string& path) {
  const std::string name = CacheFileName(path);
  // Only a plain file is a peak file: anything else of that name is left alone.
  struct stat st;
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
  // Nothing in a peak file says it is one, so a file at its name whose size is neither the size
  // this wave's peaks take nor that of the peaks this cache last held for it is someone else's:
  // it is never read or deleted, and the peaks stay in memory (Save cannot replace it).
  const auto sizeOf = [&](uint64_t steps) { return 1 + static_cast<uint64_t>(m_format.channels) * 2 * steps; };
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  // Steps are rounded up: 1000 stereo frames make 4 steps, so the file takes 1 + 2 * 2 * 4 = 17
  // bytes.
  const bool ours = size == sizeOf((WaveFrameCount(path) + kPeakStep - 1) / kPeakStep) ||
                    (m_steps > 0 && SamePath(path, m_path) && size == sizeOf(m_steps));
  if (!ours) return FALSE;
  FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return FALSE;
  int64_t cacheTime = 0, waveTime = 0;
  // The peak file must be strictly newer than the wave; equal times count as stale.
  bool ok = FileTime(name, &cacheTime) && FileTime(path, &waveTime) && cacheTime > waveTime;
  if (ok) {
    const int c = std::fgetc(f);
    const long size = static_cast<long>(st.st_size);
    ok = c > 0 && c == m_format.channels && size > 0;
    if (ok) {
      // The first byte is the channel count and the rest is split evenly among the channels. In a
      // stereo file of 17 bytes, each channel has 8 bytes, or 4 steps.
      const size_t per = static_cast<size_t>(size - 1) / static_cast<size_t>(c);
      std::vector<BYTE> arrays[2];
      for (int i = 0; i < c && i < 2 && ok; ++i) {
        arrays[i].assign(per, 0);
        ok = std::fread(arrays[i].data(), 1, per, f) == per;
      }
      if (ok) {
        // Members change only after both arrays were read in full, so a failed load leaves the
        // earlier peaks as they were. m_path is left to the caller.
        m_channel[0] = std::move(arrays[0]);
        m_channel[1] = std::move(arrays[1]);
        m_steps = static_cast<UINT>(per / 2);
        m_waveTime = waveTime;
      }
    }
  }
  std::fclose(f);
  // A stale or damaged peak file of this wave goes; the name is never the wave's own.
  if (!ok && !SamePath(name, path)) ::unlink(name.c_str());
  return ok ? TRUE : FALSE;
}

BOOL CWavePeakCache::Build(const std::string& path, IPeakProgress* progress) {
  if (Load(path)) {
    m_path = path;
    return TRUE;
  }
  // Emptied before the wave is opened, so a failure below leaves a cache with no steps, for which
  // Draw returns at once.
  Free();
  ProgressReader reader(progress);
  WaveFormat format{};
  if (FAILED(reader.Open(path.c_str(), &format))) return FALSE;
  m_format = format;
  PeakArrays left{}, right{};
  UINT groups = 0;
  if (FAILED(reader.BuildPeaks(path.c_str(), kPeakStep, &left, &right, &groups))) return FALSE;
  PeakArrays* arrays[2] = {&left, &right};
  for (int i = 0; i < m_format.channels && i < 2; ++i) {
    if (!arrays[i]->maximum || !arrays[i]->minimum) continue;
    m_channel[i].resize(2 * static_cast<size_t>(groups));
    for (UINT j = 0; j < groups; ++j) {
      m_channel[i][2 * j] = arrays[i]->maximum[j];
      m_channel[i][2 * j + 1] = arrays[i]->minimum[j];
    }
  }
  FreePeakArrays(left);
  FreePeakArrays(right);
  // Save derives the file name from m_path and the length from m_steps, so both must be set before
  // it runs. Its result is not checked: without a peak file the peaks still serve from memory.
  m_path = path;
  m_steps = groups;
  FileTime(path, &m_waveTime);
  Save();
  return TRUE;
}

BOOL CWavePeakCache::Save() const {
  const std::string name = CacheFileName(m_path);
  // O_EXCL makes this fail when the name exists, so a file already there is never overwritten. It
  // also means that the unlink below can remove only a file created by this call.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return FALSE;
  bool ok = true;
  const BYTE c = static_cast<BYTE>(m_format.channels);
  ok = ::write(fd, &c, 1) == 1;
  for (int i = 0; i < m_format.channels && i < 2 && ok; ++i) {
    const size_t bytes = 2 * static_cast<size_t>(m_steps);
    ok = m_channel[i].size() >= bytes && ::write(fd, m_channel[i].data(), bytes) == static_cast<ssize_t>(bytes);
  }
  ::close(fd);
  if (!ok) ::unlink(name.c_str());
  return ok ? TRUE : FALSE;
}

namespace {
// A stretch of the drawing with one tempo, hence one scale of samples per pixel. nextTempoTick
// stays -1 when no later tempo entry exists.
struct PeakSegment {
  int tempoIndex = 0;
  int nextTempoTick = -1;
  int64_t samplesPerPixel = 1;
  int64_t samplesToNextTempo = 0;
};

PeakSegment ComputeSegment(const PeakDrawInfo& info, DWORD rate, int tick) {
  PeakSegment s;
  const CBrevanoDoc* song = info.song;
  s.tempoIndex = song->GetTempoIndexAtTick(tick);
  TempoEntry next;
  if (song->GetTempoEntry(s.tempoIndex + 1, &next)) s.nextTempoTick = next.tick;
  const int64_t now = song->TickToTime(tick);
  const double span = static_cast<double>(song->TickToTime(tick + std::max(1, info.ticksPerPixel)) - now);
  // Rounds to the nearest sample: a pixel lasting 100000 units (10 ms) at 44100 Hz covers 441
  // samples. The minimum of 1 below keeps Draw from dividing by zero.
  s.samplesPerPixel = static_cast<int64_t>(span * rate * 1e-7 + 0.5);
  if (s.samplesPerPixel <= 0) s.samplesPerPixel = 1;
  if (s.nextTempoTick >= 0) s.samplesToNextTempo = (next.time - now) * static_cast<int64_t>(rate) / 10000000;
  return s;
}
}  // namespace

void CWavePeakCache::Draw(const PeakDrawInfo& info) const {
  if (m_steps == 0 || !info.dc || !info.song || m_format.sampleRate == 0) return;
  const DWORD rate = m_format.sampleRate;
  const PeakSegment first = ComputeSegment(info, rate, info.firstTick);
  int64_t t = info.song->TickToTime(info.firstTick) - info.blockStartTime;
  // When firstTick lies before the block's start, drawing begins with the first sample of the
  // region.
  if (t < 0) t = 0;
  t += info.regionStart;
  const int64_t s = t * rate / 10000000;
  const UINT startStep = static_cast<UINT>(s / kPeakStep);
  // Samples left in the step where drawing starts. Sample 1000 lies in step 3 at offset 232, which
  // leaves 24; on a step boundary this is 0 and the loop takes a whole step instead.
  const int64_t startLeft = s % kPeakStep ? kPeakStep - s % kPeakStep : 0;
  const int64_t lastStep = info.regionEnd * rate / 10000000 / kPeakStep;
  const int channels = std::max(1, static_cast<int>(m_format.channels));
  // Half the height of one channel's band. A stereo block 100 high gives 25, with centre lines at
  // 25 and 75 below the top.
  const int half = ((info.bottom - info.top) / 2) / channels;
  CBrush black(RGB(0, 0, 0));
  for (int i = 0; i < channels && i < 2; ++i) {
    if (m_channel[i].empty()) continue;
    PeakSegment seg = first;
    const int centre = info.top + half + 2 * half * i;
    int x = info.left;
    int64_t acc = startLeft, counter = acc;
    bool firstEntry = true;
    for (UINT j = startStep; j < m_steps && static_cast<int64_t>(j) <= lastStep; ++j) {
      const BYTE largest = m_channel[i][2 * j], smallest = m_channel[i][2 * j + 1];
      if (firstEntry) {
        firstEntry = false;
        if (acc == 0) {
          acc = kPeakStep;
          counter += kPeakStep;
        }
      } else {
        acc += kPeakStep;
        counter += kPeakStep;
      }
      // counter holds the samples since the current tempo began. At the next tempo entry the scale
      // is computed anew and counting restarts, while acc keeps its unused samples.
      if (seg.nextTempoTick > 0 && counter >= seg.samplesToNextTempo) {
        seg = ComputeSegment(info, rate, seg.nextTempoTick);
        counter = 0;
      }
      // The remainder carries over, so rounding does not build up: at 100 samples per pixel, 256
      // samples give 2 pixels and leave 56, and the next step then gives 3. A step that completes
      // no pixel draws nothing.
      const int px = static_cast<int>(acc / seg.samplesPerPixel);
      acc %= seg.samplesPerPixel;
      // Byte 128 is silence and lands on the centre line; 255 reaches the full half height above
      // it.
      auto level = [&](int v) { return (v - 128) * half / 127; };
      const int topEdge = centre - level(largest), bottomEdge = centre - level(smallest);
      const int right = std::min(x + px, info.right);
      if (px > 0) {
        // A rectangle without height would fill nothing, so a flat stretch is drawn as a line.
        if (topEdge == bottomEdge) {
          info.dc->MoveTo(x, topEdge);
          info.dc->LineTo(right, topEdge);
        } else {
          CRect r(x, topEdge, right, bottomEdge);
          info.dc->FillRect(&r, &black);
        }
      }
      x += px;
      if (x > info.right) break;
    }
  }
}

// Caches whose count fell to zero stay in the list and are found again here. They are held by
// pointer, so a returned cache keeps its address while the list grows, until Clear. A null result
// raises no count.
CWavePeakCache* CWavePeakCacheList::Acquire(const std::string& path, IPeakProgress* progress) {
  for (auto& cache : m_caches) {
    const int match = cache->Match(path);
    if (match == 1) continue;
    // The file changed since this cache was filled: fill it again where it is.
    if (match == 2 && !cache->Build(path, progress)) return nullptr;
    ++cache->m_refs;
    return cache.get();
  }
  // The header is read first because Load, called from Build, needs the channel count to judge the
  // size of a peak file.
  WaveFileReader reader;
  WaveFormat format{};
  if (FAILED(reader.Open(path.c_str(), &format))) return nullptr;
  auto cache = std::make_unique<CWavePeakCache>(format);
  if (!cache->Build(path, progress)) return nullptr;
  cache->m_refs = 1;
  m_caches.push_back(std::move(cache));
  return m_caches.back().get();
}

// This goes through Build, so a peak file still newer than its wave is loaded, not computed again.
// Caches with no users are skipped.
void CWavePeakCacheList::RebuildAll(IPeakProgress* progress) {
  for (auto& cache : m_caches)
    if (cache->m_refs > 0) {
      const std::string path = cache->WavePath();
      cache->Build(path, progress);
    }
}

