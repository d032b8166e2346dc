// CVstOfflineJob against the bare plug-in: the same 60 s of 16-bit stereo audio through
// Dragonfly Room Reverb, once as a whole offline render of a WAVE file and once as nothing but
// processReplacing calls of 512 frames over planar float buffers.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/audio/WaveFile.h"
#include "main/host/vst/VstEffect.h"
#include "main/host/vst/VstOfflineJob.h"
#include "platform/vst/Aeffect.h"

namespace {

using namespace zep::vst;

constexpr int kRate = 44100;
constexpr int kFrames = kRate * 60;
constexpr int kBlock = 512;
constexpr char kRoom[] = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";

const std::vector<int16_t>& Samples() {
  static const std::vector<int16_t> s = [] {
    std::vector<int16_t> v(2 * static_cast<size_t>(kFrames));
    for (int n = 0; n < kFrames; ++n) {
      v[2 * static_cast<size_t>(n)] = static_cast<int16_t>(12000 * std::sin(n * 0.0627));
      v[2 * static_cast<size_t>(n) + 1] = static_cast<int16_t>(12000 * std::sin(n * 0.0411));
    }
    return v;
  }();
  return s;
}

const std::string& SourceFile() {
  static const std::string path = [] {
    std::string p = "/tmp/zep_host_fx_bench_" + std::to_string(getpid()) + ".wav";
    BYTE header[44];
    BuildWaveHeader(header, MakeWaveFormat(1, 2, kRate, 16), static_cast<DWORD>(Samples().size() * 2));
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(header, 1, 44, f);
    std::fwrite(Samples().data(), 2, Samples().size(), f);
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_VstOfflineJob(benchmark::State& state) {
  if (access(kRoom, R_OK) != 0) {
    state.SkipWithError("dragonfly-reverb-vst is not installed");
    return;
  }
  const std::string out = SourceFile() + ".out.wav";
  // Made once, as the effect dialog does before it renders.
  CVstEffect effect;
  if (FAILED(effect.Create(kRoom, kRate, kBlock))) {
    state.SkipWithError("plug-in did not load");
    return;
  }
  for (auto _ : state) {
    CVstOfflineJob job;
    job.SetOwnerPointer(&effect);
    VstOfflineRequest request;
    request.sourcePath = SourceFile();
    request.outputPath = out;
    request.endTime = 60LL * 10000000;
    request.sampleRate = kRate;
    if (FAILED(job.Run(request, FALSE))) state.SkipWithError("render failed");
  }
  unlink(out.c_str());
  state.counters["x_realtime"] = benchmark::Counter(60.0, benchmark::Counter::kIsIterationInvariantRate);
}

// The 16-bit samples as planar floats, what both block benchmarks hand over.
void Split(std::vector<float>& left, std::vector<float>& right) {
  const auto& s = Samples();
  for (size_t n = 0; n < static_cast<size_t>(kFrames); ++n) {
    left[n] = s[2 * n] / 32768.0f;
    right[n] = s[2 * n + 1] / 32768.0f;
  }
}

intptr_t BareHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// The plug-in alone, opened once: converted samples handed over in blocks, no file on either side.
// With state.range(0) set, every pass first sends the sample rate and block size again, as the
// job's Prepare does, so that the plug-in's own reset is on both sides.
void BM_BareVst(benchmark::State& state) {
  const bool prepareEachPass = state.range(0) != 0;
  void* lib = dlopen(kRoom, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    state.SkipWithError("dragonfly-reverb-vst is not installed");
    return;
  }
  auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(lib, "VSTPluginMain"));
  if (!entry) entry = reinterpret_cast<VstPluginMainProc>(dlsym(lib, "main"));
  if (!entry) {
    state.SkipWithError("no entry");
    dlclose(lib);
    return;
  }
  std::vector<float> left(kFrames), right(kFrames);
  AEffect* e = entry(BareHost);
  e->dispatcher(e, effOpen, 0, 0, nullptr, 0);
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, kRate);
  e->dispatcher(e, effSetBlockSize, 0, kBlock, nullptr, 0);
  // The host's plug-in object ends its program walk on the current program; do the same here
  // so that both sides run the same preset.
  e->dispatcher(e, effSetProgram, 0, e->dispatcher(e, effGetProgram, 0, 0, nullptr, 0), nullptr, 0);
  for (auto _ : state) {
    if (prepareEachPass) {
      e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, kRate);
      e->dispatcher(e, effSetBlockSize, 0, kBlock, nullptr, 0);
    }
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);
    Split(left, right);
    for (int at = 0; at < kFrames; at += kBlock) {
      float* io[2] = {left.data() + at, right.data() + at};
      e->processReplacing(e, io, io, std::min(kBlock, kFrames - at));
    }
    benchmark::DoNotOptimize(left.data());
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0);
  }
  e->dispatcher(e, effClose, 0, 0, nullptr, 0);
  dlclose(lib);
  state.counters["x_realtime"] = benchmark::Counter(60.0, benchmark::Counter::kIsIterationInvariantRate);
}

// The wrapper alone over planar buffers: tells the job's own cost from the wrapper's.
void BM_VstEffectBlocks(benchmark::State& state) {
  CVstEffect effect;
  if (access(kRoom, R_OK) != 0 || FAILED(effect.Create(kRoom, kRate, kBlock))) {
    state.SkipWithError("dragonfly-reverb-vst is not installed");
    return;
  }
  std::vector<float> left(kFrames), right(kFrames);
  for (auto _ : state) {
    effect.Prepare(2, kRate, kBlock);
    Split(left, right);
    for (int at = 0; at < kFrames; at += kBlock) {
      float* io[2] = {left.data() + at, right.data() + at};
      effect.Process(io, std::min(kBlock, kFrames - at), nullptr);
    }
    benchmark::DoNotOptimize(left.data());
  }
  state.counters["x_realtime"] = benchmark::Counter(60.0, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_VstEffectBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VstOfflineJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareVst)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
