/*
 * Mixes excerpts of wave files into one new wave file, working in blocks of 1024 output frames.
 * RenderWaveMix checks the job, moves the earliest placement to zero and prepares its sources
 * before it creates the output. For each block the sources in turn read, fade and resample their
 * next frames and add them to a common float buffer, which is then converted in place and written.
 * The sources share the scratch buffers but keep their own file position, fade gain and converter
 * state, so blocks must be requested in order and without gaps.
 */
#include "main/files/WaveMixRenderer.h"

#include "framework/audio/SampleRateConverter.h"
#include "platform/win32/File.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr UINT kBlock = 1024;
// Mix and resample hold one block of two channels (1024 * 2). The read buffer is larger because a
// source with a higher rate than the output needs more than 1024 input frames per block.
constexpr size_t kMixFloats = 2048, kResampleFloats = 2048, kReadFloats = 40960;

LONGLONG framesAt(LONGLONG time, DWORD rate) {
  // The product is formed in 128 bits so that long times cannot overflow; the division drops the
  // fraction. 5,000,000 units at 44100 give 22050 frames.
  return static_cast<LONGLONG>(static_cast<__int128>(time) * rate / 10000000);
}

struct MixSource {
  bool active = false, finished = false;
  HANDLE file = INVALID_HANDLE_VALUE;
  WaveFormat format{};
  UINT outputRate = 0;
  LONGLONG delay = 0;  // output frames before the first contribution
  // Frame positions in the source file at its own rate, unlike delay, because the fades are
  // applied before resampling.
  LONGLONG end = 0, fadeInEnd = 0, fadeOutStart = 0, current = 0;
  float gain = 0, step = 0;
  SampleRateConverter converter;

