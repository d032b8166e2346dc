// A minute of stereo through our MP3 encoder (the module, as the program creates it) beside
// the encoder library called directly with the same settings: 44.1 kHz, 192 kbit/s joint
// stereo, medium quality, read from the same 16-bit WAVE file and written to a file.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <lame/lame.h>
#include <sndfile.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "interfaces/Mp3Codec.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {
// Both cases encode the same generated sine file to an MP3 file of their own beside it. The first
// loads the codec module from the benchmark's folder, gets an encoder from its class factory and
// makes one Encode call per iteration. The second repeats the whole job in each iteration with
// libsndfile and LAME, from opening the source to closing the target, so that both timings cover
// file reading and writing as well as encoding.
constexpr int kRate = 44100, kSeconds = 60;

// The directory with its trailing slash: /a/b/bench gives /a/b/. readlink adds no terminator, so
// the string is built from the returned length.
std::string Folder() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string path(exe, n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.find_last_of('/') + 1);
}

// Written on the first call. Both cases make that call before their loops, so generating the file
// is not timed.
const std::string& Source() {
  static const std::string path = [] {
    const std::string p = "/tmp/zep-bench-mp3-" + std::to_string(getpid()) + ".wav";
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
    std::vector<float> frames(2 * kRate);
    for (int s = 0; s < kSeconds; ++s) {
      // The angle uses the sample's index in the whole file, s * kRate + i, so the sine runs on
      // without a jump from one second's buffer to the next.
      for (int i = 0; i < kRate; ++i)
        frames[2 * i] = frames[2 * i + 1] = 0.5f * std::sin(2 * M_PI * 440.0 * (s * kRate + i) / kRate);
      sf_writef_float(f, frames.data(), kRate);
    }
    sf_close(f);
    return p;
  }();
  return path;
}

// The caller owns the returned encoder and must release it. The result is null when the module,
// its entry point or the class factory cannot be had.
IMp3Encoder* OurEncoder() {
  void* module = dlopen((Folder() + "Mp3Codec.so").c_str(), RTLD_NOW);
  auto get = module ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(dlsym(module, "DllGetClassObject")) : nullptr;
  IClassFactory* factory = nullptr;
  if (!get || FAILED(get(CLSID_Mp3Encoder, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) return nullptr;
  IMp3Encoder* encoder = nullptr;
  factory->CreateInstance(nullptr, IID_IMp3Encoder, reinterpret_cast<void**>(&encoder));
  factory->Release();
  return encoder;
}

void BM_OurMp3Encoder(benchmark::State& state) {
  IMp3Encoder* encoder = OurEncoder();
  if (!encoder) {
    state.SkipWithError("Mp3Codec.so cannot be loaded");
    return;
  }
  const Mp3Format* list = nullptr;
  DWORD count = 0;
  encoder->GetFormats(kRate, 2, 1, &list, &count);
  // Encode takes an index into this list. Bit rates here are in bits per second, 192000, where
  // LAME's own setting below takes 192.
  int format = -1;
  for (DWORD i = 0; i < count; ++i)
    if (list[i].sampleRate == kRate && list[i].channels == 2 && list[i].bitRate == 192000) format = static_cast<int>(i);
  const std::u16string source = zep::ToUtf16(Source()), target = zep::ToUtf16(Source() + ".ours.mp3");
  for (auto _ : state)
    if (FAILED(encoder->Encode(format, reinterpret_cast<LPCWSTR>(source.c_str()), reinterpret_cast<LPCWSTR>(target.c_str()), nullptr)))
      state.SkipWithError("encoding failed");
  encoder->Release();
}

void BM_EncoderLibraryDirectly(benchmark::State& state) {
  const std::string target = Source() + ".direct.mp3";
  for (auto _ : state) {
    SF_INFO info{};
    SNDFILE* in = sf_open(Source().c_str(), SFM_READ, &info);
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, 2);
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_brate(lame, 192);
    lame_set_quality(lame, 5);
    lame_set_write_id3tag_automatic(lame, 0);
    lame_init_params(lame);
    // Opened for reading as well as writing, because lame_mp3_tags_fid goes back into the finished
    // file.
    FILE* out = std::fopen(target.c_str(), "w+b");
    std::vector<float> frames(4096 * 2);
    // LAME's worst case for one call is 1.25 bytes a sample plus 7200: 5120 + 7200 = 12320 bytes
    // for 4096 frames.
    std::vector<unsigned char> mp3(4096 * 5 / 4 + 7200);
    sf_count_t got;
    while ((got = sf_readf_float(in, frames.data(), 4096)) > 0) {
      const int bytes = lame_encode_buffer_interleaved_ieee_float(lame, frames.data(), static_cast<int>(got), mp3.data(),
                                                                  static_cast<int>(mp3.size()));
      std::fwrite(mp3.data(), 1, static_cast<size_t>(bytes), out);
    }
    // LAME holds back samples until it has full frames, so the flush writes out the last of them.
    // The tag frame is filled in after that, while both the encoder and the file are still open.
    const int bytes = lame_encode_flush(lame, mp3.data(), static_cast<int>(mp3.size()));
    std::fwrite(mp3.data(), 1, static_cast<size_t>(bytes), out);
    lame_mp3_tags_fid(lame, out);
    std::fclose(out);
    lame_close(lame);
    sf_close(in);
  }
}

BENCHMARK(BM_OurMp3Encoder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EncoderLibraryDirectly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
