// RIFF WAVE basics shared by every reader and writer: the format record, the one chunk walk and
// acceptance rule, the 44-byte header, and the sample conversions between integer PCM and float.
#pragma once

#include "platform/win32/Types.h"

#include <cstddef>

// Shared with the other wave-format header, so that both may be included together.
#ifndef ZEP_WAVE_FORMAT_TAGS
#define ZEP_WAVE_FORMAT_TAGS
inline constexpr WORD WAVE_FORMAT_PCM = 1;
inline constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 3;
#endif

// The first 16 bytes of a "fmt " chunk, in file order.
struct WaveFormat {
  WORD formatTag;
  WORD channels;
  DWORD sampleRate;
  DWORD avgBytesPerSec;
  WORD blockAlign;
  WORD bitsPerSample;
};

// True for the rates the system plays and records: 11025, 22050, 44100, 48000 and 96000 Hz.
bool IsSupportedSampleRate(DWORD rate);

// The acceptance rule of every reader: integer PCM or IEEE float, 1 or 2 channels, a supported
// rate, 8/16/24/32 bits and a block align of channels x bytes per sample. On refusal `why`
// (when given) names the reason.
bool IsAcceptedWaveFormat(const WaveFormat& fmt, const char** why = nullptr);

// Walks the chunks of an open file from its start to the first byte of the data of its WAVE
// form: other RIFF forms before it are skipped, unknown chunks (empty ones too) are skipped with
// their pad byte. Returns TRUE with the format and data size when the file is acceptable;
// otherwise FALSE with the reason in `why`.
BOOL WalkWaveChunks(HANDLE file, WaveFormat* fmt, DWORD* dataSize, const char** why = nullptr);

// The bytes of a data chunk of `declared` bytes that the file really holds from its current
// position (a cut or damaged file may declare far more).
DWORD WaveDataBytesPresent(HANDLE file, DWORD declared);

// Opens `path` for reading and walks it; on success the file is left at the first data byte.
HANDLE OpenWaveFile(LPCTSTR path, WaveFormat* fmt, DWORD* dataSize, const char** why = nullptr);

// The 44-byte header of a plain PCM or float file with `dataBytes` of samples.
void BuildWaveHeader(BYTE header[44], const WaveFormat& fmt, DWORD dataBytes);
WaveFormat MakeWaveFormat(WORD formatTag, WORD channels, DWORD rate, WORD bits);

// Clamps a scaled sample to [lo, hi]; NaN (from damaged float data) becomes 0.
inline double ClampSample(double v, double lo, double hi) {
  return v != v ? 0.0 : v < lo ? lo : v > hi ? hi : v;
}

// ---- Sample conversions; counts are samples (frames x channels). The float-to-integer forms
// truncate toward zero after clamping to the target range. ----
void FloatToPcm8(const float* in, BYTE* out, size_t samples);
void FloatToPcm16(const float* in, BYTE* out, size_t samples);
void FloatToPcm24(const float* in, BYTE* out, size_t samples);
void FloatToPcm32(const float* in, BYTE* out, size_t samples);
// Dispatches by bits (8, 16, 24, 32; 32 with `floatOutput` copies the floats). False for other
// sizes.
bool FloatToPcm(const float* in, BYTE* out, size_t samples, UINT bits, bool floatOutput);

// Integer-to-float in place: the buffer holds the packed samples at its start and must have room
// for `samples` floats. Works from the last sample to the first so the floats never overwrite
// unread input.
void Pcm8ToFloatInPlace(void* buffer, size_t samples);
void Pcm16ToFloatInPlace(void* buffer, size_t samples);
void Pcm24ToFloatInPlace(void* buffer, size_t samples);
void Pcm32ToFloatInPlace(void* buffer, size_t samples);
// Dispatches by bits and format tag (32-bit float data is left as it is). False for other sizes.
bool PcmToFloatInPlace(void* buffer, size_t samples, UINT bits, WORD formatTag);

// Conversions of the offline effect processing: `count` frames of `channels` (1 or 2,
// interleaved); a null buffer does nothing. The in-place widening forms return FALSE when the
// buffer would be left (`capacity` is the buffer's size in bytes).
void ConvertFloatToPcm8(const float* in, BYTE* out, UINT count, UINT channels);
void ConvertFloatToPcm16(const float* in, BYTE* out, UINT count, UINT channels);
void ConvertFloatToPcm24(const float* in, BYTE* out, UINT count, UINT channels);
void ConvertFloatToPcm32(const float* in, BYTE* out, UINT count, UINT channels, BOOL floatOutput);
BOOL ConvertPcm8ToFloat(void* buffer, size_t capacity, UINT count, UINT channels);
BOOL ConvertPcm16ToFloat(void* buffer, size_t capacity, UINT count, UINT channels);
BOOL ConvertPcm24ToFloat(void* buffer, size_t capacity, UINT count, UINT channels);
BOOL ConvertPcm32ToFloat(void* buffer, size_t capacity, UINT count, UINT channels);
