/*
 * Finds the format and the sample data in RIFF files, builds the header for new ones, and converts
 * samples between float and little-endian PCM. OpenWaveFile opens the file and lets WalkWaveChunks
 * check it; on success the file position is at the first sample byte, which WaveDataBytesPresent
 * relies on. Float to PCM goes from one buffer to another, while PCM to float works in place and
 * needs four bytes of room per sample. The Convert functions take a count per channel and add null
 * checks, and when widening a capacity check, around the plain loops.
 */
#include "framework/audio/WaveFile.h"

#include "platform/win32/File.h"

#include <algorithm>
#include <cstring>

namespace {

// Built from single bytes, so neither the alignment of `p` nor the byte order of the machine
// matters.
DWORD le32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD le16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }
void put32(BYTE* p, DWORD v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
  p[2] = BYTE(v >> 16);
  p[3] = BYTE(v >> 24);
}
void put16(BYTE* p, WORD v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
}
// Chunk ids are four bytes without a terminator, so exactly four are compared; the id "fmt "
// includes its space.
bool is(const BYTE* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// ReadFile also succeeds at the end of a file with fewer bytes, so the count has to be checked as
// well.
bool readAll(HANDLE f, void* buf, DWORD n) {
  DWORD got = 0;
  return ReadFile(f, buf, n, &got, nullptr) && got == n;
}

// Moves forward by `n` bytes; fails when that leaves the file.
bool skip(HANDLE f, uint64_t n) {
  LARGE_INTEGER pos{}, size{};
  LARGE_INTEGER by{};
  by.QuadPart = 0;
  // A move by zero only reports the current position. The check against the size is needed because
  // Windows lets a file pointer go past the end without an error.
  if (!SetFilePointerEx(f, by, &pos, FILE_CURRENT) || !GetFileSizeEx(f, &size)) return false;
  if (uint64_t(pos.QuadPart) + n > uint64_t(size.QuadPart)) return false;
  by.QuadPart = LONGLONG(n);
  return SetFilePointerEx(f, by, nullptr, FILE_CURRENT) != 0;
}

template <class F>
void eachSample(const float* in, size_t n, F&& store) {
  for (size_t i = 0; i < n; ++i) store(i, in[i]);
}

}  // namespace

bool IsSupportedSampleRate(DWORD rate) {
  return rate == 11025 || rate == 22050 || rate == 44100 || rate == 48000 || rate == 96000;
}

// `why` is set to the first rule that fails and is left alone on success; it may be null.
// avgBytesPerSec is not checked.
bool IsAcceptedWaveFormat(const WaveFormat& fmt, const char** why) {
  auto refuse = [&](const char* r) {
    if (why) *why = r;
    return false;
  };
  // A header with the extensible format tag is refused here too, whatever sample type it holds.
  if (fmt.formatTag != WAVE_FORMAT_PCM && fmt.formatTag != WAVE_FORMAT_IEEE_FLOAT)
    return refuse("the samples are neither integer PCM nor IEEE float");
  if (fmt.channels == 0 || fmt.channels > 2) return refuse("the file has neither one nor two channels");
  if (!IsSupportedSampleRate(fmt.sampleRate))
    return refuse("the sample rate is not 11025, 22050, 44100, 48000 or 96000 Hz");
  if (fmt.bitsPerSample != 8 && fmt.bitsPerSample != 16 && fmt.bitsPerSample != 24 &&
      fmt.bitsPerSample != 32)
    return refuse("the sample size is not 8, 16, 24 or 32 bits");
  if (fmt.formatTag == WAVE_FORMAT_IEEE_FLOAT && fmt.bitsPerSample != 32)
    return refuse("float samples are not 32 bits");
  // 24-bit stereo must have a block align of 2 * 3 = 6. Callers can then divide by it.
  if (fmt.blockAlign == 0 || fmt.blockAlign != fmt.channels * (fmt.bitsPerSample / 8))
    return refuse("the block align does not match the channels and the sample size");
  return true;
}

