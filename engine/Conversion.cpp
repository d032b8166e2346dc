/*
 * Converts audio samples between float and integer or double layouts in both directions, one
 * buffer per call. DriverToFloat and FloatToDriver pick a converter by sample type, PcmToFloat and
 * FloatToPcm by byte width. Towards integers, values are scaled by a power of two, clamped and
 * then truncated; the vector loops take whole groups of samples and a scalar loop finishes the
 * rest by the same rule. Those loops consult g_cpu, which is filled during static initialization
 * and can be replaced through SetVectorPaths.
 */
#include "engine/Conversion.h"

#include <cpuid.h>
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/rt/FpMode.h"

namespace engine {
namespace {

// Builds the feature flags from CPUID leaf 1, with the control register masks that ControlWord
// applies. When the leaf is missing, or SSE or FXSR is absent, the masks keep their neutral
// defaults.
CpuFeatures Detect() {
  CpuFeatures f;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
  const bool fxsr = d & (1u << 24);
  f.sse = fxsr && (d & (1u << 25));
  f.sse2 = fxsr && (d & (1u << 26));
  if (!f.sse) return f;
  f.andMask = 0xFFFF1FFFu;  // clear rounding and flush bits
  f.orMask = 0xE000u;       // round toward zero, flush to zero
  unsigned vendor[3] = {b, d, c};
  // Leaf 0 returns the vendor text in the order EBX, EDX, ECX, so the last two outputs are crossed
  // to make the twelve bytes contiguous for memcmp.
  __get_cpuid(0, &a, &vendor[0], &vendor[2], &vendor[1]);
  if (std::memcmp(vendor, "GenuineIntel", 12) == 0) {
    alignas(16) unsigned char area[512] = {};
    // FXSAVE needs 512 bytes aligned to 16 and stores the mask of writable MXCSR bits at byte 28.
    // Setting a bit that the mask lacks raises a fault, so bit 6 is used only when reported.
    _fxsave(area);
    uint32_t mxcsrMask = 0;
    std::memcpy(&mxcsrMask, area + 28, 4);
    if (mxcsrMask & 0x40) {  // denormals-are-zero supported
      f.andMask &= ~0x40u;
      f.orMask |= 0x40u;
    }
  }
  return f;
}

// Declared before g_cpu because objects of one source file are initialized in order, and g_cpu
// copies it. It keeps the detected result while g_cpu is switched.
CpuFeatures g_detected = Detect();
CpuFeatures g_cpu = g_detected;

// Sets the control register for a vector loop and restores it afterwards.
class ControlWord : zep::rt::FpModeGuard {
 public:
  ControlWord() : FpModeGuard(g_cpu.andMask, g_cpu.orMask) {}
};

// Clamps to [lo, hi] before the cast, since casting an out-of-range double to an integer is
// undefined. The cast drops the fraction toward zero: -1.9 gives -1. For 16 bits, 1.0f scales to
// 32768 and is stored as 32767.
template <class T>
T ClampTruncate(double x, double lo, double hi) {
  if (!(x >= lo)) x = lo;  // also maps NaN to the low bound, as saturation does
  if (x > hi) x = hi;
  return static_cast<T>(x);
}

int32_t Load24(const uint8_t* p) {
  int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
  // Sign-extends the 24-bit value: flipping bit 23 and subtracting its weight leaves positive
  // values as they are. Bytes FF FF FF give 0xFFFFFF, then 0x7FFFFF, then -1.
  return (v ^ 0x800000) - 0x800000;
}

// Returns 2^(bits-1), the full scale of a sample held in the low bits of a 32-bit word. Width 24,
// like each width not listed, gets 2^23.
double ContainerScale(int bits) {
  switch (bits) {
    case 16: return 32768.0;
    case 18: return 131072.0;
    case 20: return 524288.0;
    default: return 8388608.0;
  }
}

}  // namespace

const CpuFeatures& Cpu() { return g_cpu; }

// Passing false stores default flags, so later calls skip the vector loops; g_detected stays as it
// was for switching back.
void SetVectorPaths(bool enabled) { g_cpu = enabled ? g_detected : CpuFeatures{}; }

void MonoPcm16ToFloat(const int16_t* src, float* dst, int frames) {
  for (int i = 0; i < frames; ++i) dst[i] = src[i] * (1.0f / 32768.0f);
}

void StereoPcm16ToFloat(const int16_t* src, float* const* dst, int frames) {
  float* l = dst[0];
  float* r = dst[1];
  for (int i = 0; i < frames; ++i) {
    l[i] = src[2 * i] * (1.0f / 32768.0f);
    r[i] = src[2 * i + 1] * (1.0f / 32768.0f);
  }
}

void AsioInt16ToFloat(const void* src, float* dst, int frames) {
  MonoPcm16ToFloat(static_cast<const int16_t*>(src), dst, frames);
}

void AsioInt24ToFloat(const void* src, float* dst, int frames) {
  auto p = static_cast<const uint8_t*>(src);
  for (int i = 0; i < frames; ++i) dst[i] = Load24(p + 3 * i) * (1.0f / 8388608.0f);
}

void AsioInt32ToFloat(const void* src, float* dst, int frames) {
  auto p = static_cast<const int32_t*>(src);
  for (int i = 0; i < frames; ++i) dst[i] = static_cast<float>(p[i] * (1.0 / 2147483648.0));
}

void AsioFloat32ToFloat(const void* src, float* dst, int frames) {
  std::memcpy(dst, src, sizeof(float) * frames);
}

void AsioFloat64ToFloat(const void* src, float* dst, int frames) {
  auto p = static_cast<const double*>(src);
  for (int i = 0; i < frames; ++i) dst[i] = static_cast<float>(p[i]);
}

void AsioInt32ContainerToFloat(const void* src, float* dst, int frames, int bits) {
  auto p = static_cast<const int32_t*>(src);
  const double scale = 1.0 / ContainerScale(bits);
  for (int i = 0; i < frames; ++i) dst[i] = static_cast<float>(p[i] * scale);
}

void FloatToStereoPcm16(const float* const* src, int16_t* dst, int frames) {
  const float* l = src[0];
  const float* r = src[1];
  int i = 0;
  if (g_cpu.sse) {
    ControlWord cw;
    const __m128 scale = _mm_set1_ps(32768.0f);
    const __m128 lo = _mm_set1_ps(-32768.0f);
    const __m128 hi = _mm_set1_ps(32767.0f);
    // Runs only while four whole frames remain, so no load passes the end. With 10 frames this
    // loop converts 0 to 7 and the scalar loop 8 and 9.
    for (; i + 4 <= frames; i += 4) {
      __m128 a = _mm_loadu_ps(l + i);
      __m128 b = _mm_loadu_ps(r + i);
      __m128 lr0 = _mm_unpacklo_ps(a, b);  // l0 r0 l1 r1
      __m128 lr1 = _mm_unpackhi_ps(a, b);  // l2 r2 l3 r3
      // The operand order matters: _mm_max_ps returns its second operand when either is NaN, so
      // NaN becomes the low bound just as in ClampTruncate.
      lr0 = _mm_min_ps(_mm_max_ps(_mm_mul_ps(lr0, scale), lo), hi);
      lr1 = _mm_min_ps(_mm_max_ps(_mm_mul_ps(lr1, scale), lo), hi);
      __m128i packed = _mm_packs_epi32(_mm_cvttps_epi32(lr0), _mm_cvttps_epi32(lr1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), packed);
    }
  }
  for (; i < frames; ++i) {
    dst[2 * i] = ClampTruncate<int16_t>(l[i] * 32768.0f, -32768.0, 32767.0);
    dst[2 * i + 1] = ClampTruncate<int16_t>(r[i] * 32768.0f, -32768.0, 32767.0);
  }
}

namespace {
// Scales, clamps and truncates 4 floats at a time into 32-bit integers.
template <class Store>
int VectorToInt(const float* src, int frames, float scale, float lo, float hi, Store store) {
  int i = 0;
  // Returning 0 leaves the whole buffer to the caller's scalar loop. Otherwise the result is the
  // number of frames converted, a multiple of four, and the caller goes on from there.
  if (!g_cpu.sse) return 0;
  ControlWord cw;
  const __m128 s = _mm_set1_ps(scale), l = _mm_set1_ps(lo), h = _mm_set1_ps(hi);
  for (; i + 4 <= frames; i += 4) {
    __m128 x = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(src + i), s), l), h);
    alignas(16) int32_t v[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(v), _mm_cvttps_epi32(x));
    store(i, v);
  }
  return i;
}
}  // namespace

