// Effect throughput against sox. Each BM_fx/<effect> runs the effect in place over 60 s of
// stereo 44.1 kHz float audio; BM_sox/<effect> runs `sox` on the same audio written once to a
// temporary WAVE file (decoding included, output discarded). The "x_realtime" counter is
// 60 s divided by the time of one pass.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/tables/autopan/AutoPanEffect.h"
#include "effects/tables/autowah/AutoWahEffect.h"
#include "effects/tables/chorus/ChorusEffects.h"
#include "effects/tables/comp/CompressorEffect.h"
#include "effects/tables/distortion/DistortionEffects.h"
#include "effects/tables/echo/EchoEffects.h"
#include "effects/tables/phaser/PhaserEffect.h"
#include "effects/tables/reflection/ReflectionEffects.h"
#include "effects/tables/rotary/RotaryEffect.h"
#include "effects/framework/EffectObject.h"
#include "platform/dmo/MediaObject.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 60;
constexpr int kFrames = kRate * kSeconds;

const std::vector<float>& Audio() {
  static const std::vector<float> audio = [] {
    std::vector<float> a(2 * static_cast<size_t>(kFrames));
    uint32_t noise = 1;
    for (int n = 0; n < kFrames; ++n) {
      noise = noise * 1664525u + 1013904223u;
      const float hiss = (static_cast<float>(noise >> 8) / 16777216.0f - 0.5f) * 0.05f;
      a[2 * n] = 0.4f * std::sin(n * 0.0627f) + hiss;
      a[2 * n + 1] = 0.4f * std::sin(n * 0.0411f) - hiss;
    }
    return a;
  }();
  return audio;
}

void WriteLe(FILE* f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

// The audio as a float WAVE file, written once.
const std::string& WaveFile() {
  static const std::string path = [] {
    std::string p = "/tmp/zep_fx_bench_" + std::to_string(getpid()) + ".wav";
    FILE* f = std::fopen(p.c_str(), "wb");
    const auto& a = Audio();
    const uint32_t data = static_cast<uint32_t>(a.size() * 4);
    std::fwrite("RIFF", 1, 4, f);
    WriteLe(f, 36 + data, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    WriteLe(f, 16, 4);
    WriteLe(f, 3, 2);
    WriteLe(f, 2, 2);
    WriteLe(f, kRate, 4);
    WriteLe(f, kRate * 8, 4);
    WriteLe(f, 8, 2);
    WriteLe(f, 32, 2);
    std::fwrite("data", 1, 4, f);
    WriteLe(f, data, 4);
    std::fwrite(a.data(), 4, a.size(), f);
    std::fclose(f);
    std::atexit([] { std::remove(WaveFile().c_str()); });
    return p;
  }();
  return path;
}

void RunEffect(benchmark::State& state, const zep::fx::EffectInfo* info) {
  IMediaObject* mo = nullptr;
  if (FAILED(zep::fx::CreateEffectObject(*info, nullptr, IID_IMediaObject, reinterpret_cast<void**>(&mo)))) {
    state.SkipWithError("create failed");
    return;
  }
  DMO_MEDIA_TYPE t;
  zep::dmo::InitWaveType(&t, WAVE_FORMAT_IEEE_FLOAT, 2, kRate, 32);
  mo->SetInputType(0, &t, 0);
  mo->SetOutputType(0, &t, 0);
  MoFreeMediaType(&t);
  IMediaObjectInPlace* ip = nullptr;
  mo->QueryInterface(IID_IMediaObjectInPlace, reinterpret_cast<void**>(&ip));
  std::vector<float> work = Audio();
  constexpr int kChunk = 4096;
  for (auto _ : state) {
    state.PauseTiming();
    work = Audio();
    state.ResumeTiming();
    for (int n = 0; n < kFrames; n += kChunk) {
      const int frames = std::min(kChunk, kFrames - n);
      ip->Process(static_cast<ULONG>(frames * 8), reinterpret_cast<BYTE*>(work.data() + 2 * n), 0, 0);
    }
    benchmark::DoNotOptimize(work.data());
  }
  state.counters["x_realtime"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  ip->Release();
  mo->Release();
}

void RunSox(benchmark::State& state, const char* effect) {
  const std::string command = "sox -q " + WaveFile() + " -n " + effect + " 2>/dev/null";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    if (rc != 0) {
      state.SkipWithError("sox is not available");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["x_realtime"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

struct Pair {
  const zep::fx::EffectInfo* info;
  const char* sox;
};

const Pair kPairs[] = {
    {&zep::fx::kEchoInfo, "echo 0.8 0.9 170 0.3"},
    {&zep::fx::kDelayLrInfo, "echo 0.8 0.9 250 0.3 375 0.3"},
    {&zep::fx::kDelayLcrInfo, "echo 0.8 0.9 333 0.3 167 0.3 500 0.3"},
    {&zep::fx::kCrossDelayInfo, "echo 0.8 0.9 170 0.3 175 0.3"},
    {&zep::fx::kChorusInfo, "chorus 0.7 0.9 55 0.4 0.25 2 -t"},
    {&zep::fx::kFlangerInfo, "flanger"},
    {&zep::fx::kSymphonicInfo, "chorus 0.6 0.9 50 0.4 0.25 2 -t 60 0.32 0.4 2.3 -t 40 0.3 0.3 1.3 -s"},
    {&zep::fx::kPhaserInfo, "phaser 0.89 0.85 1 0.24 2 -t"},
    {&zep::fx::kRotaryInfo, "tremolo 4.5 60"},
    {&zep::fx::kAutoPanInfo, "tremolo 0.84 90"},
    {&zep::fx::kDistortionInfo, "overdrive 20 20"},
    {&zep::fx::kAmpSimInfo, "overdrive 15 30"},
    {&zep::fx::kCompressorInfo, "compand 0.026,0.025 6:-70,-70,-24,-24,0,-8 0 -90 0.02"},
    {&zep::fx::kGateReverbInfo, "reverb 30 50 40"},
    {&zep::fx::kEarlyReflectionInfo, "reverb 20 50 20"},
    {&zep::fx::kAutoWahInfo, "bandpass 1000 2q"},
};

const bool kRegistered = [] {
  for (const Pair& p : kPairs) {
    benchmark::RegisterBenchmark((std::string("BM_fx/") + p.info->module).c_str(), RunEffect, p.info)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_sox/") + p.info->module).c_str(), RunSox, p.sox)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(2);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