// On TRUE the file stands at the first sample byte. `dataSize` is written only then, but `fmt` is
// written as soon as a format chunk is accepted, so it may have changed even when the walk fails
// later.
BOOL WalkWaveChunks(HANDLE f, WaveFormat* fmt, DWORD* dataSize, const char** why) {
  auto fail = [&](const char* r) {
    if (why) *why = r;
    return FALSE;
  };
  if (f == INVALID_HANDLE_VALUE || !f) return fail("the file cannot be opened");
  if (SetFilePointer(f, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return fail("the file cannot be read");
  for (;;) {
    BYTE head[12];
    if (!readAll(f, head, 12) || !is(head, "RIFF")) return fail("the file is not a RIFF WAVE file");
    const DWORD riffSize = le32(head + 4);
    // The RIFF size counts the four bytes of the form type, which are already read. A size below 4
    // gives 0 instead of wrapping around.
    uint64_t remaining = riffSize >= 4 ? riffSize - 4 : 0;
    if (!is(head + 8, "WAVE")) {
      // Another RIFF form may come before the WAVE form.
      if (!skip(f, remaining)) return fail("the file is not a RIFF WAVE file");
      // The next round expects a new RIFF header right after the skipped form.
      continue;
    }
    bool haveFormat = false;
    for (;;) {
      BYTE chunk[8];
      // `remaining` keeps the walk inside the RIFF form, whatever follows it in the file.
      if (remaining < 8 || !readAll(f, chunk, 8)) return fail("the file has no sample data");
      remaining -= 8;
      const DWORD size = le32(chunk + 4);
      if (is(chunk, "fmt ")) {
        if (size < 16 || size > remaining) return fail("the format chunk is damaged");
        BYTE body[16];
        if (!readAll(f, body, 16)) return fail("the format chunk is damaged");
        // Bytes after the first 16 are an extension that is not used, and an odd chunk is followed
        // by a pad byte. Size 18 skips 2 bytes; size 17 skips 1 and the pad.
        const uint64_t rest = uint64_t(size - 16) + (size & 1);
        if (rest && !skip(f, rest)) return fail("the format chunk is damaged");
        // The pad byte may lie outside the RIFF size: with size 17 and 17 remaining, subtracting
        // 18 would wrap the unsigned value, so the count stops at 0.
        remaining -= std::min<uint64_t>(remaining, uint64_t(size) + (size & 1));
        WaveFormat w{le16(body), le16(body + 2), le32(body + 4), le32(body + 8), le16(body + 12),
                     le16(body + 14)};
        // `why` has already been set by the check, so this returns without going through `fail`.
        if (!IsAcceptedWaveFormat(w, why)) return FALSE;
        *fmt = w;
        haveFormat = true;
        if (remaining == 0) return fail("the file has no sample data");
      } else if (is(chunk, "data")) {
        if (!haveFormat) return fail("the sample data comes before the format chunk");
        // The size is held against the RIFF size, not the file's real length; WaveDataBytesPresent
        // tells how much is really there.
        if (size == 0 || size > remaining) return fail("the sample data chunk is empty or damaged");
        *dataSize = size;
        return TRUE;
      } else {
        const uint64_t span = uint64_t(size) + (size & 1);
        if (span > remaining || !skip(f, span)) return fail("the file has no sample data");
        remaining -= span;
      }
    }
  }
}

// Must be called while the file stands at the first sample byte. If 1000 bytes are declared and
// 600 are left in the file, the result is 600; it is 0 at the end of the file or when a call
// fails.
DWORD WaveDataBytesPresent(HANDLE f, DWORD declared) {
  LARGE_INTEGER pos{}, size{}, by{};
  if (!SetFilePointerEx(f, by, &pos, FILE_CURRENT) || !GetFileSizeEx(f, &size)) return 0;
  if (size.QuadPart <= pos.QuadPart) return 0;
  return DWORD(std::min<uint64_t>(declared, uint64_t(size.QuadPart - pos.QuadPart)));
}

// The caller owns the returned handle and must close it. Failure is always INVALID_HANDLE_VALUE,
// with the file closed again. While it is open others may read the file but not write to it.
HANDLE OpenWaveFile(LPCTSTR path, WaveFormat* fmt, DWORD* dataSize, const char** why) {
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    if (why) *why = "the file cannot be opened";
    return INVALID_HANDLE_VALUE;
  }
  if (!WalkWaveChunks(f, fmt, dataSize, why)) {
    CloseHandle(f);
    return INVALID_HANDLE_VALUE;
  }
  return f;
}

// 16-bit stereo at 44100 Hz gives a block align of 4 and 176400 bytes per second. Nothing is
// checked here; IsAcceptedWaveFormat does that.
WaveFormat MakeWaveFormat(WORD formatTag, WORD channels, DWORD rate, WORD bits) {
  const WORD block = WORD(channels * (bits / 8));
  return WaveFormat{formatTag, channels, rate, rate * block, block, bits};
}

void BuildWaveHeader(BYTE h[44], const WaveFormat& fmt, DWORD dataBytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, so it is the data plus 44 - 8 = 36: 1000 data
  // bytes give 1036. `dataBytes` must leave room for that in 32 bits.
  put32(h + 4, dataBytes + 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, fmt.formatTag);
  put16(h + 22, fmt.channels);
  put32(h + 24, fmt.sampleRate);
  put32(h + 28, fmt.avgBytesPerSec);
  put16(h + 32, fmt.blockAlign);
  put16(h + 34, fmt.bitsPerSample);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, dataBytes);
}

