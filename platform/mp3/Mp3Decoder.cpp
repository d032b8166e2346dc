/*
 * Turns an MP3 file into a 16-bit PCM WAVE file, or reports its rate, channels and bit rate. Both
 * ways in share one opening step, which finds the first frame and fixes the output format before a
 * sample is read. Decoding then pumps blocks from libmpg123 to libsndfile until the stream ends or
 * fails. No state is kept between calls, since each one owns its handle and drops it on return.
 */
#include <mpg123.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/mp3/Mp3Codecs.h"
#include "platform/win32/CodePage.h"

namespace {
std::string PathOf(LPCWSTR wide) { return wide ? zep::FromUtf16(reinterpret_cast<const char16_t*>(wide)) : std::string(); }

struct HandleDeleter {
  void operator()(mpg123_handle* h) const {
    mpg123_close(h);
    mpg123_delete(h);
  }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// An MP3 file opened for 16-bit output at its own rate and channels; null when it is not one.
Handle OpenMp3(const std::string& path, long* rate, int* channels) {
  // A function-local static, so the library is initialised once, by the first caller, and its
  // result is kept for later ones.
  static const int ready = mpg123_init();
  if (ready != MPG123_OK) return nullptr;
  int error = 0;
  Handle h(mpg123_new(nullptr, &error));
  if (!h) return nullptr;
  // A file that is not MPEG audio is refused rather than searched for a stray frame sync.
  mpg123_param(h.get(), MPG123_RESYNC_LIMIT, 0, 0);
  mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  int encoding = 0;
  // Asking for the format makes the library read up to the first frame, so a file without one
  // fails here and not in the caller.
  if (mpg123_open(h.get(), path.c_str()) != MPG123_OK || mpg123_getformat(h.get(), rate, channels, &encoding) != MPG123_OK)
    return nullptr;
  // A new handle accepts many output formats. All are cleared first, so that the one added next is
  // the only one it can deliver.
  mpg123_format_none(h.get());
  if (mpg123_format(h.get(), *rate, *channels, MPG123_ENC_SIGNED_16) != MPG123_OK) return nullptr;
  return h;
}
}  // namespace

STDMETHODIMP CMp3Decoder::GetInfo(LPCWSTR path, Mp3WaveInfo* info) {
  if (!info) return E_POINTER;
  long rate = 0;
  int channels = 0;
  Handle h = OpenMp3(PathOf(path), &rate, &channels);
  mpg123_frameinfo frame{};
  // The frame's figures can be read at once because opening has already parsed the first frame.
  if (!h || mpg123_info(h.get(), &frame) != MPG123_OK) return E_FAIL;
  *info = Mp3WaveInfo{};
  info->formatTag = 0x55;
  info->channels = static_cast<WORD>(channels);
  info->sampleRate = static_cast<DWORD>(rate);
  // The library gives the bit rate in thousands of bits per second: 192 becomes 192000 bits, or
  // 24000 bytes.
  info->bytesPerSecond = static_cast<DWORD>(frame.bitrate) * 1000 / 8;
  return S_OK;
}

STDMETHODIMP CMp3Decoder::Decode(LPCWSTR source, const Mp3DecodeRequest* request) {
  if (!request || !request->target) return E_POINTER;
  long rate = 0;
  int channels = 0;
  Handle h = OpenMp3(PathOf(source), &rate, &channels);
  // Leaving before the target is opened means that a refused source neither creates nor truncates
  // it.
  if (!h) return E_FAIL;
  const std::string target = PathOf(request->target);
  SF_INFO out{};
  out.samplerate = static_cast<int>(rate);
  out.channels = channels;
  out.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(target.c_str(), SFM_WRITE, &out);
  if (!file) return E_FAIL;
  std::vector<unsigned char> buffer(mpg123_outblock(h.get()));
  sf_count_t frames = 0;
  bool failed = false;
  for (;;) {
    size_t got = 0;
    const int rc = mpg123_read(h.get(), buffer.data(), buffer.size(), &got);
    const sf_count_t samples = static_cast<sf_count_t>(got / 2);
    // The last block can come together with the end mark, so what was read is written before rc is
    // looked at.
    if (samples && sf_write_short(file, reinterpret_cast<const short*>(buffer.data()), samples) != samples) failed = true;
    // Samples count each channel apart: 4608 bytes of stereo are 2304 samples and 1152 frames.
    frames += samples / channels;
    if (rc == MPG123_DONE || failed) break;
    // A new-format notice is no error, and the loop reads on.
    if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
      failed = true;
      break;
    }
  }
  // Closed before the outcome is judged, so the file is complete on success and no longer open
  // when it is removed.
  sf_close(file);
  // A file that ends in damage, or holds no sound at all, leaves nothing behind.
  if (failed || frames == 0) {
    std::remove(target.c_str());
    return E_FAIL;
  }
  return S_OK;
}