  ~MixSource() { CloseFile(); }
  void CloseFile() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
  }

  // Opens the excerpt and places the file at its first frame. On failure the file is closed again
  // and active stays false, so Contribute would do nothing.
  bool Prepare(const WaveMixItem& item, const WaveMixJob& job) {
    if (active) return false;
    DWORD dataBytes = 0;
    file = OpenWaveFile(item.sourcePath, &format, &dataBytes);
    if (file == INVALID_HANDLE_VALUE) return false;
    const DWORD rate = format.sampleRate;
    const LONGLONG b = std::max<LONGLONG>(0, framesAt(item.sourceBegin, rate));
    LARGE_INTEGER by{};
    by.QuadPart = b * format.blockAlign;
    // The move is relative: it counts from the position where OpenWaveFile leaves the file, which
    // must be the first data byte.
    if (!SetFilePointerEx(file, by, nullptr, FILE_CURRENT)) {
      CloseFile();
      return false;
    }
    outputRate = job.sampleRate;
    delay = framesAt(item.placement, outputRate);
    end = std::min<LONGLONG>(framesAt(item.sourceEnd, rate), dataBytes / format.blockAlign);
    // An excerpt that begins at or past its end (or past the data) plays nothing.
    if (end < b) end = b;
    // The fade lasts 5 ms: 220 frames at 44100, with a step of 1/220 per frame. Rates below 200
    // would give 0 frames, hence the guard on the division.
    LONGLONG h = LONGLONG(rate) * 50000 / 10000000;
    gain = 0.0f;
    step = h > 0 ? 1.0f / float(h) : 1.0f;
    // A short excerpt splits its length between both fades but keeps the step. With 100 frames at
    // 44100, h becomes 50 and the gain peaks near 50/220 = 0.23.
    if (end - b < 2 * h) h = (end - b) / 2;
    fadeInEnd = b + h;
    fadeOutStart = end - h;
    current = b;
    const UINT mode = (job.quality == 1 || job.quality == 3) ? 1 : 0;
    if (FAILED(converter.Init(format.channels, format.channels == 2, rate, outputRate, mode))) {
      CloseFile();
      return false;
    }
    active = true;
    finished = end <= b;
    return true;
  }

  // Expects consecutive frames with current still at the first of them, since the gain carries
  // over from block to block. The gain is applied before it is stepped, so the first frame of an
  // excerpt is silent.
  void Fade(float* x, LONGLONG frames) {
    const UINT ch = format.channels;
    for (LONGLONG i = 0; i < frames; ++i) {
      const LONGLONG p = current + i;
      if (p < fadeInEnd) {
        for (UINT c = 0; c < ch; ++c) x[i * ch + c] *= gain;
        gain = std::min(1.0f, gain + step);
      } else if (p > fadeOutStart) {
        for (UINT c = 0; c < ch; ++c) x[i * ch + c] *= gain;
        gain = std::max(0.0f, gain - step);
      } else if (gain < 1.0f) {
        // Between the fades of an excerpt too short to reach full gain: hold the gain, so no
        // frame jumps to full level.
        for (UINT c = 0; c < ch; ++c) x[i * ch + c] *= gain;
      }
    }
  }

  void Contribute(float* mix, float* resample, float* read, UINT outChannels) {
    if (!active || finished) return;
    // A delay of 2500 skips two blocks (1476, then 452 left); the third block starts at frame 452
    // and receives up to 572 frames.
    if (delay >= kBlock) {
      delay -= kBlock;
      return;
    }
    const UINT d = UINT(delay);
    delay = 0;
    const UINT m = kBlock - d;
    const bool same = format.sampleRate == outputRate;
    UINT need = m;
    if (!same) converter.GetInputCount(m, &need);
    LONGLONG i = need;
    // The last stretch is cut to the frames left. Setting finished now still lets them be mixed
    // below before the file is closed.
    if (current + i >= end) {
      finished = true;
      i = end - current;
    }
    const UINT ch = format.channels;
    const DWORD bytes = DWORD(i * format.blockAlign);
    DWORD got = 0;
    const bool ok = i > 0 && ReadFile(file, read, bytes, &got, nullptr);
    if (ok && got < bytes) {
      // The file holds less than its header declares: mix what was read, then stop.
      i = got / format.blockAlign;
      finished = true;
    }
    if (ok && i > 0) {
      // The bytes grow into floats within the same buffer, so it must have room for the float form
      // and not just for the bytes read.
      PcmToFloatInPlace(read, size_t(i) * ch, format.bitsPerSample, format.formatTag);
      Fade(read, i);
      UINT produced = UINT(i);
      if (same) {
        std::memcpy(resample, read, size_t(i) * ch * sizeof(float));
      } else {
        const void* src[1] = {read};
        void* dst[1] = {resample};
        if (FAILED(converter.Process(UINT(i), src, &produced, dst))) produced = 0;
      }
      // Keeps the additions below inside this block of the mix buffer.
      produced = std::min(produced, m);
      float* out = mix + size_t(d) * outChannels;
      for (UINT f = 0; f < produced; ++f) {
        if (ch == 1 && outChannels == 1) {
          out[f] += resample[f];
        } else if (ch == 1) {
          // Mono goes to both sides at -3 dB.
          out[2 * f] += resample[f] * 0.70794576f;
          out[2 * f + 1] += resample[f] * 0.70794576f;
        } else if (outChannels == 1) {
          out[f] += (resample[2 * f] + resample[2 * f + 1]) * 0.7062688f;
        } else {
          out[2 * f] += resample[2 * f];
          out[2 * f + 1] += resample[2 * f + 1];
        }
      }
    }
    // Counts source frames read, not output frames produced, so that the next Fade continues at
    // the right position.
    current += i;
    if (finished) CloseFile();
  }
};

}  // namespace

BOOL CreateWaveFile(HANDLE* file, LPCTSTR path, DWORD dataBytes, UINT channels, UINT rate,
                    UINT bits, DWORD floatFlag) {
  if (!file) return FALSE;
  *file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (*file == INVALID_HANDLE_VALUE) return FALSE;
  const bool isFloat = floatFlag == 1;
  BYTE header[44];
  // The final data size goes into the header at once, so the caller must then write exactly
  // dataBytes. A float file gets 32 bits whatever `bits` says.
  BuildWaveHeader(header,
                  MakeWaveFormat(isFloat ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM, WORD(channels),
                                 rate, WORD(isFloat ? 32 : bits)),
                  dataBytes);
  DWORD written = 0;
  if (!WriteFile(*file, header, sizeof header, &written, nullptr) || written != sizeof header) {
    CloseHandle(*file);
    *file = INVALID_HANDLE_VALUE;
    return FALSE;
  }
  return TRUE;
}

