#include "framework/audio/SampleRateConverter.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

struct Tables {
  std::array<float, 1024> linear;
  std::array<std::array<int32_t, 4>, 1024> fourInt;
  std::array<std::array<float, 4>, 1024> fourFloat;

  Tables() {
    for (int f = 0; f < 1024; ++f) {
      linear[f] = static_cast<float>(f) / 1024.0f;
      const double t = f / 1024.0;
      // Third-order Lagrange weights for the frames at -1, 0, +1, +2.
      int32_t c[4] = {
          static_cast<int32_t>(-t * (t - 1) * (t - 2) / 6 * 1024),
          static_cast<int32_t>((t + 1) * (t - 1) * (t - 2) / 2 * 1024),
          static_cast<int32_t>(-(t + 1) * t * (t - 2) / 2 * 1024),
          static_cast<int32_t>((t + 1) * t * (t - 1) / 6 * 1024),
      };
      // The larger middle weight absorbs the truncation so every row sums to 1024.
      const int mid = f < 512 ? 1 : 2;
      int32_t others = 0;
      for (int i = 0; i < 4; ++i)
        if (i != mid) others += c[i];
      c[mid] = 1024 - others;
      for (int i = 0; i < 4; ++i) {
        fourInt[f][i] = c[i];
        fourFloat[f][i] = static_cast<float>(c[i]) / 1024.0f;
      }
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

// The kernels read the interpolation rows through these, so the table's guard is checked once
// per block, not once per sample.
struct Rows {
  const float* linear;
  const std::array<float, 4>* fourFloat;
  const std::array<int32_t, 4>* fourInt;
};

Rows rows() {
  const Tables& t = tables();
  return {t.linear.data(), t.fourFloat.data(), t.fourInt.data()};
}

inline float interpolate(const float* h, int w, UINT f, const Rows& r, std::false_type) {
  return h[0] + (h[w] - h[0]) * r.linear[f];
}
inline float interpolate(const float* h, int w, UINT f, const Rows& r, std::true_type) {
  const auto& c = r.fourFloat[f];
  return c[0] * h[0] + c[1] * h[w] + c[2] * h[2 * w] + c[3] * h[3 * w];
}
inline int32_t interpolate(const int32_t* h, int w, UINT f, const Rows&, std::false_type) {
  const int64_t d = (static_cast<int64_t>(h[w]) - h[0]) * static_cast<int64_t>(f);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(h[0]) + (d >> 10)));
}
inline int32_t interpolate(const int32_t* h, int w, UINT f, const Rows& r, std::true_type) {
  const auto& c = r.fourInt[f];
  int64_t sum = 0;
  for (int i = 0; i < 4; ++i) sum += (static_cast<int64_t>(c[i]) * h[i * w]) >> 10;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// The read position's step per output frame: one more than its floor for `remainder` of every
// `rate` frames, turning when the counter meets either value. Between turns the step holds, so
// the frames go by in runs.
struct StepPattern {
  UINT step, counter;
  const UINT remainder, rate;

  // Takes the step of the next frame and returns how many frames from it on (at most `most`,
  // which is at least 1) keep that step; the counter moves past them all.
  uint64_t Take(uint64_t most) {
    if (!remainder) return most;
    if (counter == remainder) {
      --step;
    } else if (counter == rate) {
      ++step;
      counter = 0;
    }
    ++counter;
    const UINT next = counter <= remainder ? remainder : rate;
    const uint64_t run = std::min<uint64_t>(most, 1 + uint64_t(next - counter));
    counter += static_cast<UINT>(run - 1);
    return run;
  }
  // Hands back the last `frames` of a run that were not used.
  void GiveBack(uint64_t frames) {
    if (remainder) counter -= static_cast<UINT>(frames);
  }
};

}  // namespace

const float* SampleRateConverter::LinearTable() { return tables().linear.data(); }
const int32_t* SampleRateConverter::FourPointIntRow(UINT f) { return tables().fourInt[f & 1023].data(); }
const float* SampleRateConverter::FourPointFloatRow(UINT f) { return tables().fourFloat[f & 1023].data(); }

SampleRateConverter::SampleRateConverter()
    : m_channels(1), m_interleaved(FALSE), m_sourceRate(11025), m_targetRate(11025), m_mode(0),
      m_bufferCount(1), m_outputCount(0), m_inputCount(0), m_step(0), m_fraction(0),
      m_prefill(0), m_carry(0), m_counter(0), m_remainder(0), m_history{}, m_kernel(nullptr) {
  SelectKernel();
}

HRESULT SampleRateConverter::Init(UINT channels, BOOL interleaved, UINT sourceRate,
                                  UINT targetRate, UINT mode) {
  if (sourceRate == 0 || targetRate == 0) return E_INVALIDARG;
  if (channels > 2 || mode > 3) return E_NOTIMPL;
  m_channels = channels;
  m_interleaved = interleaved;
  m_sourceRate = sourceRate;
  m_targetRate = targetRate;
  m_mode = mode;
  SelectKernel();
  return S_OK;
}

void SampleRateConverter::SelectKernel() {
  static constexpr Kernel planar[4] = {&Run<float, false, 1>, &Run<float, true, 1>,
                                       &Run<int32_t, false, 1>, &Run<int32_t, true, 1>};
  static constexpr Kernel stereo[4] = {&Run<float, false, 2>, &Run<float, true, 2>,
                                       &Run<int32_t, false, 2>, &Run<int32_t, true, 2>};
  m_kernel = m_interleaved ? stereo[m_mode] : planar[m_mode];
  m_bufferCount = m_interleaved ? 1 : m_channels;
  m_prefill = (m_mode == LinearFloat || m_mode == LinearInt) ? 2 : 3;
  m_fraction = 0;
  m_carry = 0;
  m_counter = m_targetRate;
  const uint64_t scaled = static_cast<uint64_t>(m_sourceRate) * 1024;
  m_step = static_cast<UINT>(scaled / m_targetRate);
  m_remainder = static_cast<UINT>(scaled % m_targetRate);
  std::memset(m_history, 0, sizeof m_history);
}

HRESULT SampleRateConverter::GetInputCount(UINT outputFrames, UINT* inputFrames) {
  m_outputCount = outputFrames;
  StepPattern p{m_step, m_counter, m_remainder, m_targetRate};
  uint64_t steps = 0;
  for (uint64_t left = outputFrames; left;) {
    const uint64_t run = p.Take(left);
    steps += uint64_t(p.step) * run;
    left -= run;
  }
  m_inputCount = static_cast<UINT>(m_prefill + ((m_fraction + steps) >> 10));
  if (inputFrames) *inputFrames = m_inputCount;
  return S_OK;
}

HRESULT SampleRateConverter::GetOutputCount(UINT inputFrames, UINT* outputFrames) {
  m_inputCount = inputFrames;
  m_outputCount = static_cast<UINT>((static_cast<uint64_t>(inputFrames) + 4) * m_targetRate /
                                    m_sourceRate);
  if (outputFrames) *outputFrames = m_outputCount;
  return S_OK;
}

HRESULT SampleRateConverter::Process(UINT inputFrames, const void* const* source, UINT* produced,
                                     void* const* target) {
  if (inputFrames > m_inputCount || m_outputCount == 0 || !source || !target) return E_FAIL;
  return m_kernel(*this, inputFrames, source, produced, target);
}

template <class T, bool FourPoint, int Width>
HRESULT SampleRateConverter::Run(SampleRateConverter& c, UINT n, const void* const* src,
                                 UINT* produced, void* const* dst) {
  const State start{c.m_step, c.m_fraction, c.m_prefill, c.m_carry, c.m_counter};
  State last = start;
  UINT frames = 0;
  HRESULT hr = S_OK;
  bool any = false;
  for (UINT b = 0; b < c.m_bufferCount; ++b) {
    if (!src[b] || !dst[b]) {
      hr = E_FAIL;
      continue;
    }
    hr = S_OK;
    State s = start;
    frames = c.RunBuffer<T, FourPoint, Width>(s, n, static_cast<const T*>(src[b]),
                                              static_cast<T*>(dst[b]), c.m_history[b]);
    last = s;
    any = true;
  }
  if (any) {
    c.m_step = last.step;
    c.m_fraction = last.fraction;
    c.m_prefill = last.prefill;
    c.m_carry = last.carry;
    c.m_counter = last.counter;
  }
  if (produced) *produced = frames;
  return hr;
}

template <class T, bool FourPoint, int Width>
UINT SampleRateConverter::RunBuffer(State& s, UINT n, const T* src, T* dst, uint32_t* raw) {
  constexpr UINT H = FourPoint ? 4 : 2;  // history frames around the read position
  T h[H * Width];
  std::memcpy(h, raw, sizeof h);

  // After a reset the history is loaded from the first frames (four-point: behind a zero frame).
  if (FourPoint && s.prefill == 3)
    for (int ch = 0; ch < Width; ++ch) h[ch] = T{};
  while (s.prefill && n) {
    const UINT slot = H - s.prefill;
    for (int ch = 0; ch < Width; ++ch) h[slot * Width + ch] = src[ch];
    src += Width;
    --n;
    --s.prefill;
  }
  if (s.prefill) {
    std::memcpy(raw, h, sizeof h);
    return 0;
  }

  // The source as one sequence: the history as it stands, then the block. Position k is the
  // window of frames k .. k+H-1 of that sequence; from position H on it lies in the block, before
  // that in `joined`, the history followed by the block's first frames.
  T joined[2 * H * Width];
  std::memcpy(joined, h, sizeof h);
  std::memcpy(joined + H * Width, src, sizeof(T) * Width * std::min<UINT>(n, H));
  auto window = [&](UINT k) { return k < H ? joined + k * Width : src + (k - H) * Width; };
  auto keep = [&](UINT k) {
    std::memcpy(h, window(k), sizeof h);
    std::memcpy(raw, h, sizeof h);
  };

  UINT k = s.carry;
  if (k > n) {
    s.carry = k - n;
    keep(n);
    return 0;
  }
  s.carry = 0;

  using Shape = std::integral_constant<bool, FourPoint>;
  const Rows r = rows();
  const UINT count = m_outputCount;
  StepPattern p{s.step, s.counter, m_remainder, m_targetRate};
  UINT fraction = s.fraction;
  const T* w = window(k);
  UINT out = 0;
  bool ended = false;
  while (out < count && !ended) {
    const uint64_t run = p.Take(count - out);
    const UINT step = p.step;
    for (uint64_t j = 0; j < run; ++j) {
      for (int ch = 0; ch < Width; ++ch) dst[out * Width + ch] = interpolate(w + ch, Width, fraction, r, Shape{});
      ++out;
      fraction += step;
      if (fraction < 1024) continue;
      k += fraction >> 10;
      fraction &= 1023;
      if (k > n) {
        // Keep the block's last frames as history; the next block starts k - n frames on.
        s.carry = k - n;
        k = n;
        p.GiveBack(run - 1 - j);
        ended = true;
        break;
      }
      w = window(k);
    }
  }
  s.step = p.step;
  s.counter = p.counter;
  s.fraction = fraction;
  keep(k);
  return out;
}