void FloatToAsioInt16(const float* src, void* dst, int frames) {
  auto d = static_cast<int16_t*>(dst);
  int i = VectorToInt(src, frames, 32768.0f, -32768.0f, 32767.0f, [d](int k, const int32_t* v) {
    for (int j = 0; j < 4; ++j) d[k + j] = static_cast<int16_t>(v[j]);
  });
  for (; i < frames; ++i) d[i] = ClampTruncate<int16_t>(src[i] * 32768.0f, -32768.0, 32767.0);
}

void FloatToAsioInt24(const float* src, void* dst, int frames) {
  auto d = static_cast<uint8_t*>(dst);
  // Writes the low three bytes, least significant first. The value is already clamped to 24 bits,
  // so the dropped byte holds only sign bits: -2 is stored as FE FF FF.
  auto put = [d](int k, int32_t v) {
    d[3 * k] = static_cast<uint8_t>(v);
    d[3 * k + 1] = static_cast<uint8_t>(v >> 8);
    d[3 * k + 2] = static_cast<uint8_t>(v >> 16);
  };
  int i = VectorToInt(src, frames, 8388608.0f, -8388608.0f, 8388607.0f,
                      [&put](int k, const int32_t* v) {
                        for (int j = 0; j < 4; ++j) put(k + j, v[j]);
                      });
  for (; i < frames; ++i)
    put(i, ClampTruncate<int32_t>(static_cast<double>(src[i]) * 8388608.0, -8388608.0, 8388607.0));
}

