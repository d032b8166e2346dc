// The audio mixer beside sox -m on the same raw float files, and its load at 64-frame buffers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "plugins/waveblend/engine/Engine.h"
#include "plugins/waveblend/model/Mixer.h"

namespace {

using namespace zep::mixer;

constexpr DWORD kRate = 48000;
constexpr size_t kSeconds = 10;
constexpr int kStereoStrips = 32;

class Host : public MixerHost {
 public:
  explicit Host(int channels) : channels_(channels) {}
  int ChannelCount() const override { return channels_; }
  int ChannelLimit() const override { return 128; }

 private:
  int channels_;
};

// A mixer of `channels` CH strips on the stereo bus; with `pairs` every two make a pair, and
// each strip sends to EFF 1 after the fader and to AUX 1 before it.
struct Console {
  // Members are built in the order host, mixer, engine, so the mixer receives the address of a
  // finished host. The engine must have its format before it is connected, and the main unit
  // exists before the strips are set.
  Console(int channels, bool pairs) : host(channels), mixer(&host) {
    CoInitialize(nullptr);
    engine = new zep::mix::CMixEngine;
    engine->AddRef();
    const DWORD format[11] = {1, kRate, 0, 256, 0, 0, 0, 2, 0, 0, 0};
    engine->SetAudioFormat(format);
    mixer.ConnectEngine(engine);
    mixer.CreateMainUnit();
    for (int c = 0; c < channels; ++c) {
      const MixerUnitAddress a{kCh, 0, c};
      // The pair is set on the even strip: strips 0 and 1 form the first one, 2 and 3 the next.
      if (pairs && c % 2 == 0) mixer.SetPair(a, TRUE);
      // Volumes run from 90 to 100 and repeat every eleven strips, so neighbouring strips differ:
      // strip 10 gets 100 and strip 11 gets 90 again.
      mixer.SetVolume(a, 90 + c % 11, 0, FALSE);
      mixer.SetEffSendOn(a, 0, TRUE, 0, FALSE);
      mixer.SetEffSendLevel(a, 0, 80, 0, FALSE);
      mixer.SetAuxSendOn(a, 0, TRUE, FALSE, 0, FALSE);
      mixer.SetAuxSendPre(a, 0, TRUE, FALSE, 0, FALSE);
      mixer.SetAuxSendLevel(a, 0, 70, FALSE, 0, FALSE);
    }
    mixer.SetOutputPort({kAux, 0, 0}, 2);
  }
  ~Console() {
    // The mixer member is destroyed only after this body, so it has to let go of the engine before
    // the reference is given up.
    mixer.DisconnectEngine();
    engine->Release();
  }
  Host host;
  CMixer mixer;
  zep::mix::CMixEngine* engine;
};

std::string Dir() {
  // Created at the first call and kept for the whole process, so the files written by Files and
  // the paths in SoxCommand agree.
  static const std::string dir = [] {
    char tmpl[] = "/tmp/zepwbbenchXXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  return dir;
}

// The strips' signals: 32 stereo raw float files of ten seconds and of one frame.
const std::vector<std::vector<float>>& Files() {
  static const std::vector<std::vector<float>> files = [] {
    // Each file holds 2 * 48000 * 10 = 960000 interleaved floats, about 3.8 MB. With an amplitude
    // of 0.02 the 32 files add up to at most 0.64 at unity gain, below full scale.
    std::vector<std::vector<float>> f(kStereoStrips, std::vector<float>(2 * kRate * kSeconds));
    for (int s = 0; s < kStereoStrips; ++s) {
      for (size_t i = 0; i < kRate * kSeconds; ++i) {
        f[s][2 * i] = 0.02f * std::sin(0.01f * (s + 1) * i);
        f[s][2 * i + 1] = 0.02f * std::cos(0.013f * (s + 1) * i);
      }
      // The temporary stream is closed at the end of the statement, so the data is on file before
      // sox opens it.
      std::ofstream(Dir() + "/s" + std::to_string(s) + ".raw", std::ios::binary)
          .write(reinterpret_cast<const char*>(f[s].data()), f[s].size() * sizeof(float));
      // Just the first frame, 8 bytes: a sox run on these files costs little more than starting up
      // and opening them.
      std::ofstream(Dir() + "/one" + std::to_string(s) + ".raw", std::ios::binary)
          .write(reinterpret_cast<const char*>(f[s].data()), 2 * sizeof(float));
    }
    return f;
  }();
  return files;
}

void BM_MixerMix32StereoStrips(benchmark::State& state) {
  const auto& files = Files();
  Console con(2 * kStereoStrips, true);
  // The host's channel buffers: each stereo file as a pair of mono channels.
  const size_t frames = kRate * kSeconds;
  // The channels are split apart before the timed loop, so this work stays out of the result. File
  // s becomes channels 2s and 2s + 1, matching the strip pairs.
  std::vector<std::vector<float>> mono(2 * kStereoStrips, std::vector<float>(frames));
  for (int s = 0; s < kStereoStrips; ++s)
    for (size_t i = 0; i < frames; ++i) {
      mono[2 * s][i] = files[s][2 * i];
      mono[2 * s + 1][i] = files[s][2 * i + 1];
    }
  std::vector<MixerChannelBuffer> chans(mono.size());
  std::vector<float> out(4 * 256);
  float* outs[4] = {out.data(), out.data() + 256, out.data() + 512, out.data() + 768};
  for (auto _ : state) {
    // 480000 frames make exactly 1875 blocks of 256, so no tail is left out; a length that is not
    // a multiple of 256 would lose its rest.
    for (size_t at = 0; at + 256 <= frames; at += 256) {
      // The buffers are moved along by pointer, without copying samples.
      for (size_t c = 0; c < mono.size(); ++c) chans[c] = {0, mono[c].data() + at, 0};
      AudioMixRecord rec{0, 0, 0, 0, 256, nullptr, 4, outs, static_cast<UINT>(chans.size()), chans.data(), 0, nullptr, nullptr, nullptr};
      con.mixer.ProcessBuffer(&rec);
    }
    benchmark::DoNotOptimize(out.data());
  }
}

// Builds the same command for both file sets; the prefix picks full files ("s") or one-frame files
// ("one"). -D turns dithering off, and the gains rise from 0.50 for file 0 to 0.81 for file 31, so
// sox has to scale each input.
std::string SoxCommand(const char* prefix) {
  std::string cmd = "sox -D -m";
  for (int s = 0; s < kStereoStrips; ++s) {
    char v[48];
    std::snprintf(v, sizeof v, " -v %.6f", 0.5 + 0.01 * s);
    cmd += v + std::string(" -t raw -e floating-point -b 32 -r 48000 -c 2 ") + Dir() + "/" + prefix + std::to_string(s) + ".raw";
  }
  return cmd + " -t raw -e floating-point -b 32 " + Dir() + "/out.raw 2>/dev/null";
}

void BM_SoxMix32StereoFiles(benchmark::State& state) {
  // Called for its side effect: the files must exist before the first sox run.
  Files();
  const std::string full = SoxCommand("s"), startup = SoxCommand("one");
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(startup.c_str()) != 0) state.SkipWithError("sox failed");
    const auto t1 = std::chrono::steady_clock::now();
    if (std::system(full.c_str()) != 0) state.SkipWithError("sox failed");
    const auto t2 = std::chrono::steady_clock::now();
    // The start-up run is subtracted from the full one: with 30 ms and 430 ms the iteration counts
    // as 400 ms. This value is used only because the benchmark is registered with UseManualTime.
    state.SetIterationTime(std::chrono::duration<double>((t2 - t1) - (t1 - t0)).count());
  }
}

