/*
 * Renders part of a source file through an effect in three stages: agree on a format, run the
 * samples, convert back and write. Negotiate offers the effect a list of formats and keeps the
 * first accepted one in m_path and m_effectFormat, from which RenderRange picks its conversions.
 * Render negotiates by itself if that has not happened yet, and turns std::bad_alloc into
 * E_OUTOFMEMORY. Inside RenderRange the samples live in one work vector that is widened, swapped
 * and narrowed from stage to stage.
 */
#include "main/host/dmo/OfflineProcessor.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "main/files/AudioFileReader.h"
#include "framework/audio/SampleRateConverter.h"
#include "main/files/WaveFileReader.h"
#include "main/host/dmo/DmoEffect.h"
#include "main/host/dmo/OfflineWave.h"
#include "platform/afx/ui/App.h"

namespace {

// Interleaved 4-byte samples (float or int32 by mode) from one rate to another; `out` gets
// the produced frames. False when the converter refuses.
bool Resample(const std::vector<BYTE>& in, UINT frames, UINT channels, UINT from, UINT to, UINT mode,
              std::vector<BYTE>& out, UINT* produced) {
  SampleRateConverter converter;
  if (FAILED(converter.Init(channels, channels == 2, from, to, mode))) return false;
  UINT capacity = 0;
  if (FAILED(converter.GetOutputCount(frames, &capacity))) return false;
  // Four bytes per sample in either mode, so a capacity of 100 stereo frames takes 800 bytes.
  out.assign(static_cast<size_t>(capacity) * channels * 4, 0);
  const void* source[1] = {in.data()};
  void* target[1] = {out.data()};
  *produced = 0;
  // Zero frames skip the converter and count as success with nothing produced.
  if (frames && FAILED(converter.Process(frames, source, produced, target))) return false;
  *produced = std::min(*produced, capacity);
  return true;
}

}  // namespace

HRESULT COfflineProcessor::Write(const DmoRenderJob& job, const WaveFormat& format, const BYTE* data, UINT frames) {
  bool created = false;
  const HRESULT hr = zep::offline::WriteWave(job.outputPath.c_str(), format, data, frames, &created);
  // The message is for a file that could not be opened; a write that fails later is reported
  // through hr alone.
  if (!created) AfxMessageBox("Audio Record Folder or File Name may be invalid.", MB_OK, kCannotCreateMessage);
  return hr;
}