LONG RenderWaveMix(const WaveMixJob* job) {
  if (!job || (job->channels != 1 && job->channels != 2) || !IsSupportedSampleRate(job->sampleRate) ||
      (job->bits != 8 && job->bits != 16 && job->bits != 24 && job->bits != 32) || !job->items ||
      job->itemCount == 0 || job->quality > 3 || (job->floatFlag == 1 && job->bits != 32))
    return WAVEMIX_BADJOB;
  LONGLONG earliest = job->items[0].placement, latest = earliest;
  for (DWORD k = 0; k < job->itemCount; ++k) {
    const WaveMixItem& it = job->items[k];
    earliest = std::min(earliest, it.placement);
    // The length follows from the requested times; a source holding less data leaves silence in
    // its place.
    latest = std::max(latest, it.placement + (it.sourceEnd - it.sourceBegin));
  }
  const LONGLONG length = framesAt(latest - earliest, job->sampleRate);
  const UINT blockSize = job->channels * job->bits / 8;
  // Header and data together must stay within a 32-bit size. In 16-bit stereo, at 4 bytes a frame,
  // that allows 1073741812 frames.
  if (length <= 0 || uint64_t(length) * blockSize > 0xFFFFFFFFull - 44) return WAVEMIX_BADJOB;
  // The shift of the placements works on a copy, leaving the caller's items unchanged.
  std::vector<WaveMixItem> items(job->items, job->items + job->itemCount);
  for (WaveMixItem& it : items) it.placement -= earliest;

  std::unique_ptr<float[]> work(new (std::nothrow) float[kMixFloats + kResampleFloats + kReadFloats]);
  if (!work) return WAVEMIX_NOMEMORY;
  float* mix = work.get();
  float* resample = mix + kMixFloats;
  float* read = resample + kResampleFloats;
  std::unique_ptr<MixSource[]> sources(new (std::nothrow) MixSource[items.size()]);
  if (!sources) return WAVEMIX_NOMEMORY;
  bool prepared = true;
  for (size_t k = 0; k < items.size(); ++k) prepared &= sources[k].Prepare(items[k], *job);
  // Returning before the output is created keeps an existing file at that path from being
  // truncated; the destructors close the sources already opened.
  if (!prepared) return WAVEMIX_SOURCEFAILED;

  HANDLE out = INVALID_HANDLE_VALUE;
  if (!CreateWaveFile(&out, job->outputPath, DWORD(length * blockSize), job->channels,
                      job->sampleRate, job->bits, job->floatFlag))
    return WAVEMIX_WRITEFAILED;
  const bool rawFloat = job->bits == 32 && job->floatFlag == 1;
  LONG result = WAVEMIX_OK;
  for (LONGLONG done = 0; done < length;) {
    // Sources still mix a full block; only the first n frames are written. A length of 2500 gives
    // blocks of 1024, 1024 and 452.
    const UINT n = UINT(std::min<LONGLONG>(kBlock, length - done));
    // Sources add to the buffer, which still holds the converted bytes of the previous block.
    std::memset(mix, 0, kMixFloats * sizeof(float));
    std::memset(resample, 0, kResampleFloats * sizeof(float));
    for (size_t k = 0; k < items.size(); ++k) sources[k].Contribute(mix, resample, read, job->channels);
    const size_t samples = size_t(n) * job->channels;
    // Converting in place fits because a sample takes at most 4 bytes, the size of a float.
    FloatToPcm(mix, reinterpret_cast<BYTE*>(mix), samples, job->bits, rawFloat);
    const DWORD bytes = DWORD(samples * (job->bits / 8));
    DWORD written = 0;
    if (!WriteFile(out, mix, bytes, &written, nullptr) || written != bytes) {
      result = WAVEMIX_WRITEFAILED;
      break;
    }
    done += n;
  }
  CloseHandle(out);
  return result;
}
