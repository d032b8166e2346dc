// The WAVE side of offline effect rendering, shared by the DMO and VST renderers: a time range
// of a source file bounded by its sample data, and the rendered file in the source's format.
#pragma once

#include <cstdint>

#include "main/files/AudioFileReader.h"

namespace zep::offline {

// Frames of the range [start, start + length) (100-ns units from the first sample, truncated
// at the reader's rate) that lie in the "data" chunk; the reader is moved to the first of them.
// E_FAIL for a negative start or length and for a range that begins past the data.
HRESULT SeekRange(AudioFileReader& reader, int64_t start, int64_t length, int64_t* frames);

// Writes `frames` frames of `data`, already in `format`, as a new file with the 44-byte header;
// the pad byte of odd data is written and counted in the RIFF size. E_FAIL when the file cannot
// be created (`created`, when given, tells which) or a write fails.
HRESULT WriteWave(const char* path, const WaveFormat& format, const BYTE* data, uint32_t frames,
                  bool* created = nullptr);

// Packed integer samples of `bits` at the start of `buffer` widened in place to float (the
// buffer holds `capacity` bytes); false for other widths or too small a buffer.
bool ToFloat(UINT bits, UINT channels, UINT frames, void* buffer, size_t capacity);
// Float samples to the integer width of `format` (8, 16, 24 or 32 bits); false for others.
bool FromFloat(const WaveFormat& format, const float* in, UINT frames, BYTE* out);

}  // namespace zep::offline