HRESULT COfflineProcessor::Negotiate(CDmoEffect* effect, const DmoRenderJob* job) {
  if (!effect || !job) return E_INVALIDARG;
  // Set before the outcome is known, so a refusal is remembered too: Render then finds kNone and
  // fails without asking the effect again.
  m_negotiated = TRUE;
  m_path = kNone;
  WaveFileReader reader;
  WaveFormat src{};
  if (FAILED(reader.Open(job->sourcePath.c_str(), &src))) return E_FAIL;
  const bool isFloat = src.formatTag == WAVE_FORMAT_IEEE_FLOAT;
  const bool is16 = !isFloat && src.bitsPerSample == 16;
  const DWORD target = static_cast<DWORD>(job->targetRate);
  const bool sameRate = src.sampleRate == target;
  struct Candidate {
    bool skip;
    WAVEFORMATEX format;
    int path;
  };
  WAVEFORMATEX native{};
  native.wFormatTag = src.formatTag;
  native.nChannels = src.channels;
  native.nSamplesPerSec = src.sampleRate;
  native.nAvgBytesPerSec = src.avgBytesPerSec;
  native.nBlockAlign = src.blockAlign;
  native.wBitsPerSample = src.bitsPerSample;
  // The source's own format comes first, then other sample forms at its rate, then the song's
  // rate, so resampling is the last resort. A 16-bit source at 44100 Hz with a target of 44100 is
  // offered two formats, native and float.
  const Candidate candidates[] = {
      {false, native, kNative},
      {isFloat, zep::dmohost::MakeWaveFormat(WAVE_FORMAT_IEEE_FLOAT, src.channels, src.sampleRate, 32), kFloat},
      {is16, zep::dmohost::MakeWaveFormat(WAVE_FORMAT_PCM, src.channels, src.sampleRate, 16), kPcm16},
      {sameRate, zep::dmohost::MakeWaveFormat(WAVE_FORMAT_IEEE_FLOAT, src.channels, target, 32), kFloatSongRate},
      {is16 || sameRate, zep::dmohost::MakeWaveFormat(WAVE_FORMAT_PCM, src.channels, target, 16), kPcm16SongRate},
  };
  for (const Candidate& c : candidates) {
    if (c.skip) continue;
    DWORD minimum = 0;
    if (SUCCEEDED(effect->SetFormat(c.format, &minimum))) {
      m_path = c.path;
      m_effectFormat = c.format;
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT COfflineProcessor::Render(CDmoEffect* effect, const DmoRenderJob* job, BOOL audition) {
  if (!effect || !job) return E_INVALIDARG;
  if (!m_negotiated && FAILED(Negotiate(effect, job))) return E_FAIL;
  if (m_path == kNone) return E_FAIL;
  try {
    return RenderRange(*effect, *job, audition);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT COfflineProcessor::RenderRange(CDmoEffect& effect, const DmoRenderJob& job, BOOL audition) {
  if (job.endTime < job.startTime) return E_FAIL;
  AudioFileReader reader;
  if (!reader.Open(job.sourcePath.c_str())) return E_FAIL;
  const WaveFormat src = reader.GetFormat();
  int64_t length = job.endTime - job.startTime;
  // Milliseconds become 100-ns units: 3000 ms is 30,000,000. A range shorter than the audition
  // keeps its own length.
  if (audition) length = std::min<int64_t>(length, int64_t{job.auditionMs} * 10000);
  int64_t rangeFrames = 0;
  if (FAILED(zep::offline::SeekRange(reader, job.startTime, length, &rangeFrames))) return E_FAIL;
  const UINT frames = static_cast<UINT>(rangeFrames);
  const UINT channels = src.channels;
  const bool srcFloat = src.formatTag == WAVE_FORMAT_IEEE_FLOAT;
  // 32-bit integer samples are resampled as integers, in the converter's integer modes.
  const bool intResample = !srcFloat && src.bitsPerSample == 32;
  const bool resample = m_path == kFloatSongRate || m_path == kPcm16SongRate;
  const bool pcm16 = m_path == kPcm16 || m_path == kPcm16SongRate;
  // The integer modes lie 2 above the others, so a resampleMode of 1 becomes 3 for a 32-bit
  // integer source.
  const UINT mode = static_cast<UINT>(job.resampleMode) + (intResample ? 2 : 0);
  const UINT effectRate = m_effectFormat.nSamplesPerSec;
  const size_t floatBytes = static_cast<size_t>(frames) * channels * sizeof(float);

  // Room for the widest form (float) of the range, zero-filled.
  std::vector<BYTE> work(std::max<size_t>(floatBytes, 1), 0);
  const DWORD bytes = static_cast<DWORD>(static_cast<size_t>(frames) * src.blockAlign);
  DWORD got = 0;
  // An empty range skips the read; otherwise fewer bytes than asked for fail the render.
  if (bytes && (!reader.Read(work.data(), bytes, &got) || got != bytes)) return E_FAIL;
  reader.Close();

  // Into the form the effect is fed.
  UINT effectFrames = frames;
  if (m_path != kNative) {
    // Resample takes 4-byte samples. A 32-bit integer source has them already and turns to float
    // afterwards, while 8, 16 and 24 bits have to be widened by ToFloat first.
    if (resample && intResample) {
      std::vector<BYTE> resampled;
      if (!Resample(work, frames, channels, src.sampleRate, effectRate, mode, resampled, &effectFrames)) return E_FAIL;
      work.swap(resampled);
      if (!zep::offline::ToFloat(32, channels, effectFrames, work.data(), work.size())) return E_FAIL;
    } else {
      if (!srcFloat && !zep::offline::ToFloat(src.bitsPerSample, channels, frames, work.data(), work.size()))
        return E_FAIL;
      if (resample) {
        std::vector<BYTE> resampled;
        if (!Resample(work, frames, channels, src.sampleRate, effectRate, mode, resampled, &effectFrames))
          return E_FAIL;
        work.swap(resampled);
      }
    }
    // The 16-bit paths go through float as well, so narrowing comes last, after any resampling.
    if (pcm16) {
      std::vector<BYTE> narrow(std::max<size_t>(size_t{effectFrames} * channels * 2, 1));
      ConvertFloatToPcm16(reinterpret_cast<const float*>(work.data()), narrow.data(), effectFrames, channels);
      work.swap(narrow);
    }
  }

  // The whole range in one call, then the tail block by block.
  const size_t align = m_effectFormat.nBlockAlign;
  size_t kept = effectFrames;
  // An empty range never reaches the effect and ends as a file without samples.
  if (effectFrames) {
    DWORD produced = 0;
    HRESULT hr = effect.Process(work.data(), static_cast<DWORD>(effectFrames * align), &produced);
    if (FAILED(hr)) return E_FAIL;
    // Counts whole frames and never more than were fed: 1002 bytes at an align of 4 give 250
    // frames.
    kept = std::min<size_t>(produced / align, effectFrames);
    // A result of 1 means that the effect still has sound to give after its input. EndOfStream
    // comes before the first tail block, and the loop goes on while Process keeps returning 1.
    if (hr == 1) {
      if (FAILED(effect.EndOfStream())) return E_FAIL;
      // At 44100 Hz this is 30 * 44100 / 512 = 2583 blocks, just under 30 seconds.
      const size_t limit = size_t{kTailLimitSeconds} * effectRate / kTailBlock;
      size_t blocks = 0;
      do {
        // Grown by one block before the pointer is taken, because resize may move the data.
        work.resize((kept + kTailBlock * (blocks + 1)) * align, 0);
        DWORD ignored = 0;
        hr = effect.Process(work.data() + (kept + kTailBlock * blocks) * align,
                            static_cast<DWORD>(kTailBlock * align), &ignored);
        if (FAILED(hr)) return E_FAIL;
        ++blocks;
      } while (hr == 1 && blocks < limit);
      kept += kTailBlock * blocks;
      // Out of tail mode, so that the next render (the dialog renders again after an
      // audition) feeds the effect its samples instead of collecting a tail.
      if (FAILED(effect.Reset())) return E_FAIL;
    }
  }
  // Cuts off what lies past the kept frames. The minimum of one byte keeps data() pointing at real
  // storage even when no frame is left.
  work.resize(std::max<size_t>(kept * align, 1));
  const UINT outFrames = static_cast<UINT>(kept);
  if (m_path == kNative) return Write(job, src, work.data(), outFrames);

  // Back to the source's format.
  if (pcm16) {
    // Widening happens in place, so the vector needs its float size before the call.
    work.resize(std::max<size_t>(size_t{outFrames} * channels * sizeof(float), 1), 0);
    if (!ConvertPcm16ToFloat(work.data(), work.size(), outFrames, channels)) return E_FAIL;
  }
  UINT finalFrames = outFrames;
  std::vector<BYTE> pcm;
  if (resample) {
    // Mirrors the way in: back to integers first, then resampled in the integer mode. The result
    // already has the source's 32-bit form and is written without FromFloat.
    if (intResample) {
      std::vector<BYTE> ints(std::max<size_t>(size_t{outFrames} * channels * 4, 1));
      ConvertFloatToPcm32(reinterpret_cast<const float*>(work.data()), ints.data(), outFrames, channels, FALSE);
      if (!Resample(ints, outFrames, channels, effectRate, src.sampleRate, mode, pcm, &finalFrames)) return E_FAIL;
      return Write(job, src, pcm.data(), finalFrames);
    }
    std::vector<BYTE> resampled;
    if (!Resample(work, outFrames, channels, effectRate, src.sampleRate, mode, resampled, &finalFrames)) return E_FAIL;
    work.swap(resampled);
  }
  // A float source needs no narrowing; integer sources go on to FromFloat, which picks the width
  // from src.
  if (srcFloat) return Write(job, src, work.data(), finalFrames);
  pcm.assign(std::max<size_t>(size_t{finalFrames} * src.blockAlign, 1), 0);
  if (!zep::offline::FromFloat(src, reinterpret_cast<const float*>(work.data()), finalFrames, pcm.data()))
    return E_FAIL;
  return Write(job, src, pcm.data(), finalFrames);
}