void FloatToAsioInt32(const float* src, void* dst, int frames) {
  auto d = static_cast<int32_t*>(dst);
  int i = 0;
  if (g_cpu.sse2) {
    ControlWord cw;
    // Works in double because 2147483647 has no exact float: it would round up to 2147483648,
    // which does not fit an int32_t.
    const __m128d s = _mm_set1_pd(2147483648.0);
    const __m128d lo = _mm_set1_pd(-2147483648.0), hi = _mm_set1_pd(2147483647.0);
    for (; i + 2 <= frames; i += 2) {
      __m128d x = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i))));
      x = _mm_min_pd(_mm_max_pd(_mm_mul_pd(x, s), lo), hi);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + i), _mm_cvttpd_epi32(x));
    }
  }
  for (; i < frames; ++i)
    d[i] = ClampTruncate<int32_t>(static_cast<double>(src[i]) * 2147483648.0, -2147483648.0,
                                  2147483647.0);
}

void FloatToAsioFloat32(const float* src, void* dst, int frames) {
  std::memcpy(dst, src, sizeof(float) * frames);
}

void FloatToAsioFloat64(const float* src, void* dst, int frames) {
  auto d = static_cast<double*>(dst);
  int i = 0;
  if (g_cpu.sse2) {
    // Widening float to double is exact, so this loop needs neither ControlWord nor clamping.
    for (; i + 2 <= frames; i += 2) {
      __m128d x = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i))));
      _mm_storeu_pd(d + i, x);
    }
  }
  for (; i < frames; ++i) d[i] = src[i];
}

void FloatToAsioInt32Container(const float* src, void* dst, int frames, int bits) {
  auto d = static_cast<int32_t*>(dst);
  // For the widths 16 to 24, a - 1 is at most 8388607, which a float holds exactly, so the vector
  // and scalar loops clamp at the same limits.
  const double a = ContainerScale(bits);
  int i = VectorToInt(src, frames, static_cast<float>(a), static_cast<float>(-a),
                      static_cast<float>(a - 1), [d](int k, const int32_t* v) {
                        std::memcpy(d + k, v, sizeof(int32_t) * 4);
                      });
  for (; i < frames; ++i) d[i] = ClampTruncate<int32_t>(static_cast<double>(src[i]) * a, -a, a - 1);
}

void PcmToFloat(int bytes, const void* src, float* const* dst, int channels, int frames) {
  if (bytes == 2) {
    if (channels == 2)
      StereoPcm16ToFloat(static_cast<const int16_t*>(src), dst, frames);
    else
      MonoPcm16ToFloat(static_cast<const int16_t*>(src), dst[0], frames);
    return;
  }
  auto p = static_cast<const uint8_t*>(src);
  for (int c = 0; c < channels; ++c) {
    float* d = dst[c];
    for (int i = 0; i < frames; ++i) {
      // The sample index counts across the interleaved channels: in stereo 24-bit data, frame 1 of
      // channel 1 begins at byte (1 * 2 + 1) * 3 = 9.
      const uint8_t* s = p + static_cast<size_t>(i * channels + c) * bytes;
      if (bytes == 1) {
        d[i] = (s[0] - 128) * (1.0f / 128.0f);
      } else if (bytes == 3) {
        d[i] = Load24(s) * (1.0f / 8388608.0f);
      } else {
        int32_t v;
        std::memcpy(&v, s, 4);
        d[i] = static_cast<float>(v * (1.0 / 2147483648.0));
      }
    }
  }
}

