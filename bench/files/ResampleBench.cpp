// 60 s of stereo 44.1 kHz float audio resampled to 48 kHz: ours (linear and four-point, in
// blocks as the mix renderer feeds it) beside libsamplerate's linear converter on the same data.
#include "framework/audio/SampleRateConverter.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <cmath>
#include <vector>

namespace {

constexpr UINT kFrom = 44100, kTo = 48000, kSeconds = 60, kBlock = 4096;

const std::vector<float>& Source() {
  static const std::vector<float> v = [] {
    // Room for 60 s of interleaved stereo plus 64 floats, or 32 frames, which the loop below also
    // fills with signal.
    std::vector<float> s(size_t(kFrom) * kSeconds * 2 + 64);
    for (size_t i = 0; i < s.size() / 2; ++i) {
      s[2 * i] = std::sin(i * 0.031f) * 0.5f;
      s[2 * i + 1] = std::sin(i * 0.017f) * 0.5f;
    }
    return s;
  }();
  return v;
}

// The benchmark argument goes straight to Init as the converter's mode, so the two registered
// arguments, 0 and 1, time the two modes.
void Ours(benchmark::State& state) {
  const UINT mode = static_cast<UINT>(state.range(0));
  const auto& in = Source();
  std::vector<float> out(kBlock * 2);
  for (auto _ : state) {
    // A new converter for every pass, so no position or history carries over from the last one.
    SampleRateConverter c;
    c.Init(2, TRUE, kFrom, kTo, mode);
    const float* src = in.data();
    // Stops 16 floats, or 8 frames, short of the real end, so that much readable data remains
    // behind any block handed over.
    const float* end = in.data() + in.size() - 16;
    UINT made = 0;
    while (made < kTo * kSeconds) {
      UINT need = 0;
      // The converter is asked how much input it needs for 4,096 output frames; by the rates alone
      // that is about 3,763. The pass ends early when the source cannot supply it, so the frames
      // counter shows what was really made.
      c.GetInputCount(kBlock, &need);
      if (src + need * 2 > end) break;
      const void* s[1] = {src};
      void* d[1] = {out.data()};
      UINT produced = 0;
      c.Process(need, s, &produced, d);
      src += need * 2;
      made += produced;
    }
    benchmark::DoNotOptimize(out.data());
    state.counters["frames"] = made;
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kTo) * kSeconds);
}

void LibSampleRateLinear(benchmark::State& state) {
  const auto& in = Source();
  std::vector<float> out(kBlock * 2 + 16);
  const long inFrames = long(kFrom) * kSeconds;
  for (auto _ : state) {
    int err = 0;
    SRC_STATE* src = src_new(SRC_LINEAR, 2, &err);
    SRC_DATA d{};
    d.src_ratio = double(kTo) / kFrom;
    long used = 0;
    long made = 0;
    while (used < inFrames) {
      d.data_in = in.data() + used * 2;
      d.input_frames = std::min<long>(inFrames - used, kBlock);
      d.data_out = out.data();
      // Matches the 16 extra floats in out, which are 8 stereo frames. A full input block would
      // yield about 4,458 frames, more than fits, so the converter may leave input unread; used
      // advances by what it consumed, and the rest is offered again.
      d.output_frames = kBlock + 8;
      d.end_of_input = 0;
      src_process(src, &d);
      used += d.input_frames_used;
      made += d.output_frames_gen;
      // Without this a call that neither reads nor writes would repeat forever.
      if (d.input_frames_used == 0 && d.output_frames_gen == 0) break;
    }
    src_delete(src);
    benchmark::DoNotOptimize(out.data());
    state.counters["frames"] = double(made);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kTo) * kSeconds);
}

}  // namespace

BENCHMARK(Ours)->Arg(0)->Arg(1)->ArgName("mode")->Unit(benchmark::kMillisecond);
BENCHMARK(LibSampleRateLinear)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
