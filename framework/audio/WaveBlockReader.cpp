/*
 * Probes and streams WAVE files and scales blocks of samples by a gain envelope. OpenStream fixes
 * the format and creates the converter, which is handed out through Converter() and not run here.
 * Seek and Read work on the raw file, while ApplyGain scales the buffers given to SetBuffers. It
 * takes events from the front of m_events and passes each stretch to Ramp, which finds the
 * starting gain through m_lastIndex and picks the loop for the sample type. Mode and target rate
 * must be set before OpenStream, and a block must be in the buffer before ApplyGain.
 */
#include "framework/audio/WaveBlockReader.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/win32/File.h"

namespace {

// One past the last gain index. Close stores it in m_lastIndex to say that no level is set; Ramp
// then starts at the new gain instead of sliding from an old one.
constexpr BYTE kNoGain = 128;

// The level is linear in decibels between the listed points and is then turned into a factor.
// Index 12 lies halfway between 10 (-70 dB) and 14 (-60 dB), so it is -65 dB, about 0.00056.
std::array<float, 128> BuildGains() {
  std::array<float, 128> g{};
  g[0] = 0.0f;
  const float low[5] = {1.5e-5f, 3.0552e-5f, 4.2e-5f, 5.6e-5f, 7.4e-5f};
  for (int i = 1; i <= 5; ++i) g[static_cast<size_t>(i)] = low[i - 1];
  // Decibels at the points between which the level is linear.
  const int at[] = {6, 10, 14, 23, 37, 52, 73, 88, 101, 116, 127};
  const double db[] = {-80, -70, -60, -50, -40, -30, -20, -15, -10, -5, 0};
  for (size_t k = 0; k + 1 < std::size(at); ++k) {
    // Both ends are included, so an inner point is computed twice, with t = 1 and then with t = 0;
    // both give the same decibels.
    for (int i = at[k]; i <= at[k + 1]; ++i) {
      const double t = static_cast<double>(i - at[k]) / (at[k + 1] - at[k]);
      const double level = db[k] + (db[k + 1] - db[k]) * t;
      g[static_cast<size_t>(i)] = static_cast<float>(std::pow(10.0, level / 20.0));
    }
  }
  g[127] = 1.0f;
  return g;
}

// The cast comes last because converting a double outside the range of T is undefined.
template <class T>
T Limit(double v, double lo, double hi) {
  return static_cast<T>(ClampSample(v, lo, hi));
}

}  // namespace

// Built on the first call and kept until the program ends, so the pointer may be held. Valid
// indexes are 0..127.
const float* CWaveBlockReader::GainTable() {
  static const std::array<float, 128> gains = BuildGains();
  return gains.data();
}

// 176400 bytes of 16-bit stereo at 44100 Hz are 88200 per channel, 44100 frames, and so 10000000
// units, one second. The 64-bit product cannot overflow for a DWORD size.
int64_t CWaveBlockReader::DurationOf(const WaveFormat& f, DWORD dataSize) {
  if (!f.channels || !f.sampleRate) return 0;
  int64_t frames = dataSize / f.channels;
  if (f.bitsPerSample > 8) frames /= f.bitsPerSample / 8;
  return frames * 10000000 / f.sampleRate;
}

CWaveBlockReader::CWaveBlockReader() = default;

// Inside a destructor a virtual call stops at this class, so this runs the Close below even if a
// derived class overrides it.
CWaveBlockReader::~CWaveBlockReader() {
  Close();
  m_events.clear();
}

// Writes the caller's format only on success. Of the members only m_dataSize changes; m_format and
// m_frames still belong to the last OpenStream.
HRESULT CWaveBlockReader::Open(LPCTSTR path, WaveFormat* format) {
  if (!format) return E_POINTER;
  WaveFormat fmt{};
  DWORD size = 0;
  HANDLE f = OpenWaveFile(path, &fmt, &size);
  if (f == INVALID_HANDLE_VALUE || !f) return E_FAIL;
  CloseHandle(f);
  *format = fmt;
  m_dataSize = size;
  return S_OK;
}

BOOL CWaveBlockReader::OpenStream(LPCTSTR path) {
  if (m_open) return FALSE;
  WaveFormat fmt{};
  DWORD size = 0;
  HANDLE f = OpenWaveFile(path, &fmt, &size);
  if (f == INVALID_HANDLE_VALUE || !f) return FALSE;
  m_file = f;
  m_open = TRUE;
  m_format = fmt;
  if (fmt.sampleRate != m_targetRate) {
    // Integer 32-bit samples need the converter's integer modes, which lie two above the float
    // ones: 1 (four-point float) becomes 3 (four-point integer). The mode set by the owner must
    // therefore be 0 or 1 here.
    if (fmt.formatTag == WAVE_FORMAT_PCM && fmt.bitsPerSample == 32) m_mode += 2;
    m_converter = std::make_unique<SampleRateConverter>();
    m_resampling = SUCCEEDED(m_converter->Init(fmt.channels, fmt.channels == 2, fmt.sampleRate, m_targetRate, m_mode));
  }
  // The acceptance rule checked the block align, so the frame count never divides by zero.
  m_dataSize = size;
  m_frames = size / fmt.blockAlign;
  return TRUE;
}

