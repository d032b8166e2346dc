#include "main/host/vst/VstOfflineJob.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "main/files/AudioFileReader.h"
#include "main/host/vst/VstEffect.h"
#include "platform/win32/File.h"

using zep::vsthost::kOfflineBlock;

namespace {

// Zero-filled working memory; calloc gets large blocks as fresh zero pages instead of clearing
// them, which matters for minutes of audio.
template <class T>
struct ZeroBuffer {
  explicit ZeroBuffer(size_t count) : data(static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)))) {}
  ~ZeroBuffer() { std::free(data); }
  ZeroBuffer(const ZeroBuffer&) = delete;
  ZeroBuffer& operator=(const ZeroBuffer&) = delete;
  T* data;
};

bool ToFloat(UINT bits, UINT channels, UINT frames, void* buffer, size_t capacity) {
  switch (bits) {
    case 8: return ConvertPcm8ToFloat(buffer, capacity, frames, channels);
    case 16: return ConvertPcm16ToFloat(buffer, capacity, frames, channels);
    case 24: return ConvertPcm24ToFloat(buffer, capacity, frames, channels);
    case 32: return ConvertPcm32ToFloat(buffer, capacity, frames, channels);
    default: return false;
  }
}

bool FromFloat(const WaveFormat& fmt, const float* in, UINT frames, BYTE* out) {
  switch (fmt.bitsPerSample) {
    case 8: ConvertFloatToPcm8(in, out, frames, fmt.channels); return true;
    case 16: ConvertFloatToPcm16(in, out, frames, fmt.channels); return true;
    case 24: ConvertFloatToPcm24(in, out, frames, fmt.channels); return true;
    case 32: ConvertFloatToPcm32(in, out, frames, fmt.channels, FALSE); return true;
    default: return false;
  }
}

void PutLe32(std::FILE* f, uint32_t v, bool& ok) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  ok = ok && std::fwrite(b, 1, 4, f) == 4;
}

void PutLe16(std::FILE* f, uint16_t v, bool& ok) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  ok = ok && std::fwrite(b, 1, 2, f) == 2;
}

}  // namespace

CVstOfflineJob& CVstOfflineJob::SetOwnerPointer(CVstEffect* effect) {
  m_effect = effect;
  return *this;
}

HRESULT CVstOfflineJob::Run(const VstOfflineRequest& request, BOOL preview) {
  try {
    int64_t length = request.endTime - request.startTime;
    if (length < 0 || request.startTime < 0 || !m_effect) return E_FAIL;
    AudioFileReader reader;
    if (!reader.Open(request.sourcePath.c_str())) return E_FAIL;
    const WaveFormat fmt = reader.GetFormat();
    if (preview) length = std::min<int64_t>(length, int64_t{request.previewLimitMs} * 10000);
    const int64_t rate = fmt.sampleRate;
    int64_t frames = rate * length / 10000000;
    const int64_t startFrame = rate * request.startTime / 10000000;
    // The range ends with the data: what follows it in the file is no sound.
    const int64_t dataFrames = reader.GetFrameCount();
    if (startFrame > dataFrames || (startFrame == dataFrames && frames > 0)) return E_FAIL;
    frames = std::min(frames, dataFrames - startFrame);
    if (startFrame != 0 && !reader.Seek(startFrame * fmt.blockAlign, FILE_CURRENT)) return E_OUTOFMEMORY;

    const size_t samples = static_cast<size_t>(frames) * fmt.channels;
    ZeroBuffer<float> buffer(samples);
    if (!buffer.data) return E_OUTOFMEMORY;
    const DWORD bytes = static_cast<DWORD>(static_cast<size_t>(frames) * fmt.blockAlign);
    DWORD got = 0;
    if (bytes && (!reader.Read(buffer.data, bytes, &got) || got != bytes)) return E_OUTOFMEMORY;
    const bool isFloat = fmt.formatTag == 3 && fmt.bitsPerSample == 32;
    if (!isFloat &&
        !ToFloat(fmt.bitsPerSample, fmt.channels, static_cast<UINT>(frames), buffer.data, samples * sizeof(float)))
      return E_OUTOFMEMORY;
    // Prepared at the rate of the samples it gets, whatever rate the request names.
    if (FAILED(m_effect->Prepare(fmt.channels, fmt.sampleRate, kOfflineBlock))) return E_OUTOFMEMORY;
    if (!ProcessBuffer(buffer.data, fmt.channels, static_cast<uint32_t>(frames))) return E_OUTOFMEMORY;
    return WriteWave(request.outputPath.c_str(), fmt, isFloat ? FALSE : TRUE, buffer.data,
                     static_cast<uint32_t>(frames));
  } catch (...) {
    return E_FAIL;
  }
}

