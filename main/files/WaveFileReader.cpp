/*
 * Streams scheduled stretches of a wave file into a float mix, and also builds waveform overviews
 * and reports durations. For playback, ScheduleSegment opens the file and queues stretches,
 * AddControlPoint queues volume and pan points, and Render uses up both queues block by block.
 * Render reads raw frames, converts the rate if it differs from the output's, and adds the result
 * to the ring. The file pointer and the segment queue must stay in step, since seeks between
 * segments are relative. Open and BuildPeaks use file handles of their own.
 */
#include "main/files/WaveFileReader.h"

#include "platform/win32/File.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// About 10^(-3/20): the gain of both channels at centre pan, and of a mono file spread over two
// channels.
constexpr float kMinus3dB = 0.70794576f;

// Frames of `rate` in a 100-ns count, truncated.
LONGLONG toFrames(LONGLONG time, DWORD rate) {
  // The product is taken in 128 bits because a long time at a high rate can pass 64. A time of
  // 5000000 at 44100 Hz gives 22050 frames.
  return static_cast<LONGLONG>(static_cast<__int128>(time) * rate / 10000000);
}

// Eight-bit samples stay unsigned, 0 to 255 with silence at 128, while wider ones come back
// signed. Three bytes are placed at the top of the word and shifted down, which carries the sign:
// FF FF FF becomes -1.
int32_t sampleBits(const BYTE* p, UINT bytes) {
  switch (bytes) {
    case 1: return p[0];
    case 2: return int16_t(p[0] | p[1] << 8);
    case 3: return int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
    default: return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  }
}

// The peak byte of one sample: its top 8 bits in offset binary.
BYTE peakByte(int32_t v, UINT bits) {
  // For 16 bits, -32768 gives 0, 0 gives 128 and 32767 gives 255; 8-bit data has this form
  // already.
  switch (bits) {
    case 8: return BYTE(v);
    case 16: return BYTE((v >> 8) + 128);
    case 24: return BYTE((v >> 16) + 128);
    default: return BYTE((v >> 24) + 128);
  }
}

// Scales a float sample to the 32-bit integer range, so peakByte can treat it as 32-bit data. The
// clamp comes before the cast because 1.0 scales to 2147483648, one more than an int32_t holds.
int32_t floatSampleBits(const BYTE* p) {
  float x;
  std::memcpy(&x, p, 4);
  const double v = ClampSample(double(x) * 2147483648.0, -2147483648.0, 2147483647.0);
  return int32_t(v);
}

}  // namespace

// Gains for pan positions 0 to 126, built once on first use. Entries rise linearly from 0 to about
// 0.708 at 63, then evenly in decibels to 1 at 126. ApplyPan reads entry p for the left channel
// and 126 - p for the right.
const float* PanGainTable() {
  static const std::array<float, 127> t = [] {
    std::array<float, 127> g{};
    const double centre = std::pow(10.0, -3.0 / 20.0);
    for (int i = 0; i <= 63; ++i) g[i] = float(i / 63.0 * centre);
    for (int i = 63; i <= 126; ++i) g[i] = float(std::pow(10.0, -3.0 * (126 - i) / 1260.0));
    g[63] = kMinus3dB;
    return g;
  }();
  return t.data();
}

const float* VolumeGainTable() {
  // Square law, as MIDI volume is usually heard: 127 unity, 0 silent.
  static const std::array<float, 128> t = [] {
    std::array<float, 128> g{};
    for (int i = 0; i < 128; ++i) g[i] = float((i / 127.0) * (i / 127.0));
    return g;
  }();
  return t.data();
}

// The arrays come from calloc, hence free. Nulling the pointers makes a second call harmless.
void FreePeakArrays(PeakArrays& p) {
  std::free(p.minimum);
  std::free(p.maximum);
  p.minimum = p.maximum = nullptr;
}

WaveFileReader::WaveFileReader() : WaveFileReader(44100, 0, 2, 0) {}

WaveFileReader::WaveFileReader(UINT outputRate, UINT largestBlock, UINT outputChannels,
                               UINT interpolationMode)
    : m_outputRate(outputRate), m_largestBlock(largestBlock), m_outputChannels(outputChannels),
      m_interpolationMode(interpolationMode), m_gain(largestBlock, 1.0f),
      m_panLeft(largestBlock, 1.0f), m_panRight(largestBlock, 1.0f) {
  m_ranges.reserve(16);
}

