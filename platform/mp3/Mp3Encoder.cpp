/*
 * Encodes a mono or stereo sound file to MP3 at a format picked from a list the object offers. The
 * list must be asked for first: it fixes the quality and gives the index its meaning. Encoding
 * then runs on the caller's thread in chunks, feeding libmp3lame and writing its output, and
 * finishes with the information frame and an optional tag. Progress and the abort request are
 * atomics, so another thread can watch or stop the run.
 */
#include <lame/lame.h>
#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/mp3/Mp3Codecs.h"
#include "platform/win32/CodePage.h"

namespace {
// MPEG-1 layer III rates and the bit rates offered at each, per channel count.
constexpr DWORD kRates[] = {32000, 44100, 48000};
constexpr DWORD kStereoRates[] = {128000, 160000, 192000, 224000, 256000, 320000};
constexpr DWORD kMonoRates[] = {64000, 96000, 128000};
// Quality codes 0 (fast) to 2 (slow) as the library's algorithm choices (0 best, 9 worst).
constexpr int kAlgorithm[] = {7, 5, 2};
// Frames per read, and so also the step at which an abort is noticed and progress moves.
constexpr sf_count_t kChunk = 4096;

std::string PathOf(LPCWSTR wide) { return wide ? zep::FromUtf16(reinterpret_cast<const char16_t*>(wide)) : std::string(); }

struct LameDeleter {
  void operator()(lame_global_flags* f) const { lame_close(f); }
};
struct SndDeleter {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
struct FileDeleter {
  void operator()(FILE* f) const { std::fclose(f); }
};
}  // namespace

// Lays the fields at fixed offsets and copies their full width, so a text that fills its field
// needs no terminator. The track arrives as its number minus one: 4 is written as 5, while 255
// stays 255 because adding one would wrap to zero.
void MakeId3v11(const Id3TagInfo& tag, unsigned char out[128]) {
  std::memset(out, 0, 128);
  std::memcpy(out, "TAG", 3);
  std::memcpy(out + 3, tag.title, 30);
  std::memcpy(out + 33, tag.artist, 30);
  std::memcpy(out + 63, tag.album, 30);
  std::memcpy(out + 93, tag.year, 4);
  std::memcpy(out + 97, tag.comment, 28);
  // Byte 125 stays zero: the comment's end and the mark of version 1.1.
  out[126] = static_cast<unsigned char>(tag.track == 255 ? 255 : tag.track + 1);
  out[127] = tag.genre;
}

// The list belongs to this object and holds until the next call, which rebuilds it. For two
// channels each rate has three mono entries and then six stereo ones, 27 in all, so stereo 192000
// at 44100 is entry 9 + 3 + 2 = 14. For one channel there are 9 entries. The input rate is only
// checked for zero.
STDMETHODIMP CMp3Encoder::GetFormats(DWORD inputRate, DWORD channels, DWORD quality, const Mp3Format** list,
                                     DWORD* count) {
  if (!list || !count) return E_POINTER;
  // The quality later indexes kAlgorithm, which has three entries.
  if (quality > 2 || !inputRate) return E_INVALIDARG;
  m_quality = quality;
  m_formats.clear();
  for (DWORD rate : kRates) {
    for (DWORD bits : kMonoRates) m_formats.push_back({rate, 1, bits});
    if (channels >= 2)
      for (DWORD bits : kStereoRates) m_formats.push_back({rate, 2, bits});
  }
  *list = m_formats.data();
  *count = static_cast<DWORD>(m_formats.size());
  return S_OK;
}

STDMETHODIMP CMp3Encoder::GetProgressRange(DWORD* range) {
  if (!range) return E_POINTER;
  *range = kProgressRange;
  return S_OK;
}

STDMETHODIMP CMp3Encoder::GetProgress(DWORD* position) {
  if (!position) return E_POINTER;
  *position = m_progress;
  return S_OK;
}

// Only raises the flag and returns at once; the encoding thread stops when it next checks, before
// reading another chunk.
STDMETHODIMP CMp3Encoder::Abort() {
  m_abort = true;
  return S_OK;
}

STDMETHODIMP CMp3Encoder::Encode(int format, LPCWSTR source, LPCWSTR target, const Id3TagInfo* tag) {
  // Before GetFormats has been called the list is empty, so every index is refused here.
  if (format < 0 || static_cast<size_t>(format) >= m_formats.size() || !source || !target) return E_INVALIDARG;
  // Cleared at the start, so an earlier abort does not stop this run.
  m_abort = false;
  m_progress = 0;
  const Mp3Format out = m_formats[static_cast<size_t>(format)];
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndDeleter> in(sf_open(PathOf(source).c_str(), SFM_READ, &info));
  if (!in || info.channels < 1 || info.channels > 2 || info.samplerate <= 0) return E_FAIL;
  std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
  if (!lame) return E_OUTOFMEMORY;
  // Always two, whatever the source, because mono is doubled below. The mode alone decides whether
  // the output is mono.
  lame_set_num_channels(lame.get(), 2);
  lame_set_in_samplerate(lame.get(), info.samplerate);
  lame_set_out_samplerate(lame.get(), static_cast<int>(out.sampleRate));
  lame_set_mode(lame.get(), out.channels == 1 ? MONO : JOINT_STEREO);
  // The library takes thousands of bits per second: 192000 becomes 192.
  lame_set_brate(lame.get(), static_cast<int>(out.bitRate / 1000));
  lame_set_quality(lame.get(), kAlgorithm[m_quality]);
  // The library's own tags are switched off; the trailer is appended by hand at the end.
  lame_set_write_id3tag_automatic(lame.get(), 0);
  if (lame_init_params(lame.get()) < 0) return E_FAIL;
  // Opened only once the source and the settings are accepted, so a refusal up to here leaves the
  // target untouched.
  std::unique_ptr<FILE, FileDeleter> file(std::fopen(PathOf(target).c_str(), "w+b"));
  if (!file) return E_FAIL;
  std::vector<float> frames(kChunk * 2), stereo(kChunk * 2);
  // Room for 12320 bytes from one chunk. If the library finds the buffer too small it returns a
  // negative count, which ends the run.
  std::vector<unsigned char> mp3(static_cast<size_t>(kChunk * 5 / 4 + 7200));
  sf_count_t done = 0;
  for (;;) {
    if (m_abort) return E_ABORT;
    const sf_count_t got = sf_readf_float(in.get(), frames.data(), kChunk);
    if (got <= 0) break;
    // The library takes the source as stereo; a mono source plays on both sides.
    const float* samples = frames.data();
    if (info.channels == 1) {
      // Each value is written twice: a, b becomes a, a, b, b.
      for (sf_count_t i = 0; i < got; ++i) stereo[2 * i] = stereo[2 * i + 1] = frames[i];
      samples = stereo.data();
    }
    const int bytes = lame_encode_buffer_interleaved_ieee_float(lame.get(), samples, static_cast<int>(got), mp3.data(),
                                                                static_cast<int>(mp3.size()));
    if (bytes < 0 || std::fwrite(mp3.data(), 1, static_cast<size_t>(bytes), file.get()) != static_cast<size_t>(bytes))
      return E_FAIL;
    done += got;
    // The product is 64-bit, so long files do not overflow it. For 5292000 frames the first chunk
    // gives 0 and the second, at 8192 frames, gives 1.
    if (info.frames > 0) m_progress = static_cast<DWORD>(done * kProgressRange / info.frames);
  }
  // The encoder holds samples back between calls; without the flush the end of the sound would be
  // lost.
  const int bytes = lame_encode_flush(lame.get(), mp3.data(), static_cast<int>(mp3.size()));
  if (bytes < 0 || std::fwrite(mp3.data(), 1, static_cast<size_t>(bytes), file.get()) != static_cast<size_t>(bytes))
    return E_FAIL;
  // The first frame is the library's own information frame (the encoder's delay and padding,
  // which decoders take off again), written now that the length is known: it reads the file
  // back, hence "w+b".
  lame_mp3_tags_fid(lame.get(), file.get());
  // Writing the information frame moves the file position, and the trailer must be the last 128
  // bytes.
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return E_FAIL;
  if (tag) {
    unsigned char trailer[128];
    MakeId3v11(*tag, trailer);
    if (std::fwrite(trailer, 1, sizeof trailer, file.get()) != sizeof trailer) return E_FAIL;
  }
  // Brings buffered write errors out while they can still be returned; the deleter ignores what
  // fclose reports.
  if (std::fflush(file.get()) != 0) return E_FAIL;
  // Set outright, since a source of unknown length never moves the counter in the loop.
  m_progress = kProgressRange;
  return S_OK;
}