BOOL CVstOfflineJob::ProcessBuffer(float* buffer, int channels, uint32_t frames) {
  const int32_t latency = std::max(0, m_effect->GetLatency());
  const size_t total = size_t{frames} + static_cast<size_t>(latency);
  ZeroBuffer<float> leftBuffer(total), rightBuffer(total);
  float* left = leftBuffer.data;
  float* right = rightBuffer.data;
  if (!left || !right) return FALSE;
  for (uint32_t i = 0; i < frames; ++i) {
    if (channels == 2) {
      left[i] = buffer[2 * i];
      right[i] = buffer[2 * i + 1];
    } else {
      left[i] = right[i] = buffer[i];
    }
  }
  const size_t blocks = total / kOfflineBlock + (total % kOfflineBlock ? 1 : 0);
  if (m_progress) {
    m_progress->SetTextId(0, zep::vsthost::kExecutingStringId);
    m_progress->SetRange(1, static_cast<int>(blocks));
  }
  for (size_t i = 0; i < blocks; ++i) {
    float* pair[2] = {left + kOfflineBlock * i, right + kOfflineBlock * i};
    const size_t remaining = total - kOfflineBlock * i;
    const auto count = static_cast<int32_t>(std::min<size_t>(kOfflineBlock, remaining));
    m_effect->Process(pair, count, nullptr);
    if (m_progress) m_progress->SetPos(1, static_cast<int>(i));
  }
  for (uint32_t i = 0; i < frames; ++i) {
    if (channels == 2) {
      buffer[2 * i] = left[i + static_cast<size_t>(latency)];
      buffer[2 * i + 1] = right[i + static_cast<size_t>(latency)];
    } else {
      buffer[i] = left[i + static_cast<size_t>(latency)];
    }
  }
  if (m_progress) m_progress->End();
  return TRUE;
}

HRESULT CVstOfflineJob::WriteWave(const char* path, const WaveFormat& src, BOOL converted, const float* buffer,
                                  uint32_t frames) {
  const uint32_t dataBytes = static_cast<uint32_t>(uint64_t{src.bitsPerSample} * src.channels * frames / 8);
  ZeroBuffer<BYTE> pcm(converted ? static_cast<size_t>(frames) * src.blockAlign : 0);
  const BYTE* data = reinterpret_cast<const BYTE*>(buffer);
  if (converted) {
    if (!pcm.data) return E_OUTOFMEMORY;
    if (!FromFloat(src, buffer, frames, pcm.data)) return E_FAIL;
    data = pcm.data;
  }
  std::FILE* f = path ? std::fopen(path, "wb") : nullptr;
  if (!f) return E_FAIL;
  const bool pad = dataBytes & 1;
  bool ok = std::fwrite("RIFF", 1, 4, f) == 4;
  // The pad byte of odd data belongs to the RIFF size.
  PutLe32(f, dataBytes + 36 + (pad ? 1 : 0), ok);
  ok = ok && std::fwrite("WAVEfmt ", 1, 8, f) == 8;
  PutLe32(f, 16, ok);
  const uint16_t blockAlign = static_cast<uint16_t>(src.channels * src.bitsPerSample / 8);
  PutLe16(f, src.formatTag, ok);
  PutLe16(f, src.channels, ok);
  PutLe32(f, src.sampleRate, ok);
  PutLe32(f, uint32_t{blockAlign} * src.sampleRate, ok);
  PutLe16(f, blockAlign, ok);
  PutLe16(f, src.bitsPerSample, ok);
  ok = ok && std::fwrite("data", 1, 4, f) == 4;
  PutLe32(f, dataBytes, ok);
  for (uint32_t done = 0; ok && done < dataBytes;) {
    const uint32_t piece = std::min<uint32_t>(512, dataBytes - done);
    ok = std::fwrite(data + done, 1, piece, f) == piece;
    done += piece;
  }
  if (ok && pad) ok = std::fputc(0, f) != EOF;
  ok = std::fclose(f) == 0 && ok;
  return ok ? S_OK : E_FAIL;
}