void BM_MixerLoad64Strips64Frames(benchmark::State& state) {
  Console con(64, false);
  std::vector<std::vector<float>> in(64, std::vector<float>(64));
  for (int c = 0; c < 64; ++c)
    for (int i = 0; i < 64; ++i) in[c][i] = 0.01f * std::sin(0.1f * (c + 1) * i);
  std::vector<MixerChannelBuffer> chans(64);
  for (int c = 0; c < 64; ++c) chans[c] = {0, in[c].data(), 0};
  std::vector<float> out(4 * 64);
  float* outs[4] = {out.data(), out.data() + 64, out.data() + 128, out.data() + 192};
  // The same input is played again in each iteration, so the record and its pointers are set up
  // once, outside the timing.
  AudioMixRecord rec{0, 0, 0, 0, 64, nullptr, 4, outs, 64, chans.data(), 0, nullptr, nullptr, nullptr};
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    con.mixer.ProcessBuffer(&rec);
    benchmark::DoNotOptimize(out.data());
  }
  // Time per buffer as a share of the buffer's duration.
  const double perBuffer = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
  // A 64-frame buffer lasts 64 / 48000 s, about 1.33 ms; at 0.1 ms of work per buffer the load is
  // 7.5 percent.
  state.counters["load_percent"] = perBuffer / (64.0 / kRate) * 100.0;
}

}  // namespace

// Three iterations are enough here since each one mixes the full ten seconds.
BENCHMARK(BM_MixerMix32StereoStrips)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SoxMix32StereoFiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_MixerLoad64Strips64Frames)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
