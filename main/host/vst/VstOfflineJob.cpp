/*
 * Renders a time range of an audio file through an effect and writes the result as a wave file.
 * Run reads the range, widens it to float, prepares the effect and hands the samples to
 * ProcessBuffer, then WriteWave stores them in the source's own sample format. One interleaved
 * float buffer carries the audio through all these steps and is overwritten in place. The effect
 * must be set with SetOwnerPointer first, or Run fails.
 */
#include "main/host/vst/VstOfflineJob.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "main/files/AudioFileReader.h"
#include "main/host/dmo/OfflineWave.h"
#include "main/host/vst/VstEffect.h"
#include "platform/afx/ui/App.h"
#include "platform/win32/File.h"

using zep::vsthost::kOfflineBlock;

namespace {

constexpr UINT kCannotCreateMessage = 4020;

// Zero-filled working memory; calloc gets large blocks as fresh zero pages instead of clearing
// them, which matters for minutes of audio.
template <class T>
struct ZeroBuffer {
  // A count of 0 still allocates one element, so a null pointer means only that memory ran out.
  explicit ZeroBuffer(size_t count) : data(static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)))) {}
  ~ZeroBuffer() { std::free(data); }
  ZeroBuffer(const ZeroBuffer&) = delete;
  ZeroBuffer& operator=(const ZeroBuffer&) = delete;
  T* data;
};

}  // namespace

CVstOfflineJob& CVstOfflineJob::SetOwnerPointer(CVstEffect* effect) {
  m_effect = effect;
  return *this;
}

HRESULT CVstOfflineJob::Run(const VstOfflineRequest& request, BOOL preview) {
  try {
    int64_t length = request.endTime - request.startTime;
    if (length < 0 || !m_effect) return E_FAIL;
    AudioFileReader reader;
    if (!reader.Open(request.sourcePath.c_str())) return E_FAIL;
    const WaveFormat fmt = reader.GetFormat();
    // Times are in 100 ns units, 10000 to a millisecond. The product is taken in 64 bits: a limit
    // of 300000 ms gives 3000000000, too large for a signed 32-bit integer.
    if (preview) length = std::min<int64_t>(length, int64_t{request.previewLimitMs} * 10000);
    int64_t frames = 0;
    if (FAILED(zep::offline::SeekRange(reader, request.startTime, length, &frames))) return E_FAIL;

    const size_t samples = static_cast<size_t>(frames) * fmt.channels;
    // Sized for floats although the file's own bytes are read into it first: 1000 frames of 16-bit
    // stereo fill 4000 of its 8000 bytes, and ToFloat then widens them in place.
    ZeroBuffer<float> buffer(samples);
    if (!buffer.data) return E_OUTOFMEMORY;
    const DWORD bytes = static_cast<DWORD>(static_cast<size_t>(frames) * fmt.blockAlign);
    DWORD got = 0;
    if (bytes && (!reader.Read(buffer.data, bytes, &got) || got != bytes)) return E_OUTOFMEMORY;
    const bool isFloat = fmt.formatTag == 3 && fmt.bitsPerSample == 32;
    if (!isFloat &&
        !zep::offline::ToFloat(fmt.bitsPerSample, fmt.channels, static_cast<UINT>(frames), buffer.data, samples * sizeof(float)))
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

// Removes the effect's delay by feeding extra silence and reading the result late. With 1000
// frames and a latency of 64, 1064 samples are processed and samples 64 to 1063 are kept. Prepare
// has already limited the channels to one or two.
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
      // With one channel the effect uses only the left pointer, and only the left side is read
      // back.
      left[i] = right[i] = buffer[i];
    }
  }
  // Rounded up so that a partial last block counts: with blocks of 1024, 2500 samples would take
  // 3, the last one of 452.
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
  // Only converted output needs this second buffer; float sources are written straight from the
  // working buffer.
  ZeroBuffer<BYTE> pcm(converted ? static_cast<size_t>(frames) * src.blockAlign : 0);
  const BYTE* data = reinterpret_cast<const BYTE*>(buffer);
  if (converted) {
    if (!pcm.data) return E_OUTOFMEMORY;
    if (!zep::offline::FromFloat(src, buffer, frames, pcm.data)) return E_FAIL;
    data = pcm.data;
  }
  bool created = false;
  const HRESULT hr = zep::offline::WriteWave(path, src, data, frames, &created);
  // The message depends on whether the file was created, not on the result, so a failure after
  // creation is reported only through the return value.
  if (!created) AfxMessageBox("Audio Record Folder or File Name may be invalid.", MB_OK, kCannotCreateMessage);
  return hr;
}