// Mode and last gain index go back to their defaults, so the owner sets them again before the next
// OpenStream. Target rate, buffers and queued events stay.
void CWaveBlockReader::Close() {
  if (!m_open) return;
  m_converter.reset();
  m_resampling = FALSE;
  m_mode = 0;
  m_lastIndex = kNoGain;
  m_envelope = FALSE;
  CloseHandle(m_file);
  m_file = nullptr;
  m_open = FALSE;
}

// Offsets count from the start of the file, headers included: FILE_BEGIN with 0 lands on the RIFF
// header, not on the first sample.
BOOL CWaveBlockReader::Seek(LONG distance, DWORD method) {
  if (!m_open) return FALSE;
  return SetFilePointer(m_file, distance, nullptr, method) != INVALID_SET_FILE_POINTER;
}

// Reading does not stop at the end of the data chunk. A caller that wants samples only must limit
// its reads by GetDataSize.
BOOL CWaveBlockReader::Read(void* buffer, DWORD bytes, DWORD* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  if (!m_open) return FALSE;
  return ReadFile(m_file, buffer, bytes, bytesRead, nullptr);
}

void CWaveBlockReader::ScaleFrame(UINT frame, float gain) {
  const UINT ch = m_format.channels;
  const size_t first = static_cast<size_t>(frame) * ch;
  const UINT bits = m_format.bitsPerSample;
  const bool intFile = m_format.formatTag == WAVE_FORMAT_PCM;
  if (bits == 32 && intFile) {
    // The converter's integer modes write int32_t, so the float buffer holds integers in this case
    // and is cast back.
    auto* s = static_cast<int32_t*>(m_resampling ? static_cast<void*>(m_floats) : m_data);
    if (!s) return;
    for (size_t i = first; i < first + ch; ++i)
      s[i] = Limit<int32_t>(s[i] / 2147483648.0 * gain * 2147483648.0, -2147483648.0, 2147483647.0);
    return;
  }
  if (m_resampling || bits == 32) {
    float* s = m_resampling ? m_floats : static_cast<float*>(m_data);
    if (!s) return;
    for (size_t i = first; i < first + ch; ++i) s[i] *= gain;
    return;
  }
  if (!m_data) return;
  // 8-bit samples are unsigned with silence at 128, so the gain works on the distance from 128:
  // 192 at gain 0.5 becomes 160.
  if (bits == 8) {
    auto* s = static_cast<BYTE*>(m_data);
    for (size_t i = first; i < first + ch; ++i)
      s[i] = Limit<BYTE>((s[i] - 128) / 128.0 * gain * 128.0 + 128.0, 0.0, 255.0);
  } else if (bits == 16) {
    auto* s = static_cast<int16_t*>(m_data);
    for (size_t i = first; i < first + ch; ++i)
      s[i] = Limit<int16_t>(s[i] / 32768.0 * gain * 32768.0, -32768.0, 32767.0);
  } else if (bits == 24) {
    auto* b = static_cast<BYTE*>(m_data);
    for (size_t i = first; i < first + ch; ++i) {
      BYTE* p = b + i * 3;
      int32_t x = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                       static_cast<uint32_t>(p[2]) << 16);
      // Extends the sign from bit 23: 0xFFFFFF becomes -1 and 0x800000 becomes -8388608.
      if (x & 0x800000) x -= 0x1000000;
      const auto y = Limit<int32_t>(x / 8388608.0 * gain * 8388608.0, -8388608.0, 8388607.0);
      p[0] = static_cast<BYTE>(y);
      p[1] = static_cast<BYTE>(y >> 8);
      p[2] = static_cast<BYTE>(y >> 16);
    }
  }
}