WaveFileReader::~WaveFileReader() {
  if (m_open && m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
  FreePeaks();
}

size_t WaveFileReader::RawScratchBytes(UINT largestBlock) {
  // Room for a file rate up to ten times the output rate, two channels of 32-bit samples.
  return (size_t(largestBlock) * 10 + 8) * 2 * 4;
}
size_t WaveFileReader::BlockScratchFloats(UINT largestBlock) { return size_t(largestBlock) * 2; }

// Reads the header and closes the file again. The format goes to the caller, on success only, and
// m_format is left alone; m_dataSize takes the size.
HRESULT WaveFileReader::Open(LPCTSTR path, WaveFormat* format) {
  if (!format) return E_POINTER;
  WaveFormat fmt{};
  DWORD size = 0;
  HANDLE f = OpenWaveFile(path, &fmt, &size, &m_refusal);
  if (f == INVALID_HANDLE_VALUE) return E_FAIL;
  CloseHandle(f);
  *format = fmt;
  m_dataSize = size;
  return S_OK;
}

HRESULT WaveFileReader::PrepareConverter() {
  m_converterActive = FALSE;
  if (m_format.sampleRate == m_outputRate) return S_OK;
  // The constructor's choice (linear or four-point) survives reopening; 32-bit integer data
  // takes the integer kernels.
  UINT mode = m_interpolationMode & 1;
  // An interpolation choice of 1 gives mode 3 for such a file. MixInto then reads the converted
  // block as integers too.
  if (m_format.formatTag == WAVE_FORMAT_PCM && m_format.bitsPerSample == 32) mode += 2;
  const HRESULT hr = m_converter.Init(m_format.channels, m_format.channels == 2,
                                      m_format.sampleRate, m_outputRate, mode);
  if (SUCCEEDED(hr)) m_converterActive = TRUE;
  return hr;
}

// A converter that cannot be set up gives FALSE with the file still open, so the caller has to
// call Close, as ScheduleSegment does.
BOOL WaveFileReader::OpenForPlayback(LPCTSTR path) {
  if (m_open) return FALSE;
  m_file = OpenWaveFile(path, &m_format, &m_dataSize, &m_refusal);
  if (m_file == INVALID_HANDLE_VALUE) return FALSE;
  m_open = TRUE;
  m_frameCount = m_dataSize / m_format.blockAlign;
  return SUCCEEDED(PrepareConverter());
}

// Ends the envelopes' active state but leaves queued segments and control points; ScheduleSegment
// empties the segments itself.
void WaveFileReader::Close() {
  if (!m_open) return;
  m_open = FALSE;
  m_converterActive = FALSE;
  m_panActive = FALSE;
  m_volumeActive = FALSE;
  if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
  m_file = INVALID_HANDLE_VALUE;
}

BOOL WaveFileReader::Seek(LONGLONG distance, DWORD method) {
  if (!m_open || m_file == INVALID_HANDLE_VALUE) return FALSE;
  LARGE_INTEGER by{};
  by.QuadPart = distance;
  return SetFilePointerEx(m_file, by, nullptr, method);
}

BOOL WaveFileReader::Read(void* buffer, DWORD bytes, DWORD* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  if (!m_open || m_file == INVALID_HANDLE_VALUE) return FALSE;
  return ReadFile(m_file, buffer, bytes, bytesRead, nullptr);
}

// ---- segments and control points ----

BOOL WaveFileReader::ScheduleSegment(LPCTSTR path, LONGLONG delay, LONGLONG fileStart,
                                     LONGLONG fileEnd, LONGLONG tail, LONGLONG renderOffset) {
  // With a segment still queued, the new one plays from the file already open and `path` is not
  // looked at. Times become frames of the file's rate, and m_queuedFrames counts the frames
  // waiting up to the queue's end.
  if (m_open && !m_segments.empty()) {
    const DWORD rate = m_format.sampleRate;
    WaveSegment s{toFrames(delay, rate), toFrames(fileStart, rate), toFrames(fileEnd, rate),
                  toFrames(tail, rate)};
    const LONGLONG offset = toFrames(renderOffset, rate);
    WaveSegment& last = m_segments.back();
    // A stretch that goes on where the last one ended is merged into it, so no seek falls between
    // them: 0 to 1000 followed by 1000 to 1500 becomes 0 to 1500.
    if (s.delay == 0 && last.tail == 0 && s.fileStart == last.fileEnd) {
      m_queuedFrames += (s.fileEnd - s.fileStart) + s.tail;
      last.fileEnd = s.fileEnd;
      last.tail = s.tail;
      return TRUE;
    }
    // Otherwise the delay is what remains after the frames already queued: 10000 with an offset of
    // 500 and 8000 queued leaves 2500, and it does not go below 0.
    if (s.delay == 0 && last.tail == 0) s.delay = 0;
    else s.delay = std::max<LONGLONG>(0, s.delay + offset - m_queuedFrames);
    m_queuedFrames += s.delay + (s.fileEnd - s.fileStart) + s.tail;
    m_segments.push_back(s);
    return TRUE;
  }
  Close();
  m_segments.clear();
  m_queuedFrames = 0;
  if (!OpenForPlayback(path)) {
    Close();
    return FALSE;
  }
  const DWORD rate = m_format.sampleRate;
  WaveSegment s{toFrames(delay, rate), toFrames(fileStart, rate), toFrames(fileEnd, rate),
                toFrames(tail, rate)};
  // The move is relative: frame 0 is where OpenWaveFile left the pointer. Later moves in Render
  // build on this one, so the start must be exact.
  if (!Seek(s.fileStart * m_format.blockAlign, FILE_CURRENT)) {
    Close();
    return FALSE;
  }
  s.delay += toFrames(renderOffset, rate);
  m_queuedFrames = s.delay + (s.fileEnd - s.fileStart) + s.tail;
  m_segments.push_back(s);
  return TRUE;
}

// Queues a point for controller 7 (volume) or 10 (pan); others are accepted and dropped. Positions
// may not go backwards, because walkEnvelope reads from the front and stops at the first point
// beyond the block. A point at the last one's position replaces its value.
BOOL WaveFileReader::AddControlPoint(BYTE controller, BYTE value, LONGLONG position) {
  std::deque<ControlPoint>* list = controller == 7 ? &m_volumePoints
                                   : controller == 10 ? &m_panPoints : nullptr;
  if (!list) return TRUE;
  if (!list->empty()) {
    ControlPoint& last = list->back();
    if (position < last.position) return FALSE;
    if (position == last.position) {
      last.value = value;
      return TRUE;
    }
  }
  list->push_back({position, value});
  return TRUE;
}

namespace {

// Walks an envelope's points against one block [0, frames) at `blockPosition`. `ramp(s, e, c,
// t, span)` sets frames [s, e) on a ramp from c reaching t after `span` frames and returns the
// value of its last frame; `hold(s, e, c)` keeps c; frames before the first point stay unset.
template <class Ramp, class Hold>
void walkEnvelope(std::deque<ControlPoint>& points, BYTE& current, BOOL& active, BYTE top,
                  UINT frames, LONGLONG blockPosition, bool reachAtBlockEnd, Ramp&& ramp,
                  Hold&& hold) {
  UINT cursor = 0;
  while (!points.empty()) {
    const ControlPoint p = points.front();
    const LONGLONG rel = p.position - blockPosition;
    const BYTE target = std::min(p.value, top);
    // The point passed before this block, as happens when Render left a silent block early, so its
    // value counts at once without a ramp.
    if (rel < 0) {
      current = target;
      active = TRUE;
      points.pop_front();
      continue;
    }
    active = TRUE;
    if (rel < LONGLONG(frames)) {
      // The point is reached inside the block: ramp up to it, then it holds.
      if (UINT(rel) > cursor) ramp(cursor, UINT(rel), current, target, UINT(rel) - cursor);
      current = target;
      cursor = UINT(rel);
      points.pop_front();
      continue;
    }
    // The point lies beyond the block and stays queued; `current` carries the ramp over to the
    // next block. Volume uses the true distance: from 0 towards 100 at frame 1000, a block of 500
    // frames ends at value 49. Pan reaches its target by the block's end.
    const LONGLONG span = reachAtBlockEnd ? LONGLONG(frames - cursor) : rel - cursor;
    if (frames > cursor) current = ramp(cursor, frames, current, target, span);
    cursor = frames;
    break;
  }
  if (cursor < frames && active) hold(cursor, frames, current);
}

}  // namespace

// Fills m_gain for the block and leaves m_volume at the value of its last frame. m_volumeActive
// keeps the gain applied after the queue has emptied, until Close.
void WaveFileReader::ApplyVolumeEnvelope(UINT frames, LONGLONG blockPosition) {
  // Before the first point every gain is 1: the mix leaves the factor out.
  m_gainApplied = !m_volumePoints.empty() || m_volumeActive;
  if (!m_gainApplied) return;
  const float* table = VolumeGainTable();
  std::fill(m_gain.begin(), m_gain.begin() + frames, 1.0f);
  walkEnvelope(
      m_volumePoints, m_volume, m_volumeActive, 127, frames, blockPosition, false,
      [&](UINT s, UINT e, BYTE c, BYTE t, LONGLONG span) {
        if (c > 127) c = t;  // no point met yet: start at the target
        const float gc = table[c], gt = table[t];
        // Interpolates the gains, not the controller values. walkEnvelope calls a ramp only for a
        // stretch that is not empty, so `span` is at least 1.
        for (UINT i = s; i < e; ++i) m_gain[i] = gc + (gt - gc) * float(i - s) / float(span);
        return BYTE(c + LONGLONG(e - 1 - s) * (t - c) / span);
      },
      [&](UINT s, UINT e, BYTE c) {
        const float g = table[std::min<BYTE>(c, 127)];
        for (UINT i = s; i < e; ++i) m_gain[i] = g;
      });
}

void WaveFileReader::ApplyPan(UINT frames, LONGLONG blockPosition) {
  m_panApplied = !m_panPoints.empty() || m_panActive;
  if (!m_panApplied) return;
  const float* table = PanGainTable();
  std::fill(m_panLeft.begin(), m_panLeft.begin() + frames, 1.0f);
  std::fill(m_panRight.begin(), m_panRight.begin() + frames, 1.0f);
  auto set = [&](UINT i, int p) {
    p = std::clamp(p, 0, 126);
    m_panLeft[i] = table[p];
    m_panRight[i] = table[126 - p];
  };
  walkEnvelope(
      m_panPoints, m_pan, m_panActive, 126, frames, blockPosition, true,
      [&](UINT s, UINT e, BYTE c, BYTE t, LONGLONG span) {
        c = std::min<BYTE>(c, 126);
        int p = c;
        for (UINT i = s; i < e; ++i) {
          // Pan moves in whole controller steps: from 20 to 40 over 10 frames, frame 5 is at 30.
          p = std::clamp(int(c + LONGLONG(i - s) * (t - c) / span), 0, 126);
          set(i, p);
        }
        return BYTE(p);
      },
      [&](UINT s, UINT e, BYTE c) {
        for (UINT i = s; i < e; ++i) set(i, c);
      });
}

// ---- rendering ----

BOOL WaveFileReader::Render(float* const* ring, UINT ringChannels, UINT ringOffset, UINT frames,
                            LONGLONG blockPosition, void* raw, float* block) {
  // The gain arrays hold m_largestBlock frames, so a longer block is refused. `raw` and `block`
  // must have the room that RawScratchBytes and BlockScratchFloats give.
  if (frames > m_largestBlock || !ring || !raw || (m_converterActive && !block)) return FALSE;
  const UINT bits = m_format.bitsPerSample;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return FALSE;
  const UINT channels = m_format.channels, align = m_format.blockAlign;

  UINT inputFrames = frames;
  if (m_converterActive) m_converter.GetInputCount(frames, &inputFrames);
  // Frames the segments leave without file data are silenced below, once the ranges are known.
  auto* bytes = static_cast<BYTE*>(raw);
  m_queuedFrames = std::max<LONGLONG>(0, m_queuedFrames - inputFrames);

  m_ranges.clear();
  UINT at = 0;
  for (;;) {
    // A segment used up to the end of its tail leaves; the file moves to the next one's start.
    while (!m_segments.empty()) {
      const WaveSegment& s = m_segments.front();
      if (s.delay > 0 || s.fileEnd > s.fileStart || s.tail > 0) break;
      const LONGLONG end = s.fileEnd;
      m_segments.pop_front();
      // The pointer stands at the finished segment's end: from frame 1000 to a start at 4000, with
      // 4-byte frames, it moves 12000 bytes.
      if (!m_segments.empty() &&
          !Seek((m_segments.front().fileStart - end) * LONGLONG(align), FILE_CURRENT))
        return FALSE;
    }
    if (at >= inputFrames || m_segments.empty()) break;
    WaveSegment& s = m_segments.front();
    const LONGLONG room = inputFrames - at;
    if (s.delay > 0) {
      const LONGLONG d = std::min(s.delay, room);
      s.delay -= d;
      at += UINT(d);
    } else if (s.fileEnd > s.fileStart) {
      const LONGLONG r = std::min(s.fileEnd - s.fileStart, room);
      DWORD got = 0;
      const DWORD want = DWORD(r * align);
      if (!Read(bytes + size_t(at) * align, want, &got)) return FALSE;
      const UINT whole = got / align;
      if (whole) m_ranges.push_back({at, at + LONGLONG(whole)});
      // Past the end of a cut file the stretch plays as silence; the file pointer still moves
      // with the segment, so the next segment's relative move lands on its own start.
      if (got < want && !Seek(LONGLONG(want - got), FILE_CURRENT)) return FALSE;
      s.fileStart += r;
      at += UINT(r);
    } else {
      const LONGLONG t = std::min(s.tail, room);
      s.tail -= t;
      at += UINT(t);
    }
  }
  // Silent blocks return before the envelopes are walked; points that fall in them are taken up by
  // the next block with sound.
  if (m_ranges.empty()) return TRUE;

  if (m_converterActive) {
    const size_t samples = size_t(inputFrames) * channels;
    // Samples widen to four bytes in place, which is why `raw` is sized for 32-bit samples at any
    // depth. Data of 32 bits is used as it is.
    if (bits != 32) PcmToFloatInPlace(bytes, samples, bits, m_format.formatTag);
    // Frames without file data are silence in every format (8-bit zero bytes are not).
    LONGLONG from = 0;
    auto silence = [&](LONGLONG a, LONGLONG b) {
      if (b > a) std::memset(bytes + size_t(a) * channels * 4, 0, size_t(b - a) * channels * 4);
    };
    for (const ValidRange& r : m_ranges) {
      silence(from, r.start);
      from = r.end;
    }
    silence(from, inputFrames);
    const void* src[1] = {bytes};
    void* dst[1] = {block};
    UINT produced = 0;
    if (FAILED(m_converter.Process(inputFrames, src, &produced, dst))) return FALSE;
    // MixInto reads the whole converted block, so frames the converter did not deliver must not
    // hold old data.
    if (produced < frames) std::memset(block + size_t(produced) * channels, 0, size_t(frames - produced) * channels * 4);
  }
  ApplyVolumeEnvelope(frames, blockPosition);
  MixInto(ring, ringChannels, ringOffset, frames, blockPosition, bytes, block);
  return TRUE;
}

// Adds frames `start` to `end` on top of what the ring holds, with one array per channel. Gain and
// Pan are fixed at compile time, so the sample loop holds no test for them.
template <bool Gain, bool Pan, class Sample>
void WaveFileReader::MixFrames(float* const* ring, UINT ringChannels, UINT ringOffset, UINT start,
                               UINT end, const BYTE* src, Sample&& sample) {
  const UINT channels = m_format.channels;
  const UINT stride = m_converterActive ? channels * 4 : m_format.blockAlign;
  const UINT step = stride / channels;
  const float* gain = m_gain.data();
  const float* panLeft = m_panLeft.data();
  const float* panRight = m_panRight.data();
  float* left = ring[0] + ringOffset;
  if (ringChannels >= 2) {
    float* right = ring[1] + ringOffset;
    for (UINT i = start; i < end; ++i) {
      const BYTE* p = src + size_t(i) * stride;
      float a = sample(p), b;
      if (channels == 2) {
        b = sample(p + step);
      } else {
        a *= kMinus3dB;
        b = a;
      }
      if constexpr (Gain) {
        a *= gain[i];
        b *= gain[i];
      }
      if constexpr (Pan) {
        a *= panLeft[i];
        b *= panRight[i];
      }
      left[i] += a;
      right[i] += b;
    }
  } else {
    for (UINT i = start; i < end; ++i) {
      const BYTE* p = src + size_t(i) * stride;
      // On a one-channel ring, stereo is averaged and pan plays no part.
      float v = channels == 2 ? (sample(p) + sample(p + step)) * 0.5f : sample(p);
      if constexpr (Gain) v *= gain[i];
      left[i] += v;
    }
  }
}

template <class Sample>
void WaveFileReader::MixFrames(float* const* ring, UINT ringChannels, UINT ringOffset, UINT start,
                               UINT end, const BYTE* src, Sample&& sample) {
  // Gains of 1 are left out: the sums are the same, with fewer products.
  const bool pan = m_panApplied && ringChannels >= 2;
  if (m_gainApplied && pan) MixFrames<true, true>(ring, ringChannels, ringOffset, start, end, src, sample);
  else if (m_gainApplied) MixFrames<true, false>(ring, ringChannels, ringOffset, start, end, src, sample);
  else if (pan) MixFrames<false, true>(ring, ringChannels, ringOffset, start, end, src, sample);
  else MixFrames<false, false>(ring, ringChannels, ringOffset, start, end, src, sample);
}

void WaveFileReader::MixInto(float* const* ring, UINT ringChannels, UINT ringOffset, UINT frames,
                             LONGLONG blockPosition, const void* raw, const float* block) {
  if (ringChannels >= 2) ApplyPan(frames, blockPosition);
  const UINT bits = m_format.bitsPerSample;
  const bool isFloat = m_format.formatTag == WAVE_FORMAT_IEEE_FLOAT;
  auto each = [&](auto&& sample) {
    // The converted block already holds zeros for silence, so it is mixed whole. Raw data is mixed
    // only within the valid ranges, as its other bytes are not samples.
    if (m_converterActive) {
      MixFrames(ring, ringChannels, ringOffset, 0, frames, reinterpret_cast<const BYTE*>(block), sample);
    } else {
      for (const ValidRange& r : m_ranges)
        MixFrames(ring, ringChannels, ringOffset, UINT(r.start), UINT(std::min<LONGLONG>(r.end, frames)),
                  static_cast<const BYTE*>(raw), sample);
    }
  };
  auto asFloat = [](const BYTE* p) {
    float x;
    std::memcpy(&x, p, 4);
    return x;
  };
  auto asInt32 = [](const BYTE* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return float(v) * (1.0f / 2147483648.0f);
  };
  if (m_converterActive) {
    // The converted block is float, or 32-bit integers for 32-bit integer files.
    if (bits == 32 && !isFloat) each(asInt32);
    else each(asFloat);
  } else if (isFloat) {
    each(asFloat);
  } else {
    switch (bits) {
      // For 8 bits, 0 gives -1, 128 gives 0 and 255 gives 127/128.
      case 8: each([](const BYTE* p) { return (float(p[0]) - 128.0f) / 128.0f; }); break;
      case 16: each([](const BYTE* p) { return float(sampleBits(p, 2)) / 32768.0f; }); break;
      case 24: each([](const BYTE* p) { return float(sampleBits(p, 3)) / 8388608.0f; }); break;
      default: each([](const BYTE* p) { return float(sampleBits(p, 4)) / 2147483648.0f; }); break;
    }
  }
  m_ranges.clear();
}

// ---- waveform overview ----

void WaveFileReader::FreePeaks() {
  FreePeakArrays(m_peaks[0]);
  FreePeakArrays(m_peaks[1]);
}

// On success the caller gets the arrays and frees them with FreePeakArrays; a mono file gives null
// pointers on the right. On failure the results are not written.
HRESULT WaveFileReader::BuildPeaks(LPCTSTR path, UINT framesPerGroup, PeakArrays* left,
                                   PeakArrays* right, UINT* groups) {
  if (framesPerGroup == 0) return E_INVALIDARG;
  if (!left || !right || !groups) return E_POINTER;
  WaveFormat fmt{};
  DWORD dataSize = 0;
  HANDLE f = OpenWaveFile(path, &fmt, &dataSize, &m_refusal);
  if (f == INVALID_HANDLE_VALUE) return E_FAIL;
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer{f};

  const UINT bytesPerSample = fmt.bitsPerSample / 8, channels = fmt.channels;
  const UINT g = framesPerGroup;
  // A header may declare more data than the file holds: the overview covers the bytes present.
  const size_t samples = WaveDataBytesPresent(f, dataSize) / bytesPerSample;
  const size_t perChannel = (samples + channels - 1) / channels;
  // One entry per group actually written, the last group possibly short.
  const size_t capacity = std::max<size_t>(1, (perChannel + g - 1) / g);
  FreePeaks();
  m_peaks[0] = {static_cast<BYTE*>(std::calloc(capacity, 1)), static_cast<BYTE*>(std::calloc(capacity, 1))};
  if (!m_peaks[0].minimum || !m_peaks[0].maximum) {
    FreePeaks();
    return E_FAIL;
  }
  if (channels == 2) {
    m_peaks[1] = {static_cast<BYTE*>(std::calloc(capacity, 1)), static_cast<BYTE*>(std::calloc(capacity, 1))};
    if (!m_peaks[1].minimum || !m_peaks[1].maximum) {
      FreePeaks();
      return E_OUTOFMEMORY;
    }
  }
  // About one second a read, a whole number of group pairs; at least one pair, so a group
  // longer than half a second still reads.
  const uint64_t pairs = std::max<uint64_t>(1, fmt.sampleRate / (2ull * g));
  // A multiple of 2 * g samples, so with one or two channels each full read ends on a group
  // boundary. This matters because no group is carried over from one read to the next.
  const size_t chunk = size_t(5 * 2 * g * pairs);  // samples per read
  std::vector<BYTE> buffer;
  try {
    buffer.resize(std::min(chunk, std::max<size_t>(samples, 1)) * bytesPerSample + 1);
  } catch (const std::bad_alloc&) {
    FreePeaks();
    return E_OUTOFMEMORY;
  }
  SetProgressRange(UINT(samples / chunk));

  const bool isFloat = fmt.formatTag == WAVE_FORMAT_IEEE_FLOAT;
  const size_t groupSamples = size_t(g) * channels;
  size_t left_ = samples, written = 0;
  UINT chunkNo = 0;
  while (left_ > 0 && written < capacity) {
    const size_t asked = std::min(chunk, left_);
    const DWORD want = DWORD(asked * bytesPerSample);
    std::memset(buffer.data(), 0, want);
    DWORD got = 0;
    // A failed read ends the overview with the groups found so far and still returns S_OK.
    if (!ReadFile(f, buffer.data(), want, &got, nullptr)) break;
    // The data read so far is all there is: a short read ends the overview with its samples.
    const size_t n = got / bytesPerSample;
    for (size_t gs = 0; gs < n && written < capacity; gs += groupSamples) {
      const size_t ge = std::min(gs + groupSamples, n);
      for (UINT c = 0; c < channels; ++c) {
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (size_t i = gs + c; i < ge; i += channels) {
          const BYTE* p = buffer.data() + i * bytesPerSample;
          const int32_t v = isFloat ? floatSampleBits(p) : sampleBits(p, bytesPerSample);
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
        // A channel without samples here, such as the right one when the data ends after a left
        // sample, gets the silence level, peak byte 128.
        if (lo > hi) lo = hi = (bytesPerSample == 1 ? 128 : 0);
        m_peaks[c].minimum[written] = peakByte(lo, fmt.bitsPerSample);
        m_peaks[c].maximum[written] = peakByte(hi, fmt.bitsPerSample);
      }
      ++written;
    }
    StepProgress(++chunkNo);
    if (n < asked) break;
    left_ -= n;
  }
  *left = m_peaks[0];
  *right = m_peaks[1];
  // The caller owns the arrays now; without this the destructor would free them too.
  m_peaks[0] = m_peaks[1] = {nullptr, nullptr};
  *groups = UINT(written);
  return S_OK;
}

// Gives the length in 100-ns units, or -1 for a file that cannot be opened. 176400 bytes of 16-bit
// stereo at 44100 Hz are 44100 frames, so 10000000. Multiplying before dividing keeps fractions of
// a second.
int64_t GetWaveFileDuration(const std::string& path) {
  WaveFileReader reader;
  WaveFormat f{};
  if (FAILED(reader.Open(path.c_str(), &f)) || f.channels == 0 || f.sampleRate == 0) return -1;
  int64_t frames = reader.GetDataSize() / f.channels;
  if (f.bitsPerSample > 8) frames /= f.bitsPerSample / 8;
  return frames * 10000000 / f.sampleRate;
}
