/*
 * Generates two short clicks and serves them through the same reader interface as files, and mixes
 * a set's sources in two stages. Render clears a block of the rings, has the sources render into
 * it and drops those with nothing left queued; MixInto adds a block of the rings to the mixer
 * channels. AllocateBuffers has to come first, because both stages return FALSE without ring 0.
 * m_sources owns the readers and m_ids keeps their ids in order of adding, so the two are changed
 * together.
 */
#include "main/files/AudioSourceSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A percussive burst around 3.7 kHz, decaying to silence, that ends in zero samples.
template <UINT Frames>
std::array<int16_t, Frames> makeClick(double peak, double freq) {
  std::array<int16_t, Frames> s{};
  const UINT sounding = Frames - 32;
  // The last 32 frames keep their initial zero. The linear factor pulls the exponential decay down
  // to almost nothing by the end of the sounding part, so the step into silence is not heard as a
  // second click. With a peak of 32768 the first sample is -32768, and the clamp holds positive
  // swings to 32767.
  for (UINT i = 0; i < sounding; ++i) {
    const double t = double(i) / 44100.0;
    const double envelope = std::exp(-t / 0.0045) * (1.0 - double(i) / sounding);
    s[i] = int16_t(std::lround(std::clamp(-peak * envelope * std::cos(2 * M_PI * freq * t), -32768.0, 32767.0)));
  }
  return s;
}

// Built on the first call and kept until the program ends, so the sample pointers that
// GetClickSound hands out stay valid.
const std::array<int16_t, 1632>& highClick() {
  static const auto s = makeClick<1632>(32768.0, 3750.0);
  return s;
}
const std::array<int16_t, 1729>& lowClick() {
  static const auto s = makeClick<1729>(22661.0, 3500.0);
  return s;
}

}  // namespace

ClickSound GetClickSound(LPCTSTR name) {
  if (name && std::strcmp(name, kClickHigh) == 0) return {highClick().data(), UINT(highClick().size())};
  return {lowClick().data(), UINT(lowClick().size())};
}

// ---- ClickWaveSource ----

BOOL ClickWaveSource::OpenForPlayback(LPCTSTR name) {
  if (m_open) return FALSE;
  m_format = MakeWaveFormat(WAVE_FORMAT_PCM, 1, 44100, 16);
  m_position = 0;
  const ClickSound sound = GetClickSound(name);
  m_sound = m_read = sound.samples;
  m_length = sound.frames;
  m_frameCount = m_length;
  m_dataSize = DWORD(m_length * 2);
  // m_open is set only once the converter is ready, so a failed open can be tried again.
  if (FAILED(PrepareConverter())) return FALSE;
  m_open = TRUE;
  return TRUE;
}

void ClickWaveSource::Close() { m_open = FALSE; }

BOOL ClickWaveSource::Seek(LONGLONG offset, DWORD origin) {
  if (!m_open || !m_sound || m_format.blockAlign == 0) return FALSE;
  // Offsets come in bytes but positions are kept in frames: 200 bytes from the start is frame 100.
  // Landing exactly on the end is allowed, and a target outside the sound leaves the position
  // unchanged.
  const LONGLONG frames = offset / LONGLONG(m_format.blockAlign);
  LONGLONG to;
  switch (origin) {
    case 0: to = frames; break;
    case 1: to = frames + m_position; break;
    case 2: to = frames + m_length; break;
    default: return FALSE;
  }
  if (to < 0 || to > m_length) return FALSE;
  m_position = to;
  m_read = m_sound + to;
  return TRUE;
}

BOOL ClickWaveSource::Read(void* target, DWORD bytes, DWORD* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  if (!m_sound || m_format.blockAlign == 0 || !target) return FALSE;
  const LONGLONG frames = bytes / m_format.blockAlign;
  // A request that reaches past the end is refused whole, not cut short: at frame 1600 of 1632, 64
  // bytes (32 frames) succeed, while 66 bytes fail with 0 reported.
  if (m_position + frames > m_length) return FALSE;
  const size_t n = size_t(frames) * m_format.blockAlign;
  std::memcpy(target, m_read, n);
  if (bytesRead) *bytesRead = DWORD(n);
  m_read += frames;
  m_position += frames;
  return TRUE;
}

// ---- AudioSourceSet ----

AudioSourceSet::AudioSourceSet(UINT sampleRate, UINT ringFrames, INT trackNumber,
                               UINT mixerChannel, UINT channelCount, UINT interpolationMode,
                               void* rawScratch, float* blockScratch)
    : m_trackNumber(trackNumber), m_mixerChannel(mixerChannel), m_channelCount(channelCount),
      m_sampleRate(sampleRate), m_ringFrames(ringFrames), m_rawScratch(rawScratch),
      m_blockScratch(blockScratch), m_interpolationMode(interpolationMode) {}

AudioSourceSet::~AudioSourceSet() {
  m_sources.clear();
  std::free(m_rings[0]);
  std::free(m_rings[1]);
}

// Makes only the rings that the current channel count needs, filled with silence. The size is
// remembered because SetChannelCount may have to make the second ring later.
int AudioSourceSet::AllocateBuffers(UINT samples) {
  m_ringSamples = samples;
  for (UINT c = 0; c < std::min<UINT>(GetChannelCount(), 2); ++c) {
    if (!m_rings[c]) m_rings[c] = static_cast<float*>(std::calloc(samples, sizeof(float)));
    if (!m_rings[c]) return -1;
  }
  return 0;
}