void FloatToPcm(int bytes, const float* const* src, void* dst, int frames) {
  if (bytes == 2) {
    FloatToStereoPcm16(src, static_cast<int16_t*>(dst), frames);
    return;
  }
  auto p = static_cast<uint8_t*>(dst);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < 2; ++c, p += bytes) {
      const double x = src[c][i];
      if (bytes == 1) {
        // The offset of 128 makes the result unsigned: -1.0 gives 0, 0.0 gives 128 (the PcmSilence
        // value), and 1.0 is clamped to 127 and gives 255.
        p[0] = static_cast<uint8_t>(ClampTruncate<int>(x * 128.0, -128.0, 127.0) + 128);
      } else if (bytes == 3) {
        const int32_t v = ClampTruncate<int32_t>(x * 8388608.0, -8388608.0, 8388607.0);
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
      } else {
        const int32_t v = ClampTruncate<int32_t>(x * 2147483648.0, -2147483648.0, 2147483647.0);
        std::memcpy(p, &v, 4);
      }
    }
}

uint8_t PcmSilence(int bytes) { return bytes == 1 ? 0x80 : 0; }

bool DriverToFloat(int32_t type, const void* src, float* dst, int frames) {
  switch (type) {
    case kAsioInt16LSB: AsioInt16ToFloat(src, dst, frames); return true;
    case kAsioInt24LSB: AsioInt24ToFloat(src, dst, frames); return true;
    case kAsioInt32LSB: AsioInt32ToFloat(src, dst, frames); return true;
    case kAsioFloat32LSB: AsioFloat32ToFloat(src, dst, frames); return true;
    case kAsioFloat64LSB: AsioFloat64ToFloat(src, dst, frames); return true;
    case kAsioInt32LSB16: AsioInt32ContainerToFloat(src, dst, frames, 16); return true;
    case kAsioInt32LSB18: AsioInt32ContainerToFloat(src, dst, frames, 18); return true;
    case kAsioInt32LSB20: AsioInt32ContainerToFloat(src, dst, frames, 20); return true;
    case kAsioInt32LSB24: AsioInt32ContainerToFloat(src, dst, frames, 24); return true;
    default: return false;
  }
}

bool FloatToDriver(int32_t type, const float* src, void* dst, int frames) {
  switch (type) {
    case kAsioInt16LSB: FloatToAsioInt16(src, dst, frames); return true;
    case kAsioInt24LSB: FloatToAsioInt24(src, dst, frames); return true;
    case kAsioInt32LSB: FloatToAsioInt32(src, dst, frames); return true;
    case kAsioFloat32LSB: FloatToAsioFloat32(src, dst, frames); return true;
    case kAsioFloat64LSB: FloatToAsioFloat64(src, dst, frames); return true;
    case kAsioInt32LSB16: FloatToAsioInt32Container(src, dst, frames, 16); return true;
    case kAsioInt32LSB18: FloatToAsioInt32Container(src, dst, frames, 18); return true;
    case kAsioInt32LSB20: FloatToAsioInt32Container(src, dst, frames, 20); return true;
    case kAsioInt32LSB24: FloatToAsioInt32Container(src, dst, frames, 24); return true;
    default: return false;
  }
}

// A non-zero size does not mean that the type can be converted: 0 to 4 and 8 to 11 are sized here,
// but DriverToFloat and FloatToDriver return false for them.
int DriverSampleBytes(int32_t type) {
  switch (type) {
    case 0: case kAsioInt16LSB: return 2;
    case 1: case kAsioInt24LSB: return 3;
    case 2: case 3: case kAsioInt32LSB: case kAsioFloat32LSB: return 4;
    case 4: case kAsioFloat64LSB: return 8;
    case 8: case 9: case 10: case 11: return 4;
    case kAsioInt32LSB16: case kAsioInt32LSB18: case kAsioInt32LSB20: case kAsioInt32LSB24: return 4;
    default: return 0;
  }
}

}  // namespace engine
