/*
 * Turns a time range into frames of the source, converts samples between integer widths and float,
 * and writes frames out as a WAVE file. No state is kept between calls except the reader's
 * position, which SeekRange leaves at the range's first frame for the caller's next read.
 */
#include "main/host/dmo/OfflineWave.h"

#include <algorithm>
#include <cstdio>

#include "platform/win32/File.h"

namespace zep::offline {

bool ToFloat(UINT bits, UINT channels, UINT frames, void* buffer, size_t capacity) {
  switch (bits) {
    case 8: return ConvertPcm8ToFloat(buffer, capacity, frames, channels);
    case 16: return ConvertPcm16ToFloat(buffer, capacity, frames, channels);
    case 24: return ConvertPcm24ToFloat(buffer, capacity, frames, channels);
    case 32: return ConvertPcm32ToFloat(buffer, capacity, frames, channels);
    default: return false;
  }
}

// The caller provides `out` with room for frames * channels samples of the chosen width.
bool FromFloat(const WaveFormat& fmt, const float* in, UINT frames, BYTE* out) {
  switch (fmt.bitsPerSample) {
    case 8: ConvertFloatToPcm8(in, out, frames, fmt.channels); return true;
    case 16: ConvertFloatToPcm16(in, out, frames, fmt.channels); return true;
    case 24: ConvertFloatToPcm24(in, out, frames, fmt.channels); return true;
    case 32: ConvertFloatToPcm32(in, out, frames, fmt.channels, FALSE); return true;
    default: return false;
  }
}

HRESULT SeekRange(AudioFileReader& reader, int64_t start, int64_t length, int64_t* frames) {
  if (start < 0 || length < 0 || !frames) return E_FAIL;
  const WaveFormat& fmt = reader.GetFormat();
  const int64_t rate = fmt.sampleRate;
  // Divided last, so the fraction is cut just once: 5,000,000 units at 44100 Hz give 22050 frames.
  const int64_t count = length * rate / 10000000;
  const int64_t first = start * rate / 10000000;
  // What follows the data chunk in the file (a LIST, say) is no sound.
  const int64_t dataFrames = reader.GetFrameCount();
  // An empty range may begin right at the end of the data; one that wants frames may not.
  if (first > dataFrames || (first == dataFrames && count > 0)) return E_FAIL;
  // The move is relative, so the reader has to stand at the first sample, as it does right after
  // opening.
  if (first != 0 && !reader.Seek(first * fmt.blockAlign, FILE_CURRENT)) return E_FAIL;
  *frames = std::min(count, dataFrames - first);
  return S_OK;
}

HRESULT WriteWave(const char* path, const WaveFormat& src, const BYTE* data, uint32_t frames, bool* created) {
  const uint32_t dataBytes = static_cast<uint32_t>(uint64_t{src.bitsPerSample} * src.channels * frames / 8);
  const bool pad = dataBytes & 1;
  WaveFormat fmt = src;
  fmt.blockAlign = static_cast<WORD>(src.channels * src.bitsPerSample / 8);
  fmt.avgBytesPerSec = DWORD{fmt.blockAlign} * src.sampleRate;
  BYTE header[44];
  BuildWaveHeader(header, fmt, dataBytes);
  // The pad byte of odd data belongs to the RIFF size.
  const uint32_t riff = dataBytes + 36 + (pad ? 1 : 0);
  // Stored low byte first. Three 8-bit mono frames give 3 + 36 + 1 = 40, in a file of 48 bytes.
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<BYTE>(riff >> (8 * i));
  std::FILE* f = path ? std::fopen(path, "wb") : nullptr;
  if (created) *created = f != nullptr;
  if (!f) return E_FAIL;
  bool ok = std::fwrite(header, 1, 44, f) == 44;
  for (uint32_t done = 0; ok && done < dataBytes;) {
    const uint32_t piece = std::min<uint32_t>(512, dataBytes - done);
    ok = std::fwrite(data + done, 1, piece, f) == piece;
    done += piece;
  }
  if (ok && pad) ok = std::fputc(0, f) != EOF;
  // fclose stands first so that it also runs after a failed write; its result counts because
  // buffered bytes may fail to reach the file only here.
  ok = std::fclose(f) == 0 && ok;
  return ok ? S_OK : E_FAIL;
}

}  // namespace zep::offline