BOOL AudioSourceSet::SetChannelCount(UINT count) {
  if (count == GetChannelCount()) return TRUE;
  // A second ring made earlier is not cleared here: the mix may be reading it, and every
  // render clears the blocks it writes in both rings, whatever the count.
  if (count == 2 && !m_rings[1]) {
    m_rings[1] = static_cast<float*>(std::calloc(m_ringSamples, sizeof(float)));
    if (!m_rings[1]) return FALSE;
  }
  // The release store publishes the ring together with the count, so a MixInto that loads 2 also
  // sees m_rings[1].
  m_channelCount.store(count, std::memory_order_release);  // going back to one keeps the ring
  return TRUE;
}

void AudioSourceSet::Retarget(INT trackNumber, UINT mixerChannel) {
  m_trackNumber = trackNumber;
  m_mixerChannel.store(mixerChannel, std::memory_order_relaxed);
}

WaveFileReader* AudioSourceSet::FindSource(DWORD id) const {
  auto it = m_sources.find(id);
  return it == m_sources.end() ? nullptr : it->second.get();
}

// Callers look the id up first: a call with an id already present would replace its reader and
// list the id twice.
WaveFileReader* AudioSourceSet::CreateSource(DWORD id, bool click, UINT mode) {
  std::unique_ptr<WaveFileReader> source;
  const UINT block = m_ringFrames / 2;
  if (click) source = std::make_unique<ClickWaveSource>(m_sampleRate, block, GetChannelCount(), mode);
  else source = std::make_unique<WaveFileReader>(m_sampleRate, block, GetChannelCount(), mode);
  WaveFileReader* raw = source.get();
  m_sources[id] = std::move(source);
  m_ids.push_back(id);
  return raw;
}

BOOL AudioSourceSet::AddSegment(DWORD id, LPCTSTR path, LONGLONG delay, LONGLONG fileStart,
                                LONGLONG fileEnd, LONGLONG tail, LONGLONG renderOffset) {
  WaveFileReader* source = FindSource(id);
  // Only a source made by this call is removed when its segment is refused; an older one may still
  // have segments queued.
  const bool created = !source;
  if (created) {
    const bool click = path && (std::strcmp(path, kClickHigh) == 0 || std::strcmp(path, kClickLow) == 0);
    source = CreateSource(id, click, m_interpolationMode);
  }
  const BOOL queued = source->ScheduleSegment(path, delay, fileStart, fileEnd, tail, renderOffset);
  // A source whose only segment was refused (its file cannot be opened) does not stay.
  if (!queued && created) Remove(id);
  return queued;
}

// Control points may arrive before the first segment, so a file source is made for them if the id
// is new.
BOOL AudioSourceSet::AddControlPoint(DWORD id, BYTE controller, BYTE value, LONGLONG position) {
  WaveFileReader* source = FindSource(id);
  if (!source) source = CreateSource(id, false, 0);
  return source->AddControlPoint(controller, value, position);
}

BOOL AudioSourceSet::Render(UINT ringOffset, UINT frames, LONGLONG songFramePosition) {
  if (!m_rings[0]) return FALSE;
  if (size_t(ringOffset) + frames > m_ringSamples) return FALSE;
  for (float* ring : m_rings)
    if (ring) std::memset(ring + ringOffset, 0, size_t(frames) * sizeof(float));
  for (size_t i = 0; i < m_ids.size();) {
    const DWORD id = m_ids[i];
    auto it = m_sources.find(id);
    if (it == m_sources.end()) {
      m_ids.erase(m_ids.begin() + i);
      continue;
    }
    it->second->Render(m_rings, GetChannelCount(), ringOffset, frames, songFramePosition,
                       m_rawScratch, m_blockScratch);
    // The index stays put after an erase because the next id moves into its place: with ids 5, 7,
    // 9, dropping 7 at index 1 leaves 9 there to be rendered next.
    if (!it->second->HasQueuedSegments()) {
      m_sources.erase(it);
      m_ids.erase(m_ids.begin() + i);
      continue;
    }
    ++i;
  }
  return TRUE;
}

BOOL AudioSourceSet::MixInto(const AudioMixerChannel* channels, UINT count, UINT ringOffset,
                             UINT frames, BOOL fade) {
  const UINT first = m_mixerChannel.load(std::memory_order_relaxed);
  const UINT channelCount = m_channelCount.load(std::memory_order_acquire);
  if (!channels || first >= count || size_t(ringOffset) + frames > m_ringFrames ||
      !channels[first].buffer || !m_rings[0])
    return FALSE;
  auto add = [&](float* to, const float* from) {
    from += ringOffset;
    if (fade) {
      // The gain falls linearly from 1 and stops one step above zero: for 4 frames it is 1, 0.75,
      // 0.5, 0.25.
      for (UINT i = 0; i < frames; ++i) to[i] += from[i] * float(frames - i) / float(frames);
    } else {
      for (UINT i = 0; i < frames; ++i) to[i] += from[i];
    }
  };
  if (channelCount == 2) {
    // A stereo set takes the even-odd pair that holds its first channel, so 2 and 3 both give
    // channels 2 and 3. A mono set uses exactly the channel it was given.
    const UINT left = (first & 1) ? first - 1 : first;
    const UINT right = left + 1;
    if (right >= count || !channels[left].buffer || !channels[right].buffer || !m_rings[1]) return FALSE;
    add(channels[left].buffer, m_rings[0]);
    add(channels[right].buffer, m_rings[1]);
  } else {
    add(channels[first].buffer, m_rings[0]);
  }
  // The level is a single sample, the block's first in ring 0, taken before any fade.
  m_level.store(std::fabs(m_rings[0][ringOffset]), std::memory_order_relaxed);
  return TRUE;
}

BOOL AudioSourceSet::Remove(DWORD id) {
  m_sources.erase(id);
  m_ids.erase(std::remove(m_ids.begin(), m_ids.end(), id), m_ids.end());
  return TRUE;
}