// ---- conversions ----

void FloatToPcm8(const float* in, BYTE* out, size_t n) {
  // 8-bit PCM is unsigned, so the limited value is moved up by 128: -1.0 is stored as 0, silence
  // as 128 and 1.0 as 255.
  eachSample(in, n, [&](size_t i, float x) { out[i] = BYTE(ClampSample(x * 128.0f, -128.0, 127.0) + 128.0); });
}
void FloatToPcm16(const float* in, BYTE* out, size_t n) {
  eachSample(in, n, [&](size_t i, float x) {
    put16(out + 2 * i, WORD(int16_t(ClampSample(x * 32768.0f, -32768.0, 32767.0))));
  });
}
void FloatToPcm24(const float* in, BYTE* out, size_t n) {
  eachSample(in, n, [&](size_t i, float x) {
    // The cast drops the fraction, so a scale just under 8388607.5 takes 1.0 to 8388607 and -1.0
    // to -8388607. A float could not hold that scale, hence the double.
    const double v = ClampSample(double(x) * (8388607 + 0.49999), -8388608.0, 8388607.0);
    const int32_t s = int32_t(v);
    out[3 * i] = BYTE(s);
    out[3 * i + 1] = BYTE(s >> 8);
    out[3 * i + 2] = BYTE(s >> 16);
  });
}
void FloatToPcm32(const float* in, BYTE* out, size_t n) {
  eachSample(in, n, [&](size_t i, float x) {
    const double v = ClampSample(double(x) * 2147483647.49999, -2147483648.0, 2147483647.0);
    put32(out + 4 * i, DWORD(int32_t(v)));
  });
}
// `floatOutput` matters only for 32 bits. Another sample size returns false with nothing written.
bool FloatToPcm(const float* in, BYTE* out, size_t n, UINT bits, bool floatOutput) {
  switch (bits) {
    case 8: FloatToPcm8(in, out, n); return true;
    case 16: FloatToPcm16(in, out, n); return true;
    case 24: FloatToPcm24(in, out, n); return true;
    case 32:
      // memmove allows `in` and `out` to be the same buffer or to overlap.
      if (floatOutput) std::memmove(out, in, n * 4);
      else FloatToPcm32(in, out, n);
      return true;
    default: return false;
  }
}

namespace {
// Widens samples of `Bytes` bytes to floats over the same buffer. The floats take more room, so
// the work runs down from the top: first the samples above the last whole block of eight, one by
// one, then the blocks, each read whole before its floats are stored. A block's floats land at or
// above the end of every lower block's samples, so nothing is overwritten before it is read.
template <size_t Bytes, class Decode>
void WidenInPlace(void* buffer, size_t n, Decode decode) {
  constexpr size_t kBlock = 8;
  auto* b = static_cast<const BYTE*>(buffer);
  auto* f = static_cast<float*>(buffer);
  size_t i = n;
  // With n = 10 and 2-byte samples, sample 9 is read from bytes 18..19 and stored at 36..39, then
  // sample 8, then the block 0..7.
  while (i % kBlock) {
    --i;
    f[i] = decode(b + Bytes * i);
  }
  while (i) {
    i -= kBlock;
    // The local copies keep input and output apart, so the decode loop does not work on
    // overlapping memory.
    BYTE in[kBlock * Bytes];
    std::memcpy(in, b + Bytes * i, sizeof in);
    float out[kBlock];
    for (size_t k = 0; k < kBlock; ++k) out[k] = decode(in + Bytes * k);
    std::memcpy(f + i, out, sizeof out);
  }
}
}  // namespace

