// Every block keeps what a frame depends on between calls (filter memories, LFO phases and
// the offsets of their last update, envelopes, the write position), so how a host splits the
// frames into calls changes no output sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "effects/core/FpMode.h"
#include "effects/dsp/autowah/AutoWahBlock.h"
#include "effects/dsp/chorus/ChorusFamilyBlock.h"
#include "effects/dsp/comp/CompressorBlock.h"
#include "effects/dsp/distortion/DistortionBlock.h"
#include "effects/dsp/phaser/PhaserBlock.h"
#include "effects/dsp/reflection/ReflectionBlock.h"
#include "effects/dsp/rotary/RotaryBlock.h"

namespace {

using zep::fx::EffectDspBlock;

// One block under test. make builds a new block at each call, so the two runs of a case share no
// state.
struct SplitCase {
  const char* name;
  std::function<EffectDspBlock*()> make;
  int typeWord;  // -1: the block takes no type
  std::vector<std::pair<int, int>> params;
};

// Runs the interleaved stereo input through a new block, taking the call lengths from calls in
// turn and starting over when they run out.
std::vector<float> RunInCalls(const SplitCase& c, const std::vector<float>& in, const std::vector<int>& calls) {
  std::unique_ptr<EffectDspBlock> b(c.make());
  EXPECT_EQ(b->Reset(), 0);
  // The type goes in before the parameters, because a block can refuse values that do not belong
  // to its current type.
  if (c.typeWord >= 0) b->SetParam(255, c.typeWord);
  for (auto [n, v] : c.params) EXPECT_EQ(b->SetParam(n, v), 0) << c.name << " " << n;
  const int frames = static_cast<int>(in.size() / 2);
  std::vector<float> out(in.size());
  zep::fx::FpModeScope mode;
  int done = 0;
  for (size_t k = 0; done < frames; ++k) {
    // The last call is cut to the frames that remain. The seven split lengths add up to 1391, so
    // 6000 frames take four rounds (5564), then 390 frames in six calls, and the 1001 shrinks to
    // 46.
    const int n = std::min(calls[k % calls.size()], frames - done);
    b->Run(in.data() + 2 * done, out.data() + 2 * done, n, 2);
    done += n;
  }
  return out;
}

}  // namespace

TEST(SplitCalls, TheOutputDoesNotDependOnHowCallsSplitTheFrames) {
  using namespace zep::fx;
  // Fast LFOs and deep modulation, so that many updates fall inside each call.
  const SplitCase cases[] = {
      {"chorus", [] { return new ChorusFamilyBlock; }, 2, {{0, 110}, {1, 127}}},
      {"celeste", [] { return new ChorusFamilyBlock; }, 5, {{0, 110}, {1, 127}}},
      {"flanger", [] { return new ChorusFamilyBlock; }, 8, {{0, 110}, {1, 127}, {2, 120}}},
      {"symphonic", [] { return new ChorusFamilyBlock; }, 10, {{0, 110}, {1, 127}}},
      {"phaser1", [] { return new PhaserBlock; }, 0x0101, {{0, 110}, {1, 127}, {3, 110}}},
      {"phaser2", [] { return new PhaserBlock; }, 0x0102, {{0, 110}, {1, 127}, {3, 20}}},
      {"rotary", [] { return new RotaryBlock; }, 11, {{0, 110}, {1, 127}}},
      {"distortion", [] { return new DistortionBlock; }, 0x0205, {{0, 100}, {9, 64}}},
      {"amp", [] { return new DistortionBlock; }, 0x0207, {{1, 3}, {9, 64}}},
      {"reflection", [] { return new ReflectionBlock; }, 0x0203, {{4, 120}, {9, 64}}},
      {"autowah", [] { return new AutoWahBlock; }, 0x0309, {{0, 110}, {1, 127}}},
      {"compressor", [] { return new CompressorBlock; }, -1, {{0, 0}, {1, 0}, {2, 79}, {3, 7}}},
  };
  const int frames = 6000;
  std::vector<float> in(2 * frames);
  for (int n = 0; n < frames; ++n) {
    // Frames 0 to 699 are quiet, 700 to 1399 loud, and so on, so envelopes have to rise and fall
    // across call borders.
    const float burst = (n / 700) % 2 ? 1.0f : 0.1f;  // loud and quiet stretches for the envelopes
    in[2 * n] = burst * 0.6f * std::sin(0.05f * n);
    in[2 * n + 1] = burst * 0.5f * std::sin(0.031f * n + 1.0f);
  }
  for (const SplitCase& c : cases) {
    const auto whole = RunInCalls(c, in, {frames});
    const auto split = RunInCalls(c, in, {1, 3, 127, 128, 129, 2, 1001});
    double energy = 0;
    for (float v : whole) energy += v * v;
    // Two silent outputs would also be equal, so the case must first show that the block gives a
    // signal.
    EXPECT_GT(energy, 1.0) << c.name;
    // The comparison is exact, with no tolerance. The reported index counts interleaved samples:
    // index 2001 is the right channel of frame 1000, and 12000 means that nothing differs.
    const auto differs = std::mismatch(whole.begin(), whole.end(), split.begin());
    EXPECT_EQ(differs.first - whole.begin(), 2 * frames) << c.name << ": the first sample that differs";
  }
}