namespace {

// Scales frames [from, to) of interleaved samples by a gain running from g at `from` by `step`
// per frame; integer samples are limited to their range and truncated toward zero.
template <class T, int Ch>
void ScaleIntegersBy(T* p, size_t frames, float g, float step, float lo, float hi) {
  // Frame numbers as int (a block is far shorter than 2^31 frames) convert to float in vectors.
  const int n = static_cast<int>(frames);
  const float end = g + step * static_cast<float>(n);
  // The gain is linear in the frame number, so two ends within 0..1 bound the frames between them
  // and the loop can drop the limits.
  if (g >= 0.0f && g <= 1.0f && end >= 0.0f && end <= 1.0f) {
    // Gains of the table never exceed 1: a scaled sample stays within its range.
    for (int f = 0; f < n; ++f) {
      // Computed from the frame number, not summed up, so rounding errors do not pile up over a
      // long block.
      const float gain = g + step * static_cast<float>(f);
      for (int c = 0; c < Ch; ++c) p[f * Ch + c] = static_cast<T>(static_cast<float>(p[f * Ch + c]) * gain);
    }
    return;
  }
  for (int f = 0; f < n; ++f) {
    const float gain = g + step * static_cast<float>(f);
    for (int c = 0; c < Ch; ++c)
      p[f * Ch + c] = static_cast<T>(std::min(hi, std::max(lo, static_cast<float>(p[f * Ch + c]) * gain)));
  }
}

// Mono and stereo get the channel count as a constant, which leaves a fixed inner loop; other
// counts take the general loop.
template <class T>
void ScaleIntegers(T* s, UINT ch, int64_t from, int64_t to, double g, double step, float lo, float hi) {
  T* p = s + from * ch;
  const auto frames = static_cast<size_t>(to - from);
  if (ch == 1) ScaleIntegersBy<T, 1>(p, frames, static_cast<float>(g), static_cast<float>(step), lo, hi);
  else if (ch == 2) ScaleIntegersBy<T, 2>(p, frames, static_cast<float>(g), static_cast<float>(step), lo, hi);
  else
    for (size_t f = 0; f < frames; ++f) {
      const auto gain = static_cast<float>(g + step * static_cast<double>(f));
      for (UINT c = 0; c < ch; ++c)
        p[f * ch + c] = static_cast<T>(std::min(hi, std::max(lo, static_cast<float>(p[f * ch + c]) * gain)));
    }
}

void ScaleFloats(float* s, UINT ch, int64_t from, int64_t to, double g, double step) {
  for (int64_t f = from; f < to; ++f) {
    const auto gain = static_cast<float>(g + step * static_cast<double>(f - from));
    for (UINT c = 0; c < ch; ++c) s[f * ch + c] *= gain;
  }
}

}  // namespace

// Frames are numbered from the start of the buffer. The gain runs from that of m_lastIndex at
// `start` towards that of `index` at `rampEnd`, which is itself not scaled. A ramp from 0 to 1
// over frames 0..1000 has a step of 0.001, so frame 500 gets 0.5.
void CWaveBlockReader::Ramp(int64_t start, int64_t rampEnd, int64_t blockEnd, BYTE index) {
  if (start >= rampEnd || start < 0 || rampEnd < 0) return;
  const float* gains = GainTable();
  const BYTE newIndex = index > 127 ? 127 : index;
  const double g0 = gains[m_lastIndex <= 127 ? m_lastIndex : newIndex];
  const double g1 = gains[newIndex];
  m_lastIndex = newIndex;
  const int64_t stop = std::min(rampEnd, blockEnd);
  if (start >= stop) return;
  const double step = g0 == g1 ? 0.0 : (g1 - g0) / static_cast<double>(rampEnd - start);
  const UINT ch = m_format.channels;
  const UINT bits = m_format.bitsPerSample;
  if (bits == 32 && m_format.formatTag == WAVE_FORMAT_PCM) {
    auto* s = static_cast<int32_t*>(m_resampling ? static_cast<void*>(m_floats) : m_data);
    if (!s) return;
    // 32-bit integers need double precision to keep their low bits.
    for (int64_t f = start; f < stop; ++f) {
      const double gain = g0 + step * static_cast<double>(f - start);
      for (UINT c = 0; c < ch; ++c) {
        int32_t& x = s[f * ch + c];
        x = static_cast<int32_t>(ClampSample(x * gain, -2147483648.0, 2147483647.0));
      }
    }
    return;
  }
  if (m_resampling || bits == 32) {
    float* s = m_resampling ? m_floats : static_cast<float*>(m_data);
    if (s) ScaleFloats(s, ch, start, stop, g0, step);
    return;
  }
  if (!m_data) return;
  // A float holds each 16-bit value exactly, so this size can use the float loops. 8-bit and
  // 24-bit samples go frame by frame through ScaleFrame.
  if (bits == 16) {
    ScaleIntegers(static_cast<int16_t*>(m_data), ch, start, stop, g0, step, -32768.0f, 32767.0f);
    return;
  }
  for (int64_t f = start; f < stop; ++f)
    ScaleFrame(static_cast<UINT>(f), static_cast<float>(g0 + step * static_cast<double>(f - start)));
}

// `o` is the first frame not yet scaled. With a block of 500 frames at 1000 and events at 1200 and
// 1400, the ramps cover 0..200 and 200..400, and the hold below covers 400..500. Only the front
// event is looked at, so the events must be in time order.
BOOL CWaveBlockReader::ApplyGain(UINT frames, int64_t blockStart) {
  const int64_t blockEnd = blockStart + frames;
  int64_t o = 0;
  while (!m_events.empty()) {
    const WaveGainEvent e = m_events.front();
    m_envelope = TRUE;
    if (e.frame < blockStart) {
      m_events.erase(m_events.begin());
      continue;
    }
    const int64_t offset = e.frame - blockStart;
    // An event past the block shapes this block's end but stays queued for the next one.
    if (e.frame > blockEnd) {
      Ramp(o, offset, frames, e.index);
      return TRUE;
    }
    Ramp(o, offset, frames, e.index);
    m_events.erase(m_events.begin());
    o = offset;
  }
  // Same index at both ends means a step of 0, so the rest keeps one gain. m_envelope stays set
  // until Close, so later blocks without events are scaled too; before the first event samples are
  // left alone.
  if (o < frames && m_envelope && m_lastIndex <= 127) Ramp(o, frames, frames, m_lastIndex);
  return TRUE;
}