void Pcm8ToFloatInPlace(void* buffer, size_t n) {
  // 0.0078125 is 1/128: 0 becomes -1.0, 128 becomes 0 and 255 becomes 0.9921875.
  WidenInPlace<1>(buffer, n, [](const BYTE* p) { return (float(p[0]) - 128.0f) * 0.0078125f; });
}
void Pcm16ToFloatInPlace(void* buffer, size_t n) {
  WidenInPlace<2>(buffer, n, [](const BYTE* p) { return float(int16_t(le16(p))) * (1.0f / 32768.0f); });
}
void Pcm24ToFloatInPlace(void* buffer, size_t n) {
  WidenInPlace<3>(buffer, n, [](const BYTE* p) {
    // The bytes fill the top of the word so that the shift back down copies the sign: FF FF FF
    // becomes 0xFFFFFF00 and then -1.
    const int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
    return float(v) * (1.0f / 8388608.0f);
  });
}
// Input and output samples have the same size, so each is read before its own place is overwritten
// and the loop can run upwards. A float keeps 24 significant bits, so large values are rounded:
// 2147483647 becomes 1.0.
void Pcm32ToFloatInPlace(void* buffer, size_t n) {
  auto* b = static_cast<BYTE*>(buffer);
  auto* f = static_cast<float*>(buffer);
  for (size_t i = 0; i < n; ++i) f[i] = float(int32_t(le32(b + 4 * i))) * (1.0f / 2147483648.0f);
}
// The buffer must hold n * 4 bytes whatever the sample size; that is not checked here. 32-bit
// float samples are left as they are.
bool PcmToFloatInPlace(void* buffer, size_t n, UINT bits, WORD formatTag) {
  switch (bits) {
    case 8: Pcm8ToFloatInPlace(buffer, n); return true;
    case 16: Pcm16ToFloatInPlace(buffer, n); return true;
    case 24: Pcm24ToFloatInPlace(buffer, n); return true;
    case 32:
      if (formatTag != WAVE_FORMAT_IEEE_FLOAT) Pcm32ToFloatInPlace(buffer, n);
      return true;
    default: return false;
  }
}

namespace {
// A null pointer makes this a silent no-op. The product is formed as size_t so that it is not cut
// to 32 bits on a 64-bit build.
void narrowing(void (*fn)(const float*, BYTE*, size_t), const float* in, BYTE* out, UINT count,
               UINT channels) {
  if (in && out) fn(in, out, size_t(count) * channels);
}
// `capacity` is in bytes: 1024 frames of stereo need 8192. The check comes before the first write,
// so FALSE leaves the buffer unchanged. A null buffer counts as success.
BOOL widening(void (*fn)(void*, size_t), void* buffer, size_t capacity, UINT count, UINT channels) {
  if (!buffer) return TRUE;
  if (size_t(count) * channels * sizeof(float) > capacity) return FALSE;
  fn(buffer, size_t(count) * channels);
  return TRUE;
}
}  // namespace

void ConvertFloatToPcm8(const float* in, BYTE* out, UINT count, UINT channels) {
  narrowing(FloatToPcm8, in, out, count, channels);
}
void ConvertFloatToPcm16(const float* in, BYTE* out, UINT count, UINT channels) {
  narrowing(FloatToPcm16, in, out, count, channels);
}
void ConvertFloatToPcm24(const float* in, BYTE* out, UINT count, UINT channels) {
  narrowing(FloatToPcm24, in, out, count, channels);
}
void ConvertFloatToPcm32(const float* in, BYTE* out, UINT count, UINT channels, BOOL floatOutput) {
  if (in && out) FloatToPcm(in, out, size_t(count) * channels, 32, floatOutput != 0);
}
BOOL ConvertPcm8ToFloat(void* buffer, size_t capacity, UINT count, UINT channels) {
  return widening(Pcm8ToFloatInPlace, buffer, capacity, count, channels);
}
BOOL ConvertPcm16ToFloat(void* buffer, size_t capacity, UINT count, UINT channels) {
  return widening(Pcm16ToFloatInPlace, buffer, capacity, count, channels);
}
BOOL ConvertPcm24ToFloat(void* buffer, size_t capacity, UINT count, UINT channels) {
  return widening(Pcm24ToFloatInPlace, buffer, capacity, count, channels);
}
// No format tag is passed, so the samples are taken as integers. A buffer that already holds
// floats must not go through here.
BOOL ConvertPcm32ToFloat(void* buffer, size_t capacity, UINT count, UINT channels) {
  return widening(Pcm32ToFloatInPlace, buffer, capacity, count, channels);
}
